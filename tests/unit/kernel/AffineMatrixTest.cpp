// The affine matrix: steps applied in call order, composition, the inverse and its failure, and
// the two point transforms with their rounding.
#include "kernel/AffineMatrix.h"

#include <gtest/gtest.h>

#include "kernel/LeastSquares.h"

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using KOVA::AffineMatrix;

constexpr double kPi = 3.14159265358979323846;

WKSPoint Forward(const AffineMatrix& m, WKSPoint p) {
  double xy[2] = {p.X, p.Y};
  EXPECT_TRUE(m.TransformPoints(false, 1, xy, xy));
  return {xy[0], xy[1]};
}

WKSPoint Reverse(const AffineMatrix& m, WKSPoint p) {
  double xy[2] = {p.X, p.Y};
  EXPECT_TRUE(m.TransformPoints(true, 1, xy, xy));
  return {xy[0], xy[1]};
}

// A map built from steps against the same steps applied to the point one by one.
TEST(AffineMatrix, StepsApplyInCallOrder) {
  struct Case {
    const char* what;
    void (*build)(AffineMatrix&);
    WKSPoint in, out;
  } cases[] = {
      {"identity", [](AffineMatrix&) {}, {3, -4}, {3, -4}},
      {"move", [](AffineMatrix& m) { m.Move(1, 2); }, {3, -4}, {4, -2}},
      {"scale about the origin", [](AffineMatrix& m) { m.Scale(2, -3); }, {3, -4}, {6, 12}},
      {"quarter turn counter-clockwise", [](AffineMatrix& m) { m.Rotate(kPi / 2); }, {1, 0}, {0, 1}},
      {"move then rotate", [](AffineMatrix& m) { m.Move(1, 2); m.Rotate(kPi / 2); }, {1, 0}, {-2, 2}},
      {"rotate then move", [](AffineMatrix& m) { m.Rotate(kPi / 2); m.Move(1, 2); }, {1, 0}, {1, 3}},
      {"rotation about (2, 1)",
       [](AffineMatrix& m) { m.Move(-2, -1); m.Rotate(kPi / 2); m.Move(2, 1); }, {3, 1}, {2, 2}},
      {"scale about (2, 1)",
       [](AffineMatrix& m) { m.Move(-2, -1); m.Scale(3, 0.5); m.Move(2, 1); }, {3, 3}, {5, 2}},
      {"half turn about (1, 1)",
       [](AffineMatrix& m) { m.Move(-1, -1); m.Rotate(kPi); m.Move(1, 1); }, {0, 0}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix m;
    c.build(m);
    WKSPoint p = Forward(m, c.in);
    EXPECT_NEAR(p.X, c.out.X, 1e-12);
    EXPECT_NEAR(p.Y, c.out.Y, 1e-12);
    WKSPoint q = m.Transform(c.in);
    EXPECT_EQ(q.X, p.X);
    EXPECT_EQ(q.Y, p.Y);
    WKSPoint back = Reverse(m, c.out);
    EXPECT_NEAR(back.X, c.in.X, 1e-12);
    EXPECT_NEAR(back.Y, c.in.Y, 1e-12);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(m.At(r, 2), r == 2 ? 1.0 : 0.0) << r;
  }
}

// Pre- and post-multiplication put the other map before and after; a random composition
// followed by its inverse is the identity.
TEST(AffineMatrix, CompositionAndInverse) {
  AffineMatrix a, b, m;
  a.Move(5, 0);
  b.Scale(2, 2);
  m.Rotate(kPi / 2);
  m.PostMultiply(a);  // rotate, then move
  m.PreMultiply(b);   // scale, then rotate, then move
  WKSPoint p = Forward(m, {1, 0});  // (2, 0) -> (0, 2) -> (5, 2)
  EXPECT_NEAR(p.X, 5, 1e-12);
  EXPECT_NEAR(p.Y, 2, 1e-12);

  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int k = 0; k < 200; ++k) {
    AffineMatrix t;
    t.Move(u(random), u(random));
    t.Rotate(u(random));
    t.Scale(u(random), u(random));
    t.Move(u(random), u(random));
    ASSERT_TRUE(t.UpdateInverse());
    AffineMatrix inverse;
    double c[6];
    ASSERT_TRUE(t.QueryLinearCoefficients(true, c));
    inverse.SetLinearCoefficients(c);
    AffineMatrix product = t;
    product.PostMultiply(inverse);
    // The entries of the product are those of the identity up to the scale's conditioning.
    const double scale = std::fabs(t.Determinant()) + 1 / std::fabs(t.Determinant()) + 1;
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(product.At(r, col), r == col ? 1.0 : 0.0, 1e-9 * scale * scale) << k << " " << r << col;
  }
}

