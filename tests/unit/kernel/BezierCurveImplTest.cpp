/*
 * Checks one cubic Bezier curve type against values worked out by hand, the Bernstein polynomial
 * written out separately, and dense samples. A test first sets the tolerance in force, then builds
 * its curve, because storing the control points classifies them under that tolerance and sets the
 * shape flags later calls depend on. The tests also read and set the curve's flags and cached
 * values directly, so they depend on which results are cached and when a cached result is dropped
 * or carried over to a changed copy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BezierTestForms.h"
#include "KernelFixture.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

class BezierCurveImplTest : public KernelTest {};

// Masks out the cache and tangent bits, so that a classification is compared by its shape alone.
constexpr ULONG kShape = BezierCurveImpl::FlagPoint | BezierCurveImpl::FlagLine | BezierCurveImpl::FlagClosed |
                         BezierCurveImpl::FlagSelfIntersecting;

}  // namespace

TEST_F(BezierCurveImplTest, ClassificationSortsCurvesIntoTheirKinds) {
  using B = BezierCurveImpl;
  struct Case {
    const char* name;
    // How many entries of in are handed over; the curve still ends up with four control points.
    // Two points gain inner ones at the thirds of the chord, and three gain one midway between the
    // second and the last: (1, 1) and (3, 1) give (2, 1).
    int count;
    WKSPoint in[4];
    double tolerance;
    ULONG flags;
    WKSPoint out[4];
  } cases[] = {
      {"one point", 1, {{2, 3}}, kNone, B::FlagPoint, {{2, 3}, {2, 3}, {2, 3}, {2, 3}}},
      {"two points", 2, {{0, 0}, {3, 6}}, kNone, B::FlagLine, {{0, 0}, {1, 2}, {2, 4}, {3, 6}}},
      {"three points", 3, {{0, 0}, {1, 1}, {3, 1}}, kNone, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}}},
      {"polygon within tolerance", 4, {{0, 0}, {1e-4, 0}, {2e-4, 1e-4}, {3e-4, 0}}, 1e-3, B::FlagPoint,
       {{1.5e-4, 0}, {1.5e-4, 0}, {1.5e-4, 0}, {1.5e-4, 0}}},
      {"inner points in order on the chord", 4, {{0, 0}, {1, 0}, {4, 0}, {6, 0}}, kNone, B::FlagLine,
       {{0, 0}, {1, 0}, {4, 0}, {6, 0}}},
      // Out of order on the chord the curve keeps its points: monotone, or turning back.
      {"inner points swapped on the chord", 4, {{0, 0}, {4, 0}, {1, 0}, {6, 0}}, kNone, 0,
       {{0, 0}, {4, 0}, {1, 0}, {6, 0}}},
      {"inner point beyond the end", 4, {{0, 0}, {1, 0}, {5, 0}, {3, 0}}, 0, B::FlagSelfIntersecting,
       {{0, 0}, {1, 0}, {5, 0}, {3, 0}}},
      {"ends within tolerance", 4, {{0, 0}, {0, 5}, {5, 5}, {1e-4, 0}}, 1e-3, B::FlagClosed,
       {{0, 0}, {0, 5}, {5, 5}, {0, 0}}},
      {"closed on one line", 4, {{0, 0}, {1, 1}, {2, 2}, {0, 0}}, 0, B::FlagClosed | B::FlagPoint,
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      // Collapsed where the point test would put it: its record then reads back between the same ends.
      {"closed on one line, ends apart within tolerance", 4, {{0, 0}, {1, 1}, {2, 2}, {1e-4, 0}}, 1e-3,
       B::FlagClosed | B::FlagPoint, {{5e-5, 0}, {5e-5, 0}, {5e-5, 0}, {5e-5, 0}}},
      {"general", 4, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, kNone, 0, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}},
      {"loop", 4, {{0, 0}, {10, 10}, {-9, 10}, {1, 0}}, 0, B::FlagSelfIntersecting,
       {{0, 0}, {10, 10}, {-9, 10}, {1, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Has to come before PutCoords: the same points can be a point, closed or general depending on
    // the tolerance in force when they are stored.
    SetTolerance(k.tolerance);
    BezierCurveImpl curve;
    curve.PutCoords(k.count, k.in);
    EXPECT_EQ(curve.m_flags & kShape, k.flags);
    EXPECT_FALSE(curve.IsEmpty());
    for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(curve.m_controlPoints[i], k.out[i].X, k.out[i].Y, 1e-15);
  }
}

TEST_F(BezierCurveImplTest, EveryChangeDropsTheCaches) {
  SetTolerance(1e-6);
  BezierCurveImpl general = CShape();
  general.Length(0, 1);
  general.AreaAndCentroid();
  // Set by hand so that a tangent bit is present too, next to the length and area caches filled
  // above.
  general.m_flags |= BezierCurveImpl::FlagChordTangentFrom;
  const WKSPoint points[4] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
  general.PutCoords(4, points);
  // The new points form a plain arch with no shape flag, so any bit left besides the envelope's
  // would be stale state of the old curve.
  EXPECT_EQ(general.m_flags & ~BezierCurveImpl::FlagEnvelopeCached, 0u);
}

TEST_F(BezierCurveImplTest, EvaluationFollowsTheBernsteinFormAndExtendsOutside) {
  const BezierCurveImpl curve = SShape();
  const WKSPoint* P = curve.m_controlPoints;
  for (double u : {-0.5, 0.1, 1.0 / 3, 0.5, 0.77, 1.5, 2.0}) {
    SCOPED_TRACE(u);
    const WKSPoint expected = Bernstein(P, u);
    EXPECT_POINT_NEAR(curve.QueryPointAtU(u), expected.X, expected.Y, 1e-13);
    const WKSPoint d = BernsteinDerivative(P, u);
    EXPECT_POINT_NEAR(curve.Deriv(u), d.X, d.Y, 1e-13);
  }
  // A parameter this close to an end snaps to it, hence the exact comparison: y' is 3 at the start
  // of this curve, so the bare polynomial would already be about 3e-9 away in y.
  EXPECT_POINT_EQ(curve.QueryPointAtU(1e-9), P[0].X, P[0].Y);
  EXPECT_POINT_EQ(curve.QueryPointAtU(1 - 1e-9), P[3].X, P[3].Y);
  // A straight curve runs uniformly along its chord line, also beyond the ends.
  const BezierCurveImpl line = Make({1, 1}, {1.5, 2}, {1.6, 2.2}, {2, 3});
  ASSERT_TRUE(line.IsLine());
  EXPECT_POINT_NEAR(line.QueryPointAtU(2), 3, 5, 1e-15);
  // The inner points are not at the thirds, and the Bernstein form would give x of about 1.311
  // here. A curve classified as a line ignores them and goes a quarter of the way from 1 to 2.
  EXPECT_POINT_NEAR(line.QueryPointAtU(0.25), 1.25, 1.5, 1e-15);
}

TEST_F(BezierCurveImplTest, DerivativesSkipControlPointsThatCoincideWithAnEnd) {
  const BezierCurveImpl curve = Make({0, 0}, {0, 0}, {2, 3}, {5, 3});
  EXPECT_POINT_EQ(curve.Deriv(0), 0, 0);
  // P1 lies on P0, so the end derivative is taken from the next distinct point: 3 (P2 - P0) = (6,
  // 9), where the polynomial's own value is zero.
  EXPECT_POINT_EQ(curve.Derivative(0), 6, 9);
  EXPECT_POINT_EQ(curve.Derivative(1), 9, 0);
  // Second derivative at the start from P0, P2, P3 (P1 skipped); at the end from P3, P2, P1.
  EXPECT_POINT_EQ(curve.SecondDerivative(0), 6 * (0 - 4 + 5), 6 * (0 - 6 + 3));
  // Both ends come to (6, -18) because P0 and P1 coincide. The polynomial's own second derivative
  // at the start would be (12, 18).
  EXPECT_POINT_EQ(curve.SecondDerivative(1), 6 * (5 - 4 + 0), 6 * (3 - 6 + 0));
  // Inside, the first derivative is the polynomial's.
  const WKSPoint d = BernsteinDerivative(curve.m_controlPoints, 0.4);
  EXPECT_POINT_NEAR(curve.Derivative(0.4), d.X, d.Y, 1e-14);
  // The second derivative of a cubic is linear between its end values.
  const BezierCurveImpl s = SShape();
  const WKSPoint a = s.SecondDerivative(0), b = s.SecondDerivative(1), m = s.SecondDerivative(0.25);
  EXPECT_POINT_NEAR(m, 0.75 * a.X + 0.25 * b.X, 0.75 * a.Y + 0.25 * b.Y, 1e-14);
  // The first derivative is quadratic in u, and a central difference is exact for a quadratic, so
  // this step costs rounding error but no truncation error.
  const double h = 1e-5;
  const WKSPoint numeric{(s.Deriv(0.25 + h).X - s.Deriv(0.25 - h).X) / (2 * h),
                         (s.Deriv(0.25 + h).Y - s.Deriv(0.25 - h).Y) / (2 * h)};
  EXPECT_POINT_NEAR(m, numeric.X, numeric.Y, 1e-7);
}

TEST_F(BezierCurveImplTest, TangentIsScaledAndEndsAtACuspForEveryTolerance) {
  const BezierCurveImpl curve = CShape();
  // A NaN length asks for no scaling: the result is a third of the derivative, which at the start
  // of this curve is P1 - P0 itself.
  const WKSPoint raw = curve.Tangent(0.3, kNone);
  const WKSPoint d = curve.Derivative(0.3);
  EXPECT_POINT_NEAR(raw, d.X / 3, d.Y / 3, 1e-15);
  EXPECT_NEAR(WKS::Norm(curve.Tangent(0.3, 5), 2), 5, 1e-14);
  EXPECT_POINT_NEAR(curve.Tangent(0, 1), 1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 1e-15);

  // At the cusp the derivative vanishes; a chord across it gives the direction.
  for (double tolerance : {kNone, 0.0, 1e-9, 1e-3}) {
    SetTolerance(tolerance);
    const BezierCurveImpl cusp = Cusp();
    const WKSPoint t = cusp.Tangent(0.3, 1);
    // Asks for a finite result and leaves the direction open; dividing by the vanished derivative
    // would give NaN or infinity.
    EXPECT_TRUE(std::isfinite(t.X) && std::isfinite(t.Y)) << tolerance;
  }
  SetTolerance(kNone);
  const BezierCurveImpl point = Make({1, 1}, {1, 1}, {1, 1}, {1, 1});
  // A curve collapsed to a point has no direction at any u, and the answer is an empty point
  // instead of a zero vector.
  EXPECT_TRUE(vxtest::kernel::IsEmptyPoint(point.Tangent(0.5, 1)));
}

TEST_F(BezierCurveImplTest, ReversalTwiceRestoresEveryBitAndOnceNegatesTheArea) {
  BezierCurveImpl curve = CShape();
  // Fills the envelope, length and area caches, so that the reversal has cached values to carry
  // over and not just control points.
  curve.UpdateEnvelope();
  curve.Length(0, 1);
  curve.AreaAndCentroid();
  curve.m_flags |= BezierCurveImpl::FlagChordTangentFrom;
  const BezierCurveImpl original = curve;
  BezierCurveImpl reversed;
  curve.ReverseOrientation(reversed);
  EXPECT_POINT_EQ(reversed.m_controlPoints[0], 4, 0);
  EXPECT_POINT_EQ(reversed.m_controlPoints[1], 3, 2);
  // Exact equality: the cached area changes sign with the direction of travel, while the length
  // below stays as it is. A fresh computation could differ in the last bits.
  EXPECT_EQ(reversed.m_area, -original.m_area);
  EXPECT_TRUE(reversed.m_flags & BezierCurveImpl::FlagChordTangentTo);
  EXPECT_FALSE(reversed.m_flags & BezierCurveImpl::FlagChordTangentFrom);
  EXPECT_EQ(reversed.m_length, original.m_length);
  reversed.ReverseOrientation();
  // Compares bits, not values within a margin, so the two reversals may not introduce any rounding
  // into points, caches or flags.
  EXPECT_TRUE(SameBits(reversed, original));
}

TEST_F(BezierCurveImplTest, NewEndsCarryTheInnerPointsAlongOnOpenCurvesOnly) {
  BezierCurveImpl curve = CShape();
  const WKSPoint from{4, 0}, to{0, 0};
  curve.PutCoordsEx(&from, &to);  // a half turn about the chord's midpoint (2, 0)
  EXPECT_POINT_NEAR(curve.m_controlPoints[1], 3, -2, 1e-14);
  EXPECT_POINT_NEAR(curve.m_controlPoints[2], 1, -2, 1e-14);

  BezierCurveImpl scaled = CShape();
  const WKSPoint to2{8, 0};
  const WKSPoint from2{0, 0};
  scaled.PutCoordsEx(&from2, &to2);
  // The chord grows from 4 to 8, and the inner points follow the same similarity: (1, 2) becomes
  // (2, 4), scaled across the chord as well as along it.
  EXPECT_POINT_NEAR(scaled.m_controlPoints[1], 2, 4, 1e-14);

  BezierCurveImpl closed = Make({0, 0}, {0, 5}, {5, 5}, {0, 0});
  ASSERT_TRUE(closed.IsClosed());
  const WKSPoint a{1, 1}, b{2, 2};
  // A closed curve's chord has no length from which to derive a turn or a scale, so the ends move
  // and the inner points stay put.
  closed.PutCoordsEx(&a, &b);
  EXPECT_POINT_EQ(closed.m_controlPoints[1], 0, 5);
  EXPECT_POINT_EQ(closed.m_controlPoints[3], 2, 2);

  BezierCurveImpl empty;
  empty.PutCoordsEx(&a, &b);
  // With no inner points to carry, an empty curve becomes the straight segment between the new
  // ends, its inner points at the thirds: 1 + 1/3 = 4/3.
  EXPECT_TRUE(empty.IsLine());
  EXPECT_POINT_NEAR(empty.m_controlPoints[1], 4.0 / 3, 4.0 / 3, 1e-15);
}

TEST_F(BezierCurveImplTest, DirectionsAreFoundAndCloseOnesMerge) {
  const BezierCurveImpl c = CShape();
  // Room for two is enough: being parallel to a given direction is a quadratic equation in u for a
  // cubic.
  double u[2];
  ASSERT_EQ(c.UOfDirection(0, {1, 0}, u, false), 1);
  EXPECT_NEAR(u[0], 0.5, 1e-15);
  // None to find: x' = 3 (1 + 2u - 2u^2) stays at 3 or more between 0 and 1.
  ASSERT_EQ(c.UOfDirection(0, {0, 1}, u, false), 0);
  // The direction of the start tangent counts only with includeEnds.
  EXPECT_EQ(c.UOfDirection(0, {1, 2}, u, false), 0);
  // Parallel to (1, 2) means 2x' - y' = 12u (2 - u) = 0. The roots are 0 and 2, so the start is
  // the one solution on the curve.
  ASSERT_EQ(c.UOfDirection(0, {1, 2}, u, true), 1);
  EXPECT_EQ(u[0], 0);
  // y' = (u - 1/2)^2 - e: two horizontal tangents 2 sqrt(e) apart, closer than the snap width.
  const double e = 1e-14, A = 0.25 - e, B = -0.25 - e;
  // The y steps between control points are A, B, A. As A - B = 1/2, y' is 3 (A - u + u^2), which
  // vanishes at 0.5 - 1e-7 and 0.5 + 1e-7.
  const BezierCurveImpl twin = Make({0, 0}, {1, A}, {2, A + B}, {3, A + B + A});
  ASSERT_EQ(twin.UOfDirection(0, {1, 0}, u, false), 1);
  // Tighter than the 1e-7 from either root to 0.5, so the merged answer has to lie between the
  // two; returning one of them would fail.
  EXPECT_NEAR(u[0], 0.5, 1e-9);
  // The S shape has two tangents parallel to its chord, in ascending order: y' = 3 - 24u + 27u^2.
  const BezierCurveImpl s = SShape();
  ASSERT_EQ(s.UOfDirection(0, {1, 0}, u, false), 2);
  EXPECT_NEAR(u[0], (24 - std::sqrt(252.0)) / 54, 1e-15);
  EXPECT_NEAR(u[1], (24 + std::sqrt(252.0)) / 54, 1e-15);
  // The loop's one tangent parallel to its chord runs against it.
  const BezierCurveImpl loop = Loop();
  ASSERT_EQ(loop.UOfDirection(0, {-3, 0}, u, false), 1);
  EXPECT_LT(loop.Derivative(u[0]).X, 0);
}

TEST_F(BezierCurveImplTest, EnvelopeHoldsTheDenseSamplesTightly) {
  for (double tolerance : {kNone, 0.0, 1e-3}) {
    SetTolerance(tolerance);
    for (const BezierCurveImpl& curve : {CShape(), SShape(), Loop(), Cusp(), Parabola()}) {
      const WKSEnvelope e = curve.Envelope();
      WKSEnvelope sampled = WKS::EmptyEnvelope();
      for (int i = 0; i <= 100000; ++i) WKS::AddPoint(sampled, Bernstein(curve.m_controlPoints, i / 100000.0));
      // Samples can step past an extremum, but the curve is flat there and the error goes with the
      // square of their 1e-5 spacing, far below this margin.
      EXPECT_NEAR(e.XMin, sampled.XMin, 1e-8);
      EXPECT_NEAR(e.YMin, sampled.YMin, 1e-8);
      EXPECT_NEAR(e.XMax, sampled.XMax, 1e-8);
      EXPECT_NEAR(e.YMax, sampled.YMax, 1e-8);
      // The samples lie on the curve, so an envelope that cuts into them would be too small.
      EXPECT_LE(e.XMin, sampled.XMin);
      EXPECT_GE(e.YMax, sampled.YMax - 1e-15);
    }
  }
  BezierCurveImpl empty;
  EXPECT_TRUE(WKS::IsEmpty(empty.Envelope()));
}

TEST_F(BezierCurveImplTest, CurvatureMatchesTheParabolaAndIsZeroOnLines) {
  const BezierCurveImpl parabola = Parabola();
  for (double u : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    const double x = 2 * u - 1;
    // The curve is y = x^2 with x = 2u - 1. Its curvature is 2 at the vertex, u = 0.5, and 2 /
    // 5^1.5, about 0.179, at the ends.
    EXPECT_NEAR(parabola.Curvature(u, nullptr, nullptr), 2 / std::pow(1 + 4 * x * x, 1.5), 1e-13) << u;
  }
  BezierCurveImpl reversed;
  parabola.ReverseOrientation(reversed);
  // The sign tells the side the curve bends to, so travelling the other way flips it.
  EXPECT_NEAR(reversed.Curvature(0.5, nullptr, nullptr), -2, 1e-13);

  const WKSPoint two[2] = {{0, 0}, {3, 1}};
  BezierCurveImpl line;
  line.PutCoords(2, two);
  bool isZero = false;
  EXPECT_NEAR(line.Curvature(0.4, &isZero, nullptr), 0, 1e-15);
  EXPECT_TRUE(isZero);
  // Curvature divides by a power of the speed, which vanishes at the cusp; NaN and a huge value
  // are both accepted, a moderate number is not.
  EXPECT_TRUE(std::isnan(Cusp().Curvature(0.3, nullptr, nullptr)) ||
              std::fabs(Cusp().Curvature(0.3, nullptr, nullptr)) > 1e6);
}

TEST_F(BezierCurveImplTest, SelfIntersectionFindsLoopsAndCusps) {
  for (double tolerance : {kNone, 0.0, 1e-6}) {
    SetTolerance(tolerance);
    // Starts as the opposite of the expected answer, so the check below fails if the call leaves
    // it unwritten.
    bool cusp = true;
    double u = 0;
    EXPECT_TRUE(Loop().IsSelfIntersecting(false, &cusp, &u));
    EXPECT_FALSE(cusp);
    EXPECT_GT(u, 0);
    EXPECT_FALSE(CShape().IsSelfIntersecting(false, &cusp, &u));
    // On a curve that does not meet itself, u is set to -1, a value outside the curve's range.
    EXPECT_EQ(u, -1);
    EXPECT_FALSE(SShape().IsSelfIntersecting(false, nullptr, nullptr));
  }
  SetTolerance(1e-6);
  bool cusp = false;
  double u = 0;
  EXPECT_TRUE(Cusp().IsSelfIntersecting(false, &cusp, &u));
  EXPECT_TRUE(cusp);
  EXPECT_NEAR(u, 0.3, 1e-6);
}

TEST_F(BezierCurveImplTest, AlmostLineAndEqualControlPoints) {
  SetTolerance(0.01);
  // The inner points are 0.004 off the chord, within the tolerance of 0.01; in the next case they
  // are 0.02 off.
  EXPECT_TRUE(Make({0, 0}, {1, 0.004}, {2, -0.004}, {3, 0}).bIsAlmostLine());
  EXPECT_FALSE(Make({0, 0}, {1, 0.02}, {2, 0.02}, {3, 0}).bIsAlmostLine());
  // The ends coincide, so there is no chord to be near, and the answer is no.
  EXPECT_FALSE(Make({0, 0}, {1, 1}, {2, 1}, {0, 0}).bIsAlmostLine());

  const BezierCurveImpl a = Make({0, 0}, {1, 2}, {3, 1}, {4, 0});
  EXPECT_TRUE(a.EqualControlPoints(Make({0, 0}, {1.001, 2}, {3, 1.001}, {4, 0})));
  EXPECT_TRUE(a.EqualControlPoints(Make({4, 0}, {3, 1}, {1, 2}, {0, 0})));  // reversed
  // Same ends in the same order, inner points exchanged: another curve.
  EXPECT_FALSE(a.EqualControlPoints(Make({0, 0}, {3, 1}, {1, 2}, {4, 0})));
  EXPECT_FALSE(a.EqualControlPoints(Make({0, 0}, {1, 2.1}, {3, 1}, {4, 0})));
}

TEST_F(BezierCurveImplTest, ShiftedCopyAndLocalTolerance) {
  BezierCurveImpl curve = CShape();
  curve.UpdateEnvelope();
  curve.AreaAndCentroid();
  const BezierCurveImpl moved(curve, WKSPoint{1, -1});
  // The shift is subtracted: (1, 2) less (1, -1) is (0, 3).
  EXPECT_POINT_EQ(moved.m_controlPoints[1], 0, 3);
  EXPECT_EQ(moved.m_envelope.XMin, curve.m_envelope.XMin - 1);
  BezierCurveImpl fresh = moved;
  // Clearing the bit forces a real computation from the moved points. Otherwise the comparison
  // below would set the carried moment against itself.
  fresh.m_flags &= ~BezierCurveImpl::FlagAreaCached;
  fresh.AreaAndCentroid();
  EXPECT_NEAR(moved.m_areaMoment.X, fresh.m_areaMoment.X, 1e-12);
  EXPECT_NEAR(moved.m_areaMoment.Y, fresh.m_areaMoment.Y, 1e-12);

  // With no tolerance in force the scale comes from the control polygon's length, here 2 + 2
  // sqrt(5), about 6.47, giving about 6.5e-7.
  EXPECT_NEAR(curve.LocalTolerance(nullptr), 1e-7 * curve.LengthControlPoints(0), 1e-22);
  const BezierCurveImpl big = Make({0, 0}, {100, 0}, {100, 100}, {0, 100});
  // For two curves the lengths combine as a geometric mean: 6.47 and the three sides of 100 give
  // about 44, hence 4.4e-6.
  EXPECT_NEAR(curve.LocalTolerance(&big), 1e-7 * std::sqrt(curve.LengthControlPoints(0) * 300), 1e-20);
  SetTolerance(0.5);
  // A point has no length to scale by, so the result is a thousandth of the tolerance in force.
  EXPECT_EQ(Make({1, 1}, {1, 1}, {1, 1}, {1, 1}).LocalTolerance(nullptr), 0.0005);
}
