// Reshaping polylines and rings along a path, and dividing a ring by one. Each road planarizes
// its target and the path on a graph of its own, lets a reshape operator read the answer off
// the graph as values, and only then touches the target: the new parts are built apart (and
// their attributes settled) before they replace the target's in one step, so a failure leaves
// the target exactly as it was.
#include <cstddef>
#include <new>
#include <utility>

#include "geometry/core/EngineRoads.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/graph/CutRoadSteps.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/GraphRoads.h"
#include "geometry/graph/PolylineReshapeOperator.h"
#include "geometry/graph/RingReshapeExOperator.h"
#include "geometry/graph/RingReshapeOperator.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/polycurves/core/Measures.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgPlanarizeFailed = 226;

// The target loaded first (the ring as an area), then the path, and both planarized, on a graph
// sized for both and holding the tolerance in force.
void Planarize(SegmentGraph& graph, const WKSEnvelope& box, size_t segments, IGeometry* target, bool targetIsArea,
               IGeometry* path, bool overlapKeepsTarget) {
  if (!WKS::IsEmpty(box)) graph.SetEnvelope(box);
  graph.PreflightMemory(segments);
  graph.SetOwner(SegmentGraph::Ownership::Inputs);
  graph.SetTolerance(GetGlobals()->xyTolerance);
  graph.SetOverlapFavoursFirst(overlapKeepsTarget);
  graph.Load(target, targetIsArea);
  graph.Load(path, false);
  graph.Planarize();
}

// Vertex v of a part takes the record's values of the attributes the part is aware of: the end
// of the segment before it and the start of the one after (a ring's first vertex is its last).
void PutVertexAttributes(PolyCore::PartStore& part, int32_t v, const PointAttributes& a) {
  const size_t n = part.Count();
  if (n == 0 || v < 0 || static_cast<size_t>(v) > n) return;
  const size_t k = static_cast<size_t>(v);
  const bool ring = part.IsRing();
  const size_t entries[2] = {k > 0 ? 2 * k - 1 : 2 * n - 1, k < n ? 2 * k : 0};
  const bool present[2] = {k > 0 || ring, k < n || ring};
  double* z = part.ZsForWrite();
  double* m = part.MsForWrite();
  int32_t* id = part.IdsForWrite();
  const uint8_t aware = part.Awareness();
  for (size_t i = 0; i < 2; ++i) {
    if (!present[i]) continue;
    if (z && (aware & PolyCore::c_AwareZ)) z[entries[i]] = a.z;
    if (m && (aware & PolyCore::c_AwareM)) m[entries[i]] = a.m;
    if (id && (aware & PolyCore::c_AwareID)) id[entries[i]] = a.id;
  }
}

// A geometry of ours with the spatial reference and awareness given, no outer object.
template <class Class, class Face>
ComPtr<IGeometry> NewGeometry(ISpatialReference* sr, LONG awareness) {
  ComPtr<IGeometry> made;
  made.Attach(static_cast<IGeometry*>(static_cast<Face*>(new Class(static_cast<IUnknown*>(nullptr)))));
  ComPtr<IAttributeAwareness> aware;
  if (awareness && SUCCEEDED(aware.QueryFrom(made.Get()))) aware->put_AttributeAwareness(awareness);
  if (sr) made->putref_SpatialReference(sr);
  return made;
}