// The inverse is rebuilt after a change and fails only for a determinant of exactly 0, writing
// nothing then; NaN goes through.
TEST(AffineMatrix, InverseFollowsChangesAndFailsWithoutWriting) {
  AffineMatrix m;
  m.Move(1, 1);
  EXPECT_EQ(Reverse(m, {1, 1}).X, 0);
  m.Scale(2, 4);  // the inverse must not be the cached one
  WKSPoint p = Reverse(m, {2, 4});
  EXPECT_EQ(p.X, 0);
  EXPECT_EQ(p.Y, 0);

  AffineMatrix flat;
  flat.Scale(0, 1);
  EXPECT_EQ(flat.Determinant(), 0);
  EXPECT_FALSE(flat.UpdateInverse());
  double xy[4] = {1, 2, 3, 4};
  LONG ints[4] = {7, 7, 7, 7};
  double c[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(flat.TransformPoints(true, 2, xy, xy));
  EXPECT_FALSE(flat.TransformPoints(true, 2, xy, ints));
  EXPECT_FALSE(flat.QueryLinearCoefficients(true, c));
  EXPECT_EQ(xy[0], 1);
  EXPECT_EQ(xy[3], 4);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(c[0], 9);
  EXPECT_TRUE(flat.TransformPoints(false, 2, xy, xy));  // forward still works
  EXPECT_EQ(xy[0], 0);
  EXPECT_EQ(xy[1], 2);

  AffineMatrix nan;
  nan.Rotate(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(nan.UpdateInverse());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(nan.At(r, 2), r == 2 ? 1.0 : 0.0) << "third column stays";
  WKSPoint q = nan.Transform({1, 1});
  EXPECT_TRUE(std::isnan(q.X) && std::isnan(q.Y));

  // Counts of zero or below touch nothing.
  double untouched[2] = {5, 6};
  EXPECT_TRUE(m.TransformPoints(false, 0, untouched, untouched));
  EXPECT_TRUE(m.TransformPoints(false, -3, untouched, untouched));
  EXPECT_EQ(untouched[0], 5);
}

TEST(AffineMatrix, CoefficientsRoundTrip) {
  AffineMatrix m;
  const double c[6] = {2, 3, 5, 7, 11, 13};  // x' = 2x + 3y + 5, y' = 7x + 11y + 13
  m.SetLinearCoefficients(c);
  WKSPoint p = m.Transform({1, 10});
  EXPECT_EQ(p.X, 37);
  EXPECT_EQ(p.Y, 130);
  double out[6];
  ASSERT_TRUE(m.QueryLinearCoefficients(false, out));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], c[i]) << i;
  m.Reset();
  EXPECT_EQ(m.Transform({1, 10}).Y, 10);
}

// Transforming in place gives what two arrays give.
TEST(AffineMatrix, InPlaceEqualsSeparateArrays) {
  AffineMatrix m;
  m.Rotate(0.7);
  m.Scale(1.5, -2);
  m.Move(3, 4);
  std::vector<double> in = {1, 2, -3, 4, 0.5, -0.25, 1e6, -1e-6};
  std::vector<double> out(in.size());
  std::vector<double> place = in;
  for (bool reverse : {false, true}) {
    ASSERT_TRUE(m.TransformPoints(reverse, 4, in.data(), out.data()));
    ASSERT_TRUE(m.TransformPoints(reverse, 4, place.data(), place.data()));
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(place[i], out[i]) << reverse << " " << i;
    place = in;
  }
}

