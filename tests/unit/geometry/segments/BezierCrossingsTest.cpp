// The Bezier curve's chord deviation, crossing count and envelope crossings against
// independent answers: the farthest point of a curve piece from a chord by dense sampling of
// the Bernstein form written out term by term.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/segments/BezierCurve.h"
#include "kernel/Vector.h"

using KOVA::BezierCurve;

namespace {

struct Curve4 {
  WKSPoint p[4];
};

WKSPoint At(const Curve4& c, double u) {
  const double s = 1 - u;
  const double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
  return {b0 * c.p[0].X + b1 * c.p[1].X + b2 * c.p[2].X + b3 * c.p[3].X,
          b0 * c.p[0].Y + b1 * c.p[1].Y + b2 * c.p[2].Y + b3 * c.p[3].Y};
}

// Euclidean distance from p to the segment a-b.
double ToChord(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2 : 0;
  t = std::fmin(1.0, std::fmax(0.0, t));
  return std::hypot(p.X - a.X - t * dx, p.Y - a.Y - t * dy);
}

struct HeldCurve {
  BezierCurve* curve;
  explicit HeldCurve(const Curve4& c) : curve(new BezierCurve(static_cast<ISpatialReference*>(nullptr))) {
    curve->Value().PutCoords(4, c.p);
  }
  HeldCurve() : curve(new BezierCurve(static_cast<ISpatialReference*>(nullptr))) {}
  HeldCurve(const HeldCurve&) = delete;
  HeldCurve& operator=(const HeldCurve&) = delete;
  ~HeldCurve() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
};

const Curve4 c_Arch{{{0, 0}, {1, 3}, {3, 3}, {4, 0}}};
const Curve4 c_SShape{{{0, 0}, {1, 1}, {2, -2}, {3, 0}}};
const Curve4 c_Loop{{{0, 0}, {10, 10}, {-9, 10}, {1, 0}}};
const Curve4 c_Hook{{{0, 0}, {6, 0}, {6, 4}, {1, 3}}};
const Curve4 c_Closed{{{0, 0}, {0, 5}, {5, 5}, {0, 0}}};

}  // namespace

// The farthest point of a range of the curve from a chord, for generalization: the largest
// distance, at the curve parameter where it occurs, against a dense sampling of the range.
TEST(BezierCrossingsTest, MaxDistanceFromLineFindsTheFarthestPointOfTheRange) {
  struct Case {
    const char* name;
    Curve4 curve;
    double u0, u1;
    bool chordThroughEnds;  // else the chord from (-1, -1) to (5, 0.5)
  } cases[] = {
      {"arch", c_Arch, 0, 1, true},       {"arch, part", c_Arch, 0.2, 0.7, true},
      {"S", c_SShape, 0, 1, true},        {"S, part", c_SShape, 0.1, 0.9, true},
      {"loop", c_Loop, 0, 1, true},       {"loop, part", c_Loop, 0.3, 0.95, true},
      {"hook", c_Hook, 0, 1, true},       {"closed", c_Closed, 0, 1, true},
      {"arch, other chord", c_Arch, 0, 1, false}, {"S, other chord", c_SShape, 0, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HeldCurve curve(k.curve);
    WKSPoint a = At(k.curve, k.u0), b = At(k.curve, k.u1);
    if (!k.chordThroughEnds) a = {-1, -1}, b = {5, 0.5};
    double expected = 0;
    constexpr int n = 200000;
    for (int i = 0; i <= n; ++i)
      expected = std::fmax(expected, ToChord(At(k.curve, k.u0 + (k.u1 - k.u0) * i / n), a, b));
    double maxDistance = -1, u = -1;
    WKSPoint far{NAN, NAN};
    ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, 0, k.u0, k.u1, &maxDistance, &u, &far), S_OK);
    EXPECT_NEAR(maxDistance, expected, 1e-7);
    EXPECT_GE(u, k.u0 - 1e-12);
    EXPECT_LE(u, k.u1 + 1e-12);
    const WKSPoint at = At(k.curve, u);
    EXPECT_NEAR(far.X, at.X, 1e-9);
    EXPECT_NEAR(far.Y, at.Y, 1e-9);
    EXPECT_NEAR(ToChord(far, a, b), maxDistance, 1e-9);
  }
}

TEST(BezierCrossingsTest, MaxDistanceFromLineHonoursTheThresholdAndSinglePoints) {
  HeldCurve curve(c_Arch);
  WKSPoint a{0, 0}, b{4, 0};
  double d = -1, u = -1;
  WKSPoint far{NAN, NAN};
  // The symmetric arch's apex, where the tangent is parallel to the chord.
  ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, 0, 0, 1, &d, &u, &far), S_OK);
  EXPECT_NEAR(u, 0.5, 1e-12);
  EXPECT_NEAR(d, 2.25, 1e-12);
  EXPECT_NEAR(far.X, 2, 1e-12);

  // Nothing beyond the threshold: 0, and the parameter untouched.
  u = -7;
  ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, 2.25 + 1e-9, 0, 1, &d, &u, &far), S_OK);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(u, -7);

  // One parameter: that point's distance, or 0 at or below the threshold.
  ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, 0, 0.25, 0.25, &d, &u, &far), S_OK);
  EXPECT_NEAR(d, At(c_Arch, 0.25).Y, 1e-12);
  EXPECT_EQ(u, 0.25);
  ASSERT_EQ(curve->MaxDistanceFromLine(&a, &b, 5, 0.25, 0.25, &d, &u, &far), S_OK);
  EXPECT_EQ(d, 0);

  EXPECT_EQ(curve->MaxDistanceFromLine(nullptr, &b, 0, 0, 1, &d, &u, &far), E_POINTER);
  EXPECT_EQ(curve->MaxDistanceFromLine(&a, &b, 0, 0, 1, nullptr, &u, &far), E_POINTER);
  HeldCurve empty;
  d = -1;
  EXPECT_EQ(empty->MaxDistanceFromLine(&a, &b, 0, 0, 1, &d, &u, &far), S_OK);
  EXPECT_EQ(d, 0);
}

