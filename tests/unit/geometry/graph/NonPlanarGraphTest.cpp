// A curve loaded without planarizing: each part a chain of whole-segment edges with its two
// roots, short runs merged (the caller's part rewritten only when it asks), parts whose
// segments all merge away leaving nothing; the joins of chain ends to the parts they touch; and
// the shortest paths over such a graph: through touching parts without a gap, across a gap from
// the free ends reached, and ending with what no free end can reach left unreached.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GraphFixture.h"
#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/PolylineMeasures.h"
#include "geometry/graph/SegmentGraph.h"
#include "vexa/results.h"

namespace vxtest::graph {
namespace {

using KOVA::EdgeFlags::c_ChainFirst;
using KOVA::EdgeFlags::c_ChainLast;
using KOVA::PolylineMeasures;
using KOVA::PolyCore::PartView;
using KOVA::PolyCore::PolyView;

// Parts of lines through the points (stride 1, as a shape buffer holds them), with an M per
// vertex when given.
struct Curve {
  Curve(std::vector<std::vector<WKSPoint>> points, std::vector<std::vector<double>> ms = {})
      : m_points(std::move(points)), m_ms(std::move(ms)) {
    for (size_t k = 0; k < m_points.size(); ++k) {
      PartView part;
      part.segments = static_cast<int32_t>(m_points[k].size()) - 1;
      part.ends = m_points[k].data();
      part.stride = 1;
      if (k < m_ms.size()) part.m = m_ms[k].data();
      m_parts.push_back(part);
    }
    view.parts = m_parts.data();
    view.partCount = static_cast<int32_t>(m_parts.size());
    view.awareness = m_ms.empty() ? 0 : KOVA::PolyCore::c_AwareM;
  }
  PolyView view;

 private:
  std::vector<std::vector<WKSPoint>> m_points;
  std::vector<std::vector<double>> m_ms;
  std::vector<PartView> m_parts;
};

class NonPlanarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_saved = {g->xyTolerance, g->shortSegmentLength, g->xyToleranceSet};
    g->xyTolerance = 1e-6;
    g->xyToleranceSet = true;
    g->shortSegmentLength = 0;
    graph.PreflightMemory(64);
    graph.SetTolerance(1e-6);
  }
  void TearDown() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_saved.tolerance;
    g->shortSegmentLength = m_saved.shortLength;
    g->xyToleranceSet = m_saved.set;
  }
  void Load(const Curve& curve) { graph.LoadNonPlanar(curve.view, &curve); }
  void LoadJoined(const Curve& curve) {
    Load(curve);
    graph.BuildIndex();
    graph.WeakPlanarize();
  }
  SegmentEdge* EdgeOfPart(int32_t part, size_t nth = 0) {
    for (size_t i = 0; i < graph.EdgeCount(); ++i)
      if (graph.Edge(i)->labels == static_cast<uint32_t>(part) && nth-- == 0) return graph.Edge(i);
    ADD_FAILURE() << "no edge " << nth << " of part " << part;
    return nullptr;
  }
  // The edges met around the node at e's end.
  size_t EndsAt(SegmentEdge* e, bool atFrom) { return AroundNode(e, atFrom, true, graph.EdgeCount()).size(); }

  SegmentGraph graph;

 private:
  struct Saved {
    double tolerance, shortLength;
    bool set;
  } m_saved{};
};

// ---- loading ----