// Device coordinates: half away from zero, saturating, NaN 0.
TEST(AffineMatrix, DeviceRounding) {
  struct Case {
    double v;
    LONG expected;
  } cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {0.5, 1},
      {-0.5, -1},
      {0.4, 0},
      {-0.4, 0},
      {1.49, 1},
      {-1.51, -2},
      {0.49999999999999994, 0},  // adding 0.5 first would round this up to 1
      {-0.49999999999999994, 0},
      {2147483646.5, INT32_MAX},
      {1e12, INT32_MAX},
      {-2147483648.4, INT32_MIN},
      {-1e300, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MAX},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  AffineMatrix identity;
  for (const Case& c : cases) {
    double in[2] = {c.v, 0};
    LONG out[2] = {99, 99};
    ASSERT_TRUE(identity.TransformPoints(false, 1, in, out));
    EXPECT_EQ(out[0], c.expected) << c.v;
    EXPECT_EQ(AffineMatrix::RoundToDevice(c.v), c.expected) << c.v;
  }
  // The rounding applies to the transformed value, in either direction.
  AffineMatrix half;
  half.Scale(0.5, 0.5);
  double in[4] = {5, -5, 3, -1};
  LONG out[4];
  ASSERT_TRUE(half.TransformPoints(false, 2, in, out));
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], -3);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(out[3], -1);
  ASSERT_TRUE(half.TransformPoints(true, 2, in, out));
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[3], -2);
}

// A similarity of rotation, uniform scale and shift recovered from two exact pairs, from many
// exact pairs (more than the stack holds) and from many noisy ones, far from the origin too.
TEST(AffineMatrix, ConformalFitRecoversASimilarity) {
  using Status = AffineMatrix::FitStatus;
  struct Case {
    const char* what;
    double angle, scale, dx, dy;
    WKSPoint centre;  // where the sources lie
    double spread;
    int n;
    double noise;
  } cases[] = {
      {"two pairs", 0.7, 2.5, 10, -20, {0, 0}, 5, 2, 0},
      {"two pairs far off", -2.1, 0.001, 3e6, 4e6, {5e6, -7e6}, 100, 2, 0},
      {"many exact pairs", 1.2, 3, -5, 5, {1, 2}, 10, 40, 0},
      {"many noisy pairs", -0.4, 1.5, 100, 200, {-50, 30}, 20, 200, 1e-3},
      {"a tiny spread", 0.5, 1e3, 0, 0, {0, 0}, 1e-200, 5, 0},
      {"a huge spread", 0.5, 1e-3, 1, 1, {0, 0}, 1e200, 5, 0},
      {"a mirror-free half turn", kPi, 1, 0, 0, {0, 0}, 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix truth;
    truth.Rotate(c.angle);
    truth.Scale(c.scale, c.scale);
    truth.Move(c.dx, c.dy);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<WKSPoint> from, to;
    for (int i = 0; i < c.n; ++i) {
      WKSPoint p{c.centre.X + c.spread * u(random), c.centre.Y + c.spread * u(random)};
      WKSPoint q = truth.Transform(p);
      from.push_back(p);
      to.push_back({q.X + c.noise * u(random), q.Y + c.noise * u(random)});
    }
    AffineMatrix m;
    ASSERT_EQ(m.DefineConformalFromControlPointsEx(c.n, from.data(), to.data()), Status::Fitted);
    // The targets carry their noise and their own rounding; the linear part sees it over the
    // spread of the sources, the shift that again over the sources' distance from the origin.
    const double size = c.scale * (c.spread + std::fabs(c.centre.X) + std::fabs(c.centre.Y)) + std::fabs(c.dx) +
                        std::fabs(c.dy);
    const double linear = 10 * (c.noise + 1e-15 * size) / c.spread;
    const double shift = linear * (c.spread + std::fabs(c.centre.X) + std::fabs(c.centre.Y)) + 1e-14 * size;
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 2; ++col)
        EXPECT_NEAR(m.At(r, col), truth.At(r, col), r == 2 ? shift : linear) << r << col;
    EXPECT_EQ(m.At(0, 0), m.At(1, 1));
    EXPECT_EQ(m.At(0, 1), -m.At(1, 0));
    const double rms = m.Residuals(false, c.n, from.data(), to.data(), nullptr);
    EXPECT_LE(rms, c.noise + 1e-9 * size);
    // The least-squares fit leaves no more residual than the map the targets came from.
    if (c.noise > 0) {
      EXPECT_LE(rms, truth.Residuals(false, c.n, from.data(), to.data(), nullptr));
    }
  }
}

