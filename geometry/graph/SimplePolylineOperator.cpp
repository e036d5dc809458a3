#include "geometry/graph/SimplePolylineOperator.h"

#include <cmath>

#include "framework/Unknown.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/Path.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace KOVA {

namespace {

void Check(HRESULT hr) {
  if (FAILED(hr)) throw GraphResultError(hr);
}

PointAttributes Record(const PolyCore::EndAttributes& a, uint8_t awareness) {
  PointAttributes p = PointAttributes::Empty();
  p.z = a.z;
  p.m = a.m;
  p.id = a.id;
  p.awareness = awareness;
  return p;
}

}  // namespace

void SimplePolylineOperator::Extract(IPolyline* polyline) {
  if (!polyline) throw GraphResultError(E_POINTER);
  ComPtr<IGeometry> identity;
  Check(identity.QueryFrom(polyline));
  ComPtr<IGeometryCollection> parts;
  Check(parts.QueryFrom(polyline));
  ComPtr<ISpatialReference> sr;
  Check(identity->get_SpatialReference(sr.Address()));
  LONG awareness = 0;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(polyline))) Check(aware->get_AttributeAwareness(&awareness));
  GraphOutput out(static_cast<uint8_t>(awareness & PolyCore::c_AwareAll));
  Extract(out);
  Check(DeliverStores<Path, IPath>(out.Parts(), sr.Get(), awareness, parts.Get()));
  // Its content is replaced: nothing loading turned in it is to be turned back any more.
  m_graph.BecomeSegmentOwner(identity.Get());
}

void SimplePolylineOperator::Extract(GraphOutput& out) {
  auto scope = m_graph.SetActive();
  m_graph.MergeYMonotonicEdges();
  if (m_attributeMask != 0) IntroduceAttributeBreaks();
  const size_t count = m_graph.EdgeCount();
  size_t emitted = 0;
  bool all = count == 0;
  if (m_buildRoots) {
    m_graph.ResolveRoots(false);
    emitted = ExtractChainsByRoots(out);
    all = emitted >= count;
  }
  if (all) return;
  emitted += ExtractUnclaimedChains(out, true);
  // What is left are rings without a branch node.
  if (emitted < count) ExtractUnclaimedChains(out, false);
}

size_t SimplePolylineOperator::ExtractChainsByRoots(GraphOutput& out) {
  size_t emitted = 0;
  for (const GraphRoot& root : m_graph.Roots()) {
    SegmentEdge* e = root.edge;
    if (!e || e->Has(EdgeFlags::c_Visited) || e->Has(EdgeFlags::c_Deleted)) continue;
    const bool atFrom = (root.flags & SegmentGraph::c_RootAtFrom) != 0;
    // A part that starts at a node other edges meet too starts no chain of its own.
    if (e->NextEdgeCW(atFrom) != e) continue;
    emitted += EmitChain(e, atFrom, out);
  }
  return emitted;
}

size_t SimplePolylineOperator::ExtractUnclaimedChains(GraphOutput& out, bool onlyFromBranchEnds) {
  size_t emitted = 0;
  for (size_t i = 0; i < m_graph.EdgeCount(); ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    if (e->Has(EdgeFlags::c_Visited) || e->Has(EdgeFlags::c_Deleted)) continue;
    if (!onlyFromBranchEnds) emitted += EmitChain(e, true, out);
    else if (e->IsFromNodeBranchTerminus(false)) emitted += EmitChain(e, true, out);
    else if (e->IsToNodeBranchTerminus(false)) emitted += EmitChain(e, false, out);
  }
  return emitted;
}

size_t SimplePolylineOperator::EmitChain(SegmentEdge* start, bool forward, GraphOutput& out) {
  const size_t edges = m_graph.EdgeCount();
  SegmentEdgeIterator walk(start, forward, true, true, edges, false);
  out.BeginPart(false);
  // The attributes of the end emitted last, as emission with attributes passes them along.
  PolyCore::EndAttributes carried[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
  size_t emitted = 0;
  bool along = forward;
  while (SegmentEdge* e = walk.Next(along)) {
    // A chain has at most every edge once; more means the walk went round a broken ring.
    if (++emitted > edges) throw SegmentGraphError("infinite loop");
    e->Set(EdgeFlags::c_Visited);
    if (m_attributeMask != 0) out.Append(e->EmitSegment(along, carried), carried);
    else out.Append(e->EmitSegment(along));
  }
  return emitted;
}

void SimplePolylineOperator::IntroduceAttributeBreaks() {
  const auto awareness = static_cast<uint8_t>(m_attributeMask & PolyCore::c_AwareAll);
  for (size_t i = 0; i < m_graph.EdgeCount(); ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    if (e->Has(EdgeFlags::c_Deleted)) continue;
    for (const bool atFrom : {true, false}) {
      // Exactly two edges at the node: both links of this end name the same other edge.
      SegmentEdge* other = e->NextEdgeCW(atFrom);
      if (other == e || other != e->NextEdgeCCW(atFrom)) continue;
      const WKSPoint& node = e->EndPoint(atFrom);
      const bool linkedAtFrom = other->fromCW == e || other->fromCCW == e;
      const bool linkedAtTo = other->toCW == e || other->toCCW == e;
      // Two edges that meet at both their nodes: the other's end at this node is told by its point.
      const bool otherAtFrom = linkedAtFrom && linkedAtTo ? other->AtFrom(node) : linkedAtFrom;
      const PointAttributes mine =
          Record(SegmentAttributesAt(*e->segment, atFrom ? e->fromParam : e->toParam), awareness);
      const PointAttributes theirs =
          Record(SegmentAttributesAt(*other->segment, otherAtFrom ? other->fromParam : other->toParam), awareness);
      if (mine.IsEqual(theirs)) continue;
      if (atFrom) e->DetachFromNode();
      else e->DetachToNode();
    }
  }
}

}  // namespace KOVA
