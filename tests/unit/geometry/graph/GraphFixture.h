// Shared fixture of the segment graph tests: a preflighted graph on the stack, a tolerance in
// force for the curve arithmetic, and edges made by hand on the graph's segment records, with
// a check that every node ring is consistent.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"

namespace vxtest::graph {
inline namespace graph_fixture_h {

using KOVA::GraphSegment;
using KOVA::SegmentEdge;
using KOVA::SegmentGraph;

// Every end's CW neighbour names it back with its CCW link at the node, and the other way
// round; the neighbour's end at the node lies at the node's point.
inline void ExpectNodeRingsConsistent(const SegmentGraph& graph) {
  for (size_t i = 0; i < graph.EdgeCount(); ++i) {
    SegmentEdge* e = graph.Edge(i);
    if (e->Has(KOVA::EdgeFlags::c_Deleted)) continue;
    for (bool atFrom : {true, false}) {
      const WKSPoint p = e->EndPoint(atFrom);
      SCOPED_TRACE(::testing::Message() << "edge " << i << (atFrom ? " from" : " to"));
      SegmentEdge* cw = e->NextEdgeCW(atFrom);
      SegmentEdge* ccw = e->NextEdgeCCW(atFrom);
      const bool cwAtFrom = cw == e ? atFrom : cw->AtFrom(p);
      const bool ccwAtFrom = ccw == e ? atFrom : ccw->AtFrom(p);
      EXPECT_EQ(cw->NextEdgeCCW(cwAtFrom), e);
      EXPECT_EQ(ccw->NextEdgeCW(ccwAtFrom), e);
      EXPECT_EQ(cw->EndPoint(cwAtFrom).X, p.X);
      EXPECT_EQ(cw->EndPoint(cwAtFrom).Y, p.Y);
    }
  }
}

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_savedTolerance = g->xyTolerance;
    m_savedSet = g->xyToleranceSet;
    g->xyTolerance = 1e-9;
    g->xyToleranceSet = true;
    graph.PreflightMemory(64);
    graph.SetTolerance(1e-9);
    graph.AddInput(this);
  }
  void TearDown() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_savedTolerance;
    g->xyToleranceSet = m_savedSet;
  }

  // A line record from a to b and an edge over all of it, alone at both nodes, published.
  SegmentEdge* LineEdge(WKSPoint a, WKSPoint b, uint32_t labels = 1u << KOVA::EdgeLabels::c_EdgeShift) {
    const GraphSegment* s = graph.AddSegment(KOVA::Ends{a, b}, 0, 0, 0, false, nullptr);
    return EdgeOn(s, 0, 1, labels);
  }
  // An edge over the stretch t0..t1 of a record, its nodes at the record's points there.
  SegmentEdge* EdgeOn(const GraphSegment* s, double t0, double t1, uint32_t labels = 1u << 20) {
    SegmentEdge* e = graph.NewEdge();
    e->segment = s;
    e->fromParam = t0;
    e->toParam = t1;
    e->fromPoint = KOVA::SegmentPointAt(*s, t0);
    e->toPoint = KOVA::SegmentPointAt(*s, t1);
    e->labels = labels;
    graph.AppendEdge(e);
    graph.PublishEdges();
    return e;
  }

  void ExpectRingsConsistent() { ExpectNodeRingsConsistent(graph); }

  SegmentGraph graph;

 private:
  double m_savedTolerance = 0;
  bool m_savedSet = false;
};

// Links the edge ends that meet at one node into its ring, given in clockwise order, as the sweep
// leaves them.
inline void LinkNode(std::vector<std::pair<SegmentEdge*, bool>> ends) {
  const size_t n = ends.size();
  for (size_t i = 0; i < n; ++i) {
    auto [e, atFrom] = ends[i];
    e->LinkEdgeCW(atFrom, ends[(i + 1) % n].first);
    e->LinkEdgeCCW(atFrom, ends[(i + n - 1) % n].first);
  }
}

// The edges met going around the node at e's end, clockwise or not.
inline std::vector<SegmentEdge*> AroundNode(SegmentEdge* e, bool atFrom, bool clockwise, size_t edgeCount) {
  std::vector<SegmentEdge*> met;
  KOVA::SegmentNodeIterator walk(e, atFrom, clockwise, false, edgeCount);
  bool end = false;
  while (SegmentEdge* x = walk.Next(end)) met.push_back(x);
  return met;
}

}  // namespace graph_fixture_h
}  // namespace vxtest::graph
