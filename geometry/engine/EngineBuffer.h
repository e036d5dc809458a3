// Buffers through the topology engine: a geometry read once into coordinate arrays (curves
// densified), buffered on the run's grid, and each buffer written as one shape buffer whose arc
// runs are circular-arc curve records, imported once into a new polygon with the geometry's
// spatial reference. Nothing of the geometry or its spatial reference changes.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "geometry/engine/EngineShapes.h"
#include "qn/qn_buffer.h"
#include "vexa/geometry.h"

namespace KOVA {

// A buffer's outline as shape parts: with arcs, each run of edges marked on one circle becomes
// one circular arc between the run's ends (a whole ring on one circle a full circle), a ring
// whose start lies inside a run started again where a run begins; without, the chords as they
// are. Runs never reach past their part.
std::vector<EngineShapePart> g_BufferOutline(const QN_BufferShape& buffer, bool arcs);

// The deviation of a buffer's chords from its circles at distance d under the tolerance tol:
// the one asked for when above 0, else 500 tol; never above a tenth of |d| (d != 0).
double g_BufferDeviation(double asked, double tol, double d);

struct EngineBufferSettings {
  QN_BufferOptions options;  // the distance is set per buffer; the deviation by g_BufferDeviation
  double deviation = -1;     // asked for; not above 0: the run's own
  bool arcs = true;          // true arcs in the outlines
  bool capByDistance = true; // the deviation never above |d| / 10
};

struct EngineRunGrid;
struct EngineInput;

// One input of a buffer run read once under the run's grid: its kind (QN_SHAPE_POINTS for
// points and multipoints, QN_SHAPE_PATHS, QN_SHAPE_AREA for polygons and envelopes) and its
// values, curves densified; a multipatch as a copy of its footprint (an area). E_NOTIMPL with a
// record for a multipatch that hands over no footprint, E_INVALIDARG with a record for a
// surface of dimension 5 or 6 and for other types.
HRESULT g_ReadBufferInput(UnknownErrorBase* self, IGeometry* geometry, const EngineRunGrid& run, REFIID iid,
                          EngineInput& input, int32_t& kind);
// One polygon of the buffers' outlines (with arcs: circular arcs), imported once, with the
// spatial reference, known simple; empty when there are none.
HRESULT g_BufferPolygon(UnknownErrorBase* self, const QN_BufferShape* const* shapes, size_t count, bool arcs,
                        ISpatialReference* sr, REFIID iid, IGeometry** out);

// The buffers of one geometry by count distances into results (count slots): points and
// multipoints, polylines, polygons and envelopes; each a new polygon with the geometry's spatial
// reference, known simple, empty (never null) when the buffer is. A topology failure is tried
// once more on simplified values of the input (never on the geometry). E_INVALIDARG with a
// record for a surface of dimension 5 or 6, a distance that is not finite or another type; a
// multipatch is buffered as its footprint. A failure hands out nothing.
HRESULT g_EngineBuffers(UnknownErrorBase* self, IGeometry* geometry, LONG count, const double* distances,
                        const EngineBufferSettings& settings, REFIID iid, IGeometry** results);

}  // namespace KOVA
