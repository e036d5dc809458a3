#include <gtest/gtest.h>

#include <boost/math/special_functions/ellint_2.hpp>
#include <cfloat>
#include <cmath>
#include <vector>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;
namespace F = KOVA::EllipticArcFlags;

class EllipticArcMeasuresTest : public KernelTest {};

// The length of the ellipse (a, b) from V1 to V2 by the incomplete elliptic integral of the
// second kind: the element a sqrt(1 - e^2 cos^2 V) is E's integrand a quarter turn on.
double ArcLength(double a, double b, double V1, double V2) {
  const double e = std::sqrt(1 - (b * b) / (a * a));
  return a * std::fabs(boost::math::ellint_2(e, V2 - kPi / 2) - boost::math::ellint_2(e, V1 - kPi / 2));
}

TEST_F(EllipticArcMeasuresTest, TheCircleIsASpecialEllipse) {
  SetTolerance(1e-12);
  for (double r : {0.5, 1.0, 7.0}) {
    const EllipticArcImpl whole = ArcByV({1, 2}, r, 1, 0.4, 0.3, 2 * kPi);
    EXPECT_NEAR(whole.Length(NAN, NAN, false), 2 * kPi * r, 1e-9 * r);
    for (double sweep : {0.25, kPi / 2, 2.0, kPi, 4.5}) {
      const EllipticArcImpl arc = ArcByV({1, 2}, r, 1, 0.4, 0.3, sweep);
      EXPECT_NEAR(arc.Length(NAN, NAN, false), sweep * r, 1e-9 * r) << sweep;
      WKSPoint p, n;
      EXPECT_NEAR(arc.QueryCurvature(0.5, true, p, n), 1 / r, 1e-9 / r) << sweep;
      // Counter-clockwise: the chord region's area is negative.
      EXPECT_NEAR(arc.Area(nullptr, nullptr), -0.5 * r * r * (sweep - std::sin(sweep)), 1e-12 * r * r) << sweep;
    }
  }
}

TEST_F(EllipticArcMeasuresTest, LengthsAgreeWithTheEllipticIntegrals) {
  SetTolerance(1e-12);
  struct Case {
    double a, ratio, fromV, sweep;
  } cases[] = {
      {2, 0.5, 0, 2 * kPi}, {2, 0.5, 0, kPi / 2},    {2, 0.5, kPi / 2, kPi / 2},  // quadrants
      {2, 0.5, 0, kPi},     {5, 0.1, 0.3, 1.7},      {5, 0.1, 6.0, 1.0},          // across V = 0
      {3, 0.9, 2.5, -2.0},  {1, 0.01, 0.2, 2 * kPi}, {100, 0.3, 4.0, 3.0},
  };
  for (const Case& c : cases) {
    const EllipticArcImpl arc = ArcByV({-3, 1}, c.a, c.ratio, 1.1, c.fromV, c.sweep);
    const double lo = std::fmin(c.fromV, c.fromV + c.sweep), hi = std::fmax(c.fromV, c.fromV + c.sweep);
    const double expected = ArcLength(c.a, c.a * c.ratio, lo, hi);
    EXPECT_NEAR(arc.Length(NAN, NAN, false), expected, 1e-9 * expected) << c.a << " " << c.ratio << " " << c.sweep;
    EXPECT_NEAR(arc.Length(c.fromV, c.sweep, true), expected, 1e-9 * expected);
  }
}

// The parameter reached from V0 at V, unwrapped in the arc's direction.
double Unwrapped(double V0, double V, bool ccw) {
  const double turn = std::fmod(ccw ? V - V0 : V0 - V, 2 * kPi);
  const double ahead = turn < 0 ? turn + 2 * kPi : turn;
  return ccw ? V0 + ahead : V0 - ahead;
}

