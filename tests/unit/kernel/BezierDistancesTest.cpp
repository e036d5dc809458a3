// Whether a Bezier curve meets an envelope or a circular arc, against dense sampling of the
// Bernstein form written out term by term; the halving ends on curves it cannot decide before
// its depth limit, whatever the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using namespace vxtest::kernel;
using WKS::EnvelopeOf;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

class BezierDistancesTest : public KernelTest {};

constexpr int c_Samples = 10000;

// The sampled curve's distance to the envelope's area (0 when a sample lies inside).
double SampledDistance(const WKSPoint* P, const WKSEnvelope& e) {
  double best = INFINITY;
  for (int i = 0; i <= c_Samples; ++i) best = std::fmin(best, WKS::Distance(e, Bernstein(P, double(i) / c_Samples)));
  return best;
}

// y = x^2 for x from -1 to 2: its vertex, at u = 1/3, is no end of any halving's piece.
BezierCurveImpl OffCenterParabola() { return Make({-1, 1}, {0, -1}, {1, 0}, {2, 4}); }

}  // namespace

TEST_F(BezierDistancesTest, DisjointFromAnEnvelopeMatchesDenseSampling) {
  NamedCurve curves[] = {
      {"C", CShape()}, {"S", SShape()}, {"loop", Loop()}, {"cusp", Cusp()},
      {"closed", Make({0, 0}, {0, 5}, {5, 5}, {0, 0})}, {"turns back", Make({0, 0}, {4, 0}, {-1, 0}, {2, 0})},
  };
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    for (NamedCurve& k : curves) {
      SCOPED_TRACE(k.name);
      const WKSEnvelope box = k.curve.Envelope();
      int decided[2] = {0, 0};
      for (int i = 0; i < 200; ++i) {
        const double x = box.XMin - 1 + (box.XMax - box.XMin + 2) * unit(random);
        const double y = box.YMin - 1 + (box.YMax - box.YMin + 2) * unit(random);
        const WKSEnvelope e{x, y, x + 0.05 + 2 * unit(random), y + 0.05 + 2 * unit(random)};
        const double d = SampledDistance(k.curve.m_controlPoints, e);
        // Samples lie a few thousandths apart along these curves: nearer is no answer.
        if (d > 0 && d < 1e-2) continue;
        EXPECT_EQ(k.curve.Disjoint(e), d > 0) << e.XMin << " " << e.YMin << " " << e.XMax << " " << e.YMax;
        ++decided[d > 0];
      }
      EXPECT_GT(decided[0], 10);
      EXPECT_GT(decided[1], 10);
    }
  }
}

TEST_F(BezierDistancesTest, DisjointCasesThatNeedTheHalving) {
  SetTolerance(1e-9);
  const BezierCurveImpl arch = Make({0, 0}, {1, 3}, {3, 3}, {4, 0});
  // Through the envelope with both ends outside; wholly inside; round a corner it misses.
  EXPECT_FALSE(arch.Disjoint({1.5, 1, 2.5, 3}));
  EXPECT_FALSE(arch.Disjoint({-1, -1, 5, 5}));
  EXPECT_TRUE(arch.Disjoint({1.5, 0.5, 2.5, 1.5}));
  EXPECT_TRUE(arch.Disjoint({3.7, 1.2, 5, 3}));
  const BezierCurveImpl point = Make({1, 1}, {1, 1}, {1, 1}, {1, 1});
  EXPECT_FALSE(point.Disjoint({0, 0, 2, 2}));
  EXPECT_TRUE(point.Disjoint({2, 2, 3, 3}));
  // The caller's curve is not halved.
  const BezierCurveImpl copy = arch;
  arch.Disjoint({1.5, 1, 2.5, 3});
  EXPECT_TRUE(SameBits(copy, arch));
}

