#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"

using namespace KOVA;
using namespace bezier_test;
using kernel_test::KernelTest;
using kernel_test::kNone;

namespace {

constexpr double kGuard = -12345.0;

// The outputs of one intersection, with room to spare so that a write past the documented
// room shows as a changed guard value.
struct Outputs {
  static constexpr int kRoom = 32;
  WKSPoint points[kRoom];
  double t1[kRoom];
  double t2[kRoom];
  IntersectResult result = 0;
  int room;

  explicit Outputs(int documentedRoom) : room(documentedRoom) {
    for (int i = 0; i < kRoom; ++i) {
      points[i] = {kGuard, kGuard};
      t1[i] = t2[i] = kGuard;
    }
  }
  int Count() const { return static_cast<int>(IntersectCount(result)); }
  bool GuardIntact() const {
    for (int i = room; i < kRoom; ++i)
      if (points[i].X != kGuard || t1[i] != kGuard || t2[i] != kGuard) return false;
    return true;
  }
  int Nearest(const WKSPoint& p) const {
    int best = -1;
    double bestD = INFINITY;
    for (int i = 0; i < Count(); ++i) {
      const double d = std::hypot(points[i].X - p.X, points[i].Y - p.Y);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }
  bool Touching(int i) const { return IntersectPointFlag(result, i); }
};

class BezierIntersectionsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    SetTolerance(1e-9);
  }
  void TearDown() override {
    BezierCurveImpl::s_SetRecursionDepthLimitForTests(-1);
    KernelTest::TearDown();
  }
};

WKSPoint At(const BezierCurveImpl& c, double u) { return Bernstein(c.m_controlPoints, u); }

// ---- the line ----

// The crossings of the curve with the line through a and b, solved apart from the kernel: the
// cross product of B(u) - a with b - a sampled densely in long double, each sign change
// bisected to the last bit.
std::vector<double> IndependentRoots(const BezierCurveImpl& c, const WKSPoint& a, const WKSPoint& b) {
  const WKSPoint* P = c.m_controlPoints;
  auto f = [&](long double u) {
    const long double s = 1 - u;
    const long double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
    const long double x = b0 * P[0].X + b1 * P[1].X + b2 * P[2].X + b3 * P[3].X - a.X;
    const long double y = b0 * P[0].Y + b1 * P[1].Y + b2 * P[2].Y + b3 * P[3].Y - a.Y;
    return x * (static_cast<long double>(b.Y) - a.Y) - y * (static_cast<long double>(b.X) - a.X);
  };
  std::vector<double> roots;
  constexpr int kSamples = 20000;
  long double prevU = 0, prev = f(0);
  if (prev == 0) roots.push_back(0);
  for (int i = 1; i <= kSamples; ++i) {
    const long double u = static_cast<long double>(i) / kSamples;
    const long double v = f(u);
    if (v == 0) {
      roots.push_back(static_cast<double>(u));
    } else if (prev != 0 && (v > 0) != (prev > 0)) {
      long double lo = prevU, hi = u;
      for (int k = 0; k < 80; ++k) {
        const long double mid = 0.5L * (lo + hi);
        if ((f(mid) > 0) == (prev > 0))
          lo = mid;
        else
          hi = mid;
      }
      roots.push_back(static_cast<double>(0.5L * (lo + hi)));
    }
    prevU = u;
    prev = v;
  }
  return roots;
}

struct LineCase {
  const char* name;
  BezierCurveImpl curve;
  WKSPoint a, b;
  ULONG lineExtension;
};

