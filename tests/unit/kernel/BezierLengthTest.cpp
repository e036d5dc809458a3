#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

class BezierLengthTest : public KernelTest {};

// The speed integrated by adaptive Gauss-Kronrod, piece by piece between the given breaks
// (where the speed has a kink, as at a cusp).
double ReferenceLength(const WKSPoint* P, double u0, double u1, std::vector<double> breaks = {}) {
  auto speed = [P](double u) { return WKS::Norm(BernsteinDerivative(P, u), 2); };
  std::vector<double> knots{u0};
  for (double b : breaks)
    if (b > u0 && b < u1) knots.push_back(b);
  knots.push_back(u1);
  double sum = 0;
  for (size_t i = 0; i + 1 < knots.size(); ++i)
    sum += boost::math::quadrature::gauss_kronrod<double, 61>::integrate(speed, knots[i], knots[i + 1], 10, 1e-13);
  return sum;
}

// x dy - y dx along the curve, exactly: the integrand is a polynomial of degree 5, which the
// 15-point rule integrates without error.
struct ExactArea {
  double area;
  WKSPoint moment;
};
ExactArea ReferenceArea(const WKSPoint* P) {
  using boost::math::quadrature::gauss_kronrod;
  auto along = [P](auto f) { return gauss_kronrod<double, 15>::integrate(f, 0.0, 1.0, 0, 0); };
  const double curve = along([P](double u) {
    const WKSPoint b = Bernstein(P, u), d = BernsteinDerivative(P, u);
    return b.X * d.Y - b.Y * d.X;
  });
  // The chord from P3 back to P0 closes the figure.
  const double chord = P[3].X * P[0].Y - P[3].Y * P[0].X;
  // Clockwise is positive: the area is minus half the counter-clockwise circulation.
  const double area = -0.5 * (curve + chord);
  // First moments by Green's theorem: Mx = 1/2 closed-integral x^2 dy, My = -1/2 closed-integral y^2 dx.
  auto line = [&along](WKSPoint a, WKSPoint b, bool xSquaredDy) {
    return along([=](double t) {
      const double x = a.X + t * (b.X - a.X), y = a.Y + t * (b.Y - a.Y);
      return xSquaredDy ? x * x * (b.Y - a.Y) : y * y * (b.X - a.X);
    });
  };
  const double mx = 0.5 * (along([P](double u) {
                             const WKSPoint b = Bernstein(P, u), d = BernsteinDerivative(P, u);
                             return b.X * b.X * d.Y;
                           }) +
                           line(P[3], P[0], true));
  const double my = -0.5 * (along([P](double u) {
                              const WKSPoint b = Bernstein(P, u), d = BernsteinDerivative(P, u);
                              return b.Y * b.Y * d.X;
                            }) +
                            line(P[3], P[0], false));
  return {area, {-mx, -my}};
}

}  // namespace

TEST_F(BezierLengthTest, LengthsMatchGaussKronrod) {
  struct Case {
    const char* name;
    BezierCurveImpl curve;
    std::vector<double> breaks;
  } cases[] = {
      {"C", CShape(), {}},
      {"S", SShape(), {}},
      {"loop", Loop(), {}},
      {"cusp", Cusp(), {0.3}},
      {"from point doubled", Make({0, 0}, {0, 0}, {2, 3}, {5, 3}), {}},
      {"to point doubled", Make({0, 0}, {1, 2}, {5, 3}, {5, 3}), {}},
      {"inner points coincide", Make({0, 0}, {2, 2}, {2, 2}, {4, 0}), {}},
      {"nearly coincident", Make({0, 0}, {1e-9, 0}, {2, 3}, {5, 3}), {}},
      {"thin", Make({0, 0}, {1000, 1e-3}, {-999, 2e-3}, {1, 0}), {}},
      {"far out", Make({1e6, 1e6}, {1e6 + 1, 1e6 + 2}, {1e6 + 3, 1e6 + 2}, {1e6 + 4, 1e6}), {}},
  };
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    for (Case& k : cases) {
      SCOPED_TRACE(k.name);
      SetTolerance(tolerance);
      BezierCurveImpl curve = k.curve;
      curve.UpdateIsPointClosedSimple(true);
      const double expected = ReferenceLength(curve.m_controlPoints, 0, 1, k.breaks);
      EXPECT_NEAR(curve.Length(0, 1), expected, 1e-9 * expected);
      EXPECT_TRUE(curve.m_flags & BezierCurveImpl::FlagLengthCached);
      EXPECT_EQ(curve.Length(0, 1), curve.m_length);
      const double part = ReferenceLength(curve.m_controlPoints, 0.2, 0.65, k.breaks);
      EXPECT_NEAR(curve.Length(0.2, 0.65), part, 1e-9 * expected);
      EXPECT_EQ(curve.Length(0.65, 0.2), -curve.Length(0.2, 0.65));
      EXPECT_EQ(curve.Length(0.5, 0.5), 0);
    }
  }
}

