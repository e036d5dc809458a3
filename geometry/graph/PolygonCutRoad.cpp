// The polygon cut: an open cutter through the cut operator, a closed one through the set
// operator. The polygon and the cutter are planarized in a graph of the road's own; the two
// sides are written as polygons (one import each), given the polygon's attributes and
// simplified.
#include <new>
#include <optional>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/graph/CutRoadSteps.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphRoads.h"
#include "geometry/graph/PolygonCutOperator.h"
#include "geometry/graph/PolygonSetOperator.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/Polygon.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// Every part of the cutter is closed.
bool IsClosedCutter(IPolycurve* cutter) {
  ComPtr<ICurve> curve;
  VARIANT_BOOL closed = VARIANT_FALSE;
  return SUCCEEDED(curve.QueryFrom(cutter)) && curve->get_IsClosed(&closed) == S_OK && closed != VARIANT_FALSE;
}

// The area a closed cutter encloses: a polygon in the polygon's spatial reference whose rings
// are the cutter's closed parts, simplified (which orients them and settles where they meet).
HRESULT CutterPolygon(IGeometry* cutter, ISpatialReference* sr, ComPtr<IGeometry>& made) {
  ComPtr<ISegmentCollection> rings;
  rings.Attach(static_cast<ISegmentCollection*>(new Polygon(static_cast<IUnknown*>(nullptr))));
  ComPtr<ISegmentCollection> segments;
  ComPtr<ITopologicalOperator> topology;
  HRESULT hr = made.QueryFrom(rings.Get());
  if (SUCCEEDED(hr) && sr) hr = made->putref_SpatialReference(sr);
  if (SUCCEEDED(hr)) hr = segments.QueryFrom(cutter);
  if (SUCCEEDED(hr)) hr = rings->SetSegmentCollection(segments.Get());
  if (SUCCEEDED(hr)) hr = topology.QueryFrom(rings.Get());
  if (SUCCEEDED(hr)) hr = topology->Simplify();
  if (FAILED(hr)) made = nullptr;
  return hr;
}

}  // namespace

HRESULT g_RoadCutPolygon(UnknownErrorBase& self, IPolygon* polygon, IPolycurve* cutter, IGeometry** left,
                         IGeometry** right) {
  if (!polygon || !cutter || !left || !right) return E_POINTER;
  *left = *right = nullptr;
  return vxGuard(&self, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry> source, other;
    HRESULT hr = source.QueryFrom(polygon);
    if (SUCCEEDED(hr)) hr = other.QueryFrom(cutter);
    if (FAILED(hr)) return hr;
    const bool closed = IsClosedCutter(cutter);
    const size_t count = g_CutSegmentCount(source.Get()) + g_CutSegmentCount(other.Get());
    const LONG awareness = g_CutAwareness(source.Get());
    ComPtr<ISpatialReference> sr;
    if (FAILED(hr = source->get_SpatialReference(sr.Address()))) return hr;

    // Z and M tolerances from both for what the polygon is aware of; the XY tolerance the
    // polygon's reference gives, else the one in force, else the default grid's for the joint
    // extent.
    std::optional<AttributeToleranceScope> attributeTolerances;
    if (awareness) {
      attributeTolerances.emplace(awareness, source.Get(), true);
      attributeTolerances->SetByGeometries(awareness, source.Get(), other.Get(), false);
    }
    const ToleranceScope tolerances(source.Get(), other.Get(), sr.Get() != nullptr, 0, false);
    WKSEnvelope extent{};
    if (FAILED(hr = g_CutExtent(source.Get(), other.Get(), extent))) return hr;

    // The graph reads its inputs and never changes them; a retry works on integrated copies.
    ComPtr<IGeometry> inputs[2] = {source, other};
    GraphOutput sides[2] = {GraphOutput(static_cast<uint8_t>(awareness)), GraphOutput(static_cast<uint8_t>(awareness))};
    bool divided = false;
    for (bool retried = false;; retried = true) {
      // A closed cutter is cut along as the area it encloses; a simplification that cannot run
      // (the topology engine's) is the cut's answer, with its record.
      ComPtr<IGeometry> area;
      if (closed && FAILED(hr = CutterPolygon(inputs[1].Get(), sr.Get(), area))) return hr;
      SegmentGraph graph;
      try {
        if (!WKS::IsEmpty(extent)) graph.SetEnvelope(extent);
        graph.PreflightMemory(count);
        graph.SetOwner(SegmentGraph::Ownership::Inputs);
        graph.SetTolerance(GetGlobals()->xyTolerance);
        graph.Load(inputs[0].Get(), true);
        graph.Load(closed ? area.Get() : inputs[1].Get(), closed);
        graph.Planarize();
        sides[0].Parts().clear();
        sides[1].Parts().clear();
        if (closed) {
          // Inside the cutter's area on the right, the rest on the left.
          PolygonSetOperator set(graph);
          set.ExtractIntersection(&sides[1], nullptr, nullptr);
          graph.ClearAllVisitedFlags();
          set.ExtractDifference(sides[0]);
          graph.ForgetReorientationMarkers(area.Get());
          divided = true;
        } else {
          PolygonCutOperator cut(graph);
          divided = cut.Extract(sides[0], sides[1]);
          graph.ApplyReorientationMarkers(inputs[1].Get());
        }
        graph.ApplyReorientationMarkers(inputs[0].Get());
        break;
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const SegmentGraphError& failure) {
        // The graph's own failures are those a snap of the inputs may cure; a second one is
        // answered by its code, when it has one.
        g_CutResetFloatingPoint();
        graph.SetEmpty();
        if (retried || !g_CutIntegrateCopies(inputs[0], inputs[1], extent)) {
          if (const auto* coded = dynamic_cast<const GraphResultError*>(&failure)) return coded->Code();
          return self.Error(VX_E_KERNEL_FAILURE, c_msgKernelFailure, 0, IID_ITopologicalOperator);
        }
      } catch (...) {
        g_CutResetFloatingPoint();
        return self.Error(VX_E_KERNEL_FAILURE, c_msgKernelFailure, 0, IID_ITopologicalOperator);
      }
    }

    ComPtr<IGeometry> made[2];
    for (int side = 0; side < 2; ++side) {
      if (FAILED(hr = g_CutPolygon(sides[side], sr.Get(), awareness, made[side]))) return hr;
      if (!awareness) continue;
      // Attributes the cut could not carry (a cutter's stretch without them) come from the
      // vertices around them.
      ComPtr<ISegmentCollection> segments;
      if (FAILED(hr = segments.QueryFrom(made[side].Get())) || FAILED(hr = segments->SynchronizeEmptyAttributes()))
        return hr;
    }
    // A simplification that cannot run (the topology engine's) is the cut's answer, with its
    // record.
    for (const ComPtr<IGeometry>& side : made) {
      ComPtr<ITopologicalOperator> topology;
      if (FAILED(hr = topology.QueryFrom(side.Get())) || FAILED(hr = topology->Simplify())) return hr;
    }
    *left = made[0].Detach();
    *right = made[1].Detach();
    if (!divided) return self.Error(VX_E_CUT_NOT_DIVIDED, c_msgCutNotDivided, 0, IID_ITopologicalOperator);
    return S_OK;
  });
}

}  // namespace KOVA
