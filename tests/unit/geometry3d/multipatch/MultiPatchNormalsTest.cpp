// Normals computed from a multipatch's parts: closed forms whose normals are known (a box's
// faces, a flat strip and fan, a ring group with its hole), and the points whose triangle has
// no area.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/multipatch/MultiPatchNormals.h"

namespace {

using namespace KOVA::MultiPatchFormat;

struct P3 {
  double x, y, z;
};
struct N3 {
  float x, y, z;
};

struct Arrays {
  std::vector<WKSPoint> xy;
  std::vector<double> zs;
  explicit Arrays(const std::vector<P3>& points) {
    for (const P3& p : points) {
      xy.push_back({p.x, p.y});
      zs.push_back(p.z);
    }
  }
};

// One part's normals, with a guard after the last one that must stay as it was.
std::vector<N3> PartNormals(int32_t kind, const std::vector<P3>& points) {
  Arrays a(points);
  std::vector<float> out(3 * points.size() + 3, 7.0f);
  ComputeNormals(kind, static_cast<int32_t>(points.size()), a.xy.data(), a.zs.data(), out.data());
  for (size_t k = 3 * points.size(); k < out.size(); ++k) EXPECT_EQ(out[k], 7.0f) << "written past the part";
  std::vector<N3> n(points.size());
  for (size_t i = 0; i < n.size(); ++i) n[i] = {out[3 * i], out[3 * i + 1], out[3 * i + 2]};
  return n;
}

void ExpectNormal(const N3& got, const N3& want, const char* what, size_t i) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what << " vertex " << i;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what << " vertex " << i;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what << " vertex " << i;
}

constexpr N3 c_up{0, 0, 1}, c_down{0, 0, -1};

TEST(MultiPatchNormalsTest, PartsOfKnownShapeGetTheirFaceNormals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float s = static_cast<float>(std::sqrt(0.5));
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<P3> points;
    std::vector<N3> want;
  };
  const Case cases[] = {
      // Every second triangle of a strip runs the other way round: a flat strip faces one side.
      {"flat strip", c_triangleStrip, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}},
       {c_down, c_down, c_down, c_down, c_down}},
      // Folded along the second edge: vertex i takes triangle i, the last two the last one.
      {"folded strip", c_triangleStrip, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
       {c_up, {-s, -s, 0}, {-s, -s, 0}, {-s, -s, 0}}},
      // Around the apex, counter-clockwise: up; vertex i takes (0, i, i+1).
      {"flat fan", c_triangleFan, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}, {-1, 1, 5}},
       {c_up, c_up, c_up, c_up, c_up}},
      {"folded fan", c_triangleFan, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       {c_up, c_up, {1, 0, 0}, {1, 0, 0}}},
      // Clockwise seen from above: down. One trailing point has no triangle.
      {"triangles", c_triangles, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {9, 9, 9}},
       {c_up, c_up, c_up, c_down, c_down, c_down, c_up}},
      // An L, counter-clockwise, whose second corner is reflex: its first three corners alone
      // would face down.
      {"concave ring", c_firstRing, {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}},
       std::vector<N3>(7, c_up)},
      {"vertical ring", c_outerRing, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}},
       std::vector<N3>(5, {0, -1, 0})},
      {"two points", c_triangleFan, {{0, 0, 0}, {1, 0, 0}}, {c_up, c_up}},
      {"two ring points", c_ring, {{0, 0, 0}, {0, 1, 0}}, {c_up, c_up}},
      {"collinear triangles", c_triangles, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {c_up, c_up, c_up}},
      {"repeated corner", c_triangleStrip, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {c_up, c_up, c_up}},
      {"NaN height", c_triangles, {{0, 0, nan}, {0, 1, 0}, {1, 0, 0}}, {c_up, c_up, c_up}},
  };
  for (const Case& c : cases) {
    const std::vector<N3> got = PartNormals(c.kind, c.points);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) ExpectNormal(got[i], c.want[i], c.what, i);
  }
}

// A unit box as one strip round its walls and two fans for top and bottom, all wound outwards:
// every vertex gets the outward normal of its own face.
TEST(MultiPatchNormalsTest, ABoxFacesOutwardsFaceByFace) {
  std::vector<P3> points;
  // Walls: top and bottom corner in turn, counter-clockwise seen from above.
  const double ring[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (const auto& c : ring) {
    points.push_back({c[0], c[1], 1});
    points.push_back({c[0], c[1], 0});
  }
  for (const auto& c : {ring[0], ring[1], ring[2], ring[3]}) points.push_back({c[0], c[1], 1});  // top
  for (const auto& c : {ring[0], ring[3], ring[2], ring[1]}) points.push_back({c[0], c[1], 0});  // bottom
  Arrays a(points);
  const int32_t starts[] = {0, 10, 14};
  const int32_t descriptors[] = {c_triangleStrip, c_triangleFan, c_triangleFan};
  std::vector<float> out(3 * points.size());
  ComputePartsNormals(3, starts, descriptors, static_cast<int32_t>(points.size()), a.xy.data(), a.zs.data(),
                      out.data());
  // Strip vertex i belongs to wall i / 2 (its triangle i); the last two to the last wall.
  const N3 walls[] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (size_t i = 0; i < points.size(); ++i) {
    const N3 want = i < 10 ? walls[std::min<size_t>(i, 7) / 2] : i < 14 ? c_up : c_down;
    ExpectNormal({out[3 * i], out[3 * i + 1], out[3 * i + 2]}, want, "box", i);
  }
}

// Rings of a group face their beginning ring's way: a hole wound against its face still faces
// up; a ring that begins a group of its own, and one after a strip, take their own normals.
TEST(MultiPatchNormalsTest, RingsOfAGroupFaceTheirBeginningRing) {
  const std::vector<P3> points = {
      // outer ring, counter-clockwise
      {0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0},
      // its hole, clockwise
      {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {1, 1, 0},
      // a first ring, clockwise, and its ring, counter-clockwise
      {0, 0, 2}, {0, 4, 2}, {4, 4, 2}, {4, 0, 2}, {0, 0, 2},
      {1, 1, 2}, {3, 1, 2}, {3, 3, 2}, {1, 3, 2}, {1, 1, 2},
      // a strip, then a ring (counter-clockwise) that follows no first ring
      {0, 0, 3}, {1, 0, 3}, {0, 1, 3},
      {0, 0, 4}, {1, 0, 4}, {1, 1, 4}, {0, 0, 4}};
  Arrays a(points);
  const int32_t starts[] = {0, 5, 10, 15, 20, 23};
  const int32_t descriptors[] = {c_outerRing, c_innerRing, c_firstRing, c_ring, c_triangleStrip, c_ring};
  std::vector<float> out(3 * points.size());
  ComputePartsNormals(6, starts, descriptors, static_cast<int32_t>(points.size()), a.xy.data(), a.zs.data(),
                      out.data());
  for (size_t i = 0; i < points.size(); ++i) {
    const N3 want = i < 10 ? c_up : i < 20 ? c_down : c_up;
    ExpectNormal({out[3 * i], out[3 * i + 1], out[3 * i + 2]}, want, "ring group", i);
  }
}

}  // namespace
