#include <gtest/gtest.h>

#include <cmath>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;

class EllipticArcProximityTest : public KernelTest {};

// The smallest distance from p to the arc's points at n + 1 equal parameter steps.
double SampledDistance(const EllipticArcImpl& arc, const WKSPoint& p, int n) {
  double best = INFINITY;
  for (int i = 0; i <= n; ++i) {
    WKSPoint q;
    arc.GetPointAtV(arc.m_fromV + arc.m_centralV * i / n, q);
    arc.TransformFromEllipseStd(q);
    best = std::fmin(best, WKS::Distance(p, q));
  }
  return best;
}

TEST_F(EllipticArcProximityTest, NearestPointsAgreeWithDenseSampling) {
  SetTolerance(1e-10);
  const EllipticArcImpl arcs[] = {
      ArcByV({0, 0}, 2, 0.5, 0, 0, 2 * kPi),    // whole ellipse
      ArcByV({1, -2}, 5, 0.2, 0.7, 0.4, 2.5),   // flat, rotated
      ArcByV({1, -2}, 5, 0.2, 0.7, 5.5, -4.0),  // clockwise across V = 0
      ArcByV({0, 0}, 3, 0.95, 2.0, 1.0, 4.5),   // nearly round
      ArcByV({0, 0}, 3, 1, 0, 1.0, 2.0),        // circular: the circle's closed form
      ArcByV({0, 0}, 3, 1, 0, 1.0, -2 * kPi),   // a whole circle, clockwise
  };
  const WKSPoint queries[] = {{0, 0},     {0.3, 0.1}, {1.5, 0.05}, {-4, 3}, {10, -7},
                              {2.2, 0.3}, {0, 2},     {-1, -0.4},  {6, 1},  {1, -2.5}};
  for (const EllipticArcImpl& arc : arcs)
    for (const WKSPoint& q : queries) {
      WKSPoint nearest;
      double dSq = 0;
      arc.QueryPointAndDistance(false, 0, &q, false, &nearest, &dSq, nullptr, nullptr);
      const double sampled = SampledDistance(arc, q, 100000);
      EXPECT_NEAR(std::sqrt(dSq), sampled, 1e-6) << q.X << " " << q.Y;
      EXPECT_LE(std::sqrt(dSq), sampled + 1e-12);
      EXPECT_NEAR(WKS::Distance(q, nearest), std::sqrt(dSq), 1e-12);
      // The answer lies on the arc.
      WKSPoint s = nearest;
      arc.TransformToEllipseStd(s);
      EXPECT_TRUE(arc.StandardEllipseEquationHolds(s, nullptr));
      EXPECT_TRUE(arc.IsInAngle(false, &nearest, false) & 1);
      // Its distance along is the length from the from point to it; its side is the relation's.
      double along = 0, fraction = 0;
      bool right = false;
      arc.QueryPointAndDistance(false, 0, &q, false, nullptr, nullptr, &along, &right);
      arc.QueryPointAndDistance(false, 0, &q, true, nullptr, nullptr, &fraction, nullptr);
      const double V = arc.GetVAtPoint(s);
      const double L = arc.Length(NAN, NAN, false);
      const double expected = std::fabs(V - arc.m_fromV) < 1e-12 ? 0 : arc.Length(arc.m_fromV, V, false);
      EXPECT_NEAR(along, std::fmin(expected, L), 1e-7) << q.X << " " << q.Y;
      EXPECT_NEAR(fraction * L, along, 1e-9);
      EXPECT_EQ(right, (arc.FindRelation(false, &q, KOVA::RelationSideOnly) & KOVA::RelationRight) != 0);
    }
}

TEST_F(EllipticArcProximityTest, TheWholeEllipseFindsTheFootInAnyQuadrant) {
  SetTolerance(1e-10);
  const EllipticArcImpl arc = ArcByV({2, 1}, 4, 0.3, 0.5, 0, 1);  // the arc is short; the ellipse is whole
  const EllipticArcImpl whole = ArcByV({2, 1}, 4, 0.3, 0.5, 0, 2 * kPi);
  for (const WKSPoint& q : {WKSPoint{0, 0}, WKSPoint{5, 3}, WKSPoint{-3, -2}, WKSPoint{2.5, 0.9}}) {
    double dSq = 0;
    arc.EmbeddedQueryPointAndDistance(false, &q, nullptr, &dSq, nullptr);
    EXPECT_NEAR(std::sqrt(dSq), SampledDistance(whole, q, 100000), 1e-6) << q.X << " " << q.Y;
  }
}

