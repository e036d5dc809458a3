// Faces over rings built by hand: nesting and the labels it hands down, colouring and marks,
// and the rings and parts they emit; and the walks that faces and chains are traced with.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GraphFixture.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/polycurves/core/Measures.h"

namespace {

using KOVA::EdgeFlags::c_RightClaimed;
using KOVA::EdgeFlags::c_Visited;
using KOVA::GraphOutput;
using KOVA::SegmentEdge;
using KOVA::SegmentFace;
using vxtest::graph::GraphTest;

class SegmentFaceTest : public GraphTest {
 protected:
  // A clockwise square ring from (lo, lo) to (hi, hi), its inside on the edges' right.
  std::vector<SegmentEdge*> Square(double lo, double hi, uint32_t label) {
    const WKSPoint p[4] = {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}};
    std::vector<SegmentEdge*> ring;
    for (int i = 0; i < 4; ++i) ring.push_back(LineEdge(p[i], p[(i + 1) % 4], label << KOVA::EdgeLabels::c_EdgeShift));
    for (int i = 0; i < 4; ++i) ring[size_t(i)]->SplitAtNode(false, ring[size_t(i + 1) % 4], true);
    return ring;
  }
  SegmentFace* FaceOf(SegmentEdge* start, bool onRight, uint16_t labels, uint16_t outside = 0) {
    SegmentFace* f = graph.NewFace();
    f->startEdge = start;
    f->flags = onRight ? SegmentFace::c_OnRightOfStart : 0;
    f->labels = labels;
    f->outsideLabels = outside;
    return f;
  }
  // The outer square's inside (label 1), the inner square's outside within it, and the inner
  // square's inside (label 2), nested in that order.
  void BuildNested() {
    outer = Square(0, 10, 1);
    inner = Square(2, 8, 2);
    a = FaceOf(outer[0], true, 1);
    around = FaceOf(inner[0], false, 0, 2);
    in = FaceOf(inner[0], true, 2);
    a->MakeChildOf(nullptr, false);
    around->MakeChildOf(a, false);
    in->MakeChildOf(around, false);
  }
  static double Area(const KOVA::PolyCore::PartStore& ring) {
    KOVA::PolyCore::Workspace ws;
    return KOVA::PolyCore::RingArea(ring, ws);
  }
  std::vector<SegmentEdge*> outer, inner;
  SegmentFace* a = nullptr;
  SegmentFace* around = nullptr;
  SegmentFace* in = nullptr;
};

TEST_F(SegmentFaceTest, ACounterClockwiseWalkTracesTheSquareOnItsRight) {
  std::vector<SegmentEdge*> ring = Square(0, 1, 1);
  KOVA::SegmentEdgeIterator walk(ring[0], true, false, false, graph.EdgeCount(), false);
  std::vector<SegmentEdge*> met;
  bool forward = false;
  while (SegmentEdge* e = walk.Next(forward)) {
    met.push_back(e);
    EXPECT_TRUE(forward);
  }
  EXPECT_EQ(met, ring);
  ExpectRingsConsistent();
}

TEST_F(SegmentFaceTest, NestingHandsLabelsDownAndClaimsTheBoundary) {
  BuildNested();
  EXPECT_EQ(a->depth, 0);
  EXPECT_EQ(around->parent, a);
  EXPECT_EQ(a->firstChild, around);
  EXPECT_EQ(around->firstChild, in);
  EXPECT_EQ(in->depth, 2);
  EXPECT_EQ(around->labels, 1);  // inside the outer square
  EXPECT_EQ(in->labels, 3);      // inside both
  for (SegmentEdge* e : outer) {
    EXPECT_EQ(e->rightFace, a);
    EXPECT_EQ(e->GetRightLabels(), 1);
    EXPECT_EQ(e->GetLeftLabels(), 0);  // crossing the outer square's edge leaves its area
    EXPECT_TRUE(e->Has(c_RightClaimed));
  }
  for (SegmentEdge* e : inner) {
    EXPECT_EQ(e->leftFace, around);
    EXPECT_EQ(e->rightFace, in);
    EXPECT_EQ(e->GetLeftLabels(), 1);
    EXPECT_EQ(e->GetRightLabels(), 3);
  }
  // A face whose outside carries its parent's label is a hole of that area: it does not inherit.
  SegmentFace* hole = FaceOf(inner[0], false, 0, 1);
  hole->MakeChildOf(a, true);
  EXPECT_EQ(hole->labels, 0);
  EXPECT_EQ(around->nextSibling, hole);
  // Without a parent nothing is nested; only the boundary is claimed.
  SegmentFace* loose = FaceOf(outer[0], false, 4);
  loose->MakeChildOf(nullptr, false);
  EXPECT_EQ(loose->parent, nullptr);
  EXPECT_EQ(loose->depth, 0);
  EXPECT_EQ(outer[2]->leftFace, loose);
  EXPECT_EQ(outer[2]->GetLeftLabels(), 4);
}

