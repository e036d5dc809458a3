#include <gtest/gtest.h>

#include <geos_c.h>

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

// GEOS as an oracle on the arc densified into chords: distances agree within the chords'
// deviation from the arc, r (1 - cos(half chord angle)).
TEST_F(ArcDistancesTest, DistancesAgreeWithGeosOnTheDensifiedArc) {
  GEOSContextHandle_t h = GEOS_init_r();
  struct Arc {
    WKSPoint center;
    double r, from, sweep;
  } arcs[] = {
      {{0, 0}, 5, 0, 1.5},        {{10, -3}, 2, 2.5, -4.5},   {{1e6, 1e6}, 1e3, -1, 5.9},
      {{0, 0}, 1e-6, 0.3, -2.0},  {{-4, 4}, 3, 3.0, 3.14159},
  };
  constexpr int n = 4000;
  for (const Arc& k : arcs) {
    ArcImpl arc;
    arc.PutCoordsByAngle(k.center, k.from, k.sweep, k.r);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, n + 1, 2);
    for (int i = 0; i <= n; ++i) {
      const WKSPoint p = ArcImpl::OnCircle(k.center, k.r, k.from + k.sweep * i / n);
      GEOSCoordSeq_setXY_r(h, seq, i, p.X, p.Y);
    }
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    const double deviation = k.r * (1 - std::cos(std::fabs(k.sweep) / n / 2)) + 1e-12 * (k.r + std::fabs(k.center.X));
    for (double fx : {-2.0, -0.7, 0.0, 0.4, 1.3}) {
      for (double fy : {-1.6, -0.2, 0.5, 2.2}) {
        const WKSPoint p{k.center.X + fx * k.r, k.center.Y + fy * k.r};
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(h, p.X, p.Y);
        double want = 0;
        ASSERT_EQ(GEOSDistance_r(h, line, point, &want), 1);
        EXPECT_NEAR(arc.Distance(p, 0, MetricEuclidean, nullptr), want, deviation) << fx << "," << fy;
        GEOSGeom_destroy_r(h, point);

        // A segment from this point to another one across the circle.
        const WKSPoint q{k.center.X - 0.3 * fx * k.r, k.center.Y + 1.1 * fy * k.r + 0.1 * k.r};
        GEOSCoordSequence* s2 = GEOSCoordSeq_create_r(h, 2, 2);
        GEOSCoordSeq_setXY_r(h, s2, 0, p.X, p.Y);
        GEOSCoordSeq_setXY_r(h, s2, 1, q.X, q.Y);
        GEOSGeometry* segment = GEOSGeom_createLineString_r(h, s2);
        ASSERT_EQ(GEOSDistance_r(h, line, segment, &want), 1);
        EXPECT_NEAR(arc.Distance(p, q), want, deviation) << "segment " << fx << "," << fy;
        GEOSGeom_destroy_r(h, segment);
      }
    }
    GEOSGeom_destroy_r(h, line);
  }
  GEOS_finish_r(h);
}
