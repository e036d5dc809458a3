// The edge record: node rings built and edited by hand (joins, splits, merges, collapses,
// unlinks, reversal), the label matches, and the emission of an edge's stretch as a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "GraphFixture.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphOutput.h"
#include "kernel/WKSOps.h"

namespace {

using KOVA::EdgeFlags::c_Deleted;
using KOVA::LabelContainment;
using KOVA::SegmentEdge;
using KOVA::SegmentFace;
using vxtest::graph::AroundNode;
using vxtest::graph::GraphTest;

class SegmentEdgeTest : public GraphTest {
 protected:
  // Four edges at the origin: east and north start there, west and south end there. Joined
  // clockwise: east, south, west, north.
  void BuildStar() {
    east = LineEdge({0, 0}, {1, 0});
    north = LineEdge({0, 0}, {0, 1});
    west = LineEdge({-1, 0}, {0, 0});
    south = LineEdge({0, -1}, {0, 0});
    east->SplitAtNode(true, south, false);
    south->SplitAtNode(false, west, false);
    west->SplitAtNode(false, north, true);
  }
  SegmentEdge* east = nullptr;
  SegmentEdge* north = nullptr;
  SegmentEdge* west = nullptr;
  SegmentEdge* south = nullptr;
};

TEST_F(SegmentEdgeTest, ANewEdgeIsAloneAtBothNodes) {
  SegmentEdge* e = LineEdge({0, 0}, {1, 0});
  for (bool atFrom : {true, false}) {
    EXPECT_FALSE(e->IsLinked(atFrom));
    EXPECT_TRUE(e->IsEndPoint(atFrom));
    EXPECT_FALSE(e->IsBranching(atFrom));
  }
  EXPECT_TRUE(e->IsFromNodeBranchTerminus(false));
  EXPECT_FALSE(e->IsFromNodeBranchTerminus(true));
  EXPECT_EQ(AroundNode(e, true, true, graph.EdgeCount()), std::vector<SegmentEdge*>{e});
}

TEST_F(SegmentEdgeTest, AStarNodeIsWalkedClockwiseAndCounterClockwise) {
  BuildStar();
  ExpectRingsConsistent();
  const size_t n = graph.EdgeCount();
  EXPECT_EQ(AroundNode(east, true, true, n), (std::vector<SegmentEdge*>{east, south, west, north}));
  EXPECT_EQ(AroundNode(east, true, false, n), (std::vector<SegmentEdge*>{east, north, west, south}));
  EXPECT_EQ(AroundNode(west, false, true, n), (std::vector<SegmentEdge*>{west, north, east, south}));
  EXPECT_TRUE(east->IsBranching(true));
  EXPECT_FALSE(east->IsBranching(false));
  // Two edges meet: no branch either way.
  SegmentEdge* a = LineEdge({5, 5}, {6, 5});
  SegmentEdge* b = LineEdge({6, 5}, {7, 5});
  a->SplitAtNode(false, b, true);
  EXPECT_FALSE(a->IsToNodeBranchTerminus(false));
  EXPECT_TRUE(a->IsLinked(false));
}

TEST_F(SegmentEdgeTest, ANodeWalkOnABrokenRingThrowsInsteadOfRunningOn) {
  BuildStar();
  // south's clockwise link skips back to west, which leads to north, which leads to south: the
  // walk from east never comes back.
  north->LinkEdgeCW(true, south);
  KOVA::SegmentNodeIterator walk(east, true, true, false, graph.EdgeCount());
  bool atFrom = false;
  try {
    for (int i = 0; i < 100; ++i) walk.Next(atFrom);
    FAIL() << "the walk did not stop";
  } catch (const KOVA::SegmentGraphError& e) {
    EXPECT_STREQ(e.what(), "infinite loop");
  }
}

// A loop edge has both ends at the node, apart in its ring: a walk that enters it from a
// neighbour must take the end whose link names that neighbour, or it circles between the loop
// and the neighbour without coming back.
TEST_F(SegmentEdgeTest, ANodeWalkTellsALoopsEndsApartByTheirLinks) {
  SegmentEdge* west = LineEdge({-1, 1}, {0, 0});
  SegmentEdge* south = LineEdge({0, -1}, {0, 0});
  SegmentEdge* loop = LineEdge({0, 0}, {-1, 0});
  loop->toPoint = loop->fromPoint;
  loop->Set(KOVA::EdgeFlags::c_Loop);
  using Ends = std::vector<std::pair<SegmentEdge*, bool>>;
  const Ends rings[] = {{{west, false}, {loop, false}, {south, false}, {loop, true}},
                        {{west, false}, {loop, true}, {loop, false}, {south, false}}};
  for (const Ends& ring : rings) {
    vxtest::graph::LinkNode(ring);
    const size_t n = ring.size();
    // A walk ends where it meets its start edge again, so it starts on a line.
    for (size_t start = 0; start < n; ++start)
      for (bool clockwise : {true, false}) {
        if (ring[start].first == loop) continue;
        SCOPED_TRACE(::testing::Message() << n << " ends, from end " << start << (clockwise ? " clockwise" : " counter-clockwise"));
        KOVA::SegmentNodeIterator walk(ring[start].first, ring[start].second, clockwise, false, graph.EdgeCount());
        Ends met;
        bool atFrom = false;
        while (SegmentEdge* e = walk.Next(atFrom)) met.push_back({e, atFrom});
        ASSERT_EQ(met.size(), n);
        for (size_t k = 0; k < n; ++k) EXPECT_EQ(met[k], ring[(start + (clockwise ? k : n - k)) % n]) << "step " << k;
      }
  }
}

TEST_F(SegmentEdgeTest, UnlinkJoinsTheNeighboursAndKeepsTheEdgeInTheArray) {
  BuildStar();
  west->Unlink();
  EXPECT_TRUE(west->Has(c_Deleted));
  EXPECT_EQ(graph.EdgeCount(), 4u);
  EXPECT_EQ(AroundNode(east, true, true, graph.EdgeCount()), (std::vector<SegmentEdge*>{east, south, north}));
  west->Set(c_Deleted);
  ExpectRingsConsistent();
  // Detaching leaves the edge alone at a node of its own.
  north->DetachFromNode();
  EXPECT_FALSE(north->IsLinked(true));
  EXPECT_EQ(AroundNode(east, true, true, graph.EdgeCount()), (std::vector<SegmentEdge*>{east, south}));
  ExpectRingsConsistent();
}

TEST_F(SegmentEdgeTest, SplitCutsTheEdgeAndJoinsTheOtherAtTheNewNode) {
  BuildStar();
  SegmentEdge* tail = LineEdge({2, 0}, {3, 0});
  east->SplitAtNode(false, tail, true);  // a neighbour at east's far node moves with the split
  SegmentEdge* cutter = LineEdge({0.5, 0}, {0.5, 1});
  auto scope = graph.SetActive();  // the new edge comes from the graph's pool
  SegmentEdge* made = east->Split(true, 0.5, cutter);
  ASSERT_NE(made, nullptr);
  graph.AppendEdge(made);
  graph.PublishEdges();
  EXPECT_EQ(east->toParam, 0.5);
  EXPECT_EQ(made->fromParam, 0.5);
  EXPECT_EQ(made->toParam, 1.0);
  EXPECT_EQ(made->segment, east->segment);
  EXPECT_EQ(made->labels, east->labels);
  EXPECT_EQ(east->toPoint.X, 0.5);
  EXPECT_EQ(made->toPoint.X, 2.0);  // the far node's point, where the tail was joined
  ExpectRingsConsistent();
  EXPECT_EQ(AroundNode(east, false, true, graph.EdgeCount()).size(), 3u);
  EXPECT_EQ(AroundNode(made, false, true, graph.EdgeCount()), (std::vector<SegmentEdge*>{made, tail}));
  // At an end parameter exactly nothing is cut: the other edge only joins that node.
  SegmentEdge* spoke = LineEdge({0, 0}, {-1, -1});
  EXPECT_EQ(east->Split(true, 0.0, spoke), nullptr);
  EXPECT_EQ(AroundNode(east, true, true, graph.EdgeCount()).size(), 5u);
  ExpectRingsConsistent();
}

TEST_F(SegmentEdgeTest, MergeSplicesTwoRingsIntoOne) {
  SegmentEdge* a = LineEdge({0, 0}, {1, 0});
  SegmentEdge* b = LineEdge({0, 0}, {-1, 0});
  a->SplitAtNode(true, b, true);
  SegmentEdge* c = LineEdge({0, 0}, {0, 1});
  SegmentEdge* d = LineEdge({0, 0}, {0, -1});
  c->SplitAtNode(true, d, true);
  a->MergeAtNode(true, c, true);
  ExpectRingsConsistent();
  EXPECT_EQ(AroundNode(a, true, true, graph.EdgeCount()).size(), 4u);
  // An edge directly counter-clockwise of this one is in its ring already: nothing happens.
  ASSERT_EQ(a->NextEdgeCCW(true), d);
  a->MergeAtNode(true, d, true);
  EXPECT_EQ(AroundNode(a, true, true, graph.EdgeCount()).size(), 4u);
  ExpectRingsConsistent();
}

TEST_F(SegmentEdgeTest, CollapseFusesTheTwoNodesAndMovesTheFacesOff) {
  // An H: the bridge from (0, 0) to (1, 0) with two spokes at each end.
  SegmentEdge* bridge = LineEdge({0, 0}, {1, 0});
  SegmentEdge* l1 = LineEdge({-1, 1}, {0, 0});
  SegmentEdge* l2 = LineEdge({0, 0}, {-1, -1});
  SegmentEdge* r1 = LineEdge({1, 0}, {2, 1});
  SegmentEdge* r2 = LineEdge({2, -1}, {1, 0});
  bridge->SplitAtNode(true, l1, false);
  l1->SplitAtNode(false, l2, true);
  bridge->SplitAtNode(false, r1, true);
  r1->SplitAtNode(true, r2, false);
  ExpectRingsConsistent();
  SegmentFace* above = graph.NewFace();
  above->startEdge = bridge;
  above->flags = SegmentFace::c_OnRightOfStart;
  bridge->rightFace = above;
  SegmentFace* below = graph.NewFace();
  below->startEdge = l1;
  bridge->leftFace = below;
  bridge->Collapse();
  EXPECT_TRUE(bridge->Has(c_Deleted));
  EXPECT_NE(above->startEdge, bridge);
  EXPECT_EQ(below->startEdge, l1);  // not its start edge: unchanged
  // The four spokes now form one ring; their points keep their coordinates until the caller
  // moves the far node's ends onto the kept node.
  r1->fromPoint = {0, 0};
  r2->toPoint = {0, 0};
  std::vector<SegmentEdge*> ring = AroundNode(l2, true, true, graph.EdgeCount());
  EXPECT_EQ(ring.size(), 4u);
  for (SegmentEdge* e : {l1, r1, r2}) EXPECT_NE(std::find(ring.begin(), ring.end(), e), ring.end());
}

TEST_F(SegmentEdgeTest, ReverseSwapsEndsParametersLinksFacesLabelsAndMarks) {
  BuildStar();
  SegmentFace* f = graph.NewFace();
  f->startEdge = east;
  f->flags = SegmentFace::c_OnRightOfStart;
  east->rightFace = f;
  east->fromParam = 0.25;
  east->toParam = 0.75;
  east->SetRightLabels(3);
  east->SetLeftLabels(4);
  east->flags = KOVA::EdgeFlags::c_VisitedFrom | KOVA::EdgeFlags::c_RightClaimed | KOVA::EdgeFlags::c_ChainFirst |
                KOVA::EdgeFlags::c_FromOnCutter;
  SegmentEdge* fromCW = east->fromCW;
  east->ReverseOrientation();
  EXPECT_EQ(east->toPoint.X, 0.0);
  EXPECT_EQ(east->fromPoint.X, 1.0);
  EXPECT_EQ(east->fromParam, 0.75);
  EXPECT_EQ(east->toParam, 0.25);
  EXPECT_EQ(east->toCW, fromCW);
  EXPECT_EQ(east->fromCW, east);
  EXPECT_EQ(east->leftFace, f);
  EXPECT_EQ(east->rightFace, nullptr);
  EXPECT_EQ(east->GetLeftLabels(), 3);
  EXPECT_EQ(east->GetRightLabels(), 4);
  EXPECT_EQ(east->flags, KOVA::EdgeFlags::c_VisitedTo | KOVA::EdgeFlags::c_LeftClaimed | KOVA::EdgeFlags::c_ChainLast |
                             KOVA::EdgeFlags::c_FromOnCutter);
  EXPECT_EQ(f->flags & SegmentFace::c_OnRightOfStart, 0);
  ExpectRingsConsistent();
  east->ReverseOrientation();
  EXPECT_EQ(east->fromCW, fromCW);
  EXPECT_EQ(east->fromParam, 0.25);
  EXPECT_EQ(east->rightFace, f);
  EXPECT_EQ(f->flags, SegmentFace::c_OnRightOfStart);
  EXPECT_EQ(east->GetRightLabels(), 3);
}

TEST(SegmentEdgeLabels, ContainmentModesMatchAsTheTableSays) {
  struct Case {
    uint32_t edge, query;
    LabelContainment mode;
    bool match;
  };
  const Case cases[] = {
      {0, 0, LabelContainment::Exact, true},        {0, 1, LabelContainment::Exact, false},
      {3, 3, LabelContainment::Exact, true},        {3, 1, LabelContainment::Exact, false},
      {0, 0, LabelContainment::EdgeInQuery, false}, {1, 3, LabelContainment::EdgeInQuery, true},
      {3, 1, LabelContainment::EdgeInQuery, false}, {0, 0, LabelContainment::QueryInEdge, false},
      {3, 1, LabelContainment::QueryInEdge, true},  {1, 3, LabelContainment::QueryInEdge, false},
      {0, 0, LabelContainment::Shared, false},      {5, 4, LabelContainment::Shared, true},
      {5, 2, LabelContainment::Shared, false},      {0, 7, LabelContainment::Shared, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.edge << " " << c.query << " mode " << static_cast<int>(c.mode));
    EXPECT_EQ(SegmentEdge::BasicHasLabels(c.edge, c.query, c.mode), c.match);
    // The same match on each of the three masks of a label word.
    SegmentEdge e;
    e.SetEdgeLabels(static_cast<uint8_t>(c.edge));
    e.SetLeftLabels(static_cast<uint16_t>(c.edge));
    e.SetRightLabels(static_cast<uint16_t>(c.edge));
    EXPECT_EQ(e.HasEdgeLabels(static_cast<uint8_t>(c.query), c.mode), c.match);
    EXPECT_EQ(e.HasLeftLabels(static_cast<uint16_t>(c.query), c.mode), c.match);
    EXPECT_EQ(e.HasRightLabels(static_cast<uint16_t>(c.query), c.mode), c.match);
  }
}

TEST(SegmentEdgeLabels, MasksAreWrittenInTheirOwnBitsOnly) {
  SegmentEdge e;
  e.labels = 0xFFFFFFFFu;
  e.SetEdgeLabels(0x81);
  EXPECT_EQ(e.GetEdgeLabels(), 0x81);
  EXPECT_EQ((e.labels >> 20) & 0x3FF, 0x81u);  // the two top bits of the edge mask are cleared
  EXPECT_EQ(e.GetLeftLabels(), 0x3FF);
  EXPECT_EQ(e.GetRightLabels(), 0x3FF);
  EXPECT_TRUE(e.IsAreaEdge());
  e.SetLeftLabels(0xFFFF);  // ten bits only
  EXPECT_EQ(e.GetLeftLabels(), 0x3FF);
  e.SetRightLabels(2);
  EXPECT_EQ(e.GetRightLabels(), 2);
  EXPECT_EQ(e.GetLeftLabels(), 0x3FF);
  EXPECT_EQ(e.labels >> 30, 3u);
}

// ---- emission ----

KOVA::SegmentValue Quarter(int kind) {
  switch (kind) {
    case 1: return KOVA::ArcImpl({0, 0}, {10, 0}, {0, 10}, true, true);
    case 2: {
      KOVA::BezierCurveImpl c;
      const WKSPoint p[4] = {{0, 0}, {3, 6}, {7, 6}, {10, 0}};
      c.PutCoords(4, p);
      return c;
    }
    case 3: {
      KOVA::EllipticArcImpl a;
      a.PutCoordsByAngle(true, {0, 0}, 0, 2.0, 0.3, 10, 0.5, true);
      return a;
    }
    default: return KOVA::Ends{{0, 0}, {10, 4}};
  }
}

// The point halfway along a value, read as the graph reads its records.
WKSPoint Midpoint(KOVA::SegmentValue v) {
  KOVA::GraphSegment s;
  s.kind = KOVA::KindOf(v);
  s.ends = std::visit([](const auto& x) { return KOVA::EndsOf(x); }, v);
  if (s.kind != KOVA::SegKind::Line) s.curve = std::visit([](auto& x) -> void* { return &x; }, v);
  return KOVA::SegmentPointAt(s, 0.5);
}

TEST_F(SegmentEdgeTest, AnEdgeEmitsItsStretchWithItsEndsAtTheNodes) {
  const char* names[] = {"line", "arc", "Bezier", "elliptic arc"};
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(names[kind]);
    const KOVA::GraphSegment* s = graph.AddSegment(Quarter(kind), 0, 0, kind, false, nullptr);
    SegmentEdge* e = EdgeOn(s, 0.25, 0.75);
    // The nodes were snapped a little off the segment, as the sweep may move them.
    e->fromPoint.X += 1e-10;
    e->toPoint.Y -= 1e-10;
    const KOVA::SegmentValue forward = e->EmitSegment(true);
    const KOVA::SegmentValue backward = e->EmitSegment(false);
    EXPECT_EQ(KOVA::KindOf(forward), s->kind);
    const KOVA::Ends f = std::visit([](const auto& x) { return KOVA::EndsOf(x); }, forward);
    const KOVA::Ends b = std::visit([](const auto& x) { return KOVA::EndsOf(x); }, backward);
    EXPECT_EQ(f.from.X, e->fromPoint.X);
    EXPECT_EQ(f.from.Y, e->fromPoint.Y);
    EXPECT_EQ(f.to.X, e->toPoint.X);
    EXPECT_EQ(f.to.Y, e->toPoint.Y);
    EXPECT_EQ(b.from.X, e->toPoint.X);
    EXPECT_EQ(b.to.Y, e->fromPoint.Y);
    // The piece is the segment's own stretch: its middle is the segment's point at 0.5.
    const WKSPoint mid = KOVA::SegmentPointAt(*s, 0.5);
    for (const KOVA::SegmentValue* piece : {&forward, &backward}) {
      const WKSPoint m = Midpoint(*piece);
      EXPECT_NEAR(m.X, mid.X, 1e-6);
      EXPECT_NEAR(m.Y, mid.Y, 1e-6);
    }
    // Turned around, the edge emits forward what it emitted backward.
    e->ReverseOrientation();
    const KOVA::Ends r = std::visit([](const auto& x) { return KOVA::EndsOf(x); }, e->EmitSegment(true));
    EXPECT_EQ(r.from.X, b.from.X);
    EXPECT_EQ(r.to.Y, b.to.Y);
    EXPECT_NEAR(Midpoint(e->EmitSegment(true)).Y, mid.Y, 1e-6);
    // The whole stretch against the segment is the whole segment reversed.
    SegmentEdge* whole = EdgeOn(s, 1, 0);
    const KOVA::Ends w = std::visit([](const auto& x) { return KOVA::EndsOf(x); }, whole->EmitSegment(true));
    EXPECT_EQ(w.from.X, s->ends.to.X);
    EXPECT_EQ(w.to.X, s->ends.from.X);
    const WKSPoint wm = Midpoint(whole->EmitSegment(true));
    EXPECT_NEAR(wm.X, mid.X, 1e-6);
    EXPECT_NEAR(wm.Y, mid.Y, 1e-6);
    EXPECT_NEAR(whole->Length(), KOVA::SegmentLength(*s), 1e-12);
    EXPECT_NEAR(e->Length(), KOVA::SegmentLength(*s) / 2, 1e-12);
  }
}

