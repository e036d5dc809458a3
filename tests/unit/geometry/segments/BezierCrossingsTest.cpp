// The Bezier curve's chord deviation, crossing count and envelope crossings against
// independent answers: the farthest point of a curve piece from a chord by dense sampling of
// the Bernstein form written out term by term.
#include <gtest/gtest.h>

#include <cmath>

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
