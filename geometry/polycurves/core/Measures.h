// The measures of a part or a polycurve, written once over views, so that the shape and the
// edit representation of one geometry answer with the same numbers. The rules are the edit
// representation's paths and rings':
//   - sums run by increasing magnitude (MagnitudeSum), over the terms in segment order;
//   - a ring's area is half the sum of its shoelace terms against its last vertex, plus the
//     sum of its curves' areas over their chords: a ring that does not close counts as closed
//     by the straight chord from its last vertex back to its first;
//   - a ring's orientation is the sign of that area, and nothing else;
//   - a line with a NaN coordinate is empty: it adds nothing to an envelope and measures NaN.
// A curve is measured by its kernel value under the XY tolerance in force, as its segment
// measures itself: the caller puts the geometry's in force (a tolerance scope over its spatial
// reference), and a curve without one in force takes its own size over the limit, as the
// segment classes do. Another maker's segment counts here by its two ends.
//
// Nothing here allocates but the workspace's summers, which keep their blocks between measures
// and throw std::bad_alloc when they cannot grow.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/polycurves/core/MagnitudeSum.h"
#include "geometry/polycurves/core/PolyView.h"
#include "obcore/wks.h"

namespace KOVA::PolyCore {

class PartStore;

// The lines' box, each line's ends ordered first; a line with a NaN coordinate is empty and
// adds nothing. Both representations' envelopes count lines this way.
struct LinesBox {
  double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY;
  bool any = false;
  void Add(const WKSPoint& a, const WKSPoint& b) {
    if (std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y)) return;
    any = true;
    const double x0 = a.X < b.X ? a.X : b.X, x1 = a.X < b.X ? b.X : a.X;
    const double y0 = a.Y < b.Y ? a.Y : b.Y, y1 = a.Y < b.Y ? b.Y : a.Y;
    xMin = x0 < xMin ? x0 : xMin;
    xMax = x1 > xMax ? x1 : xMax;
    yMin = y0 < yMin ? y0 : yMin;
    yMax = y1 > yMax ? y1 : yMax;
  }
  WKSEnvelope Envelope() const { return {xMin, yMin, xMax, yMax}; }
};


// The caller's scratch for the sums.
struct Workspace {
  MagnitudeSummer sums[3];
  MagnitudeSummer corrections[3];
  SumScratch scratch;  // every sum's sort, one after another
};

// The box of the part's segments (curves by their own extent) or of its lone vertex; empty
// when there is neither.
WKSEnvelope Envelope(const PartView& part);
// The parts' boxes united in part order.
WKSEnvelope Envelope(const PolyView& poly);
// The box of a curve record (a special with a value), as its segment answers it.
WKSEnvelope CurveEnvelope(const SpecialView& s);

// Signed: positive for a clockwise ring. 0 for a part without segments.
double RingArea(const PartView& ring, Workspace& ws);

enum class Orientation : uint8_t {
  Clockwise,         // area > 0: an exterior ring
  CounterClockwise,  // area < 0: a hole
  Flat,              // area 0 (or -0)
  Unknown,           // area NaN
};
Orientation OrientationOf(double signedArea);
inline Orientation RingOrientation(const PartView& ring, Workspace& ws) { return OrientationOf(RingArea(ring, ws)); }

// The centroid of the ring's region: triangles from the first segment's from point through
// every segment's chord, plus each curve's region against its chord. A ring of no area has
// none (NaN, NaN); a one-point ring's is its vertex.
WKSPoint RingCentroid(const PartView& ring, Workspace& ws);

// The sum of the part's segment lengths; NaN when one is empty.
double Length2D(const PartView& part, Workspace& ws);
// One sum over every segment of every part, not a sum of part lengths.
double Length2D(const PolyView& poly, Workspace& ws);
// The lines in space: NaN for one without a Z number at either end. Curves count 0: they have
// no length in space.
double Length3D(const PartView& part, Workspace& ws);

// Adds the part's segment lengths to a sum that may hold other parts' (Length2D's terms).
void AddLengths(const PartView& part, MagnitudeSummer& lengths);

// The same measures read from a part store in place, each special resolved as the walk reaches
// it (a live object's attributes read only for the length in space), so that a part of many
// live segments needs no view of them. A store knows no lone vertex: a part without segments
// measures as an empty one.
WKSEnvelope Envelope(const PartStore& part);
double RingArea(const PartStore& ring, Workspace& ws);
WKSPoint RingCentroid(const PartStore& ring, Workspace& ws);
double Length2D(const PartStore& part, Workspace& ws);
double Length3D(const PartStore& part, Workspace& ws);
void AddLengths(const PartStore& part, MagnitudeSummer& lengths);
// Whether the store holds curve values, which its measures read under the tolerance in force.
bool HoldsCurveValues(const PartStore& part);

// A polygon's centroid from its rings': each ring's centroid weighted by its signed area, added
// in part order, over the polygon's area (the rings' areas added in part order). A ring of no
// area adds nothing; a polygon of no area has no centroid (NaN, NaN).
struct CentroidSum {
  double x = 0.0, y = 0.0;
  void Add(double ringArea, const WKSPoint& ringCentroid) {
    x += ringArea * ringCentroid.X;
    y += ringArea * ringCentroid.Y;
  }
  WKSPoint Over(double area) const {
    if (area == 0.0) return {NAN, NAN};
    return {x / area, y / area};
  }
};
// The rings' areas added in part order.
double PolygonArea(const PolyView& poly, Workspace& ws);
WKSPoint PolygonCentroid(const PolyView& poly, Workspace& ws);

}  // namespace KOVA::PolyCore