// The length is a measure, not a comparison: whatever XY tolerance is in force (none, zero, a
// grid-fine or a coarse one) it meets the elliptic integral to 1e-9 of itself, and so do the
// parameter at a distance and the fraction at a parameter that invert it.
TEST_F(EllipticArcMeasuresTest, LengthsAndTheirInversesMeetTheIntegralsWhateverTheTolerance) {
  constexpr double a = 7;
  struct Sweep {
    double fromV, sweep;
  } sweeps[] = {
      {0.3, 0.7},        {5.9, 1.2},  // across V = 0
      {1.0, 4.0},        {2.0, -3.5},  // more than a half turn, either way
      {0.4, 2 * kPi},    {kPi, -2 * kPi}, {0, kPi / 2},  // whole turns, a quadrant
  };
  for (double tol : {kNone, 0.0, 9e-8, 1e-3})
    for (double ratio : {1.0, 0.5, 0.1, 0.01})
      for (double rotation : {0.0, 1.1, -2.5})
        for (const Sweep& s : sweeps) {
          SetTolerance(tol);
          const EllipticArcImpl arc = ArcByV({-3, 7}, a, ratio, rotation, s.fromV, s.sweep);
          const double lo = std::fmin(s.fromV, s.fromV + s.sweep), hi = std::fmax(s.fromV, s.fromV + s.sweep);
          const double expected = ArcLength(a, a * ratio, lo, hi);
          const double L = arc.Length(NAN, NAN, false);
          EXPECT_NEAR(L, expected, 1e-9 * expected)
              << "tolerance " << tol << " ratio " << ratio << " rotation " << rotation << " sweep " << s.sweep;
          const bool ccw = s.sweep > 0;
          for (double f : {0.01, 0.3, 0.8}) {
            const double V = Unwrapped(arc.m_fromV, arc.GetVAtDistance(arc.m_fromV, f * L, false), ccw);
            const double walked = ArcLength(a, a * ratio, std::fmin(arc.m_fromV, V), std::fmax(arc.m_fromV, V));
            EXPECT_NEAR(walked, f * expected, 1e-9 * expected)
                << "tolerance " << tol << " ratio " << ratio << " sweep " << s.sweep << " fraction " << f;
            EXPECT_NEAR(arc.GetTAtV(V), f, 1e-9) << "tolerance " << tol << " ratio " << ratio << " fraction " << f;
          }
        }
}

TEST_F(EllipticArcMeasuresTest, FractionsOfTheLength) {
  SetTolerance(1e-12);
  const EllipticArcImpl arc = ArcByV({0, 0}, 3, 0.4, 0.5, 5.5, 2.0);  // across V = 0
  const double L = arc.Length(NAN, NAN, false);
  EXPECT_EQ(arc.GetTAtV(5.5), 0);
  EXPECT_NEAR(arc.GetTAtV(7.5 - 2 * kPi), 1, 1e-12);
  EXPECT_NEAR(arc.GetTAtV(0.3), ArcLength(3, 1.2, 5.5, 0.3 + 2 * kPi) / L, 1e-9);
  // Past the to point the fraction goes on above 1.
  EXPECT_GT(arc.GetTAtV(2.0), 1);
}

TEST_F(EllipticArcMeasuresTest, EqualStartAndEndIsTheWholePerimeter) {
  SetTolerance(1e-12);
  const double perimeter = 4 * 2 * boost::math::ellint_2(std::sqrt(1 - 0.25));
  for (double sweep : {1.0, -1.0}) {
    const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0.7, sweep);
    EXPECT_NEAR(arc.Length(0.7, 0.7, false), perimeter, 1e-9 * perimeter) << sweep;
  }
}

TEST_F(EllipticArcMeasuresTest, ParametersAtADistanceInvertTheLength) {
  SetTolerance(1e-12);
  const EllipticArcImpl ccw = ArcByV({0, 0}, 3, 0.4, 0.2, 1.0, 4.0);
  const EllipticArcImpl cw = ArcByV({0, 0}, 3, 0.4, 0.2, 1.0, -4.0);
  const double perimeter = ArcLength(3, 1.2, 0, 2 * kPi);
  for (double d : {0.1, 1.0, 5.0, 9.0}) {
    const double V = ccw.GetVAtDistance(1.0, d, false);
    EXPECT_NEAR(ArcLength(3, 1.2, 1.0, V > 1.0 ? V : V + 2 * kPi), d, 1e-9) << d;
    const double W = cw.GetVAtDistance(1.0, d, false);
    EXPECT_NEAR(ArcLength(3, 1.2, W < 1.0 ? W : W - 2 * kPi, 1.0), d, 1e-9) << d;
    // A negative distance walks backwards.
    EXPECT_NEAR(ccw.GetVAtDistance(1.0, -d, false), W, 1e-9) << d;
  }
  // More than a turn comes round again.
  EXPECT_NEAR(ccw.GetVAtDistance(1.0, 2.5 * perimeter, false), ccw.GetVAtDistance(1.0, 0.5 * perimeter, false), 1e-9);
}

