/*
 * Two independent jobs run on one planarized graph. For an intersection, nodes are read first,
 * with marks on edge ends keeping any node from being counted twice; then the graph is cut down to
 * the shared edges, which SimplePolylineOperator chains together. For an offset, a single walk
 * from the first root emits segments and marks the edges it has passed. The overloads taking COM
 * objects collect values through the plain ones where they can, and turn failed HRESULTs into
 * exceptions. The interpolation label and mask must be set beforehand, since they decide which
 * attributes go out.
 */
#include "geometry/graph/PolylineSetOperator.h"

#include <cmath>

#include "framework/Unknown.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SimplePolylineOperator.h"
#include "geometry/polycurves/Path.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"

namespace KOVA {

namespace {

void Check(HRESULT hr) {
  // Only failure codes throw; a success code such as S_FALSE passes as if it were S_OK.
  if (FAILED(hr)) throw GraphResultError(hr);
}

constexpr PolyCore::EndAttributes c_NoAttributes{NAN, NAN, 0};

}  // namespace

void PolylineSetOperator::SetInterpolate(bool input0, int32_t mask) {
  m_interpolationLabel = m_graph.GetLabel(input0 ? 0 : 1);
  // A mask of 0 also stops VisitNode from looking for a source edge, so points then get the node's
  // coordinates with NaN, NaN, 0 whichever input was chosen.
  m_attributeMask = mask;
  m_attributeFlag = mask != 0;
}

void PolylineSetOperator::SetInterpolate(int32_t mask) noexcept {
  m_interpolationLabel = 255;
  m_attributeMask = mask;
  m_attributeFlag = mask != 0;
}

void PolylineSetOperator::ExtractIntersection(IPolyline* polyline, IMultipoint* points) {
  ComPtr<IPointCollection5> collection;
  // Queried before any graph work, so an object without this interface fails while the graph is
  // still untouched.
  if (points) Check(collection.QueryFrom(points));
  std::vector<GraphPoint> found;
  // The points come from the graph as planarized: before the polyline's extraction changes it.
  ExtractIntersection(nullptr, points ? &found : nullptr);
  if (!found.empty()) {
    std::vector<_WKSPointVA> values(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
      const GraphPoint& p = found[i];
      values[i] = {p.point.X, p.point.Y, p.attributes.z, p.attributes.m, p.attributes.id};
    }
    Check(collection->AddWKSPointVA(static_cast<LONG>(values.size()), values.data()));
  }
  if (!polyline) return;
  auto scope = m_graph.SetActive();
  SimplePolylineOperator chains(m_graph);
  chains.SetForceCloning(true);
  chains.SetBuildRoots(false);
  chains.SetAttributeMask(m_attributeMask);
  // Must precede Extract, which would otherwise chain the edges of a single input too.
  KeepSharedEdges();
  chains.Extract(polyline);
}

void PolylineSetOperator::ExtractIntersection(GraphOutput* lines, std::vector<GraphPoint>* points) {
  auto scope = m_graph.SetActive();
  const uint8_t both = static_cast<uint8_t>(m_graph.GetLabel(0) | m_graph.GetLabel(1));
  if (points) {
    // Two passes reach every node once: the first visits each edge's from node unless an
    // earlier visit marked that end, the second the to nodes left.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < m_graph.EdgeCount(); ++i) {
        SegmentEdge* e = m_graph.Edge(i);
        if (e->Has(EdgeFlags::c_Deleted)) continue;
        const bool fromDone = e->Has(EdgeFlags::c_VisitedFrom);
        if (fromDone && e->Has(EdgeFlags::c_VisitedTo)) continue;
        // An edge with neither end marked is visited at its from node, one with only that end
        // marked at its to node. So after the first pass no from end is left, and the second pass
        // finishes the to ends.
        VisitNode(e, !fromDone, both, *points);
      }
    }
  }
  if (!lines) return;
  KeepSharedEdges();
  SimplePolylineOperator chains(m_graph);
  chains.SetForceCloning(true);
  chains.SetBuildRoots(false);
  chains.SetAttributeMask(m_attributeMask);
  chains.Extract(*lines);
}

void PolylineSetOperator::KeepSharedEdges() {
  const uint8_t both = static_cast<uint8_t>(m_graph.GetLabel(0) | m_graph.GetLabel(1));
  for (size_t i = 0; i < m_graph.EdgeCount(); ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    // Equality is needed, not overlap: with labels 1 and 2, both is 3, and an edge labelled just 1
    // or 2 goes. The array is compacted after the loop, so the indexes hold during it.
    if (!e->Has(EdgeFlags::c_Deleted) && e->GetEdgeLabels() != both) e->Unlink();
  }
  m_graph.CompressEdgeArray(false);
}