// Two pairs (0, 0) -> (10, 10), (1, 0) -> (10, 12): a scale by 2, a quarter turn and a move by
// (10, 10), both ways exact. Targets that are a uniform scale of the sources about the first
// pair, or the sources themselves, give that scale exactly; the arrays are only read.
TEST(AffineMatrix, ConformalFitExactCases) {
  using Status = AffineMatrix::FitStatus;
  AffineMatrix m;
  const WKSPoint from[2] = {{0, 0}, {1, 0}}, to[2] = {{10, 10}, {10, 12}};
  ASSERT_EQ(m.DefineConformalFromControlPointsEx(2, from, to), Status::Fitted);
  EXPECT_NEAR(m.At(0, 0), 0, 1e-15);
  EXPECT_NEAR(m.At(0, 1), 2, 1e-15);
  EXPECT_NEAR(m.At(2, 0), 10, 1e-14);
  EXPECT_NEAR(m.At(2, 1), 10, 1e-14);
  double residuals[2] = {-1, -1};
  EXPECT_NEAR(m.Residuals(false, 2, from, to, residuals), 0, 1e-14);
  EXPECT_NEAR(residuals[1], 0, 1e-14);
  EXPECT_NEAR(m.Residuals(true, 2, from, to, residuals), 0, 1e-14);
  EXPECT_NEAR(residuals[0], 0, 1e-14);

  WKSPoint same[3] = {{1e8 + 0.1, 3}, {-7, 1e-20}, {0.3, 0.7}};
  const WKSPoint copy[3] = {same[0], same[1], same[2]};
  m.Move(5, 5);
  ASSERT_EQ(m.DefineConformalFromControlPointsEx(3, same, same), Status::Fitted);
  const double identity[6] = {1, 0, 0, 0, 1, 0};
  double c[6];
  ASSERT_TRUE(m.QueryLinearCoefficients(false, c));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], identity[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(same[i].X == copy[i].X && same[i].Y == copy[i].Y) << i;

  const WKSPoint src[3] = {{1, 1}, {2, 3}, {-1, 4}};
  WKSPoint dst[3];
  for (int i = 0; i < 3; ++i) dst[i] = {3 * src[i].X + 5, 3 * src[i].Y + 5};
  ASSERT_EQ(m.DefineConformalFromControlPointsEx(3, src, dst), Status::Fitted);
  ASSERT_TRUE(m.QueryLinearCoefficients(false, c));
  const double scaled[6] = {3, 0, 5, 0, 3, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], scaled[i]) << i;

  // Targets all at one point: the map onto it, which has no inverse.
  const WKSPoint point[2] = {{4, 4}, {4, 4}};
  ASSERT_EQ(m.DefineConformalFromControlPointsEx(2, src, point), Status::Fitted);
  EXPECT_EQ(m.Determinant(), 0);
  WKSPoint image = m.Transform({100, -100});
  EXPECT_NEAR(image.X, 4, 1e-12);
  EXPECT_NEAR(image.Y, 4, 1e-12);
  EXPECT_TRUE(std::isnan(m.Residuals(true, 2, src, point, nullptr)));
}

