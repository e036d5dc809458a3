// The edges that meet at a node of the sweep. A node of two pieces is settled by where it lies
// on each (start, inside, end); a merged node by the radial sort of its edge ends. Either way
// the open edges are cut at the node, the edges that go on from it are made, and all edge ends
// there are linked into one clockwise ring.
//
// The ring orders of the two-piece table rest on the order the sweep hands the pieces over in:
// a is the upper one just left of the node, or just right of it when one of them starts there
// and the other passes through.
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/NodeEdges.h"
#include "geometry/graph/SegmentGraph.h"

namespace KOVA {

namespace {

enum class Place { Start, Inside, End };

// Parameters are compared exactly: the sweep hands over 0 and 1 where a piece starts or ends.
Place PlaceOf(double t) { return t <= 0.0 ? Place::Start : t >= 1.0 ? Place::End : Place::Inside; }

}  // namespace

void SegmentGraph::EmitIncidentEdges(SimpleIntersectionEvent* e) {
  using End = NodeEdges::End;
  NodeEdges node(*this, e->point);
  SweepSegment* a = e->a;
  SweepSegment* b = e->b;
  const double ta = e->ta, tb = e->tb;
  const auto made = [this](SegmentEdge* edge) {
    AppendEdge(edge);
    return edge;
  };
  const auto startAtNode = [&](SweepSegment* s, double t) { return made(node.StartAtNode(s, t)); };
  // The edge that arrives at the node: the piece's current edge, or a new one from its start.
  const auto arriving = [&](SweepSegment* s) { return s->currentEdge ? s->currentEdge : made(node.StartAtPieceStart(s)); };
  // The edge that leaves the node on a piece starting there: a new one, or where the piece has
  // edges already (they were made at a node processed before its start), its first edge.
  const auto leavingFromStart = [&](SweepSegment* s) { return s->currentEdge ? node.SnapFirstEdge(s) : startAtNode(s, 0.0); };

  const Place pa = PlaceOf(ta), pb = PlaceOf(tb);
  if (pa == Place::End && pb == Place::Inside) {
    SegmentEdge* A = arriving(a);
    node.Close(A, 1.0);
    SegmentEdge* B = arriving(b);
    node.Close(B, tb);
    SegmentEdge* B2 = startAtNode(b, tb);
    const End ring[] = {{A, false}, {B2, true}, {B, false}};
    NodeEdges::LinkRing(ring, 3);
  } else if (pa == Place::End && pb == Place::Start) {
    SegmentEdge* A = arriving(a);
    node.Close(A, 1.0);
    if (b->currentEdge) node.Fail();
    SegmentEdge* B2 = startAtNode(b, 0.0);
    const End ring[] = {{A, false}, {B2, true}};
    NodeEdges::LinkRing(ring, 2);
  } else if (pa == Place::End && pb == Place::End) {
    SegmentEdge* A = arriving(a);
    node.Close(A, 1.0);
    SegmentEdge* B = arriving(b);
    node.Close(B, 1.0);
    NodeEdges::MarkParentClosed(A);
    NodeEdges::MarkParentClosed(B);
    const End ring[] = {{A, false}, {B, false}};
    NodeEdges::LinkRing(ring, 2);
  } else if (pa == Place::Inside && pb == Place::Inside) {
    // An edge of a closed already, running on to a's end (its end was met first): it is cut
    // here, the part before taking its place at its from node. b cannot be mended so.
    const bool cut = a->currentEdge && a->currentEdge->Has(EdgeFlags::c_ToEndSet);
    if (b->currentEdge && b->currentEdge->Has(EdgeFlags::c_ToEndSet)) node.Fail();
    SegmentEdge* A;
    if (cut) {
      A = made(node.CutClosed(a, ta));
    } else {
      A = arriving(a);
      node.Close(A, ta);
    }
    SegmentEdge* B = arriving(b);
    node.Close(B, tb);
    SegmentEdge* A2;
    SegmentEdge* B2;
    if (e->touch) {
      A2 = cut ? a->currentEdge : startAtNode(a, ta);
      B2 = startAtNode(b, tb);
      const End ring[] = {{A, false}, {A2, true}, {B2, true}, {B, false}};
      NodeEdges::LinkRing(ring, 4);
    } else {
      B2 = startAtNode(b, tb);
      A2 = cut ? a->currentEdge : startAtNode(a, ta);
      const End ring[] = {{A, false}, {B2, true}, {A2, true}, {B, false}};
      NodeEdges::LinkRing(ring, 4);
    }
  } else if (pa == Place::Inside && pb == Place::End) {
    SegmentEdge* A = arriving(a);
    node.Close(A, ta);
    SegmentEdge* B = arriving(b);
    node.Close(B, 1.0);
    SegmentEdge* A2 = startAtNode(a, ta);
    const End ring[] = {{A, false}, {A2, true}, {B, false}};
    NodeEdges::LinkRing(ring, 3);
  } else if (pa == Place::Inside && pb == Place::Start) {
    SegmentEdge* A = arriving(a);
    node.Close(A, ta);
    SegmentEdge* A2 = startAtNode(a, ta);
    SegmentEdge* B2 = leavingFromStart(b);
    NodeEdges::MarkParentClosed(B2);
    const End ring[] = {{A, false}, {A2, true}, {B2, true}};
    NodeEdges::LinkRing(ring, 3);
  } else if (pa == Place::Start && pb == Place::End) {
    SegmentEdge* B = arriving(b);
    node.Close(B, 1.0);
    SegmentEdge* A2 = leavingFromStart(a);
    NodeEdges::MarkParentClosed(A2);
    const End ring[] = {{B, false}, {A2, true}};
    NodeEdges::LinkRing(ring, 2);
  } else if (pa == Place::Start && pb == Place::Inside) {
    if (a->currentEdge) node.Fail();
    SegmentEdge* A2 = startAtNode(a, 0.0);
    SegmentEdge* B = arriving(b);
    node.Close(B, tb);
    SegmentEdge* B2 = startAtNode(b, tb);
    const End ring[] = {{B, false}, {A2, true}, {B2, true}};
    NodeEdges::LinkRing(ring, 3);
  } else {
    // Both start here. a with edges already is a fault of the sweep, borne only while the COM
    // load traces its inputs.
    if (a->currentEdge && !Tracing()) node.Fail();
    SegmentEdge* A2 = leavingFromStart(a);
    SegmentEdge* B2 = leavingFromStart(b);
    NodeEdges::MarkParentClosed(A2);
    NodeEdges::MarkParentClosed(B2);
    const End ring[] = {{A2, true}, {B2, true}};
    NodeEdges::LinkRing(ring, 2);
  }
}

void SegmentGraph::EmitIncidentEdges(ComplexIntersectionEvent* e) {
  std::vector<ComplexIntersectionEvent::RadialSortElement> elements;
  e->SortRadial(*this, elements);
  for (const auto& x : elements)
    if (x.createdToNode) AppendEdge(x.edge);
  for (const auto& x : elements)
    if (x.createdFromNode) AppendEdge(x.edge);
  const size_t n = elements.size();
  if (n == 0) return;
  for (size_t i = 0; i < n; ++i) {
    const auto& previous = elements[i];
    const auto& next = elements[(i + 1) % n];
    NodeEdges::Link({previous.edge, previous.atFrom}, {next.edge, next.atFrom});
  }
  // A walk around the node from any of its ends must meet every end once and come back. A walk
  // takes the wrong links where it mistakes which end of an edge lies at the node, and then
  // runs on or closes early; a walk that starts on that very edge does not notice, so each end
  // starts one. The sweep gives up on a broken ring rather than leave it to a later walk.
  for (const auto& start : elements) {
    SegmentNodeIterator walk(start.edge, start.atFrom, true, false, n);
    bool atFrom = false;
    size_t met = 0;
    while (walk.Next(atFrom))
      if (++met > n) throw DynamicSnapError(e->point);
    if (met != n) throw DynamicSnapError(e->point);
  }
}

}  // namespace KOVA