TEST_F(SegmentFaceTest, PartsComeOutShellsAndHolesWithOppositeOrientations) {
  BuildNested();
  GraphOutput out;
  a->EmitParts(true, false, false, out, false);
  ASSERT_EQ(out.PartCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(out.Part(i).IsRing());
    EXPECT_EQ(out.Part(i).Count(), 4u);
  }
  const double shell = Area(out.Part(0)), hole = Area(out.Part(1)), island = Area(out.Part(2));
  EXPECT_NEAR(std::fabs(shell), 100, 1e-9);
  EXPECT_NEAR(std::fabs(hole), 36, 1e-9);
  EXPECT_LT(shell * hole, 0);
  EXPECT_GT(shell * island, 0);
  // Each ring closes on itself through the nodes.
  const KOVA::Ends* r = out.Part(1).Records();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].to.X, r[(i + 1) % 4].from.X);
    EXPECT_EQ(r[i].to.Y, r[(i + 1) % 4].from.Y);
  }
  EXPECT_NEAR(a->Area(), shell, 1e-9);
  // By labels the hole face (label 1) comes out forward too.
  GraphOutput byLabels;
  a->EmitParts(false, false, true, byLabels, false);
  EXPECT_FALSE(byLabels.Part(0).IsRing());
  EXPECT_GT(Area(byLabels.Part(0)) * Area(byLabels.Part(1)), 0);
  // A visited face is passed over, its children are not.
  a->flags |= SegmentFace::c_Visited;
  GraphOutput skipping;
  a->EmitParts(true, true, false, skipping, false);
  EXPECT_EQ(skipping.PartCount(), 2u);
}

TEST_F(SegmentFaceTest, ColouringMarkingAndLabellingReachTheFacesAndEdgesMeant) {
  BuildNested();
  around->ColorRight();
  EXPECT_EQ(a->flags & SegmentFace::c_ColoredRight, 0);
  EXPECT_NE(around->flags & SegmentFace::c_ColoredRight, 0);
  EXPECT_NE(in->flags & SegmentFace::c_ColoredRight, 0);
  a->ColorLeft();
  EXPECT_NE(in->flags & SegmentFace::c_ColoredLeft, 0);
  graph.ClearAllVisitedFlags();
  in->SetVisited();
  EXPECT_TRUE(in->Visited());
  for (SegmentEdge* e : inner) EXPECT_TRUE(e->Has(c_Visited) && e->Has(c_RightClaimed));
  for (SegmentEdge* e : outer) EXPECT_FALSE(e->Has(c_Visited));
  in->SetLabel(8);
  EXPECT_EQ(in->labels, 8);
  for (SegmentEdge* e : inner) EXPECT_EQ(e->GetRightLabels(), 8);
  // Orientation markers: the outer face and the face around the inner square; the face across
  // the inner square was marked visited by the one before it.
  graph.ClearAllVisitedFlags();
  std::vector<SegmentFace::RingOrientationMarker> markers;
  EXPECT_EQ(a->EmitRingOrientations(markers), 2u);
  EXPECT_EQ(markers[1].labels, 1u | (2u << 16));
  EXPECT_EQ(markers[1].evenDepth, 0);
  EXPECT_TRUE(in->Visited());
}

TEST_F(SegmentFaceTest, TheStartEdgeMovesOffAnEdgeThatGoes) {
  BuildNested();
  a->UpdateStartEdge(outer[2]);  // not the start edge
  EXPECT_EQ(a->startEdge, outer[0]);
  a->UpdateStartEdge(outer[0]);
  EXPECT_EQ(a->startEdge, outer[1]);
  EXPECT_NE(a->flags & SegmentFace::c_OnRightOfStart, 0);
  around->UpdateStartEdge(inner[0]);
  EXPECT_EQ(around->startEdge, inner[0]->toCW);
  EXPECT_EQ(around->flags & SegmentFace::c_OnRightOfStart, 0);
}

TEST_F(SegmentFaceTest, ChainWalksStopAtFreeEndsBranchesAndTheirStart) {
  // A chain a-b-c with a spur d at the node between b and c.
  SegmentEdge* e1 = LineEdge({0, 0}, {1, 0}, 1u << 20);
  SegmentEdge* e2 = LineEdge({1, 0}, {2, 0}, 1u << 20);
  SegmentEdge* e3 = LineEdge({2, 0}, {3, 0}, 1u << 20);
  SegmentEdge* spur = LineEdge({2, 0}, {2, 1}, 1u << 20);
  e1->SplitAtNode(false, e2, true);
  e2->SplitAtNode(false, e3, true);
  e2->SplitAtNode(false, spur, true);
  const auto walkFrom = [&](KOVA::SegmentEdgeIterator walk) {
    std::vector<SegmentEdge*> met;
    bool forward = false;
    while (SegmentEdge* e = walk.Next(forward)) met.push_back(e);
    return met;
  };
  EXPECT_EQ(walkFrom(KOVA::SegmentEdgeIterator(e3, true, true, true, graph.EdgeCount(), false)),
            std::vector<SegmentEdge*>{e3});  // its far end is free
  EXPECT_EQ(walkFrom(KOVA::SegmentEdgeIterator(e1, true, true, true, graph.EdgeCount(), false)),
            (std::vector<SegmentEdge*>{e1, e2}));  // e2 ends at the branch
  // A unique label walk stops where two other edges carry the label.
  KOVA::SegmentLabelIterator labels(e1, uint16_t{1}, KOVA::LabelContainment::Shared, true, true, false);
  std::vector<SegmentEdge*> met;
  bool forward = false;
  while (SegmentEdge* e = labels.Next(forward)) met.push_back(e);
  EXPECT_EQ(met, (std::vector<SegmentEdge*>{e1, e2}));
  // Around a closed ring the walk stops before the start comes round again, marking as it goes.
  std::vector<SegmentEdge*> ring = Square(5, 6, 2);
  KOVA::SegmentLabelIterator around(ring[0], uint16_t{2}, KOVA::LabelContainment::Exact, true, false, true);
  met.clear();
  while (SegmentEdge* e = around.Next(forward)) met.push_back(e);
  EXPECT_EQ(met, ring);
  for (SegmentEdge* e : ring) EXPECT_TRUE(e->Has(KOVA::EdgeFlags::c_Passed));
}

}  // namespace