// Inputs that cannot determine a similarity are refused and leave the matrix as it was.
TEST(AffineMatrix, ConformalFitRefusalsLeaveTheMatrix) {
  using Status = AffineMatrix::FitStatus;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const WKSPoint good[3] = {{0, 0}, {1, 0}, {0, 1}};
  struct Case {
    const char* what;
    LONG n;
    std::vector<WKSPoint> from, to;
    Status expected;
  } cases[] = {
      {"one pair", 1, {{0, 0}}, {{1, 1}}, Status::TooFewPoints},
      {"no pairs", 0, {}, {}, Status::TooFewPoints},
      {"a negative count", -2, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, Status::TooFewPoints},
      {"coincident sources", 2, {{3, 3}, {3, 3}}, {{0, 0}, {1, 0}}, Status::Degenerate},
      {"coincident sources and targets", 3, {{3, 3}, {3, 3}, {3, 3}}, {{1, 1}, {1, 1}, {1, 1}}, Status::Degenerate},
      {"a NaN source", 3, {{0, 0}, {nan, 0}, {0, 1}}, {good[0], good[1], good[2]}, Status::NotFinite},
      {"a NaN target past the first", 3, {good[0], good[1], good[2]}, {{0, 0}, {1, 0}, {0, nan}}, Status::NotFinite},
      {"an infinite target", 2, {{0, 0}, {1, 0}}, {{inf, 0}, {1, 0}}, Status::NotFinite},
      {"a fit that overflows", 2, {{0, 0}, {1e-150, 0}}, {{0, 0}, {0, 1e300}}, Status::NotFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix m;
    m.Rotate(0.3);
    m.Move(1, 2);
    const AffineMatrix before = m;
    EXPECT_EQ(m.DefineConformalFromControlPointsEx(c.n, c.from.data(), c.to.data()), c.expected);
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) EXPECT_EQ(m.At(r, col), before.At(r, col)) << r << col;
  }
  AffineMatrix m;
  EXPECT_EQ(m.DefineConformalFromControlPointsEx(3, nullptr, good), Status::TooFewPoints);
  EXPECT_EQ(m.DefineConformalFromControlPointsEx(3, good, nullptr), Status::TooFewPoints);
}

