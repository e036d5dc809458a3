// The 3D segment kernel: points along a segment, the nearest point and the point-to-segment
// distance with its location bits, against closed forms, a brute-force sample and GEOS.
#include "kernel/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "KernelFixture.h"
#include "support/GeosBuild.h"

namespace {

using KOVA::Vector3DKernel;
using namespace KOVA;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Vector3DTest = vxtest::kernel::KernelTest;

#define EXPECT_POINTZ_NEAR(actual, ex, ey, ez, tol) \
  do {                                              \
    const WKSPointZ pz_ = (actual);                 \
    EXPECT_NEAR(pz_.X, (ex), (tol)) << "X";         \
    EXPECT_NEAR(pz_.Y, (ey), (tol)) << "Y";         \
    EXPECT_NEAR(pz_.Z, (ez), (tol)) << "Z";         \
  } while (0)

TEST_F(Vector3DTest, QueryPointAlongWithExtensions) {
  const WKSPointZ a{0, 0, 0}, b{2, 3, 6};  // length 7
  struct Case {
    const char* what;
    ULONG extension;
    double value;
    bool asRatio;
    WKSPointZ expected;
  } cases[] = {
      {"half way by length", 0, 3.5, false, {1, 1.5, 3}},
      {"half way by ratio", 0, 0.5, true, {1, 1.5, 3}},
      {"before the start stops there", 0, -1, false, {0, 0, 0}},
      {"before the start, extended", 1, -7, false, {-2, -3, -6}},
      {"before the start, embedded extension", 2, -0.5, true, {-1, -1.5, -3}},
      {"past the end by ratio stops there", 0, 1.5, true, {2, 3, 6}},
      {"past the end by ratio, extended", 4, 1.5, true, {3, 4.5, 9}},
      {"past the end by length, extended", 8, 14, false, {4, 6, 12}},
      {"past the end by length stops there", 1, 14, false, {2, 3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_POINTZ_NEAR(Vector3DKernel::QueryPoint(a, b, c.extension, c.value, c.asRatio), c.expected.X,
                       c.expected.Y, c.expected.Z, 1e-12);
  }
  // No length: distance 0 is the start, any other distance the empty point.
  const WKSPointZ p{1, 2, 3};
  WKSPointZ q = Vector3DKernel::QueryPoint(p, p, 0, 0, false);
  EXPECT_EQ(q.X, 1);
  EXPECT_EQ(q.Z, 3);
  q = Vector3DKernel::QueryPoint(p, p, 0, 2, false);
  EXPECT_TRUE(std::isnan(q.X) && std::isnan(q.Y) && std::isnan(q.Z));
  q = Vector3DKernel::QueryPoint(p, {kNaN, 0, 0}, 0, 2, false);
  EXPECT_TRUE(std::isnan(q.X) && std::isnan(q.Y) && std::isnan(q.Z));
}

// The snap to an end is a length along the segment: with a tolerance of 0.5 in force, a
// point 1 unit in along a segment of length 1000 stays where it is (a ratio compared with the
// tolerance would move it 1 unit onto the start), while one 0.4 in snaps.
TEST_F(Vector3DTest, QueryPointSnapsWithinTheToleranceAlongOnly) {
  SetTolerance(0.5);
  const WKSPointZ a{0, 0, 0}, b{0, 0, 1000};
  EXPECT_EQ(Vector3DKernel::QueryPoint(a, b, 0, 1, false).Z, 1);
  EXPECT_EQ(Vector3DKernel::QueryPoint(a, b, 0, 0.001, true).Z, 1);
  EXPECT_EQ(Vector3DKernel::QueryPoint(a, b, 0, 0.4, false).Z, 0);
  EXPECT_EQ(Vector3DKernel::QueryPoint(a, b, 0, 999.6, false).Z, 1000);
  SetTolerance(kNaN);
  SetZTolerance(0.5);  // the Z tolerance counts as well
  EXPECT_EQ(Vector3DKernel::QueryPoint(a, b, 0, 0.4, false).Z, 0);
}

TEST_F(Vector3DTest, QueryPointAndDistanceCases) {
  const WKSPointZ a{0, 0, 0}, b{10, 0, 0};
  struct Case {
    const char* what;
    ULONG extension;
    WKSPointZ p;
    WKSPointZ nearest;
    double squared, ratio;
  } cases[] = {
      {"above the start", 0, {0, 0, 3}, {0, 0, 0}, 9, 0},
      {"above the middle", 0, {4, 3, 4}, {4, 0, 0}, 25, 0.4},
      {"before the start", 0, {-2, 0, 1}, {0, 0, 0}, 5, 0},
      {"before the start, extended", 1, {-2, 0, 1}, {-2, 0, 0}, 1, -0.2},
      {"past the end", 0, {12, 1, 0}, {10, 0, 0}, 5, 1},
      {"past the end, extended", 4, {12, 1, 0}, {12, 0, 0}, 1, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool asRatio : {true, false}) {
      WKSPointZ n{kNaN, kNaN, kNaN};
      double squared = -1, along = -1;
      Vector3DKernel::QueryPointAndDistance(c.extension, c.p, a, b, asRatio, &n, &squared, &along);
      EXPECT_POINTZ_NEAR(n, c.nearest.X, c.nearest.Y, c.nearest.Z, 1e-12);
      EXPECT_NEAR(squared, c.squared, 1e-12);
      EXPECT_NEAR(along, asRatio ? c.ratio : 10 * c.ratio, 1e-12);
    }
    Vector3DKernel::QueryPointAndDistance(c.extension, c.p, a, b, true, nullptr, nullptr, nullptr);
  }
  // A segment of no length: its point, ratio 0.
  WKSPointZ n;
  double squared = 0, along = -1;
  Vector3DKernel::QueryPointAndDistance(0, {1, 1, 1}, a, a, true, &n, &squared, &along);
  EXPECT_EQ(n.X, 0);
  EXPECT_EQ(squared, 3);
  EXPECT_EQ(along, 0);
  // Within the tolerance of an end the nearest point is that end exactly.
  SetTolerance(0.01);
  Vector3DKernel::QueryPointAndDistance(0, {9.995, 1, 0}, a, b, true, &n, &squared, &along);
  EXPECT_EQ(n.X, 10);
  EXPECT_EQ(along, 1);
}

TEST_F(Vector3DTest, DistanceAndLocation) {
  const WKSPointZ a{0, 0, 0}, b{0, 0, 10};
  struct Case {
    const char* what;
    ULONG extension;
    WKSPointZ p;
    double distance;
    LONG location;
  } cases[] = {
      {"beside the middle", 0, {3, 4, 5}, 5, RelationWithin},
      {"on the middle", 0, {0, 0, 5}, 0, RelationOnLine + RelationWithin},
      {"beyond the end", 0, {0, 3, 14}, 5, RelationAtEnd},
      {"beyond the end, extended", 4, {0, 3, 14}, 3, RelationBeyondEnd},
      {"before the start", 0, {0, 0, -2}, 2, RelationAtStart},
      {"before the start, extended", 1, {1, 0, -2}, 1, RelationBeforeStart},
      {"on the extension", 1, {0, 0, -2}, 0, RelationOnLine + RelationBeforeStart},
      {"on the end", 0, {0, 0, 10}, 0, RelationOnLine + RelationAtEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LONG location = -1;
    EXPECT_NEAR(Vector3DKernel::Distance(c.p, a, b, c.extension, 2, &location), c.distance, 1e-12);
    EXPECT_EQ(location, c.location);
    EXPECT_NEAR(Vector3DKernel::Distance(c.p, a, b, c.extension, 2, nullptr), c.distance, 1e-12);
  }
  // Metric 0 measures |dx| + |dy| + |dz| to the same nearest point.
  EXPECT_NEAR(Vector3DKernel::Distance({3, 4, 5}, a, b, 0, 0, nullptr), 7, 1e-12);

  // Within the working tolerance the distance is exactly 0.
  SetTolerance(0.1);
  LONG location = -1;
  EXPECT_EQ(Vector3DKernel::Distance({0.05, 0, 5}, a, b, 0, 2, &location), 0);
  EXPECT_EQ(location, static_cast<LONG>(RelationOnLine + RelationWithin));
  // A segment shorter than the tolerance is degenerate.
  EXPECT_EQ(Vector3DKernel::Distance({0, 0, 0.05}, a, {0, 0, 0.01}, 0, 2, &location), 0);
  EXPECT_EQ(location, static_cast<LONG>(RelationDegenerate + RelationOnLine));
  EXPECT_NEAR(Vector3DKernel::Distance({0, 0, 1}, a, {0, 0, 0.01}, 0, 2, &location), 0.99, 1e-12);
  EXPECT_EQ(location, static_cast<LONG>(RelationDegenerate));
  // NaN is within no tolerance.
  EXPECT_TRUE(std::isnan(Vector3DKernel::Distance({kNaN, 0, 0}, a, b, 0, 2, &location)));
  EXPECT_EQ(location & static_cast<LONG>(RelationOnLine), 0);
  EXPECT_TRUE(std::isnan(Vector3DKernel::Distance({0, 0, 0}, a, {kNaN, 0, 0}, 0, 2, &location)));
  EXPECT_EQ(location & static_cast<LONG>(RelationOnLine), 0);
}

// The distance to the segment is the smallest distance to its points: a fine sample of the
// segment may only come out a little farther.
TEST_F(Vector3DTest, DistanceAgainstABruteForceSample) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> u(-100, 100);
  for (int k = 0; k < 300; ++k) {
    const WKSPointZ a{u(random), u(random), u(random)};
    const WKSPointZ b = k % 50 == 0 ? a : WKSPointZ{u(random), u(random), u(random)};
    const WKSPointZ p{u(random), u(random), u(random)};
    const double d = Vector3DKernel::Distance(p, a, b, 0, 2, nullptr);
    double best = std::numeric_limits<double>::infinity();
    constexpr int kSteps = 5000;
    for (int i = 0; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps;
      const WKSPointZ q{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), a.Z + t * (b.Z - a.Z)};
      best = std::fmin(best, std::hypot(q.X - p.X, q.Y - p.Y, q.Z - p.Z));
    }
    const double step = WKS::Norm(WKS::Sub(b, a), 2) / kSteps;
    EXPECT_LE(d, best + 1e-9) << k;
    EXPECT_GE(d, best - step / 2 - 1e-9) << k;
  }
}

// In a plane the distance is the planar one: GEOS's point-to-segment distance and the planar
// kernel's agree on random cases.
TEST_F(Vector3DTest, DistanceInAPlaneMatchesGeos) {
  const vxtest::Context h;
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> u(-1000, 1000);
  for (int k = 0; k < 3000; ++k) {
    const double z = k % 2 ? 7.5 : 0;
    const WKSPointZ a{u(random), u(random), z}, b{u(random), u(random), z}, p{u(random), u(random), z};
    const vxtest::Geom line(h, vxtest::LineString(h, std::vector<WKSPointZ>{a, b}));
    const vxtest::Geom point(h, vxtest::Point(h, p.X, p.Y));
    double geos = -1;
    ASSERT_EQ(GEOSDistance_r(h, line, point, &geos), 1);
    const double ours = Vector3DKernel::Distance(p, a, b, 0, 2, nullptr);
    EXPECT_NEAR(ours, geos, 1e-9 * (1 + geos)) << k;
    EXPECT_NEAR(ours, Vector2D::Distance({p.X, p.Y}, {a.X, a.Y}, {b.X, b.Y}, 0, 2, nullptr), 1e-9 * (1 + geos)) << k;
  }
}

}  // namespace
