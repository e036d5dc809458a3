#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

class ArcEndpointMoveTest : public KernelTest {};

// Counter-clockwise quarter circle of radius s about the origin, from (s, 0) to (0, s).
ArcImpl Quarter(double s) { return ArcImpl({0, 0}, {s, 0}, {0, s}, true, true); }

// The unit direction of travel at an end (ratio 0 or 1).
WKSPoint Heading(ArcImpl& arc, double ratio) {
  WKSPoint from, to;
  arc.QueryTangent(0, ratio, true, 1, &from, &to);
  return {to.X - from.X, to.Y - from.Y};
}

}  // namespace

TEST_F(ArcEndpointMoveTest, TheNewCenterLiesOnTheNormalAtTheFixedEndAndOnTheBisector) {
  struct Case {
    const char* name;
    bool fromEnd;
    WKSPoint p;
    WKSPoint center;  // in units of the radius
    bool ccw;
    double sweep;
  } cases[] = {
      {"to onto the far end of the diameter", false, {-1, 0}, {0, 0}, true, kPi},
      {"to across the tangent line flips the turn", false, {2, 1}, {2, 0}, false, -kPi / 2},
      {"to inside the circle", false, {0, 0.5}, {0.375, 0}, true, kPi - std::atan2(0.5, 0.375)},
      {"from onto the far end", true, {0, -1}, {0, 0}, true, kPi},
      {"from across the tangent line", true, {-1, 2}, {0, 2}, false, -1.5 * kPi},
  };
  for (double s : {1.0, 1e9, 1e-9}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << ", radius " << s);
      ArcImpl arc = Quarter(s);
      const double fixedRatio = k.fromEnd ? 1 : 0;
      const WKSPoint before = Heading(arc, fixedRatio);
      const WKSPoint fixed = k.fromEnd ? arc.m_to : arc.m_from;
      const WKSPoint p{k.p.X * s, k.p.Y * s};
      arc.UpdateCenterKeepTangent(p, k.fromEnd);
      ASSERT_FALSE(arc.IsLine() || arc.IsEmpty());
      EXPECT_POINT_EQ(k.fromEnd ? arc.m_from : arc.m_to, p.X, p.Y);
      EXPECT_POINT_EQ(k.fromEnd ? arc.m_to : arc.m_from, fixed.X, fixed.Y);
      EXPECT_POINT_NEAR(arc.m_center, k.center.X * s, k.center.Y * s, 1e-15 * s);
      EXPECT_EQ(arc.IsCCW(), k.ccw);
      arc.UpdateAngles();
      EXPECT_NEAR(arc.m_centralAngle, k.sweep, 1e-14);
      const WKSPoint after = Heading(arc, fixedRatio);
      EXPECT_POINT_NEAR(after, before.X, before.Y, 1e-15);
    }
  }
}

TEST_F(ArcEndpointMoveTest, AMoveOntoTheTangentLineGivesALineArc) {
  for (double s : {1.0, 1e9, 1e-9}) {
    ArcImpl arc = Quarter(s);
    arc.m_interior = {std::sqrt(0.5) * s, std::sqrt(0.5) * s};
    arc.m_flags |= ArcImpl::FlagInterior;
    arc.UpdateCenterKeepTangent({s, -2 * s}, false);
    EXPECT_TRUE(arc.IsLine()) << s;
    EXPECT_FALSE(arc.m_flags & ArcImpl::FlagInterior) << s;
    EXPECT_POINT_EQ(arc.m_from, s, 0);
    EXPECT_POINT_EQ(arc.m_to, s, -2 * s);
  }
}

TEST_F(ArcEndpointMoveTest, AMoveOntoTheFixedEndClosesTheArcOnItsCircle) {
  SetTolerance(1e-6);
  ArcImpl arc = Quarter(1);
  arc.UpdateAngles();
  arc.UpdateCenterKeepTangent({1 + 5e-7, 0}, false);
  EXPECT_POINT_EQ(arc.m_to, 1, 0);
  EXPECT_POINT_EQ(arc.m_from, 1, 0);
  EXPECT_POINT_EQ(arc.m_center, 0, 0);
  EXPECT_FALSE(arc.m_flags & ArcImpl::FlagAnglesCached);
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);
  // Just beyond the tolerance the arc opens again: a sliver of radius 2e-6 whose tangent holds.
  ArcImpl open = Quarter(1);
  open.UpdateCenterKeepTangent({1 - 2e-6, 2e-6}, false);
  ASSERT_FALSE(open.IsLine());
  EXPECT_POINT_NEAR(open.m_center, 1 - 2e-6, 0, 1e-15);
  EXPECT_POINT_NEAR(Heading(open, 0), 0, 1, 1e-15);
  // Within the tolerance of the tangent line it is the straight segment.
  ArcImpl straight = Quarter(1);
  straight.UpdateCenterKeepTangent({1 - 5e-7, 2}, false);
  EXPECT_TRUE(straight.IsLine());
}