// Without a tolerance no piece is ever straight: a curve that touches an envelope or a circle
// at a point no halving makes an end of is halved until its depth limit, where a piece is its
// chord. Every answer comes back, for no, zero and NaN tolerances.
TEST_F(BezierDistancesTest, TheHalvingEndsAtItsDepthLimitWithoutATolerance) {
  const BezierCurveImpl parabola = OffCenterParabola();
  for (int mode = 0; mode < 4; ++mode) {
    SetTolerance(mode == 0 ? kNone : mode == 1 ? 0.0 : 1e-12);
    if (mode == 3) {  // in force, yet NaN
      m_globals->xyTolerance = kNone;
      m_globals->xyToleranceSet = true;
    }
    SCOPED_TRACE(mode);
    // Touching at the vertex: either answer is right to the last bit; it must come back.
    parabola.Disjoint({-3, -2, 3, 0});
    EXPECT_FALSE(parabola.Disjoint({-3, -2, 3, 1e-9}));
    EXPECT_TRUE(parabola.Disjoint({-3, -2, 3, -1e-9}));
    BezierCurveImpl piece = parabola;
    constexpr double pi = 3.14159265358979323846;
    ArcImpl touching({0, -1}, 1, 0, pi);
    piece.RecursiveIntersects(touching);
    piece = parabola;
    ArcImpl crossing({0, -1}, 1 + 1e-9, 0, pi);
    EXPECT_TRUE(piece.RecursiveIntersects(crossing));
  }
  // At the limit a piece is its chord: the arch passes through the box above its chord, which
  // misses it; the lower half of a circle about the arch's apex crosses it and misses the chord.
  const BezierCurveImpl arch = Make({0, 0}, {1, 3}, {3, 3}, {4, 0});
  const WKSEnvelope box{1.5, 1, 2.5, 3};
  WKSPoint corners[4];
  WKS::QueryCorners(box, 4, corners);
  BezierCurveImpl piece = arch;
  EXPECT_FALSE(piece.RecursiveDisjoint(box, corners, 0));
  piece = arch;
  EXPECT_TRUE(piece.RecursiveDisjoint(box, corners, BezierCurveImpl::c_MaxHalvingDepth));
  ArcImpl apex({2, 2.25}, 0.5, 3.14159265358979323846, 3.14159265358979323846);
  piece = arch;
  EXPECT_TRUE(piece.RecursiveIntersects(apex, 0));
  piece = arch;
  EXPECT_FALSE(piece.RecursiveIntersects(apex, BezierCurveImpl::c_MaxHalvingDepth));
}

// Where a curve meets an arc: the sampled curve crossing the arc's circle inside its angle.
TEST_F(BezierDistancesTest, RecursiveIntersectsAnArcMatchesDenseSampling) {
  constexpr double pi = 3.14159265358979323846;
  NamedCurve curves[] = {{"C", CShape()}, {"S", SShape()}, {"loop", Loop()}, {"cusp", Cusp()}};
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    for (NamedCurve& k : curves) {
      SCOPED_TRACE(k.name);
      const WKSEnvelope box = k.curve.Envelope();
      int decided[2] = {0, 0};
      for (int i = 0; i < 100; ++i) {
        const WKSPoint c{box.XMin - 1 + (box.XMax - box.XMin + 2) * unit(random),
                         box.YMin - 1 + (box.YMax - box.YMin + 2) * unit(random)};
        const double r = 0.2 + 3 * unit(random), from = 2 * pi * unit(random), sweep = (2 * unit(random) - 1) * 1.8 * pi;
        auto inAngle = [&](const WKSPoint& q) {
          double a = std::atan2(q.Y - c.Y, q.X - c.X) - from;
          a = sweep > 0 ? std::fmod(std::fmod(a, 2 * pi) + 2 * pi, 2 * pi) : -std::fmod(std::fmod(-a, 2 * pi) + 2 * pi, 2 * pi);
          return std::fabs(a) <= std::fabs(sweep);
        };
        // Distances of the samples to the arc, and crossings of the circle within its angle.
        bool crosses = false;
        double nearest = INFINITY;
        WKSPoint prev = Bernstein(k.curve.m_controlPoints, 0);
        for (int s = 1; s <= c_Samples; ++s) {
          const WKSPoint q = Bernstein(k.curve.m_controlPoints, double(s) / c_Samples);
          const double f0 = WKS::Distance(prev, c) - r, f1 = WKS::Distance(q, c) - r;
          if ((f0 < 0) != (f1 < 0) && inAngle(q)) crosses = true;
          if (inAngle(q)) nearest = std::fmin(nearest, std::fabs(f1));
          prev = q;
        }
        const WKSPoint ends[2] = {{c.X + r * std::cos(from), c.Y + r * std::sin(from)},
                                  {c.X + r * std::cos(from + sweep), c.Y + r * std::sin(from + sweep)}};
        double endDistance = INFINITY;
        for (const WKSPoint& e : ends) {
          double squared = 0;
          k.curve.QueryPointAndDistance(0, e, false, nullptr, &squared, nullptr, nullptr);
          endDistance = std::fmin(endDistance, std::sqrt(squared));
        }
        // Near misses and crossings next to the arc's ends are no answer of the sampling.
        if (!crosses && (nearest < 1e-2 || endDistance < 1e-2)) continue;
        if (crosses && endDistance < 1e-2) continue;
        ArcImpl arc(c, r, from, sweep);
        BezierCurveImpl piece = k.curve;
        EXPECT_EQ(piece.RecursiveIntersects(arc), crosses || endDistance == 0)
            << c.X << "," << c.Y << " r " << r << " from " << from << " sweep " << sweep;
        ++decided[crosses];
      }
      EXPECT_GT(decided[0], 5);
      EXPECT_GT(decided[1], 5);
    }
  }
}

