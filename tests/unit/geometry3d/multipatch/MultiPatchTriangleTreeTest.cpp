// The box tree over a triangle list against the scan of every triangle: the same distance and
// the same nearest point (the first triangle of the list at the least distance) for points
// near, inside and far from a soup of triangles with slivers, repeats and a NaN corner.
#include "geometry3d/multipatch/MultiPatchQueries3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using KOVA::MultiPatchGeometry::NearestOnTriangles;
using KOVA::WKSTriangleZ;
using KOVA::MultiPatchGeometry::TriangleTree;

std::vector<WKSPointZ> Soup(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> at(0, 100), step(-3, 3);
  std::vector<WKSPointZ> v;
  for (size_t i = 0; i < n; ++i) {
    const WKSPointZ a{at(random), at(random), at(random) / 4};
    v.push_back(a);
    v.push_back({a.X + step(random), a.Y + step(random), a.Z + step(random)});
    if (i % 17 == 0)  // a sliver: three points on a line
      v.push_back({2 * v.back().X - a.X, 2 * v.back().Y - a.Y, 2 * v.back().Z - a.Z});
    else
      v.push_back({a.X + step(random), a.Y + step(random), a.Z + step(random)});
  }
  // The same triangle twice (the first must win) and one with a NaN corner (left out).
  for (int k = 0; k < 3; ++k) v.push_back(v[static_cast<size_t>(k)]);
  v.push_back({50, 50, std::nan("")});
  v.push_back({51, 50, 0});
  v.push_back({50, 51, 0});
  return v;
}

TEST(MultiPatchTriangleTree, AnswersAsTheScanDoes) {
  for (size_t n : {size_t{1}, size_t{5}, size_t{300}, size_t{4000}}) {
    const std::vector<WKSPointZ> v = Soup(n, static_cast<unsigned>(n));
    const size_t count = v.size() / 3;
    std::vector<WKSTriangleZ> triangles;
    for (size_t i = 0; i < count; ++i) triangles.emplace_back(v.data(), static_cast<LONG>(3 * i));
    const TriangleTree tree(triangles.data(), triangles.size());
    std::mt19937 random(7);
    std::uniform_real_distribution<double> q(-20, 120);
    std::vector<WKSPointZ> queries{v[0], v[4], {(v[0].X + v[1].X) / 2, (v[0].Y + v[1].Y) / 2, (v[0].Z + v[1].Z) / 2}};
    for (int k = 0; k < 400; ++k) queries.push_back({q(random), q(random), q(random) / 4});
    queries.push_back({1e6, -1e6, 3});
    for (const WKSPointZ& p : queries) {
      WKSPointZ scanAt{}, treeAt{};
      double scanD = -1, treeD = -2;
      ASSERT_TRUE(NearestOnTriangles(v.data(), static_cast<int64_t>(count), p, &scanAt, &scanD));
      ASSERT_TRUE(tree.Nearest(p, &treeAt, &treeD)) << n;
      EXPECT_EQ(treeD, scanD) << n << " at " << p.X << ", " << p.Y << ", " << p.Z;
      EXPECT_EQ(treeAt.X, scanAt.X) << n;
      EXPECT_EQ(treeAt.Y, scanAt.Y) << n;
      EXPECT_EQ(treeAt.Z, scanAt.Z) << n;
      // Touching: true exactly when some triangle holds the point.
      double touch = -1;
      const bool found = tree.Nearest(p, nullptr, &touch, true);
      EXPECT_TRUE(found);
      EXPECT_EQ(touch == 0, scanD == 0) << n;
    }
  }
}

TEST(MultiPatchTriangleTree, NothingToMeasure) {
  const TriangleTree empty(nullptr, 0);
  double d = -1;
  EXPECT_FALSE(empty.Nearest({0, 0, 0}, nullptr, &d));
  EXPECT_EQ(d, -1);
  const WKSPointZ v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const WKSTriangleZ t(v, 0);
  const TriangleTree one(&t, 1);
  EXPECT_FALSE(one.Nearest({std::nan(""), 0, 0}, nullptr, &d));
  // Only a triangle with a NaN corner: whatever the kernel makes of it, the tree answers the same.
  const WKSPointZ bad[] = {{0, 0, std::nan("")}, {1, 0, 0}, {0, 1, 0}};
  const WKSTriangleZ b(bad, 0);
  const TriangleTree lone(&b, 1);
  for (const WKSPointZ& p : {WKSPointZ{0, 0, 1}, WKSPointZ{3, 3, -2}}) {
    double scanD = -1, treeD = -1;
    EXPECT_EQ(lone.Nearest(p, nullptr, &treeD), NearestOnTriangles(bad, 1, p, nullptr, &scanD));
    EXPECT_EQ(treeD, scanD);
  }
  ASSERT_TRUE(one.Nearest({0.25, 0.25, 2}, nullptr, &d));
  EXPECT_EQ(d, 2);
}

}  // namespace
