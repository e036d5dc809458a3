#include <gtest/gtest.h>

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "kernel/Conic.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

using KOVA::Conic2D;
using KOVA::IntersectResult;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Puts an XY tolerance in force for one test and takes it away after.
class XYTolerance {
 public:
  explicit XYTolerance(double t) {
    ThreadGlobals* g = GetGlobals();
    m_saved = g->xyTolerance;
    m_savedSet = g->xyToleranceSet;
    g->xyTolerance = t;
    g->xyToleranceSet = !std::isnan(t);
  }
  ~XYTolerance() {
    ThreadGlobals* g = GetGlobals();
    g->xyTolerance = m_saved;
    g->xyToleranceSet = m_savedSet;
  }

 private:
  double m_saved;
  bool m_savedSet;
};

void ExpectNear(const WKSPoint& p, double x, double y, double eps = 1e-9) {
  EXPECT_NEAR(p.X, x, eps);
  EXPECT_NEAR(p.Y, y, eps);
}

TEST(ConicTangent, PointsOfContactFromOutsideOnAndInside) {
  WKSPoint t1{}, t2{};
  // From (2, 0) to the unit circle: contact at (1/2, +-sqrt(3)/2).
  ASSERT_EQ(Conic2D::ConstructTangent({0, 0}, 1, {2, 0}, &t1, &t2), 2);
  EXPECT_NEAR(t1.X, 0.5, 1e-12);
  EXPECT_NEAR(t2.X, 0.5, 1e-12);
  EXPECT_NEAR(std::fabs(t1.Y), std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(t1.Y, -t2.Y, 1e-12);
  // Each contact point is at a right angle between radius and tangent.
  EXPECT_NEAR(t1.X * (2 - t1.X) + t1.Y * (0 - t1.Y), 0, 1e-12);

  ASSERT_EQ(Conic2D::ConstructTangent({0, 0}, 5, {3, 4}, &t1, &t2), 1);
  ExpectNear(t1, 3, 4);
  ExpectNear(t2, 3, 4);
  EXPECT_EQ(Conic2D::ConstructTangent({0, 0}, 5, {1, 1}, &t1, nullptr), 0);
  EXPECT_EQ(Conic2D::ConstructTangent({0, 0}, 5, {0, 0}, nullptr, nullptr), 0);
}

TEST(ConicCircles, CrossingTouchingAndCoinciding) {
  WKSPoint pts[2];
  // Radii 5 and 5 at distance 8: crossings at (4, +-3).
  IntersectResult r = Conic2D::Intersection({0, 0}, 5, {8, 0}, 5, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 2u);
  EXPECT_FALSE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 4, pts[0].Y > 0 ? 3 : -3);
  EXPECT_NEAR(pts[0].Y, -pts[1].Y, 1e-12);

  // External contact.
  r = Conic2D::Intersection({0, 0}, 2, {5, 0}, 3, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 2, 0);

  // Internal contact, either circle the larger.
  r = Conic2D::Intersection({0, 0}, 5, {2, 0}, 3, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 5, 0);
  r = Conic2D::Intersection({2, 0}, 3, {0, 0}, 5, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  ExpectNear(pts[0], 5, 0);

  // Apart, nested, concentric, coinciding.
  EXPECT_EQ(Conic2D::Intersection({0, 0}, 1, {5, 0}, 1, pts), 0u);
  EXPECT_EQ(Conic2D::Intersection({0, 0}, 5, {1, 0}, 1, pts), 0u);
  EXPECT_EQ(Conic2D::Intersection({0, 0}, 5, {0, 0}, 4, pts), 0u);
  r = Conic2D::Intersection({1, 1}, 2, {1, 1}, 2, pts);
  EXPECT_EQ(KOVA::IntersectCount(r), 0u);
  EXPECT_EQ(r & (KOVA::c_IntersectOverlap | KOVA::c_IntersectCollinear),
            KOVA::c_IntersectOverlap | KOVA::c_IntersectCollinear);
}

TEST(ConicCircles, NearTangentCrossingsMergeWithinTheTolerance) {
  WKSPoint pts[2];
  // Gap between the crossings about 2 * sqrt(2 * 1e-6) ~ 2.8e-3.
  double d = 2 - 1e-6;
  {
    XYTolerance tol(0.01);
    IntersectResult r = Conic2D::Intersection({0, 0}, 1, {d, 0}, 1, pts);
    ASSERT_EQ(KOVA::IntersectCount(r), 1u);
    // Within the tolerance of external contact: one point with its flag.
    EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
    ExpectNear(pts[0], d / 2, 0, 1e-9);
  }
  {
    XYTolerance tol(1e-7);
    IntersectResult r = Conic2D::Intersection({0, 0}, 1, {d, 0}, 1, pts);
    ASSERT_EQ(KOVA::IntersectCount(r), 2u);
    EXPECT_NEAR(std::fabs(pts[0].Y), std::sqrt(1 - d * d / 4), 1e-9);
  }
}

TEST(ConicCircleLine, ThroughTangentAndLimitedByExtension) {
  WKSPoint pts[2];
  double t[2];
  // Through the centre of a radius-2 circle, the line continued both ways.
  IntersectResult r = Conic2D::Intersection({0, 0}, 2, {-1, 0}, {1, 0}, 15, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 2u);
  EXPECT_NEAR(std::fabs(pts[0].X - pts[1].X), 4, 1e-12);
  EXPECT_NEAR(t[0] + t[1], 1, 1e-12);  // -0.5 and 1.5

  // The same segment alone reaches no crossing; extended past its end it reaches one.
  EXPECT_EQ(KOVA::IntersectCount(Conic2D::Intersection({0, 0}, 2, {-1, 0}, {1, 0}, 0, pts, t)), 0u);
  r = Conic2D::Intersection({0, 0}, 2, {-1, 0}, {1, 0}, 8, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  ExpectNear(pts[0], 2, 0);
  EXPECT_NEAR(t[0], 1.5, 1e-12);

  // A segment ending inside keeps the crossing within [0, 1].
  r = Conic2D::Intersection({0, 0}, 2, {-4, 0}, {0, 0}, 0, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  ExpectNear(pts[0], -2, 0);
  EXPECT_NEAR(t[0], 0.5, 1e-12);

  // Tangent line: one point with its flag; null outputs are allowed.
  r = Conic2D::Intersection({0, 0}, 1, {-3, 1}, {3, 1}, 0, pts, nullptr);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 0, 1);
  EXPECT_EQ(KOVA::IntersectCount(Conic2D::Intersection({0, 0}, 1, {-3, 1}, {3, 1}, 0, nullptr, nullptr)), 1u);
}

TEST(ConicCircleLine, CrossingsAtTheEndsAreTheEndsExactly) {
  XYTolerance tol(1e-6);
  WKSPoint pts[2];
  double t[2];
  WKSPoint a{-2 + 1e-9, 0}, b{2 - 1e-9, 0};
  IntersectResult r = Conic2D::Intersection({0, 0}, 2, a, b, 0, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 2u);
  for (int i = 0; i < 2; ++i) {
    bool atA = pts[i].X == a.X && pts[i].Y == a.Y && t[i] == 0;
    bool atB = pts[i].X == b.X && pts[i].Y == b.Y && t[i] == 1;
    EXPECT_TRUE(atA || atB) << i;
  }
}

struct RadiusCase {
  double (*f)(double, double);
  double a, b, expected;
};

TEST(ConicRadius, ClosedFormAnswers) {
  const double inf = INFINITY;
  const RadiusCase cases[] = {
      {Conic2D::RadiusFromArcAndChord, kPi / 2 * 4, 4, 2},    // half circle
      {Conic2D::RadiusFromArcAndChord, -kPi / 2 * 4, 4, -2},  // signs differ
      {Conic2D::RadiusFromArcAndChord, 3, 3, inf},
      {Conic2D::RadiusFromArcAndChord, 0, 0, 0},
      {Conic2D::RadiusFromArcAndChord, 2 * kPi, 0, 1},
      // Quarter circle of radius 1: arc pi/2, tangent length 1.
      {Conic2D::RadiusFromArcAndTangent, kPi / 2, 1, 1},
      {Conic2D::RadiusFromArcAndTangent, 4, 2, 0},
      // Quarter circle: chord sqrt(2), tangent 1.
      {Conic2D::RadiusFromChordAndTangent, std::sqrt(2.0), 1, 1},
      {Conic2D::ArcFromRadiusAndChordheight, 1, 1, kPi},
      {Conic2D::ChordheightFromRadiusAndChordSquared, 1, 4, 1},
  };
  for (const RadiusCase& c : cases) {
    double v = c.f(c.a, c.b);
    if (std::isinf(c.expected))
      EXPECT_EQ(v, c.expected);
    else
      EXPECT_NEAR(v, c.expected, 1e-7) << c.a << " " << c.b;
  }
  EXPECT_TRUE(std::isnan(Conic2D::RadiusFromArcAndChord(1, 2)));
}

TEST(ConicEqualDistance, FindsThePointAsFarFromBAsFromTheCircle) {
  XYTolerance tol(1e-9);
  WKSPoint x{};
  // Ray from (0,0) through b = (1,0); circle at (5,0) radius 1 is 3 from b. The point x on
  // the ray past b at distance s from b has s = 4 - s - 1 -> s = 1.5.
  ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {5, 0}, 1, true, x));
  ExpectNear(x, 2.5, 0, 1e-6);
  // Against the line x = 4: s = 3 - s -> s = 1.5 too.
  ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {4, -1}, {4, 1}, false, x));
  ExpectNear(x, 2.5, 0, 1e-6);
  // Not beyond: between a and b. Circle at (0, 0) radius 0.2 around a: distance to b = 1 - u,
  // to the circle u - 0.2 -> u = 0.6.
  ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1, 0}, false, {0, 0}, 0.2, true, x));
  ExpectNear(x, 0.6, 0, 1e-6);
  // b inside the circle, beyond: circle (1.5, 0) radius 1 around b; crossing at 2.5.
  ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {1.5, 0}, 1, false, x));
  EXPECT_GT(x.X, 1);
  EXPECT_NEAR(std::fabs(x.X - 1), std::fabs(std::hypot(x.X - 1.5, x.Y) - 1), 1e-6);
}