// A ring of four curves bulging outwards, with horizontal tangents at the top's apex and the
// bottom's lowest point and the rays of some probes through the corners: the counts of its
// curves sum to the parity of containment, which the half-open crossing rule gives on the
// densely sampled ring.
TEST(BezierCrossingsTest, HorizontalCountsOfARingHaveTheParityOfContainment) {
  const Curve4 ring[4] = {{{{0, 0}, {-1, 1}, {-1, 3}, {0, 4}}},
                          {{{0, 4}, {1, 5}, {3, 5}, {4, 4}}},
                          {{{4, 4}, {5, 3}, {5, 1}, {4, 0}}},
                          {{{4, 0}, {3, -1}, {1, -1}, {0, 0}}}};
  std::vector<WKSPoint> dense;
  for (const Curve4& c : ring)
    for (int i = 0; i < 20000; ++i) dense.push_back(At(c, i / 20000.0));
  auto inside = [&](const WKSPoint& p) {
    bool in = false;
    for (size_t i = 0, j = dense.size() - 1; i < dense.size(); j = i++) {
      const WKSPoint& a = dense[i];
      const WKSPoint& b = dense[j];
      if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) in = !in;
    }
    return in;
  };
  HeldCurve curves[4] = {HeldCurve(ring[0]), HeldCurve(ring[1]), HeldCurve(ring[2]), HeldCurve(ring[3])};
  int tested = 0;
  for (double x : {-2.0, -0.5, 0.5, 1.0, 2.5, 3.9, 4.5, 6.0})
    for (double y : {-1.0, -0.75, -0.3, 0.0, 1.0, 2.0, 4.0, 4.2, 4.75, 5.0}) {
      WKSPoint p{x, y};
      LONG sum = 0;
      bool on = false;
      for (const HeldCurve& c : curves) {
        LONG count = -1;
        VARIANT_BOOL onCurve = VARIANT_TRUE;
        ASSERT_EQ(c->HorizontalIntersectionCount(&p, &onCurve, &count), S_OK);
        EXPECT_GE(count, 0);
        sum += count;
        on = on || onCurve;
      }
      EXPECT_FALSE(on) << x << "," << y;
      EXPECT_EQ(sum % 2 == 1, inside(p)) << x << "," << y << " sum " << sum;
      ++tested;
    }
  EXPECT_EQ(tested, 80);
  // The ray from left of the apex only touches the top: no crossing there.
  WKSPoint below{-3, 4.75};
  LONG count = -1;
  ASSERT_EQ(curves[1]->HorizontalIntersectionCount(&below, nullptr, &count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST(BezierCrossingsTest, HorizontalCountAtEndsOnTheCurveAndOfPointCurves) {
  // Leaving the ray's line upwards from the start counts; downwards it does not. Arriving at
  // the end from above counts; from below it does not.
  struct Case {
    const char* name;
    Curve4 curve;
    LONG count;
  } cases[] = {
      {"leaves upwards", {{{1, 0}, {2, 1}, {3, 1}, {4, 2}}}, 1},
      {"leaves downwards", {{{1, 0}, {2, -1}, {3, -1}, {4, -2}}}, 0},
      {"arrives from above", {{{4, 2}, {3, 1}, {2, 1}, {1, 0}}}, 1},
      {"arrives from below", {{{4, -2}, {3, -1}, {2, -1}, {1, 0}}}, 0},
      {"crosses an inflection lying flat", {{{1, -1}, {2, 1}, {3, -1}, {4, 1}}}, 1},
  };
  for (const Case& k : cases) {
    HeldCurve curve(k.curve);
    WKSPoint p{0, 0};
    LONG count = -1;
    VARIANT_BOOL on = VARIANT_TRUE;
    ASSERT_EQ(curve->HorizontalIntersectionCount(&p, &on, &count), S_OK);
    EXPECT_EQ(count, k.count) << k.name;
    EXPECT_EQ(on, VARIANT_FALSE) << k.name;
  }
  // A point on the curve.
  HeldCurve arch(c_Arch);
  WKSPoint apex{2, 2.25};
  LONG count = -1;
  VARIANT_BOOL on = VARIANT_FALSE;
  ASSERT_EQ(arch->HorizontalIntersectionCount(&apex, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  // Point curves: on it only at its exact point, never a crossing.
  HeldCurve point(Curve4{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}});
  WKSPoint at{1, 1}, next{1 + 1e-12, 1};
  ASSERT_EQ(point->HorizontalIntersectionCount(&at, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(point->HorizontalIntersectionCount(&next, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_FALSE);
  EXPECT_EQ(point->HorizontalIntersectionCount(nullptr, &on, &count), E_POINTER);
  EXPECT_EQ(point->HorizontalIntersectionCount(&at, &on, nullptr), E_POINTER);
  HeldCurve empty;
  count = -1;
  EXPECT_EQ(empty->HorizontalIntersectionCount(&at, &on, &count), S_OK);
  EXPECT_EQ(count, 0);
}
