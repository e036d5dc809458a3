// Chains over graphs linked by hand as the sweep leaves them: pieces of one split segment
// rejoined on their parent, free-hanging chains marked and removed, roots attached to the edges
// where their parts start, and the walks' bound on a broken ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "GraphFixture.h"

namespace {

using KOVA::EdgeFlags::c_Dangling;
using KOVA::EdgeFlags::c_Deleted;
using KOVA::EdgeFlags::c_Loop;
using KOVA::EdgeFlags::c_ParentClosed;
using KOVA::GraphRoot;
using KOVA::GraphSegment;
using KOVA::LabelContainment;
using KOVA::SegmentEdge;
using KOVA::SegmentGraph;
using vxtest::graph::GraphTest;

constexpr double c_Pi = std::numbers::pi;
constexpr uint32_t EdgeLabel(uint32_t label) { return label << KOVA::EdgeLabels::c_EdgeShift; }
constexpr uint32_t AreaLabel(uint32_t label) { return EdgeLabel(label) | KOVA::EdgeLabels::c_AreaEdge; }

class ChainsTest : public GraphTest {
 protected:
  static void Ring(std::vector<std::pair<SegmentEdge*, bool>> ends) { vxtest::graph::LinkNode(std::move(ends)); }
  // An edge over a piece record, between the given nodes (exact coordinates the ring shares).
  SegmentEdge* PieceEdge(const GraphSegment* piece, WKSPoint from, WKSPoint to, double t0 = 0, double t1 = 1) {
    SegmentEdge* e = EdgeOn(piece, t0, t1);
    e->fromPoint = from;
    e->toPoint = to;
    e->parent = piece->parent;
    return e;
  }
  const GraphSegment* Arc(const KOVA::ArcImpl& arc, const GraphSegment* parent = nullptr) {
    return graph.AddSegment(arc, 0, 0, 0, false, parent);
  }
  GraphRoot& AddRoot(WKSPoint start, double angle, int32_t part = 0, uint32_t label = 1) {
    GraphRoot r;
    r.start = start;
    r.startAngle = angle;
    r.part = part;
    r.label = label;
    graph.Roots().push_back(r);
    return graph.Roots().back();
  }
};

// ---- y-monotone pieces ----

// A full circle of radius 5 about the origin, counter-clockwise from its start, cut at its top
// and bottom (and at its start when that lies between them).
struct CircleCase {
  const char* name;
  WKSPoint start;
  std::vector<WKSPoint> cuts;  // the nodes after the start, in the circle's order
};

TEST_F(ChainsTest, TheMonotonePiecesOfAFullCircleRejoinIntoOneLoopEdge) {
  const CircleCase cases[] = {
      {"starting at its top", {0, 5}, {{0, -5}}},
      {"starting at its right", {5, 0}, {{0, 5}, {0, -5}}},
  };
  for (const CircleCase& c : cases) {
    SCOPED_TRACE(c.name);
    graph.PreflightMemory(64);
    graph.SetTolerance(1e-9);
    graph.AddInput(this);
    KOVA::ArcImpl circle;
    circle.ConstructCircle({0, 0}, c.start, true);
    const GraphSegment* parent = Arc(circle);
    std::vector<WKSPoint> nodes{c.start};
    nodes.insert(nodes.end(), c.cuts.begin(), c.cuts.end());
    std::vector<SegmentEdge*> ring;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const WKSPoint a = nodes[i], b = nodes[(i + 1) % nodes.size()];
      const GraphSegment* piece = Arc(KOVA::ArcImpl({0, 0}, a, b, true, a.X == 0 && b.X == 0 ? false : true), parent);
      SegmentEdge* e = PieceEdge(piece, a, b);
      e->Set(c_ParentClosed);
      ring.push_back(e);
    }
    for (size_t i = 0; i < ring.size(); ++i) Ring({{ring[i], false}, {ring[(i + 1) % ring.size()], true}});
    graph.SetSplitPieces();

    graph.MergeYMonotonicEdges();

    ASSERT_EQ(graph.EdgeCount(), 1u);
    SegmentEdge* e = graph.Edge(0);
    EXPECT_TRUE(e->Has(c_Loop));
    EXPECT_EQ(e->segment, parent);
    EXPECT_EQ(e->fromParam, 0.0);
    EXPECT_EQ(e->toParam, 1.0);
    EXPECT_EQ(e->fromPoint.X, c.start.X);
    EXPECT_EQ(e->fromPoint.Y, c.start.Y);
    EXPECT_EQ(e->toPoint.X, c.start.X);
    EXPECT_EQ(e->toPoint.Y, c.start.Y);
    EXPECT_FALSE(e->IsLinked(true));
    EXPECT_FALSE(e->IsLinked(false));
    EXPECT_NEAR(e->Length(), 10 * c_Pi, 1e-9);
  }
}