TEST(BezierIntersectRecord, SortsByBoundaryPositionAndTiesNaN) {
  using R = BezierCurveImpl::Intersect;
  R records[4] = {};
  const double at[4] = {3, 1, 2, 0.5};
  for (int i = 0; i < 4; ++i) records[i].alongBoundary = at[i];
  std::qsort(records, 4, sizeof(R), R::CompIntersect);
  for (int i = 0; i < 3; ++i) EXPECT_LT(records[i].alongBoundary, records[i + 1].alongBoundary);
  R nan{}, one{};
  nan.alongBoundary = std::nan("");
  one.alongBoundary = 1;
  EXPECT_EQ(R::CompIntersect(&nan, &one), 0);
  EXPECT_EQ(R::CompIntersect(&one, &nan), 0);
}

// Distances to segments and envelopes, and whether the curve meets them: the exact value is
// never above the sampled one (samples lie on the curve); apart, below it by the sampling's
// second-order error at most; met, where the samples come within their spacing.
TEST_F(BezierDistancesTest, DistancesToSegmentsAndEnvelopesMatchDenseSampling) {
  NamedCurve curves[] = {
      {"C", CShape()},   {"S", SShape()},  {"loop", Loop()},
      {"cusp", Cusp()},  {"turns back", Make({0, 0}, {4, 0}, {-1, 0}, {2, 0})},
  };
  auto toSegment = [](const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::fmin(1.0, std::fmax(0.0, ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2)) : 0;
    return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
  };
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    for (NamedCurve& k : curves) {
      SCOPED_TRACE(k.name);
      const WKSPoint* P = k.curve.m_controlPoints;
      const WKSEnvelope box = k.curve.Envelope();
      auto somewhere = [&] {
        return WKSPoint{box.XMin - 2 + (box.XMax - box.XMin + 4) * unit(random),
                        box.YMin - 2 + (box.YMax - box.YMin + 4) * unit(random)};
      };
      int met = 0, apart = 0;
      for (int i = 0; i < 60; ++i) {
        const WKSPoint a = somewhere(), b = somewhere();
        double sampled = INFINITY;
        for (int s = 0; s <= c_Samples; ++s) sampled = std::fmin(sampled, toSegment(Bernstein(P, double(s) / c_Samples), a, b));
        const double d = k.curve.Distance(a, b);
        EXPECT_LE(d, sampled + 1e-12);
        if (d > 0) {
          EXPECT_GE(d, sampled - 1e-4) << a.X << "," << a.Y << " " << b.X << "," << b.Y;
        } else {
          EXPECT_LE(sampled, 5e-3);
        }
        EXPECT_EQ(k.curve.Intersects(0, a, b, 0), d == 0);
        if (sampled > 1e-2) {
          EXPECT_GT(d, 0);
        }
        ++(d == 0 ? met : apart);

        const WKSEnvelope e = EnvelopeOf(a, b);
        const double de = k.curve.Distance(e), se = SampledDistance(P, e);
        EXPECT_LE(de, se + 1e-12);
        if (de > 0) {
          EXPECT_GE(de, se - 1e-4);
        } else {
          EXPECT_LE(se, 5e-3);
        }
        EXPECT_EQ(k.curve.Intersects(0, e), de == 0);
      }
      EXPECT_GT(met, 5);
      EXPECT_GT(apart, 5);
    }
  }
  // A segment no longer than the tolerance is its midpoint; an envelope holding the curve is
  // at distance 0 though no side meets the curve.
  SetTolerance(1e-3);
  const BezierCurveImpl c = CShape();
  const WKSPoint a{2, 3}, b{2.0004, 3.0004};
  EXPECT_EQ(c.Distance(a, b), c.Distance(WKSPoint{2.0002, 3.0002}, 0, MetricEuclidean, nullptr));
  EXPECT_EQ(c.Distance(WKSEnvelope{-1, -1, 5, 5}), 0);
  EXPECT_TRUE(c.Intersects(0, WKSEnvelope{-1, -1, 5, 5}));
}

