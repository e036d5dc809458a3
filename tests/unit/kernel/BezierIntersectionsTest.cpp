#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "GeosCrossings.h"
#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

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
  int Nearest(const WKSPoint& p) const { return NearestIndex(points, Count(), p); }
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

// The point at u: the Bernstein form, or the chord run uniformly for a line curve.
WKSPoint At(const BezierCurveImpl& c, double u) {
  const WKSPoint* P = c.m_controlPoints;
  if (c.IsLine()) return {P[0].X + u * (P[3].X - P[0].X), P[0].Y + u * (P[3].Y - P[0].Y)};
  return Bernstein(P, u);
}

// ---- the line ----

// The crossings of the curve with the line through a and b, solved apart from the kernel: the
// cross product of B(u) - a with b - a sampled densely in long double, each sign change
// bisected to the last bit.
// The curve's point at u less the point o, in long double from the Bernstein form.
void OffsetAt(const BezierCurveImpl& c, long double u, const WKSPoint& o, long double& x, long double& y) {
  const WKSPoint* P = c.m_controlPoints;
  const long double s = 1 - u;
  const long double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
  x = b0 * P[0].X + b1 * P[1].X + b2 * P[2].X + b3 * P[3].X - o.X;
  y = b0 * P[0].Y + b1 * P[1].Y + b2 * P[2].Y + b3 * P[3].Y - o.Y;
}

std::vector<double> IndependentRoots(const BezierCurveImpl& c, const WKSPoint& a, const WKSPoint& b) {
  auto f = [&](long double u) {
    long double x, y;
    OffsetAt(c, u, a, x, y);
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

// ---- arcs and curves against GEOS ----

struct ArcSpec {
  WKSPoint center;
  double r, from, sweep;
  ArcImpl Make() const { return ArcImpl(center, r, from, sweep); }
  WKSPoint At(double t) const { return ArcImpl::OnCircle(center, r, from + t * sweep); }
};

// GEOS over curves and arcs densified to chords within 1e-9 of them.
class Geos {
 public:
  std::vector<WKSPoint> Densified(const BezierCurveImpl& c) { return vxtest::kernel::Densified(c, 1e-9); }
  std::vector<WKSPoint> Densified(const ArcSpec& k) {
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(k.sweep) * std::sqrt(k.r / (8 * 1e-9)))));
    std::vector<WKSPoint> points(n + 1);
    for (int i = 0; i <= n; ++i) points[i] = k.At(static_cast<double>(i) / n);
    return points;
  }
  // The crossing points; false when GEOS answers anything but points.
  bool Crossings(const std::vector<WKSPoint>& x, const std::vector<WKSPoint>& y, std::vector<WKSPoint>* points) {
    return m_geos.Crossings(x, y, points);
  }

 private:
  vxtest::kernel::GeosPolylines m_geos;
};

// The crossings GEOS finds on the densified pair are the reported points, none touching, each
// named by both its parameters: on the curve and, through onSecond, on the other geometry.
template <class OnSecond>
void ExpectGeosCrossings(Geos& geos, const std::vector<WKSPoint>& first, const std::vector<WKSPoint>& second,
                         const Outputs& o,
                         const BezierCurveImpl& curve, OnSecond onSecond) {
  std::vector<WKSPoint> expected;
  ASSERT_TRUE(geos.Crossings(first, second, &expected));
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(o.Count(), static_cast<int>(expected.size()));
  for (const WKSPoint& p : expected) EXPECT_POINT_NEAR(o.points[o.Nearest(p)], p.X, p.Y, 1e-7);
  for (int i = 0; i < o.Count(); ++i) {
    EXPECT_FALSE(o.Touching(i));
    EXPECT_POINT_NEAR(At(curve, o.t1[i]), o.points[i].X, o.points[i].Y, 1e-7);
    EXPECT_POINT_NEAR(onSecond(o.t2[i]), o.points[i].X, o.points[i].Y, 1e-7);
  }
  EXPECT_TRUE(o.GuardIntact());
}

struct ArcCase {
  const char* name;
  BezierCurveImpl curve;
  ArcSpec arc;
};

