/*
 * Fills one SegmentGraph from COM geometries and answers questions about it, turning failures into
 * COM errors. Load takes many inputs and planarizes them, while LoadNonPlanarCurve takes one curve
 * and planarizes it only weakly. Both start with Empty, which moves the generation on so that
 * cursors made earlier can tell their edges are gone. GetCursor and get_ClosestEndPoint then work
 * from the loaded edges and roots. The cut, reshape, divide and M methods at the end load nothing
 * here: they convert their flags and forward to the road functions.
 */
#include "geometry/graph/SegmentGraphCom.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphRoads.h"
#include "geometry/graph/GraphSegment.h"
#include "geometry/graph/SegmentGraphCursor.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNoSegments = 225;
constexpr unsigned short c_msgPlanarizeFailed = 226;

}  // namespace

// An empty point counts as read: the result is true, empty is set and at keeps its old value, so
// callers test both. NaN or infinite coordinates count as unreadable, which keeps them out of
// later distance comparisons.
bool g_GraphReadPoint(IPoint* point, WKSPoint& at, bool& empty) {
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  if (FAILED(point->get_IsEmpty(&isEmpty))) return false;
  empty = isEmpty != VARIANT_FALSE;
  if (empty) return true;
  return SUCCEEDED(point->QueryCoords(&at.X, &at.Y)) && std::isfinite(at.X) && std::isfinite(at.Y);
}

HRESULT SegmentGraphCom::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<ISegmentGraph, ISegmentGraphImpl, ISegmentGraphOperations>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT SegmentGraphCom::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_SegmentGraph;
  return S_OK;
}

// Both loads come through here before they read their input, so a load that then fails still makes
// older cursors stale.
void SegmentGraphCom::Empty(bool keepPools) noexcept {
  if (keepPools) m_graph.Recycle();
  else m_graph.SetEmpty();
  m_sr = nullptr;
  ++m_generation;
}

HRESULT SegmentGraphCom::SetEmpty() {
  Empty();
  return S_OK;
}

HRESULT SegmentGraphCom::Load(IEnumGeometry* geometries, VARIANT_BOOL areas, VARIANT_BOOL graphOwnsSegments) {
  if (!geometries) return E_POINTER;
  return vxGuard(this, IID_ISegmentGraph, [&]() -> HRESULT {
    Empty(true);
    // One walk: the spatial reference, the joint extent and the segment count.
    WKSEnvelope box = WKS::EmptyEnvelope();
    size_t n = 0;
    HRESULT hr = geometries->Reset();
    if (FAILED(hr)) return hr;
    for (;;) {
      ComPtr<IGeometry> g;
      if (geometries->Next(g.Address()) != S_OK || !g) break;
      // The first input that has a spatial reference decides the graph's; later ones are not
      // compared with it here.
      if (!m_sr) {
        ComPtr<ISpatialReference> sr;
        if (SUCCEEDED(g->get_SpatialReference(sr.Address())) && sr) m_sr = sr;
      }
      ComPtr<ISegmentCollection> segments;
      if (FAILED(segments.QueryFrom(g.Get()))) {
        // One input without segment access fails the whole load. An earlier input may already have
        // set m_sr, so the object is emptied again.
        Empty();
        return Error(VX_E_GRAPH_NO_SEGMENTS, c_msgNoSegments, 0, IID_ISegmentGraph);
      }
      ComPtr<IEnvelope> e;
      VARIANT_BOOL empty = VARIANT_TRUE;
      // empty starts as true, so an envelope that is missing or cannot be asked adds nothing to
      // the box and does not stop the load.
      if (SUCCEEDED(g->get_Envelope(e.Address())) && e && SUCCEEDED(e->get_IsEmpty(&empty)) && !empty) {
        WKSEnvelope b{};
        if (SUCCEEDED(e->QueryCoords(&b.XMin, &b.YMin, &b.XMax, &b.YMax))) box = WKS::Union(box, b);
      }
      LONG count = 0;
      if (SUCCEEDED(segments->get_SegmentCount(&count)) && count > 0) n += static_cast<size_t>(count);
    }
    // The tolerance in force, else the inputs' reference's, else the default grid's for
    // their extent: never one that is not a number.
    ToleranceScope fromReference(m_sr.Get(), false, 0);
    // Declared outside the if so that a scope built inside it lasts until the lambda ends; a local
    // in that block would be gone before planarizing starts.
    std::optional<ToleranceScope> fromGrid;
    ThreadGlobals* tg = GetGlobals();
    // Tested after fromReference is built, to see what that scope left in force. An unset flag,
    // NaN, infinity, zero or a negative value leads to the default grid; 0.001 with the flag set
    // does not.
    if (!tg->xyToleranceSet || !std::isfinite(tg->xyTolerance) || tg->xyTolerance <= 0) {
      ComPtr<ISpatialReference> grid;
      g_SelectDefaultGrid(WKS::IsEmpty(box) ? WKSEnvelope{0, 0, 0, 0} : box, grid.Address());
      fromGrid.emplace(grid.Get(), true, 0);
    }
    const bool owns = graphOwnsSegments != VARIANT_FALSE;
    try {
      m_graph.PreflightMemory(n);
      m_graph.SetTolerance(tg->xyTolerance);
      if (!WKS::IsEmpty(box)) m_graph.SetEnvelope(box);
      m_graph.SetOwner(owns ? SegmentGraph::Ownership::Graph : SegmentGraph::Ownership::Inputs);
      const size_t input = owns ? SegmentGraph::c_NoInput : m_graph.AddInput(nullptr);
      m_graph.LoadNoIdentity(geometries, areas != VARIANT_FALSE, input);
      m_graph.SetTracing(true);
      m_graph.Planarize();
      m_graph.MergeYMonotonicEdges();
      // The roots find their edges among the merged ones, not the pieces the merge dropped.
      m_graph.ResolveRoots(false);
      m_graph.SetTracing(false);
    } catch (...) {
      // Whatever was thrown, running out of memory included, becomes the one planarize error.
      // Resetting the environment drops raised flags and restores default rounding, so the
      // broken-off calculation does not affect later arithmetic.
      std::feclearexcept(FE_ALL_EXCEPT);
      std::fesetenv(FE_DFL_ENV);
      // A graph planarized part way would hand its cursors edges that are not planar.
      Empty();
      return Error(VX_E_PLANARIZE_FAILED, c_msgPlanarizeFailed, 0, IID_ISegmentGraph);
    }
    return S_OK;
  });
}

