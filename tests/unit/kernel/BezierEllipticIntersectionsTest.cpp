#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "EllipticArcTestForms.h"
#include "GeosCrossings.h"
#include "KernelFixture.h"
#include "kernel/EllipticArcImpl.h"

using namespace KOVA;
using namespace vxtest::kernel;
using namespace vxtest::kernel;

namespace {

constexpr double kQuarter = kPi / 2;
// 4/3 tan(pi/8): how far along the end tangents, in radii, the inner control points of the
// cubic that approximates a quarter circle lie.
constexpr double kQuarterHandle = 0.55228474983079339840;

// An arc by its ellipse and parameters, kept beside it for the independent answers.
struct EllipseSpec {
  WKSPoint center;
  double a, ratio, rotation, fromV, sweep;
  EllipticArcImpl Make() const { return ArcByV(center, a, ratio, rotation, fromV, sweep); }
  std::vector<WKSPoint> Dense() const { return DensifiedEllipse(center, a, ratio, rotation, fromV, sweep, 1e-9 * a); }
  // The map point of a standard-position point.
  WKSPoint Map(double x, double y) const {
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {center.X + x * c - y * s, center.Y + x * s + y * c};
  }
  // The cubic that approximates the quarter of the ellipse from V = 0 to pi / 2, scaled about
  // the center by the factor.
  BezierCurveImpl QuarterCurve(double scale) const {
    const double A = scale * a, B = scale * a * ratio, k = kQuarterHandle;
    return vxtest::kernel::Make(Map(A, 0), Map(A, k * B), Map(k * A, B), Map(0, B));
  }
};

// One answer, in arrays of exactly the room the operation documents (on the heap, so that a
// write beyond it shows under the sanitizers).
struct Found {
  IntersectResult result = 0;
  std::vector<WKSPoint> points;
  std::vector<double> u, t;

  int Count() const { return static_cast<int>(IntersectCount(result)); }
  bool Touching(int i) const { return IntersectPointFlag(result, i); }
  int Nearest(const WKSPoint& p) const { return NearestIndex(points.data(), Count(), p); }
};

Found Meet(const BezierCurveImpl& curve, const EllipticArcImpl& arc, ULONG extension, ULONG arcExtension,
           bool asCurveParameter) {
  Found f;
  f.points.resize(BezierCurveImpl::c_CurveIntersectionRoom);
  f.u.resize(BezierCurveImpl::c_CurveIntersectionRoom);
  f.t.resize(BezierCurveImpl::c_CurveIntersectionRoom);
  f.result =
      curve.Intersection(extension, arc, arcExtension, f.points.data(), f.u.data(), f.t.data(), asCurveParameter);
  return f;
}

// The point of the arc at a length ratio, continued along the ellipse beyond its ends.
WKSPoint AlongArc(const EllipticArcImpl& arc, double t) {
  WKSPoint p;
  arc.QueryPoint(false, 10, t, true, p);
  return p;
}

double Gap(const WKSPoint& p, const WKSPoint& q) { return std::hypot(p.X - q.X, p.Y - q.Y); }

class BezierEllipticIntersectionsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    SetTolerance(1e-9);
  }
  void TearDown() override {
    BezierCurveImpl::s_SetRecursionDepthLimitForTests(-1);
    BezierCurveImpl::s_SetRecursionPointLimitForTests(-1);
    KernelTest::TearDown();
  }
  // The tolerance in force is the one the test put there.
  void ExpectToleranceBack(double tol) {
    if (std::isnan(tol)) {
      EXPECT_TRUE(std::isnan(m_globals->xyTolerance));
    } else {
      EXPECT_EQ(m_globals->xyTolerance, tol);
    }
  }
  GeosPolylines m_geos;
};

struct CrossingCase {
  const char* name;
  BezierCurveImpl curve;
  EllipseSpec arc;
  size_t crossings;  // what GEOS finds, so that each case keeps the shape it is named for
  double near;       // how close the points and parameters lie, relative to the sizes
};

