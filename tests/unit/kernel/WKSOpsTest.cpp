// The coordinate-record operations the kernels rely on: hulls, hull widths and the envelope's
// boundary walk and relation bits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/WKSOps.h"

namespace {

struct HullCase {
  const char* what;
  std::vector<WKSPoint> points;
  std::vector<WKSPoint> hull;  // clockwise from the lowest of the leftmost points
  double width;
};

std::vector<HullCase> HullCases() {
  const double n = NAN;
  return {
      {"none", {}, {}, 0},
      {"only empty points", {{n, n}, {n, 1}}, {}, 0},
      {"one point, repeated", {{2, 3}, {2, 3}, {2, 3}}, {{2, 3}}, 0},
      {"on one line", {{1, 1}, {3, 3}, {0, 0}, {2, 2}}, {{0, 0}, {3, 3}}, 0},
      {"triangle", {{4, 0}, {0, 0}, {0, 3}}, {{0, 0}, {0, 3}, {4, 0}}, 2.4},
      {"square with inner, edge and repeated points",
       {{1, 1}, {2, 2}, {0, 0}, {2, 0}, {0, 2}, {1, 0}, {0, 2}, {n, n}},
       {{0, 0}, {0, 2}, {2, 2}, {2, 0}},
       2},
      {"long thin rectangle", {{0, 0}, {10, 1}, {0, 1}, {10, 0}, {5, 0.5}}, {{0, 0}, {0, 1}, {10, 1}, {10, 0}}, 1},
      {"diamond", {{0, 1}, {1, 0}, {2, 1}, {1, 2}}, {{0, 1}, {1, 2}, {2, 1}, {1, 0}}, std::sqrt(2.0)},
  };
}

TEST(WKSHull, VerticesFirstInClockwiseOrderWithTheirPositions) {
  for (const HullCase& c : HullCases()) {
    SCOPED_TRACE(c.what);
    std::vector<WKSPoint> points = c.points;
    std::vector<LONG> indices(points.size(), -1);
    LONG n = static_cast<LONG>(points.size());
    LONG h = WKS::ConstructHullGraham(n, points.data(), indices.data());
    ASSERT_EQ(h, static_cast<LONG>(c.hull.size()));
    for (LONG i = 0; i < h; ++i) {
      EXPECT_EQ(points[i].X, c.hull[i].X) << i;
      EXPECT_EQ(points[i].Y, c.hull[i].Y) << i;
    }
    // A permutation: every point is still there, at the place its index names.
    std::vector<bool> seen(points.size(), false);
    for (LONG i = 0; i < n; ++i) {
      ASSERT_GE(indices[i], 0);
      ASSERT_LT(indices[i], n);
      EXPECT_FALSE(seen[indices[i]]);
      seen[indices[i]] = true;
      const WKSPoint& was = c.points[indices[i]];
      EXPECT_TRUE((was.X == points[i].X || (std::isnan(was.X) && std::isnan(points[i].X))) &&
                  (was.Y == points[i].Y || (std::isnan(was.Y) && std::isnan(points[i].Y))));
    }
    EXPECT_NEAR(WKS::HullWidth(n, c.points.data()), c.width, 1e-12);
  }
  EXPECT_EQ(WKS::ConstructHullGraham(3, nullptr, nullptr), 0);
}

TEST(WKSHull, NearlyCollinearPointsGiveAConvexHull) {
  // Points a few units in the last place off the line y = x: the rounded cross product takes
  // some counter-clockwise turns for clockwise ones.
  const std::vector<WKSPoint> given = {{0x1.70a13abdec1f7p+3, 0x1.70a13abdec1f8p+3},
                                       {0x1.b0c86b3d14eabp+2, 0x1.b0c86b3d14ea9p+2},
                                       {0x1.7aba926938282p+1, 0x1.7aba926938288p+1},
                                       {0x1.1aca210105ae8p+2, 0x1.1aca210105ae4p+2},
                                       {0x1.87dabbdfdd5c7p+3, 0x1.87dabbdfdd5c7p+3},
                                       {0x1.96036806acf12p+3, 0x1.96036806acf13p+3}};
  std::vector<WKSPoint> points = given;
  const LONG h = WKS::ConstructHullGraham(static_cast<LONG>(points.size()), points.data(), nullptr);
  ASSERT_GE(h, 3);
  for (LONG i = 0; i < h; ++i)
    EXPECT_LT(WKS::Orientation(points[i], points[(i + 1) % h], points[(i + 2) % h]), 0) << i;
  // Every other point lies within the hull: right of or on each edge.
  for (const WKSPoint& p : given)
    for (LONG i = 0; i < h; ++i) EXPECT_LE(WKS::Orientation(points[i], points[(i + 1) % h], p), 0) << i;
}

TEST(WKSHull, WidthDoesNotDependOnOrderOrRotation) {
  // A regular hexagon of circumradius 1 is sqrt(3) wide whichever way it lies.
  for (double turn : {0.0, 0.3, 1.1}) {
    std::vector<WKSPoint> points;
    for (int k = 5; k >= 0; --k) points.push_back({std::cos(turn + k * M_PI / 3), std::sin(turn + k * M_PI / 3)});
    points.push_back({0.1, -0.2});
    EXPECT_NEAR(WKS::HullWidth(static_cast<LONG>(points.size()), points.data()), std::sqrt(3.0), 1e-12) << turn;
  }
}

TEST(WKSEnvelopeBoundary, DistanceAlongTheBoundaryAndProjection) {
  const WKSEnvelope e{0, 0, 4, 2};  // perimeter 12: left 0-2, top 2-6, right 6-8, bottom 8-12
  struct Case {
    WKSPoint p;
    double along;
    WKSPoint onBoundary;
  } cases[] = {
      {{0, 0}, 0, {0, 0}},       {{0, 1}, 1, {0, 1}},        {{0, 2}, 2, {0, 2}},
      {{1, 2}, 3, {1, 2}},       {{4, 2}, 6, {4, 2}},        {{4, 0.5}, 7.5, {4, 0.5}},
      {{4, 0}, 8, {4, 0}},       {{3, 0}, 9, {3, 0}},        {{-1, 1}, 1, {0, 1}},  // outside: the nearest point
      {{5, 3}, 6, {4, 2}},       {{0.1, 1}, 1, {0, 1}},      {{2, 1.9}, 4, {2, 2}},  // inside: the nearest side
      {{3.9, 1}, 7, {4, 1}},     {{2, 0.2}, 10, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.X << ", " << c.p.Y);
    EXPECT_DOUBLE_EQ(WKS::BoundaryDistance(e, c.p), c.along);
    WKSPoint q = c.p;
    WKS::ProjectToBoundary(e, q);
    EXPECT_EQ(q.X, c.onBoundary.X);
    EXPECT_EQ(q.Y, c.onBoundary.Y);
  }
  EXPECT_TRUE(std::isnan(WKS::BoundaryDistance(WKS::EmptyEnvelope(), {0, 0})));
  WKSPoint q{1, 1};
  WKS::ProjectToBoundary(WKS::EmptyEnvelope(), q);
  EXPECT_EQ(q.X, 1);
  for (int k = 0; k < 4; ++k) {
    // Corner k starts side k, whose length the boundary walk passes.
    WKSPoint from = WKS::Corner(e, k), to = WKS::Corner(e, k + 1);
    double a = WKS::BoundaryDistance(e, from), b = k == 3 ? 12 : WKS::BoundaryDistance(e, to);
    EXPECT_DOUBLE_EQ(b - a, WKS::Distance(from, to)) << k;
  }
}

TEST(WKSEnvelopeRelation, BitsAndSegmentTests) {
  const WKSEnvelope e{0, 0, 2, 2};
  struct Case {
    WKSEnvelope other;
    ULONG bits;
  } cases[] = {
      {{3, 3, 4, 4}, 2},  {{2, 0, 3, 1}, 1},      {{0.5, 0.5, 1, 1}, 1 | 4},
      {{-1, -1, 3, 3}, 1 | 8}, {{0, 0, 2, 2}, 1 | 4 | 8}, {{NAN, NAN, NAN, NAN}, 2},
  };
  for (const Case& c : cases) {
    LONG written = -1;
    EXPECT_EQ(WKS::FindRelation(e, c.other, &written), c.bits);
    EXPECT_EQ(written, static_cast<LONG>(c.bits));
  }
  struct Segment {
    WKSPoint a, b;
    bool disjoint;
  } segments[] = {
      {{-1, 1}, {3, 1}, false},  // across
      {{-1, 3}, {3, -1}, false},   // across a corner region through the inside
      {{-1, 2.5}, {3, 2.5}, true},  {{2, 3}, {3, 2}, true},  // passes the corner outside
      {{-1, -1}, {0, 0}, false},    // ends on a corner
      {{1, 1}, {1, 1}, false},      {{5, 5}, {5, 5}, true}, {{NAN, 0}, {1, 1}, true},
  };
  for (const Segment& s : segments)
    EXPECT_EQ(WKS::Disjoint(e, s.a, s.b), s.disjoint) << s.a.X << "," << s.a.Y << " " << s.b.X << "," << s.b.Y;
  EXPECT_EQ(WKS::LexicographicCompare({1, 2}, {1, 3}), -1);
  EXPECT_EQ(WKS::LexicographicCompare({2, 0}, {1, 3}), 1);
  EXPECT_EQ(WKS::LexicographicCompare({1, 2}, {1, 2}), 0);
}

}  // namespace
