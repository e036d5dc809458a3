// Ms of multi-part polycurves along shortest paths through their touching parts. The curve is
// read once into a graph of its own (loaded without planarizing, its chain ends joined where they
// touch other parts), the measure operator computes every segment end's M as a value, and the
// Ms that changed are written back into the curve's parts in one pass per part.
#include <cfenv>
#include <cmath>
#include <utility>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/GraphRoads.h"
#include "geometry/graph/PolylineMeasures.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgMeasureVertexRange = 345;

// The edit representation behind a polycurve of the library's own (the callers are its
// methods); null for any other.
EditPolyBase* MeasuredEdit(IPolycurve* curve) {
  PolyBase* own = PolyBase::OwnOf(curve);
  PolycurveRepresentation* rep = own ? own->Representation() : nullptr;
  return rep ? rep->AsEdit() : nullptr;
}

// A part whose short runs merged takes the merged segments, as the graph holds them.
void RewriteMergedPart(EditPolyBase& edit, int32_t part, const std::vector<SegmentGraph::PartSegment>& merged) {
  PathBase* path = edit.PartImpl(part);
  if (!path) throw SegmentGraphError("a part of another maker cannot take merged segments");
  GraphOutput out(path->Store().Awareness());
  out.BeginPart(path->Store().IsRing());
  for (const SegmentGraph::PartSegment& s : merged) {
    if (s.fromAttributes && s.toAttributes) {
      const PolyCore::EndAttributes ends[2] = {*s.fromAttributes, *s.toAttributes};
      out.Append(s.value, ends);
    } else {
      out.Append(s.value);
    }
  }
  path->TakeStore(std::move(out.Parts()[0]));
}

bool SameM(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The Ms that changed, part by part: a path's records in place, another maker's part through
// the segments it holds.
void WriteBackMs(EditPolyBase& edit, const std::vector<std::vector<double>>& before,
                 const std::vector<std::vector<double>>& after) {
  for (size_t k = 0; k < after.size(); ++k) {
    const std::vector<double>& was = before[k];
    const std::vector<double>& now = after[k];
    PathBase* path = edit.PartImpl(static_cast<LONG>(k));
    for (size_t j = 0; 2 * j + 1 < now.size(); ++j) {
      const bool fromChanged = !SameM(was[2 * j], now[2 * j]), toChanged = !SameM(was[2 * j + 1], now[2 * j + 1]);
      if (!fromChanged && !toChanged) continue;
      const LONG i = static_cast<LONG>(j);
      if (path) {
        if (fromChanged) path->PutEndAttribute(i, 0, kovaAttrM, now[2 * j]);
        if (toChanged) path->PutEndAttribute(i, 1, kovaAttrM, now[2 * j + 1]);
      } else if (ISegment* s = edit.PartSegment(static_cast<LONG>(k), i)) {
        s->PutVertexAttributes(kovaAttrM, now[2 * j], now[2 * j + 1]);
      }
    }
  }
}

// Loads the curve into a graph on the stack, runs op on the measure operator over it and writes
// the Ms back. Typed failures of the graph are answered here, the floating-point state reset.
template <class Op>
HRESULT RunMeasures(UnknownErrorBase& self, IPolycurve* curve, Op&& op) {
  EditPolyBase* edit = MeasuredEdit(curve);
  if (!edit)
    return self.Error(E_INVALIDARG, L"Ms along the segment graph need a polycurve of this library.", 0,
                      IID_IMSegmentation2);
  ComPtr<IGeometry> geometry;
  if (HRESULT hr = geometry.QueryFrom(curve); FAILED(hr)) return hr;
  ToleranceScope tolerances(geometry.Get(), false, 0, true);
  try {
    SegmentGraph graph;
    graph.PreflightMemory(static_cast<size_t>(std::max<LONG>(edit->SegmentTotal(), 0)));
    graph.SetTolerance(GetGlobals()->xyTolerance);
    bool rewritten = false;
    graph.LoadNonPlanar(geometry.Get(), [&](int32_t part, const std::vector<SegmentGraph::PartSegment>& merged) {
      RewriteMergedPart(*edit, part, merged);
      rewritten = true;
    });
    // A merge changed the geometry, not only the Ms.
    if (rewritten) edit->InvalThis(geometryInvalAll, true);
    graph.BuildIndex();
    graph.WeakPlanarize();
    std::vector<int32_t> vertexCounts(static_cast<size_t>(edit->PartCount()));
    for (LONG k = 0; k < edit->PartCount(); ++k) vertexCounts[static_cast<size_t>(k)] = edit->PartPointCount(k);
    PolylineMeasures measures(graph, std::move(vertexCounts));
    const std::vector<std::vector<double>> before = measures.Ms();
    if (HRESULT hr = op(measures); FAILED(hr)) {
      if (hr == E_INVALIDARG) return self.Error(hr, c_msgMeasureVertexRange, 0, IID_IMSegmentation2);
      return hr;
    }
    WriteBackMs(*edit, before, measures.Ms());
    return S_OK;
  } catch (const SegmentGraphError& e) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(FE_DFL_ENV);
    if (const auto* coded = dynamic_cast<const GraphResultError*>(&e))
      return self.Error(coded->Code(), c_msgBadValue, 0, IID_IMSegmentation2);
    return self.Error(E_FAIL, L"The Ms could not be computed along the segment graph.", 0, IID_IMSegmentation2);
  }
}

}  // namespace

HRESULT g_RoadUpdateMs(UnknownErrorBase& self, IPolycurve* curve, bool byDistance, LONG fromPart, LONG fromPoint,
                       LONG toPart, LONG toPoint, double fromM, double toM, LONG updateHow, bool ignoreGaps) {
  if (!curve) return E_POINTER;
  return vxGuard(&self, IID_IMSegmentation2, [&]() -> HRESULT {
    return RunMeasures(self, curve, [&](PolylineMeasures& measures) {
      // By the M steps the gaps never count: the distances are those steps alone.
      return measures.UpdateMs(byDistance, fromPart, fromPoint, toPart, toPoint, fromM, toM, updateHow,
                               byDistance && ignoreGaps);
    });
  });
}

HRESULT g_RoadSetMs(UnknownErrorBase& self, IPolycurve* curve, IPoint* origin, double scale, double offset,
                    bool ignoreGaps, bool byMs) {
  if (!curve || !origin) return E_POINTER;
  return vxGuard(&self, IID_IMSegmentation2, [&]() -> HRESULT {
    WKSPoint at{};
    if (HRESULT hr = origin->QueryCoords(&at.X, &at.Y); FAILED(hr)) return hr;
    return RunMeasures(self, curve, [&](PolylineMeasures& measures) {
      measures.SetMs(at, scale, offset, ignoreGaps, byMs);
      return S_OK;
    });
  });
}

}  // namespace KOVA
