// The affine matrix: steps applied in call order, composition, the inverse and its failure, and
// the two point transforms with their rounding.
#include "kernel/AffineMatrix.h"

#include <gtest/gtest.h>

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

}  // namespace