// Every crossing where GEOS finds it, each parameter naming the point on both.
TEST_F(BezierIntersectionsTest, ArcCrossingsAgreeWithGeos) {
  const std::vector<ArcCase> cases = {
      {"C across a circle", CShape(), {{2, 0.5}, 1.2, -3.0, 6.0}},
      {"S across a wide arc", SShape(), {{1.5, -3}, 3, 0.4, 2.4}},
      {"loop across a small circle at its top", Loop(), {{0.5, 7.5}, 1, 0, 6.2}},
      {"cusp across an arc clockwise", Cusp(), {{0.3, 0.35}, 0.1, 3.0, -6.0}},
      {"a line curve across a circle", Make({-1, 0.5}, {0, 0.6}, {4, 1}, {5, 1.1}), {{2, 0.5}, 1.2, -3.0, 6.0}},
      {"far from the origin", Make({1e5, 1e5}, {1e5 + 1, 1e5 + 2}, {1e5 + 3, 1e5 + 2}, {1e5 + 4, 1e5}),
       {{1e5 + 2, 1e5 + 0.5}, 1.2, -3.0, 6.0}},
  };
  Geos geos;
  for (const ArcCase& k : cases) {
    SCOPED_TRACE(k.name);
    Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
    o.result = k.curve.Intersection(0, k.arc.Make(), 0, o.points, o.t1, o.t2, true);
    ExpectGeosCrossings(geos, geos.Densified(k.curve), geos.Densified(k.arc), o, k.curve,
                        [&](double t) { return k.arc.At(t); });
    Outputs r(BezierCurveImpl::c_CurveIntersectionRoom);
    r.result = k.curve.Intersection(0, k.arc.Make(), 0, r.points, r.t1, r.t2, false);
    ASSERT_EQ(r.Count(), o.Count());
    for (int i = 0; i < o.Count(); ++i) EXPECT_NEAR(r.t1[i], k.curve.GetLengthRatio(o.t1[i]), 1e-12);
  }
}

// The whole circle with extension 2: past the to point is back from the from point, unless
// extension 8 makes the way on the shorter one.
TEST_F(BezierIntersectionsTest, ArcAlongItsCircle) {
  const ArcSpec quarter{{0, 0}, 1, 0, 1.5707963267948966};
  const BezierCurveImpl across = Make({-1.5, -0.2}, {-1, -0.1}, {-0.5, 0.1}, {0, 0.2});  // meets the circle near pi
  Outputs plain(BezierCurveImpl::c_CurveIntersectionRoom), back(BezierCurveImpl::c_CurveIntersectionRoom),
      both(BezierCurveImpl::c_CurveIntersectionRoom);
  plain.result = across.Intersection(0, quarter.Make(), 0, plain.points, plain.t1, plain.t2, true);
  back.result = across.Intersection(0, quarter.Make(), 2, back.points, back.t1, back.t2, true);
  both.result = across.Intersection(0, quarter.Make(), 10, both.points, both.t1, both.t2, true);
  EXPECT_EQ(plain.Count(), 0);
  ASSERT_EQ(back.Count(), 1);
  ASSERT_EQ(both.Count(), 1);
  // Counter-clockwise from the from point (angle 0): a little short of or past pi.
  double angle = std::atan2(back.points[0].Y, back.points[0].X);
  if (angle < 0) angle += 2 * 3.14159265358979323846;
  EXPECT_NEAR(back.t2[0], (angle - 2 * 3.14159265358979323846) / quarter.sweep, 1e-9);
  EXPECT_NEAR(both.t2[0], angle / quarter.sweep, 1e-9);
  EXPECT_NEAR(std::hypot(back.points[0].X, back.points[0].Y), 1, 1e-9);
}