// The path a ring with Z or M is divided by: a copy of the path with vertices where it crosses
// the ring, which take the ring's values there, its other values computed from them (the
// crossings are the topology engine's: the overlay's points of the ring as a polygon with the
// path as a polyline). The path itself when it does not come near the ring, or when anything
// cannot be computed (no engine road, a failed run): the ring and the path never change.
ComPtr<IPath> PreparedDivider(IRing* ring, IPath* path, LONG awareness) {
  ComPtr<IPath> same(path);
  ITopologyEngineOperations* roads = g_EngineOperations();
  ComPtr<IGeometry> ringGeometry, pathGeometry;
  if (!roads || FAILED(ringGeometry.QueryFrom(ring)) || FAILED(pathGeometry.QueryFrom(path))) return same;
  WKSEnvelope around{};
  if (FAILED(g_CutExtent(ringGeometry.Get(), ringGeometry.Get(), around))) return same;
  WKSEnvelope reach{};
  if (FAILED(g_CutExtent(pathGeometry.Get(), pathGeometry.Get(), reach))) return same;
  const double tolerance = GetGlobals()->xyTolerance;
  WKS::Expand(reach, tolerance, tolerance);
  if (WKS::IsEmpty(around) || WKS::IsEmpty(reach) || !WKS::Intersects(around, reach)) return same;
  // Copies of both: a counter-clockwise ring's copy turned, so that it bounds a polygon.
  ComPtr<IClone> ringSource, pathSource, ringClone, pathClone;
  ComPtr<IGeometry> ringCopy, pathCopy;
  if (FAILED(ringSource.QueryFrom(ring)) || FAILED(ringSource->Clone(ringClone.Address())) ||
      FAILED(pathSource.QueryFrom(path)) || FAILED(pathSource->Clone(pathClone.Address())) ||
      FAILED(ringCopy.QueryFrom(ringClone.Get())) || FAILED(pathCopy.QueryFrom(pathClone.Get())))
    return same;
  ComPtr<IArea> area;
  ComPtr<ICurve> curve;
  double signedArea = 0;
  if (SUCCEEDED(area.QueryFrom(ringCopy.Get())) && SUCCEEDED(area->get_Area(&signedArea)) && signedArea < 0 &&
      (FAILED(curve.QueryFrom(ringCopy.Get())) || FAILED(curve->ReverseOrientation())))
    return same;
  ComPtr<ISpatialReference> sr;
  ringGeometry->get_SpatialReference(sr.Address());
  ComPtr<IGeometry> polygon = NewGeometry<Polygon, IGeometry5>(sr.Get(), awareness);
  ComPtr<IGeometry> polyline = NewGeometry<Polyline, IGeometry5>(sr.Get(), awareness);
  ComPtr<IGeometryCollection> polygonParts, polylineParts;
  ComPtr<ITopologicalOperator2> polygonTopology, polylineTopology;
  if (FAILED(polygonParts.QueryFrom(polygon.Get())) || FAILED(polylineParts.QueryFrom(polyline.Get())) ||
      FAILED(polygonParts->AddGeometry(ringCopy.Get(), nullptr, nullptr)) ||
      FAILED(polylineParts->AddGeometry(pathCopy.Get(), nullptr, nullptr)) ||
      FAILED(polygonTopology.QueryFrom(polygon.Get())) || FAILED(polylineTopology.QueryFrom(polyline.Get())))
    return same;
  polygonTopology->put_IsKnownSimple(VARIANT_TRUE);
  polylineTopology->put_IsKnownSimple(VARIANT_TRUE);
  // The crossings, with the ring's values there (the overlay's points carry its first input's).
  ComPtr<IGeometry> crossings;
  if (FAILED(roads->Overlay(17, polygon.Get(), polyline.Get(), static_cast<kovaGeometryDimension>(1), IID_IRing2,
                            crossings.Address())))
    return same;
  ComPtr<IPointCollection> points;
  ComPtr<IEnumVertex> vertices;
  if (FAILED(points.QueryFrom(crossings.Get())) || FAILED(points->get_EnumVertices(vertices.Address()))) return same;
  const LONG values = awareness & (PolyCore::c_AwareZ | PolyCore::c_AwareM);
  ComPtr<IAttributeAwareness> aware;
  ComPtr<IPolycurve2> split;
  if (FAILED(aware.QueryFrom(polyline.Get())) || FAILED(aware->DropAttribute(values)) ||
      FAILED(split.QueryFrom(polyline.Get())) ||
      FAILED(split->SplitAtPoints(vertices.Get(), VARIANT_FALSE, VARIANT_FALSE, -1.0, nullptr)))
    return same;
  ComPtr<IMSegmentation> ms;
  ComPtr<IZ> zs;
  if ((values & PolyCore::c_AwareM) && (FAILED(ms.QueryFrom(polyline.Get())) || FAILED(ms->CalculateNonSimpleMs())))
    return same;
  if ((values & PolyCore::c_AwareZ) && (FAILED(zs.QueryFrom(polyline.Get())) || FAILED(zs->CalculateNonSimpleZs())))
    return same;
  ComPtr<IGeometry> part;
  ComPtr<IPath> prepared;
  if (FAILED(polylineParts->get_Geometry(0, part.Address())) || FAILED(prepared.QueryFrom(part.Get()))) return same;
  return prepared;
}

