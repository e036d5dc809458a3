// What the two cut roads share: reading their inputs' counts, awareness and joint extent (which
// the reshape roads read the same way), the outputs made from the operators' values, and the
// retry after a graph failure.
#pragma once

#include "framework/Unknown.h"
#include "geometry/graph/GraphOutput.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"

namespace KOVA {

// The segments of a geometry (0 for one without a segment collection).
size_t g_CutSegmentCount(IGeometry* g);
// The attributes the geometry is aware of (PolyCore::c_Aware* bits; 0 when it says nothing).
LONG g_CutAwareness(IGeometry* g);
// The union of the two envelopes, as Envelope::Union makes it; its failure code (different
// spatial references, say) is the answer.
HRESULT g_CutExtent(IGeometry* a, IGeometry* b, WKSEnvelope& extent);

// A new polyline or polygon of the awareness and spatial reference given, holding the output's
// parts (taken from it) in one import.
HRESULT g_CutPolyline(GraphOutput& parts, ISpatialReference* sr, LONG awareness, ComPtr<IGeometry>& made);
HRESULT g_CutPolygon(GraphOutput& parts, ISpatialReference* sr, LONG awareness, ComPtr<IGeometry>& made);

// The floating-point state after a failure inside the graph.
void g_CutResetFloatingPoint() noexcept;

// ---- the retry ----
// After a failure of the graph, a cut or reshape snaps copies of both inputs together through
// the topology engine's integration (curves kept) and runs once more on the copies, so the
// caller's geometries never change: a path's copy is a polyline holding it. False, with the
// inputs as they were, when there is nothing to retry with (no engine road, as in a layer's
// unit test) or the integration fails: the first failure is then answered as the second.
bool g_CutIntegrateCopies(ComPtr<IGeometry>& a, ComPtr<IGeometry>& b, const WKSEnvelope& extent);

}  // namespace KOVA