// An arc flagged as a line answers as its segment, one flagged as a point as that point.
TEST_F(BezierIntersectionsTest, ArcsThatAreLinesOrPoints) {
  SetTolerance(1e-6);
  const BezierCurveImpl c = CShape();
  WKSPoint none;
  WKS::SetEmpty(none);
  const ArcImpl line(none, WKSPoint{0, 1}, WKSPoint{4, 1}, true, true);
  ASSERT_TRUE(line.IsLine());
  Outputs asArc(BezierCurveImpl::c_CurveIntersectionRoom), asLine(BezierCurveImpl::c_LineIntersectionRoom);
  asArc.result = c.Intersection(0, line, 0, asArc.points, asArc.t1, asArc.t2, false);
  asLine.result = c.Intersection(0, WKSPoint{0, 1}, WKSPoint{4, 1}, 0, asLine.points, asLine.t1, asLine.t2, false);
  ASSERT_EQ(asArc.Count(), 2);
  ASSERT_EQ(asLine.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_POINT_EQ(asArc.points[i], asLine.points[i].X, asLine.points[i].Y);
    EXPECT_EQ(asArc.t1[i], asLine.t1[i]);
    EXPECT_EQ(asArc.t2[i], asLine.t2[i]);
  }
  ArcImpl point;
  point.ConstructPointCircle(WKSPoint{2, 1.5}, true);
  Outputs on(BezierCurveImpl::c_CurveIntersectionRoom);
  on.result = c.Intersection(0, point, 0, on.points, on.t1, on.t2, true);
  ASSERT_EQ(on.Count(), 1);
  EXPECT_POINT_NEAR(on.points[0], 2, 1.5, 1e-9);
  EXPECT_NEAR(on.t1[0], 0.5, 1e-6);
  EXPECT_EQ(on.t2[0], 0);
  point.ConstructPointCircle(WKSPoint{2, 1.6}, true);
  EXPECT_EQ(IntersectCount(c.Intersection(0, point, 0, nullptr, nullptr, nullptr, true)), 0u);
}

struct CurvePair {
  const char* name;
  BezierCurveImpl a, b;
};

TEST_F(BezierIntersectionsTest, CurveCrossingsAgreeWithGeos) {
  const double o = 1e5;
  const std::vector<CurvePair> cases = {
      {"C across a flipped C", CShape(), Make({0, 1}, {1, -1}, {3, -1}, {4, 1})},
      {"S across a steep S", SShape(), Make({0.5, -1}, {0, 2}, {3, -2}, {2.5, 1})},
      {"loop across a C", Loop(), Make({-1, 4}, {1, 9}, {3, 9}, {5, 4})},
      {"cusp across both branches", Cusp(), Make({-0.5, 0.4}, {0.2, 0.3}, {0.6, 0.5}, {1, 0.41})},
      {"a line curve across a C", Make({-1, 0.5}, {0, 0.6}, {4, 1}, {5, 1.1}), CShape()},
      {"far from the origin", Make({o, o}, {o + 1, o + 2}, {o + 3, o + 2}, {o + 4, o}),
       Make({o, o + 1}, {o + 1, o - 1}, {o + 3, o - 1}, {o + 4, o + 1})},
  };
  Geos geos;
  for (const CurvePair& k : cases) {
    SCOPED_TRACE(k.name);
    Outputs u(BezierCurveImpl::c_CurveIntersectionRoom);
    u.result = k.a.Intersection(0, k.b, 0, u.points, u.t1, u.t2, true);
    ExpectGeosCrossings(geos, geos.Densified(k.a), geos.Densified(k.b), u, k.a, [&](double w) { return At(k.b, w); });
    Outputs r(BezierCurveImpl::c_CurveIntersectionRoom);
    r.result = k.b.Intersection(0, k.a, 0, r.points, r.t1, r.t2, false);
    ASSERT_EQ(r.Count(), u.Count());
    for (int i = 0; i < u.Count(); ++i) {
      const int j = r.Nearest(u.points[i]);
      EXPECT_NEAR(r.t1[j], k.b.GetLengthRatio(u.t2[i]), 1e-9);
      EXPECT_NEAR(r.t2[j], k.a.GetLengthRatio(u.t1[i]), 1e-9);
    }
  }
}