// Every crossing where GEOS finds it on the pair densified to 1e-9 of their sizes, none
// flagged, each parameter naming the point on its own geometry; length ratios along the curve
// agree with its length integral.
TEST_F(BezierEllipticIntersectionsTest, CrossingsAgreeWithGeos) {
  const double o = 1e5;
  const EllipseSpec flat{{2, 0.75}, 1.8, 0.3, 0, 0, 2 * kPi};
  const EllipseSpec tilted{{1, 0}, 2, 0.4, 0.7, 0, 2 * kPi};
  const std::vector<CrossingCase> cases = {
      {"C once across an arc", CShape(), {{3.5, 1.0}, 1.5, 0.5, 0.3, 2.0, 2.0}, 1, 1e-8},
      {"C across the upper half of a flat ellipse", CShape(), {{2, 0.75}, 1.8, 0.3, 0, 0, kPi}, 2, 1e-8},
      {"C across a whole flat ellipse", CShape(), flat, 4, 1e-8},
      {"S across a turned ellipse", SShape(), tilted, 1, 1e-8},
      {"loop across a clockwise arc", Loop(), {{0.5, 6}, 3, 0.35, -0.4, 5.5, -5}, 3, 1e-8},
      {"far from the origin, clockwise", Make({o, o}, {o + 1, o + 2}, {o + 3, o + 2}, {o + 4, o}),
       {{o + 2, o + 0.75}, 1.8, 0.3, 0.1, 6, -6}, 4, 1e-8},
      // The quarter's cubic runs outside the arc but for its ends and its middle, at most 2.7e-4
      // of the axes off: shrunk by 1e-4 it crosses the arc four times, at shallow angles.
      {"a quarter's own cubic, shrunk", tilted.QuarterCurve(1 - 1e-4), {{1, 0}, 2, 0.4, 0.7, 0, kQuarter}, 4, 1e-5},
      {"disjoint envelopes", CShape(), {{10, 10}, 1, 0.5, 0, 0, 2 * kPi}, 0, 1e-8},
      {"inside the C's envelope, apart", CShape(), {{2, 0.5}, 0.6, 0.5, 0.2, 0, 2 * kPi}, 0, 1e-8},
  };
  for (const CrossingCase& k : cases) {
    SCOPED_TRACE(k.name);
    const double size = std::max(k.curve.LengthControlPoints(0), k.arc.a);
    std::vector<WKSPoint> expected;
    ASSERT_TRUE(m_geos.Crossings(Densified(k.curve, 1e-9 * size), k.arc.Dense(), &expected));
    EXPECT_EQ(expected.size(), k.crossings);
    const EllipticArcImpl arc = k.arc.Make();
    const Found f = Meet(k.curve, arc, 0, 0, true);
    ASSERT_EQ(f.Count(), static_cast<int>(expected.size()));
    for (const WKSPoint& p : expected) EXPECT_POINT_NEAR(f.points[f.Nearest(p)], p.X, p.Y, k.near * size);
    for (int i = 0; i < f.Count(); ++i) {
      EXPECT_FALSE(f.Touching(i));
      EXPECT_LE(Gap(Bernstein(k.curve.m_controlPoints, f.u[i]), f.points[i]), k.near * size);
      EXPECT_LE(Gap(AlongArc(arc, f.t[i]), f.points[i]), k.near * size);
      EXPECT_GE(f.t[i], 0);
      EXPECT_LE(f.t[i], 1);
    }
    const Found r = Meet(k.curve, arc, 0, 0, false);
    ASSERT_EQ(r.Count(), f.Count());
    for (int i = 0; i < f.Count(); ++i) {
      EXPECT_NEAR(r.u[i], k.curve.Length(0, f.u[i]) / k.curve.Length(0, 1), 1e-9);
      EXPECT_EQ(r.t[i], f.t[i]);
    }
  }
}

