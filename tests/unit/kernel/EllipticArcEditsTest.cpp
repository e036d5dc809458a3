#include <gtest/gtest.h>

#include <cmath>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/circulararc.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;

class EllipticArcEditsTest : public KernelTest {};

double Sweep(const EllipticArcImpl& arc) {
  arc.UpdateVs();
  return arc.m_centralV;
}

// The unit tangent at a fraction of the arc, in the direction of travel.
WKSPoint TangentAt(const EllipticArcImpl& arc, double fraction) {
  WKSPoint p, d;
  arc.QueryTangent(false, 0, fraction, true, p, d);
  return d;
}

TEST_F(EllipticArcEditsTest, TwoPointsInAnEnvelope) {
  SetTolerance(1e-9);
  struct Case {
    WKSPoint from, to;
    WKSEnvelope box;
    LONG orientation;
    WKSPoint center;
    double a, b, sweep;
  } cases[] = {
      // Both on the inscribed ellipse at once.
      {{0, 1}, {4, 1}, {0, 0, 4, 2}, kovaArcCounterClockwise, {2, 1}, 2, 1, kPi},
      {{1, 4}, {2, 2}, {0, 0, 2, 4}, kovaArcClockwise, {1, 2}, 2, 1, -kPi / 2},
      // The box is twice too small: the ellipse is scaled to reach both points.
      {{4, 0}, {0, 2}, {-2, -1, 2, 1}, kovaArcCounterClockwise, {0, 0}, 4, 2, kPi / 2},
  };
  for (const Case& c : cases) {
    EllipticArcImpl arc;
    ASSERT_EQ(arc.Construct2PointsEnvelope(c.from, c.to, c.box, c.orientation), EllipticArcImpl::c_Built);
    arc.UpdateAxesClassic();
    EXPECT_POINT_NEAR(arc.m_center, c.center.X, c.center.Y, 1e-12);
    EXPECT_NEAR(arc.m_semiMajor, c.a, 1e-12);
    EXPECT_NEAR(arc.m_semiMinor, c.b, 1e-12);
    EXPECT_NEAR(std::sin(2 * arc.m_rotation), 0, 1e-15);  // axis-parallel
    EXPECT_NEAR(Sweep(arc), c.sweep, 1e-12);
    EXPECT_TRUE(arc.SafetyCheck());
  }
  // One point: the whole ellipse through it with the box's proportions.
  EllipticArcImpl closed;
  ASSERT_EQ(closed.Construct2PointsEnvelope({3, 1}, {3, 1}, {0, 0, 4, 2}, kovaArcCounterClockwise),
            EllipticArcImpl::c_Built);
  EXPECT_TRUE(closed.IsClosed());
  EXPECT_NEAR(closed.m_axisRatio, 0.5, 1e-15);
  EXPECT_TRUE(closed.IsCenterValid());
  // No spread across the axis: the line arc between the points.
  EllipticArcImpl flat;
  ASSERT_EQ(flat.Construct2PointsEnvelope({0, 5}, {3, 5}, {0, 0, 4, 2}, kovaArcCounterClockwise),
            EllipticArcImpl::c_Built);
  EXPECT_TRUE(flat.IsLine());
}

TEST_F(EllipticArcEditsTest, RefusalsChangeNothing) {
  SetTolerance(1e-9);
  const EllipticArcImpl before = ArcByV({1, 1}, 2, 0.5, 0.3, 0.1, 1.0);
  EllipticArcImpl arc = before;
  EXPECT_EQ(arc.Construct2PointsEnvelope({kNone, 0}, {1, 1}, {0, 0, 4, 2}, 1), EllipticArcImpl::c_InvalidArgument);
  EXPECT_EQ(arc.Construct2PointsEnvelope({0, 0}, {1, 1}, {4, 0, 0, 2}, 1), EllipticArcImpl::c_InvalidArgument);
  EXPECT_FALSE(arc.ConstructPointEnvelope({0, 0}, {0, 0, kNone, 2}, true));
  EXPECT_FALSE(arc.UpdateCenterFromEndpoints({0, 0}, {kNone, 0}, false));
  EXPECT_FALSE(arc.UpdateCenterKeepTangent({kNone, 0}, true));
  EXPECT_FALSE(arc.UpdateCenterKeepAxes({0, 0}, true));
  EXPECT_EQ(arc.m_flags, before.m_flags);
  EXPECT_POINT_EQ(arc.m_from, before.m_from.X, before.m_from.Y);
  EXPECT_POINT_EQ(arc.m_center, before.m_center.X, before.m_center.Y);
  // Without a tolerance nothing lies on an ellipse: the corrections run out and nothing changes.
  SetTolerance(kNone);
  EXPECT_EQ(arc.Construct2PointsEnvelope({0.3, 0.1}, {3.7, 1.9}, {0, 0, 4, 2}, 1), EllipticArcImpl::c_CenterMisfit);
  EXPECT_EQ(arc.m_flags, before.m_flags);
  SetTolerance(0);
  arc.Construct2PointsEnvelope({0.3, 0.1}, {3.7, 1.9}, {0, 0, 4, 2}, 1);  // ends
}