// Common ends, coincident curves, a touch, a point curve and the tangent rays.
TEST_F(BezierIntersectionsTest, CurveEndsOverlapsTouchesAndRays) {
  SetTolerance(1e-6);
  const BezierCurveImpl c = CShape();
  {
    Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
    o.result = c.Intersection(0, Make({4, 0}, {5, -2}, {6, 2}, {7, 0}), 0, o.points, o.t1, o.t2, true);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_POINT_EQ(o.points[0], 4, 0);
    EXPECT_EQ(o.t1[0], 1);
    EXPECT_EQ(o.t2[0], 0);
    EXPECT_FALSE(o.Touching(0));
  }
  BezierCurveImpl reversed;
  c.ReverseOrientation(reversed);
  for (const BezierCurveImpl& same : {c, reversed})
    EXPECT_EQ(c.Intersection(0, same, 0, nullptr, nullptr, nullptr, false), c_IntersectOverlap | c_IntersectCollinear);
  {
    // A C upside down above the C touches its top at (2, 1.5).
    Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
    o.result = c.Intersection(0, Make({0, 3}, {1, 1}, {3, 1}, {4, 3}), 0, o.points, o.t1, o.t2, true);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_TRUE(o.Touching(0));
    EXPECT_POINT_NEAR(o.points[0], 2, 1.5, 1e-6);
    EXPECT_NEAR(o.t1[0], 0.5, 1e-3);
  }
  {
    const BezierCurveImpl point = Make({2, 1.5}, {2, 1.5}, {2, 1.5}, {2, 1.5});
    Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
    o.result = point.Intersection(0, c, 0, o.points, o.t1, o.t2, true);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_EQ(o.t1[0], 0);
    EXPECT_NEAR(o.t2[0], 0.5, 1e-6);
    o.result = c.Intersection(0, point, 0, o.points, o.t1, o.t2, false);
    ASSERT_EQ(o.Count(), 1);
    EXPECT_NEAR(o.t1[0], 0.5, 1e-6);
    EXPECT_EQ(o.t2[0], 0);
  }
  {
    // The C's ray behind P0 runs towards (-1, -2): a curve across it 3 from P0.
    const double L = c.Length(0, 1);
    const WKSPoint q{-3 / std::sqrt(5.0), -6 / std::sqrt(5.0)};
    const BezierCurveImpl across = Make({q.X - 2, q.Y + 1}, {q.X - 1, q.Y + 0.5}, {q.X + 1, q.Y - 0.5}, {q.X + 2, q.Y - 1});
    Outputs without(BezierCurveImpl::c_CurveIntersectionRoom), with(BezierCurveImpl::c_CurveIntersectionRoom);
    without.result = c.Intersection(0, across, 0, without.points, without.t1, without.t2, false);
    with.result = c.Intersection(1, across, 0, with.points, with.t1, with.t2, false);
    EXPECT_EQ(without.Count(), 0);
    ASSERT_EQ(with.Count(), 1);
    EXPECT_NEAR(with.t1[0], -3 / L, 1e-12);
    EXPECT_NEAR(with.t2[0], 0.5, 1e-9);
    Outputs theirs(BezierCurveImpl::c_CurveIntersectionRoom);
    theirs.result = across.Intersection(0, c, 1, theirs.points, theirs.t1, theirs.t2, false);
    ASSERT_EQ(theirs.Count(), 1);
    EXPECT_NEAR(theirs.t2[0], -3 / L, 1e-12);
  }
}

// Two curves through the same ends that part at a ten-thousandth of a radian and cross at
// u = 0.5: under a fine tolerance in force their pieces at the ends are straight long before
// they would count as overlapping, so the answer is three points and no overlap.
TEST_F(BezierIntersectionsTest, NearlyCoincidentCurvesCrossWithinTheToleranceInForce) {
  const BezierCurveImpl c = CShape();
  const BezierCurveImpl near = Make({0, 0}, {1, 2.0005}, {3, 1.9995}, {4, 0});
  Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
  o.result = c.Intersection(0, near, 0, o.points, o.t1, o.t2, true);
  EXPECT_FALSE(o.result & c_IntersectOverlap);
  ASSERT_EQ(o.Count(), 3);
  const int mid = o.Nearest(At(c, 0.5));
  EXPECT_POINT_NEAR(o.points[mid], 2, 1.5, 1e-9);
  EXPECT_NEAR(o.t1[mid], 0.5, 1e-6);
  EXPECT_NEAR(o.t2[mid], 0.5, 1e-6);
  EXPECT_POINT_EQ(o.points[o.Nearest({0, 0})], 0, 0);
  EXPECT_POINT_EQ(o.points[o.Nearest({4, 0})], 4, 0);
}