TEST_F(ArcEndpointMoveTest, ALineArcStaysOnItsLineOrBendsAwayFromItAtTheFixedEnd) {
  struct Case {
    bool fromEnd;
    WKSPoint p;
    bool line;
    WKSPoint center;
    bool ccw;
  } cases[] = {
      {false, {3, 0}, true, {}, false},
      {true, {-1, 0}, true, {}, false},
      {false, {2, 2}, false, {0, 2}, true},    // left of travel: counter-clockwise
      {false, {2, -2}, false, {0, -2}, false},  // right: clockwise
      {true, {0, 2}, false, {2, 2}, true},
      {true, {0, -2}, false, {2, -2}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.fromEnd << " " << k.p.X << " " << k.p.Y);
    ArcImpl arc;
    arc.ConstructEndPointsCentralAngle({0, 0}, {2, 0}, true, 0);
    ASSERT_TRUE(arc.IsLine());
    arc.UpdateCenterKeepTangent(k.p, k.fromEnd);
    EXPECT_EQ(arc.IsLine(), k.line);
    EXPECT_POINT_EQ(k.fromEnd ? arc.m_from : arc.m_to, k.p.X, k.p.Y);
    if (k.line) continue;
    EXPECT_POINT_NEAR(arc.m_center, k.center.X, k.center.Y, 1e-15);
    EXPECT_EQ(arc.IsCCW(), k.ccw);
    EXPECT_POINT_NEAR(Heading(arc, k.fromEnd ? 1 : 0), 1, 0, 1e-15);  // the old line's direction
  }
}

TEST_F(ArcEndpointMoveTest, ClosedArcsOpen) {
  // A full circle keeps its radius when the new point lies inside it, else takes the mean.
  struct Case {
    WKSPoint p;
    double radius;
  } circles[] = {{{0, 0.5}, 1}, {{3, 0}, 2}};
  for (const Case& k : circles) {
    ArcImpl circle;
    circle.ConstructCircle({0, 0}, {1, 0}, true);
    circle.UpdateCenterKeepTangent(k.p, false);
    EXPECT_FALSE(circle.IsEmpty() || circle.IsLine());
    circle.UpdateRadius();
    EXPECT_DOUBLE_EQ(circle.m_radius, k.radius);
    EXPECT_POINT_EQ(circle.m_to, k.p.X, k.p.Y);
    EXPECT_NEAR(std::hypot(circle.m_center.X - 1, circle.m_center.Y), k.radius, 1e-15);
  }

  // A point circle opens into the half circle on the chord to the new point.
  ArcImpl pointCircle;
  pointCircle.ConstructPointCircle({0, 0}, true);
  pointCircle.UpdateCenterKeepTangent({2, 0}, false);
  EXPECT_FALSE(pointCircle.IsPoint());
  EXPECT_POINT_NEAR(pointCircle.m_center, 1, 0, 1e-15);

  // A collapsed arc kept as a point remembers its heading at its to end (angle 1, turning
  // left) and opens on a unit circle that carries it.
  ArcImpl point;
  point.PutCoordsByAngle({3, 3}, 0, 1, 0);
  point.UpdateCenterKeepTangent({2, 2}, true);  // the to end stays, at angle 1
  EXPECT_FALSE(point.IsPoint() || point.IsLine());
  const WKSPoint fixedHeading{-std::sin(1.0), std::cos(1.0)};
  EXPECT_POINT_NEAR(Heading(point, 1), fixedHeading.X, fixedHeading.Y, 1e-15);
  EXPECT_POINT_EQ(point.m_from, 2, 2);

  // Within the tolerance of the fixed end a full circle just follows the point, a point arc
  // keeps its center on it.
  SetTolerance(1e-6);
  ArcImpl near;
  near.ConstructCircle({0, 0}, {1, 0}, false);
  near.UpdateCenterKeepTangent({1, 5e-7}, false);
  EXPECT_POINT_EQ(near.m_from, 1, 5e-7);
  EXPECT_POINT_EQ(near.m_to, 1, 5e-7);
  near.UpdateAngles();
  EXPECT_EQ(near.m_centralAngle, -(kPi + kPi));
  ArcImpl nearPoint;
  nearPoint.ConstructPointCircle({1, 1}, true);
  nearPoint.UpdateCenterKeepTangent({1, 1 + 5e-7}, true);
  EXPECT_TRUE(nearPoint.IsPoint());
  EXPECT_POINT_EQ(nearPoint.m_center, 1, 1 + 5e-7);
}

TEST_F(ArcEndpointMoveTest, TheInteriorPointFollowsOntoTheArcOrIsDropped) {
  ArcImpl arc = Quarter(1);
  arc.m_interior = {std::sqrt(0.5), std::sqrt(0.5)};
  arc.m_flags |= ArcImpl::FlagInterior;
  arc.UpdateCenterKeepTangent({-1, 0}, false);  // the upper half circle: still between the ends
  EXPECT_TRUE(arc.m_flags & ArcImpl::FlagInterior);
  EXPECT_POINT_NEAR(arc.m_interior, std::sqrt(0.5), std::sqrt(0.5), 1e-15);

  arc = Quarter(1);
  arc.m_interior = {std::sqrt(0.5), std::sqrt(0.5)};
  arc.m_flags |= ArcImpl::FlagInterior;
  arc.UpdateCenterKeepTangent({0.9, 0.1}, false);  // a short arc that ends below the old interior
  EXPECT_FALSE(arc.m_flags & ArcImpl::FlagInterior);
}

TEST_F(ArcEndpointMoveTest, NoMoveChangesNothingAndNoNumberEmpties) {
  ArcImpl arc = Quarter(1);
  arc.UpdateAngles();
  ArcImpl before = arc;
  arc.UpdateCenterKeepTangent({0, 1}, false);
  arc.UpdateCenterKeepTangent({1, 0}, true);
  EXPECT_EQ(std::memcmp(&arc, &before, sizeof arc), 0);
  EXPECT_TRUE(std::isnan(m_globals->xyTolerance));  // the scope put no tolerance behind
  EXPECT_FALSE(m_globals->xyToleranceSet);

  arc.UpdateCenterKeepTangent({vxtest::kernel::kNone, 0}, false);
  EXPECT_TRUE(arc.IsEmpty());
}