// The upper half of the circle of radius 5, counter-clockwise from (5, 0) to (-5, 0), cut at its
// top (0, 5); the edges run along it or against it, and a third edge may end at the cut.
struct HalfCase {
  const char* name;
  bool against;   // the edges run from (-5, 0) towards (5, 0)
  bool spoke;     // a line from (0, 5) up to (0, 9) ends at the cut
  size_t edges;   // edges after the merge
};

TEST_F(ChainsTest, PiecesJoinOnTheirParentOnlyWhereNothingElseMeetsThem) {
  const HalfCase cases[] = {
      {"along the parent", false, false, 1},
      {"against the parent", true, false, 1},
      {"along, with a third edge at the cut", false, true, 3},
      {"against, with a third edge at the cut", true, true, 3},
  };
  for (const HalfCase& c : cases) {
    SCOPED_TRACE(c.name);
    graph.PreflightMemory(64);
    graph.SetTolerance(1e-9);
    graph.AddInput(this);
    const WKSPoint right{5, 0}, top{0, 5}, left{-5, 0};
    const GraphSegment* parent = Arc(KOVA::ArcImpl({0, 0}, right, left, true, true));
    const GraphSegment* p1 = Arc(KOVA::ArcImpl({0, 0}, right, top, true, true), parent);
    const GraphSegment* p2 = Arc(KOVA::ArcImpl({0, 0}, top, left, true, true), parent);
    SegmentEdge* a = c.against ? PieceEdge(p2, left, top, 1, 0) : PieceEdge(p1, right, top);
    SegmentEdge* b = c.against ? PieceEdge(p1, top, right, 1, 0) : PieceEdge(p2, top, left);
    if (c.spoke) {
      SegmentEdge* s = LineEdge(top, {0, 9});
      // Clockwise at the top: the spoke (up), the edge towards (5, 0), the edge towards (-5, 0).
      SegmentEdge* toRight = c.against ? b : a;
      SegmentEdge* toLeft = c.against ? a : b;
      Ring({{s, true}, {toRight, toRight == b}, {toLeft, toLeft == b}});
    } else {
      Ring({{a, false}, {b, true}});
    }
    graph.SetSplitPieces();

    graph.MergeYMonotonicEdges();

    ASSERT_EQ(graph.EdgeCount(), c.edges);
    ExpectRingsConsistent();
    if (c.spoke) {
      // Nothing joined: each piece keeps its record and its parameters on it.
      EXPECT_EQ(a->segment, c.against ? p2 : p1);
      EXPECT_EQ(b->segment, c.against ? p1 : p2);
      EXPECT_EQ(a->fromParam, c.against ? 1.0 : 0.0);
      EXPECT_FALSE(a->Has(c_Deleted));
      EXPECT_FALSE(b->Has(c_Deleted));
      continue;
    }
    SegmentEdge* e = graph.Edge(0);
    EXPECT_EQ(e, a);
    EXPECT_EQ(e->segment, parent);
    EXPECT_FALSE(e->Has(c_Loop));
    EXPECT_EQ(e->fromPoint.X, c.against ? -5 : 5);
    EXPECT_EQ(e->toPoint.X, c.against ? 5 : -5);
    EXPECT_NEAR(e->fromParam, c.against ? 1.0 : 0.0, 1e-12);
    EXPECT_NEAR(e->toParam, c.against ? 0.0 : 1.0, 1e-12);
    EXPECT_NEAR(e->Length(), 5 * c_Pi, 1e-9);
    // The joined edge's geometry is the parent's stretch between the nodes.
    KOVA::ArcImpl emitted = std::get<KOVA::ArcImpl>(e->EmitSegment(true));
    EXPECT_EQ(emitted.IsCCW(), !c.against);
    EXPECT_NEAR(emitted.Length(), 5 * c_Pi, 1e-9);
  }
}