TEST_F(NonPlanarTest, EachPartBecomesALinkedChainWithItsTwoRoots) {
  struct Case {
    const char* name;
    std::vector<WKSPoint> part;
    bool closed;
  };
  for (const Case& c : std::vector<Case>{{"open", {{0, 0}, {4, 0}, {4, 3}, {8, 3}}, false},
                                         {"closed", {{0, 0}, {4, 0}, {4, 3}, {0, 0}}, true}}) {
    SCOPED_TRACE(c.name);
    graph.PreflightMemory(16);
    // A second part after it: label words count parts, whatever the graph's label bit.
    const Curve curve({c.part, {{20, 0}, {30, 0}}});
    Load(curve);
    ASSERT_EQ(graph.EdgeCount(), 4u);
    for (size_t i = 0; i < 3; ++i) {
      SegmentEdge* e = graph.Edge(i);
      EXPECT_EQ(e->labels, 0u);
      EXPECT_EQ(e->fromParam, 0);
      EXPECT_EQ(e->toParam, 1);
      EXPECT_EQ(e->segment->index, static_cast<int32_t>(i));
      EXPECT_EQ(e->fromPoint.X, c.part[i].X);
      EXPECT_EQ(e->toPoint.Y, c.part[i + 1].Y);
      EXPECT_EQ(e->Has(c_ChainFirst), i == 0);
      EXPECT_EQ(e->Has(c_ChainLast), i == 2);
      if (i > 0) {
        EXPECT_EQ(e->fromCW, graph.Edge(i - 1));
        EXPECT_EQ(graph.Edge(i - 1)->toCCW, e);
      }
    }
    // The loading never links a part's last end to its first, closed or not.
    EXPECT_TRUE(graph.Edge(0)->IsEndPoint(true));
    EXPECT_TRUE(graph.Edge(2)->IsEndPoint(false));
    EXPECT_EQ(graph.Edge(3)->labels, 1u);
    ExpectNodeRingsConsistent(graph);
    const std::vector<KOVA::GraphRoot>& roots = graph.Roots();
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_EQ(roots[0].edge, graph.Edge(0));
    EXPECT_EQ(roots[1].edge, graph.Edge(2));
    EXPECT_EQ(roots[3].part, 1);
    EXPECT_EQ(roots[0].flags & SegmentGraph::c_RootAtFrom, SegmentGraph::c_RootAtFrom);
    EXPECT_EQ(roots[1].flags & SegmentGraph::c_RootAtFrom, 0);
    for (size_t r : {0, 1}) EXPECT_EQ((roots[r].flags & SegmentGraph::c_RootClosed) != 0, c.closed);
    EXPECT_EQ(roots[2].flags & SegmentGraph::c_RootClosed, 0);
  }
}

TEST_F(NonPlanarTest, ShortRunsMergeAndARewriteRenumbersTheRecords) {
  // A repeated vertex in part 0; part 1 is nothing but a point twice over.
  const Curve curve({{{0, 0}, {4, 0}, {4, 0}, {8, 0}}, {{5, 5}, {5, 5}}, {{0, 9}, {3, 9}}});
  for (bool rewrite : {false, true}) {
    SCOPED_TRACE(rewrite ? "rewritten" : "read only");
    graph.PreflightMemory(16);
    std::vector<int32_t> rewritten;
    if (rewrite)
      graph.LoadNonPlanar(curve.view, &curve, [&](int32_t part, const std::vector<SegmentGraph::PartSegment>& merged) {
        rewritten.push_back(part);
        if (part == 0) {
          EXPECT_EQ(merged.size(), 2u);
        }
        if (part == 1) {
          EXPECT_TRUE(merged.empty());
        }
      });
    else
      Load(curve);
    ASSERT_EQ(graph.EdgeCount(), 3u);
    EXPECT_EQ(graph.Edge(0)->toPoint.X, graph.Edge(1)->fromPoint.X);
    // The record after the merge: its place in the merged part, or the index the merge left.
    EXPECT_EQ(graph.Edge(1)->segment->index, rewrite ? 1 : 2);
    // The empty part leaves no edge and no root; the parts around it keep theirs in pairs.
    EXPECT_EQ(graph.Edge(2)->labels, 2u);
    ASSERT_EQ(graph.Roots().size(), 4u);
    EXPECT_EQ(graph.Roots()[2].part, 2);
    if (rewrite) {
      EXPECT_EQ(rewritten, (std::vector<int32_t>{0, 1}));
    }
    ExpectNodeRingsConsistent(graph);
  }
}