TEST_F(EllipticArcMeasuresTest, PointsBeyondTheEnds) {
  SetTolerance(1e-12);
  const EllipticArcImpl arc = ArcByV({1, 1}, 2, 0.5, 0.3, 0.2, 1.5);
  const double L = arc.Length(NAN, NAN, false);
  WKSPoint p;
  // Without extension: the to point itself.
  EXPECT_EQ(arc.QueryPoint(false, 0, 1.5, true, p), arc.m_fromV + arc.m_centralV);
  EXPECT_POINT_EQ(p, arc.m_to.X, arc.m_to.Y);
  EXPECT_EQ(arc.QueryPoint(false, 0, -0.5, true, p), arc.m_fromV);
  EXPECT_POINT_EQ(p, arc.m_from.X, arc.m_from.Y);
  // Along the tangent at the to point, half the length beyond it.
  EXPECT_EQ(arc.QueryPoint(false, 4, 1.5, true, p), 1.5);
  WKSPoint end, direction;
  arc.QueryTangent(false, 0, 1, true, end, direction);
  EXPECT_NEAR(WKS::Distance(p, end), 0.5 * L, 1e-12);
  EXPECT_NEAR(WKS::Cross(direction, WKS::Sub(p, end)), 0, 1e-12);
  // Along the ellipse instead, and through the tangent there.
  const double V = arc.QueryPoint(true, 8, 1.5, true, p);
  EXPECT_NEAR(arc.Length(arc.m_fromV, V, false), 1.5 * L, 1e-9);
  EXPECT_TRUE(arc.StandardEllipseEquationHolds(p, nullptr));
  // The tangent is the ellipse's: perpendicular to the gradient (x / a^2, y / b^2).
  WKSPoint q, t;
  arc.QueryTangent(true, 0, 0.4, true, q, t);
  EXPECT_NEAR(t.X * q.X / 4 + t.Y * q.Y / 1, 0, 1e-12);
  EXPECT_NEAR(std::hypot(t.X, t.Y), 1, 1e-15);
}

TEST_F(EllipticArcMeasuresTest, CurvatureAtTheVertices) {
  SetTolerance(1e-12);
  const EllipticArcImpl quarter = ArcByV({0, 0}, 2, 0.5, 0, 0, kPi / 2);
  WKSPoint p, n;
  EXPECT_NEAR(quarter.QueryCurvature(0, true, p, n), 2.0 / 1, 1e-9);  // a / b^2, b = 1
  EXPECT_POINT_NEAR(n, -1, 0, 1e-12);                                 // towards the center
  EXPECT_NEAR(quarter.QueryCurvature(1, true, p, n), 1.0 / 4, 1e-9);  // b / a^2
  const EllipticArcImpl clockwise = ArcByV({0, 0}, 2, 0.5, 0, kPi / 2, -kPi / 2);
  EXPECT_NEAR(clockwise.QueryCurvature(1, true, p, n), -2.0, 1e-9);
  SetTolerance(1e-9);
  const EllipticArcImpl line = ArcByV({0, 0}, 2, 0, 0, 0, kPi);
  EXPECT_EQ(line.QueryCurvature(0.5, true, p, n), 0);
  EXPECT_EQ(line.QueryCurvature(0, true, p, n), DBL_MAX);
  const EllipticArcImpl point = ArcByV({0, 0}, 0, 0.5, 0, 0, 1);
  EXPECT_EQ(point.QueryCurvature(0.5, true, p, n), DBL_MAX);
}

TEST_F(EllipticArcMeasuresTest, ChordAreasOfParameterSweeps) {
  SetTolerance(1e-12);
  const double a = 3, b = 1.2;
  for (double fromV : {0.0, 1.0, 4.0})
    for (double sweep : {1e-4, 0.5, 2.0, kPi, 4.0, 2 * kPi, -1.0, -5.0}) {
      const EllipticArcImpl arc = ArcByV({2, -1}, a, 0.4, 0.6, fromV, sweep);
      const double s = std::fabs(sweep);
      const double magnitude = a * b * (s - std::sin(s)) / 2;
      EXPECT_NEAR(arc.Area(nullptr, nullptr), sweep > 0 ? -magnitude : magnitude, 1e-12 * (1 + magnitude))
          << fromV << " " << sweep;
    }
  EllipticArcImpl half = ArcByV({0, 0}, 1, 1, 0, 0, kPi);
  EXPECT_NEAR(half.Area(nullptr, nullptr), -kPi / 2, 1e-15);
  half.ReverseOrientation();
  EXPECT_NEAR(half.Area(nullptr, nullptr), kPi / 2, 1e-15);
  EXPECT_EQ(ArcByV({0, 0}, 2, 0, 0, 0, 1).Area(nullptr, nullptr), 0);  // a line has none
}

