// The polyline cut and touch cut: the polyline and the cutter planarized in a graph of the
// road's own, the pieces read off by the cut operator, written as two polylines (one import
// each) and simplified.
#include <new>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/graph/CutRoadSteps.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphRoads.h"
#include "geometry/graph/PolylineCutOperator.h"
#include "geometry/graph/SegmentGraph.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace KOVA {

HRESULT g_RoadCutPolyline(UnknownErrorBase& self, IPolyline* polyline, IPolycurve* cutter, bool touchCut,
                          IGeometry** left, IGeometry** right) {
  if (!polyline || !cutter || !left || !right) return E_POINTER;
  *left = *right = nullptr;
  return vxGuard(&self, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry> source, other;
    HRESULT hr = source.QueryFrom(polyline);
    if (SUCCEEDED(hr)) hr = other.QueryFrom(cutter);
    if (FAILED(hr)) return hr;
    const size_t count = g_CutSegmentCount(source.Get()) + g_CutSegmentCount(other.Get());
    WKSEnvelope extent{};
    if (FAILED(hr = g_CutExtent(source.Get(), other.Get(), extent))) return hr;
    const LONG awareness = g_CutAwareness(source.Get());
    ComPtr<ISpatialReference> sr;
    if (FAILED(hr = source->get_SpatialReference(sr.Address()))) return hr;
    const ToleranceScope tolerances(source.Get(), other.Get(), true, awareness, false);

    // The graph reads its inputs and never changes them; a retry works on integrated copies.
    ComPtr<IGeometry> inputs[2] = {source, other};
    GraphOutput sides[2] = {GraphOutput(static_cast<uint8_t>(awareness)), GraphOutput(static_cast<uint8_t>(awareness))};
    for (bool retried = false;; retried = true) {
      SegmentGraph graph;
      try {
        if (!WKS::IsEmpty(extent)) graph.SetEnvelope(extent);
        graph.PreflightMemory(count);
        graph.SetOwner(SegmentGraph::Ownership::Inputs);
        graph.SetTolerance(GetGlobals()->xyTolerance);
        graph.Load(inputs[0].Get(), false);
        graph.Load(inputs[1].Get(), false);
        graph.Planarize();
        sides[0].Parts().clear();
        sides[1].Parts().clear();
        PolylineCutOperator cut(graph);
        cut.Extract(touchCut, sides[0], sides[1]);
        graph.ApplyReorientationMarkers(inputs[0].Get());
        graph.ApplyReorientationMarkers(inputs[1].Get());
        break;
      } catch (const std::bad_alloc&) {
        throw;
      } catch (...) {
        g_CutResetFloatingPoint();
        graph.SetEmpty();
        if (retried || !g_CutIntegrateCopies(inputs[0], inputs[1], extent))
          return self.Error(VX_E_KERNEL_FAILURE, c_msgKernelFailure, 0, IID_ITopologicalOperator);
      }
    }

    ComPtr<IGeometry> made[2];
    for (int side = 0; side < 2; ++side) {
      if (FAILED(hr = g_CutPolyline(sides[side], sr.Get(), awareness, made[side]))) return hr;
    }
    // The pieces are simplified as cut results are; a simplification that cannot run (the
    // topology engine's, for a polyline without Ms) is the cut's answer, with its record.
    for (const ComPtr<IGeometry>& piece : made) {
      ComPtr<ITopologicalOperator> topology;
      if (FAILED(hr = topology.QueryFrom(piece.Get()))) return hr;
      if (FAILED(hr = topology->Simplify())) return hr;
    }
    *left = made[0].Detach();
    *right = made[1].Detach();
    return S_OK;
  });
}

}  // namespace KOVA