// The speed is measured on coefficients scaled to unit size: coordinates near the ends of the
// double range measure as the unit curve does, and a control point that is no number ends the
// integration at once with NaN.
TEST_F(BezierLengthTest, ExtremeScalesAndNaNPoints) {
  const BezierCurveImpl unit = Cusp();
  const double expected = ReferenceLength(unit.m_controlPoints, 0, 1, {0.3});
  for (double scale : {0x1p-1000, 0x1p-540, 0x1p540, 0x1p1000}) {
    SCOPED_TRACE(scale);
    const WKSPoint* P = unit.m_controlPoints;
    const auto at = [scale](WKSPoint p) { return WKSPoint{p.X * scale, p.Y * scale}; };
    const BezierCurveImpl curve = Make(at(P[0]), at(P[1]), at(P[2]), at(P[3]));
    EXPECT_NEAR(curve.Length(0, 1) / scale, expected, 1e-9 * expected);
  }
  const BezierCurveImpl broken = Make({0, 0}, {std::nan(""), 1}, {2, 3}, {5, 3});
  EXPECT_TRUE(std::isnan(broken.Length(0.1, 0.9)));
}

TEST_F(BezierLengthTest, StraightAndPointCurvesMeasureTheirChord) {
  const BezierCurveImpl line = Make({0, 0}, {1, 0.75}, {4, 3}, {8, 6});
  ASSERT_TRUE(line.IsLine());
  EXPECT_EQ(line.Length(0, 1), 10);
  EXPECT_EQ(line.Length(0, 0.5), 5);
  EXPECT_FALSE(line.m_flags & BezierCurveImpl::FlagLengthCached);
  const BezierCurveImpl point = Make({2, 2}, {2, 2}, {2, 2}, {2, 2});
  EXPECT_EQ(point.Length(0, 1), 0);
  EXPECT_EQ(point.Parameter(3, false), 0);
}

TEST_F(BezierLengthTest, ParameterInvertsTheLength) {
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    for (const BezierCurveImpl& curve : {CShape(), SShape(), Loop(), Cusp()}) {
      const double L = ReferenceLength(curve.m_controlPoints, 0, 1, {0.3});
      for (double r : {0.05, 0.3, 0.5, 0.81, 0.999}) {
        const double u = curve.Parameter(r * L, false);
        EXPECT_NEAR(ReferenceLength(curve.m_controlPoints, 0, u, {0.3}), r * L, 1e-8 * L) << r;
        EXPECT_NEAR(curve.Parameter(r, true), u, 1e-8) << r;
      }
      EXPECT_EQ(curve.Parameter(L + 1, false), 1);
      EXPECT_EQ(curve.Parameter(-1, false), 0);
      EXPECT_EQ(curve.Parameter(1.5, true), 1);
      EXPECT_TRUE(std::isnan(curve.Parameter(kNone, false)));
    }
  }
  const BezierCurveImpl symmetric = CShape();
  EXPECT_NEAR(symmetric.Parameter(0.5, true), 0.5, 1e-9);
  const BezierCurveImpl line = Make({0, 0}, {1, 0}, {2, 0}, {4, 0});
  EXPECT_EQ(line.Parameter(5, false), 5.0 / 4);
  EXPECT_EQ(line.Parameter(0.25, true), 0.25);
}

