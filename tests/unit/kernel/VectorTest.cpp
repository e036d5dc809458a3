// Point-on-line operations and constructions of the planar kernel, with closed-form answers.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "KernelFixture.h"

using KOVA::DeleteGlobals;
using KOVA::GetGlobals;
using KOVA::NumericConstants;
using KOVA::ThreadGlobals;

using KOVA::Vector2D;
using vxtest::kernel::IsEmptyPoint;
using vxtest::kernel::kNone;

namespace {

constexpr double kPi = NumericConstants::Pi;

class Vector2DTest : public vxtest::kernel::KernelTest {};

// The kernel gets asRatio true for these rows, so t is a fraction of the way from a to b.
// distanceSquared runs from p to the nearest point actually chosen: p (-1, 1) beside (0, 0)-(2, 0)
// gives 2 when held at a, but 1 with t = -0.5 when the line may extend. Extension bits 1 and 2
// open the line before a, 4 and 8 open it past b.
struct NearestCase {
  const char* name;
  double tolerance;
  ULONG extension;
  WKSPoint p, a, b;
  WKSPoint nearest;
  double t, distanceSquared;
  bool right;
};

TEST_F(Vector2DTest, QueryPointAndDistanceChoosesAndSnapsTheNearestPoint) {
  // Doubles near 1e15 are 0.125 apart, so these coordinates are exact, but their squares near 1e30
  // would swallow a distance of 5. The row holds only if the kernel subtracts the coordinates
  // before it multiplies.
  const double big = 1e15;
  const NearestCase cases[] = {
      {"degenerate line", kNone, 0, {4, 5}, {1, 1}, {1, 1}, {1, 1}, 0, 25, false},
      {"before a, no extension", kNone, 0, {-1, 1}, {0, 0}, {2, 0}, {0, 0}, 0, 2, false},
      {"before a, extended", kNone, 1, {-1, 1}, {0, 0}, {2, 0}, {-1, 0}, -0.5, 1, false},
      {"interior, right side", kNone, 0, {1, -3}, {0, 0}, {2, 0}, {1, 0}, 0.5, 9, true},
      {"on the line is not right", kNone, 0, {1, 0}, {0, 0}, {2, 0}, {1, 0}, 0.5, 0, false},
      {"1e-12 beyond b, no extension", kNone, 0, {1 + 1e-12, 0}, {0, 0}, {1, 0}, {1, 0}, 1, 1e-24, false},
      {"1e-12 beyond b, extended, snapped by the tolerance", 1e-9, 12, {1 + 1e-12, 0}, {0, 0}, {1, 0}, {1, 0}, 1,
       1e-24, false},
      {"huge coordinates", kNone, 0, {big + 1, big + 5}, {big, big}, {big + 2, big}, {big + 1, big}, 0.5, 25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every row, kNone included, so that a tolerance from the row before can't leak into
    // this one.
    SetTolerance(c.tolerance);
    WKSPoint n{};
    double dSq = -1, t = -1;
    // The outputs start at values the row doesn't expect, so a call that leaves one of them
    // unwritten fails.
    bool right = !c.right;
    Vector2D::QueryPointAndDistance(c.extension, c.p, c.a, c.b, true, &n, &dSq, &t, &right);
    EXPECT_POINT_EQ(n, c.nearest.X, c.nearest.Y);
    EXPECT_EQ(t, c.t);
    // 1 + 1e-12 isn't exact in a double: less 1 it is about 1.00009e-12, whose square misses 1e-24
    // by about 1.8e-28. The margin of 1e-27 covers that, and for results such as 25 it is too
    // small to allow any error at all.
    EXPECT_NEAR(dSq, c.distanceSquared, 1e-27);
    EXPECT_EQ(right, c.right);
  }
}

// The counterpart of the snapped row above: the same point 1e-12 past b, with extension 12 (4 +
// 8), but no tolerance set, so t must stay above 1.
TEST_F(Vector2DTest, QueryPointAndDistanceWithoutToleranceKeepsAPointJustBeyondTheEnd) {
  double t = 0, along = 0;
  Vector2D::QueryPointAndDistance(12, {1 + 1e-12, 0}, {0, 0}, {1, 0}, true, nullptr, nullptr, &t, nullptr);
  EXPECT_GT(t, 1);
  // Distance along, and every output may be null.
  Vector2D::QueryPointAndDistance(0, {1, 7}, {0, 0}, {4, 0}, false, nullptr, nullptr, &along, nullptr);
  // With asRatio false the result is a length: 1 unit along a line of length 4, not 0.25.
  EXPECT_EQ(along, 1);
}

// value is a fraction of a-b when asRatio is true, otherwise a length measured from a; negative
// values lie before a.
struct AtCase {
  const char* name;
  WKSPoint a, b;
  ULONG extension;
  double value;
  bool asRatio;
  WKSPoint expected;  // NaN: empty
};

// A length has to be divided by that of the line: 2.5 on the 3-4-5 line is 0.5, hence (1.5, 2). On
// a zero-length line that is impossible, so the answer is the empty point, except for length 0,
// which is a itself.
TEST_F(Vector2DTest, QueryPointClampsSnapsAndRefusesDegenerateDistances) {
  const AtCase cases[] = {
      {"ratio just short of 1 gives b exactly", {0, 0}, {3, 7}, 0, 1 - 5e-11, true, {3, 7}},
      {"ratio", {0, 0}, {2, 0}, 0, 0.25, true, {0.5, 0}},
      {"ratio beyond, no extension", {0, 0}, {2, 0}, 0, 1.5, true, {2, 0}},
      {"ratio beyond, extended", {0, 0}, {2, 0}, 4, 1.5, true, {3, 0}},
      {"distance on a zero-length line", {1, 1}, {1, 1}, 0, 1, false, {kNone, kNone}},
      {"distance 0 gives a", {1, 1}, {1, 1}, 0, 0, false, {1, 1}},
      {"negative distance, no extension", {0, 0}, {2, 0}, 0, -1, false, {0, 0}},
      {"negative distance, extended", {0, 0}, {2, 0}, 2, -1, false, {-1, 0}},
      {"distance beyond, no extension", {0, 0}, {2, 0}, 0, 3, false, {2, 0}},
      {"distance beyond, extended", {0, 0}, {2, 0}, 8, 3, false, {3, 0}},
      {"distance along a 3-4-5 line", {0, 0}, {3, 4}, 0, 2.5, false, {1.5, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WKSPoint p = Vector2D::QueryPoint(c.a, c.b, c.extension, c.value, c.asRatio);
    // NaN equals nothing, itself included, so an empty result needs its own check; the rows set
    // both coordinates to kNone, so testing X is enough.
    if (std::isnan(c.expected.X)) {
      EXPECT_TRUE(IsEmptyPoint(p));
    } else {
      EXPECT_POINT_EQ(p, c.expected.X, c.expected.Y);
    }
  }
}

struct SnapCase {
  const char* name;
  double tolerance;  // NaN: none in force
  WKSPoint a, b;
  double value;
  bool asRatio;
  WKSPoint expected;
};

// A point near an end becomes that end only within the tolerance in force: the ratio alone
// would carry a long segment's points across far more than the tolerance.
TEST_F(Vector2DTest, QueryPointSnapsToAnEndOnlyWithinTheTolerance) {
  // At this length a ratio of 2e-11 is 2e7 units. The rows pin that a snap needs both tests to
  // pass when a tolerance is in force: 2e7 units fails the tolerance of 1e-3, and 1e-4 of a unit
  // line passes the tolerance but fails the ratio. With no tolerance the ratio decides alone, and
  // the same 2e7 units collapse onto a.
  const double far = 1e18;
  const SnapCase cases[] = {
      {"far segment, ratio near a", 1e-3, {0, 0}, {far, 0}, 2e-11, true, {2e7, 0}},
      {"far segment, ratio near b", 1e-3, {0, 0}, {far, 0}, 1 - 2e-11, true, {far - 2e7, 0}},
      {"far segment, distance near a", 1e-3, {0, 0}, {far, 0}, 2e7, false, {2e7, 0}},
      {"within the tolerance and the ratio: b", 1e-9, {0, 0}, {3, 7}, 1 - 5e-11, true, {3, 7}},
      {"within the ratio, beyond a tolerance of 0", 0, {0, 0}, {1, 0}, 1e-11, true, {1e-11, 0}},
      {"within the tolerance, beyond the ratio", 1e-3, {0, 0}, {1, 0}, 1e-4, true, {1e-4, 0}},
      {"no tolerance: the ratio alone", kNone, {0, 0}, {far, 0}, 2e-11, true, {0, 0}},
  };
  // Rounding of t (b - a) aside: an end is exact, anything else keeps its own place.
  auto expectAt = [](const WKSPoint& p, const WKSPoint& e) {
    // The margin scales with the expected value: 1000 units at 1e18, far less than the 2e7 that a
    // wrong snap would move the point, and zero where 0 is expected.
    EXPECT_NEAR(p.X, e.X, 1e-15 * std::fabs(e.X));
    EXPECT_NEAR(p.Y, e.Y, 1e-15 * std::fabs(e.Y));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    expectAt(Vector2D::QueryPoint(c.a, c.b, 0, c.value, c.asRatio), c.expected);
    // The form that takes the tolerance read once answers alike.
    expectAt(Vector2D::QueryPoint(Vector2D::ReadTolerance(), c.a, c.b, 0, c.value, c.asRatio), c.expected);
  }
}

struct TCase {
  const char* name;
  double tolerance;
  WKSPoint p, a, b;
  ULONG extension;
  double t;
};

// ReturnT doesn't project p: it divides along the axis on which the line is longer. For (5, 2)
// against (0, 0)-(1, 4) that is 2 / 4 = 0.5, where a projection would give 13 / 17. A line of no
// length, or one shorter than the tolerance, answers 0 instead of dividing by almost nothing.
TEST_F(Vector2DTest, ReturnTSnapsToTheEndsAndUsesTheDominantCoordinate) {
  const TCase cases[] = {
      {"beyond b, no extension", 1e-6, {3, 0}, {0, 0}, {2, 0}, 0, 1},
      {"beyond b, extended", 1e-6, {3, 0}, {0, 0}, {2, 0}, 4, 1.5},
      {"before a, extended", 1e-6, {-1, 0}, {0, 0}, {2, 0}, 1, -0.5},
      {"within tolerance of both ends: the tie goes to a", 1e-3, {0.75e-3, 0}, {0, 0}, {1.5e-3, 0}, 0, 0},
      {"within tolerance of b", 1e-3, {2 - 1e-4, 1e-4}, {0, 0}, {2, 0}, 0, 1},
      {"line shorter than the tolerance", 1e-3, {5, 5}, {0, 0}, {1e-4, 0}, 0, 0},
      {"dominant Y, p not projected", 1e-6, {5, 2}, {0, 0}, {1, 4}, 0, 0.5},
      {"degenerate line without a tolerance", kNone, {5, 2}, {1, 1}, {1, 1}, 15, 0},
      {"no tolerance: no snapping", kNone, {1e-12, 0}, {0, 0}, {1, 0}, 0, 1e-12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    EXPECT_EQ(Vector2D::ReturnT(c.p, c.a, c.b, c.extension), c.t);
  }
}

TEST_F(Vector2DTest, TangentAndNormalStartOnTheLineWithAnAbsoluteLength) {
  const WKSPoint a{0, 0}, b{4, 0};
  WKSPoint from{}, to{};
  // The last number is a length in map units, not a share of the line: from (2, 0) a length of 2
  // ends at (4, 0).
  Vector2D::QueryTangent(a, b, 0, 0.5, true, 2, &from, &to);
  EXPECT_POINT_EQ(from, 2, 0);
  EXPECT_POINT_EQ(to, 4, 0);
  Vector2D::QueryNormal(a, b, 0, 0.5, true, 2, &from, &to);
  EXPECT_POINT_EQ(from, 2, 0);
  EXPECT_POINT_EQ(to, 2, -2);  // a positive length points right
  // Here 1 is a length from a, and the negative normal length turns the result to the left side.
  Vector2D::QueryNormal(a, b, 0, 1, false, -2, &from, &to);
  EXPECT_POINT_EQ(from, 1, 0);
  EXPECT_POINT_EQ(to, 1, 2);
  // Past the end without extension the tangent starts at b; with it, beyond.
  Vector2D::QueryTangent(a, b, 0, 6, false, 1, &from, &to);
  EXPECT_POINT_EQ(from, 4, 0);
  Vector2D::QueryTangent(a, b, 8, 6, false, 1, &from, &to);
  EXPECT_POINT_EQ(from, 6, 0);
  EXPECT_POINT_EQ(to, 7, 0);
  // Diagonal: the normal is a quarter turn clockwise of the direction.
  Vector2D::QueryNormal({0, 0}, {1, 1}, 0, 0, true, std::sqrt(2.0), nullptr, &to);
  // A length of sqrt(2) along (1, -1) / sqrt(2) ends at (1, -1), up to the rounding of the root.
  EXPECT_POINT_NEAR(to, 1, -1, 1e-15);
  // A zero-length line has neither.
  Vector2D::QueryTangent({1, 1}, {1, 1}, 0, 0.5, true, 1, &from, &to);
  EXPECT_TRUE(IsEmptyPoint(from));
  EXPECT_TRUE(IsEmptyPoint(to));
  Vector2D::QueryNormal({1, 1}, {1, 1}, 0, 0.5, true, 1, &from, &to);
  EXPECT_TRUE(IsEmptyPoint(to));
}

// location is a sum of a side (1 on the line, 2 left, 4 right) and a position (8 within, 16 at a,
// 32 at b, 64 past b, 128 before a), with 256 for a degenerate line. Metric 2 is the straight
// distance, metric 0 is |dx| + |dy|.
struct LocationCase {
  const char* name;
  double tolerance;
  WKSPoint p, a, b;
  ULONG extension;
  LONG metric;
  LONG location;
  double distance;
};

// Being on the line within the tolerance sets bit 1 but doesn't flatten the distance: a point 1e-7
// from a still reports 1e-7. At an end the position is 16 or 32 without 8, unlike FindRelation
// below, which adds 8. Where an end is the nearest point the metric applies to that offset, so (3,
// 1) against b (2, 0) gives sqrt(2) or 2.
TEST_F(Vector2DTest, DistanceReportsSideAndPositionCodes) {
  const LocationCase cases[] = {
      {"on the line, within", 1e-6, {1, 0}, {0, 0}, {2, 0}, 0, 2, 1 + 8, 0},
      {"left, within", 1e-6, {1, 1}, {0, 0}, {2, 0}, 0, 2, 2 + 8, 1},
      {"right, within", 1e-6, {1, -1}, {0, 0}, {2, 0}, 0, 2, 4 + 8, 1},
      {"within tolerance of a: 16 alone", 1e-6, {1e-7, 0}, {0, 0}, {2, 0}, 0, 2, 1 + 16, 1e-7},
      {"before a, clamped to a", 1e-6, {-1, 1}, {0, 0}, {2, 0}, 0, 0, 2 + 16, 2},
      {"before a, extended", 1e-6, {-1, 1}, {0, 0}, {2, 0}, 1, 2, 2 + 128, 1},
      {"beyond b, extended", 1e-6, {3, -1}, {0, 0}, {2, 0}, 4, 2, 4 + 64, 1},
      {"at b", 1e-6, {3, 1}, {0, 0}, {2, 0}, 0, 2, 2 + 32, std::sqrt(2.0)},
      {"L1 metric", 1e-6, {3, 1}, {0, 0}, {2, 0}, 0, 0, 2 + 32, 2},
      {"degenerate line, point on it", 1e-6, {1, 1}, {1, 1}, {1, 1}, 0, 2, 257, 0},
      {"degenerate line, point off it", 1e-6, {1, 2}, {1, 1}, {1, 1}, 0, 2, 256, 1},
      {"no tolerance: only an exact hit is on the line", kNone, {1, 1e-100}, {0, 0}, {2, 0}, 0, 2, 2 + 8, 1e-100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    // -1 has every bit set, so an unwritten location can't match a row.
    LONG location = -1;
    // This comparison allows a few units in the last place rather than a fixed margin, so 1e-100
    // isn't mistaken for 0.
    EXPECT_DOUBLE_EQ(Vector2D::Distance(c.p, c.a, c.b, c.extension, c.metric, &location), c.distance);
    EXPECT_EQ(location, c.location);
  }
}

// query selects which bits are worked out, the side, the position or both. onLine true means the
// caller already knows that p is on the line.
struct RelationCase {
  const char* name;
  double tolerance;
  WKSPoint p, a, b;
  KOVA::RelationQueryEnum query;
  bool onLine;
  ULONG relation;
};

// onLine is taken at its word: (1, 5) is 5 units off the line and still gives 1 + 8. There is no
// extension argument, so points past the ends report 64 or 128 directly. The position depends only
// on the place along the line, which is why (0, 1) counts as at a. A degenerate line gives 256 + 8
// + 1 = 265 when p is found to be on it, but 257 when onLine is passed in.
TEST_F(Vector2DTest, FindRelationReportsSidePositionAndDegenerateLines) {
  const WKSPoint o{0, 0}, e{2, 0};
  const RelationCase cases[] = {
      {"degenerate line, p on it", 1e-6, {1, 1}, {1, 1}, {1, 1}, KOVA::RelationSideAndPosition, false, 265},
      {"degenerate line, p elsewhere", 1e-6, {2, 2}, {1, 1}, {1, 1}, KOVA::RelationSideAndPosition, false, 256},
      {"degenerate line, onLine given", 1e-6, {2, 2}, {1, 1}, {1, 1}, KOVA::RelationSideAndPosition, true, 257},
      {"within tolerance of a: 8 + 16", 1e-6, {1e-7, 0}, o, e, KOVA::RelationSideAndPosition, false, 1 + 8 + 16},
      {"within tolerance of b: 8 + 32", 1e-6, {2, -1e-7}, o, e, KOVA::RelationSideAndPosition, false, 1 + 8 + 32},
      {"before a, right", 1e-6, {-1, -1}, o, e, KOVA::RelationSideAndPosition, false, 4 + 128},
      {"position only", 1e-6, {3, 1}, o, e, KOVA::RelationPositionOnly, false, 64},
      {"side only", 1e-6, {3, 1}, o, e, KOVA::RelationSideOnly, false, 2},
      {"onLine skips the side", 1e-6, {1, 5}, o, e, KOVA::RelationSideAndPosition, true, 1 + 8},
      {"no tolerance: a point on the line is not on it", kNone, {1, 0}, o, e, KOVA::RelationSideOnly, false, 2},
      {"no tolerance: no snapping to a", kNone, {1e-12, 1}, o, e, KOVA::RelationSideAndPosition, false, 2 + 8},
      {"exactly at a snaps without tolerance", kNone, {0, 1}, o, e, KOVA::RelationPositionOnly, false, 8 + 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    EXPECT_EQ(Vector2D::FindRelation(c.p, c.a, c.b, c.query, c.onLine), c.relation);
  }
}

// With the last argument false the point moves toward the line from either side. With true a
// positive offset goes right whatever the side, so (1, -1) moves away to (1, -1.5). A point on the
// line has no side to come from and also goes right.
TEST_F(Vector2DTest, OffsetNormalFromPointMovesTowardTheLineUnlessTheSignIsKept) {
  SetTolerance(1e-6);
  const WKSPoint a{0, 0}, b{2, 0};
  EXPECT_POINT_EQ(Vector2D::OffsetNormalFromPoint(a, b, {1, 1}, 0.5, false), 1, 0.5);
  EXPECT_POINT_EQ(Vector2D::OffsetNormalFromPoint(a, b, {1, -1}, 0.5, false), 1, -0.5);
  EXPECT_POINT_EQ(Vector2D::OffsetNormalFromPoint(a, b, {1, -1}, 0.5, true), 1, -1.5);
  EXPECT_POINT_EQ(Vector2D::OffsetNormalFromPoint(a, b, {1, 0}, 0.5, false), 1, -0.5);
  // A degenerate line: toward its point, or the point itself.
  EXPECT_POINT_NEAR(Vector2D::OffsetNormalFromPoint({0, 0}, {0, 0}, {3, 4}, 1, false), 2.4, 3.2, 1e-15);
  // p coincides with the line's point, so there is no direction to move in and p comes back
  // unchanged.
  EXPECT_POINT_EQ(Vector2D::OffsetNormalFromPoint({0, 0}, {0, 0}, {0, 0}, 1, false), 0, 0);
}

// flag true asks for the smaller angle between the arms, false for the one swept counter-clockwise
// from a to b.
struct BisectorCase {
  const char* name;
  WKSPoint a, b;
  bool flag;
  double angleDegrees;  // direction of the result from the vertex at the origin
};

// With a at 0 degrees and b at -90, the counter-clockwise sweep is 270, so its bisector lies at
// 135; the smaller angle is 90 and its bisector lies at -45. The length of the arms has no
// influence, only their directions.
TEST_F(Vector2DTest, AngleBisectorLiesInTheChosenAngle) {
  const BisectorCase cases[] = {
      {"b 90 clockwise of a, swept angle", {1, 0}, {0, -1}, false, 135},
      {"b 90 clockwise of a, smaller angle", {1, 0}, {0, -1}, true, -45},
      {"b 90 counter-clockwise", {1, 0}, {0, 1}, false, 45},
      {"obtuse counter-clockwise", {1, 0}, {-1, 1}, false, 67.5},
      {"obtuse clockwise, smaller angle", {2, 0}, {-3, -3}, true, -67.5},
      {"obtuse clockwise, swept angle", {2, 0}, {-3, -3}, false, 112.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WKSPoint p = Vector2D::ConstructAngleBisector(c.a, {0, 0}, c.b, 2, c.flag);
    EXPECT_NEAR(std::hypot(p.X, p.Y), 2, 1e-14);
    EXPECT_NEAR(std::atan2(p.Y, p.X) * 180 / kPi, c.angleDegrees, 1e-12);
  }
  EXPECT_TRUE(IsEmptyPoint(Vector2D::ConstructAngleBisector({0, 0}, {0, 0}, {1, 0}, 1, true)));
  // Set after the rows so that they run without it. The arm of 0.4 is now shorter than the
  // tolerance and counts as having no direction, just like the zero-length arm above.
  SetTolerance(0.5);
  EXPECT_TRUE(IsEmptyPoint(Vector2D::ConstructAngleBisector({0.4, 0}, {0, 0}, {0, 3}, 1, true)));
}

// With false the segment starts at the midpoint and runs its full length to the right of a-b. With
// true it is centred there, half the length on each side, and ends on the left.
TEST_F(Vector2DTest, PerpendicularBisector) {
  WKSPoint from{}, to{};
  Vector2D::ConstructPerpBisector({0, 0}, {2, 0}, 2, false, &from, &to);
  EXPECT_POINT_EQ(from, 1, 0);
  EXPECT_POINT_EQ(to, 1, -2);
  Vector2D::ConstructPerpBisector({0, 0}, {2, 0}, 2, true, &from, &to);
  EXPECT_POINT_EQ(from, 1, -1);
  EXPECT_POINT_EQ(to, 1, 1);
  Vector2D::ConstructPerpBisector({0, 0}, {2, 0}, 2, true, nullptr, &to);
  EXPECT_POINT_EQ(to, 1, 1);
  // Coincident points have no bisector: empty points, not infinities.
  Vector2D::ConstructPerpBisector({3, 3}, {3, 3}, 2, false, &from, &to);
  EXPECT_TRUE(IsEmptyPoint(from));
  EXPECT_TRUE(IsEmptyPoint(to));

  // Coefficients of A x + B y + C = 0. The sign is normalised, so swapping the two points gives
  // the same line, but the size isn't: (1, 1) and (3, 5) keep A = 2 and B = 4, their coordinate
  // differences, so A x + B y + C isn't itself a distance.
  struct {
    WKSPoint a, b;
    double A, B, C;
  } lines[] = {
      {{1, 0}, {0, 0}, 1, 0, -0.5},
      {{0, 0}, {1, 0}, 1, 0, -0.5},   // A < 0 negates all three
      {{0, 0}, {0, 1}, 0, 1, -0.5},   // A = 0, B < 0 negates B and C
      {{1, 1}, {3, 5}, 2, 4, -16},    // midpoint (2, 3): 2*2 + 4*3 - 16 = 0
  };
  for (const auto& l : lines) {
    double A = 0, B = 0, C = 0;
    Vector2D::ConstructPerpBisector(l.a, l.b, &A, &B, &C);
    EXPECT_EQ(A, l.A);
    EXPECT_EQ(B, l.B);
    EXPECT_EQ(C, l.C);
  }
}

TEST_F(Vector2DTest, ReflectionDeflectionAndLineEquations) {
  SetTolerance(1e-9);
  struct {
    WKSPoint a, b, p, expected;
  } mirrors[] = {
      {{0, 0}, {2, 0}, {1, 1}, {1, -1}},
      {{0, 0}, {2, 0}, {1, -3}, {1, 3}},
      {{0, 0}, {2, 0}, {5, 0}, {5, 0}},
      {{0, 0}, {1, 1}, {1, 0}, {0, 1}},
      {{1, 1}, {1, 1}, {2, 3}, {0, -1}},  // through the point
  };
  // Copied by value because ConstructReflection overwrites the point it is given.
  for (auto m : mirrors) {
    Vector2D::ConstructReflection(m.a, m.b, m.p);
    EXPECT_POINT_NEAR(m.p, m.expected.X, m.expected.Y, 1e-15);
  }

  // The result starts from the first point and turns the direction to the second counter-clockwise
  // by the angle; the distance between the two doesn't matter. From (1, 1) heading up, a turn of
  // 45 degrees at length 2 moves by (-sqrt(2), sqrt(2)).
  EXPECT_POINT_NEAR(Vector2D::ConstructDeflection({0, 0}, {1, 0}, 2, kPi / 2), 0, 2, 1e-15);
  EXPECT_POINT_NEAR(Vector2D::ConstructDeflection({0, 0}, {1, 0}, 2, 0), 2, 0, 0);
  EXPECT_POINT_NEAR(Vector2D::ConstructDeflection({1, 1}, {1, 5}, 2, kPi / 4), 1 - std::sqrt(2.0),
                    1 + std::sqrt(2.0), 1e-15);
  EXPECT_TRUE(IsEmptyPoint(Vector2D::ConstructDeflection({1, 1}, {1, 1}, 2, 1)));

  WKSPoint x{7, 7};
  // The arguments are two lines as A, B, C: x - y = 0 and x + y - 2 = 0 meet at (1, 1). The return
  // value is the number of points found, and with 0 the output keeps its old value, so callers
  // must test it before they use x.
  EXPECT_EQ(Vector2D::ConstructIntersection(1, -1, 0, 1, 1, -2, &x), 1u);
  EXPECT_POINT_EQ(x, 1, 1);
  x = {7, 7};
  EXPECT_EQ(Vector2D::ConstructIntersection(1, 1, 0, 2, 2, -2, &x), 0u);  // parallel
  EXPECT_POINT_EQ(x, 7, 7);
}

// Without the last argument the angle is signed, and a half turn comes out as +pi. With true it is
// the counter-clockwise sweep, 3 pi / 2 for (0, -1); with false it is that sweep negated. Equal
// directions give 0, not a full turn.
TEST_F(Vector2DTest, AnglesAreSignedOrWrapped) {
  const WKSPoint v{0, 0}, a{1, 0};
  EXPECT_DOUBLE_EQ(Vector2D::Angle(a, v, {0, 1}), kPi / 2);
  EXPECT_DOUBLE_EQ(Vector2D::Angle(a, v, {0, -1}), -kPi / 2);
  EXPECT_DOUBLE_EQ(Vector2D::Angle(a, v, {-1, 0}), kPi);
  EXPECT_DOUBLE_EQ(Vector2D::Angle(a, v, {0, -1}, true), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(Vector2D::Angle(a, v, {0, 1}, false), -kPi / 2);
  EXPECT_DOUBLE_EQ(Vector2D::Angle(a, v, {0, -1}, false), -3 * kPi / 2);
  EXPECT_EQ(Vector2D::Angle(a, v, a, true), 0);
}

TEST_F(Vector2DTest, TriangleZEnvelope) {
  // The triangle starts at index 1, so the first point is a decoy: reading it would push every
  // maximum to 9.
  const WKSPointZ pts[4] = {{9, 9, 9}, {1, 5, -2}, {4, -1, 3}, {2, 2, 8}};
  KOVA::WKSTriangleZ t(pts, 1);
  WKSEnvelopeZ e{};
  t.QueryWKSEnvelopeZ(&e);
  EXPECT_EQ(e.XMin, 1);
  EXPECT_EQ(e.YMin, -1);
  EXPECT_EQ(e.ZMin, -2);
  EXPECT_EQ(e.XMax, 4);
  EXPECT_EQ(e.YMax, 5);
  EXPECT_EQ(e.ZMax, 8);
  t.QueryWKSEnvelopeZ(nullptr);
}

// The kernel reads the calling thread's tolerance: two threads with different tolerances get
// their own answers from the same call at the same time.
TEST_F(Vector2DTest, EachThreadReadsItsOwnTolerance) {
  auto run = [](double tolerance, ULONG* out) {
    ThreadGlobals* g = GetGlobals();
    g->xyTolerance = tolerance;
    // The value goes together with its flag, both in the globals of the thread that runs this.
    g->xyToleranceSet = true;
    ULONG r = 0;
    // The point lies 1e-4 off the line, inside one thread's tolerance of 1e-3 and outside the
    // other's 1e-6. Repeating the call gives the two threads time to overlap, so shared state
    // would have a chance to show.
    for (int i = 0; i < 2000; ++i) r = Vector2D::FindRelation({1, 1e-4}, {0, 0}, {2, 0}, KOVA::RelationSideOnly, false);
    *out = r;
    DeleteGlobals();  // no library entry here to do it at thread exit
  };
  ULONG coarse = 0, fine = 0;
  std::thread t1(run, 1e-3, &coarse), t2(run, 1e-6, &fine);
  // Both joins must come before the checks: they make the results written by the threads visible
  // here and keep the references to the two locals valid.
  t1.join();
  t2.join();
  EXPECT_EQ(coarse, KOVA::RelationOnLine);
  EXPECT_EQ(fine, KOVA::RelationLeft);
}

}  // namespace