void PolylineSetOperator::VisitNode(SegmentEdge* start, bool startAtFrom, uint8_t both,
                                    std::vector<GraphPoint>& points) {
  const size_t count = m_graph.EdgeCount();
  // Each edge has two ends, so a node can hold at most 2 x count of them. With 3 edges the limit
  // is 7, and an eighth end means the ring around the node never closes.
  const size_t limit = 2 * count + 1;
  const uint8_t firstLabels = start->GetEdgeLabels();
  SegmentNodeIterator around(start, startAtFrom, true, false, count);
  bool shared = false, mixed = false;
  SegmentEdge* source = nullptr;
  bool sourceAtFrom = false;
  size_t met = 0;
  bool atFrom = false;
  while (SegmentEdge* e = around.Next(atFrom)) {
    if (++met > limit) throw SegmentGraphError("bad topology");
    e->MarkAsVisited(atFrom);
    // The walk goes on after a shared edge is found so that the remaining ends here are still
    // marked and the node is not visited again.
    if (shared) continue;
    const uint8_t labels = e->GetEdgeLabels();
    if (labels == both) {
      shared = true;
      continue;
    }
    // Comparing with the first edge is enough: if none differs from it, all are alike.
    if (labels != firstLabels) mixed = true;
    if (m_attributeMask != 0 && labels == m_interpolationLabel) {
      source = e;
      sourceAtFrom = atFrom;
    }
  }
  if (!mixed || shared) return;
  if (source) {
    const double t = sourceAtFrom ? source->fromParam : source->toParam;
    // Point and attributes are read at the same parameter of the same segment, so they belong
    // together.
    points.push_back({SegmentPointAt(*source->segment, t), SegmentAttributesAt(*source->segment, t)});
  } else {
    points.push_back({start->EndPoint(startAtFrom), c_NoAttributes});
  }
}

void PolylineSetOperator::ExtractOffsetPart(bool clockwise, GraphOutput& part) {
  auto scope = m_graph.SetActive();
  m_graph.MergeYMonotonicEdges();
  // Counted after the merge, which can change the number of edges.
  const size_t count = m_graph.EdgeCount();
  if (count == 0) return;
  m_graph.ResolveRoots(false);
  if (m_graph.Roots().empty() || !m_graph.Roots().front().edge) return;
  const GraphRoot& root = m_graph.Roots().front();
  SegmentEdgeIterator walk(root.edge, (root.flags & SegmentGraph::c_RootAtFrom) != 0, false, clockwise, count, false);
  const auto limit = static_cast<size_t>(static_cast<double>(count) * 10.0);
  PolyCore::EndAttributes carried[2] = {c_NoAttributes, c_NoAttributes};
  const SegmentEdge* previous = nullptr;
  size_t taken = 0;
  bool along = false;
  while (SegmentEdge* e = walk.Next(along)) {
    // The walk came to a dead end and would turn back along the same edge.
    if (e == previous) break;
    if (taken > limit) throw SegmentGraphError("inf loop");
    ++taken;
    // Set before the test for passed edges, so a dead end is noticed on an edge that is walked
    // through without being emitted.
    previous = e;
    if (e->Has(EdgeFlags::c_Passed)) continue;
    if (m_attributeMask != 0) part.Append(e->EmitSegment(along, carried), carried);
    else part.Append(e->EmitSegment(along));
    e->Set(EdgeFlags::c_Passed);
  }
}

void PolylineSetOperator::ExtractOffsetPart(bool clockwise, IPath* part) {
  if (!part) throw GraphResultError(E_POINTER);
  ComPtr<ISegmentCollection> segments;
  Check(segments.QueryFrom(part));
  ComPtr<ISpatialReference> sr;
  Check(part->get_SpatialReference(sr.Address()));
  LONG awareness = 0;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(part))) Check(aware->get_AttributeAwareness(&awareness));
  GraphOutput out(static_cast<uint8_t>(awareness & PolyCore::c_AwareAll));
  // Begun here so that Part(0) exists below even when the walk returns early without a segment.
  out.BeginPart(false);
  ExtractOffsetPart(clockwise, out);
  if (out.Part(0).Count() == 0) return;
  // The walk as one path of the part's awareness, appended in one step.
  ComPtr<IPath> walked;
  auto* path = new Path(static_cast<IUnknown*>(nullptr));
  walked.Attach(static_cast<IPath*>(path));
  ComPtr<IAttributeAwareness> walkedAware;
  if (SUCCEEDED(walkedAware.QueryFrom(walked.Get()))) Check(walkedAware->put_AttributeAwareness(awareness));
  if (sr) Check(walked->putref_SpatialReference(sr.Get()));
  // The store is moved out, so the output's part must not be read after this.
  path->TakeStore(std::move(out.Parts().front()));
  ComPtr<ISegmentCollection> source;
  Check(source.QueryFrom(walked.Get()));
  Check(segments->AddSegmentCollection(source.Get()));
}

}  // namespace KOVA