// The affine fit: three pairs give the map through them exactly (shears and mirrors too, far
// from the origin as well), more pairs the least-squares one; what cannot fix it is refused.
TEST(AffineMatrix, AffineFitThroughControlPoints) {
  using Status = AffineMatrix::FitStatus;
  struct Case {
    const char* what;
    double c[6];  // x' = c0 x + c1 y + c2, y' = c3 x + c4 y + c5
    WKSPoint origin;
  } cases[] = {
      {"a shear", {1, 0.7, 3, 0, 1, -2}, {0, 0}},
      {"a mirror with scale", {-2, 0, 5, 0, 0.5, 1}, {10, -4}},
      {"a general map far away", {0.3, -1.2, 7, 2.5, 0.4, -9}, {1e6, 2e6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AffineMatrix truth;
    truth.SetLinearCoefficients(c.c);
    std::vector<WKSPoint> from, to;
    for (WKSPoint d : {WKSPoint{0, 0}, WKSPoint{3, 1}, WKSPoint{-1, 4}, WKSPoint{2, -2}, WKSPoint{5, 5}}) {
      from.push_back({c.origin.X + d.X, c.origin.Y + d.Y});
      to.push_back(truth.Transform(from.back()));
    }
    for (LONG n : {3, 5}) {
      AffineMatrix m;
      ASSERT_EQ(m.DefineFromControlPointsEx(n, from.data(), to.data()), Status::Fitted) << n;
      double got[6];
      ASSERT_TRUE(m.QueryLinearCoefficients(false, got));
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c.c[i], 1e-9 * (1 + std::fabs(c.origin.X) + std::fabs(c.origin.Y))) << n << i;
      EXPECT_LT(m.Residuals(false, n, from.data(), to.data(), nullptr), 1e-9) << n;
    }
  }
  // Four pairs that no affine map carries: the least-squares answer, residuals balanced.
  const WKSPoint square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const WKSPoint bent[4] = {{0, 0}, {1, 0}, {1.2, 1.2}, {0, 1}};
  AffineMatrix m;
  ASSERT_EQ(m.DefineFromControlPointsEx(4, square, bent), Status::Fitted);
  double residuals[4];
  m.Residuals(false, 4, square, bent, residuals);
  for (double r : residuals) EXPECT_NEAR(r, residuals[0], 1e-12);
  EXPECT_GT(residuals[0], 0);

  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const WKSPoint line[3] = {{0, 0}, {1, 1}, {3, 3}};
  const WKSPoint same[3] = {{2, 2}, {2, 2}, {2, 2}};
  const WKSPoint withNaN[3] = {{0, 0}, {1, 0}, {nan, 1}};
  struct Refusal {
    const char* what;
    LONG n;
    const WKSPoint* from;
    const WKSPoint* to;
    Status expected;
  } refusals[] = {
      {"two pairs", 2, square, bent, Status::TooFewPoints},
      {"no sources", 3, nullptr, bent, Status::TooFewPoints},
      {"collinear sources", 3, line, bent, Status::Degenerate},
      {"coincident sources", 3, same, bent, Status::Degenerate},
      {"a NaN source", 3, withNaN, bent, Status::NotFinite},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    AffineMatrix kept;
    kept.Rotate(0.3);
    const AffineMatrix before = kept;
    EXPECT_EQ(kept.DefineFromControlPointsEx(r.n, r.from, r.to), r.expected);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) EXPECT_EQ(kept.At(row, col), before.At(row, col));
  }
}

// The solver behind the fits: partial pivoting through a zero leading entry, several
// right-hand sides on one decomposition, and singular or non-finite systems refused.
TEST(AffineMatrix, LinearSystemSolves) {
  KOVA::LinearSystem system;
  const double a[9] = {0, 2, 1, 1, 1, 1, 2, 1, 0};  // x = (1, 2, 3): b = (7, 6, 4)
  ASSERT_TRUE(system.Decompose(3, a));
  double b[3] = {7, 6, 4};
  system.Solve(b);
  EXPECT_NEAR(b[0], 1, 1e-14);
  EXPECT_NEAR(b[1], 2, 1e-14);
  EXPECT_NEAR(b[2], 3, 1e-14);
  double e[3] = {2, 1, 1};  // the first column: x = (0, 1, 0)
  system.Solve(e);
  EXPECT_NEAR(e[0], 0, 1e-15);
  EXPECT_NEAR(e[1], 1, 1e-15);
  EXPECT_NEAR(e[2], 0, 1e-15);
  // Entries of very different sizes, as normal equations of far-off points have them.
  const double wide[4] = {1e14, 1e7, 1e7, 2};
  ASSERT_TRUE(system.Decompose(2, wide));
  double w[2] = {1e14 + 1e7, 1e7 + 2};  // x = (1, 1)
  system.Solve(w);
  EXPECT_NEAR(w[0], 1, 1e-9);
  EXPECT_NEAR(w[1], 1, 1e-9);

  const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
  const double nearly[4] = {1, 1, 1, 1 + 1e-16};
  const double withNaN[4] = {1, 0, 0, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_FALSE(system.Decompose(3, singular));
  EXPECT_FALSE(system.Decompose(2, nearly));
  EXPECT_FALSE(system.Decompose(2, withNaN));
  EXPECT_FALSE(system.Decompose(0, a));
  EXPECT_FALSE(system.Decompose(KOVA::LinearSystem::c_MaxOrder + 1, a));
}

}  // namespace