TEST_F(ChainsTest, NothingIsJoinedUnlessSomeSegmentWasSplit) {
  const GraphSegment* parent = Arc(KOVA::ArcImpl({0, 0}, {5, 0}, {-5, 0}, true, true));
  const GraphSegment* p1 = Arc(KOVA::ArcImpl({0, 0}, {5, 0}, {0, 5}, true, true), parent);
  const GraphSegment* p2 = Arc(KOVA::ArcImpl({0, 0}, {0, 5}, {-5, 0}, true, true), parent);
  SegmentEdge* a = PieceEdge(p1, {5, 0}, {0, 5});
  SegmentEdge* b = PieceEdge(p2, {0, 5}, {-5, 0});
  Ring({{a, false}, {b, true}});
  graph.MergeYMonotonicEdges();
  EXPECT_EQ(graph.EdgeCount(), 2u);
  EXPECT_EQ(a->segment, p1);
}

// ---- dangling chains ----

// A triangle of linear edges (a closed ring, not dangling) with a two-edge chain hanging from
// its corner (3, 0), a lone edge apart, and an area edge with a free end (never dangling).
class DanglingTest : public ChainsTest {
 protected:
  void SetUp() override {
    ChainsTest::SetUp();
    t0 = LineEdge({0, 0}, {3, 0});
    t1 = LineEdge({3, 0}, {0, 4});
    t2 = LineEdge({0, 4}, {0, 0});
    hang1 = LineEdge({5, 1}, {4, 0});   // runs towards the ring
    hang0 = LineEdge({4, 0}, {3, 0});
    lone = LineEdge({-3, 7}, {-2, 7});
    area = LineEdge({-1, -1}, {-2, -2}, AreaLabel(1));
    Ring({{t0, true}, {t2, false}});
    // At (3, 0), clockwise: the ring edge up-left, the chain to the right, the ring edge left.
    Ring({{t1, true}, {hang0, false}, {t0, false}});
    Ring({{t1, false}, {t2, true}});
    Ring({{hang1, false}, {hang0, true}});
  }
  SegmentEdge *t0, *t1, *t2, *hang0, *hang1, *lone, *area;
};

TEST_F(DanglingTest, ChainsWithAFreeEndAreMarkedAndMoveToTheirFromPointPlaces) {
  graph.MarkDanglingChains();
  for (SegmentEdge* e : {hang0, hang1, lone}) EXPECT_TRUE(e->Has(c_Dangling));
  for (SegmentEdge* e : {t0, t1, t2, area}) EXPECT_FALSE(e->Has(c_Dangling));
  // The others keep their order; the dangling edges go in before the first edge whose from
  // point does not come before theirs.
  const std::vector<SegmentEdge*> expected{lone, t0, t1, t2, area, hang0, hang1};
  EXPECT_EQ(std::vector<SegmentEdge*>(graph.EdgeArray().begin(), graph.EdgeArray().end()), expected);
  ExpectRingsConsistent();
}