TEST(ConicEqualDistance, RefusesWithoutAToleranceOrWhenBIsWithinIt) {
  WKSPoint x{7, 7};
  {
    XYTolerance none(NAN);
    EXPECT_FALSE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {5, 0}, 1, true, x));
    EXPECT_TRUE(std::isnan(x.X));
    x = {7, 7};
    EXPECT_FALSE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {4, -1}, {4, 1}, false, x));
    EXPECT_TRUE(std::isnan(x.X));
  }
  XYTolerance tol(0.5);
  EXPECT_FALSE(Conic2D::EqualDistance({0, 0}, {0.4, 0}, true, {5, 0}, 1, true, x));
  // A circle that the ray never comes near enough: the doubling gives up.
  XYTolerance fine(1e-9);
  EXPECT_FALSE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {-500, 0}, 1, true, x));
}

TEST(ConicEqualDistance, EndsWhenTheToleranceIsFinerThanTheRayCanResolve) {
  // Tolerance over ray length far below the spacing of doubles near 1: the bisection has to
  // stop at adjacent parameters instead of spinning.
  for (double e : {1e-12, 0.0}) {
    XYTolerance tol(e);
    WKSPoint x{};
    ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1e6, 0}, true, {5e6, 0}, 1e6, true, x));
    ExpectNear(x, 2.5e6, 0, 1e-3);
    ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1e6, 0}, true, {4e6, -1}, {4e6, 1}, false, x));
    ExpectNear(x, 2.5e6, 0, 1e-3);
  }
}

