#include <gtest/gtest.h>

#include <cmath>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;

class EllipticArcConicTest : public KernelTest {};

struct Ellipse {
  WKSPoint center;
  double a, ratio, rotation;
};

// The half-turn ambiguity of an axis: the angle between two axes, in [0, pi / 2].
double AxisAngle(double r1, double r2) {
  const double d = std::fabs(std::remainder(r1 - r2, kPi));
  return d;
}

// Distance from the point to the arc's whole ellipse.
double OffEllipse(const EllipticArcImpl& arc, const WKSPoint& p) {
  double d2 = 0;
  arc.EmbeddedQueryPointAndDistance(false, &p, nullptr, &d2, nullptr);
  return std::sqrt(d2);
}

void ExpectEllipse(const EllipticArcImpl& arc, const Ellipse& e, double tol) {
  arc.UpdateAxesClassic();
  EXPECT_POINT_NEAR(arc.m_center, e.center.X, e.center.Y, tol);
  EXPECT_NEAR(arc.m_semiMajor, e.a, tol);
  EXPECT_NEAR(arc.m_semiMinor, e.a * e.ratio, tol);
  EXPECT_NEAR(AxisAngle(arc.m_rotation, e.rotation), 0, tol / e.a);
}

TEST_F(EllipticArcConicTest, FivePointsOnAKnownEllipseRecoverIt) {
  struct Case {
    Ellipse e;
    double vs[5];  // from, to, through, and two more
  } cases[] = {
      {{{0, 0}, 2, 0.5, 0.4}, {0.1, 2.0, 1.0, 3.5, 5.0}},
      {{{100, -50}, 10, 0.3, 2.2}, {4.0, 1.0, 5.5, 2.5, 3.2}},
      {{{-3, 7}, 1, 0.9, 1.0}, {0.0, 3.0, 1.5, 4.0, 5.5}},
      {{{5e3, 2e3}, 40, 0.6, 0.0}, {0.3, 2.8, 1.7, 4.1, 5.6}},
      {{{0, 1}, 3, 0.2, kPi / 2}, {5.9, 2.0, 0.9, 3.3, 4.4}},
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    WKSPoint points[5];
    for (int i = 0; i < 5; ++i) points[i] = EllipsePoint(c.e.center, c.e.a, c.e.a * c.e.ratio, c.e.rotation, c.vs[i]);
    EllipticArcImpl arc;
    EXPECT_EQ(arc.Construct5Points(false, 5, points), 0x1F) << c.e.a;
    ExpectEllipse(arc, c.e, 1e-6 * c.e.a);
    EXPECT_POINT_EQ(arc.m_from, points[0].X, points[0].Y);
    EXPECT_POINT_EQ(arc.m_to, points[1].X, points[1].Y);
    EXPECT_LE(arc.Distance(false, points[2]), 1e-6 * c.e.a);
    for (int i = 3; i < 5; ++i) EXPECT_LE(OffEllipse(arc, points[i]), 1e-6 * c.e.a);
    // The arc runs through the third point, not around the other way.
    arc.UpdateVs();
    const double dv = arc.DeltaVFromStart(arc.GetVAtPoint([&] {
      WKSPoint p = points[2];
      arc.TransformToEllipseStd(p);
      return p;
    }()));
    EXPECT_LE(std::fabs(dv), std::fabs(arc.m_centralV));
    EXPECT_TRUE(arc.SafetyCheck());
  }
}

TEST_F(EllipticArcConicTest, FourPointsGiveAnAxisParallelEllipse) {
  SetTolerance(1e-9);
  const Ellipse e{{2, -1}, 3, 0.5, 0};
  WKSPoint points[4];
  const double vs[4] = {0.2, 2.5, 1.3, 4.0};
  for (int i = 0; i < 4; ++i) points[i] = EllipsePoint(e.center, e.a, e.a * e.ratio, 0, vs[i]);
  EllipticArcImpl arc;
  EXPECT_EQ(arc.Construct5Points(false, 4, points), 0x800F);
  ExpectEllipse(arc, e, 1e-9);
}