HRESULT SegmentGraphCom::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  return vxGuard(this, IID_ISegmentGraph, [&]() -> HRESULT {
    WKSEnvelope box = WKS::EmptyEnvelope();
    // Gathered afresh on each call from the whole segment under each edge, not from the stretch
    // between the edge's ends. With no edges the box stays empty, PutCoords is skipped and the new
    // envelope goes back as made, with S_OK.
    for (size_t i = 0; i < m_graph.EdgeCount(); ++i) box = WKS::Union(box, SegmentExtent(*m_graph.Edge(i)->segment));
    ComPtr<IEnvelope> made;
    made.Attach(static_cast<IEnvelope3*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    if (!WKS::IsEmpty(box)) {
      HRESULT hr = made->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax);
      if (FAILED(hr)) return hr;
    }
    *envelope = made.Detach();
    return S_OK;
  });
}

HRESULT SegmentGraphCom::LoadNonPlanarCurve(IPolycurve* curve) {
  if (!curve) return E_POINTER;
  return vxGuard(this, IID_ISegmentGraphImpl, [&]() -> HRESULT {
    // Whatever was loaded goes first: the curve's chains are the graph's only content.
    Empty(true);
    ComPtr<IGeometry> geometry;
    HRESULT hr = geometry.QueryFrom(curve);
    if (FAILED(hr)) return hr;
    ComPtr<ISegmentCollection> segments;
    LONG count = 0;
    if (SUCCEEDED(segments.QueryFrom(curve))) segments->get_SegmentCount(&count);
    // The curve's own tolerances, else the default grid's for its extent, for this load only.
    ToleranceScope tolerances(geometry.Get(), true, 0, true);
    try {
      m_graph.PreflightMemory(static_cast<size_t>(count > 0 ? count : 0));
      m_graph.SetTolerance(GetGlobals()->xyTolerance);
      // Read, never rewritten: short runs merge in the graph's records only.
      m_graph.LoadNonPlanar(geometry.Get());
      m_graph.BuildIndex();
      m_graph.WeakPlanarize();
    } catch (const SegmentGraphError& e) {
      std::feclearexcept(FE_ALL_EXCEPT);
      std::fesetenv(FE_DFL_ENV);
      Empty();
      // A GraphResultError brings its own code, and other graph errors get the general one. The
      // second handler also empties the graph but rethrows, leaving other exceptions to vxGuard.
      const auto* coded = dynamic_cast<const GraphResultError*>(&e);
      return Error(coded ? coded->Code() : VX_E_PLANARIZE_FAILED, c_msgPlanarizeFailed, 0, IID_ISegmentGraphImpl);
    } catch (...) {
      Empty();
      throw;
    }
    ComPtr<ISpatialReference> sr;
    if (SUCCEEDED(geometry->get_SpatialReference(sr.Address()))) m_sr = sr;
    return S_OK;
  });
}