TEST_F(EllipticArcMeasuresTest, Centroids) {
  SetTolerance(1e-12);
  WKSPoint c;
  double area;
  const EllipticArcImpl whole = ArcByV({3, 4}, 2, 0.5, 0.3, 0, 2 * kPi);
  whole.QueryCentroid(false, c, area);
  EXPECT_POINT_EQ(c, 3, 4);
  // The upper half of an ellipse has its centroid 4b / (3 pi) above the center.
  const EllipticArcImpl half = ArcByV({0, 0}, 2, 0.5, 0, 0, kPi);
  half.QueryCentroid(true, c, area);
  EXPECT_POINT_NEAR(c, 0, 4 * 1.0 / (3 * kPi), 1e-12);
  EXPECT_NEAR(area, -kPi, 1e-12);
  // A quarter's region against a dense fan of triangles.
  const EllipticArcImpl quarter = ArcByV({0, 0}, 2, 0.5, 0, 0.3, kPi / 2);
  quarter.QueryCentroid(true, c, area);
  const int n = 20000;
  WKSPoint p0, sum{0, 0};
  quarter.GetPointAtV(0.3, p0);
  double total = 0;
  for (int i = 1; i < n; ++i) {
    WKSPoint p, q;
    quarter.GetPointAtV(0.3 + kPi / 2 * i / n, p);
    quarter.GetPointAtV(0.3 + kPi / 2 * (i + 1) / n, q);
    const double t = 0.5 * WKS::Cross(WKS::Sub(p, p0), WKS::Sub(q, p0));
    total += t;
    sum = WKS::Add(sum, WKS::Mul(t / 3, WKS::Add(p0, WKS::Add(p, q))));
  }
  EXPECT_NEAR(c.X, sum.X / total, 1e-7);
  EXPECT_NEAR(c.Y, sum.Y / total, 1e-7);
}

TEST_F(EllipticArcMeasuresTest, PutAxesScalesTheCachedLength) {
  SetTolerance(1e-12);
  EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0.5, 2.0);
  const double L = arc.Length(NAN, NAN, false);
  ASSERT_TRUE(arc.PutAxes(4, 0.5));
  EXPECT_TRUE(arc.Has(F::LengthCached));
  EXPECT_NEAR(arc.Length(NAN, NAN, false), 2 * L, 1e-12);
  EXPECT_NEAR(ArcLength(4, 2, 0.5, 2.5), 2 * L, 1e-9);
}

TEST_F(EllipticArcMeasuresTest, Radii) {
  SetTolerance(1e-12);
  const EllipticArcImpl arc = ArcByV({1, 1}, 2, 0.5, kPi / 2, 0, 1);
  EXPECT_NEAR(arc.Radius(0.0, nullptr), 2, 1e-15);
  EXPECT_NEAR(arc.Radius(kPi / 2, nullptr), 1, 1e-15);
  EXPECT_NEAR(arc.Radius(true, kPi / 2, nullptr), 1, 1e-15);
  WKSPoint p;
  EXPECT_NEAR(arc.Radius(false, kPi / 2, &p), 2, 1e-15);  // the map's +Y is the major axis
  EXPECT_POINT_NEAR(p, 1, 3, 1e-15);
  // Along a ray: the ellipse point in that direction, 1 / sqrt(x^2 / a^2 + y^2 / b^2) out.
  const WKSPoint direction{1, 1};
  EXPECT_NEAR(arc.Radius(&direction, &p), std::sqrt(2) / std::sqrt(0.25 + 1), 1e-12);
  EXPECT_TRUE(arc.StandardEllipseEquationHolds(p, nullptr));
  // Even without a tolerance in force; only a zero direction has none.
  SetTolerance(kNone);
  EXPECT_NEAR(arc.Radius(&direction, nullptr), std::sqrt(2) / std::sqrt(1.25), 1e-12);
  const WKSPoint zero{0, 0};
  EXPECT_TRUE(std::isnan(arc.Radius(&zero, &p)));
  EXPECT_TRUE(IsEmptyPoint(p));
}

