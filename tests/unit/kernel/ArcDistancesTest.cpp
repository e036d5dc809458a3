#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"
#include "support/GeosBuild.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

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
    SetTolerance(k.tolerance ? 1e-9 : vxtest::kernel::kNone);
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
  const double n = vxtest::kernel::kNone;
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
  const vxtest::Context h;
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
    std::vector<WKSPoint> chords(n + 1);
    for (int i = 0; i <= n; ++i) chords[i] = ArcImpl::OnCircle(k.center, k.r, k.from + k.sweep * i / n);
    const vxtest::Geom line(h, vxtest::LineString(h, chords));
    const double deviation = k.r * (1 - std::cos(std::fabs(k.sweep) / n / 2)) + 1e-12 * (k.r + std::fabs(k.center.X));
    for (double fx : {-2.0, -0.7, 0.0, 0.4, 1.3}) {
      for (double fy : {-1.6, -0.2, 0.5, 2.2}) {
        const WKSPoint p{k.center.X + fx * k.r, k.center.Y + fy * k.r};
        const vxtest::Geom point(h, vxtest::Point(h, p.X, p.Y));
        double want = 0;
        ASSERT_EQ(GEOSDistance_r(h, line, point, &want), 1);
        EXPECT_NEAR(arc.Distance(p, 0, MetricEuclidean, nullptr), want, deviation) << fx << "," << fy;

        // A segment from this point to another one across the circle.
        const WKSPoint q{k.center.X - 0.3 * fx * k.r, k.center.Y + 1.1 * fy * k.r + 0.1 * k.r};
        const vxtest::Geom segment(h, vxtest::LineString(h, std::vector<WKSPoint>{p, q}));
        ASSERT_EQ(GEOSDistance_r(h, line, segment, &want), 1);
        EXPECT_NEAR(arc.Distance(p, q), want, deviation) << "segment " << fx << "," << fy;
      }
    }
  }
}

namespace {

ArcImpl ByAngle(const WKSPoint& center, double r, double from, double sweep) {
  ArcImpl arc;
  arc.PutCoordsByAngle(center, from, sweep, r);
  return arc;
}

constexpr double kDegree = 3.14159265358979323846 / 180;

}  // namespace

TEST_F(ArcDistancesTest, ArcToArcDistances) {
  SetTolerance(1e-9);
  const ArcImpl right({0, 0}, {0, -5}, {0, 5}, true, true);  // the x >= 0 half of radius 5
  const WKSPoint nearEnd = ArcImpl::OnCircle({20, 0}, 5, 170 * kDegree);
  struct Case {
    const char* name;
    ArcImpl other;
    double want;
  } cases[] = {
      {"crossing at (3, 4) and (3, -4)", ArcImpl({6, 0}, {6, 5}, {6, -5}, true, true), 0},
      {"facing on the centers' line", ArcImpl({12, 0}, {12, 5}, {12, -5}, true, true), 2},
      {"facing across a 3-4-5 line: (3, 4) to (9, 12)", ByAngle({12, 16}, 5, -170 * kDegree, 80 * kDegree), 10},
      {"an end nearest, off the centers' line", ByAngle({20, 0}, 5, 100 * kDegree, 70 * kDegree),
       std::hypot(nearEnd.X, nearEnd.Y) - 5},
      {"concentric, overlapping in angle", ArcImpl({0, 0}, {3, 0}, {0, 3}, true, true), 2},
      {"concentric, apart in angle", ByAngle({0, 0}, 3, 100 * kDegree, 160 * kDegree),
       WKS::Distance(WKSPoint{0, 5}, ArcImpl::OnCircle({0, 0}, 3, 100 * kDegree))},
      {"one circle, end to end", ArcImpl({0, 0}, {0, 5}, {-5, 0}, true, true), 0},
      {"one circle, a shared stretch", ArcImpl({0, 0}, {3, 4}, {-5, 0}, true, true), 0},
      {"one circle, apart", ArcImpl({0, 0}, {-4, 3}, {-4, -3}, true, true), std::sqrt(20.0)},
      {"a line arc", ArcImpl({vxtest::kernel::kNone, vxtest::kernel::kNone}, {8, -3}, {8, 3}, true, true), 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ArcImpl a = right, b = k.other;
    EXPECT_NEAR(a.Distance(b), k.want, 1e-13);
    EXPECT_NEAR(b.Distance(a), k.want, 1e-13);
  }
  ArcImpl a = right, empty;
  EXPECT_TRUE(std::isnan(a.Distance(empty)));
  EXPECT_TRUE(std::isnan(empty.Distance(a)));
}

// GEOS on both arcs densified: the distance agrees within the two chord deviations.
TEST_F(ArcDistancesTest, ArcToArcDistancesAgreeWithGeos) {
  const vxtest::Context h;
  constexpr int n = 500;  // GEOS compares every chord pair
  auto densified = [&](const WKSPoint& c, double r, double from, double sweep, double* deviation) {
    std::vector<WKSPoint> chords(n + 1);
    for (int i = 0; i <= n; ++i) chords[i] = ArcImpl::OnCircle(c, r, from + sweep * i / n);
    *deviation = r * (1 - std::cos(std::fabs(sweep) / n / 2));
    return vxtest::Geom(h, vxtest::LineString(h, chords));
  };
  struct Arc {
    WKSPoint center;
    double r, from, sweep;
  } arcs[] = {
      {{0, 0}, 5, 0, 1.5}, {{10, -3}, 2, 2.5, -4.5}, {{1e6, 1e6}, 1e3, -1, 5.9}, {{0, 0}, 1e-6, 0.3, -2.0},
  };
  for (const Arc& k : arcs) {
    double da = 0;
    const vxtest::Geom ga = densified(k.center, k.r, k.from, k.sweep, &da);
    for (int i = 0; i < 12; ++i) {
      const double phi = 0.9 * i, reach = (1.2 + 0.35 * i) * k.r;
      const Arc o{{k.center.X + reach * std::cos(phi), k.center.Y + reach * std::sin(phi)}, (0.3 + 0.1 * i) * k.r,
                  1.3 * i, (i % 2 ? 1 : -1) * (0.8 + 0.4 * i)};
      double db = 0;
      const vxtest::Geom gb = densified(o.center, o.r, o.from, o.sweep, &db);
      double want = 0;
      ASSERT_EQ(GEOSDistance_r(h, ga, gb, &want), 1);
      ArcImpl a = ByAngle(k.center, k.r, k.from, k.sweep), b = ByAngle(o.center, o.r, o.from, o.sweep);
      EXPECT_NEAR(a.Distance(b), want, da + db + 1e-12 * (k.r + std::fabs(k.center.X))) << i << " r " << k.r;
    }
  }
}
