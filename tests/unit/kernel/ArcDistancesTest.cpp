#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using kernel_test::KernelTest;

namespace {

class ArcDistancesTest : public KernelTest {
 protected:
  // Counter-clockwise quarter of the circle of radius 5 from (5, 0) to (0, 5).
  ArcImpl m_quarter{WKSPoint{0, 0}, WKSPoint{5, 0}, WKSPoint{0, 5}, true, true};
};

}  // namespace

TEST_F(ArcDistancesTest, PointDistancesWithLocations) {
  struct Case {
    bool tolerance;
    WKSPoint p;
    double want;
    LONG location;
  } cases[] = {
      {false, {0, 0}, 5, RelationLeft | RelationAtStart},  // the center: the from point
      {true, {5, 0}, 0, RelationOnLine | RelationAtStart},
      {false, {5, 0}, 0, RelationOnLine | RelationAtStart},  // 0 <= 0 without a tolerance
      {false, {6, 8}, 5, RelationRight | RelationWithin},    // 3-4-5 outside the middle
      {false, {1.5, 2}, 2.5, RelationLeft | RelationWithin},
      {false, {-3, 9}, 5, RelationRight | RelationAtEnd},     // beyond the to end: (0, 5)
  };
  for (const Case& k : cases) {
    SetTolerance(k.tolerance ? 1e-9 : kernel_test::kNone);
    LONG location = -1;
    EXPECT_NEAR(m_quarter.Distance(k.p, 0, MetricEuclidean, &location), k.want, 1e-14) << k.p.X << "," << k.p.Y;
    EXPECT_EQ(location, k.location) << k.p.X << "," << k.p.Y;
  }
  EXPECT_NEAR(m_quarter.Distance(WKSPoint{6, 8}, 0, MetricL1, nullptr), 7, 1e-14);
}

TEST_F(ArcDistancesTest, SegmentAndEnvelopeDistances) {
  struct Case {
    WKSPoint a, b;
    double want;
  } cases[] = {
      {{0, 0}, {10, 10}, 0},                       // crosses the arc
      {{10, 0}, {0, 10}, 5 * std::sqrt(2.0) - 5},  // outside, facing the middle
      {{1, 1}, {2, 1}, 5 - std::sqrt(5.0)},        // inside the circle: the segment's far end
      {{-2, -1}, {-2, -9}, std::sqrt(40.0)},       // off the sweep: the to end to the segment
  };
  for (const Case& k : cases)
    EXPECT_NEAR(m_quarter.Distance(k.a, k.b), k.want, 1e-14) << k.a.X << "," << k.a.Y;

  // A box inside the bulge, clear of the arc: the gap from its far corner to the circle.
  const WKSEnvelope box{1, 1, 2, 2};
  EXPECT_NEAR(m_quarter.Distance(box), 5 - std::sqrt(8.0), 1e-14);
  const WKSEnvelope crossing{3, 3, 6, 6};
  EXPECT_EQ(m_quarter.Distance(crossing), 0);
  const WKSEnvelope holdsAnEnd{4, -1, 6, 1};
  EXPECT_EQ(m_quarter.Distance(holdsAnEnd), 0);
  const double n = kernel_test::kNone;
  EXPECT_EQ(m_quarter.Distance(WKSEnvelope{n, n, n, n}), 0);
}

TEST_F(ArcDistancesTest, HorizontalRayCounts) {
  ArcImpl circle;
  circle.ConstructCircle({0, 0}, {1, 0}, true);
  LONG count = -1;
  EXPECT_FALSE(circle.HorizontalIntersectionCount({0, 0}, &count));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(circle.HorizontalIntersectionCount({-5, 0}, &count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(circle.HorizontalIntersectionCount({1, 0}, &count));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(circle.HorizontalIntersectionCount({0, -1}, &count));  // the bottom is not cut
  EXPECT_EQ(count, 0);

  // The top of a half circle over the x axis, from the left: one point counted twice.
  ArcImpl top({0, 0}, {1, 0}, {-1, 0}, true, true);
  EXPECT_FALSE(top.HorizontalIntersectionCount({-3, 1}, &count));
  EXPECT_EQ(count % 2, 0);
  EXPECT_FALSE(top.HorizontalIntersectionCount({0, 0.5}, &count));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(top.HorizontalIntersectionCount({0, 1}, &count));

  // Two arcs meeting at (1, 0) on the ray: the shared vertex counts once between them.
  SetTolerance(1e-9);
  ArcImpl upper({0, 0}, {1, 0}, {0, 1}, true, true);    // leaves the vertex upwards
  ArcImpl lower({0, 0}, {0, -1}, {1, 0}, true, true);   // arrives from below
  LONG a = 0, b = 0;
  upper.HorizontalIntersectionCount({-3, 0}, &a);
  lower.HorizontalIntersectionCount({-3, 0}, &b);
  EXPECT_EQ(a + b, 1);
}