TEST_F(SegmentEdgeTest, ALoopEdgeEmitsItsWholeClosedSegment) {
  KOVA::ArcImpl circle;
  circle.ConstructCircle({0, 0}, {5, 0}, true);
  const KOVA::GraphSegment* s = graph.AddSegment(circle, 0, 0, 0, false, nullptr);
  SegmentEdge* e = EdgeOn(s, 0, 1);
  e->Set(KOVA::EdgeFlags::c_Loop);
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    KOVA::ArcImpl whole = std::get<KOVA::ArcImpl>(e->EmitSegment(forward));
    EXPECT_NEAR(whole.Length(), 10 * 3.14159265358979323846, 1e-9);
    EXPECT_EQ(whole.IsCCW(), forward);
    EXPECT_EQ(whole.m_from.X, 5);
    EXPECT_EQ(whole.m_to.X, 5);
  }
}

TEST_F(SegmentEdgeTest, EmittedValuesGoIntoTheOutputsPartsAsRecordsAndCurves) {
  KOVA::GraphOutput out;
  out.Append(Quarter(0));  // a first path is begun
  out.Append(Quarter(1));
  out.BeginPart(true);
  out.Append(Quarter(2));
  out.Append(Quarter(3));
  out.Append(Quarter(0));
  ASSERT_EQ(out.PartCount(), 2u);
  EXPECT_FALSE(out.Part(0).IsRing());
  EXPECT_TRUE(out.Part(1).IsRing());
  EXPECT_EQ(out.Part(0).Count(), 2u);
  EXPECT_EQ(out.Part(0).Specials().size(), 1u);
  EXPECT_EQ(out.Part(1).Count(), 3u);
  ASSERT_EQ(out.Part(1).Specials().size(), 2u);
  EXPECT_EQ(out.Part(1).Specials()[1].Kind(), KOVA::SegKind::Elliptic);
  EXPECT_EQ(out.Part(1).Records()[1].to.X, KOVA::EndsOf(std::get<KOVA::EllipticArcImpl>(Quarter(3))).to.X);
}

