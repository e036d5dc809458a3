// Normals under linear maps: a surface spanned by tangents u and v has, after the map A, the
// tangents Au and Av, so its turned normal must be perpendicular to both and keep the side
// the surface faced (the inverse transpose), including for maps that mirror or flatten.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry3d/multipatch/MultiPatchTransform.h"

namespace {

using KOVA::MultiPatchFormat::LinearPart;
using KOVA::MultiPatchFormat::TurnNormals;

struct V {
  double x, y, z;
};
V Apply(const LinearPart& l, V v) {
  return {l.a[0][0] * v.x + l.a[0][1] * v.y + l.a[0][2] * v.z, l.a[1][0] * v.x + l.a[1][1] * v.y + l.a[1][2] * v.z,
          l.a[2][0] * v.x + l.a[2][1] * v.y + l.a[2][2] * v.z};
}
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Det(const LinearPart& l) {
  return Dot({l.a[0][0], l.a[1][0], l.a[2][0]}, Cross({l.a[0][1], l.a[1][1], l.a[2][1]}, {l.a[0][2], l.a[1][2], l.a[2][2]}));
}

TEST(MultiPatchTransformTest, NormalsStayPerpendicularToTurnedTangents) {
  struct Case {
    const char* what;
    LinearPart map;
  };
  const Case cases[] = {
      {"identity", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"non-uniform scale", {{{2, 0, 0}, {0, 0.5, 0}, {0, 0, 7}}}},
      {"shear", {{{1, 3, 0}, {0, 1, 0}, {0, -2, 1}}}},
      {"mirror", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      {"general", {{{0.3, -1.2, 2.0}, {1.5, 0.4, -0.7}, {-0.2, 0.9, 1.1}}}},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<double> d(-1, 1);
  for (const Case& c : cases) {
    for (int trial = 0; trial < 20; ++trial) {
      const V u{d(random), d(random), d(random)}, v{d(random), d(random), d(random)};
      const V n = Cross(u, v);
      double normal[3] = {n.x, n.y, n.z};
      TurnNormals(c.map, 1, normal);
      const V t{normal[0], normal[1], normal[2]};
      EXPECT_NEAR(Dot(t, t), 1, 1e-12) << c.what;
      const V au = Apply(c.map, u), av = Apply(c.map, v);
      EXPECT_NEAR(Dot(t, au), 0, 1e-12 * std::sqrt(Dot(au, au))) << c.what;
      EXPECT_NEAR(Dot(t, av), 0, 1e-12 * std::sqrt(Dot(av, av))) << c.what;
      // The side a point p = n in front of the surface lies on stays the side the normal faces.
      EXPECT_GT(Dot(t, Apply(c.map, n)), 0) << c.what;
    }
    EXPECT_NE(Det(c.map), 0) << c.what;
  }
}

TEST(MultiPatchTransformTest, FlatteningAndDegenerateResults) {
  // Flattening Z: every surface becomes horizontal, its normal vertical on the side it faced.
  const LinearPart flat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
  double normals[] = {0.6, 0, 0.8, 0, -0.6, -0.8};
  TurnNormals(flat, 2, normals);
  EXPECT_NEAR(normals[0], 0, 1e-15);
  EXPECT_NEAR(normals[2], 1, 1e-15);
  EXPECT_NEAR(normals[5], -1, 1e-15);
  // A vertical surface flattened has no normal left: it stays as it was.
  double vertical[] = {1, 0, 0};
  TurnNormals(flat, 1, vertical);
  EXPECT_EQ(vertical[0], 1);
  EXPECT_EQ(vertical[2], 0);
  // A zero normal stays zero.
  const LinearPart scale{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  double zero[] = {0, 0, 0};
  TurnNormals(scale, 1, zero);
  EXPECT_EQ(zero[0], 0);
  EXPECT_EQ(zero[1], 0);
  EXPECT_EQ(zero[2], 0);
}

}  // namespace