TEST_F(NonPlanarTest, ACoordinateThatIsNoNumberRefusesTheWholeCurve) {
  const Curve curve({{{0, 0}, {1, 0}}, {{0, 0}, {NAN, 1}}});
  try {
    Load(curve);
    ADD_FAILURE() << "loaded";
  } catch (const KOVA::GraphResultError& e) {
    EXPECT_EQ(e.Code(), VX_E_PLANARIZE_FAILED);
  }
  EXPECT_EQ(graph.EdgeCount(), 0u);
  EXPECT_TRUE(graph.Roots().empty());
}

// ---- joins of chain ends ----

TEST_F(NonPlanarTest, ChainEndsJoinThePartsTheyTouch) {
  struct Case {
    const char* name;
    std::vector<std::vector<WKSPoint>> parts;
    size_t edges;      // after the joins
    size_t joinedEnds; // edge ends at the node of part 1's first edge's start
  };
  const std::vector<Case> cases = {
      // Cut where it is touched, the part's end role moving to the piece beyond the cut.
      {"on the inside", {{{0, 0}, {10, 0}}, {{4, 0}, {4, 3}}}, 3, 3},
      {"end to end", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, 2, 2},
      {"within the tolerance of an end", {{{0, 0}, {10, 0}}, {{10, 4e-7}, {10, 5}}}, 2, 2},
      {"apart", {{{0, 0}, {10, 0}}, {{10, 1e-3}, {10, 5}}}, 2, 1},
      // A part's start on its own inside stays free.
      {"its own part", {{{20, 20}, {20, 25}}, {{5, 0}, {10, 5}, {10, 0}, {0, 0}}}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph.PreflightMemory(16);
    LoadJoined(Curve(c.parts));
    EXPECT_EQ(graph.EdgeCount(), c.edges);
    EXPECT_EQ(EndsAt(EdgeOfPart(1), true), c.joinedEnds);
    ExpectNodeRingsConsistent(graph);
    for (size_t i = 0; i < graph.EdgeCount(); ++i) EXPECT_EQ(graph.Edge(i)->flags & 0x3F, 0) << i;
  }
  // The one-edge part cut on its inside: its end root and mark go to the second piece.
  graph.PreflightMemory(16);
  LoadJoined(Curve({{{0, 0}, {10, 0}}, {{4, 0}, {4, 3}}}));
  SegmentEdge* first = EdgeOfPart(0, 0);
  SegmentEdge* second = EdgeOfPart(0, 1);
  EXPECT_DOUBLE_EQ(first->toParam, 0.4);
  EXPECT_DOUBLE_EQ(second->fromParam, 0.4);
  EXPECT_TRUE(first->Has(c_ChainFirst) && !first->Has(c_ChainLast));
  EXPECT_TRUE(second->Has(c_ChainLast) && !second->Has(c_ChainFirst));
  EXPECT_EQ(graph.Roots()[1].edge, second);
  EXPECT_EQ(second->root, &graph.Roots()[1]);
  EXPECT_EQ(first->root, &graph.Roots()[0]);
}

TEST_F(NonPlanarTest, AClosedPartJoinsByItsStartOnly) {
  // The ring starts and ends on the line's inside: its start is joined there, its end is left.
  LoadJoined(Curve({{{0, 0}, {3, 3}, {-3, 3}, {0, 0}}, {{-5, 0}, {5, 0}}}));
  EXPECT_EQ(graph.EdgeCount(), 5u);
  EXPECT_EQ(EndsAt(EdgeOfPart(0, 0), true), 3u);
  EXPECT_TRUE(EdgeOfPart(0, 2)->IsEndPoint(false));
  ExpectNodeRingsConsistent(graph);
}

// ---- shortest paths ----

TEST_F(NonPlanarTest, ShortestPathsRunThroughTouchesAndJumpGaps) {
  struct Case {
    const char* name;
    std::vector<std::vector<WKSPoint>> parts;
    LONG vertex;      // of part 0, the origin
    double distance;  // where the path enters part 1's first edge
    bool atFrom;      // by its from end
    bool fromNearEnd; // across the gap from its predecessor's near end
  };
  const double across = std::hypot(13, 4);
  const std::vector<Case> cases = {
      {"touching", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 5}}}, 0, 10, true, false},
      {"on the inside", {{{0, 0}, {10, 0}}, {{4, 0}, {4, 3}}}, 0, 4, true, false},
      {"apart", {{{-5, 0}, {0, 0}, {10, 0}}, {{13, 4}, {20, 4}}}, 1, 15, true, false},
      {"apart, the far end nearer", {{{-5, 0}, {0, 0}, {10, 0}}, {{20, 4}, {13, 4}}}, 1, 15, false, false},
      // From an origin at a free end the gap is jumped from the origin itself.
      {"apart, from a free end", {{{0, 0}, {10, 0}}, {{13, 4}, {20, 4}}}, 0, across, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph.PreflightMemory(16);
    LoadJoined(Curve(c.parts));
    PolylineMeasures measures(graph, {static_cast<int32_t>(c.parts[0].size()), 2});
    std::vector<PolylineMeasures::End> ends;
    ASSERT_TRUE(measures.FindEdges(0, c.vertex, ends));
    std::vector<PolylineMeasures::Origin> origins;
    for (const PolylineMeasures::End& e : ends) origins.push_back({e.edge, e.atFrom, 0.0, 1});
    measures.FindShortestPaths(origins);
    SegmentEdge* far = EdgeOfPart(1);
    EXPECT_DOUBLE_EQ(far->pathDistance, c.distance);
    EXPECT_EQ(far->Has(KOVA::EdgeFlags::c_MeasureMark), c.atFrom);
    EXPECT_EQ(far->pathFromNearEnd, c.fromNearEnd);
    EXPECT_EQ(far->pathOrigin, 1);
    ASSERT_NE(far->predecessor, nullptr);
    EXPECT_EQ(far->predecessor->labels, 0u);
    for (const PolylineMeasures::End& e : ends) {
      EXPECT_EQ(e.edge->predecessor, nullptr);
      EXPECT_EQ(e.edge->pathDistance, 0);
    }
  }
}

