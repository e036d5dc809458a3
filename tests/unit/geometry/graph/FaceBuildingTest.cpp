// Face building on planar graphs linked by hand as the sweep leaves them: edges in from-point
// order, each running left to right (vertical ones upwards), with the labels of the areas on
// their sides. The faces, their nesting and the labels they hand to their edges.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GraphFixture.h"
#include "geometry/graph/SegmentFace.h"

namespace {

using KOVA::SegmentEdge;
using KOVA::SegmentFace;
using vxtest::graph::GraphTest;
using vxtest::graph::LinkNode;

constexpr uint32_t c_Line = KOVA::EdgeLabels::c_LineEdge;

// The four sides of an axis-parallel square from (lo, lo) to (hi, hi).
struct Square {
  SegmentEdge *bottom, *left, *top, *right;
};

class FaceBuildingTest : public GraphTest {
 protected:
  // An area edge of input `label` with the given areas on its left and right.
  SegmentEdge* Side(WKSPoint a, WKSPoint b, uint16_t label, uint16_t leftArea, uint16_t rightArea) {
    SegmentEdge* e = LineEdge(a, b, (uint32_t{label} << KOVA::EdgeLabels::c_EdgeShift) | KOVA::EdgeLabels::c_AreaEdge);
    e->SetLeftLabels(leftArea);
    e->SetRightLabels(rightArea);
    return e;
  }
  // The square's sides with `inside` as the area within and `outside` without, made in
  // from-point order (bottom, left, top, right) unless the caller interleaves them.
  Square MakeSquare(double lo, double hi, uint16_t label, uint16_t inside, uint16_t outside) {
    Square s{};
    s.bottom = Side({lo, lo}, {hi, lo}, label, inside, outside);
    s.left = Side({lo, lo}, {lo, hi}, label, outside, inside);
    s.top = Side({lo, hi}, {hi, hi}, label, outside, inside);
    s.right = Side({hi, lo}, {hi, hi}, label, inside, outside);
    Link(s);
    return s;
  }
  static void Link(const Square& s) {
    LinkNode({{s.left, true}, {s.bottom, true}});
    LinkNode({{s.bottom, false}, {s.right, true}});
    LinkNode({{s.top, true}, {s.left, false}});
    LinkNode({{s.right, false}, {s.top, false}});
  }
};

TEST_F(FaceBuildingTest, AHoledSquareGivesItsFaceWithTheHoleInside) {
  // The polygon (input 1) is the square 0..10 less the square 2..8. Edges in from-point order:
  // the outer bottom, left and top, the hole's four sides, the outer right.
  Square outer{}, hole{};
  outer.bottom = Side({0, 0}, {10, 0}, 1, 1, 0);
  outer.left = Side({0, 0}, {0, 10}, 1, 0, 1);
  outer.top = Side({0, 10}, {10, 10}, 1, 0, 1);
  hole.bottom = Side({2, 2}, {8, 2}, 1, 0, 1);
  hole.left = Side({2, 2}, {2, 8}, 1, 1, 0);
  hole.top = Side({2, 8}, {8, 8}, 1, 1, 0);
  hole.right = Side({8, 2}, {8, 8}, 1, 0, 1);
  outer.right = Side({10, 0}, {10, 10}, 1, 1, 0);
  Link(outer);
  Link(hole);
  graph.Set2D(false);

  graph.BuildFaces();

  // The walk around the outside has negative area and gives no face.
  ASSERT_EQ(graph.FaceCount(), 2u);
  SegmentFace* face = graph.Face(0);
  SegmentFace* inHole = graph.Face(1);
  EXPECT_EQ(face->parent, nullptr);
  EXPECT_EQ(face->depth, 0);
  EXPECT_EQ(face->labels, 1);
  EXPECT_EQ(face->firstChild, inHole);
  EXPECT_EQ(inHole->parent, face);
  EXPECT_EQ(inHole->depth, 1);
  // Inside the hole the polygon's area does not carry over.
  EXPECT_EQ(inHole->labels, 0);
  EXPECT_EQ(inHole->outsideLabels, 1);
  EXPECT_GT(face->Area(), 0);
  for (SegmentEdge* e : {outer.left, outer.top}) {
    EXPECT_EQ(e->rightFace, face);
    EXPECT_EQ(e->leftFace, nullptr);  // the unbounded outside
    EXPECT_EQ(e->GetRightLabels(), 1);
    EXPECT_EQ(e->GetLeftLabels(), 0);
  }
  for (SegmentEdge* e : {outer.bottom, outer.right}) EXPECT_EQ(e->leftFace, face);
  for (SegmentEdge* e : {hole.bottom, hole.right}) {
    EXPECT_EQ(e->rightFace, face);
    EXPECT_EQ(e->leftFace, inHole);
    EXPECT_EQ(e->GetRightLabels(), 1);
    EXPECT_EQ(e->GetLeftLabels(), 0);
  }
  for (SegmentEdge* e : {hole.left, hole.top}) {
    EXPECT_EQ(e->leftFace, face);
    EXPECT_EQ(e->rightFace, inHole);
  }
  // Visit marks are gone; the claims stay.
  for (size_t i = 0; i < graph.EdgeCount(); ++i) EXPECT_FALSE(graph.Edge(i)->Has(KOVA::EdgeFlags::c_Visited));
  EXPECT_TRUE(hole.bottom->Has(KOVA::EdgeFlags::c_RightClaimed));
}

TEST_F(FaceBuildingTest, ASquareInsideAnotherNestsUnderItWithBothLabels) {
  // Input 1 the square 0..10, input 2 the square 3..6 inside it, not touching.
  Square outer{}, inner{};
  outer.bottom = Side({0, 0}, {10, 0}, 1, 1, 0);
  outer.left = Side({0, 0}, {0, 10}, 1, 0, 1);
  outer.top = Side({0, 10}, {10, 10}, 1, 0, 1);
  inner.bottom = Side({3, 3}, {6, 3}, 2, 2, 0);
  inner.left = Side({3, 3}, {3, 6}, 2, 0, 2);
  inner.top = Side({3, 6}, {6, 6}, 2, 0, 2);
  inner.right = Side({6, 3}, {6, 6}, 2, 2, 0);
  outer.right = Side({10, 0}, {10, 10}, 1, 1, 0);
  Link(outer);
  Link(inner);
  graph.Set2D(false);

  graph.BuildFaces();

  ASSERT_EQ(graph.FaceCount(), 2u);
  SegmentFace* big = graph.Face(0);
  SegmentFace* small = graph.Face(1);
  EXPECT_EQ(small->parent, big);
  EXPECT_EQ(small->depth, 1);
  EXPECT_EQ(small->labels, 3);
  // Across the inner square's sides the outer area carries over.
  EXPECT_EQ(inner.bottom->GetRightLabels(), 1);
  EXPECT_EQ(inner.bottom->GetLeftLabels(), 3);
  EXPECT_EQ(inner.bottom->rightFace, big);
}

TEST_F(FaceBuildingTest, ARayThroughANodeTakesTheFaceBelowTheLowestEdgeArriving) {
  // Input 1: the polygon (0,0) (0,10) (3,10) (10,10) (10,0); input 2: the triangle (0,10)
  // (0,12) (3,10) on its top, sharing the edge e2 from (0,10) to (3,10). Input 4: the square
  // 3..6 inside the polygon, right below the node (3,10), whose containment the ray from (3,3)
  // decides there: e1 (the triangle's side) is met first, but the face below the node is e2's.
  SegmentEdge* b0 = Side({0, 0}, {10, 0}, 1, 1, 0);
  SegmentEdge* l0 = Side({0, 0}, {0, 10}, 1, 0, 1);
  SegmentEdge* e2 = LineEdge({0, 10}, {3, 10}, (3u << KOVA::EdgeLabels::c_EdgeShift) | KOVA::EdgeLabels::c_AreaEdge);
  e2->SetLeftLabels(2);
  e2->SetRightLabels(1);
  SegmentEdge* v = Side({0, 10}, {0, 12}, 2, 0, 2);
  SegmentEdge* e1 = Side({0, 12}, {3, 10}, 2, 0, 2);
  Square in{};
  in.bottom = Side({3, 3}, {6, 3}, 4, 4, 0);
  in.left = Side({3, 3}, {3, 6}, 4, 0, 4);
  in.top = Side({3, 6}, {6, 6}, 4, 0, 4);
  SegmentEdge* e3 = Side({3, 10}, {10, 10}, 1, 0, 1);
  in.right = Side({6, 3}, {6, 6}, 4, 4, 0);
  SegmentEdge* r0 = Side({10, 0}, {10, 10}, 1, 1, 0);
  Link(in);
  LinkNode({{l0, true}, {b0, true}});
  LinkNode({{b0, false}, {r0, true}});
  LinkNode({{v, true}, {e2, true}, {l0, false}});
  LinkNode({{e1, true}, {v, false}});
  LinkNode({{e2, false}, {e1, false}, {e3, true}});
  LinkNode({{r0, false}, {e3, false}});
  ExpectRingsConsistent();
  graph.Set2D(false);

  graph.BuildFaces();

  ASSERT_EQ(graph.FaceCount(), 3u);
  SegmentFace* polygon = graph.Face(0);
  SegmentFace* triangle = graph.Face(1);
  SegmentFace* square = graph.Face(2);
  EXPECT_EQ(polygon->labels, 1);
  EXPECT_EQ(triangle->labels, 2);
  EXPECT_EQ(triangle->parent, nullptr);
  EXPECT_EQ(square->parent, polygon);
  EXPECT_EQ(square->labels, 5);
  EXPECT_EQ(e2->rightFace, polygon);
  EXPECT_EQ(e2->leftFace, triangle);
}

TEST_F(FaceBuildingTest, SquaresSharingAnEdgeAreSiblings) {
  // Inside input 1's square 0..10: input 2's square 2..5 x 2..8 and input 4's 5..8 x 2..8,
  // sharing the side s at x = 5. The second finds the first across s and takes its parent.
  SegmentEdge* b0 = Side({0, 0}, {10, 0}, 1, 1, 0);
  SegmentEdge* l0 = Side({0, 0}, {0, 10}, 1, 0, 1);
  SegmentEdge* t0 = Side({0, 10}, {10, 10}, 1, 0, 1);
  SegmentEdge* ab = Side({2, 2}, {5, 2}, 2, 2, 0);
  SegmentEdge* al = Side({2, 2}, {2, 8}, 2, 0, 2);
  SegmentEdge* at = Side({2, 8}, {5, 8}, 2, 0, 2);
  SegmentEdge* sh = LineEdge({5, 2}, {5, 8}, (6u << KOVA::EdgeLabels::c_EdgeShift) | KOVA::EdgeLabels::c_AreaEdge);
  sh->SetLeftLabels(2);
  sh->SetRightLabels(4);
  SegmentEdge* bb = Side({5, 2}, {8, 2}, 4, 4, 0);
  SegmentEdge* bt = Side({5, 8}, {8, 8}, 4, 0, 4);
  SegmentEdge* br = Side({8, 2}, {8, 8}, 4, 4, 0);
  SegmentEdge* r0 = Side({10, 0}, {10, 10}, 1, 1, 0);
  Link({b0, l0, t0, r0});
  LinkNode({{al, true}, {ab, true}});
  LinkNode({{at, true}, {al, false}});
  LinkNode({{ab, false}, {sh, true}, {bb, true}});
  LinkNode({{sh, false}, {at, false}, {bt, true}});
  LinkNode({{bb, false}, {br, true}});
  LinkNode({{br, false}, {bt, false}});
  ExpectRingsConsistent();
  graph.Set2D(false);

  graph.BuildFaces();

  ASSERT_EQ(graph.FaceCount(), 3u);
  SegmentFace* outer = graph.Face(0);
  SegmentFace* a = graph.Face(1);
  SegmentFace* b = graph.Face(2);
  EXPECT_EQ(a->parent, outer);
  EXPECT_EQ(b->parent, outer);
  EXPECT_EQ(outer->firstChild, a);
  EXPECT_EQ(a->nextSibling, b);
  EXPECT_EQ(a->labels, 3);
  EXPECT_EQ(b->labels, 5);
  EXPECT_EQ(sh->leftFace, a);
  EXPECT_EQ(sh->rightFace, b);
  EXPECT_EQ(sh->GetLeftLabels(), 3);
  EXPECT_EQ(sh->GetRightLabels(), 5);
}

TEST_F(FaceBuildingTest, SquaresTouchingAtACornerAreSiblingsUnderTheFaceAroundThem) {
  // Inside input 1's square 0..10: input 2's square 2..5 and input 4's 5..8, meeting only at
  // (5, 5). The second square's walk leaves that node beside the first square's top, whose far
  // side holds the face around both: the second square's parent, not a sibling.
  SegmentEdge* b0 = Side({0, 0}, {10, 0}, 1, 1, 0);
  SegmentEdge* l0 = Side({0, 0}, {0, 10}, 1, 0, 1);
  SegmentEdge* t0 = Side({0, 10}, {10, 10}, 1, 0, 1);
  SegmentEdge* ab = Side({2, 2}, {5, 2}, 2, 2, 0);
  SegmentEdge* al = Side({2, 2}, {2, 5}, 2, 0, 2);
  SegmentEdge* at = Side({2, 5}, {5, 5}, 2, 0, 2);
  SegmentEdge* ar = Side({5, 2}, {5, 5}, 2, 2, 0);
  SegmentEdge* bb = Side({5, 5}, {8, 5}, 4, 4, 0);
  SegmentEdge* bl = Side({5, 5}, {5, 8}, 4, 0, 4);
  SegmentEdge* bt = Side({5, 8}, {8, 8}, 4, 0, 4);
  SegmentEdge* br = Side({8, 5}, {8, 8}, 4, 4, 0);
  SegmentEdge* r0 = Side({10, 0}, {10, 10}, 1, 1, 0);
  Link({b0, l0, t0, r0});
  Link({ab, al, at, ar});
  Link({bb, bl, bt, br});
  // The two squares' corners at (5, 5) make one node.
  LinkNode({{bl, true}, {bb, true}, {ar, false}, {at, false}});
  ExpectRingsConsistent();
  graph.Set2D(false);

  graph.BuildFaces();

  ASSERT_EQ(graph.FaceCount(), 3u);
  SegmentFace* outer = graph.Face(0);
  SegmentFace* a = graph.Face(1);
  SegmentFace* b = graph.Face(2);
  EXPECT_EQ(a->parent, outer);
  EXPECT_EQ(b->parent, outer);
  EXPECT_EQ(b->depth, 1);
  EXPECT_EQ(a->nextSibling, b);
  EXPECT_EQ(a->labels, 3);
  EXPECT_EQ(b->labels, 5);
  EXPECT_EQ(bl->leftFace, outer);
  EXPECT_EQ(bl->GetLeftLabels(), 1);
}

TEST_F(FaceBuildingTest, ADanglingChainTakesTheFaceAroundIt) {
  Square s = MakeSquare(0, 10, 1, 1, 0);
  graph.Set2D(false);
  // A linear input's edge inside, free at both ends.
  SegmentEdge* d = LineEdge({3, 5}, {6, 5}, (2u << KOVA::EdgeLabels::c_EdgeShift) | c_Line);
  graph.Set1D();

  graph.BuildFaces();

  ASSERT_EQ(graph.FaceCount(), 1u);
  SegmentFace* face = graph.Face(0);
  EXPECT_EQ(s.left->rightFace, face);
  EXPECT_TRUE(d->Has(KOVA::EdgeFlags::c_Dangling));
  EXPECT_EQ(d->leftFace, face);
  EXPECT_EQ(d->rightFace, face);
  EXPECT_EQ(d->GetLeftLabels(), 1);
  EXPECT_EQ(d->GetRightLabels(), 1);
}

TEST_F(FaceBuildingTest, AnInputsLabelOnAnEdgeAndBothItsSidesIsNotSimple) {
  Square s = MakeSquare(0, 10, 1, 1, 0);
  s.top->SetLeftLabels(1);
  graph.Set2D(false);
  try {
    graph.BuildFaces();
    FAIL() << "built";
  } catch (const KOVA::GraphResultError& e) {
    EXPECT_EQ(e.Code(), VX_E_NOT_KNOWN_SIMPLE);
  }
}

TEST_F(FaceBuildingTest, ABuiltGraphBuildsNoFaceTwice) {
  MakeSquare(0, 10, 1, 1, 0);
  graph.Set2D(false);
  graph.BuildFaces();
  graph.BuildFaces();
  EXPECT_EQ(graph.FaceCount(), 1u);
}

}  // namespace