TEST_F(DanglingTest, MarkingAgainKeepsEveryEdgeInTheArray) {
  graph.MarkDanglingChains();
  // A new chain hangs from (0, 4) after the first marking (as an operator's changes leave it).
  SegmentEdge* more = LineEdge({0, 4}, {1, 6});
  Ring({{more, true}, {t1, false}, {t2, true}});
  graph.MarkDanglingChains();
  EXPECT_TRUE(more->Has(c_Dangling));
  std::vector<SegmentEdge*> now(graph.EdgeArray().begin(), graph.EdgeArray().end());
  std::vector<SegmentEdge*> all{t0, t1, t2, hang0, hang1, lone, area, more};
  ASSERT_EQ(now.size(), all.size());
  std::sort(now.begin(), now.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(now, all);
}

TEST_F(DanglingTest, UnlinkingRemovesTheRunsOfTheLabelFromTheirFreeEnds) {
  // The lone edge carries another input's label and stays; the closed ring has no free end.
  // The area edge with a free end goes too: the labels decide, not the kind.
  lone->SetEdgeLabels(2);
  EXPECT_TRUE(graph.UnlinkDanglingChains(1, LabelContainment::Shared));
  for (SegmentEdge* e : {hang0, hang1, area}) EXPECT_TRUE(e->Has(c_Deleted));
  for (SegmentEdge* e : {t0, t1, t2, lone}) EXPECT_FALSE(e->Has(c_Deleted));
  graph.CompressEdgeArray(true);
  EXPECT_EQ(graph.EdgeCount(), 4u);
  ExpectRingsConsistent();
  // The corner is a node of two again.
  EXPECT_EQ(t0->toCW, t1);
  EXPECT_EQ(t0->toCCW, t1);
  EXPECT_FALSE(graph.UnlinkDanglingChains(4, LabelContainment::Shared));
}

TEST_F(ChainsTest, APolylineCrossingASquareOnceLosesBothHangingRuns) {
  // The square (input 1, an area) with a node at (0, 5) where the polyline (input 2) crosses.
  const WKSPoint sq[5] = {{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}};
  std::vector<SegmentEdge*> s;
  for (int i = 0; i < 5; ++i) s.push_back(LineEdge(sq[i], sq[(i + 1) % 5], AreaLabel(1)));
  for (size_t i = 0; i < 5; ++i)
    if (i != 1) Ring({{s[i], true}, {s[(i + 4) % 5], false}});
  SegmentEdge* out1 = LineEdge({-2, 5}, {-1, 5}, EdgeLabel(2));
  SegmentEdge* out0 = LineEdge({-1, 5}, {0, 5}, EdgeLabel(2));
  SegmentEdge* in0 = LineEdge({0, 5}, {3, 5}, EdgeLabel(2));
  Ring({{out1, false}, {out0, true}});
  // At (0, 5), clockwise: up, right, down, left.
  Ring({{s[1], true}, {in0, true}, {s[0], false}, {out0, false}});
  ExpectRingsConsistent();

  EXPECT_TRUE(graph.UnlinkDanglingChains(2, LabelContainment::QueryInEdge));
  graph.CompressEdgeArray(true);

  EXPECT_EQ(graph.EdgeCount(), 5u);
  for (SegmentEdge* e : s) EXPECT_FALSE(e->Has(c_Deleted));
  ExpectRingsConsistent();
  EXPECT_EQ(s[0]->toCW, s[1]);
  EXPECT_EQ(s[0]->toCCW, s[1]);
}

// ---- roots ----

TEST_F(ChainsTest, RootsResolveToTheEdgeWhereTheirPartStarts) {
  // The first part of input 1 starts at (0, 0) on an edge that runs towards it; part 1 at the
  // node (10, 0) that three edges share, going up. Input 2's root finds no edge of its own.
  SegmentEdge* back = LineEdge({2, 0}, {0, 0});
  SegmentEdge* east = LineEdge({10, 0}, {12, 0});
  SegmentEdge* north = LineEdge({10, 0}, {10, 3});
  SegmentEdge* west = LineEdge({8, 0}, {10, 0});
  Ring({{north, true}, {east, true}, {west, false}});
  // Given out of order: they are sorted by label, then part.
  AddRoot({20, 20}, 0, 0, 2);
  AddRoot({10, 0}, c_Pi / 2, 1);
  AddRoot({0, 0}, c_Pi, 0);

  graph.ResolveRoots(false);

  const std::vector<GraphRoot>& roots = graph.Roots();
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0].part, 0);
  EXPECT_EQ(roots[0].label, 1u);
  EXPECT_EQ(roots[0].edge, back);
  EXPECT_FALSE(roots[0].flags & SegmentGraph::c_RootAtFrom);
  EXPECT_EQ(roots[1].part, 1);
  EXPECT_EQ(roots[1].edge, north);
  EXPECT_TRUE(roots[1].flags & SegmentGraph::c_RootAtFrom);
  EXPECT_EQ(roots[2].label, 2u);
  EXPECT_EQ(roots[2].edge, nullptr);
  // Nothing turned without reorient.
  EXPECT_EQ(back->fromPoint.X, 2);

  graph.RemoveUnresolvedRoots();
  ASSERT_EQ(graph.Roots().size(), 2u);
  EXPECT_EQ(graph.Roots()[0].edge, back);
  EXPECT_EQ(graph.Roots()[1].edge, north);
}

TEST_F(ChainsTest, AStartAlongMinusXMatchesItsEdgeFromEitherSideOfPi) {
  // The part leaves (0, 0) towards -x, just below the axis; its start angle came out as pi.
  SegmentEdge* along = LineEdge({0, 0}, {-10, -1e-9});
  SegmentEdge* up = LineEdge({0, 0}, {0, 10});
  Ring({{along, true}, {up, true}});
  AddRoot({0, 0}, c_Pi);
  graph.ResolveRoots(false);
  EXPECT_EQ(graph.Roots()[0].edge, along);
}