// Crossings of an envelope's boundary: entry and exit sorted along the boundary (which runs
// clockwise from the lower-left corner), ends on a side counted when the curve goes on inside,
// touches from inside twice and from outside never, a corner once when passed diagonally.
TEST_F(BezierDistancesTest, EnvelopeCrossingsAreTheEventsAlongTheBoundary) {
  SetTolerance(1e-9);
  struct Case {
    const char* name;
    BezierCurveImpl curve;
    WKSEnvelope envelope;
    std::vector<double> boundary;  // the positions of the events, in order
  } cases[] = {
      {"point", Make({1, 1}, {1, 1}, {1, 1}, {1, 1}), {0, 0, 2, 2}, {}},
      {"inside", Make({0, 0}, {1, 3}, {3, 3}, {4, 0}), {-1, -1, 5, 5}, {}},
      {"far away", Make({0, 0}, {1, 3}, {3, 3}, {4, 0}), {10, 10, 12, 12}, {}},
      // y = 1 + 1.5 (1 - ((x - 3) / 2)^2): enters the left side x = 2, leaves the right side x = 4.
      {"through", Make({1, 1}, {2, 3}, {4, 3}, {5, 1}), {2, 0, 4, 4}, {}},
      {"starts on a side heading in", Make({1, 2}, {1.5, 2.2}, {1.8, 2.3}, {2, 2.5}), {1, 1, 3, 4}, {1}},
      {"starts on a side heading away", Make({1, 2}, {0.5, 2.2}, {0.2, 2.3}, {0, 2.5}), {1, 1, 3, 4}, {}},
      {"touches the top from inside", Make({1, 1}, {2, 3}, {4, 3}, {5, 1}), {0, 0, 6, 2.5}, {5.5, 5.5}},
      {"touches the bottom from outside", Make({1, 1}, {2, 3}, {4, 3}, {5, 1}), {0, 2.5, 6, 4}, {}},
      {"through a corner diagonally", Make({-1, -1}, {-0.2, 0.5}, {0.2, -0.5}, {1, 1}), {0, 0, 2, 2}, {0}},
  };
  // The through case's crossings: x = 2 and x = 4 on the parabola-like arch, found by bisection.
  {
    const WKSPoint* P = cases[3].curve.m_controlPoints;
    auto at = [&](double x) {
      double lo = 0, hi = 1;
      for (int i = 0; i < 200; ++i) (Bernstein(P, 0.5 * (lo + hi)).X < x ? lo : hi) = 0.5 * (lo + hi);
      return Bernstein(P, 0.5 * (lo + hi)).Y;
    };
    // Up the left side from (2, 0); the right side comes after the left (4) and the top (2).
    cases[3].boundary = {at(2), 4 + 2 + (4 - at(4))};
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    double along[BezierCurveImpl::c_EnvelopeCrossingRoom], boundary[BezierCurveImpl::c_EnvelopeCrossingRoom];
    LONG relation = -1;
    const LONG n = k.curve.EnvelopeIntersection(k.envelope, 0, along, boundary, &relation, false);
    ASSERT_EQ(n, static_cast<LONG>(k.boundary.size()));
    for (LONG i = 0; i < n; ++i) {
      EXPECT_NEAR(boundary[i], k.boundary[i], 1e-9) << i;
      EXPECT_GE(along[i], 0);
      EXPECT_LE(along[i], 1);
    }
    // Without arrays the count alone.
    EXPECT_EQ(k.curve.EnvelopeIntersection(k.envelope, 0, nullptr, nullptr, nullptr, false), n);
  }
  // The through case runs from the left side to the right: its first event comes first along
  // the curve too, each where the curve's length ratio says.
  double along[BezierCurveImpl::c_EnvelopeCrossingRoom];
  ASSERT_EQ(cases[3].curve.EnvelopeIntersection(cases[3].envelope, 0, along, nullptr, nullptr, false), 2);
  EXPECT_LT(along[0], along[1]);
  EXPECT_NEAR(along[0] + along[1], 1, 1e-9);  // the arch is symmetric about x = 3
}