TEST_F(NonPlanarTest, ASearchWithoutFreeEndsLeavesTheRestUnreached) {
  // Two closed parts joined at their common start: no end of theirs is free, so the line far
  // away cannot be reached, and the search ends.
  LoadJoined(Curve({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {{0, 0}, {-5, -5}, {-5, 0}, {0, 0}}, {{50, 0}, {60, 0}}}));
  for (size_t i = 0; i < graph.EdgeCount(); ++i) {
    SegmentEdge* e = graph.Edge(i);
    if (e->labels < 2) {
      EXPECT_FALSE(e->IsEndPoint(true) || e->IsEndPoint(false)) << i;
    }
  }
  PolylineMeasures measures(graph, {4, 4, 2});
  measures.FindShortestPaths({{EdgeOfPart(0), true, 0.0, 1}});
  SegmentEdge* line = EdgeOfPart(2);
  EXPECT_EQ(line->predecessor, nullptr);
  EXPECT_EQ(line->pathOrigin, 0);
  // Its middle edge is nearer by the way round its last edge.
  EXPECT_DOUBLE_EQ(EdgeOfPart(1, 1)->pathDistance, 5);
}

TEST_F(NonPlanarTest, EdgesOfAVertexAreAtMostTheTwoSegmentsBesideIt) {
  const Curve curve({{{0, 0}, {10, 0}, {10, 5}}, {{10, 0}, {20, 0}}});
  LoadJoined(curve);
  PolylineMeasures measures(graph, {3, 2});
  std::vector<PolylineMeasures::End> ends;
  ASSERT_TRUE(measures.FindEdges(0, 1, ends));
  // The second part starts at the vertex too, but only the first part's segments count.
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].edge->segment->index, 0);
  EXPECT_FALSE(ends[0].atFrom);
  EXPECT_EQ(ends[1].edge->segment->index, 1);
  EXPECT_TRUE(ends[1].atFrom);
  for (LONG vertex : {-1, 3}) EXPECT_FALSE(measures.FindEdges(0, vertex, ends)) << vertex;
  EXPECT_FALSE(measures.FindEdges(2, 0, ends));
}

}  // namespace
}  // namespace vxtest::graph