// The ring's segments replaced by the store in one step: the library's own ring takes it whole;
// another maker's ring gets the segments of a ring of ours that holds it.
HRESULT ReplaceRing(IRing* ring, PolyCore::PartStore&& store, ISpatialReference* sr, LONG awareness) {
  if (PathBase* own = PathBase::OwnOf(ring)) {
    own->SetEmpty();
    own->TakeStore(std::move(store));
    return S_OK;
  }
  ComPtr<IGeometry> made = NewGeometry<Ring, IRing2>(sr, awareness);
  PathBase::OwnOf(made.Get())->TakeStore(std::move(store));
  ComPtr<ISegmentCollection> theirs, ours;
  HRESULT hr = theirs.QueryFrom(ring);
  if (SUCCEEDED(hr)) hr = ours.QueryFrom(made.Get());
  return SUCCEEDED(hr) ? theirs->SetSegmentCollection(ours.Get()) : hr;
}

// A failure code of the graph or an operator, recorded with its own message.
HRESULT RecordFailure(UnknownErrorBase& self, REFIID iid, HRESULT code) {
  if (code == VX_E_NOT_KNOWN_SIMPLE) return self.Error(code, c_msgNotKnownSimple, 0, iid);
  if (code == VX_E_PLANARIZE_FAILED) return self.Error(code, c_msgPlanarizeFailed, 0, iid);
  return self.Error(code, c_internalFailureText, 0, iid);
}

// A ring road's planar work: what it throws becomes the failure the road reports, the
// floating-point state reset.
template <class Body>
HRESULT GuardRingRoad(UnknownErrorBase& self, REFIID iid, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return self.Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  } catch (const GraphResultError& e) {
    g_CutResetFloatingPoint();
    return RecordFailure(self, iid, e.Code());
  } catch (...) {
    g_CutResetFloatingPoint();
    return self.Error(VX_E_KERNEL_FAILURE, c_msgKernelFailure, 0, iid);
  }
}