TEST_F(EllipticArcProximityTest, BeyondTheToEnd) {
  SetTolerance(1e-10);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, kPi / 2);  // (2, 0) to (0, 1)
  const double L = arc.Length(NAN, NAN, false);
  const WKSPoint q{-3, 1.5};
  WKSPoint nearest;
  double dSq = 0, along = 0;
  // The tangent at the to point runs along -X: the foot is (-3, 1).
  bool right = false;
  arc.QueryPointAndDistance(true, 4, &q, false, &nearest, &dSq, &along, &right);
  EXPECT_POINT_NEAR(nearest, -3, 1, 1e-12);
  EXPECT_NEAR(along, L + 3, 1e-9);
  EXPECT_NEAR(dSq, 0.25, 1e-12);
  EXPECT_TRUE(right);  // above a westward ray: right of travel, outside the ellipse
  // Without extension: the to point exactly.
  arc.QueryPointAndDistance(false, 0, &q, true, &nearest, &dSq, &along, nullptr);
  EXPECT_POINT_EQ(nearest, arc.m_to.X, arc.m_to.Y);
  EXPECT_NEAR(along, 1, 1e-12);
  // A foot within the tolerance of the from point is the from point, along 0.
  SetTolerance(1e-6);
  const WKSPoint nearFrom{3, 1e-7};
  arc.QueryPointAndDistance(false, 0, &nearFrom, false, &nearest, nullptr, &along, nullptr);
  EXPECT_POINT_EQ(nearest, arc.m_from.X, arc.m_from.Y);
  EXPECT_EQ(along, 0);
}

TEST_F(EllipticArcProximityTest, RelationOfPoints) {
  SetTolerance(1e-9);
  const EllipticArcImpl ccw = ArcByV({0, 0}, 2, 0.25, 0, 0, kPi);  // the upper half, b = 0.5
  const EllipticArcImpl cw = ArcByV({0, 0}, 2, 0.25, 0, kPi, -kPi);
  struct Case {
    WKSPoint p;
    ULONG ccw, cw;
  } cases[] = {
      {{0, 0}, 10, 12},  // the center: left of a counter-clockwise arc
      {{0, 0.5}, 9, 9},  // on the arc
      {{2, 0}, 8 + 1 + 16, 8 + 1 + 32},
      {{0, 0.3}, 10, 12},  // inside, within the span
      {{0, 2}, 12, 10},    // outside
      // Below the axis, outside the span: 128 nearer the from end, 64 nearer the to end, and
      // the side against the tangent there (inside the ellipse: left of counter-clockwise).
      {{1.5, -0.2}, 128 + 2, 64 + 4},
      {{-1.5, -0.2}, 64 + 2, 128 + 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ccw.FindRelation(true, &c.p, KOVA::RelationSideAndPosition), c.ccw) << c.p.X << " " << c.p.Y;
    EXPECT_EQ(cw.FindRelation(true, &c.p, KOVA::RelationSideAndPosition), c.cw) << c.p.X << " " << c.p.Y;
  }
  const EllipticArcImpl point = ArcByV({0, 0}, 0, 0.5, 0, 0, 1);
  const WKSPoint center{0, 0};
  EXPECT_EQ(point.FindRelation(true, &center, KOVA::RelationSideAndPosition), 9u);
  // On the ellipse, outside the span: the nearer end decides.
  const WKSPoint below{-1.9, -0.5 * std::sqrt(1 - 1.9 * 1.9 / 4)};
  EXPECT_EQ(ccw.FindRelation(true, &below, KOVA::RelationPositionOnly), 64u);
  EXPECT_EQ(ccw.EmbeddedFindRelation(true, &below), 9u);
}

TEST_F(EllipticArcProximityTest, SpanTests) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 5.5, 1.5);  // across V = 0
  EXPECT_EQ(arc.IsInAngle(6.0, false), 1u);
  EXPECT_EQ(arc.IsInAngle(0.5, false), 1u);
  EXPECT_EQ(arc.IsInAngle(2.0, false), 0u);
  EXPECT_EQ(arc.IsInAngle(7.0 - 2 * kPi + 0.01, true), 2u);  // just past the to end
  EXPECT_EQ(arc.IsInAngle(5.6, true), 1u);                   // inside, nearer the from end
  // Without a tolerance the span is still decided, exactly.
  SetTolerance(kNone);
  EXPECT_EQ(arc.IsInAngle(0.5, false), 1u);
  EXPECT_EQ(arc.IsInAngle(2.0, false), 0u);
  const WKSPoint inside{1, 0.1}, outside{-1, 0.1};
  EXPECT_EQ(arc.IsInAngle(true, &inside, false), 1u);
  EXPECT_EQ(arc.IsInAngle(true, &outside, false), 0u);
}

