// The edges that meet at a node of the sweep. A node of two pieces is settled by where it lies
// on each (start, inside, end); a merged node by the radial sort of its edge ends. Either way
// the open edges are cut at the node, the edges that go on from it are made, and all edge ends
// there are linked into one clockwise ring.
//
// The ring orders of the two-piece table rest on the order the sweep hands the pieces over in:
// a is the upper one just left of the node, or just right of it when one of them starts there
// and the other passes through.
//
// The nodes along one piece need not come in the piece's order. The queue takes nodes less than
// the tolerance apart in x by y, and that order is not transitive: where a run of events, each
// within the tolerance of the next in x, spans more than it (steep short pieces at a turning
// point, and the nodes of other parts standing at the same x far away in y), the list may hand
// over the node at a piece's end, or inside it, before the one at its start. A piece that starts
// at the node with edges already (made from its start at the nodes met first) joins its first
// edge to the node; one that passes it where an edge runs across it already has that edge cut.
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/NodeEdges.h"
#include "geometry/graph/SegmentGraph.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

enum class Place { Start, Inside, End };

// Parameters are compared exactly: the sweep hands over 0 and 1 where a piece starts or ends.
Place PlaceOf(double t) { return t <= 0.0 ? Place::Start : t >= 1.0 ? Place::End : Place::Inside; }

// Whether line a runs below line b before their crossing, against the sweep's order. Both run
// from their left ends (bottom first when within the tolerance of vertical), so the one turned
// clockwise of the other comes from above. The sweep orders a piece within the tolerance of
// vertical above one that starts beside it, wherever the crossing lies; the directions of two
// lines that cross are exact.
bool LowerBeforeCrossing(const GraphSegment& a, const GraphSegment& b) {
  if (a.kind != SegKind::Line || b.kind != SegKind::Line) return false;
  return WKS::Cross(WKS::Sub(a.ends.to, a.ends.from), WKS::Sub(b.ends.to, b.ends.from)) < 0.0;
}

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
  // A piece that passes through the node: the edge that arrives there, closed at t, and the one
  // that leaves it. Where the piece has an edge across the node already (the node came late
  // along it), that edge is cut, so the piece's edges keep its order; otherwise the arriving
  // edge is closed and the leaving one started.
  struct Through {
    SegmentEdge* arriving;
    SegmentEdge* leaving;
  };
  const auto arrive = [&](SweepSegment* s, double t, SegmentEdge*& across) {
    across = node.Across(s, t);
    if (across) return made(node.Cut(s, across, t));
    SegmentEdge* edge = arriving(s);
    node.Close(edge, t);
    return edge;
  };
  const auto leave = [&](SweepSegment* s, double t, SegmentEdge* across) { return across ? across : startAtNode(s, t); };
  const auto through = [&](SweepSegment* s, double t) {
    SegmentEdge* across = nullptr;
    SegmentEdge* in = arrive(s, t, across);
    return Through{in, leave(s, t, across)};
  };

  const Place pa = PlaceOf(ta), pb = PlaceOf(tb);
  if (pa == Place::End && pb == Place::Inside) {
    SegmentEdge* A = arriving(a);
    node.Close(A, 1.0);
    const Through B = through(b, tb);
    const End ring[] = {{A, false}, {B.leaving, true}, {B.arriving, false}};
    NodeEdges::LinkRing(ring, 3);
  } else if (pa == Place::End && pb == Place::Start) {
    SegmentEdge* A = arriving(a);
    node.Close(A, 1.0);
    SegmentEdge* B2 = leavingFromStart(b);
    NodeEdges::MarkParentClosed(B2);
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
    // An edge of either closed already, running on to its piece's end (that end was met
    // first), is cut here as any edge across the node is.
    SegmentEdge* acrossA = nullptr;
    SegmentEdge* acrossB = nullptr;
    SegmentEdge* A = arrive(a, ta, acrossA);
    SegmentEdge* B = arrive(b, tb, acrossB);
    SegmentEdge* A2;
    SegmentEdge* B2;
    if (e->touch) {
      A2 = leave(a, ta, acrossA);
      B2 = leave(b, tb, acrossB);
      const End ring[] = {{A, false}, {A2, true}, {B2, true}, {B, false}};
      NodeEdges::LinkRing(ring, 4);
    } else {
      B2 = leave(b, tb, acrossB);
      A2 = leave(a, ta, acrossA);
      if (LowerBeforeCrossing(*a->segment, *b->segment)) {
        const End ring[] = {{A, false}, {B, false}, {A2, true}, {B2, true}};
        NodeEdges::LinkRing(ring, 4);
      } else {
        const End ring[] = {{A, false}, {B2, true}, {A2, true}, {B, false}};
        NodeEdges::LinkRing(ring, 4);
      }
    }
  } else if (pa == Place::Inside && pb == Place::End) {
    SegmentEdge* acrossA = nullptr;
    SegmentEdge* A = arrive(a, ta, acrossA);
    SegmentEdge* B = arriving(b);
    node.Close(B, 1.0);
    SegmentEdge* A2 = leave(a, ta, acrossA);
    const End ring[] = {{A, false}, {A2, true}, {B, false}};
    NodeEdges::LinkRing(ring, 3);
  } else if (pa == Place::Inside && pb == Place::Start) {
    const Through A = through(a, ta);
    SegmentEdge* B2 = leavingFromStart(b);
    NodeEdges::MarkParentClosed(B2);
    const End ring[] = {{A.arriving, false}, {A.leaving, true}, {B2, true}};
    NodeEdges::LinkRing(ring, 3);
  } else if (pa == Place::Start && pb == Place::End) {
    SegmentEdge* B = arriving(b);
    node.Close(B, 1.0);
    SegmentEdge* A2 = leavingFromStart(a);
    NodeEdges::MarkParentClosed(A2);
    const End ring[] = {{B, false}, {A2, true}};
    NodeEdges::LinkRing(ring, 2);
  } else if (pa == Place::Start && pb == Place::Inside) {
    SegmentEdge* A2 = leavingFromStart(a);
    NodeEdges::MarkParentClosed(A2);
    const Through B = through(b, tb);
    const End ring[] = {{B.arriving, false}, {A2, true}, {B.leaving, true}};
    NodeEdges::LinkRing(ring, 3);
  } else {
    // Both start here.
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
