/*
 * Tests how a cubic Bezier curve is cut at its inflections, self-crossings and vertical tangents,
 * and how the rightward pieces are then ordered above or below one another. Results are held
 * against evidence found another way: the Bernstein polynomial evaluated directly, dense sampling
 * with bisection, or GEOS run over the curve as 20000 chords. Each test sets the tolerance through
 * the fixture before it calls the curve, since that value sits in globals outside the curve
 * objects. Two tests also lower static recursion limits, which outlive a test, so they put the
 * saved value back themselves.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"
#include "support/GeosBuild.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

constexpr double kPi = 3.14159265358979323846;

class BezierMonotoneTest : public KernelTest {
 protected:
  // A tolerance that is "in force" but not a number.
  void SetNaNTolerance() {
    // The value and its flag are written directly, so the tolerance counts as set while
    // comparisons with it come out false. The degenerate shapes run through this state as one of
    // their four modes.
    m_globals->xyTolerance = std::nan("");
    m_globals->xyToleranceSet = true;
  }
};

// The pieces run through the parent one after the other: each traces the parent between its
// boundary parameters (in either direction when `turned`), and each joint is bit-identical.
void ExpectCover(const BezierCurveImpl& parent, const BezierCurveImpl* pieces, int n, const double* bounds) {
  // `bounds` needs n + 1 entries for n pieces. A stretch of a cubic is the same cubic under a
  // linear change of parameter, so v on piece i belongs to one parent parameter: with bounds {0,
  // 4/9, 1}, piece 1 at v = 0.3 is compared with the parent at 4/9 + 0.3 * 5/9 = 0.611.
  for (int i = 0; i < n; ++i) {
    for (double v : {0.0, 0.3, 0.7, 1.0}) {
      SCOPED_TRACE(testing::Message() << "piece " << i << " at " << v);
      const WKSPoint p = Bernstein(parent.m_controlPoints, bounds[i] + v * (bounds[i + 1] - bounds[i]));
      EXPECT_POINT_NEAR(Bernstein(pieces[i].m_controlPoints, v), p.X, p.Y, 1e-9);
    }
    if (i > 0) EXPECT_POINT_EQ(pieces[i].m_controlPoints[0], pieces[i - 1].m_controlPoints[3].X,
                               pieces[i - 1].m_controlPoints[3].Y);
  }
}

// Signs of D1 x D2 sampled inside the piece: all of one sign (zeros aside).
bool InflectionFree(const BezierCurveImpl& c) {
  // A two-bit record: 1 once a clearly positive cross product is seen, 2 once a clearly negative
  // one is. Only the value 3, both signs seen, means that the piece bends both ways; a straight
  // piece leaves it 0 and passes.
  int signs = 0;
  // The ends are left out, because a piece cut at an inflection has its zero of curvature exactly
  // there.
  for (int k = 1; k < 200; ++k) {
    const double u = k / 200.0;
    const WKSPoint d1 = BernsteinDerivative(c.m_controlPoints, u);
    // Second derivative of the cubic: the second differences of the control points, blended
    // linearly in u, times 6.
    const WKSPoint d2{6 * ((1 - u) * (c.m_controlPoints[0].X - 2 * c.m_controlPoints[1].X + c.m_controlPoints[2].X) +
                           u * (c.m_controlPoints[1].X - 2 * c.m_controlPoints[2].X + c.m_controlPoints[3].X)),
                      6 * ((1 - u) * (c.m_controlPoints[0].Y - 2 * c.m_controlPoints[1].Y + c.m_controlPoints[2].Y) +
                           u * (c.m_controlPoints[1].Y - 2 * c.m_controlPoints[2].Y + c.m_controlPoints[3].Y))};
    const double cross = d1.X * d2.Y - d1.Y * d2.X;
    // The threshold is relative to the two products being subtracted, so it follows the size of
    // the curve, and a difference that is mere cancellation noise does not count as a sign.
    const double scale = 1e-9 * (std::fabs(d1.X * d2.Y) + std::fabs(d1.Y * d2.X));
    if (cross > scale) signs |= 1;
    if (cross < -scale) signs |= 2;
  }
  return signs != 3;
}

// x never runs back along the piece (sampled), and the piece runs toward increasing x.
bool YMonotone(const BezierCurveImpl& c) {
  // Each sample is compared with the one before it and may fall back by 1e-9 for rounding.
  // Standing still is allowed, so a vertical piece passes.
  double x = c.m_controlPoints[0].X;
  for (int k = 1; k <= 400; ++k) {
    const double next = Bernstein(c.m_controlPoints, k / 400.0).X;
    if (next < x - 1e-9) return false;
    x = next;
  }
  return true;
}

// Parameters where the tangent line passes through p, found by dense sampling of D x T.
std::vector<double> SampledTangents(const BezierCurveImpl& c, const WKSPoint& p) {
  // Cross product of the tangent with the vector from p to the curve point. It is zero where p
  // lies on the tangent line, and also where the tangent itself vanishes.
  auto f = [&](double u) {
    const WKSPoint q = Bernstein(c.m_controlPoints, u);
    const WKSPoint t = BernsteinDerivative(c.m_controlPoints, u);
    return (q.Y - p.Y) * t.X - (q.X - p.X) * t.Y;
  };
  std::vector<double> roots;
  constexpr int n = 20000;
  for (int k = 0; k < n; ++k) {
    double a = static_cast<double>(k) / n, b = static_cast<double>(k + 1) / n;
    double fa = f(a), fb = f(b);
    // Zero is counted with the positive side, so a root that falls exactly on a sample is found
    // once: for the values -1, 0, 1 only the first interval changes sign, for 1, 0, -1 only the
    // second. A root where f touches zero without changing sign is not reported.
    if ((fa < 0) == (fb < 0)) continue;
    // Sixty halvings of an interval 1/20000 wide go below the resolution of a double, so the
    // sampled root is limited by the rounding of f, not by the number of steps.
    for (int i = 0; i < 60; ++i) {
      const double m = 0.5 * (a + b);
      if ((f(m) < 0) == (fa < 0)) {
        a = m;
        fa = f(m);
      } else {
        b = m;
      }
    }
    roots.push_back(0.5 * (a + b));
  }
  return roots;
}

}  // namespace

TEST_F(BezierMonotoneTest, InflectionFreePiecesMeetAtTheInflections) {
  SetTolerance(1e-9);
  struct Case {
    const char* name;
    BezierCurveImpl curve;
    // In the wave the x coordinates are evenly spaced, so x = 3u and the bend changes where y'' =
    // 0: -9(1 - u) + 12u = 0 gives u = 3/7, one cut and two pieces.
    int pieces;
  } cases[] = {
      {"S", SShape(), 2},
      {"C", CShape(), 1},
      {"parabola", Parabola(), 1},
      // Inner points on both sides of the chord, one inflection.
      {"Z", Make({0, 0}, {3, 2}, {1, -2}, {4, 0}), 2},
      // Two inflections: x runs on while y wiggles.
      {"wave", Make({0, 0}, {1, 3}, {2, -3}, {3, 3}), 2},
      {"loop", Loop(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierCurveImpl pieces[3];
    // One more entry than pieces: n pieces have n + 1 boundaries, the first being 0 and the last,
    // at index n, being 1.
    double params[4];
    const int n = c.curve.InflectionFreeSubCurves(pieces, params);
    EXPECT_EQ(n, c.pieces);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[n], 1);
    ExpectCover(c.curve, pieces, n, params);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(InflectionFree(pieces[i])) << i;
  }
  BezierCurveImpl pieces[3];
  double params[4];
  ASSERT_EQ(SShape().InflectionFreeSubCurves(pieces, params), 2);
  EXPECT_NEAR(params[1], 4.0 / 9, 1e-9);
}

// Curves straight to within rounding, whose curvature changes sign by rounding alone in
// each of the three pieces between their greatest offsets: a cubic bends at most twice, and
// the pieces stay within the room the callers give (three pieces, four parameters).
TEST_F(BezierMonotoneTest, NearlyStraightCurvesStayWithinThePiecesRoom) {
  // Hexadecimal literals fix the coordinates to the last bit. The sign changes come from rounding,
  // so decimal values that were rounded differently could lose the effect.
  const BezierCurveImpl curves[] = {
      Make({0x1.22f1196c36427p+9, -0x1.b6c2a1e9f43acp+9}, {0x1.22f11c0daba46p+9, -0x1.b6c2a2f52f6acp+9},
           {0x1.22f1198ac6c9bp+9, -0x1.b6c2a1f615092p+9}, {0x1.22f11d2404708p+9, -0x1.b6c2a363a26abp+9}),
      Make({0x1.584ee21c1ce0cp+9, 0x1.f04986f5af7f5p+4}, {0x1.5856558fb6e2cp+9, 0x1.ee5093623f256p+4},
           {0x1.5863144730ddcp+9, 0x1.eaf0d9c9272bfp+4}, {0x1.586a35c0b00c7p+9, 0x1.e90d99c572eddp+4}),
      Make({-0x1.dc868f35d6dfcp+7, 0x1.f3cf011ad224fp+9}, {-0x1.dc8690c252f15p+7, 0x1.f3cf01fbde805p+9},
           {-0x1.dc869008336e9p+7, 0x1.f3cf01923957dp+9}, {-0x1.dc8690d2979eap+7, 0x1.f3cf02051a68dp+9}),
  };
  SetTolerance(0);
  // Each array has one slot more than the callee may use, filled with this marker. A write one
  // past the promised room then lands in the spare slot and shows up as a changed value instead of
  // damaging the stack.
  constexpr double kGuard = -12345.0;
  for (const BezierCurveImpl& c : curves) {
    double u[3];
    EXPECT_LE(c.InflectionPoints(u), 2);
    BezierCurveImpl pieces[4];
    pieces[3] = Make({kGuard, kGuard}, {kGuard, kGuard}, {kGuard, kGuard}, {kGuard, kGuard});
    double params[5] = {kGuard, kGuard, kGuard, kGuard, kGuard};
    const int n = c.InflectionFreeSubCurves(pieces, params);
    // These must stop the test, because `n` indexes `params` and bounds the loops of the cover
    // check below.
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[n], 1);
    EXPECT_EQ(params[4], kGuard);
    EXPECT_EQ(pieces[3].m_controlPoints[0].X, kGuard);
    ExpectCover(c, pieces, n, params);
  }
}

TEST_F(BezierMonotoneTest, TangentsThroughAPointMatchTheSampledOnes) {
  SetTolerance(1e-9);
  struct Case {
    const char* name;
    BezierCurveImpl curve;
    WKSPoint point;
    // A negative value means that no count is stated by hand; the number of tangents then has to
    // agree with the sampled roots alone.
    int expected;
  } cases[] = {
      {"C from above", CShape(), {2, 3}, 2},
      // Above the end tangents: their points lie beyond the ends.
      {"C from high above", CShape(), {2, 5}, 0},
      {"C from inside the bend", CShape(), {2, 0.5}, 0},
      {"C from the side", CShape(), {6, 1}, 1},
      {"S from below", SShape(), {1.5, -3}, -1},
      {"S from the right", SShape(), {5, 0.2}, -1},
      {"wave", Make({0, 0}, {1, 3}, {2, -3}, {3, 3}), {1.5, 4}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WKSPoint points[6];
    double params[6];
    const LONG n = c.curve.ConstructTangent(c.point, points, params);
    const std::vector<double> sampled = SampledTangents(c.curve, c.point);
    if (c.expected >= 0) {
      EXPECT_EQ(n, c.expected);
    }
    // Fatal on a mismatch. With the counts equal, each returned parameter must also lie within
    // 1e-7 of some sampled root, and its point must be the curve's own point at that parameter.
    ASSERT_EQ(static_cast<size_t>(n), sampled.size());
    for (LONG i = 0; i < n; ++i) {
      double nearest = 1;
      for (double s : sampled) nearest = std::min(nearest, std::fabs(s - params[i]));
      EXPECT_LT(nearest, 1e-7) << params[i];
      const WKSPoint q = Bernstein(c.curve.m_controlPoints, params[i]);
      EXPECT_POINT_NEAR(points[i], q.X, q.Y, 1e-9);
    }
  }
  // A point on the curve is its own tangent point.
  WKSPoint points[6];
  double params[6];
  // This case is checked without the sampler. At a point of the curve the sampled function has a
  // double root and only touches zero, so no sign change marks it.
  const WKSPoint on = CShape().QueryPointAtU(0.3);
  ASSERT_EQ(CShape().ConstructTangent(on, points, params), 1);
  EXPECT_NEAR(params[0], 0.3, 1e-9);
  EXPECT_POINT_NEAR(points[0], on.X, on.Y, 1e-9);
  // Nothing for curves without a tangent line of their own.
  EXPECT_EQ(Make({0, 0}, {1, 0}, {2, 0}, {3, 0}).ConstructTangent({1, 1}, points, params), 0);
  EXPECT_EQ(BezierCurveImpl().ConstructTangent({1, 1}, points, params), 0);
}

TEST_F(BezierMonotoneTest, SimpleSplitCutsAtVerticalTangentsAndTurnsPiecesRightwards) {
  SetTolerance(1e-6);
  struct Case {
    const char* name;
    BezierCurveImpl curve;
    int pieces;
    // One flag per piece: true when the piece had to be turned round to run rightwards. For
    // "right, back, right" the steps in x are 3, -5, 3, so x'/3 = 16u^2 - 16u + 3 with roots 1/4
    // and 3/4. That gives three pieces, and the middle one, which runs left, is the reversed one.
    std::vector<bool> reversed;
  } cases[] = {
      {"never vertical", CShape(), 1, {false}},
      {"never vertical, leftwards", Make({4, 0}, {3, 2}, {1, 2}, {0, 0}), 1, {true}},
      {"right, back, right", Make({0, 0}, {3, 1}, {-2, 2}, {1, 3}), 3, {false, true, false}},
      {"one vertical tangent", Make({0, 0}, {2, 1}, {2, 2}, {0, 3}), 2, {false, true}},
      // x = (2u - 1)^3, y = 2u: x stops at the inflection but keeps its direction.
      {"vertical inflection", Make({-1, 0}, {1, 2.0 / 3}, {-1, 4.0 / 3}, {1, 2}), 1, {false}},
      // Vertical at u = 0 exactly, and within the snap width of the end.
      {"vertical at the start", Make({0, 0}, {0, 1}, {2, 2}, {3, 2}), 1, {false}},
      {"vertical next to the end", Make({0, 0}, {1, 1}, {3 - 1e-9, 1}, {3, 2}), 1, {false}},
      {"vertical run, downwards", Make({0, 3}, {0, 2}, {0, 1}, {0, 0}), 1, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BezierCurveImpl pieces[3];
    bool reversed[3] = {};
    const int n = c.curve.SplitYMonotonicSimple(pieces, reversed);
    // Fatal, because the loop below indexes the expected flags by piece number.
    ASSERT_EQ(n, c.pieces);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(reversed[i], c.reversed[static_cast<size_t>(i)]) << i;
      EXPECT_TRUE(YMonotone(pieces[i])) << i;
      const WKSPoint* P = pieces[i].m_controlPoints;
      // Rightwards means ordered by x and then by y, which gives a vertical piece a direction too:
      // the run from (0, 3) down to (0, 0) must come back starting at (0, 0).
      EXPECT_TRUE(P[0].X < P[3].X || (P[0].X == P[3].X && P[0].Y <= P[3].Y)) << i;
    }
    // Turned back, the pieces run through the curve end to end.
    WKSPoint at = c.curve.m_controlPoints[0];
    // Undoing the reversal restores the parent's direction, so the end of one piece must be
    // exactly the start of the next. The walk begins at the curve's first control point and has to
    // finish at its last.
    for (int i = 0; i < n; ++i) {
      BezierCurveImpl p = pieces[i];
      if (reversed[i]) p.ReverseOrientation();
      EXPECT_POINT_EQ(p.m_controlPoints[0], at.X, at.Y);
      at = p.m_controlPoints[3];
    }
    EXPECT_POINT_EQ(at, c.curve.m_controlPoints[3].X, c.curve.m_controlPoints[3].Y);
  }
}

TEST_F(BezierMonotoneTest, AngleRangeAndSideOfAPoint) {
  SetTolerance(1e-9);
  const double k = 0.5522847498;
  // The start tangent (0, k) points up and the end tangent (-k, 0) points left: a quarter turn
  // counter-clockwise. The return value carries the sign of the turn, so the reversed curve gives
  // -pi/2, while low and high are in ascending order here.
  const BezierCurveImpl ccw = Make({1, 0}, {1, k}, {k, 1}, {0, 1});
  double low = 0, high = 0;
  EXPECT_NEAR(ccw.SimpleAngleRange(&low, &high), kPi / 2, 1e-9);
  EXPECT_LT(low, high);
  EXPECT_NEAR(high - low, kPi / 2, 1e-9);
  BezierCurveImpl cw = ccw;
  cw.ReverseOrientation();
  EXPECT_NEAR(cw.SimpleAngleRange(nullptr, nullptr), -kPi / 2, 1e-9);

  // The C shape runs rightwards: below it is its right.
  double d = 0, u = 0;
  // The return value is the side, 1 for right and -1 for left, and the distance comes back
  // separately without a sign: (2, 1) and (2, 2) both lie 0.5 away, on opposite sides.
  EXPECT_EQ(CShape().ProjectToInnerYMonotonic({2, 1}, &d, &u), 1);
  EXPECT_NEAR(d, 0.5, 1e-9);
  EXPECT_NEAR(u, 0.5, 1e-9);
  EXPECT_EQ(CShape().ProjectToInnerYMonotonic({2, 2}, &d, nullptr), -1);
  EXPECT_NEAR(d, 0.5, 1e-9);
  // Nearest to an end: no interior distance.
  EXPECT_EQ(CShape().ProjectToInnerYMonotonic({-1, -1}, &d, nullptr), -1);
  // When an end is nearest, the side is still reported, but the distance is set to DBL_MAX, so a
  // caller taking the smallest distance over several pieces passes this one over.
  EXPECT_EQ(d, DBL_MAX);
  EXPECT_EQ(CShape().ProjectToInnerYMonotonic(CShape().QueryPointAtU(0), &d, nullptr), 0);
}

TEST_F(BezierMonotoneTest, SimplePiecesFromACommonStartCompareBySide) {
  SetTolerance(1e-9);
  const BezierCurveImpl up = Make({0, 0}, {1, 1}, {2, 1}, {3, 0});
  const BezierCurveImpl down = Make({0, 0}, {1, -1}, {2, -1}, {3, 0});
  const BezierCurveImpl flatUp = Make({0, 0}, {1, 0.5}, {2, 0.5}, {3, 0});
  struct Case {
    const char* name;
    BezierCurveImpl a, b;
    int expected;
  } cases[] = {
      {"up over down", up, down, 1},
      {"down under up", down, up, -1},
      {"higher bulge", up, flatUp, 1},
      {"lower bulge", flatUp, up, -1},
      {"same curve", up, up, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sign is that of the calling curve: 1 when it lies above the argument, -1 when below, 0
    // when the two coincide. Swapping the operands must therefore swap the sign.
    EXPECT_EQ(c.a.CompareSimpleYMonotonicSegments(c.b), c.expected);
  }
  // Trimming keeps the common stretch only.
  BezierCurveImpl a = up, b = up;
  // `b` keeps one half of the curve, so the two share just that stretch. Trimming works on its
  // arguments in place, and afterwards both must start at the same point.
  b.SubDivide(0.5, false);
  ASSERT_TRUE(BezierCurveImpl::TrimSimpleYMonotonicSegments(a, b));
  EXPECT_POINT_NEAR(a.m_controlPoints[0], b.m_controlPoints[0].X, b.m_controlPoints[0].Y, 1e-9);
  // The x ranges 0 to 3 and 5 to 8 have nothing in common, so there is no stretch to keep and the
  // call reports false.
  BezierCurveImpl left = Make({0, 0}, {1, 1}, {2, 1}, {3, 0}), right = Make({5, 0}, {6, 1}, {7, 1}, {8, 0});
  EXPECT_FALSE(BezierCurveImpl::TrimSimpleYMonotonicSegments(left, right));
}

TEST_F(BezierMonotoneTest, CurveAgainstASegmentFromACommonStart) {
  // The order must not depend on having a tolerance: a small one, an exact zero and none at all
  // have to give the same answers, the start shifted by 1e-12 included.
  for (double tolerance : {1e-9, 0.0, kNone}) {
    SetTolerance(tolerance);
    SCOPED_TRACE(tolerance);
    struct Case {
      const char* name;
      BezierCurveImpl curve;
      WKSPoint a, b;
      int expected;
    } cases[] = {
        {"bulging above", Make({0, 0}, {1, 1}, {2, 1}, {3, 0}), {0, 0}, {3, 0}, 1},
        {"bulging below", Make({0, 0}, {1, -1}, {2, -1}, {3, 0}), {0, 0}, {3, 0}, -1},
        {"along the segment", Make({0, 0}, {1, 0}, {2, 0}, {3, 0}), {0, 0}, {3, 0}, 0},
        // No tangent runs along the segment: the ends tell.
        {"rising away above", Make({0, 0}, {1, 2}, {2, 3}, {3, 3.5}), {0, 0}, {3, 1}, 1},
        {"falling away below", Make({0, 0}, {1, -2}, {2, -3}, {3, -3.5}), {0, 0}, {3, -1}, -1},
        // The segment starts a little inside the curve's start: moved onto it.
        {"shifted start", Make({0, 0}, {1, 1}, {2, 1}, {3, 0}), {1e-12, 0}, {3, 0}, 1},
        // Far from the origin: the copies are moved to the curve's start first.
        {"far away", Make({1e7, 1e7}, {1e7 + 1, 1e7 - 1}, {1e7 + 2, 1e7 - 1}, {1e7 + 3, 1e7}), {1e7, 1e7},
         {1e7 + 3, 1e7}, -1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Starts as true, so the check for false also proves that the call writes it. The repeat
      // with a null pointer shows that the output is optional.
      bool noOrder = true;
      EXPECT_EQ(c.curve.CompareYMonotonicSegments(c.a, c.b, &noOrder), c.expected);
      EXPECT_FALSE(noOrder);
      EXPECT_EQ(c.curve.CompareYMonotonicSegments(c.a, c.b, nullptr), c.expected);
    }
  }
}

// GEOS over the curve densified into chords: whether it crosses itself, and whether each piece
// of a cut is free of crossings.
class GeosOracle {
 public:
  bool Simple(const BezierCurveImpl& c, int n = 20000) {
    std::vector<WKSPoint> chords(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
      chords[static_cast<size_t>(i)] = Bernstein(c.m_controlPoints, static_cast<double>(i) / n);
    const vxtest::Geom g(m_h, vxtest::LineString(m_h, chords));
    // GEOS returns 1 for simple, 0 for not simple and 2 on an exception, so comparing with 1 makes
    // a failure count as not simple.
    return GEOSisSimple_r(m_h, g) == 1;
  }

 private:
  vxtest::Context m_h;
};

TEST_F(BezierMonotoneTest, ExactSelfIntersectionAgreesWithGeos) {
  SetTolerance(1e-9);
  GeosOracle geos;
  // And inner points pulled ever further across each other.
  // Hooks turn back against their chord without crossing themselves.
  std::vector<BezierCurveImpl> curves = {Loop(), CShape(), SShape(), Parabola(), Make({0, 0}, {3, 0}, {3, 3}, {1, 1}),
                                         Make({0, 0}, {3, 0}, {3, 3}, {-2, -1}), Make({0, 0}, {2, 2}, {-2, -1}, {1, 0})};
  // The inner points mirror each other about x = 1/2, so a crossing can only join u and 1 - u.
  // With t = 2u - 1 it lies at t^2 = 3(a - 1) / (3a - 1), which is real only from a = 1 on: a =
  // 0.8 does not cross, while a = 2 gives t^2 = 3/5 and crosses at u = 0.113 and 0.887.
  for (double a : {0.8, 1.2, 1.6, 2.0, 2.5, 3.0, 4.0, 6.0}) curves.push_back(Make({0, 0}, {a, 1}, {1 - a, 1}, {1, 0}));
  int hooks = 0;
  for (const BezierCurveImpl& c : curves) {
    SCOPED_TRACE(testing::Message() << c.m_controlPoints[1].X << "," << c.m_controlPoints[1].Y);
    const bool crosses = !geos.Simple(c);
    // Preset to the opposite of the expected answer, so a call that leaves it unwritten fails the
    // check below.
    bool cusp = true;
    double u = 0;
    EXPECT_EQ(c.IsSelfIntersecting(true, &cusp, &u), crosses);
    EXPECT_FALSE(cusp);
    if (crosses) {
      EXPECT_GT(u, 0);
    }
    // Counts the curves on which the two modes differ: the quick test reports a crossing where the
    // full examination, in agreement with GEOS, finds none.
    if (!crosses && c.IsSelfIntersecting(false, nullptr, nullptr)) ++hooks;
  }
  EXPECT_GE(hooks, 2);  // the quick test calls them loops
  // A cusp stops the examination: the answer of the quick test.
  bool cusp = false;
  EXPECT_TRUE(Cusp().IsSelfIntersecting(true, &cusp, nullptr));
  EXPECT_TRUE(cusp);
}

TEST_F(BezierMonotoneTest, LoopIsCutIntoPiecesThatDoNotCrossThemselves) {
  SetTolerance(1e-9);
  GeosOracle geos;
  const BezierCurveImpl loop = Loop();
  BezierCurveImpl pieces[3];
  double params[4];
  // Two cuts, one at each parameter where the curve passes through its crossing, make three
  // pieces. `params[1]` and `params[2]` are thus different parameters of one and the same point.
  ASSERT_EQ(loop.SimpleSubCurves(pieces, nullptr, params), 3);
  EXPECT_EQ(params[0], 0);
  EXPECT_EQ(params[3], 1);
  ExpectCover(loop, pieces, 3, params);
  // The middle piece is the loop: closed, starting and ending exactly at the crossing.
  const WKSPoint& x = pieces[1].m_controlPoints[0];
  EXPECT_TRUE(pieces[1].IsClosed());
  // Four piece ends meet at the crossing and are compared exactly. Evaluating the curve at the two
  // parameters would give points that differ by rounding, which is why the parameters themselves
  // are checked with a tolerance further down.
  EXPECT_POINT_EQ(pieces[1].m_controlPoints[3], x.X, x.Y);
  EXPECT_POINT_EQ(pieces[0].m_controlPoints[3], x.X, x.Y);
  EXPECT_POINT_EQ(pieces[2].m_controlPoints[0], x.X, x.Y);
  EXPECT_POINT_NEAR(loop.QueryPointAtU(params[1]), x.X, x.Y, 1e-9);
  EXPECT_POINT_NEAR(loop.QueryPointAtU(params[2]), x.X, x.Y, 1e-9);
  EXPECT_TRUE(geos.Simple(pieces[0]));
  EXPECT_TRUE(geos.Simple(pieces[2]));
  // Curves that do not cross themselves are not cut.
  for (const BezierCurveImpl& c : {CShape(), SShape(), Make({0, 0}, {3, 0}, {3, 3}, {1, 1}), BezierCurveImpl()})
    EXPECT_EQ(c.SimpleSubCurves(pieces, nullptr, params), 0);
}

TEST_F(BezierMonotoneTest, SplitOfALoopGivesAtMostFiveRightwardPiecesCoveringIt) {
  SetTolerance(1e-9);
  const BezierCurveImpl curves[] = {Loop(), Make({0, 0}, {6, 4}, {-5, 4}, {1, 0}), CShape(),
                                    Make({0, 0}, {3, 1}, {-2, 2}, {1, 3})};
  // The second curve shows where five comes from. Its crossing lies at u = 0.030 and 0.970, and
  // x'/3 = 34u^2 - 34u + 6 vanishes at 0.229 and 0.771: four cuts, five pieces. The last curve
  // does not cross itself and is cut only at its vertical tangents, 1/4 and 3/4.
  const int expected[] = {5, 5, 1, 3};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const BezierCurveImpl& c = curves[k];
    BezierCurveImpl pieces[5], simple[3];
    bool reversed[5];
    int source[5];
    const int n = c.SplitYMonotonic(pieces, reversed, source, simple);
    EXPECT_EQ(n, expected[k]);
    WKSPoint at = c.m_controlPoints[0];
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(source[i], -1);
      EXPECT_TRUE(YMonotone(pieces[i])) << i;
      BezierCurveImpl p = pieces[i];
      if (reversed[i]) p.ReverseOrientation();
      EXPECT_POINT_EQ(p.m_controlPoints[0], at.X, at.Y);
      at = p.m_controlPoints[3];
    }
    EXPECT_POINT_EQ(at, c.m_controlPoints[3].X, c.m_controlPoints[3].Y);
  }
}

// Which of two y-monotone curves from a common start lies above just after it, by sampling y
// at a small step of x past the start: 1, -1, or 0 when they stay within the sampling noise.
int SampledOrder(const BezierCurveImpl& a, const BezierCurveImpl& b) {
  // Finds the parameter for a given x by bisection and returns y there. This needs x to be
  // non-decreasing along the curve, so both curves must run rightwards.
  auto yAt = [](const BezierCurveImpl& c, double x) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 100; ++i) {
      const double m = 0.5 * (lo + hi);
      (Bernstein(c.m_controlPoints, m).X < x ? lo : hi) = m;
    }
    return Bernstein(c.m_controlPoints, 0.5 * (lo + hi)).Y;
  };
  const double x0 = a.m_controlPoints[0].X;
  // The shorter of the two extents in x, so each step taken below stays within both curves.
  const double reach = std::min(a.m_controlPoints[3].X, b.m_controlPoints[3].X) - x0;
  // The smallest step that shows a difference decides, because the curves may cross further on.
  // With "same tangent, different bend" the heights differ by about 1.5e-6 at the first step
  // already, well above the 1e-9 taken as noise; near 1e6 neighbouring doubles are about 1.2e-10
  // apart.
  for (double f : {1e-3, 1e-2, 0.05}) {
    const double d = yAt(a, x0 + f * reach) - yAt(b, x0 + f * reach);
    if (std::fabs(d) > 1e-9) return d > 0 ? 1 : -1;
  }
  return 0;
}

TEST_F(BezierMonotoneTest, TwoCurvesFromACommonStartCompareAsTheirSamplesDo) {
  const BezierCurveImpl up = Make({0, 0}, {1, 1}, {2, 1}, {3, 0});
  const BezierCurveImpl down = Make({0, 0}, {1, -1}, {2, -1}, {3, 0});
  struct Case {
    const char* name;
    BezierCurveImpl a, b;
  } cases[] = {
      {"up and down", up, down},
      {"crossing once", Make({0, 0}, {1, 1}, {2, -1}, {3, 0}), Make({0, 0}, {1, -0.2}, {2, 0.2}, {3, 0.1})},
      {"same tangent, different bend", Make({0, 0}, {1, 1}, {2, 2}, {3, 2.5}), Make({0, 0}, {1, 1}, {2, 1.5}, {3, 1})},
      {"different lengths", Make({0, 0}, {1, 0.5}, {2, 0.5}, {3, 0}), Make({0, 0}, {2, 0.4}, {4, 0.8}, {6, 0.2})},
      {"steep and flat", Make({0, 0}, {0.1, 2}, {1, 3}, {2, 3}), Make({0, 0}, {2, 0.1}, {3, 1}, {3.5, 2})},
      {"far from the origin", Make({1e6, 1e6}, {1e6 + 1, 1e6 + 1}, {1e6 + 2, 1e6 + 1}, {1e6 + 3, 1e6}),
       Make({1e6, 1e6}, {1e6 + 1, 1e6 + 0.5}, {1e6 + 2, 1e6 + 0.5}, {1e6 + 3, 1e6})},
  };
  for (double tolerance : {1e-9, 0.0}) {
    SetTolerance(tolerance);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << tolerance);
      const int expected = SampledOrder(c.a, c.b);
      // A zero would mean that the samples cannot tell the curves apart, leaving nothing to
      // compare the two answers with.
      ASSERT_NE(expected, 0);
      EXPECT_EQ(c.a.CompareYMonotonicSegments(c.b, nullptr), expected);
      EXPECT_EQ(c.b.CompareYMonotonicSegments(c.a, nullptr), -expected);
    }
  }
  // Overlapping curves have no order and no unordered stretch.
  SetTolerance(1e-9);
  BezierCurveImpl half;
  // This form writes the half into its last argument and leaves `up` whole for the comparisons.
  up.SubDivide(0.5, true, half);
  for (const BezierCurveImpl& other : {up, half}) {
    bool noOrder = true;
    EXPECT_EQ(up.CompareYMonotonicSegments(other, &noOrder), 0);
    EXPECT_FALSE(noOrder);
  }
}

TEST_F(BezierMonotoneTest, ComparisonEndsAtEveryDepthLimit) {
  const BezierCurveImpl a = Make({0, 0}, {1, 1}, {2, -1}, {3, 0}), b = Make({0, 0}, {1, -0.2}, {2, 0.2}, {3, 0.1});
  for (double tolerance : {1e-9, 0.0, kNone}) {
    SetTolerance(tolerance);
    for (int limit : {0, 1, 2}) {
      // The setter returns the former limit. It is put back right after the one call and before
      // the check, so the next round and later tests run with the normal depth.
      const int saved = BezierCurveImpl::s_SetRecursionDepthLimitForTests(limit);
      const int order = a.CompareYMonotonicSegments(b, nullptr);
      BezierCurveImpl::s_SetRecursionDepthLimitForTests(saved);
      // Just the range is required: a search stopped this early need not have reached the true
      // order, but it has to return one of the three valid answers.
      EXPECT_TRUE(order >= -1 && order <= 1) << limit;
    }
  }
}

// Where the halving intersection meets its point limit, its exception reaches the caller of
// every operation built on it, and nothing is left half written in the curve.
TEST_F(BezierMonotoneTest, RecursionLimitPassesThroughEveryEntry) {
  SetTolerance(1e-9);
  const BezierCurveImpl loop = Loop();
  const BezierCurveImpl a = Make({0, 0}, {1, 1}, {2, -1}, {3, 0}), b = Make({0, 0}, {1, -0.2}, {2, 0.2}, {3, 0.1});
  // With a limit of 0 each of the six calls below has to throw. The output arrays are shared
  // between them and are not read afterwards.
  const LONG saved = BezierCurveImpl::s_SetRecursionPointLimitForTests(0);
  BezierCurveImpl pieces[5], simple[3];
  double params[4];
  bool reversed[5];
  int source[5];
  WKSPoint points[6];
  using Limit = BezierCurveImpl::RecursiveIntersectionException;
  EXPECT_THROW(loop.IsSelfIntersecting(true, nullptr, nullptr), Limit);
  EXPECT_THROW(loop.InflectionFreeSubCurves(pieces, params), Limit);
  EXPECT_THROW(loop.ConstructTangent({0, 5}, points, params), Limit);
  EXPECT_THROW(loop.SimpleSubCurves(pieces, nullptr, params), Limit);
  EXPECT_THROW(loop.SplitYMonotonic(pieces, reversed, source, simple), Limit);
  EXPECT_THROW(a.CompareYMonotonicSegments(b, nullptr), Limit);
  // The limit is static and would otherwise carry over into other tests.
  BezierCurveImpl::s_SetRecursionPointLimitForTests(saved);
  // The curve must match a freshly built one bit for bit, and the global tolerance must still be
  // the one set above, even though the calls were left by an exception.
  EXPECT_TRUE(SameBits(loop, Loop()));
  EXPECT_EQ(m_globals->xyTolerance, 1e-9);
}

TEST_F(BezierMonotoneTest, DegenerateCurvesEndForEveryTolerance) {
  const BezierCurveImpl shapes[] = {
      BezierCurveImpl(),
      Make({1, 1}, {1, 1}, {1, 1}, {1, 1}),
      Make({0, 0}, {1, 0}, {2, 0}, {3, 0}),
      Make({0, 0}, {0, 0}, {3, 3}, {3, 3}),
      Make({0, 0}, {2, 2}, {2, 2}, {0, 0}),
      Make({0, 0}, {0, 0}, {0, 0}, {1e-300, 1e-300}),
      Cusp(),
      Loop(),
      Make({0, 0}, {1e12, 1}, {-1e12, 1}, {1, 0}),
  };
  // Four states of the tolerance: not set, zero, set but not a number, and 10, which is larger
  // than the shapes only 3 units wide and so makes them degenerate as a whole.
  for (int mode = 0; mode < 4; ++mode) {
    if (mode == 0) SetTolerance(kNone);
    if (mode == 1) SetTolerance(0);
    if (mode == 2) SetNaNTolerance();
    if (mode == 3) SetTolerance(10);
    for (const BezierCurveImpl& c : shapes) {
      BezierCurveImpl pieces[3];
      double params[4];
      bool reversed[3];
      WKSPoint points[6];
      const int n = c.InflectionFreeSubCurves(pieces, params);
      EXPECT_GE(n, 0);
      EXPECT_LE(n, 3);
      const int m = c.SplitYMonotonicSimple(pieces, reversed);
      // Unlike the inflection split above, which may give no piece, this split gives at least one
      // for each shape, the empty curve included.
      EXPECT_GE(m, 1);
      EXPECT_LE(m, 3);
      BezierCurveImpl five[5], simple[3];
      bool turned[5];
      int source[5];
      // The split is not called on the empty curve; the 1 put in its place satisfies the two
      // bounds below.
      const int all = c.IsEmpty() ? 1 : c.SplitYMonotonic(five, turned, source, simple);
      EXPECT_GE(all, 1);
      EXPECT_LE(all, 5);
      const LONG t = c.ConstructTangent({0.5, 2}, points, params);
      EXPECT_LE(t, 6);
      // The results are dropped on purpose. For these shapes no particular order is required, just
      // that each call comes back without throwing or running on, with the shape on either side,
      // against itself, and against a segment of no length.
      if (!c.IsEmpty()) {
        c.SimpleAngleRange(nullptr, nullptr);
        c.CompareSimpleYMonotonicSegments(CShape());
        CShape().CompareSimpleYMonotonicSegments(c);
        c.CompareSimpleYMonotonicSegments(c);
        c.CompareYMonotonicSegments({0, 0}, {3, 0}, nullptr);
        c.CompareYMonotonicSegments({0, 0}, {0, 0}, nullptr);
        c.CompareYMonotonicSegments(CShape(), nullptr);
        CShape().CompareYMonotonicSegments(c, nullptr);
        c.CompareYMonotonicSegments(c, nullptr);
        c.IsSelfIntersecting(true, nullptr, nullptr);
      }
    }
  }
}