TEST(ConicTangent, ZeroRadiusTouchesAtTheCentre) {
  WKSPoint t1{}, t2{};
  ASSERT_EQ(Conic2D::ConstructTangent({1, 2}, 0, {4, 6}, &t1, &t2), 1);
  ExpectNear(t1, 1, 2);
  ExpectNear(t2, 1, 2);
}

TEST(ConicCircles, NearTangentWithoutAThreadTolerance) {
  XYTolerance none(NAN);
  WKSPoint pts[2];
  // The fallback tolerance (r1 + r2) x 1e-10 = 2e-10.
  IntersectResult r = Conic2D::Intersection({0, 0}, 1, {2 + 1e-11, 0}, 1, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 1, 0, 1e-10);
  EXPECT_EQ(KOVA::IntersectCount(Conic2D::Intersection({0, 0}, 1, {2 + 1e-9, 0}, 1, pts)), 0u);
  // Just inside external contact by more than the tolerance: two crossings.
  r = Conic2D::Intersection({0, 0}, 1, {2 - 1e-8, 0}, 1, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 2u);
  EXPECT_NEAR(std::fabs(pts[0].Y), std::sqrt(1 - (2 - 1e-8) * (2 - 1e-8) / 4), 1e-12);
}

TEST(ConicCircles, NearInternalContactIsOnePointBetweenTheCircles) {
  XYTolerance tol(1e-3);
  WKSPoint pts[2];
  // Radius 3 inside radius 5, its far side 5e-4 past the larger circle: one point midway,
  // at (5 + 5.0005) / 2.
  IntersectResult r = Conic2D::Intersection({0, 0}, 5, {2.0005, 0}, 3, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 5.00025, 0, 1e-12);
  // The same with the circles swapped lands on the same point.
  r = Conic2D::Intersection({2.0005, 0}, 3, {0, 0}, 5, pts);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  ExpectNear(pts[0], 5.00025, 0, 1e-12);
  // Nested by more than the tolerance: nothing.
  EXPECT_EQ(KOVA::IntersectCount(Conic2D::Intersection({0, 0}, 5, {1.9, 0}, 3, pts)), 0u);
}