TEST_F(EllipticArcConicTest, ScreeningDropsDuplicatesAndPointsInsideTheHull) {
  SetTolerance(1e-9);
  const Ellipse e{{0, 0}, 2, 0.5, 0};
  const double vs[5] = {0.1, 2.0, 1.0, 3.5, 5.0};
  WKSPoint points[5];
  for (int i = 0; i < 5; ++i) points[i] = EllipsePoint(e.center, e.a, 1, 0, vs[i]);
  {
    // Points 2 and 4 are one point: both marked, the fit goes through the four left.
    WKSPoint p[5] = {points[0], points[1], points[2], points[3], points[2]};
    EllipticArcImpl arc;
    const LONG mask = arc.Construct5Points(false, 5, p);
    EXPECT_EQ(mask & 0x3E0, (32 << 2) | (32 << 4));
    EXPECT_EQ(mask & 0x1F, 0x1F);  // the duplicate is on the arc with its twin
    for (const WKSPoint& q : p) EXPECT_LE(OffEllipse(arc, q), 1e-9);
  }
  {
    // Point 3 inside the hull of the others: the answer lacks its bit.
    WKSPoint p[5] = {points[0], points[1], points[2], {0.1, 0.1}, points[4]};
    EllipticArcImpl arc;
    const LONG mask = arc.Construct5Points(false, 5, p);
    EXPECT_EQ(mask & 8, 0);
    EXPECT_EQ(mask & 7, 7);
    EXPECT_FALSE(arc.IsEmpty());
  }
}

TEST_F(EllipticArcConicTest, FewPointsAndClosure) {
  SetTolerance(1e-9);
  const WKSPoint p[5] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {std::sqrt(2.0), std::sqrt(2.0)}};
  {
    EllipticArcImpl arc;
    EXPECT_EQ(arc.Construct5Points(false, 3, p), 7);
    EXPECT_TRUE(arc.IsCircular());
    EXPECT_POINT_NEAR(arc.m_center, 0, 0, 1e-15);
  }
  {
    EllipticArcImpl arc;
    EXPECT_EQ(arc.Construct5Points(false, 2, p), 3);
    EXPECT_TRUE(arc.IsLine());
  }
  {
    EllipticArcImpl arc;
    EXPECT_EQ(arc.Construct5Points(false, 1, p), 1);
    EXPECT_TRUE(arc.IsPoint());
  }
  {
    EllipticArcImpl arc;
    EXPECT_EQ(arc.Construct5Points(true, 5, p), 0x1F);
    EXPECT_TRUE(arc.IsClosed());
    EXPECT_POINT_EQ(arc.m_from, 2, 0);
    EXPECT_POINT_EQ(arc.m_to, 2, 0);
  }
  {
    // The first two points coincide: the arc from a point back to it is the whole ellipse.
    const WKSPoint q[3] = {{2, 0}, {2, 0}, {0, 2}};
    EllipticArcImpl arc;
    EXPECT_EQ(arc.Construct5Points(false, 3, q) & 0x63, 0x63);
    EXPECT_TRUE(arc.IsClosed());
  }
}

TEST_F(EllipticArcConicTest, NoArcLeavesTheArcUnchanged) {
  SetTolerance(1e-9);
  const EllipticArcImpl before = ArcByV({1, 1}, 2, 0.5, 0.3, 0.1, 1.0);
  const WKSPoint bad[3] = {{0, 0}, {kNone, 1}, {2, 2}};
  for (LONG count : {0L, 3L, 6L, -1L}) {
    EllipticArcImpl arc = before;
    EXPECT_EQ(arc.Construct5Points(false, static_cast<LONG>(count), bad), 0) << count;
    EXPECT_EQ(arc.m_flags, before.m_flags);
    EXPECT_POINT_EQ(arc.m_from, before.m_from.X, before.m_from.Y);
  }
  EllipticArcImpl arc = before;
  EXPECT_EQ(arc.Construct5Points(false, 3, nullptr), 0);
}

TEST_F(EllipticArcConicTest, EndsWithoutAPositiveTolerance) {
  const WKSPoint p[5] = {{2, 0}, {-2, 0.1}, {0, 1}, {0.3, -1}, {1.5, 0.6}};
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    EllipticArcImpl arc;
    arc.Construct5Points(false, 5, p);
    SUCCEED();
  }
}

TEST_F(EllipticArcConicTest, RotationOfTheConicAxes) {
  // x^2 + 2B xy + C y^2 of an ellipse turned by phi: its axes come out turned by phi modulo a
  // half turn.
  for (double phi : {0.3, 1.2, 2.0, -0.7}) {
    const double a = 3, b = 1;
    const double c = std::cos(phi), s = std::sin(phi);
    // (x c + y s)^2 / a^2 + (-x s + y c)^2 / b^2, scaled to A = 1.
    const double A = c * c / (a * a) + s * s / (b * b);
    const double B = c * s / (a * a) - c * s / (b * b);
    const double C = s * s / (a * a) + c * c / (b * b);
    const double coeffs[6] = {1, B / A, C / A, 0, 0, -1 / A};
    const double rot = EllipticArcImpl::s_CalculateRotationFromQuadCurveCoefficients(coeffs);
    EXPECT_NEAR(AxisAngle(rot, phi), 0, 1e-12) << phi;
  }
}

}  // namespace