TEST_F(BezierLengthTest, AreaAndMomentMatchTheExactIntegrals) {
  NamedCurve cases[] = {
      {"C", CShape()},
      {"S", SShape()},
      {"loop", Loop()},
      {"cusp", Cusp()},
      {"parabola", Parabola()},
      {"closed", Make({0, 0}, {0, 5}, {5, 5}, {0, 0})},
      {"far out", Make({1e3, 1e3}, {1e3 + 1, 1e3 + 2}, {1e3 + 3, 1e3 + 2}, {1e3 + 4, 1e3})},
  };
  for (NamedCurve& k : cases) {
    SCOPED_TRACE(k.name);
    const ExactArea exact = ReferenceArea(k.curve.m_controlPoints);
    k.curve.AreaAndCentroid();
    ASSERT_TRUE(k.curve.m_flags & BezierCurveImpl::FlagAreaCached);
    // 200 chords: the error of the inscribed polygon is of order 1/200^2 of the bulge.
    const double scale = std::fabs(k.curve.LengthControlPoints(2)) * k.curve.LengthControlPoints(2);
    EXPECT_NEAR(k.curve.m_area, exact.area, 1e-4 * scale);
    const double moments = scale * (1 + std::fabs(k.curve.m_controlPoints[0].X) + std::fabs(k.curve.m_controlPoints[0].Y));
    EXPECT_NEAR(k.curve.m_areaMoment.X, exact.moment.X, 1e-4 * moments);
    EXPECT_NEAR(k.curve.m_areaMoment.Y, exact.moment.Y, 1e-4 * moments);
  }
  // The C shape runs clockwise about the region between it and its chord.
  BezierCurveImpl c = CShape();
  c.AreaAndCentroid();
  EXPECT_GT(c.m_area, 0);
  BezierCurveImpl reversed;
  c.ReverseOrientation(reversed);
  reversed.m_flags &= ~BezierCurveImpl::FlagAreaCached;
  reversed.AreaAndCentroid();
  EXPECT_NEAR(reversed.m_area, -c.m_area, 1e-12);
  EXPECT_NEAR(reversed.m_areaMoment.X / reversed.m_area, c.m_areaMoment.X / c.m_area, 1e-9);
  EXPECT_NEAR(reversed.m_areaMoment.Y / reversed.m_area, c.m_areaMoment.Y / c.m_area, 1e-9);

  BezierCurveImpl point = Make({2, 2}, {2, 2}, {2, 2}, {2, 2});
  point.AreaAndCentroid();
  EXPECT_EQ(point.m_area, 0);
  EXPECT_POINT_EQ(point.m_areaMoment, 0, 0);
  EXPECT_FALSE(point.m_flags & BezierCurveImpl::FlagAreaCached);
}

// A curve whose control points lie on one line but double back along it is no line curve: it
// runs out and back, so its length is the whole travel, not the chord, and its points are the
// polynomial's.
TEST_F(BezierLengthTest, CurvesTurningBackAlongTheirLineMeasureTheWholeTravel) {
  struct Case {
    const char* name;
    double x[4];  // positions along the line's direction
    bool turnsBack;
  } cases[] = {
      {"inner points reversed", {0, 4, -1, 2}, true},
      {"runs past the end", {0, 1, 5, 3}, true},
      {"starts backwards", {0, -2, 3, 1}, true},
      {"out of order, still monotone", {0, 4, 1, 6}, false},
  };
  // Integer directions keep the points exactly on one line, as a zero tolerance needs.
  const WKSPoint directions[] = {{1, 0}, {-2, 1}};
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    for (const Case& k : cases) {
      for (const WKSPoint& d : directions) {
        SCOPED_TRACE(k.name);
        const WKSPoint o{3, -7};
        WKSPoint p[4];
        for (int i = 0; i < 4; ++i) p[i] = {o.X + k.x[i] * d.X, o.Y + k.x[i] * d.Y};
        const BezierCurveImpl curve = Make(p[0], p[1], p[2], p[3]);
        EXPECT_FALSE(curve.IsLine());
        EXPECT_EQ(curve.IsSelfIntersectingFlag(), k.turnsBack);
        for (int i = 0; i < 4; ++i) EXPECT_POINT_EQ(curve.m_controlPoints[i], p[i].X, p[i].Y);
        // x'(u)/3 = a u^2 + b u + c; its roots in (0, 1) are the turns.
        const double d0 = k.x[1] - k.x[0], d1 = k.x[2] - k.x[1], d2 = k.x[3] - k.x[2];
        const double a = d0 - 2 * d1 + d2, b = 2 * (d1 - d0), c = d0;
        std::vector<double> turns;
        const double disc = b * b - 4 * a * c;
        if (disc > 0)
          for (double s : {-1.0, 1.0}) {
            const double r = (-b + s * std::sqrt(disc)) / (2 * a);
            if (r > 0 && r < 1) turns.push_back(r);
          }
        std::sort(turns.begin(), turns.end());
        auto x = [&](double u) {
          const double s = 1 - u;
          return s * s * s * k.x[0] + 3 * u * s * s * k.x[1] + 3 * u * u * s * k.x[2] + u * u * u * k.x[3];
        };
        double travel = 0, last = 0;
        for (double u : turns) {
          travel += std::fabs(x(u) - x(last));
          last = u;
        }
        travel += std::fabs(x(1) - x(last));
        travel *= std::hypot(d.X, d.Y);
        EXPECT_NEAR(curve.Length(0, 1), travel, 1e-9 * travel);
        EXPECT_NEAR(curve.Length(0, 1), ReferenceLength(curve.m_controlPoints, 0, 1, turns), 1e-9 * travel);
        EXPECT_EQ(!turns.empty(), k.turnsBack);
        for (double u : {0.1, 0.5, 0.77}) {
          const WKSPoint expected = Bernstein(p, u);
          EXPECT_POINT_NEAR(curve.QueryPointAtU(u), expected.X, expected.Y, 1e-12);
        }
      }
    }
  }
}