// Two curves: whether they meet against sampled sign changes, and their distance against the
// closest pair of dense samples (within the margin the search prunes by, and the samples'
// own error); the thread's tolerance is never changed, and curves closer than that margin but
// apart are not at distance 0.
TEST_F(BezierDistancesTest, TwoCurvesMeetAndMeasureAsDenseSamplingSays) {
  const BezierCurveImpl curves[] = {CShape(), SShape(), Cusp(), Make({0, 0}, {0, 5}, {5, 5}, {0, 0})};
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  constexpr int n = 600;
  for (double tolerance : {kNone, 0.0, 1e-9}) {
    SetTolerance(tolerance);
    int met = 0, apart = 0;
    for (const BezierCurveImpl& c : curves) {
      for (int i = 0; i < 12; ++i) {
        const WKSPoint o{6 * unit(random) - 3, 6 * unit(random) - 3};
        const double f = 0.3 + unit(random);
        const WKSPoint* Q = curves[i % 4].m_controlPoints;
        const BezierCurveImpl other = Make({o.X + f * Q[0].X, o.Y + f * Q[0].Y}, {o.X + f * Q[1].Y, o.Y + f * Q[1].X},
                                           {o.X + f * Q[2].X, o.Y - f * Q[2].Y}, {o.X + f * Q[3].Y, o.Y + f * Q[3].X});
        double sampled = INFINITY;
        for (int s = 0; s <= n; ++s) {
          const WKSPoint p = Bernstein(c.m_controlPoints, double(s) / n);
          for (int t = 0; t <= n; ++t) sampled = std::fmin(sampled, WKS::Distance(p, Bernstein(other.m_controlPoints, double(t) / n)));
        }
        const double d = c.Distance(other);
        EXPECT_EQ(m_globals->xyToleranceSet, !std::isnan(tolerance));
        EXPECT_LE(d, sampled + 1e-5);
        if (sampled > 0.05) {
          EXPECT_GT(d, sampled - 1e-3);
          EXPECT_FALSE(c.Intersects(0, other, 0));
          ++apart;
        } else if (d == 0) {
          EXPECT_TRUE(c.Intersects(0, other, 0));
          ++met;
        }
      }
    }
    EXPECT_GT(met, 3);
    EXPECT_GT(apart, 3);
  }
  SetTolerance(1e-6);
  const BezierCurveImpl c = CShape();
  // Identical curves; curves sharing only an end point.
  EXPECT_EQ(c.BezierIntersectionTest(c), 1);
  EXPECT_TRUE(c.Intersects(0, Make({4, 0}, {5, -1}, {6, -1}, {7, 0}), 0));
  // 50 times the tolerance apart: near, yet not met, and measured within the margin.
  // The C's apex is (2, 1.5).
  const BezierCurveImpl above = Make({0, 1.5 + 5e-5}, {1, 1.5 + 5e-5}, {3, 1.5 + 5e-5}, {4, 1.5 + 5e-5});
  const double gap = c.Distance(above);
  EXPECT_GT(gap, 0);
  EXPECT_NEAR(gap, 5e-5, 1e-4);
  EXPECT_FALSE(c.Intersects(0, above, 0));
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);
  // A curve that reaches the other's tangent line ahead of its to point: met only with bit 4.
  const BezierCurveImpl ahead = Make({6, -3}, {6.5, -1}, {5.5, 1}, {6, 3});
  const BezierCurveImpl flat = Make({0, 0}, {1, 1}, {2, 0}, {3, 0});     // leaves (3, 0) along +x
  EXPECT_FALSE(flat.Intersects(0, ahead, 0));
  EXPECT_TRUE(flat.Intersects(4, ahead, 0));
}