// A touch, from outside and from inside, at a vertex of the ellipse where the C has its top:
// one point, flagged, within the tolerance of both.
TEST_F(BezierEllipticIntersectionsTest, TouchesAreOneFlaggedPoint) {
  const BezierCurveImpl c = CShape();  // its top is (2, 1.5), its curvature there 16 / 27
  const struct {
    const char* name;
    EllipseSpec arc;
  } cases[] = {
      {"from above, at the bottom vertex", {{2, 2.5}, 3, 1.0 / 3, 0, kPi, kPi}},
      {"from below, a little tighter than the C", {{2, 0.8}, 1, 0.7, 0, 0, kPi}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const EllipticArcImpl arc = k.arc.Make();
    const Found f = Meet(c, arc, 0, 0, true);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_TRUE(f.Touching(0));
    EXPECT_POINT_NEAR(f.points[0], 2, 1.5, 1e-4);
    EXPECT_LE(arc.Distance(false, f.points[0]), 2e-9);
    double squared = 0;
    c.QueryPointAndDistance(0, f.points[0], false, nullptr, &squared, nullptr, nullptr);
    EXPECT_LE(std::sqrt(squared), 2e-9);
    EXPECT_NEAR(f.u[0], 0.5, 1e-4);
  }
}

// The cubic of a quarter meets the quarter at both its ends, exactly there, and touches it in
// its middle, where the cubic passes through the ellipse along it: the stretches within the
// tolerance of the arc there are one touch each, not a point per piece. Under a tolerance the
// whole cubic lies within, a few touches stand for the stretch, far below the point limit.
TEST_F(BezierEllipticIntersectionsTest, AQuartersOwnCubicMeetsItAtItsEndsAndTouchesItsMiddle) {
  const EllipseSpec quarter{{1, 0}, 2, 0.4, 0.7, 0, kQuarter};
  const EllipticArcImpl arc = quarter.Make();
  const BezierCurveImpl curve = quarter.QuarterCurve(1);
  const Found f = Meet(curve, arc, 0, 0, true);
  ASSERT_EQ(f.Count(), 3);
  const int from = f.Nearest(arc.m_from), to = f.Nearest(arc.m_to);
  const int middle = 3 - from - to;
  EXPECT_POINT_EQ(f.points[from], curve.m_controlPoints[0].X, curve.m_controlPoints[0].Y);
  EXPECT_EQ(f.u[from], 0);
  EXPECT_NEAR(f.t[from], 0, 1e-12);
  EXPECT_LE(Gap(f.points[to], arc.m_to), 1e-12);
  EXPECT_EQ(f.u[to], 1);
  EXPECT_NEAR(f.t[to], 1, 1e-12);
  EXPECT_TRUE(f.Touching(middle));
  EXPECT_POINT_NEAR(f.points[middle], Bernstein(curve.m_controlPoints, 0.5).X,
                    Bernstein(curve.m_controlPoints, 0.5).Y, 1e-9);
  EXPECT_NEAR(f.u[middle], 0.5, 1e-9);
  EXPECT_LE(Gap(AlongArc(arc, f.t[middle]), f.points[middle]), 1e-8);

  SetTolerance(1e-3);
  const Found coarse = Meet(curve, arc, 0, 0, true);
  EXPECT_GE(coarse.Count(), 2);
  EXPECT_LE(coarse.Count(), 4);
  for (int i = 0; i < coarse.Count(); ++i) EXPECT_LE(arc.Distance(false, coarse.points[i]), 3e-3);
}

// Extension 2 runs the search along the whole ellipse: past the to point is back from the from
// point, unless extension 8 makes the way on the shorter one. The tangent rays of the curve
// (1, 4) and of the arc (1, 4) meet the other as segments would.
TEST_F(BezierEllipticIntersectionsTest, ExtensionsAlongTheEllipseAndTheRays) {
  // A quarter of the axis-parallel ellipse a = 2, b = 1, counter-clockwise from (2, 0).
  const EllipseSpec spec{{0, 0}, 2, 0.5, 0, 0, kQuarter};
  const EllipticArcImpl arc = spec.Make();
  const double Larc = arc.Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
  const double whole = arc.Length(0, 2 * kPi, true);
  {
    // Across the ellipse's left flank, near V = pi: a little past half of the way round.
    const BezierCurveImpl across = Make({-2.5, -0.2}, {-2, -0.1}, {-1.5, 0.1}, {-1, 0.2});
    EXPECT_EQ(Meet(across, arc, 0, 0, false).Count(), 0);
    const Found back = Meet(across, arc, 0, 2, false), on = Meet(across, arc, 0, 10, false);
    ASSERT_EQ(back.Count(), 1);
    ASSERT_EQ(on.Count(), 1);
    const double V = std::atan2(back.points[0].Y / 1, back.points[0].X / 2);
    const double ahead = arc.Length(0, V < 0 ? V + 2 * kPi : V, true) / Larc;
    EXPECT_NEAR(on.t[0], ahead, 1e-9);
    EXPECT_NEAR(back.t[0], ahead - whole / Larc, 1e-9);
    EXPECT_NEAR(std::hypot(back.points[0].X / 2, back.points[0].Y), 1, 1e-9);
  }
  {
    // The curve's ray behind its from point, straight down the x axis into the ellipse's right
    // vertex region: the C turned to start at (3, 0) heading away from the ellipse.
    const BezierCurveImpl c = Make({3, 0.5}, {4, 0.5}, {5, 1}, {6, 2});
    EXPECT_EQ(Meet(c, arc, 0, 0, false).Count(), 0);
    const Found f = Meet(c, arc, 1, 0, false);
    ASSERT_EQ(f.Count(), 1);
    // The ray y = 0.5 towards -x meets the ellipse at x = 2 sqrt(0.75).
    const double x = 2 * std::sqrt(0.75);
    EXPECT_POINT_NEAR(f.points[0], x, 0.5, 1e-9);
    EXPECT_NEAR(f.u[0], -(3 - x) / c.Length(0, 1), 1e-12);
    EXPECT_LE(Gap(AlongArc(arc, f.t[0]), f.points[0]), 1e-9);
  }
  {
    // The arc's ray beyond its to point (0, 1) runs towards -x: a curve across it at x = -1.
    const BezierCurveImpl c = Make({-1, 0}, {-1.1, 0.7}, {-0.9, 1.3}, {-1, 2});
    EXPECT_EQ(Meet(c, arc, 0, 0, false).Count(), 0);
    const Found f = Meet(c, arc, 0, 4, false);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_NEAR(f.points[0].Y, 1, 1e-9);
    EXPECT_NEAR(f.t[0], 1 + std::fabs(f.points[0].X) / Larc, 1e-9);
    // And its ray behind the from point (2, 0) runs towards -y.
    const BezierCurveImpl below = Make({1, -1}, {1.7, -1.1}, {2.3, -0.9}, {3, -1});
    const Found g = Meet(below, arc, 0, 1, false);
    ASSERT_EQ(g.Count(), 1);
    EXPECT_NEAR(g.points[0].X, 2, 1e-9);
    EXPECT_NEAR(g.t[0], g.points[0].Y / Larc, 1e-9);
  }
}

// A point curve meets the arc where it lies on it, a point arc the curve where it lies on it.
TEST_F(BezierEllipticIntersectionsTest, PointCurvesAndPointArcs) {
  const EllipseSpec spec{{0, 0}, 2, 0.5, 0.3, 0, kPi};
  const EllipticArcImpl arc = spec.Make();
  const WKSPoint on = AlongArc(arc, 0.25);
  const BezierCurveImpl point = Make(on, on, on, on);
  ASSERT_TRUE(point.IsPoint());
  const Found f = Meet(point, arc, 0, 0, false);
  ASSERT_EQ(f.Count(), 1);
  EXPECT_POINT_EQ(f.points[0], on.X, on.Y);
  EXPECT_EQ(f.u[0], 0);
  EXPECT_NEAR(f.t[0], 0.25, 1e-9);
  const WKSPoint off{on.X + 1e-6, on.Y};
  EXPECT_EQ(Meet(Make(off, off, off, off), arc, 0, 0, false).Count(), 0);
  // On the ellipse behind the from point: only with the arc extended along it.
  const WKSPoint behind = EllipsePoint(spec.center, 2, 1, 0.3, -0.5);
  const BezierCurveImpl back = Make(behind, behind, behind, behind);
  EXPECT_EQ(Meet(back, arc, 0, 0, false).Count(), 0);
  const Found g = Meet(back, arc, 0, 2, false);
  ASSERT_EQ(g.Count(), 1);
  EXPECT_LT(g.t[0], 0);

  const BezierCurveImpl c = CShape();
  const EllipticArcImpl dot = ArcByV(Bernstein(c.m_controlPoints, 0.3), 0, 0.5, 0, 0, 1);
  ASSERT_TRUE(dot.IsPoint());
  const Found h = Meet(c, dot, 0, 15, true);
  ASSERT_EQ(h.Count(), 1);
  EXPECT_NEAR(h.u[0], 0.3, 1e-6);
  EXPECT_EQ(h.t[0], 0);
  EXPECT_EQ(Meet(c, ArcByV({2, 1.6}, 0, 0.5, 0, 0, 1), 0, 0, true).Count(), 0);
}

// The search records at most its limit: the point after it throws, before anything is written
// past the arrays' room; the thread's tolerance is back after the throw, the floor a search ran
// under without a tolerance gone again.
TEST_F(BezierEllipticIntersectionsTest, TheSearchStopsAtItsPointLimit) {
  const EllipseSpec flat{{2, 0.75}, 1.8, 0.3, 0, 0, 2 * kPi};
  const BezierCurveImpl c = CShape();
  ASSERT_EQ(Meet(c, flat.Make(), 0, 0, true).Count(), 4);
  {
    constexpr LONG kLimit = 3;
    std::vector<WKSPoint> points(kLimit);
    std::vector<double> u(kLimit), t(kLimit);
    IntersectResult r = 0;
    BezierCurveImpl copy(c);
    EXPECT_THROW(copy.RecursiveIntersection(0, 1, flat.Make(), r, points.data(), u.data(), t.data(), kLimit),
                 BezierCurveImpl::RecursiveIntersectionException);
    EXPECT_EQ(IntersectCount(r), static_cast<ULONG>(kLimit));
  }
  for (double tol : {1e-9, kNone}) {
    SCOPED_TRACE(tol);
    SetTolerance(tol);
    BezierCurveImpl::s_SetRecursionPointLimitForTests(3);
    EXPECT_THROW(Meet(c, flat.Make(), 0, 0, true), BezierCurveImpl::RecursiveIntersectionException);
    EXPECT_EQ(m_globals->xyToleranceSet, !std::isnan(tol));
    ExpectToleranceBack(tol);
    BezierCurveImpl::s_SetRecursionPointLimitForTests(4);
    EXPECT_EQ(Meet(c, flat.Make(), 0, 0, true).Count(), 4);
  }
}

// At a lowered depth limit a piece counts as straight: at depth 0 the whole C is its chord
// y = 0, which crosses the low ellipse at its vertices, where the C itself passes above it.
TEST_F(BezierEllipticIntersectionsTest, DepthLimitTakesPiecesAsStraight) {
  const EllipticArcImpl arc = ArcByV({2, 0}, 1.5, 0.3, 0, 0, 2 * kPi);
  EXPECT_EQ(Meet(CShape(), arc, 0, 0, true).Count(), 0);
  BezierCurveImpl::s_SetRecursionDepthLimitForTests(0);
  const Found chord = Meet(CShape(), arc, 0, 0, true);
  ASSERT_EQ(chord.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(chord.points[i].Y, 0, 1e-12);
    EXPECT_NEAR(std::fabs(chord.points[i].X - 2), 1.5, 1e-9);
  }
}

// Degenerate arcs (a point, a line, one too flat to tell from a line) with no, a zero and a NaN
// tolerance: every search ends, leaves the thread's tolerance as it was, and a crossing of the
// line arc is where the segment's is.
TEST_F(BezierEllipticIntersectionsTest, DegenerateArcsEndWithoutTolerance) {
  const WKSPoint center{2, 0.5};
  const DegenerateArcs arcs = MakeDegenerateArcs(center);  // the line runs from (4, 0.5) to (0, 0.5)
  const BezierCurveImpl c = CShape();
  const BezierCurveImpl point = Make({2, 0.5}, {2, 0.5}, {2, 0.5}, {2, 0.5});
  const BezierCurveImpl straight = Make({0, 0.5}, {1, 0.5}, {3, 0.5}, {4, 0.5});
  const BezierCurveImpl nearlyStraight = Make({0, 0.5}, {1, 0.5 + 1e-13}, {3, 0.5 - 1e-13}, {4, 0.5});
  Found segment = {};
  {
    std::vector<WKSPoint> p(BezierCurveImpl::c_LineIntersectionRoom);
    std::vector<double> u(p.size()), t(p.size());
    segment.result = c.Intersection(0, WKSPoint{4, 0.5}, WKSPoint{0, 0.5}, 0, p.data(), u.data(), t.data(), true);
    segment.points = p;
    segment.u = u;
  }
  ASSERT_EQ(segment.Count(), 2);
  const struct {
    const char* name;
    double value;
    bool set;
  } tolerances[] = {
      {"none", NumericConstants::TheNaN, false}, {"zero", 0, true}, {"NaN", NumericConstants::TheNaN, true}};
  for (const auto& tol : tolerances) {
    SCOPED_TRACE(tol.name);
    m_globals->xyTolerance = tol.value;
    m_globals->xyToleranceSet = tol.set;
    for (const EllipticArcImpl* arc : {&arcs.point, &arcs.line, &arcs.flat}) {
      for (const BezierCurveImpl* curve : {&c, &point, &straight, &nearlyStraight}) {
        for (ULONG ext : {0u, 5u, 15u}) {
          const Found f = Meet(*curve, *arc, ext, ext, false);
          EXPECT_LE(f.Count(), BezierCurveImpl::c_CurveIntersectionRoom);
          EXPECT_EQ(m_globals->xyToleranceSet, tol.set);
          ExpectToleranceBack(tol.value);
        }
      }
    }
    const Found f = Meet(c, arcs.line, 0, 0, true);
    ASSERT_EQ(f.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      const int j = segment.Nearest(f.points[i]);
      EXPECT_POINT_NEAR(f.points[i], segment.points[j].X, segment.points[j].Y, 1e-5);
      EXPECT_NEAR(f.u[i], segment.u[j], 1e-5);
      EXPECT_FALSE(f.Touching(i));
    }
    EXPECT_EQ(Meet(c, arcs.flat, 0, 0, true).Count(), 2);
  }
}

// Coordinates that are not numbers, an empty arc: nothing meets.
TEST_F(BezierEllipticIntersectionsTest, NotNumbersAndEmptyArcsMeetNothing) {
  const EllipseSpec flat{{2, 0.75}, 1.8, 0.3, 0, 0, 2 * kPi};
  const double nan = std::nan("");
  EXPECT_EQ(Meet(Make({0, 0}, {nan, 1}, {2, 3}, {3, 0}), flat.Make(), 5, 15, true).Count(), 0);
  EllipticArcImpl bad = flat.Make();
  bad.m_center.X = nan;
  EXPECT_EQ(Meet(CShape(), bad, 5, 15, true).Count(), 0);
  EXPECT_EQ(Meet(CShape(), EllipticArcImpl(), 5, 15, true).Count(), 0);
}

}  // namespace