TEST_F(ChainsTest, ReorientedChainsPointAwayFromTheirRoots) {
  // A chain from (0, 0) to (3, 0) whose first and last edges run against it, with side labels
  // that must follow the turns, and a branch at (3, 0) where the walk ends.
  SegmentEdge* g1 = LineEdge({1, 0}, {0, 0});
  SegmentEdge* g2 = LineEdge({1, 0}, {2, 0});
  SegmentEdge* g3 = LineEdge({3, 0}, {2, 0});
  SegmentEdge* b1 = LineEdge({3, 0}, {4, 1});
  SegmentEdge* b2 = LineEdge({3, 0}, {4, -1});
  SegmentEdge* beyond = LineEdge({4, 1}, {5, 1});
  g3->SetRightLabels(2);
  Ring({{g1, true}, {g2, true}});
  Ring({{g2, false}, {g3, false}});
  Ring({{g3, true}, {b1, true}, {b2, true}});
  Ring({{b1, false}, {beyond, true}});
  AddRoot({0, 0}, 0);

  graph.ResolveRoots(true);

  ASSERT_EQ(graph.Roots()[0].edge, g1);
  EXPECT_TRUE(graph.Roots()[0].flags & SegmentGraph::c_RootAtFrom);
  for (SegmentEdge* e : {g1, g2, g3}) EXPECT_LT(e->fromPoint.X, e->toPoint.X);
  EXPECT_EQ(g3->GetLeftLabels(), 2);
  EXPECT_EQ(g3->GetRightLabels(), 0);
  // Past the branch nothing turns.
  EXPECT_EQ(b1->fromPoint.X, 3);
  EXPECT_EQ(beyond->fromPoint.X, 4);
  ExpectRingsConsistent();
}

TEST_F(ChainsTest, RootsFollowTheirEdgesThroughTheIndexAndTheirLinksFollowTheRecords) {
  // More than twenty edges and two roots: the candidates come from the spatial index.
  std::vector<SegmentEdge*> edges;
  graph.Roots().reserve(2);
  for (int i = 0; i < 24; ++i) edges.push_back(LineEdge({double(3 * i), 0}, {double(3 * i + 1), 0}));
  edges[5]->root = &AddRoot({16, 0}, c_Pi, 3);
  AddRoot({30, 0}, 0, 1);
  edges[10]->root = &graph.Roots().back();
  graph.ResolveRoots(false);
  EXPECT_TRUE(graph.HasIndex());
  ASSERT_EQ(graph.Roots().size(), 2u);
  EXPECT_EQ(graph.Roots()[0].part, 1);
  EXPECT_EQ(graph.Roots()[0].edge, edges[10]);
  EXPECT_TRUE(graph.Roots()[0].flags & SegmentGraph::c_RootAtFrom);
  EXPECT_EQ(graph.Roots()[1].edge, edges[5]);
  EXPECT_FALSE(graph.Roots()[1].flags & SegmentGraph::c_RootAtFrom);
  // The edges' root links name the records that moved in the sort.
  EXPECT_EQ(edges[5]->root, &graph.Roots()[1]);
  EXPECT_EQ(edges[10]->root, &graph.Roots()[0]);
}

TEST_F(ChainsTest, WithoutEdgesTheRootsGo) {
  AddRoot({0, 0}, 0);
  graph.ResolveRoots(true);
  EXPECT_TRUE(graph.Roots().empty());
}

// ---- broken rings ----

TEST_F(ChainsTest, AChainWalkRoundABrokenRingStopsWithInfiniteLoop) {
  // a hangs free at (0, 0); b and c link to each other at both their nodes, so a walk from a
  // goes b, c, b, c, ... without coming back to a or reaching a branch.
  SegmentEdge* a = LineEdge({0, 0}, {1, 0});
  SegmentEdge* b = LineEdge({1, 0}, {2, 0});
  SegmentEdge* c = LineEdge({2, 0}, {1, 0});
  a->toCW = a->toCCW = b;
  b->fromCW = b->fromCCW = a;
  b->toCW = b->toCCW = c;
  c->fromCW = c->fromCCW = b;
  c->toCW = c->toCCW = b;
  try {
    graph.MarkDanglingChains();
    FAIL() << "the walk ended";
  } catch (const KOVA::SegmentGraphError& e) {
    EXPECT_STREQ(e.what(), "infinite loop");
  }
  try {
    graph.UnlinkDanglingChains(1, LabelContainment::Shared);
    FAIL() << "the walk ended";
  } catch (const KOVA::SegmentGraphError& e) {
    EXPECT_STREQ(e.what(), "infinite loop");
  }
}

}  // namespace