// Distance to a circular arc against a dense sampling of the curve measured to the arc in
// closed form; 0 exactly where they meet.
TEST_F(BezierDistancesTest, DistanceToAnArcMatchesDenseSampling) {
  constexpr double pi = 3.14159265358979323846;
  const BezierCurveImpl curves[] = {CShape(), SShape(), Cusp()};
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  for (double tolerance : {kNone, 1e-9}) {
    SetTolerance(tolerance);
    for (const BezierCurveImpl& c : curves) {
      for (int i = 0; i < 30; ++i) {
        const WKSPoint center{6 * unit(random) - 1, 6 * unit(random) - 2};
        const double r = 0.2 + 4 * unit(random), from = 2 * pi * unit(random), sweep = (2 * unit(random) - 1) * 1.8 * pi;
        ArcImpl arc(center, r, from, sweep);
        // A point's distance to the arc: to the circle within the sweep, else to the nearer end.
        const WKSPoint ends[2] = {{center.X + r * std::cos(from), center.Y + r * std::sin(from)},
                                  {center.X + r * std::cos(from + sweep), center.Y + r * std::sin(from + sweep)}};
        auto toArc = [&](const WKSPoint& p) {
          double a = std::atan2(p.Y - center.Y, p.X - center.X) - from;
          a = sweep > 0 ? std::fmod(std::fmod(a, 2 * pi) + 2 * pi, 2 * pi) : -std::fmod(std::fmod(-a, 2 * pi) + 2 * pi, 2 * pi);
          const double ring = std::fabs(WKS::Distance(p, center) - r);
          return std::fabs(a) <= std::fabs(sweep) ? ring : std::fmin(WKS::Distance(p, ends[0]), WKS::Distance(p, ends[1]));
        };
        double sampled = INFINITY;
        for (int s = 0; s <= 20000; ++s) sampled = std::fmin(sampled, toArc(Bernstein(c.m_controlPoints, s / 20000.0)));
        // The arc's ends to the curve, sampled the same way.
        for (const WKSPoint& e : ends)
          for (int s = 0; s <= 20000; ++s) sampled = std::fmin(sampled, WKS::Distance(e, Bernstein(c.m_controlPoints, s / 20000.0)));
        const double d = c.Distance(arc);
        EXPECT_LE(d, sampled + 1e-9) << center.X << "," << center.Y << " r " << r << " " << from << " " << sweep;
        if (d > 0) {
          EXPECT_GE(d, sampled - 1e-4) << center.X << "," << center.Y << " r " << r << " " << from << " " << sweep;
        } else {
          EXPECT_LE(sampled, 5e-3);
        }
        EXPECT_EQ(c.Intersects(0, arc, 0), d == 0);
      }
    }
  }
}
