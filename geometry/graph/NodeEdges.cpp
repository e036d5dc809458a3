#include "geometry/graph/NodeEdges.h"

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SegmentGraph.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// Which end of neighbour n has the link (its CW link, or its CCW link) that names e at the node
// p: the end whose link does; where both of n's ends name e, the one lying at p.
bool NeighbourEndAtFrom(const SegmentEdge* n, const SegmentEdge* e, bool cw, const WKSPoint& p) {
  const bool fromNames = (cw ? n->fromCW : n->fromCCW) == e;
  const bool toNames = (cw ? n->toCW : n->toCCW) == e;
  if (fromNames && toNames) return n->AtFrom(p);
  return fromNames;
}

}  // namespace

void NodeEdges::Fail() const { throw DynamicSnapError(m_node); }

void NodeEdges::MarkParentClosed(SegmentEdge* e) {
  if (!e->parent) return;
  if (SegmentIsClosed(*e->parent))
    e->Set(EdgeFlags::c_ParentClosed);
  else
    e->Clear(EdgeFlags::c_ParentClosed);
}

SegmentEdge* NodeEdges::Start(SweepSegment* s, const WKSPoint& from, double t) {
  SegmentEdge* e = m_graph.NewEdge();
  e->segment = s->segment;
  e->parent = s->parent;
  e->labels = s->labels;
  e->fromPoint = from;
  e->fromParam = t;
  MarkParentClosed(e);
  s->currentEdge = e;
  return e;
}

SegmentEdge* NodeEdges::StartAtPieceStart(SweepSegment* s) { return Start(s, s->segment->ends.from, 0.0); }

void NodeEdges::Close(SegmentEdge* e, double t) {
  if (e->Has(EdgeFlags::c_ToEndSet) && e->IsLinked(false)) Fail();
  e->toPoint = m_node;
  e->toParam = t;
  e->Set(EdgeFlags::c_ToEndSet);
}

SegmentEdge* NodeEdges::Before(SegmentEdge* r) const {
  // It ends where r starts, in the ring of that node.
  SegmentNodeIterator around(r, true, true, false, m_graph.EdgeArray().size());
  bool atFrom = false;
  for (SegmentEdge* e = around.Next(atFrom); e; e = around.Next(atFrom))
    if (e != r && !atFrom && e->segment == r->segment && e->toParam == r->fromParam) return e;
  Fail();
}

SegmentEdge* NodeEdges::Across(SweepSegment* s, double t) const {
  SegmentEdge* r = s->currentEdge;
  if (!r) return nullptr;
  if (!(t < r->fromParam)) return r->Has(EdgeFlags::c_ToEndSet) ? r : nullptr;
  while (t < r->fromParam) r = Before(r);
  return r;
}

SegmentEdge* NodeEdges::Cut(SweepSegment* s, SegmentEdge* r, double t) {
  SegmentEdge* const current = s->currentEdge;
  SegmentEdge* before = Start(s, r->fromPoint, r->fromParam);
  if (r->IsLinked(true)) {
    // The part before takes r's place among the edges at r's from node.
    const WKSPoint at = r->fromPoint;
    SegmentEdge* cw = r->fromCW;
    SegmentEdge* ccw = r->fromCCW;
    const bool cwAtFrom = NeighbourEndAtFrom(cw, r, false, at);
    const bool ccwAtFrom = NeighbourEndAtFrom(ccw, r, true, at);
    cw->LinkEdgeCCW(cwAtFrom, before);
    ccw->LinkEdgeCW(ccwAtFrom, before);
    before->fromCW = cw;
    before->fromCCW = ccw;
    r->fromCW = r->fromCCW = r;
  }
  Close(before, t);
  r->fromPoint = m_node;
  r->fromParam = t;
  s->currentEdge = current;
  return before;
}

void NodeEdges::SnapFrom(SegmentEdge* e) {
  if (e->IsLinked(true)) Fail();
  e->fromPoint = m_node;
}

SegmentEdge* NodeEdges::SnapFirstEdge(SweepSegment* s) {
  if (!(WKS::Norm(WKS::Sub(s->segment->ends.from, m_node), 0) <= m_graph.GetTolerance())) Fail();
  // The stretch that starts the piece, back along it from the current edge.
  SegmentEdge* first = s->currentEdge;
  if (!first) Fail();
  while (first->fromParam > 0.0) first = Before(first);
  SnapFrom(first);
  first->fromParam = 0.0;
  return first;
}

}  // namespace KOVA