TEST(ConicCircleLine, DegenerateNearTangentAndExtendedBeforeTheStart) {
  WKSPoint pts[2];
  double t[2] = {-9, -9};
  // A line of no length: its point when it lies on the circle, else nothing.
  IntersectResult r = Conic2D::Intersection({0, 0}, 5, {3, 4}, {3, 4}, 0, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  ExpectNear(pts[0], 3, 4, 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(KOVA::IntersectCount(Conic2D::Intersection({0, 0}, 5, {1, 1}, {1, 1}, 15, pts, t)), 0u);

  // Extension bits 1-2 let the line go on before a: both crossings; without, only t >= 0.
  r = Conic2D::Intersection({0, 0}, 2, {1, 0}, {3, 0}, 0, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  ExpectNear(pts[0], 2, 0);
  EXPECT_NEAR(t[0], 0.5, 1e-12);
  for (unsigned long before : {1ul, 2ul, 3ul}) {
    r = Conic2D::Intersection({0, 0}, 2, {1, 0}, {3, 0}, before, pts, t);
    ASSERT_EQ(KOVA::IntersectCount(r), 2u) << before;
    EXPECT_NEAR(std::fmin(t[0], t[1]), -1.5, 1e-12);
    EXPECT_NEAR(std::fmax(t[0], t[1]), 0.5, 1e-12);
  }

  XYTolerance tol(1e-6);
  // A line passing just outside the circle within the tolerance touches it at the foot.
  r = Conic2D::Intersection({0, 0}, 1, {-3, 1 + 1e-7}, {3, 1 + 1e-7}, 0, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  ExpectNear(pts[0], 0, 1 + 1e-7, 1e-15);
  EXPECT_NEAR(t[0], 0.5, 1e-15);
  // A chord shorter than the tolerance is one point of contact too.
  r = Conic2D::Intersection({0, 0}, 1, {-3, 1 - 1e-13}, {3, 1 - 1e-13}, 0, pts, t);
  ASSERT_EQ(KOVA::IntersectCount(r), 1u);
  EXPECT_TRUE(KOVA::IntersectPointFlag(r, 0));
  // Just far enough outside: nothing.
  EXPECT_EQ(KOVA::IntersectCount(Conic2D::Intersection({0, 0}, 1, {-3, 1 + 1e-5}, {3, 1 + 1e-5}, 15, pts, t)), 0u);
}

TEST(ConicRadius, GeneralArcsAgainstClosedForms) {
  // A circle of radius r and half-angle x: arc 2rx, chord 2r sin x, tangent r tan x,
  // chord height r (1 - cos x).
  struct Arc {
    double r, x;
  } arcs[] = {{1, kPi / 3}, {2, kPi / 3}, {0.5, 0.1}, {1000, 1.2}, {3, 2.5}};
  for (const Arc& a : arcs) {
    double arc = 2 * a.r * a.x, chord = 2 * a.r * std::sin(a.x), tangent = a.r * std::tan(a.x);
    double height = a.r * (1 - std::cos(a.x));
    SCOPED_TRACE(::testing::Message() << "r " << a.r << " x " << a.x);
    double tol = 1e-7 * a.r / a.x;
    EXPECT_NEAR(Conic2D::RadiusFromArcAndChord(arc, chord), a.r, tol);
    EXPECT_NEAR(Conic2D::RadiusFromArcAndChord(arc, -chord), -a.r, tol);
    EXPECT_NEAR(Conic2D::RadiusFromArcAndChord(-arc, -chord), a.r, tol);
    if (a.x < kPi / 2) {
      EXPECT_NEAR(Conic2D::RadiusFromArcAndTangent(arc, tangent), a.r, tol);
      EXPECT_NEAR(Conic2D::RadiusFromArcAndTangent(-arc, tangent), -a.r, tol);
      EXPECT_NEAR(Conic2D::RadiusFromChordAndTangent(chord, tangent), a.r, 1e-9 * a.r);
      EXPECT_NEAR(Conic2D::RadiusFromChordAndTangent(chord, -tangent), -a.r, 1e-9 * a.r);
    }
    EXPECT_NEAR(Conic2D::ArcFromRadiusAndChordheight(a.r, height), arc, 1e-9 * arc);
    // From the chord alone the height is that of the smaller of the two arcs.
    EXPECT_NEAR(Conic2D::ChordheightFromRadiusAndChordSquared(a.r, chord * chord),
                a.r * (1 - std::fabs(std::cos(a.x))), 1e-9 * a.r);
  }
  // A chord too long for the tangent has no circle.
  EXPECT_TRUE(std::isnan(Conic2D::RadiusFromChordAndTangent(3, 1)));
}

TEST(ConicEqualDistance, LineFormsBeyondAndBetween) {
  XYTolerance tol(1e-9);
  WKSPoint x{};
  // A line at 45 degrees crossing the ray at 4: s - 1 = (4 - s) / sqrt 2.
  ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {3, -1}, {5, 1}, true, x));
  const double s = (1 + 4 / std::sqrt(2.0)) / (1 + 1 / std::sqrt(2.0));
  ExpectNear(x, s, 0, 1e-6);
  // Between a and b: the line x = -0.5 behind a, 1 - s = s + 0.5.
  ASSERT_TRUE(Conic2D::EqualDistance({0, 0}, {1, 0}, false, {-0.5, -1}, {-0.5, 1}, false, x));
  ExpectNear(x, 0.25, 0, 1e-6);
  // A line parallel to the ray and far off is never reached within the doublings.
  EXPECT_FALSE(Conic2D::EqualDistance({0, 0}, {1, 0}, true, {0, 500}, {1, 500}, false, x));
}

}  // namespace
