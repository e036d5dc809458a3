// The segment graph's own record of one input segment or y-monotone piece of one: its value
// (a line's ends inline, a curve's kernel value in the graph's arena) and where it came from, so
// that labels, attributes and results can be traced back to the inputs. The graph never holds or
// changes an input's segment objects: an edge is a stretch of one of these records.
#pragma once

#include <cstdint>
#include <type_traits>

#include "geometry/polycurves/core/CoreTypes.h"
#include "kernel/SegmentValue.h"
#include "obcore/wks.h"

namespace KOVA {

// Z, M and ID of a record's two ends, in the record's own direction (a record loading turned has
// its input's ends exchanged), and the awareness of the input they were read from. Kept in the
// graph's arena; a record of an input aware of nothing points at none, so such inputs pay only
// the null pointer.
struct GraphAttributes {
  PolyCore::EndAttributes ends[2];  // from, to
  uint8_t awareness;                // PolyCore::c_Aware* bits
};
static_assert(std::is_trivially_copyable_v<GraphAttributes>, "kept in the arena by bytes");

struct GraphSegment {
  SegKind kind = SegKind::Line;
  // The record runs against its input segment (loading turned it to suit the sweep); the
  // operators turn their results back by the input's reorientation state.
  bool reversed = false;
  uint32_t input = 0;  // index of the input's label association
  int32_t part = 0;    // part of the input
  int32_t index = 0;   // segment within that part
  // The whole segment a y-monotone piece was cut from; null for a segment loaded whole.
  const GraphSegment* parent = nullptr;
  // A line's value; a curve's ends as its value holds them.
  Ends ends{};
  // A curve's kernel value of the kind, in the graph's arena; null for a line.
  void* curve = nullptr;
  // The ends' attributes; null where the input had none (and for the lines the graph makes).
  const GraphAttributes* attributes = nullptr;

  SegmentRef Ref() const { return {kind, kind == SegKind::Line ? static_cast<const void*>(&ends) : curve}; }
};

// The extent of the whole segment (not of any stretch of it).
WKSEnvelope CurveExtent(const GraphSegment& curve);
// Inline for lines: the sweep asks for it at every start event.
inline WKSEnvelope SegmentExtent(const GraphSegment& segment) {
  if (segment.kind != SegKind::Line) return CurveExtent(segment);
  const WKSPoint& a = segment.ends.from;
  const WKSPoint& b = segment.ends.to;
  return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y, a.X < b.X ? b.X : a.X, a.Y < b.Y ? b.Y : a.Y};
}
// Its length in the plane.
double SegmentLength(const GraphSegment& segment);
// Whether it closes on itself (a whole circle or ellipse, a closed Bezier curve); never a line.
bool SegmentIsClosed(const GraphSegment& segment);
// The point at a ratio of its length (0 at its start, 1 at its end), not extended.
WKSPoint SegmentPointAt(const GraphSegment& segment, double ratio);
// The stretch from ratio t0 to ratio t1 as a new value, running against the segment when t1 is
// below t0, with its ends exactly `from` and `to` (the nodes the stretch runs between, which may
// lie within the tolerance of the segment's own points there). A line's stretch is its two
// points; a stretch from 0 to 1 either way is the whole curve.
SegmentValue SegmentPiece(const GraphSegment& segment, double t0, double t1, const WKSPoint& from,
                          const WKSPoint& to);

// Z, M and ID at a ratio along the record, by the rule the segments interpolate their vertex
// attributes with (PolyCore::AttributesAt under the thread's Z and M tolerances: Z and M linear,
// an ID only at the ends or where both ends share it). All empty for a record without attributes.
PolyCore::EndAttributes SegmentAttributesAt(const GraphSegment& segment, double ratio);
// The attributes of `stretch`, a record cut from `host` (a y-monotone piece, a piece of an
// overlap), at its two ends: host's, at the ratios along host where those ends lie. The stretch's
// middle and length place it, so that a host that is closed or crosses itself cannot confuse an
// end lying where host passes twice. Host must have attributes.
GraphAttributes StretchAttributes(const GraphSegment& host, const GraphSegment& stretch);

}  // namespace KOVA