TEST_F(EllipticArcProximityTest, Envelopes) {
  SetTolerance(1e-9);
  const EllipticArcImpl upper = ArcByV({0, 0}, 2, 0.5, 0, 0, kPi);
  const WKSEnvelope e = upper.Envelope(true);
  EXPECT_NEAR(e.XMin, -2, 1e-15);
  EXPECT_NEAR(e.XMax, 2, 1e-15);
  EXPECT_NEAR(e.YMin, 0, 1e-15);
  EXPECT_NEAR(e.YMax, 1, 1e-15);
  // Rotated arcs against their dense points.
  for (double rotation : {0.0, 0.4, kPi / 2, 2.5})
    for (double sweep : {2 * kPi, 1.0, -4.0}) {
      const EllipticArcImpl arc = ArcByV({1, -1}, 3, 0.3, rotation, 0.8, sweep);
      const WKSEnvelope box = arc.Envelope(false);
      WKSEnvelope sampled = WKS::EnvelopeOf(arc.m_from, arc.m_to);
      for (int i = 0; i <= 20000; ++i) {
        WKSPoint p;
        arc.GetPointAtV(0.8 + sweep * i / 20000, p);
        arc.TransformFromEllipseStd(p);
        WKS::AddPoint(sampled, p);
      }
      EXPECT_NEAR(box.XMin, sampled.XMin, 1e-6) << rotation << " " << sweep;
      EXPECT_NEAR(box.XMax, sampled.XMax, 1e-6) << rotation << " " << sweep;
      EXPECT_NEAR(box.YMin, sampled.YMin, 1e-6) << rotation << " " << sweep;
      EXPECT_NEAR(box.YMax, sampled.YMax, 1e-6) << rotation << " " << sweep;
      EXPECT_TRUE(WKS::Contains(box, sampled));
    }
  EXPECT_TRUE(WKS::IsEmpty(EllipticArcImpl().Envelope(false)));
}

TEST_F(EllipticArcProximityTest, TangentsThroughAPoint) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.25, 0, 0, kPi);  // the upper half, b = 0.5
  for (const WKSPoint& p : {WKSPoint{3, 2}, WKSPoint{0, 3}, WKSPoint{5, 0}, WKSPoint{-2.5, -1}}) {
    WKSPoint t[2];
    const LONG n = arc.EmbeddedConstructTangent(true, &p, &t[0], &t[1]);
    ASSERT_EQ(n, 2) << p.X << " " << p.Y;
    for (const WKSPoint& c : t) {
      EXPECT_TRUE(arc.StandardEllipseEquationHolds(c, nullptr));
      // The line from p touches the ellipse at c: it is perpendicular to the gradient there.
      EXPECT_NEAR((p.X - c.X) * c.X / 4 + (p.Y - c.Y) * c.Y / 0.25, 0, 1e-9) << p.X << " " << p.Y;
    }
  }
  const WKSPoint above{0, 3}, inside{0.5, 0.1};
  // From above both contact points lie on the upper half.
  EXPECT_EQ(arc.ConstructTangent(true, &above, nullptr, nullptr), 3u);
  EXPECT_EQ(arc.EmbeddedConstructTangent(true, &inside, nullptr, nullptr), 0);
}

TEST_F(EllipticArcProximityTest, DegenerateArcsEndWithoutAPositiveTolerance) {
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    const EllipticArcImpl arcs[] = {ArcByV({1, 1}, 0, 0.5, 0, 0, 1), ArcByV({1, 1}, 2, 0, 0.3, 0, kPi),
                                    ArcByV({1, 1}, 2, 1e-14, 0.3, 0, 2 * kPi)};
    const WKSPoint q{3, 2};
    for (const EllipticArcImpl& arc : arcs) {
      WKSPoint nearest;
      double dSq = NAN;
      arc.QueryPointAndDistance(false, 5, &q, true, &nearest, &dSq, nullptr, nullptr);
      EXPECT_FALSE(std::isnan(dSq));
      arc.FindRelation(false, &q, KOVA::RelationSideAndPosition);
      arc.Envelope(false);
      arc.ConstructTangent(false, &q, nullptr, nullptr);
    }
    double dSq = 0;
    arcs[0].QueryPointAndDistance(false, 0, &q, false, nullptr, &dSq, nullptr, nullptr);
    EXPECT_NEAR(dSq, 5, 1e-12);  // a point arc is its center
  }
}

}  // namespace