// The point limit throws before anything is written past it and the thread's tolerance is
// back; a lowered depth limit still ends with the crossings of the chords.
TEST_F(BezierIntersectionsTest, RecursionLimits) {
  SetTolerance(1e-6);
  const BezierCurveImpl c = CShape();
  const BezierCurveImpl flipped = Make({0, 1}, {1, -1}, {3, -1}, {4, 1});
  const ArcSpec circle{{2, 0.5}, 1.2, -3.0, 6.0};
  BezierCurveImpl::s_SetRecursionPointLimitForTests(1);
  Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
  EXPECT_THROW(c.Intersection(0, flipped, 0, o.points, o.t1, o.t2, true),
               BezierCurveImpl::RecursiveIntersectionException);
  EXPECT_THROW(c.Intersection(0, circle.Make(), 0, o.points, o.t1, o.t2, true),
               BezierCurveImpl::RecursiveIntersectionException);
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);
  EXPECT_TRUE(m_globals->xyToleranceSet);
  {
    IntersectResult r = 0;
    WKSPoint points[1] = {{kGuard, kGuard}};
    double u[1] = {kGuard}, w[1] = {kGuard};
    BezierCurveImpl::s_SetRecursionPointLimitForTests(-1);
    EXPECT_THROW(c.RecursiveIntersection(0, 1, flipped, 0, 1, r, points, u, w, 1),
                 BezierCurveImpl::RecursiveIntersectionException);
    EXPECT_EQ(IntersectCount(r), 1u);
  }
  EXPECT_EQ(BezierCurveImpl::s_SetRecursionPointLimitForTests(-1), 0x7FFFFFFF);
  EXPECT_EQ(IntersectCount(c.Intersection(0, flipped, 0, nullptr, nullptr, nullptr, true)), 2u);

  // At depth 0 the whole C counts as straight: its chord (y = 0) meets the other curve twice.
  // Three halvings deep the chords lie near the true crossings (y = 0.5).
  for (int depth : {0, 3}) {
    SCOPED_TRACE(depth);
    BezierCurveImpl::s_SetRecursionDepthLimitForTests(depth);
    Outputs d(BezierCurveImpl::c_CurveIntersectionRoom);
    d.result = c.Intersection(0, flipped, 0, d.points, d.t1, d.t2, true);
    ASSERT_EQ(d.Count(), 2);
    for (int i = 0; i < d.Count(); ++i) {
      EXPECT_NEAR(d.points[i].Y, depth == 0 ? 0 : 0.5, depth == 0 ? 1e-9 : 0.2);
      EXPECT_POINT_NEAR(At(flipped, d.t2[i]), d.points[i].X, d.points[i].Y, depth == 0 ? 1e-9 : 0.2);
    }
    EXPECT_TRUE(d.GuardIntact());
    Outputs a(BezierCurveImpl::c_CurveIntersectionRoom);
    a.result = c.Intersection(0, circle.Make(), 0, a.points, a.t1, a.t2, true);
    EXPECT_LE(a.Count(), 4);
    for (int i = 0; i < a.Count(); ++i) EXPECT_NEAR(std::hypot(a.points[i].X - 2, a.points[i].Y - 0.5), 1.2, 1e-9);
  }
}

// The parameters where the curve crosses the circle, solved apart from the kernel: the distance
// from the centre less the radius sampled densely in long double, each sign change bisected.
std::vector<double> IndependentCircleRoots(const BezierCurveImpl& c, const WKSPoint& center, double r) {
  auto f = [&](long double u) {
    long double x, y;
    OffsetAt(c, u, center, x, y);
    return std::sqrt(x * x + y * y) - static_cast<long double>(r);
  };
  std::vector<double> roots;
  constexpr int kSteps = 20000;
  for (int i = 0; i < kSteps; ++i) {
    long double lo = static_cast<long double>(i) / kSteps, hi = static_cast<long double>(i + 1) / kSteps;
    const bool negative = f(lo) < 0;
    if ((f(hi) < 0) == negative) continue;
    for (int k = 0; k < 64; ++k) {
      const long double mid = 0.5L * (lo + hi);
      ((f(mid) < 0) == negative ? lo : hi) = mid;
    }
    roots.push_back(static_cast<double>(lo));
  }
  return roots;
}