// Every crossing inside both, at the independent root's place and parameters, none flagged;
// length ratios agree with the length integral.
TEST_F(BezierIntersectionsTest, LineCrossingsAgreeWithIndependentRoots) {
  const std::vector<LineCase> cases = {
      {"S through its middle, three times", SShape(), {-1, -0.1}, {4, 0.05}, 0},
      {"C across both flanks", CShape(), {-1, 1}, {5, 1.2}, 0},
      {"C once, diagonally", CShape(), {0, 2}, {4, -1}, 0},
      {"loop across its knot", Loop(), {-2, 2}, {6, 2.5}, 0},
      {"cusp across both branches", Cusp(), {-1, 0.4}, {5, 0.41}, 0},
      {"parabola, steep", Parabola(), {-0.5, -1}, {0.7, 2}, 0},
      {"far from the origin", Make({1e6, 1e6}, {1e6 + 1, 1e6 + 2}, {1e6 + 3, 1e6 - 2}, {1e6 + 4, 1e6}),
       {1e6 - 1, 1e6 + 0.1}, {1e6 + 5, 1e6 - 0.1}, 0},
      {"crossing beyond b, line extended", CShape(), {2, -1}, {2.5, 0}, 4},
  };
  for (const LineCase& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> expected;
    for (double u : IndependentRoots(k.curve, k.a, k.b)) {
      const WKSPoint p = At(k.curve, u);
      const double t = ((p.X - k.a.X) * (k.b.X - k.a.X) + (p.Y - k.a.Y) * (k.b.Y - k.a.Y)) /
                       ((k.b.X - k.a.X) * (k.b.X - k.a.X) + (k.b.Y - k.a.Y) * (k.b.Y - k.a.Y));
      if (t >= 0 && (t <= 1 || (k.lineExtension & 12))) expected.push_back(u);
    }
    ASSERT_FALSE(expected.empty());
    Outputs u(BezierCurveImpl::c_LineIntersectionRoom), r(BezierCurveImpl::c_LineIntersectionRoom);
    u.result = k.curve.Intersection(0, k.a, k.b, k.lineExtension, u.points, u.t1, u.t2, true);
    r.result = k.curve.Intersection(0, k.a, k.b, k.lineExtension, r.points, r.t1, r.t2, false);
    ASSERT_EQ(u.Count(), static_cast<int>(expected.size()));
    ASSERT_EQ(r.Count(), u.Count());
    const double size = k.curve.LengthControlPoints(0);
    for (double e : expected) {
      const WKSPoint p = At(k.curve, e);
      const int i = u.Nearest(p);
      EXPECT_NEAR(u.points[i].X, p.X, 1e-9 * size);
      EXPECT_NEAR(u.points[i].Y, p.Y, 1e-9 * size);
      EXPECT_NEAR(u.t1[i], e, 1e-9);
      EXPECT_FALSE(u.Touching(i));
      const WKSPoint q = {k.a.X + u.t2[i] * (k.b.X - k.a.X), k.a.Y + u.t2[i] * (k.b.Y - k.a.Y)};
      EXPECT_NEAR(q.X, p.X, 1e-9 * size);
      EXPECT_NEAR(q.Y, p.Y, 1e-9 * size);
      const int j = r.Nearest(p);
      EXPECT_NEAR(r.t1[j], k.curve.Length(0, e) / k.curve.Length(0, 1), 1e-9);
    }
    EXPECT_TRUE(u.GuardIntact());
    EXPECT_TRUE(r.GuardIntact());
  }
}