TEST_F(SegmentEdgeTest, AnEdgeEmitsItsEndsAttributesAndAnEndOnTheCutterTakesItsOwnToo) {
  KOVA::GraphSegment* s = graph.AddSegment(KOVA::Ends{{0, 0}, {4, 0}}, 0, 0, 0, false, nullptr);
  s->attributes = graph.KeepAttributes({{{0, 100, 1}, {8, 200, 2}}, KOVA::PolyCore::c_AwareAll});
  SegmentEdge* e = EdgeOn(s, 0.25, 0.75);
  const KOVA::PolyCore::EndAttributes before{-1, -1, 7};  // what the end emitted last left
  KOVA::PolyCore::EndAttributes at[2] = {{NAN, NAN, 0}, before};
  // Z and M along the stretch; an ID only at the record's ends, which differ.
  e->EmitSegment(true, at);
  EXPECT_EQ(at[0].z, 2);
  EXPECT_EQ(at[0].m, 125);
  EXPECT_EQ(at[0].id, 0);
  EXPECT_EQ(at[1].z, 6);
  e->EmitSegment(false, at);
  EXPECT_EQ(at[0].z, 6);
  EXPECT_EQ(at[1].m, 125);
  SegmentEdge* whole = EdgeOn(s, 1, 0);
  whole->EmitSegment(true, at);
  EXPECT_EQ(at[0].z, 8);
  EXPECT_EQ(at[0].id, 2);
  EXPECT_EQ(at[1].id, 1);

  struct Case {
    uint16_t marks;
    double start, end;  // Z
  };
  // Never the values the end emitted before left (another input's, or a previous ring's).
  const Case cases[] = {
      {KOVA::EdgeFlags::c_FromOnCutter, 2, 6},
      {KOVA::EdgeFlags::c_ToOnCutter, 2, 6},
      {KOVA::EdgeFlags::c_FromOnCutter | KOVA::EdgeFlags::c_ToOnCutter, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    e->Clear(KOVA::EdgeFlags::c_FromOnCutter | KOVA::EdgeFlags::c_ToOnCutter);
    e->Set(c.marks);
    at[1] = before;
    e->EmitSegment(true, at);
    EXPECT_EQ(at[0].z, c.start);
    EXPECT_EQ(at[1].z, c.end);
  }

  // A record without attributes emits empty ones; the output keeps what its awareness holds.
  SegmentEdge* plain = LineEdge({0, 1}, {4, 1});
  plain->EmitSegment(true, at);
  EXPECT_TRUE(std::isnan(at[0].z) && std::isnan(at[1].m));
  EXPECT_EQ(at[1].id, 0);
  e->Clear(KOVA::EdgeFlags::c_FromOnCutter | KOVA::EdgeFlags::c_ToOnCutter);
  KOVA::GraphOutput out(KOVA::PolyCore::c_AwareM);
  out.Append(e->EmitSegment(true, at), at);
  out.Append(plain->EmitSegment(true));
  ASSERT_EQ(out.Part(0).Count(), 2u);
  EXPECT_EQ(out.Part(0).Zs(), nullptr);
  ASSERT_NE(out.Part(0).Ms(), nullptr);
  EXPECT_EQ(out.Part(0).Ms()[0], 125);
  EXPECT_EQ(out.Part(0).Ms()[1], 175);
  EXPECT_TRUE(std::isnan(out.Part(0).Ms()[2]));
}

}  // namespace