// A curve a few units long across a whole circle with a radius of about 1e12 or 2e13 whose
// distances round to 0 along a band of it: without a tolerance the halving cut every piece in
// the band down to the depth limit (millions of pieces). It ends at once and finds the crossings.
TEST_F(BezierIntersectionsTest, CurveAcrossALargeCircleWithoutTolerance) {
  struct LargeCircle {
    WKSPoint center;
    double r, from, sweep;
    BezierCurveImpl curve;
    double along;  // the doubles near the circle lie r * 2^-52 apart: so far its crossings are known
  };
  const double sweep = -0x1.921fb54442d18p+2;
  const LargeCircle cases[] = {
      {{-0x1.f5bd1a05da0b6p+40, -0x1.97f775ab5f61fp+38}, 0x1p+41, -0x1.d40da0281fdbbp+0, sweep,
       Make({-0x1.802e55c6cb308p+1, -0x1.c557fe45de4dap+3}, {0x1.8ad577314e71p+1, -0x1.13db0eca688ccp+2},
            {0x1.2a73257b32eep+1, -0x1.0f045ffb38e54p+4}, {-0x1.7d5ca40e822d5p+2, -0x1.69965aad348eap+3}),
       1e-4},
      {{0x1.4f9c6d1b3d2c5p+43, -0x1.82aa0b3f36094p+43}, 0x1p+44, -0x1.0109b3bfbf582p+1, sweep,
       Make({-0x1.bb160114180b4p-2, -0x1.953162ec2a6aap+1}, {0x1.6cc5ce00975e8p-2, -0x1.71a83c269bc34p+2},
            {-0x1.1bb92a1e359e8p-3, -0x1.24ef52f59f22ap+2}, {-0x1.5233e216b7f24p+1, 0x1.67b33a7a8eb0bp+2}),
       1e-3},
  };
  for (const LargeCircle& k : cases) {
    const std::vector<double> expected = IndependentCircleRoots(k.curve, k.center, k.r);
    ASSERT_EQ(expected.size(), 2u);
    for (double tol : {0.0, kNone}) {
      SetTolerance(tol);
      SCOPED_TRACE(testing::Message() << k.r << " " << tol);
      Outputs o(BezierCurveImpl::c_CurveIntersectionRoom);
      const auto start = std::chrono::steady_clock::now();
      o.result = k.curve.Intersection(0, ArcImpl(k.center, k.r, k.from, k.sweep), 0, o.points, o.t1, o.t2, true);
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
      ASSERT_EQ(o.Count(), 2);
      for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(o.t1[i], expected[i], k.along);
        EXPECT_POINT_NEAR(At(k.curve, o.t1[i]), o.points[i].X, o.points[i].Y, 1e-4);
      }
      EXPECT_TRUE(o.GuardIntact());
    }
  }
}

// No tolerance, a zero one, one that is not a number, curves that are not numbers and two
// curves that run side by side: every search ends.
TEST_F(BezierIntersectionsTest, CurvesWithoutToleranceAndDegenerateCurves) {
  const BezierCurveImpl c = CShape();
  const BezierCurveImpl flipped = Make({0, 1}, {1, -1}, {3, -1}, {4, 1});
  const ArcImpl circle = ArcSpec{{2, 0.5}, 1.2, -3.0, 6.0}.Make();
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    SCOPED_TRACE(tol);
    EXPECT_EQ(IntersectCount(c.Intersection(5, flipped, 5, nullptr, nullptr, nullptr, true)), 2u);
    EXPECT_EQ(IntersectCount(c.Intersection(0, circle, 0, nullptr, nullptr, nullptr, true)), 2u);
    EXPECT_EQ(IntersectCount(Cusp().Intersection(0, Loop(), 0, nullptr, nullptr, nullptr, true)),
              IntersectCount(Cusp().Intersection(0, Loop(), 0, nullptr, nullptr, nullptr, true)));
  }
  m_globals->xyTolerance = NumericConstants::TheNaN;
  m_globals->xyToleranceSet = true;
  EXPECT_EQ(IntersectCount(c.Intersection(0, flipped, 0, nullptr, nullptr, nullptr, true)), 2u);
  SetTolerance(1e-9);
  const double nan = std::nan("");
  const BezierCurveImpl bad = Make({0, 0}, {nan, 1}, {2, nan}, {3, 0});
  EXPECT_EQ(IntersectCount(bad.Intersection(0, c, 0, nullptr, nullptr, nullptr, true)), 0u);
  EXPECT_EQ(IntersectCount(c.Intersection(0, bad, 0, nullptr, nullptr, nullptr, true)), 0u);
  EXPECT_EQ(IntersectCount(bad.Intersection(0, circle, 0, nullptr, nullptr, nullptr, true)), 0u);
  // Side by side, 1e-7 apart, never crossing.
  const BezierCurveImpl above = Make({0, 1e-7}, {1, 2 + 1e-7}, {3, 2 + 1e-7}, {4, 1e-7});
  EXPECT_EQ(IntersectCount(c.Intersection(0, above, 0, nullptr, nullptr, nullptr, true)), 0u);
}

}  // namespace