// A tangent within the tolerance is one flagged point at the middle of the curve's and the
// line's points, first; the cubic's double root there is not reported again.
TEST_F(BezierIntersectionsTest, LineTangencies) {
  SetTolerance(1e-6);
  const BezierCurveImpl c = CShape();  // its top is (2, 1.5)
  {
    Outputs o(BezierCurveImpl::c_LineIntersectionRoom);
    o.result = c.Intersection(0, WKSPoint{0, 1.5 + 4e-7}, WKSPoint{4, 1.5 + 4e-7}, 0, o.points, o.t1, o.t2, true);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_TRUE(o.Touching(0));
    EXPECT_NEAR(o.points[0].X, 2, 1e-12);
    EXPECT_NEAR(o.points[0].Y, 1.5 + 2e-7, 1e-12);
    EXPECT_NEAR(o.t1[0], 0.5, 1e-12);
    EXPECT_NEAR(o.t2[0], 0.5, 1e-12);
  }
  // Tangent on one lobe of the S, crossing the other.
  const BezierCurveImpl s = SShape();
  const double ut = 0.3;
  const WKSPoint p = At(s, ut);
  const WKSPoint d = BernsteinDerivative(s.m_controlPoints, ut);
  const WKSPoint a{p.X - 2 * d.X, p.Y - 2 * d.Y}, b{p.X + 2 * d.X, p.Y + 2 * d.Y};
  Outputs o(BezierCurveImpl::c_LineIntersectionRoom);
  o.result = s.Intersection(0, a, b, 0, o.points, o.t1, o.t2, true);
  ASSERT_EQ(o.Count(), 2);
  EXPECT_TRUE(o.Touching(0));
  EXPECT_FALSE(o.Touching(1));
  EXPECT_NEAR(o.t1[0], ut, 1e-9);
  const std::vector<double> roots = IndependentRoots(s, a, b);
  double other = -1;
  for (double r : roots)
    if (std::fabs(r - ut) > 1e-3) other = r;
  EXPECT_NEAR(o.t1[1], other, 1e-9);
  EXPECT_TRUE(o.GuardIntact());
}