// One attempt of the polyline's reshape on the inputs given (the polyline and the path, or their
// integrated copies), into the polyline; throws what the graph or its operator throw.
HRESULT ReshapePolylineOnce(IGeometry* target, IGeometry* loadedTarget, IGeometry* path, const WKSEnvelope& box,
                            size_t segments, LONG awareness, bool interpolate, VARIANT_BOOL* reshaped) {
  SegmentGraph graph;
  Planarize(graph, box, segments, loadedTarget, false, path, false);
  PolylineReshapeOperator reshape(graph);
  GraphOutput out(static_cast<uint8_t>(awareness));
  if (!reshape.Extract(out, !interpolate)) {
    *reshaped = VARIANT_FALSE;
    return S_OK;
  }
  int32_t from = 0, to = 0;
  reshape.GetReshapeLimits(from, to);
  if (awareness && !interpolate) {
    PointAttributes junction[2];
    reshape.GetReshapeAtts(&junction[0], &junction[1]);
    PutVertexAttributes(out.Parts()[0], from, junction[0]);
    PutVertexAttributes(out.Parts()[0], to, junction[1]);
  }
  // The new parts gather in a polyline of their own, where the junctions' values are spread over
  // the new vertices; the target takes its parts in one step.
  ComPtr<ISpatialReference> sr;
  HRESULT hr = target->get_SpatialReference(sr.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IGeometry> staged = NewGeometry<Polyline, IGeometry5>(sr.Get(), awareness);
  ComPtr<IGeometryCollection> stagedParts, targetParts;
  if (FAILED(hr = stagedParts.QueryFrom(staged.Get())) || FAILED(hr = targetParts.QueryFrom(target))) return hr;
  hr = DeliverStores<Path, IPath>(out.Parts(), sr.Get(), awareness, stagedParts.Get());
  if (FAILED(hr)) return hr;
  if (awareness && interpolate) {
    // Values the junctions do not define stay as the segments carried them.
    ComPtr<ISegmentCollection> segments;
    ComPtr<IVertexAttribute> vertices;
    if (SUCCEEDED(segments.QueryFrom(staged.Get()))) segments->SynchronizeEmptyAttributes();
    if (SUCCEEDED(vertices.QueryFrom(staged.Get())))
      vertices->InterpolateVertexAttributesBetween(static_cast<kovaGeometryAttributes>(awareness), 0, from, 0, to);
  }
  if (FAILED(hr = targetParts->SetGeometryCollection(stagedParts.Get()))) return hr;
  *reshaped = VARIANT_TRUE;
  return S_OK;
}

}  // namespace

HRESULT g_RoadReshapePolyline(UnknownErrorBase& self, IPolyline* polyline, IPath* path, bool interpolate,
                              VARIANT_BOOL* reshaped) {
  if (!polyline || !path || !reshaped) return E_POINTER;
  ComPtr<IGeometry> target, other;
  HRESULT hr = target.QueryFrom(polyline);
  if (SUCCEEDED(hr)) hr = other.QueryFrom(path);
  if (FAILED(hr)) return hr;
  WKSEnvelope box{};
  if (FAILED(hr = g_CutExtent(target.Get(), other.Get(), box))) return hr;
  const LONG awareness = g_CutAwareness(target.Get());
  ToleranceScope tolerances(target.Get(), other.Get(), true, awareness, false);
  const size_t segments = g_CutSegmentCount(target.Get()) + g_CutSegmentCount(other.Get());
  ComPtr<IGeometry> loaded = target;
  for (int attempt = 0;; ++attempt) {
    try {
      return ReshapePolylineOnce(target.Get(), loaded.Get(), other.Get(), box, segments, awareness, interpolate,
                                 reshaped);
    } catch (const std::bad_alloc&) {
      return self.Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPolyline);
    } catch (...) {
      g_CutResetFloatingPoint();
      if (attempt == 0 && g_CutIntegrateCopies(loaded, other, box)) continue;
      return self.Error(VX_E_KERNEL_FAILURE, c_msgKernelFailure, 0, IID_IPolyline);
    }
  }
}

