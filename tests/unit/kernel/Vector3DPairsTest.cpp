// The 3D kernel's pair operations: segment pairs, segments and boxes, points, segments, boxes
// and triangles against a triangle. Closed forms first, then seeded cases against independent
// brute-force forms (sampling, clipping, edge crossings).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "KernelFixture.h"
#include "kernel/Vector3D.h"

namespace {

using KOVA::Vector3DKernel;
using V = KOVA::Vector3DKernel;
using KOVA::WKSTriangle;
using KOVA::WKSTriangleZ;

using Vector3DPairsTest = vxtest::kernel::KernelTest;

// Checks Vector3DKernel's Distance and Intersects for segments, rays, boxes and triangles. Tables
// with hand-worked answers come first for most pairs, followed by random trials judged by slower
// helpers here: sampling brackets a distance, while slab clipping, polygon clipping and edge
// crossing decide a meeting without a tolerance. Many tests ask both functions about the same
// pair, since a distance of 0 and a meeting have to agree. Tolerances come from the fixture, so
// the order of SetTolerance, SetZTolerance and the calls decides what is being tested.
WKSTriangleZ Tri(WKSPointZ a, WKSPointZ b, WKSPointZ c) {
  WKSTriangleZ t;
  t.Set(a, b, c);
  return t;
}

// The result lies in the triangle when s and u are not negative and s + u is at most 1. The
// sampling loops keep to that by running j only while i + j <= n.
WKSPointZ At(const WKSTriangleZ& t, double s, double u) {
  return {t[0].X + s * (t[1].X - t[0].X) + u * (t[2].X - t[0].X),
          t[0].Y + s * (t[1].Y - t[0].Y) + u * (t[2].Y - t[0].Y),
          t[0].Z + s * (t[1].Z - t[0].Z) + u * (t[2].Z - t[0].Z)};
}

double Dist(const WKSPointZ& a, const WKSPointZ& b) { return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }

// Braces evaluate their elements from left to right, so X, Y and Z draw from the generator in a
// fixed order. Arguments of a function call would have no such guarantee.
WKSPointZ RandomPoint(std::mt19937_64& random, double spread) {
  std::uniform_real_distribution<double> u(-spread, spread);
  return {u(random), u(random), u(random)};
}

// ---- segment pairs ----

TEST_F(Vector3DPairsTest, SegmentPairClosedForms) {
  struct Case {
    const char* what;
    WKSPointZ a, b, c, d;
    // A ray goes on past its second point but not back behind its first. The two rows that differ
    // only in ray1 show it: the segment stops at X = 1, 2 short of the line X = 3, and the ray
    // reaches it.
    bool ray1, ray2;
    // In the second skew row the nearest points are the end (5, 0, 0) and (8, 0, 4), so the
    // distance is the hypotenuse of 3 and 4.
    double distance;
  } cases[] = {
      {"skew: X axis and a Y-parallel line 3 above", {-5, 0, 0}, {5, 0, 0}, {0, -5, 3}, {0, 5, 3}, false, false, 3},
      {"skew, the closest point of one an end", {-5, 0, 0}, {5, 0, 0}, {8, -5, 4}, {8, 5, 4}, false, false, 5},
      {"crossing", {-1, -1, -1}, {1, 1, 1}, {1, -1, -1}, {-1, 1, 1}, false, false, 0},
      {"parallel and overlapping", {0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {6, 0, 0}, false, false, 0},
      {"parallel, 2 apart", {0, 0, 0}, {4, 0, 0}, {1, 2, 0}, {3, 2, 0}, false, false, 2},
      {"collinear with a gap", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, false, false, 2},
      {"anti-parallel, end to end", {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {3, 0, 0}, false, false, 2},
      {"meets only beyond the first's end", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, false, false, 2},
      {"the same, the first a ray", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, true, false, 0},
      {"the second a point", {0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {2, 3, 0}, false, false, 3},
      {"both points", {1, 1, 1}, {1, 1, 1}, {1, 1, 3}, {1, 1, 3}, false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WKSPointZ n1, n2;
    const double d = V::Distance(c.a, c.b, c.c, c.d, &n1, &n2, c.ray1, c.ray2);
    EXPECT_NEAR(d, c.distance, 1e-12);
    EXPECT_NEAR(Dist(n1, n2), c.distance, 1e-12) << "the nearest pair lies that far apart";
    // A distance of exactly 0 and a meeting must go together, so the expectation is derived from
    // the distance column.
    EXPECT_EQ(V::Intersects(c.a, c.b, c.c, c.d, nullptr, nullptr, c.ray1, c.ray2), c.distance == 0);
  }
}

TEST_F(Vector3DPairsTest, SegmentPairMeetsWithinTheLargerTolerance) {
  // The gap of 0.004 lies between the two tolerances used below, so the answer shows which of them
  // rules.
  const WKSPointZ a{-5, 0, 0}, b{5, 0, 0}, c{0, -5, 0.004}, d{0, 5, 0.004};
  EXPECT_GT(V::Distance(a, b, c, d, nullptr, nullptr, false, false), 0);
  SetTolerance(0.001);
  EXPECT_FALSE(V::Intersects(a, b, c, d, nullptr, nullptr, false, false));
  SetZTolerance(0.005);  // the larger of the two rules
  EXPECT_TRUE(V::Intersects(a, b, c, d, nullptr, nullptr, false, false));
}

TEST_F(Vector3DPairsTest, SegmentPairAgainstASample) {
  // The fixed seed keeps the trials repeatable, and the index k in the messages names the failing
  // one.
  std::mt19937_64 random(42);
  constexpr int n = 400;
  for (int k = 0; k < 60; ++k) {
    const WKSPointZ a = RandomPoint(random, 10), b = RandomPoint(random, 10), c = RandomPoint(random, 10),
                    d = RandomPoint(random, 10);
    WKSPointZ n1, n2;
    const double got = V::Distance(a, b, c, d, &n1, &n2, false, false);
    // The sampled minimum never beats the exact one and comes within the sampling step of it.
    double sampled = 1e300;
    for (int i = 0; i <= n; ++i) {
      const double s = double(i) / n;
      const WKSPointZ p{a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y), a.Z + s * (b.Z - a.Z)};
      double q = 0;
      // The sampled point is measured exactly against the second segment, so the first is the only
      // one sampled. The value in q is a squared distance, hence the root on the next line.
      Vector3DKernel::QueryPointAndDistance(0, p, c, d, true, nullptr, &q, nullptr);
      sampled = std::min(sampled, std::sqrt(q));
    }
    EXPECT_LE(got, sampled + 1e-9) << k;
    // The true nearest point is less than one step from some sample, and moving a point by a
    // length changes its distance by no more than that length. For a segment 20 long the step is
    // 20 / 400 = 0.05.
    EXPECT_GE(got, sampled - Dist(a, b) / n) << k;
    EXPECT_NEAR(Dist(n1, n2), got, 1e-9) << k;
  }
}

TEST_F(Vector3DPairsTest, PointOnSegmentOrRay) {
  const WKSPointZ a{0, 0, 0}, b{4, 4, 2};
  EXPECT_TRUE(V::Intersects({2, 2, 1}, a, b, false));
  EXPECT_FALSE(V::Intersects({2, 2, 1.01}, a, b, false));
  EXPECT_FALSE(V::Intersects({6, 6, 3}, a, b, false)) << "on the line past the end";
  EXPECT_TRUE(V::Intersects({6, 6, 3}, a, b, true)) << "on the ray";
  EXPECT_FALSE(V::Intersects({-2, -2, -1}, a, b, true)) << "behind the start";
  // Within the tolerance of the line beside it, not only along it.
  SetTolerance(0.02);
  // The point is 0.01 above the line's midpoint in Z, but the line is tilted, so its distance from
  // the line is about 0.0094, inside the tolerance of 0.02. The same point failed above, before
  // the tolerance was set.
  EXPECT_TRUE(V::Intersects({2, 2, 1.01}, a, b, false));
  EXPECT_TRUE(V::Intersects({4.01, 4, 2}, a, b, false)) << "just past the end";
}

// ---- segments and boxes ----

TEST_F(Vector3DPairsTest, SegmentAndBoxClipping) {
  const WKSEnvelopeZ box{0, 0, 0, 2, 2, 2};
  struct Case {
    const char* what;
    WKSPointZ from, to;
    bool ray;
    // In the corner row the line has Y = 2.25 at X = 2, just past the corner at (2, 2). The
    // extents of segment and box overlap there, so comparing extents alone would report a meeting.
    bool meets;
    // This counts crossings of the box's surface, not common points: a segment wholly inside meets
    // the box and still has none.
    int count;
  } cases[] = {
      {"starts inside and leaves: the exit", {1, 1, 1}, {5, 1, 1}, false, true, 1},
      {"passes through: entry, exit", {-1, 1, 1}, {3, 1, 1}, false, true, 2},
      {"wholly inside", {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}, false, true, 0},
      {"ends before the box", {-3, 1, 1}, {-1, 1, 1}, false, false, 0},
      {"the same as a ray", {-3, 1, 1}, {-1, 1, 1}, true, true, 2},
      {"above the Z range, parallel", {-1, 1, 3}, {3, 1, 3}, false, false, 0},
      {"diagonal past a corner", {4, 0, 1}, {0, 4.5, 1}, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WKSPointZ points[2];
    int count = -1;
    EXPECT_EQ(V::Intersects(c.from, c.to, box, points, &count, c.ray), c.meets);
    // For a miss the count is not part of what is checked.
    if (c.meets) {
      EXPECT_EQ(count, c.count);
    }
  }
  WKSPointZ points[2];
  int count = 0;
  ASSERT_TRUE(V::Intersects({-1, 1, 1}, {3, 1, 1}, box, points, &count, false));
  // The points follow the direction of travel, entry at X = 0 before exit at X = 2.
  EXPECT_NEAR(points[0].X, 0, 1e-12);
  EXPECT_NEAR(points[1].X, 2, 1e-12);
}

TEST_F(Vector3DPairsTest, SegmentAndBoxDistance) {
  const WKSEnvelopeZ box{0, 0, 0, 2, 2, 2};
  EXPECT_EQ(V::Distance({-1, 1, 1}, {3, 1, 1}, box), 0);
  EXPECT_NEAR(V::Distance({-1, 1, 5}, {3, 1, 5}, box), 3, 1e-12);               // above the top face
  // The segment runs along Y at X = 3 and Z = 4, and the nearest edge is at X = 2 and Z = 2, so
  // the offsets are 1 and 2.
  EXPECT_NEAR(V::Distance({3, -1, 4}, {3, 3, 4}, box), std::hypot(1, 2), 1e-12);  // past an edge
  // Skew to an edge: the closest pair lies inside both.
  EXPECT_NEAR(V::Distance({3, 2, 3}, {2, 3, 3}, box), std::hypot(0.5, 0.5, 1), 1e-12);
  // An empty box is no place: no distance, rather than a 0 that reads as a meeting.
  EXPECT_TRUE(std::isnan(V::Distance({3, 3, 3}, {4, 4, 4}, WKS::EmptyEnvelopeZ())));
  EXPECT_TRUE(std::isnan(V::Distance(Tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), WKS::EmptyEnvelopeZ())));
  // A segment 0.004 above the top face meets it within a Z tolerance of 0.005, not within the
  // XY tolerance alone.
  SetTolerance(0.001);
  EXPECT_FALSE(V::Intersects({-1, 1, 2.004}, {3, 1, 2.004}, box, nullptr, nullptr, false));
  SetZTolerance(0.005);
  EXPECT_TRUE(V::Intersects({-1, 1, 2.004}, {3, 1, 2.004}, box, nullptr, nullptr, false));
  // The larger tolerance reaches across X and Y as well: one reach in every direction.
  EXPECT_TRUE(V::Intersects({2.004, 1, -1}, {2.004, 1, 3}, box, nullptr, nullptr, false));
  // The triangle stands in the plane X = 2.004, beside the face at X = 2. The gap is in X, yet the
  // Z tolerance of 0.005 bridges it.
  EXPECT_TRUE(V::Intersects(Tri({2.004, -1, -1}, {2.004, 3, -1}, {2.004, 1, 3}), box));
}

// The box's parameter interval with no tolerance, for seeded cases away from its faces.
bool ClipsExactly(const WKSPointZ& a, const WKSPointZ& b, const WKSEnvelopeZ& e) {
  // The interval starts as the whole segment, and each axis cuts it down to the part between that
  // axis's two faces. Something left over means a meeting.
  double lo = 0, hi = 1;
  const double from[3] = {a.X, a.Y, a.Z}, d[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
  const double mins[3] = {e.XMin, e.YMin, e.ZMin}, maxs[3] = {e.XMax, e.YMax, e.ZMax};
  for (int i = 0; i < 3; ++i) {
    // These are the parameters at which the segment's line reaches the two faces. Going from X =
    // -6 to 6 past faces at -2 and 2 gives 4/12 and 8/12. The form needs a segment that moves
    // along all three axes, as the divisor is that movement.
    double t0 = (mins[i] - from[i]) / d[i], t1 = (maxs[i] - from[i]) / d[i];
    // A segment running towards smaller values reaches the upper face first, so the two are put in
    // order before narrowing.
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  return lo <= hi;
}

TEST_F(Vector3DPairsTest, SegmentAndBoxAgainstExactClipping) {
  std::mt19937_64 random(7);
  const WKSEnvelopeZ box{-2, -1, -3, 2, 3, 1};
  int meets = 0;
  for (int k = 0; k < 2000; ++k) {
    const WKSPointZ a = RandomPoint(random, 6), b = RandomPoint(random, 6);
    const bool exact = ClipsExactly(a, b, box);
    meets += exact;
    EXPECT_EQ(V::Intersects(a, b, box, nullptr, nullptr, false), exact) << k;
    EXPECT_EQ(V::Distance(a, b, box) == 0, exact) << k;
  }
  // Guards the trial itself: if nearly all random segments missed, agreement on misses would prove
  // little.
  EXPECT_GT(meets, 100);
}

// ---- triangles ----

TEST_F(Vector3DPairsTest, ProjectionDropsTheLargestNormalCoordinate) {
  WKSPoint out;
  // Dropping the axis on which the normal is largest keeps the projected figure from collapsing to
  // a line. When two are equal the earlier axis goes: X for (1, 1, 0), leaving (2, 3), and Y for
  // (0, 1, 1), leaving (1, 3).
  V::ProjectToCoordinatePlane({1, 2, 3}, {1, 1, 0}, &out);
  EXPECT_EQ(out.X, 2);
  EXPECT_EQ(out.Y, 3);
  V::ProjectToCoordinatePlane({1, 2, 3}, {0, 1, 1}, &out);
  EXPECT_EQ(out.X, 1);
  EXPECT_EQ(out.Y, 3);
  V::ProjectToCoordinatePlane({1, 2, 3}, {0, 0, 1}, &out);
  EXPECT_EQ(out.X, 1);
  EXPECT_EQ(out.Y, 2);
}

TEST_F(Vector3DPairsTest, PointAboveATiltedTriangle) {
  // The plane x + y + z = 3 through three axis points; its unit normal is (1, 1, 1) / sqrt 3.
  const WKSTriangleZ t = Tri({3, 0, 0}, {0, 3, 0}, {0, 0, 3});
  const double h = 2;
  const WKSPointZ foot{1, 1, 1};
  // Adding h / sqrt 3 on each axis moves the foot by h along the unit normal: 3 * (2 / sqrt 3)^2 =
  // 4, whose root is 2.
  const WKSPointZ p{1 + h / std::sqrt(3.0), 1 + h / std::sqrt(3.0), 1 + h / std::sqrt(3.0)};
  WKSPointZ nearest;
  EXPECT_NEAR(V::Distance(p, t, &nearest), h, 1e-12);
  EXPECT_NEAR(Dist(nearest, foot), 0, 1e-12);
  EXPECT_FALSE(V::Intersects(p, t));
  EXPECT_TRUE(V::Intersects(foot, t));
  // Beyond a corner: the corner is the nearest point; beyond an edge's middle: its foot.
  EXPECT_NEAR(V::Distance({5, -1, -1}, t, &nearest), Dist({5, -1, -1}, {3, 0, 0}), 1e-12);
  EXPECT_NEAR(Dist(nearest, {3, 0, 0}), 0, 1e-12);
  // Both outside points have coordinates that add up to 3, so they lie in the triangle's plane and
  // the distance runs within it: sqrt 6 to the corner and sqrt 1.5 to the edge's middle.
  EXPECT_NEAR(V::Distance({2, 2, -1}, t, &nearest), Dist({2, 2, -1}, {1.5, 1.5, 0}), 1e-12);
}

TEST_F(Vector3DPairsTest, PointAndTriangleWithinTheZTolerance) {
  const WKSTriangleZ t = Tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  const WKSPointZ p{1, 1, 0.004};
  SetTolerance(0.001);
  EXPECT_FALSE(V::Intersects(p, t));
  SetZTolerance(0.005);
  EXPECT_TRUE(V::Intersects(p, t));
  // Within the tolerance the distance is exactly 0 and not 0.004, so it agrees with Intersects.
  EXPECT_EQ(V::Distance(p, t, nullptr), 0);
}

TEST_F(Vector3DPairsTest, PointAndTriangleWithoutArea) {
  // Collinear corners: the distance to the segment they span.
  const WKSTriangleZ line = Tri({0, 0, 0}, {2, 0, 0}, {4, 0, 0});
  WKSPointZ nearest;
  // Collinear corners give a zero normal, so there is no plane to drop a perpendicular on. The
  // foot X = 3 lies past the middle corner, which shows that the whole span from 0 to 4 is used.
  EXPECT_NEAR(V::Distance({3, 0, 5}, line, &nearest), 5, 1e-12);
  EXPECT_NEAR(nearest.X, 3, 1e-12);
  const WKSTriangleZ point = Tri({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
  EXPECT_NEAR(V::Distance({1, 1, 4}, point, nullptr), 3, 1e-12);
}

TEST_F(Vector3DPairsTest, PointAndTriangleAgainstASample) {
  std::mt19937_64 random(3);
  constexpr int n = 150;
  for (int k = 0; k < 40; ++k) {
    // The order in which the three arguments are evaluated is unspecified, so compilers may assign
    // the corners differently. The checks hold for whatever triangle results.
    const WKSTriangleZ t = Tri(RandomPoint(random, 5), RandomPoint(random, 5), RandomPoint(random, 5));
    const WKSPointZ p = RandomPoint(random, 8);
    WKSPointZ nearest;
    const double got = V::Distance(p, t, &nearest);
    double sampled = 1e300;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j) sampled = std::min(sampled, Dist(p, At(t, double(i) / n, double(j) / n)));
    // The grid cells are copies of the triangle shrunk by n, so any point of it is within the
    // longest side divided by n of a grid point. That bounds how far the sampled minimum can
    // exceed the exact one.
    const double step = std::max({Dist(t[0], t[1]), Dist(t[1], t[2]), Dist(t[2], t[0])}) / n;
    EXPECT_LE(got, sampled + 1e-9) << k;
    EXPECT_GE(got, sampled - step) << k;
    EXPECT_NEAR(Dist(p, nearest), got, 1e-9) << k;
  }
}

TEST_F(Vector3DPairsTest, SegmentAndTriangle) {
  const WKSTriangleZ t = Tri({0, 0, 0}, {6, 0, 0}, {0, 6, 0});
  WKSPointZ points[2];
  int count = -1;
  // Vertical through the interior, far from the edges.
  ASSERT_TRUE(V::Intersects({1, 1, -2}, {1, 1, 3}, t, points, &count, false));
  EXPECT_EQ(count, 1);
  // The segment ends 2 below and 3 above the plane, so it pierces at (1, 1, 0).
  EXPECT_NEAR(Dist(points[0], {1, 1, 0}), 0, 1e-12);
  EXPECT_EQ(V::Distance({1, 1, -2}, {1, 1, 3}, t, false), 0) << "a piercing segment is at distance 0";
  EXPECT_EQ(V::Distance({1, 1, -2}, {1, 1, 3}, t, true), 0);
  // Stopping short of the plane; the ray goes on to it.
  EXPECT_FALSE(V::Intersects({1, 1, 3}, {1, 1, 1}, t, nullptr, nullptr, false));
  EXPECT_TRUE(V::Intersects({1, 1, 3}, {1, 1, 1}, t, nullptr, nullptr, true));
  // The last argument of this Distance does not lengthen the segment: the answer is the height 1
  // of its lower end, although the ray just tested reaches the face.
  EXPECT_NEAR(V::Distance({1, 1, 3}, {1, 1, 1}, t, true), 1, 1e-12);
  // In the plane, crossing: the common part, lesser parameter first.
  ASSERT_TRUE(V::Intersects({-1, 1, 0}, {7, 1, 0}, t, points, &count, false));
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(points[0].X, 0, 1e-12);
  // At Y = 1 the slanted edge X + Y = 6 is reached at X = 5, so the common part ends there and not
  // at the segment's own end, 7.
  EXPECT_NEAR(points[1].X, 5, 1e-12);
  // Parallel, 2 above: the ends and the edges measure it.
  EXPECT_NEAR(V::Distance({1, 1, 2}, {2, 1, 2}, t, true), 2, 1e-12);
  // A crossing within the tolerance of the start is the start exactly.
  SetTolerance(0.01);
  ASSERT_TRUE(V::Intersects({1, 1, 0.005}, {1, 1, 3}, t, points, &count, false));
  // The segment starts 0.005 above the plane and goes up, so it never reaches Z = 0. The tolerance
  // makes it a meeting, and the point returned is the start itself, not its projection.
  EXPECT_EQ(points[0].Z, 0.005);
}

// The nearest part of a segment that does not meet the triangle is an end over its face or a
// point against one of its edges; ends far from the plane on one side may be left unmeasured,
// never one that is nearer than the edges.
TEST_F(Vector3DPairsTest, SegmentAndTriangleNearestFeature) {
  const WKSTriangleZ t = Tri({0, 0, 0}, {6, 0, 0}, {0, 6, 0});
  // The sliver is 10 long and 0.01 high. The tested end is 1 above its inside, while the edges are
  // at most about 1.0000125 away, so measuring the edges alone would miss the answer by more than
  // the 1e-12 allowed.
  const WKSTriangleZ sliver = Tri({0, 0, 0}, {10, 0, 0}, {5, 0.01, 0});
  const double nan = std::nan("");
  struct Case {
    const char* what;
    WKSTriangleZ triangle;
    WKSPointZ from, to;
    double tolerance;  // 0: none in force
    // The expected values come from offsets to an edge: (-1, 3, 10) is 1 beside the edge X = 0 and
    // 10 above it, giving sqrt(1 + 100). With one end NaN the other still decides, and NaN comes
    // back when neither is usable.
    double distance;   // NaN: NaN
  } cases[] = {
      {"an end over the face, nearer than the edges", t, {1, 1, 2}, {5, 5, 9}, 0, 2},
      {"the other end over the face", t, {5, 5, 9}, {1, 1, 2}, 0, 2},
      {"crossing the plane beside the triangle: an edge", t, {-1, 3, -10}, {-1, 3, 10}, 0, 1},
      {"both ends far above, beside an edge", t, {-1, 3, 10}, {-1, 3, 20}, 0, std::sqrt(101.0)},
      {"parallel to an edge, off the plane", t, {-2, 1, 1}, {-2, 5, 1}, 0, std::sqrt(5.0)},
      {"an end over a sliver", sliver, {5, 0.005, 1}, {5, 0.005, 3}, 0, 1},
      {"beside an edge within the tolerance", t, {-1, 3, -10}, {-1, 3, 10}, 2, 0},
      {"just off the face within the tolerance", t, {1, 1, 0.005}, {2, 1, 0.005}, 0.01, 0},
      {"one end NaN: the other end", t, {nan, 0, 0}, {1, 1, 1}, 0, 1},
      {"both ends NaN", t, {nan, 0, 0}, {0, nan, 1}, 0, nan},
  };
  for (const Case& c : cases) {
    if (c.tolerance > 0) SetTolerance(c.tolerance);
    const double d = V::Distance(c.from, c.to, c.triangle, true);
    // NaN is unequal to itself, so it needs its own test and cannot go through EXPECT_NEAR.
    if (std::isnan(c.distance))
      EXPECT_TRUE(std::isnan(d)) << c.what << ": " << d;
    else
      EXPECT_NEAR(d, c.distance, 1e-12) << c.what;
    // NaN puts back the state without a tolerance. Rows with 0 do not set one, so they would
    // otherwise inherit the value of the row before.
    if (c.tolerance > 0) SetTolerance(nan);
  }
}

TEST_F(Vector3DPairsTest, SegmentAndSliverTriangle) {
  // Corners on one line: the triangle is its edges, and a segment crossing them meets it.
  const WKSTriangleZ sliver = Tri({0, 0, 0}, {2, 0, 0}, {4, 0, 0});
  // The two edge vectors are parallel and their cross product is zero, so the meeting at (1, 0, 0)
  // has to be found on the edges.
  EXPECT_TRUE(V::Intersects({1, -1, 0}, {1, 1, 0}, sliver, nullptr, nullptr, false));
  EXPECT_FALSE(V::Intersects({1, -1, 1}, {1, 1, 1}, sliver, nullptr, nullptr, false));
}

TEST_F(Vector3DPairsTest, TrianglePairs) {
  const WKSTriangleZ flat = Tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  struct Case {
    const char* what;
    WKSTriangleZ other;
    bool meets;
    // The coplanar pair is measured from (5, 5) to the slanted edge X + Y = 4: (10 - 4) / sqrt 2 =
    // 3 sqrt 2.
    double distance;
  } cases[] = {
      {"links of a chain", Tri({1, 1, -1}, {1, 1, 2}, {1, -2, 2}), true, 0},
      {"crossing the interior, edges far apart", Tri({1, 1, -2}, {1.2, 1, 2}, {0.8, 1.3, 2}), true, 0},
      {"parallel, 3 above", Tri({0, 0, 3}, {4, 0, 3}, {0, 4, 3}), false, 3},
      {"coplanar, overlapping", Tri({1, 1, 0}, {5, 1, 0}, {1, 5, 0}), true, 0},
      {"coplanar, apart", Tri({5, 5, 0}, {8, 5, 0}, {5, 8, 0}), false, std::sqrt(2.0) * 3},
      {"touching at a corner", Tri({4, 0, 0}, {6, 0, 1}, {6, 1, 0}), true, 0},
      {"above, corner down", Tri({1, 1, 1}, {2, 1, 3}, {1, 2, 3}), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(V::Intersects(flat, c.other), c.meets);
    // The triangles play different parts as first and second argument, so each row is asked both
    // ways round.
    EXPECT_EQ(V::Intersects(c.other, flat), c.meets) << "either order";
    EXPECT_NEAR(V::Distance(flat, c.other), c.distance, 1e-12);
    EXPECT_NEAR(V::Distance(c.other, flat), c.distance, 1e-12);
  }
}

// Segment and triangle crossing with no tolerance, by barycentric coordinates.
bool CrossesExactly(const WKSPointZ& a, const WKSPointZ& b, const WKSTriangleZ& t) {
  // This is the Moller-Trumbore form: u and v are the weights of the second and third corner at
  // the crossing, and w is its place along the segment. For (1, 1, -2) to (1, 1, 3) and the
  // corners (0, 0, 0), (6, 0, 0), (0, 6, 0), det is -180, u and v are 1/6 and w is 0.4, which is Z
  // = 0.
  const WKSPointZ e1 = WKS::Sub(t[1], t[0]), e2 = WKS::Sub(t[2], t[0]), d = WKS::Sub(b, a);
  const WKSPointZ p = V::CrossProduct(d, e2);
  // The determinant is zero when the segment is parallel to the plane, so the divisions below need
  // a segment that is not. The random corners give that in practice.
  const double det = V::DotProduct(e1, p, nullptr);
  const WKSPointZ s = WKS::Sub(a, t[0]);
  const double u = V::DotProduct(s, p, nullptr) / det;
  const WKSPointZ q = V::CrossProduct(s, e1);
  const double v = V::DotProduct(d, q, nullptr) / det;
  const double w = V::DotProduct(e2, q, nullptr) / det;
  // The first three conditions keep the crossing inside the triangle, the last two keep it between
  // a and b.
  return u >= 0 && v >= 0 && u + v <= 1 && w >= 0 && w <= 1;
}

TEST_F(Vector3DPairsTest, TrianglePairsAgainstEdgeCrossingsAndASample) {
  std::mt19937_64 random(19);
  int meets = 0;
  for (int k = 0; k < 400; ++k) {
    const WKSTriangleZ a = Tri(RandomPoint(random, 4), RandomPoint(random, 4), RandomPoint(random, 4));
    const WKSTriangleZ b = Tri(RandomPoint(random, 4), RandomPoint(random, 4), RandomPoint(random, 4));
    // Two triangles in general position meet exactly when an edge of one crosses the other.
    bool exact = false;
    // The three edges of each triangle are tested against the other. Both directions are needed,
    // because one triangle can pass through the other's inside without its own inside being
    // touched by an edge.
    for (int i = 0; i < 3; ++i)
      exact = exact || CrossesExactly(a[i], a[(i + 1) % 3], b) || CrossesExactly(b[i], b[(i + 1) % 3], a);
    meets += exact;
    EXPECT_EQ(V::Intersects(a, b), exact) << k;
    const double d = V::Distance(a, b);
    EXPECT_EQ(d == 0, exact) << k;
    // Sampling costs 61 * 62 / 2 = 1891 distances for a pair, so it is done for one trial in
    // twenty, and only for separate pairs, as a meeting has already been checked to give 0.
    if (k % 20 != 0 || exact) continue;
    constexpr int n = 60;
    double sampled = 1e300;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j)
        sampled = std::min(sampled, V::Distance(At(a, double(i) / n, double(j) / n), b, nullptr));
    // Points are sampled on a alone and measured exactly against b, so the sides of a set the
    // step.
    const double step = std::max({Dist(a[0], a[1]), Dist(a[1], a[2]), Dist(a[2], a[0])}) / n;
    EXPECT_LE(d, sampled + 1e-9) << k;
    EXPECT_GE(d, sampled - step) << k;
  }
  EXPECT_GT(meets, 40);
}

// ---- triangles and boxes ----

// Sutherland-Hodgman: the triangle clipped by the box's six half-spaces is not empty.
bool ClipsTriangleExactly(const WKSTriangleZ& t, const WKSEnvelopeZ& e) {
  std::vector<WKSPointZ> poly{t[0], t[1], t[2]};
  // The six planes are numbered by axis, lower face before upper: 0 is XMin, 1 is XMax and 5 is
  // ZMax. The loop ends early once nothing is left, as an empty polygon cannot grow again.
  for (int plane = 0; plane < 6 && !poly.empty(); ++plane) {
    const int axis = plane / 2;
    const bool upper = plane % 2;
    const double bound = axis == 0 ? (upper ? e.XMax : e.XMin) : axis == 1 ? (upper ? e.YMax : e.YMin)
                                                                             : (upper ? e.ZMax : e.ZMin);
    auto c = [axis](const WKSPointZ& p) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; };
    // A point on the plane counts as inside, so a triangle that just touches the box is not
    // clipped away.
    auto in = [&](const WKSPointZ& p) { return upper ? c(p) <= bound : c(p) >= bound; };
    std::vector<WKSPointZ> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const WKSPointZ& p = poly[i];
      const WKSPointZ& q = poly[(i + 1) % poly.size()];
      if (in(p)) out.push_back(p);
      // An edge with its ends on different sides adds the point where it crosses the plane. It
      // goes in after p and before the next corner, which keeps the corners in order around the
      // polygon.
      if (in(p) != in(q)) {
        // The divisor cannot be zero, because p and q lie on different sides of the bound. With p
        // at 0, q at 8 and the bound at 2, s is 0.25.
        const double s = (bound - c(p)) / (c(q) - c(p));
        out.push_back(WKS::Add(p, WKS::Mul(s, WKS::Sub(q, p))));
      }
    }
    // The next plane works on what this one left, so the final polygon is the part inside all six.
    poly = out;
  }
  return !poly.empty();
}

TEST_F(Vector3DPairsTest, TriangleAndBox) {
  const WKSEnvelopeZ box{0, 0, 0, 2, 2, 2};
  struct Case {
    const char* what;
    WKSTriangleZ t;
    // In the piercing row the slanted edge is X + Y = 5, while the box reaches X + Y = 4 at most,
    // and the other edges lie at -5. No edge of the triangle touches the box, so the meeting is
    // found only by testing the face against the box.
    bool meets;
    double distance;
  } cases[] = {
      {"wholly inside", Tri({0.5, 0.5, 0.5}, {1.5, 0.5, 0.5}, {0.5, 1.5, 1.5}), true, 0},
      {"far off", Tri({10, 10, 10}, {11, 10, 10}, {10, 11, 10}), false, std::sqrt(8.0 * 8 * 3)},
      // The plane x + y + z = 6.5 passes 0.5 / sqrt 3 beyond the corner (2, 2, 2).
      {"extents overlap, plane misses", Tri({6.5, 0, 0}, {0, 6.5, 0}, {0, 0, 6.5}), false, 0.5 / std::sqrt(3.0)},
      {"box pierces the interior, edges outside", Tri({-5, -5, 1}, {10, -5, 1}, {-5, 10, 1}), true, 0},
      {"2 above the top face", Tri({-5, -5, 4}, {10, -5, 4}, {-5, 10, 4}), false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(V::Intersects(c.t, box), c.meets);
    // The clipping helper is tried on the hand-worked rows too, because the random trials below
    // take its word as the answer.
    EXPECT_EQ(ClipsTriangleExactly(c.t, box), c.meets) << "the independent form agrees";
    EXPECT_NEAR(V::Distance(c.t, box), c.distance, 1e-12);
    EXPECT_EQ(V::Distance(c.t, box) == 0, c.meets);
  }
  // Touching the top face within the Z tolerance.
  const WKSTriangleZ above = Tri({-5, -5, 2.004}, {10, -5, 2.004}, {-5, 10, 2.004});
  SetTolerance(0.001);
  EXPECT_FALSE(V::Intersects(above, box));
  SetZTolerance(0.005);
  EXPECT_TRUE(V::Intersects(above, box));
  EXPECT_EQ(V::Distance(above, box), 0);
}

TEST_F(Vector3DPairsTest, TriangleAndBoxAgainstExactClipping) {
  std::mt19937_64 random(23);
  const WKSEnvelopeZ box{-1, -2, -1, 2, 1, 1.5};
  int meets = 0;
  for (int k = 0; k < 2000; ++k) {
    const WKSTriangleZ t = Tri(RandomPoint(random, 5), RandomPoint(random, 5), RandomPoint(random, 5));
    const bool exact = ClipsTriangleExactly(t, box);
    meets += exact;
    EXPECT_EQ(V::Intersects(t, box), exact) << k;
    EXPECT_EQ(V::Distance(t, box) == 0, exact) << k;
  }
  // As with the segments, this makes sure that the trials contain a fair number of meetings.
  EXPECT_GT(meets, 200);
}

TEST_F(Vector3DPairsTest, NearestPointOfABox) {
  const WKSEnvelopeZ box{0, 0, 0, 4, 6, 2};
  WKSPointZ q;
  V::QueryNearestPoint({5, 7, 3}, box, &q);
  EXPECT_EQ(q.X, 4);
  EXPECT_EQ(q.Y, 6);
  EXPECT_EQ(q.Z, 2);
  // A point inside is moved to the nearest face and not returned as it is. The distances are 2 to
  // both X faces, 3 to both Y faces and 1 to both Z faces, so Z changes, and the tie goes to the
  // lower face.
  V::QueryNearestPoint({2, 3, 1}, box, &q);  // equally near both Z faces, farther from the rest
  EXPECT_EQ(q.X, 2);
  EXPECT_EQ(q.Y, 3);
  EXPECT_EQ(q.Z, 0);
  V::QueryNearestPoint({0.5, 3, 1}, box, &q);  // the X face is strictly nearer
  EXPECT_EQ(q.X, 0);
  EXPECT_EQ(q.Z, 1);
  const WKSPointZ points[] = {{0, 0, 5}, {0, 5, 0}, {9, 9, 9}};
  // The first two points are both 5 away and the third is farther, so the result shows which of
  // the equals is kept.
  V::QueryNearestPoint({0, 0, 0}, 3, points, &q);
  EXPECT_EQ(q.Z, 5) << "the first of equally near points";
}

}  // namespace