HRESULT SegmentGraphCom::get_ClosestEndPoint(IPoint* point, IPoint** closest) {
  if (!point || !closest) return E_POINTER;
  *closest = nullptr;
  return vxGuard(this, IID_ISegmentGraphImpl, [&]() -> HRESULT {
    WKSPoint at{};
    bool empty = false;
    // The query point in the graph's spatial reference.
    ComPtr<IClone> source;
    // Project changes the point it is called on, so the work is done on a clone and the caller's
    // point stays as it was.
    ComPtr<IClone> copy;
    ComPtr<IPoint> q;
    if (FAILED(source.QueryFrom(point)) || FAILED(source->Clone(copy.Address())) || FAILED(q.QueryFrom(copy.Get())))
      return Error(E_INVALIDARG, L"The point cannot be read.", 0, IID_ISegmentGraphImpl);
    if (!g_GraphReadPoint(q.Get(), at, empty))
      return Error(E_INVALIDARG, L"The point cannot be read.", 0, IID_ISegmentGraphImpl);
    // An empty query gives S_OK with a null result. A query that finds no free end differs: it
    // gives back a new point on which no coordinates were set.
    if (empty) return S_OK;
    if (m_sr) {
      // Read again because projecting changes the coordinates; a point that comes out empty is an
      // error here, unlike an empty query.
      if (FAILED(q->Project(m_sr.Get())) || !g_GraphReadPoint(q.Get(), at, empty) || empty)
        return Error(E_INVALIDARG, L"The point cannot be projected to the graph's spatial reference.", 0,
                     IID_ISegmentGraphImpl);
    }
    const GraphRoot* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const GraphRoot& r : m_graph.Roots()) {
      // An unresolved root has no edge to end at.
      if (!r.edge || (r.flags & SegmentGraph::c_RootUsed) || r.edge->Has(EdgeFlags::c_Visited)) continue;
      if (!r.edge->IsEndPoint((r.flags & SegmentGraph::c_RootAtFrom) != 0)) continue;
      // Squared distance is enough for comparing: offsets of 3 and 4 give 25. On a tie the earlier
      // root stays, as the test is strict.
      const double dx = r.start.X - at.X, dy = r.start.Y - at.Y, d = dx * dx + dy * dy;
      if (d < bestDistance) {
        bestDistance = d;
        best = &r;
      }
    }
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    if (m_sr) made->putref_SpatialReference(m_sr.Get());
    if (best) {
      HRESULT hr = made->PutCoords(best->start.X, best->start.Y);
      if (FAILED(hr)) return hr;
    }
    *closest = made.Detach();
    return S_OK;
  });
}

HRESULT SegmentGraphCom::GetCursor(IPoint* start, ISegmentGraphCursor** cursor) {
  if (!start || !cursor) return E_POINTER;
  *cursor = nullptr;
  return vxGuard(this, IID_ISegmentGraph, [&]() -> HRESULT {
    // A cursor needs an edge to stand on: its constructor takes the nearest one, and its moves use
    // that edge without testing for null.
    if (m_graph.EdgeCount() == 0) return Error(VX_E_GRAPH_NO_SEGMENTS, c_msgNoSegments, 0, IID_ISegmentGraph);
    WKSPoint at{};
    bool empty = false;
    // The coordinates are taken as they stand, with no projection, so the start has to be in the
    // graph's spatial reference already.
    if (!g_GraphReadPoint(start, at, empty) || empty)
      return Error(E_INVALIDARG, L"The start point is empty or cannot be read.", 0, IID_ISegmentGraph);
    *cursor = new SegmentGraphCursor(this, at);
    return S_OK;
  });
}

// ---- The operator roads --------------------------------------------------------------------------

HRESULT SegmentGraphCom::CutPolygon(IPolygon* polygon, IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  return g_RoadCutPolygon(*this, polygon, cutter, left, right);
}

HRESULT SegmentGraphCom::CutPolyline(IPolyline* polyline, IPolycurve* cutter, VARIANT_BOOL touchCut, IGeometry** left,
                                     IGeometry** right) {
  // Comparing with VARIANT_FALSE makes any nonzero flag true, not just VARIANT_TRUE's -1.
  return g_RoadCutPolyline(*this, polyline, cutter, touchCut != VARIANT_FALSE, left, right);
}

HRESULT SegmentGraphCom::ReshapePolyline(IPolyline* polyline, IPath* path, VARIANT_BOOL interpolate,
                                         VARIANT_BOOL* reshaped) {
  return g_RoadReshapePolyline(*this, polyline, path, interpolate != VARIANT_FALSE, reshaped);
}

HRESULT SegmentGraphCom::ReshapeRing(IRing* ring, IPath* path, VARIANT_BOOL* reshaped) {
  return g_RoadReshapeRing(*this, ring, path, reshaped);
}

HRESULT SegmentGraphCom::DivideRing(IRing* ring, IPath* path, IGeometry** first, IGeometry** second) {
  return g_RoadDivideRing(*this, ring, path, first, second);
}

HRESULT SegmentGraphCom::UpdateMs(IPolycurve* curve, VARIANT_BOOL byDistance, LONG fromPart, LONG fromPoint,
                                  LONG toPart, LONG toPoint, double fromM, double toM, LONG updateHow,
                                  VARIANT_BOOL ignoreGaps) {
  return g_RoadUpdateMs(*this, curve, byDistance != VARIANT_FALSE, fromPart, fromPoint, toPart, toPoint, fromM, toM,
                        updateHow, ignoreGaps != VARIANT_FALSE);
}

HRESULT SegmentGraphCom::SetMs(IPolycurve* curve, IPoint* origin, double scale, double offset,
                               VARIANT_BOOL ignoreGaps, VARIANT_BOOL byMs) {
  return g_RoadSetMs(*this, curve, origin, scale, offset, ignoreGaps != VARIANT_FALSE, byMs != VARIANT_FALSE);
}

}  // namespace KOVA