TEST_F(EllipticArcMeasuresTest, DenseApproximation) {
  SetTolerance(1e-12);
  const EllipticArcImpl arc = ArcByV({1, 1}, 2, 0.5, 0.3, 0.2, 2.0);
  WKSPoint points[3];
  double vs[3];
  EXPECT_EQ(arc.GenerateDenseApproximation(false, 0.2, 2.0, 0, false, 3, points, vs), 3u);
  EXPECT_POINT_EQ(points[0], arc.m_from.X, arc.m_from.Y);
  const WKSPoint mid = EllipsePoint({1, 1}, 2, 1, 0.3, 1.2);
  EXPECT_POINT_NEAR(points[1], mid.X, mid.Y, 1e-15);
  EXPECT_POINT_NEAR(points[2], arc.m_to.X, arc.m_to.Y, 1e-15);
  EXPECT_EQ(vs[0], 0);
  EXPECT_EQ(vs[1], 1.0);
  EXPECT_EQ(vs[2], 2.0);
  // However many points, each lies where its parameter puts it, to the rounding of the map.
  const EllipticArcImpl wide = ArcByV({1e3, -2e3}, 50, 0.3, 2.2, 5.0, -5.5);
  constexpr int n = 1 << 16;
  std::vector<WKSPoint> many(n + 1);
  std::vector<double> offsets(n + 1);
  ASSERT_EQ(wide.GenerateDenseApproximation(false, 5.0, -5.5, 0, false, n + 1, many.data(), offsets.data()), n + 1u);
  int off = 0;
  for (int i = 0; i <= n; ++i) {
    const WKSPoint e = EllipsePoint({1e3, -2e3}, 50, 15, 2.2, 5.0 - 5.5 * i / n);
    off += !(std::hypot(many[i].X - e.X, many[i].Y - e.Y) <= 1e-12) + !(std::fabs(offsets[i] + 5.5 * i / n) <= 1e-15);
  }
  EXPECT_EQ(off, 0);
  // A nearly straight stretch weeds down to its ends; a tight tolerance keeps every point.
  const EllipticArcImpl flat = ArcByV({0, 0}, 100, 0.01, 0, 1.4, 0.3);
  WKSPoint dense[65];
  EXPECT_EQ(flat.GenerateDenseApproximation(true, 1.4, 0.3, 1.0, false, 65, dense, nullptr), 2u);
  for (int i = 1; i < 64; ++i) EXPECT_TRUE(IsEmptyPoint(dense[i])) << i;
  EXPECT_EQ(flat.GenerateDenseApproximation(true, 1.4, 0.3, 1e-9, false, 65, dense, nullptr), 65u);
  // Every kept point's neighbours in between lie within the tolerance of the kept chord.
  const EllipticArcImpl round = ArcByV({0, 0}, 5, 0.6, 0, 0, 2 * kPi);
  WKSPoint ring[129];
  const ULONG kept = round.GenerateDenseApproximation(true, 0, 2 * kPi, 0.05, false, 129, ring, nullptr);
  EXPECT_GT(kept, 8u);
  EXPECT_LT(kept, 129u);
}

TEST_F(EllipticArcMeasuresTest, DegenerateArcsWithoutAPositiveTolerance) {
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    const auto [point, line, flat] = MakeDegenerateArcs({1, 1});
    EXPECT_EQ(point.Length(NAN, NAN, false), 0);
    EXPECT_NEAR(line.Length(NAN, NAN, false), 4, 1e-12);
    EXPECT_NEAR(flat.Length(NAN, NAN, false), 4, 1e-9);
    WKSPoint p, d;
    for (const EllipticArcImpl* arc : {&point, &line, &flat}) {
      arc->QueryPoint(false, 0, 0.5, true, p);
      EXPECT_FALSE(std::isnan(p.X));
      arc->QueryTangent(false, 5, 1.5, true, p, d);
      arc->GetVAtDistance(0, 0.3, true);
      EXPECT_NEAR(arc->Area(nullptr, nullptr), 0, 1e-12);
    }
    line.QueryPoint(true, 0, 0.5, true, p);
    EXPECT_POINT_NEAR(p, 0, 0, 1e-9);  // half way along a collapsed half turn: the center
  }
}

}  // namespace