HRESULT g_RoadReshapeRing(UnknownErrorBase& self, IRing* ring, IPath* path, VARIANT_BOOL* reshaped) {
  if (!ring || !path || !reshaped) return E_POINTER;
  *reshaped = VARIANT_FALSE;
  ComPtr<IGeometry> target, other;
  HRESULT hr = target.QueryFrom(ring);
  if (SUCCEEDED(hr)) hr = other.QueryFrom(path);
  if (FAILED(hr)) return hr;
  // The ring's sense, which the reshaped ring keeps.
  double before = 0;
  ComPtr<IArea> area;
  if (SUCCEEDED(area.QueryFrom(ring))) area->get_Area(&before);
  WKSEnvelope box{};
  if (FAILED(hr = g_CutExtent(target.Get(), other.Get(), box))) return hr;
  const LONG awareness = g_CutAwareness(target.Get());
  ToleranceScope tolerances(target.Get(), other.Get(), true, awareness, false);
  return GuardRingRoad(self, IID_IRing, [&]() -> HRESULT {
    SegmentGraph graph;
    // Where the path runs along an aware ring, the ring's segment and its values stay.
    const size_t segments = g_CutSegmentCount(target.Get()) + g_CutSegmentCount(other.Get());
    Planarize(graph, box, segments, target.Get(), true, other.Get(), awareness != 0);
    RingReshapeOperator reshape(graph);
    GraphOutput out(static_cast<uint8_t>(awareness));
    if (!reshape.Extract(out)) return S_OK;
    PolyCore::PartStore& made = out.Parts()[0];
    if (awareness) {
      int32_t from = 0, to = 0;
      PointAttributes junction[2];
      reshape.GetReshapeLimits(from, to);
      reshape.GetReshapeAtts(&junction[0], &junction[1]);
      PutVertexAttributes(made, from, junction[0]);
      PutVertexAttributes(made, to, junction[1]);
    }
    PolyCore::Workspace ws;
    const double after = PolyCore::RingArea(made, ws);
    if ((before < 0) != (after < 0)) made.Reverse();
    ComPtr<ISpatialReference> sr;
    if (FAILED(hr = target->get_SpatialReference(sr.Address()))) return hr;
    if (FAILED(hr = ReplaceRing(ring, std::move(made), sr.Get(), awareness))) return hr;
    *reshaped = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT g_RoadDivideRing(UnknownErrorBase& self, IRing* ring, IPath* path, IGeometry** first, IGeometry** second) {
  if (!ring || !path || !first || !second) return E_POINTER;
  *first = *second = nullptr;
  ComPtr<IGeometry> target, other;
  HRESULT hr = target.QueryFrom(ring);
  if (SUCCEEDED(hr)) hr = other.QueryFrom(path);
  if (FAILED(hr)) return hr;
  WKSEnvelope box{};
  if (FAILED(hr = g_CutExtent(target.Get(), other.Get(), box))) return hr;
  const LONG awareness = g_CutAwareness(target.Get());
  ToleranceScope tolerances(target.Get(), other.Get(), true, awareness, false);
  return GuardRingRoad(self, IID_IRing2, [&]() -> HRESULT {
    ComPtr<IPath> divider = awareness & (PolyCore::c_AwareZ | PolyCore::c_AwareM)
                                ? PreparedDivider(ring, path, awareness)
                                : ComPtr<IPath>(path);
    ComPtr<IGeometry> dividerGeometry;
    if (FAILED(hr = dividerGeometry.QueryFrom(divider.Get()))) return hr;
    SegmentGraph graph;
    const size_t segments = g_CutSegmentCount(target.Get()) + g_CutSegmentCount(dividerGeometry.Get());
    Planarize(graph, box, segments, target.Get(), true, dividerGeometry.Get(), false);
    RingReshapeExOperator divide(graph);
    GraphOutput left(static_cast<uint8_t>(awareness)), right(static_cast<uint8_t>(awareness));
    hr = divide.Extract(left, right);
    if (FAILED(hr)) return RecordFailure(self, IID_IRing2, hr);  // the operator's own answer
    ComPtr<ISpatialReference> sr;
    HRESULT read = target->get_SpatialReference(sr.Address());
    if (FAILED(read)) return read;
    ComPtr<IGeometry> polygons[2] = {NewGeometry<Polygon, IGeometry5>(sr.Get(), awareness),
                                     NewGeometry<Polygon, IGeometry5>(sr.Get(), awareness)};
    GraphOutput* sides[2] = {&left, &right};
    for (int k = 0; k < 2; ++k) {
      ComPtr<IGeometryCollection> rings;
      HRESULT made = rings.QueryFrom(polygons[k].Get());
      if (SUCCEEDED(made)) made = DeliverStores<Ring, IRing2>(sides[k]->Parts(), sr.Get(), awareness, rings.Get());
      if (FAILED(made)) return made;
    }
    *first = polygons[0].Detach();
    *second = polygons[1].Detach();
    return hr;
  });
}

}  // namespace KOVA