TEST_F(EllipticArcEditsTest, PointEnvelope) {
  SetTolerance(1e-6);
  {
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.ConstructPointEnvelope({3, 4}, {0, 0, 1e-7, 1e-7}, false));
    EXPECT_TRUE(arc.IsPoint());
  }
  {
    // Only the width within the tolerance: a closed line arc through the point.
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.ConstructPointEnvelope({0, 3}, {0, 0, 1e-7, 4}, true));
    EXPECT_TRUE(arc.IsLine());
    EXPECT_TRUE(arc.IsClosed());
    EXPECT_TRUE(arc.IsCCW());
    EXPECT_POINT_EQ(arc.m_from, 0, 3);
  }
  {
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.ConstructPointEnvelope({4, 1}, {0, 0, 4, 2}, true));
    EXPECT_TRUE(arc.IsClosed());
    EXPECT_TRUE(arc.IsCenterValid());
    EXPECT_POINT_EQ(arc.m_center, 2, 1);
    EXPECT_NEAR(arc.m_semiMajor, 2, 1e-12);
    EXPECT_NEAR(Sweep(arc), 2 * kPi, 0);
  }
}

TEST_F(EllipticArcEditsTest, EndPointsRefitOrShift) {
  SetTolerance(1e-9);
  {
    // Twice the ends: twice the ellipse, in its own rotated frame.
    const double rot = 0.6;
    EllipticArcImpl arc = ArcByV({1, 1}, 2, 0.5, rot, 0, kPi / 2);
    const WKSPoint from = EllipsePoint({1, 1}, 4, 2, rot, 0), to = EllipsePoint({1, 1}, 4, 2, rot, kPi / 2);
    ASSERT_TRUE(arc.UpdateCenterFromEndpoints(from, to, false));
    arc.UpdateAxesClassic();
    EXPECT_POINT_NEAR(arc.m_center, 1, 1, 1e-9);
    EXPECT_NEAR(arc.m_semiMajor, 4, 1e-9);
    EXPECT_NEAR(arc.m_semiMinor, 2, 1e-9);
    EXPECT_NEAR(Sweep(arc), kPi / 2, 1e-9);
  }
  {
    // A closed arc is moved so that it starts at the new from point; to is ignored.
    EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, 2 * kPi);
    ASSERT_TRUE(arc.UpdateCenterFromEndpoints({5, 1}, {9, 9}, true));
    EXPECT_POINT_NEAR(arc.m_center, 3, 1, 1e-12);
    EXPECT_POINT_EQ(arc.m_from, 5, 1);
    EXPECT_POINT_EQ(arc.m_to, 5, 1);
    EXPECT_TRUE(arc.IsCenterValid());
  }
}

TEST_F(EllipticArcEditsTest, KeepTangentMovesOneEnd) {
  SetTolerance(1e-9);
  const EllipticArcImpl base = ArcByV({0, 0}, 2, 0.5, 0.4, 0.3, 1.5);
  {
    // A point on the ellipse: only the end moves.
    EllipticArcImpl arc = base;
    const WKSPoint p = EllipsePoint({0, 0}, 2, 1, 0.4, 2.5);
    ASSERT_TRUE(arc.UpdateCenterKeepTangent(p, false));
    EXPECT_POINT_EQ(arc.m_to, p.X, p.Y);
    EXPECT_POINT_EQ(arc.m_center, 0, 0);
    EXPECT_NEAR(Sweep(arc), 2.2, 1e-12);
  }
  {
    // The to point onto the from point: the whole ellipse.
    EllipticArcImpl arc = base;
    ASSERT_TRUE(arc.UpdateCenterKeepTangent(base.m_from, false));
    EXPECT_TRUE(arc.IsClosed());
  }
  for (bool isFrom : {false, true}) {
    // Off the ellipse: the other end and its tangent stay.
    EllipticArcImpl arc = base;
    const WKSPoint tangent = TangentAt(base, isFrom ? 1 : 0);
    const WKSPoint fixed = isFrom ? base.m_to : base.m_from;
    const WKSPoint p{0.2, 2.5};
    ASSERT_TRUE(arc.UpdateCenterKeepTangent(p, isFrom)) << isFrom;
    EXPECT_POINT_EQ(isFrom ? arc.m_from : arc.m_to, p.X, p.Y);
    EXPECT_POINT_EQ(isFrom ? arc.m_to : arc.m_from, fixed.X, fixed.Y);
    EXPECT_TRUE(arc.IsCenterValid());
    const WKSPoint now = TangentAt(arc, isFrom ? 1 : 0);
    EXPECT_NEAR(now.X * tangent.Y - now.Y * tangent.X, 0, 1e-6) << isFrom;
  }
}

TEST_F(EllipticArcEditsTest, KeepTangentBendsALineArc) {
  SetTolerance(1e-9);
  struct Case {
    WKSPoint from, to, point;
    WKSPoint tangent;  // at the fixed from point, up to its sign
  } cases[] = {
      // From (1, 0) inside the collapsed ellipse of the segment (-2, 0)-(2, 0): along it.
      {{1, 0}, {-2, 0}, {3, 2}, {1, 0}},
      // From the vertex (2, 0): across it.
      {{2, 0}, {-2, 0}, {-1, 3}, {0, 1}},
  };
  for (const Case& c : cases) {
    EllipticArcImpl arc;
    ASSERT_EQ(arc.PutCoords(false, {0, 0}, c.from, c.to, 0, 0, kovaArcCounterClockwise, false),
              EllipticArcImpl::c_Built);
    ASSERT_TRUE(arc.UpdateCenterKeepTangent(c.point, false));
    EXPECT_FALSE(arc.IsLine());
    EXPECT_POINT_EQ(arc.m_to, c.point.X, c.point.Y);
    EXPECT_NEAR(std::fabs(Sweep(arc)), kPi / 2, 1e-9);
    const WKSPoint t = TangentAt(arc, 0);
    EXPECT_NEAR(t.X * c.tangent.Y - t.Y * c.tangent.X, 0, 1e-9);
  }
}

}  // namespace
