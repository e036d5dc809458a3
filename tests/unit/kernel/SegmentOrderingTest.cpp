// Sweep order, Y at X, turn direction and point-set tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixture.h"
#include "kernel/SegmentOrdering.h"

using KOVA::NumericConstants;

using KOVA::Vector2D;
using vxtest::kernel::kNone;

namespace {

// Runs Vector2D's ordering, turn, side and convexity predicates on small hand-placed figures and
// compares the codes they return. The predicates take no tolerance argument: a test sets it
// through the fixture before the call, and the same points may answer differently under 1e-6, 1e-9
// or none. Table rows that carry a tolerance therefore apply it before calling. The last test also
// follows a shift, test and unshift sequence that changes its point arrays in place.
class SegmentOrderingTest : public vxtest::kernel::KernelTest {};

struct OrderCase {
  const char* name;
  double tolerance;
  // The first segment is p to q, the second r to s. In the rows below both run from the
  // lexicographically smaller end to the larger: left to right, and upwards when vertical.
  WKSPoint p, q, r, s;
  // -1 and 1 order the pair, 0 leaves it undecided, and -2 says that the first segment starts
  // where the second ends, so the two are not in the sweep together.
  LONG order;
};

TEST_F(SegmentOrderingTest, CompareYMonotonicSegments) {
  // Segments are compared at an X they share. In the sloped row the first starts at (1, 3), where
  // the second has Y = 0.2, hence 1. Segments with a common start say nothing there and are
  // decided at the far end, at X = 2 with 1 against -1.
  const OrderCase cases[] = {
      {"horizontal, lower against upper", 1e-6, {0, 0}, {2, 0}, {0, 1}, {2, 1}, -1},
      {"horizontal, upper against lower", 1e-6, {0, 1}, {2, 1}, {0, 0}, {2, 0}, 1},
      {"sloped, crossing the other's X range", 1e-6, {1, 3}, {4, 5}, {0, 0}, {5, 1}, 1},
      {"starts exactly at the other's end", 1e-6, {2, 0}, {3, 1}, {0, 0}, {2, 0}, -2},
      {"collinear and overlapping", 1e-6, {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0},
      {"closer than the tolerance: undecided", 1e-6, {0, 0}, {2, 0}, {0, 1e-7}, {2, 1e-7}, 0},
      {"the same pair under a finer tolerance", 1e-9, {0, 0}, {2, 0}, {0, 1e-7}, {2, 1e-7}, -1},
      {"sharing the start, decided at the far end", 1e-6, {0, 0}, {2, 1}, {0, 0}, {2, -1}, 1},
      {"second vertical, first apart", 1e-6, {0, 0}, {2, 1}, {1, -3}, {1, -2}, -1},
      {"second vertical, first starts at its end", 1e-6, {1, 0}, {2, 1}, {1, -1}, {1, 0}, -2},
      {"first vertical above the second", 1e-6, {1, 2}, {1, 3}, {0, 0}, {2, 0}, 1},
      {"first vertical below the second", 1e-6, {1, -2}, {1, -1}, {0, 0}, {2, 0}, -1},
      {"first vertical starting on the second", 1e-6, {1, 0}, {1, 1}, {0, 0}, {2, 0}, 1},
      {"first vertical starting at the second's end", 1e-6, {2, 0}, {2, 1}, {0, 0}, {2, 0}, -2},
      {"both vertical, second wholly above", 1e-6, {0, 0}, {0, 1}, {0, 2}, {0, 3}, -1},
      {"both vertical, overlapping", 1e-6, {0, 0}, {0, 2}, {0, 1}, {0, 3}, 0},
      {"both vertical, first starts at the second's end", 1e-6, {0, 3}, {0, 5}, {0, 1}, {0, 3}, -2},
      {"both vertical, first wholly above", 1e-6, {0, 4}, {0, 5}, {0, 1}, {0, 3}, 1},
      {"vertical without a tolerance is still vertical", kNone, {0, 0}, {0, 1}, {0, 2}, {0, 3}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    // Preset to true, so the check for false shows that the call writes the flag.
    bool flag = true;
    EXPECT_EQ(Vector2D::CompareYMonotonicSegments(c.p, c.q, c.r, c.s, &flag), c.order);
    EXPECT_FALSE(flag);
  }
}

TEST_F(SegmentOrderingTest, YAtX) {
  SetTolerance(1e-6);
  EXPECT_EQ(Vector2D::get_YAtX({1, 0}, {1, 5}, {1, 2}), NumericConstants::TheInfinity);
  EXPECT_EQ(Vector2D::get_YAtX({1, 0}, {1 + 1e-7, 5}, {1, 2}), NumericConstants::TheInfinity);
  // At an end's X, or within tolerance of it, the end's own Y comes back unchanged. Exact
  // comparison is meant: interpolation could return a rounded neighbour of 0.1 or 7.3.
  EXPECT_EQ(Vector2D::get_YAtX({0, 0.1}, {3, 7.3}, {0, 99}), 0.1);
  EXPECT_EQ(Vector2D::get_YAtX({0, 0.1}, {3, 7.3}, {3 - 1e-7, 99}), 7.3);
  EXPECT_DOUBLE_EQ(Vector2D::get_YAtX({0, 0}, {4, 2}, {1, 9}), 0.5);
  // A steep line snaps to p when p lies on it within tolerance.
  EXPECT_EQ(Vector2D::get_YAtX({0, 0}, {1, 10}, {0.5, 5 + 5e-7}), 5 + 5e-7);
  // This point is about 0.01 from the line, far outside the tolerance, so nothing snaps and the
  // answer is 10 * 0.5 = 5.
  EXPECT_DOUBLE_EQ(Vector2D::get_YAtX({0, 0}, {1, 10}, {0.5, 5.1}), 5);
  // Exactly vertical with no tolerance in force: no division by the zero width.
  SetTolerance(kNone);
  EXPECT_EQ(Vector2D::get_YAtX({1, 0}, {1, 5}, {1, 2}), NumericConstants::TheInfinity);
}

struct TurnCase {
  const char* name;
  double tolerance;
  WKSPoint a, b, c;
  // The codes are separate bits: 1 straight on, 2 back, 4 left and 8 right, for the step from b to
  // c after the step from a to b.
  LONG turn;
};

TEST_F(SegmentOrderingTest, ReturnTurnDirection) {
  // At 1e15 a double still holds a step of 1 exactly, but products of raw coordinates are near
  // 1e30, where a difference of 1 is lost. The turn comes out right when coordinates are
  // subtracted before they are multiplied.
  const double big = 1e15;
  const TurnCase cases[] = {
      {"straight on", 1e-6, {0, 0}, {1, 0}, {2, 0}, 1},
      {"back", 1e-6, {0, 0}, {1, 0}, {0, 0}, 2},
      {"left", 1e-6, {0, 0}, {1, 0}, {1, 1}, 4},
      {"right", 1e-6, {0, 0}, {1, 0}, {1, -1}, 8},
      {"nearly straight within tolerance", 1e-6, {0, 0}, {1, 0}, {2, 1e-7}, 1},
      {"the same under a finer tolerance", 1e-9, {0, 0}, {1, 0}, {2, 1e-7}, 4},
      {"no tolerance: relative fallback", kNone, {0, 0}, {1, 0}, {2, 1e-7}, 4},
      {"no tolerance, below the fallback", kNone, {0, 0}, {1, 0}, {2, 1e-12}, 1},
      {"middle point on an end", 1e-6, {0, 0}, {0, 0}, {1, 0}, 2},
      {"back past the start", 1e-6, {0, 0}, {2, 0}, {-1, 0}, 2},
      {"huge coordinates, left", kNone, {big, big}, {big + 1, big}, {big + 1, big + 1}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    EXPECT_EQ(Vector2D::ReturnTurnDirection(c.a, c.b, c.c), c.turn);
  }
}

TEST_F(SegmentOrderingTest, PointsOnBothSides) {
  SetTolerance(1e-9);
  const WKSPoint a{0, 0}, b{10, 0};
  const WKSPoint left[] = {{1, 1}, {2, 3}, {5, 0.5}};
  const WKSPoint mixed[] = {{1, 1}, {2, 3}, {5, -0.5}};
  const WKSPoint touching[] = {{1, 1}, {4, 0}};
  EXPECT_FALSE(Vector2D::PointsOnBothSides(a, b, 3, left));
  EXPECT_TRUE(Vector2D::PointsOnBothSides(a, b, 3, mixed));
  // A point on the line counts as being on both sides, so one touching point is enough for true.
  EXPECT_TRUE(Vector2D::PointsOnBothSides(a, b, 2, touching));
  EXPECT_FALSE(Vector2D::PointsOnBothSides(a, b, 0, mixed));
  EXPECT_TRUE(Vector2D::PointsOnBothSides(a, b, {1, 1}, {1, -1}));
  // The line is unbounded: (20, -1) lies past b and still counts as right of it, like (1, -1).
  EXPECT_FALSE(Vector2D::PointsOnBothSides(a, b, {1, -1}, {20, -1}));
}

TEST_F(SegmentOrderingTest, FindPointLineDeviation) {
  SetTolerance(1e-9);
  const WKSPoint a{0, 0}, b{10, 0};
  double maxL = -9, maxR = -9, minL = -9, minR = -9;
  const WKSPoint left[] = {{1, 1}, {2, 3}, {50, 2}};  // beyond b: the line is infinite
  Vector2D::FindPointLineDeviation(a, b, 3, left, &maxL, &maxR, &minL, &minR);
  EXPECT_DOUBLE_EQ(maxL, 3);
  EXPECT_DOUBLE_EQ(minL, 1);
  EXPECT_EQ(maxR, 0);
  // -1 marks a side without points, which 0 could not do because a point on the line gives that
  // distance. The maximum for an empty side stays 0.
  EXPECT_EQ(minR, -1);

  const WKSPoint mixed[] = {{1, 1}, {2, -4}, {3, -0.5}, {4, 0}};
  Vector2D::FindPointLineDeviation(a, b, 4, mixed, &maxL, &maxR, &minL, &minR);
  EXPECT_DOUBLE_EQ(maxL, 1);
  EXPECT_DOUBLE_EQ(maxR, 4);
  // Without (4, 0) the minima would be 1 on the left and 0.5 on the right; a point on the line
  // sets both to 0.
  EXPECT_EQ(minL, 0);  // the point on the line
  EXPECT_EQ(minR, 0);
  Vector2D::FindPointLineDeviation(a, b, 4, mixed, nullptr, nullptr, nullptr, &minR);
  // With no points the outputs are still written, so results of the previous call do not survive.
  Vector2D::FindPointLineDeviation(a, b, 0, mixed, &maxL, &maxR, &minL, &minR);
  EXPECT_EQ(minL, -1);
  EXPECT_EQ(maxL, 0);
}

// The result points into the caller's vector, which must outlive it and must not be resized
// meanwhile.
std::vector<const WKSPoint*> Pointers(const std::vector<WKSPoint>& points) {
  std::vector<const WKSPoint*> out;
  for (const auto& p : points) out.push_back(&p);
  return out;
}

TEST_F(SegmentOrderingTest, ProperlyConvexInAnyOrder) {
  std::vector<WKSPoint> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // std::next_permutation reaches the full set of orders only when it starts from the smallest, so
  // the corners are sorted with the same comparison first. The count of 4! = 24 confirms it.
  std::sort(square.begin(), square.end(), [](auto& x, auto& y) { return WKS::LexicographicLess(x, y); });
  int permutations = 0;
  do {
    EXPECT_TRUE(Vector2D::ProperlyConvex(4, Pointers(square).data()));
    ++permutations;
  } while (std::next_permutation(square.begin(), square.end(),
                                 [](auto& x, auto& y) { return WKS::LexicographicLess(x, y); }));
  EXPECT_EQ(permutations, 24);

  struct {
    const char* name;
    std::vector<WKSPoint> points;
    // Three points pass even when collinear, whereas in the larger sets an interior point, a
    // repeated corner or a point on an edge gives false.
    bool convex;
  } cases[] = {
      {"square with its center", {{0, 0}, {1, 0}, {0.5, 0.5}, {1, 1}, {0, 1}}, false},
      {"three collinear points", {{0, 0}, {1, 0}, {2, 0}}, true},
      {"a repeated corner", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}}, false},
      {"a repeated pivot", {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}, false},
      {"a point on an edge", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
      {"hexagon", {{2, 0}, {1, 1.7}, {-1, 1.7}, {-2, 0}, {-1, -1.7}, {1, -1.7}}, true},
      {"hexagon shuffled", {{-1, 1.7}, {1, -1.7}, {2, 0}, {-2, 0}, {1, 1.7}, {-1, -1.7}}, true},
      {"hexagon with its center", {{2, 0}, {1, 1.7}, {0, 0}, {-1, 1.7}, {-2, 0}, {-1, -1.7}, {1, -1.7}}, false},
      {"a reflex corner", {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {-1, 2}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Vector2D::ProperlyConvex(static_cast<LONG>(c.points.size()), Pointers(c.points).data()), c.convex);
  }
}

TEST_F(SegmentOrderingTest, OriginShiftAndCommonScale) {
  WKSPoint from[3] = {{10, 20}, {11, 22}, {13, 19}};
  WKSPoint to[3] = {{5, 5}, {7, 9}, {11, 3}};
  WKSPoint fromOrigin{}, toOrigin{};
  // The first point of each set becomes its origin and is subtracted in place, so from[2] turns
  // into (13 - 10, 19 - 20) = (3, -1). The saved origins are needed later to undo this.
  const WKSPoint& back = Vector2D::OriginShift(3, from, to, fromOrigin, toOrigin);
  EXPECT_EQ(&back, &toOrigin);
  EXPECT_POINT_EQ(fromOrigin, 10, 20);
  EXPECT_POINT_EQ(toOrigin, 5, 5);
  EXPECT_POINT_EQ(from[0], 0, 0);
  EXPECT_POINT_EQ(from[2], 3, -1);
  EXPECT_POINT_EQ(to[1], 2, 4);
  // The factor is measured from the origin, so both sets must be shifted first. Here (1, 2) goes
  // to (2, 4) and (3, -1) to (6, -2), a common factor of 2.
  EXPECT_EQ(Vector2D::OriginTest(3, from, to), 2);
  Vector2D::OriginUnshift(3, from, to, fromOrigin, toOrigin);
  EXPECT_POINT_EQ(from[1], 11, 22);
  EXPECT_POINT_EQ(to[2], 11, 3);

  const WKSPoint same[3] = {{0, 0}, {1, 2}, {3, -1}};
  // Against same the ratios are 2, 2, 2 and then -1 / -1 = 1, so no single factor fits and the
  // answer is 0.
  const WKSPoint sheared[3] = {{0, 0}, {2, 4}, {6, -1}};
  const WKSPoint zeros[3] = {{0, 0}, {0, 0}, {0, 0}};
  const WKSPoint halfZero[3] = {{0, 0}, {0, 2}, {6, -2}};
  EXPECT_EQ(Vector2D::OriginTest(3, same, same), 1);
  EXPECT_EQ(Vector2D::OriginTest(3, same, sheared), 0);
  EXPECT_EQ(Vector2D::OriginTest(3, zeros, same), 0);
  EXPECT_EQ(Vector2D::OriginTest(3, same, halfZero), 0);  // a zero where the other has none
  EXPECT_EQ(Vector2D::OriginTest(1, same, sheared), 1);   // nothing but the origin
}

}  // namespace
