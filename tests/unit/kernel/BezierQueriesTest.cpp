/*
 * Checks a cubic Bezier's nearest and farthest point, extension, tangent, normal, side and
 * separation queries against independently computed or hand-worked answers. Two reference routines
 * evaluate the Bernstein form of the control points directly: one samples distances densely, the
 * other bisects the derivative of the squared distance to get the parameter. The tolerance lives
 * in state shared through the fixture, so a SetTolerance call governs the queries after it until
 * the next one. The last test feeds degenerate curves through the same queries and mostly asks
 * only that they return with bounded, non-NaN results.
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

class BezierQueriesTest : public KernelTest {};

// The nearest (or farthest) distance over a dense sampling of the curve.
double SampledExtreme(const BezierCurveImpl& curve, const WKSPoint& p, bool nearest) {
  // Both start values lose to the first sample: no distance is above INFINITY, and none is as low
  // as -1.
  double best = nearest ? INFINITY : -1;
  constexpr int n = 200000;
  // Running to n inclusive samples both ends. Away from the curve the sampling error falls with
  // the square of the step, so 200000 steps suffice for the 1e-7 comparisons made by the callers.
  for (int i = 0; i <= n; ++i) {
    const double d = WKS::Distance(Bernstein(curve.m_controlPoints, static_cast<double>(i) / n), p);
    best = nearest ? std::fmin(best, d) : std::fmax(best, d);
  }
  return best;
}

// The parameter of the nearest (farthest) point to the last bit: every sign change of the
// squared distance's derivative (term-by-term Bernstein forms) over a dense sampling, bisected,
// and the ends; the best of them.
double ReferenceParameter(const WKSPoint* P, const WKSPoint& p, bool nearest) {
  auto f = [&](double u) { return WKS::Distance(Bernstein(P, u), p); };
  // Half the derivative of the squared distance, negated for the farthest point. In both cases a
  // wanted extreme then shows as a change from negative to non-negative, and one search handles
  // both.
  auto g = [&](double u) {
    const WKSPoint b = Bernstein(P, u), d = BernsteinDerivative(P, u);
    return (nearest ? 1 : -1) * ((b.X - p.X) * d.X + (b.Y - p.Y) * d.Y);
  };
  auto better = [&](double u, double v) { return nearest ? f(u) < f(v) : f(u) > f(v); };
  // The ends can be extremes without a zero derivative, so the better one seeds the result. The
  // comparison is strict, so equal ends, as on a closed curve, give 0.
  double best = better(1, 0) ? 1 : 0;
  constexpr int n = 20000;
  for (int i = 0; i < n; ++i) {
    double lo = double(i) / n, hi = double(i + 1) / n;
    // A root exactly on a grid point counts once: it closes the interval on its left, where g(hi)
    // >= 0 holds, and fails g(lo) < 0 for the one on its right. The negated form also skips NaN
    // values.
    if (!(g(lo) < 0 && g(hi) >= 0)) continue;
    // The conditional picks which bound the midpoint replaces. Near 1 neighbouring doubles are
    // about 1e-16 apart, so the width may never fall below 1e-17; the cap of 200 rounds ends the
    // loop there.
    for (int k = 0; k < 200 && hi - lo > 1e-17; ++k) (g(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
    if (better(0.5 * (lo + hi), best)) best = 0.5 * (lo + hi);
  }
  return best;
}

}  // namespace

// Newton steps alone can stall short of the extreme (a doubled control point makes the second
// derivative the steps need hard to get right); the bracketed search ends at it whatever the
// tolerance.
TEST_F(BezierQueriesTest, NearestAndFarthestParametersAreExact) {
  NamedCurve cases[] = {
      {"from point doubled", Make({0, 0}, {0, 0}, {3, 4}, {6, 0})},
      {"to point doubled", Make({0, 0}, {2, 5}, {6, 1}, {6, 1})},
      {"C", CShape()},
      {"cusp", Cusp()},
      {"thin loop", Make({0, 0}, {1000, 1e-3}, {-999, 2e-3}, {1, 0})},
      {"turns back on a line", Make({0, 0}, {4, 0}, {-1, 0}, {2, 0})},
  };
  const WKSPoint probes[] = {{3, 0}, {2.5, 1}, {0.7, 0.2}, {4.2, -1.3}, {-0.3, 0.9}, {1.2, 3.1}};
  for (double tolerance : {kNone, 0.0, 1e-3}) {
    SetTolerance(tolerance);
    for (NamedCurve& k : cases) {
      SCOPED_TRACE(k.name);
      const WKSPoint* P = k.curve.m_controlPoints;
      for (const WKSPoint& p : probes) {
        for (bool nearest : {true, false}) {
          const double expected = ReferenceParameter(P, p, nearest);
          double distance = -1;
          // The third argument limits what is accepted: a nearest distance above it yields -1.
          // INFINITY therefore refuses no finite nearest distance, and 0 is the matching open
          // limit for the farthest one.
          const double u = k.curve.FindMinMaxDistanceU(p, nearest, nearest ? INFINITY : 0, &distance);
          const double d = WKS::Distance(Bernstein(P, expected), p);
          // The allowance grows with the distance, since the thin loop reaches hundreds of units:
          // at d = 300 it is about 3e-10, at d = 0 it is 1e-12.
          EXPECT_NEAR(distance, d, 1e-12 * (1 + d)) << p.X << "," << p.Y << (nearest ? " nearest" : " farthest");
          // The parameter is exact where the extreme is sharp; at a flat one only the distance is.
          if (WKS::Distance(Bernstein(P, u), Bernstein(P, expected)) > 1e-6)
            ADD_FAILURE() << p.X << "," << p.Y << ": u " << u << " expected " << expected;
        }
      }
    }
  }
  // The case that stopped short: the nearest point of (3, 0).
  const BezierCurveImpl curve = Make({0, 0}, {0, 0}, {3, 4}, {6, 0});
  const double expected = ReferenceParameter(curve.m_controlPoints, {3, 0}, true);
  EXPECT_NEAR(curve.FindMinMaxDistanceU({3, 0}, true, INFINITY, nullptr), expected, 1e-12);
}

TEST_F(BezierQueriesTest, NearestAndFarthestPointsMatchDenseSampling) {
  NamedCurve cases[] = {
      {"C", CShape()},
      {"S", SShape()},
      {"loop", Loop()},
      {"cusp", Cusp()},
      {"closed", Make({0, 0}, {0, 5}, {5, 5}, {0, 0})},
  };
  const WKSPoint probes[] = {{2, 3}, {2, 0.5}, {-1, -1}, {5, 1}, {0.3, 0.2}, {1.5, 7}, {0.01, -0.02}};
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    for (NamedCurve& k : cases) {
      SCOPED_TRACE(k.name);
      for (const WKSPoint& p : probes) {
        double distance = -1;
        const double u = k.curve.FindMinMaxDistanceU(p, true, INFINITY, &distance);
        // A refusal is reported as -1, which must not go on to be used as a curve parameter below.
        ASSERT_GE(u, 0);
        const double sampled = SampledExtreme(k.curve, p, true);
        EXPECT_NEAR(distance, sampled, 1e-7) << p.X << "," << p.Y;
        EXPECT_NEAR(WKS::Distance(k.curve.QueryPointAtU(u), p), distance, 1e-9);
        double farthest = -1;
        ASSERT_GE(k.curve.FindMinMaxDistanceU(p, false, 0, &farthest), 0);
        EXPECT_NEAR(farthest, SampledExtreme(k.curve, p, false), 1e-7);

        WKSPoint nearest;
        double squared = 0, along = 0;
        // With extension 0 the result stays on the curve, so r can be passed to Length as a
        // parameter. The false flag makes the position along the curve a length, not a ratio.
        const double r = k.curve.QueryPointAndDistance(0, p, false, &nearest, &squared, &along, nullptr);
        EXPECT_NEAR(std::sqrt(squared), sampled, 1e-7);
        EXPECT_NEAR(along, k.curve.Length(0, r), 1e-9);
      }
    }
  }
  // A threshold below the distance refuses the nearest point but still reports it.
  double distance = 0;
  EXPECT_EQ(CShape().FindMinMaxDistanceU({2, 3}, true, 0.5, &distance), -1);
  // The C is symmetric about x = 2 and peaks at 3/4 of its inner points' height of 2, so its top
  // is (2, 1.5), 1.5 below the probe.
  EXPECT_NEAR(distance, 1.5, 1e-9);
}

TEST_F(BezierQueriesTest, PointsAlongTheCurveWithExtensions) {
  const BezierCurveImpl curve = CShape();  // start tangent (1, 2), end tangent (1, -2)
  const double L = curve.Length(0, 1);
  const double s5 = 5 / std::sqrt(5.0);
  // Extension 1 continues the start tangent backwards: -5 along (1, 2)/sqrt(5) is about (-2.236,
  // -4.472). Extension 2 leaves the start alone, so the same distance stops at (0, 0).
  EXPECT_POINT_NEAR(curve.QueryPoint(1, -5, false), -s5, -2 * s5, 1e-12);
  EXPECT_POINT_EQ(curve.QueryPoint(2, -5, false), 0, 0);
  EXPECT_POINT_NEAR(curve.QueryPoint(0, 0.5, true), 2, 1.5, 1e-9);
  EXPECT_POINT_NEAR(curve.QueryPoint(4, L + 5, false), 4 + s5, -2 * s5, 1e-9);
  EXPECT_POINT_EQ(curve.QueryPoint(0, 1.5, true), 4, 0);
  // Extension 8 still stops this curve at its end, yet carries the straight line below past x = 3
  // to x = 5.
  EXPECT_POINT_EQ(curve.QueryPoint(8, L + 5, false), 4, 0);
  const BezierCurveImpl line = Make({0, 0}, {1, 0}, {2, 0}, {3, 0});
  EXPECT_POINT_NEAR(line.QueryPoint(8, 5, false), 5, 0, 1e-15);

  SetTolerance(1e-6);
  WKSPoint from, to;
  // A distance of 1e-7 is within the tolerance of 1e-6, so the tangent is expected to start at the
  // start point itself and not slightly along the curve.
  curve.QueryTangent(0, 1e-7, false, 1, &from, &to);
  EXPECT_POINT_EQ(from, 0, 0);
  EXPECT_POINT_NEAR(to, 1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 1e-15);
  curve.QueryTangent(0, 1.2, true, 2, &from, &to);
  EXPECT_POINT_EQ(from, 4, 0);
  EXPECT_POINT_NEAR(to, 4 + 2 / std::sqrt(5.0), -4 / std::sqrt(5.0), 1e-15);
  // The tangent begins one unit before the start and is one unit long, so it ends at the origin.
  curve.QueryTangent(1, -1, false, 1, &from, &to);
  EXPECT_POINT_NEAR(from, -1 / std::sqrt(5.0), -2 / std::sqrt(5.0), 1e-15);
  EXPECT_POINT_NEAR(to, 0, 0, 1e-15);
  curve.QueryTangent(0, 0.5, true, 1, &from, &to);
  EXPECT_POINT_NEAR(from, 2, 1.5, 1e-9);
  EXPECT_POINT_NEAR(to, 3, 1.5, 1e-9);
  // The normal points to the right of the direction of travel.
  curve.QueryNormal(0, 0.5, true, 1, &from, &to);
  EXPECT_POINT_NEAR(to, 2, 0.5, 1e-9);
  const BezierCurveImpl point = Make({1, 1}, {1, 1}, {1, 1}, {1, 1});
  // A curve shrunk to a point has no direction, so both output points come back empty.
  point.QueryNormal(0, 0.5, true, 1, &from, &to);
  EXPECT_TRUE(vxtest::kernel::IsEmptyPoint(from) && vxtest::kernel::IsEmptyPoint(to));
}

TEST_F(BezierQueriesTest, NearestPointWithEndsAndExtensions) {
  SetTolerance(1e-6);
  const BezierCurveImpl curve = CShape();
  const double L = curve.Length(0, 1);
  WKSPoint nearest;
  double squared = -1, along = -1;
  bool right = false;
  // The probe is 1e-7 from the end, inside the tolerance, and snaps to it: the squared distance is
  // exactly 0, not 1e-14, and the length is exactly L.
  EXPECT_EQ(curve.QueryPointAndDistance(0, {4, 1e-7}, false, &nearest, &squared, &along, &right), 1);
  EXPECT_POINT_EQ(nearest, 4, 0);
  EXPECT_EQ(squared, 0);
  EXPECT_EQ(along, L);

  // Behind the start on the start tangent's line: on the tangent ray, negative positions.
  const WKSPoint behind{-1, -2.5};
  // Projecting (-1, -2.5) on the direction (1, 2)/sqrt(5) gives -6/sqrt(5), about -2.683, so the
  // nearest point is (-1.2, -2.4). The return value is a ratio of L even though the position is
  // asked for as a length.
  const double r = curve.QueryPointAndDistance(1, behind, false, &nearest, &squared, &along, &right);
  EXPECT_LT(r, 0);
  EXPECT_LT(along, 0);
  EXPECT_NEAR(r, along / L, 1e-15);
  EXPECT_NEAR(std::sqrt(squared), WKS::Distance(nearest, behind), 1e-12);
  EXPECT_EQ(curve.QueryPointAndDistance(0, behind, false, &nearest, &squared, &along, &right), 0);
  EXPECT_POINT_EQ(nearest, 0, 0);
  // After the end with extension 4.
  EXPECT_GT(curve.QueryPointAndDistance(4, {5.5, -2.5}, true, &nearest, &squared, &along, &right), 1);
  // Here the flag asks for a ratio, so anything past the end exceeds 1.
  EXPECT_GT(along, 1);
  // Sides: above the C is to the left of the travel, inside it to the right.
  curve.QueryPointAndDistance(0, {2, 3}, false, nullptr, nullptr, nullptr, &right);
  EXPECT_FALSE(right);
  curve.QueryPointAndDistance(0, {2, 1}, false, nullptr, nullptr, nullptr, &right);
  EXPECT_TRUE(right);
}

TEST_F(BezierQueriesTest, RelationAndLocationCodes) {
  SetTolerance(1e-6);
  const BezierCurveImpl curve = CShape();
  const double s = 1 / std::sqrt(5.0);
  struct Case {
    WKSPoint point;
    ULONG relation;
    LONG location;
  } cases[] = {
      {{2, 1.5}, RelationOnLine | RelationWithin, static_cast<LONG>(RelationOnLine | RelationWithin)},
      {{2, 3}, RelationLeft | RelationWithin, static_cast<LONG>(RelationLeft | RelationWithin)},
      {{2, 1}, RelationRight | RelationWithin, static_cast<LONG>(RelationRight | RelationWithin)},
      // On the tangent lines beyond the ends: the position decides, the side is the line's.
      {{4 + 2 * s, -4 * s}, RelationBeyondEnd, 0},
      {{-2 * s, -4 * s}, RelationBeforeStart, 0},
      {{0, 0}, RelationOnLine | RelationWithin, static_cast<LONG>(RelationOnLine | RelationAtStart)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.point.X << "," << k.point.Y);
    const ULONG relation = curve.FindRelation(k.point, RelationSideAndPosition);
    // Only the position bits are compared for every point; the side bits are checked below just
    // for points within the curve, because the table does not pin them beyond the ends.
    EXPECT_EQ(relation & (RelationWithin | RelationBeforeStart | RelationBeyondEnd),
              k.relation & (RelationWithin | RelationBeforeStart | RelationBeyondEnd));
    if (k.relation & RelationWithin) {
      EXPECT_EQ(relation, k.relation);
    }
    LONG where = 0;
    // The location code is finer than the relation: at (0, 0) FindRelation says within, while
    // Distance says at start. A table value of 0 means the location is not checked.
    curve.Distance(k.point, 0, MetricEuclidean, &where);
    if (k.location) {
      EXPECT_EQ(where, k.location);
    }
  }
  EXPECT_EQ(curve.FindRelation({2, 3}, RelationPositionOnly), RelationWithin);
  const BezierCurveImpl point = Make({1, 1}, {1, 1}, {1, 1}, {1, 1});
  // On a point curve only coincidence can be told: (1, 1) is on it, (1, 2) is merely degenerate,
  // with no side or position.
  EXPECT_EQ(point.FindRelation({1, 1}, RelationSideAndPosition), RelationDegenerate | RelationOnLine);
  EXPECT_EQ(point.FindRelation({1, 2}, RelationSideAndPosition), RelationDegenerate);
  LONG where = 0;
  EXPECT_EQ(point.Distance({1, 3}, 0, MetricEuclidean, &where), 2);
  EXPECT_EQ(where, static_cast<LONG>(RelationDegenerate));
  // The nearest point lies straight below the probe, so the L1 distance equals the Euclidean 1.5.
  EXPECT_NEAR(curve.Distance({2, 3}, 0, MetricL1, nullptr), 1.5, 1e-9);
}

TEST_F(BezierQueriesTest, SeparationTests) {
  SetTolerance(1e-6);
  // Chords 10 apart with bulges of 1 towards each other: 8 apart.
  const BezierCurveImpl lower = Make({0, 0}, {1, 4.0 / 3}, {3, 4.0 / 3}, {4, 0});
  const BezierCurveImpl upper = Make({0, 10}, {1, 10 - 4.0 / 3}, {3, 10 - 4.0 / 3}, {4, 10});
  // Inner points at 4/3 give a peak of 3/4 * 4/3 = 1. The upper curve dips to 9 in the same way,
  // leaving a gap of 8 between the limits 7 and 9.
  ASSERT_NEAR(lower.Envelope().YMax, 1, 1e-12);
  EXPECT_TRUE(lower.DistanceIsGreater(upper, 7));
  EXPECT_FALSE(lower.DistanceIsGreater(upper, 9));
  EXPECT_TRUE(upper.DistanceIsGreater(lower, 7));
  // The point is 4 above the lower curve's top at (2, 1), between the limits 3.9 and 4.1.
  const BezierCurveImpl point = Make({2, 5}, {2, 5}, {2, 5}, {2, 5});
  EXPECT_TRUE(point.DistanceIsGreater(lower, 3.9));
  EXPECT_FALSE(lower.DistanceIsGreater(point, 4.1));

  const BezierCurveImpl c = CShape();
  // The C rises 1.5 above this chord, so the answer flips between 1.4 and 1.6.
  EXPECT_TRUE(c.FarApart({0, 0}, {4, 0}, 1.4));
  EXPECT_FALSE(c.FarApart({0, 0}, {4, 0}, 1.6));
  EXPECT_TRUE(c.FarApart({0, 1}, {4, 0}, 0.5));
  EXPECT_FALSE(c.FarApart({0, 0}, {0, 0}, 0.1));
}

TEST_F(BezierQueriesTest, DegenerateCurvesAnswerForEveryTolerance) {
  for (int mode = 0; mode < 4; ++mode) {
    SetTolerance(mode == 0 ? kNone : mode == 1 ? 0.0 : 1e-3);
    if (mode == 3) {  // marked in force, yet NaN
      // Writing the fields directly, after SetTolerance has run, combines a NaN tolerance with the
      // flag that says it is set.
      m_globals->xyTolerance = kNone;
      m_globals->xyToleranceSet = true;
    }
    SCOPED_TRACE(mode);
    const BezierCurveImpl curves[] = {
        Make({1, 1}, {1, 1}, {1, 1}, {1, 1}),
        Make({1, 1}, {1, 1}, {1, 1}, {1 + 1e-12, 1}),
        Make({0, 0}, {0, 0}, {0, 0}, {1, 0}),
        Make({0, 0}, {1, 1}, {-1, 1}, {0, 0}),
        Cusp(),
    };
    for (const BezierCurveImpl& curve : curves) {
      WKSPoint nearest;
      double squared = -1;
      // Extension 5 combines 1 and 4, so tangents are needed at both ends even where control
      // points coincide.
      const double r = curve.QueryPointAndDistance(5, {0.5, 3}, true, &nearest, &squared, nullptr, nullptr);
      EXPECT_FALSE(std::isnan(r));
      EXPECT_GE(squared, 0);
      // Results without an expectation are dropped on purpose: these calls only have to return for
      // every curve and tolerance mode.
      curve.FindRelation({0.5, 3}, RelationSideAndPosition);
      WKSPoint from, to;
      curve.QueryTangent(5, 0.5, true, 1, &from, &to);
      curve.QueryPoint(5, 0.5, true);
      double u[3];
      EXPECT_LE(curve.InflectionPoints(u), 2);
      EXPECT_GE(curve.Length(0, 1), 0);
      EXPECT_FALSE(std::isnan(curve.Parameter(0.3, true)));
      BezierCurveImpl pieces[3];
      // Up to three pieces have four boundary parameters, hence one more slot than in the pieces
      // array.
      double params[4];
      EXPECT_LE(curve.DivideAtMaxOffsets(pieces, params), 3);
      curve.Tangent(0.5, 1);
      curve.Envelope();
      curve.DistanceIsGreater(CShape(), 1);
    }
  }
}