// Near the ends: exact parameters and end points; the tangent rays of the extensions; a
// point curve; a line shorter than the tolerance; a line curve.
TEST_F(BezierIntersectionsTest, LineEndsRaysAndDegenerateForms) {
  SetTolerance(1e-6);
  const BezierCurveImpl c = CShape();
  {
    // The crossing lies 1e-8 in u from the from point: exactly 0 and exactly P0.
    const WKSPoint p = At(c, 1e-8);
    Outputs o(BezierCurveImpl::c_LineIntersectionRoom);
    o.result = c.Intersection(0, WKSPoint{p.X - 1, p.Y}, WKSPoint{p.X + 1, p.Y}, 0, o.points, o.t1, o.t2, true);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_EQ(o.t1[0], 0);
    EXPECT_POINT_EQ(o.points[0], 0, 0);
  }
  {
    // Extension 1: the tangent ray behind P0 runs towards (-1, -2); a line across it at
    // distance 3 from P0.
    const double L = c.Length(0, 1);
    const WKSPoint q{-3 / std::sqrt(5.0), -6 / std::sqrt(5.0)};
    const WKSPoint a{q.X - 2, q.Y + 1}, b{q.X + 2, q.Y - 1};  // perpendicular to the ray
    Outputs without(BezierCurveImpl::c_LineIntersectionRoom), with(BezierCurveImpl::c_LineIntersectionRoom);
    without.result = c.Intersection(0, a, b, 0, without.points, without.t1, without.t2, false);
    with.result = c.Intersection(1, a, b, 0, with.points, with.t1, with.t2, false);
    EXPECT_EQ(without.Count(), 0);
    ASSERT_EQ(with.Count(), 1);
    EXPECT_NEAR(with.t1[0], -3 / L, 1e-12);
    EXPECT_POINT_NEAR(with.points[0], q.X, q.Y, 1e-12);
    EXPECT_NEAR(with.t2[0], 0.5, 1e-12);
    // Extension 4 at the other end, mirrored.
    Outputs end(BezierCurveImpl::c_LineIntersectionRoom);
    const WKSPoint e{4 - q.X, q.Y};
    end.result = c.Intersection(4, WKSPoint{e.X - 2, e.Y - 1}, WKSPoint{e.X + 2, e.Y + 1}, 0, end.points, end.t1,
                                end.t2, true);
    ASSERT_EQ(end.Count(), 1);
    EXPECT_NEAR(end.t1[0], 1 + 3 / L, 1e-12);
  }
  {
    const BezierCurveImpl point = Make({1, 1}, {1, 1}, {1, 1}, {1, 1});
    Outputs on(BezierCurveImpl::c_LineIntersectionRoom), off(BezierCurveImpl::c_LineIntersectionRoom);
    on.result = point.Intersection(0, WKSPoint{0, 0}, WKSPoint{4, 4}, 0, on.points, on.t1, on.t2, false);
    ASSERT_EQ(on.Count(), 1);
    EXPECT_EQ(on.t1[0], 0);
    EXPECT_NEAR(on.t2[0], 0.25, 1e-15);
    off.result = point.Intersection(0, WKSPoint{0, 0}, WKSPoint{4, 3}, 0, off.points, off.t1, off.t2, false);
    EXPECT_EQ(off.Count(), 0);
  }
  {
    // A line of 4e-7 on the curve's top counts as its midpoint with the nearest parameter.
    Outputs o(BezierCurveImpl::c_LineIntersectionRoom);
    o.result = c.Intersection(0, WKSPoint{2 - 2e-7, 1.5}, WKSPoint{2 + 2e-7, 1.5}, 0, o.points, o.t1, o.t2, true);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_POINT_NEAR(o.points[0], 2, 1.5, 1e-15);
    EXPECT_NEAR(o.t1[0], 0.5, 1e-6);
    EXPECT_EQ(o.t2[0], 0.5);
    EXPECT_TRUE(o.GuardIntact());
    Outputs away(BezierCurveImpl::c_LineIntersectionRoom);
    away.result = c.Intersection(0, WKSPoint{2, 1.6}, WKSPoint{2, 1.6}, 0, away.points, away.t1, away.t2, true);
    EXPECT_EQ(away.Count(), 0);
  }
  {
    // A curve classified as a line answers as a segment: one crossing, or the overlap.
    const BezierCurveImpl line = Make({0, 0}, {0.1, 0}, {2.9, 0}, {3, 0});
    ASSERT_TRUE(line.IsLine());
    Outputs o(BezierCurveImpl::c_LineIntersectionRoom);
    o.result = line.Intersection(0, WKSPoint{1, -1}, WKSPoint{1, 1}, 0, o.points, o.t1, o.t2, false);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_NEAR(o.t1[0], 1.0 / 3, 1e-15);
    const IntersectResult along = line.Intersection(0, WKSPoint{1, 0}, WKSPoint{5, 0}, 0, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(along & c_IntersectOverlap);
  }
}

// Without a tolerance, with a zero one and with one that is not a number, crossings are still
// found; coordinates that are not numbers meet nothing.
TEST_F(BezierIntersectionsTest, LineWithoutTolerance) {
  const BezierCurveImpl s = SShape();
  const WKSPoint a{-1, -0.1}, b{4, 0.05};
  const size_t expected = IndependentRoots(s, a, b).size();
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    SCOPED_TRACE(tol);
    Outputs o(BezierCurveImpl::c_LineIntersectionRoom);
    o.result = s.Intersection(0, a, b, 0, o.points, o.t1, o.t2, false);
    EXPECT_EQ(o.Count(), static_cast<int>(expected));
    EXPECT_TRUE(o.GuardIntact());
  }
  m_globals->xyTolerance = NumericConstants::TheNaN;
  m_globals->xyToleranceSet = true;
  EXPECT_EQ(IntersectCount(s.Intersection(0, a, b, 0, nullptr, nullptr, nullptr, false)), expected);
  SetTolerance(1e-9);
  const double nan = std::nan("");
  const BezierCurveImpl bad = Make({0, 0}, {nan, 1}, {2, 3}, {3, 0});
  EXPECT_EQ(IntersectCount(bad.Intersection(0, a, b, 0, nullptr, nullptr, nullptr, false)), 0u);
  EXPECT_EQ(IntersectCount(s.Intersection(5, WKSPoint{nan, 0}, b, 15, nullptr, nullptr, nullptr, false)), 0u);
}

}  // namespace
