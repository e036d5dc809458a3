/*
 * Checks where a line or segment meets an elliptic arc, how far apart segments and boxes lie from
 * it, and how often a horizontal ray crosses it. Each test sets a tolerance, builds arcs by
 * center, major semi-axis, axis ratio, rotation, start parameter and signed sweep, then compares
 * the answers with values worked out by hand, by a separate quadratic or by dense sampling.
 * EmbeddedIntersection answers for the whole ellipse and the endless line, whereas Intersection
 * keeps to the arc and segment unless extension bits widen them. Points, arc parameters and line
 * parameters come back in parallel arrays, so index i means the same crossing in all three.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;
using KOVA::IntersectCount;
using KOVA::IntersectPointFlag;
using KOVA::IntersectResult;

// The intersection calls take no array size, so every output buffer must have this much room.
constexpr int kRoom = EllipticArcImpl::c_LineIntersectionRoom;

class EllipticArcLineIntersectionTest : public KernelTest {};

// The line parameters where p0 + t (p1 - p0) meets the ellipse (center, a, b, rotation),
// ascending: the quadratic in map coordinates, solved on its own.
std::vector<double> CrossingsByQuadratic(WKSPoint center, double a, double b, double rotation, WKSPoint p0,
                                         WKSPoint p1) {
  // Undoing the shift, rotation and axis lengths is an affine map, so t on the mapped line is the
  // same t as on the original and can be compared directly with the arc's answers.
  const double c = std::cos(rotation), s = std::sin(rotation);
  auto local = [&](WKSPoint p) {
    const double dx = p.X - center.X, dy = p.Y - center.Y;
    return WKSPoint{(dx * c + dy * s) / a, (dy * c - dx * s) / b};  // on the unit circle
  };
  const WKSPoint q0 = local(p0), q1 = local(p1);
  const double dx = q1.X - q0.X, dy = q1.Y - q0.Y;
  // Coefficients of |q0 + t (q1 - q0)|^2 = 1. For a = 2, b = 1 and the line (-3, -1) to (3, 1), q0
  // is (-1.5, -1) and the step (3, 2), giving A = 13, B = -13, C = 2.25, D = 52 and t of about
  // 0.223 and 0.777. The points p0 and p1 must differ, or A is zero.
  const double A = dx * dx + dy * dy, B = 2 * (q0.X * dx + q0.Y * dy), C = q0.X * q0.X + q0.Y * q0.Y - 1;
  const double D = B * B - 4 * A * C;
  if (D < 0) return {};
  // A is positive, so the root with the minus sign comes first. A tangent line with D exactly 0
  // would yield the same root twice, not once.
  std::vector<double> t{(-B - std::sqrt(D)) / (2 * A), (-B + std::sqrt(D)) / (2 * A)};
  return t;
}

TEST_F(EllipticArcLineIntersectionTest, TheMajorAxisMeetsBothVertices) {
  SetTolerance(1e-9);
  // The arc spans only V from 0 to 1, yet the vertex at V = pi is expected too, because the
  // embedded ellipse is what counts here.
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, 1);
  const WKSPoint p0{0, 0}, p1{1, 0};
  WKSPoint points[kRoom];
  double vs[kRoom], ts[kRoom];
  const IntersectResult r = arc.EmbeddedIntersection(true, &p0, &p1, points, vs, ts);
  ASSERT_EQ(IntersectCount(r), 2u);
  EXPECT_POINT_NEAR(points[0], -2, 0, 1e-15);
  EXPECT_POINT_NEAR(points[1], 2, 0, 1e-15);
  EXPECT_NEAR(ts[0], -2, 1e-15);
  EXPECT_NEAR(ts[1], 2, 1e-15);
  EXPECT_EQ(vs[0], kPi);
  EXPECT_EQ(vs[1], 0);
}

TEST_F(EllipticArcLineIntersectionTest, ATangentLineTouchesOnce) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.25, 0, 0, 1);  // b = 0.5
  const WKSPoint p0{-3, 0.5}, p1{3, 0.5};
  WKSPoint points[kRoom];
  double vs[kRoom], ts[kRoom];
  const IntersectResult r = arc.EmbeddedIntersection(true, &p0, &p1, points, vs, ts);
  ASSERT_EQ(IntersectCount(r), 1u);
  // The flag for point 0 marks a touch, which the count of 1 alone would not tell from a single
  // crossing.
  EXPECT_TRUE(IntersectPointFlag(r, 0));
  EXPECT_POINT_NEAR(points[0], 0, 0.5, 1e-9);
  EXPECT_NEAR(ts[0], 0.5, 1e-9);
  // Just above it: nothing.
  const WKSPoint q0{-3, 0.5 + 1e-6}, q1{3, 0.5 + 1e-6};
  // The line is raised by 1e-6, a thousand times the tolerance, so it no longer counts as
  // touching.
  EXPECT_EQ(IntersectCount(arc.EmbeddedIntersection(true, &q0, &q1, points, vs, ts)), 0u);
}

TEST_F(EllipticArcLineIntersectionTest, CrossingsAgreeWithTheQuadratic) {
  SetTolerance(1e-10);
  struct Case {
    WKSPoint center;
    double a, ratio, rotation;
    WKSPoint p0, p1;
  } cases[] = {
      {{0, 0}, 2, 0.5, 0, {-3, -1}, {3, 1}},          {{1, 2}, 5, 0.2, 0.7, {0, 0}, {4, 5}},
      {{1, 2}, 5, 0.2, 0.7, {-6, 2}, {8, 2.5}},       {{-3, 1}, 1, 1, 0, {-5, 0}, {-1, 2}},
      {{0, 0}, 3, 0.9, 2.0, {0.5, 0.5}, {0.6, 0.4}},  // both inside: the line extends
      {{10, -4}, 100, 0.05, 1.2, {0, -50}, {20, 50}},
  };
  for (const Case& c : cases) {
    const EllipticArcImpl whole = ArcByV(c.center, c.a, c.ratio, c.rotation, 0, 2 * kPi);
    WKSPoint points[kRoom];
    double vs[kRoom], ts[kRoom];
    const IntersectResult r = whole.EmbeddedIntersection(false, &c.p0, &c.p1, points, vs, ts);
    const std::vector<double> expected = CrossingsByQuadratic(c.center, c.a, c.a * c.ratio, c.rotation, c.p0, c.p1);
    // Equal sizes have to be asserted first, since the loop below indexes both lists together.
    ASSERT_EQ(IntersectCount(r), expected.size()) << c.a << " " << c.rotation;
    std::vector<double> got(ts, ts + IntersectCount(r));
    // Only the copy is sorted, as the order of the crossings is not relied on. Sorting ts itself
    // would break its pairing with points and vs, which the next loop needs.
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
    for (ULONG i = 0; i < IntersectCount(r); ++i) {
      const WKSPoint on{c.p0.X + ts[i] * (c.p1.X - c.p0.X), c.p0.Y + ts[i] * (c.p1.Y - c.p0.Y)};
      // Every point is checked twice, from its line parameter and from its ellipse parameter. The
      // allowance grows with the ellipse: 1e-7 for a = 100.
      EXPECT_POINT_NEAR(points[i], on.X, on.Y, 1e-9 * c.a);
      const WKSPoint atV = EllipsePoint(c.center, c.a, c.a * c.ratio, c.rotation, vs[i]);
      EXPECT_POINT_NEAR(points[i], atV.X, atV.Y, 1e-9 * c.a);
    }
    // The segment itself keeps only its own crossings.
    const IntersectResult clipped = whole.Intersection(false, true, 0, &c.p0, &c.p1, 0, points, vs, ts);
    const auto inside = std::count_if(expected.begin(), expected.end(), [](double t) { return t >= 0 && t <= 1; });
    EXPECT_EQ(IntersectCount(clipped), static_cast<ULONG>(inside));
  }
}

TEST_F(EllipticArcLineIntersectionTest, EndsAnswerExactly) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({1, 1}, 2, 0.5, 0.3, 0.2, 1.5);
  WKSPoint points[kRoom];
  double vs[kRoom], ts[kRoom];
  // A segment that ends on the ellipse at the to point.
  const WKSPoint outside = EllipsePoint({1, 1}, 3, 1.5, 0.3, 1.7);
  const IntersectResult r = arc.Intersection(false, false, 0, &outside, &arc.m_to, 0, points, vs, ts);
  ASSERT_EQ(IntersectCount(r), 1u);
  // Exact comparison is intended: the arc's stored end is expected back, with both parameters
  // exactly 1, not a computed point close to it.
  EXPECT_POINT_EQ(points[0], arc.m_to.X, arc.m_to.Y);
  EXPECT_EQ(ts[0], 1);
  EXPECT_EQ(vs[0], 1);
  // One that passes within the tolerance of the from point.
  WKSPoint nearFrom = arc.m_from;
  nearFrom.X += 1e-10;
  const WKSPoint far{nearFrom.X + 5, nearFrom.Y + 5};
  // The mirror image of far through nearFrom, which puts nearFrom half way along the segment, a
  // tenth of the tolerance from the from point.
  const WKSPoint back{2 * nearFrom.X - far.X, 2 * nearFrom.Y - far.Y};
  const IntersectResult s = arc.Intersection(false, false, 0, &back, &far, 0, points, vs, ts);
  ASSERT_GE(IntersectCount(s), 1u);
  bool found = false;
  // The line may cross the arc elsewhere as well, so the stored from point is searched for, and
  // its fraction must be exactly 0.
  for (ULONG i = 0; i < IntersectCount(s); ++i)
    if (points[i].X == arc.m_from.X && points[i].Y == arc.m_from.Y) found = vs[i] == 0;
  EXPECT_TRUE(found);
}

TEST_F(EllipticArcLineIntersectionTest, OutsideTheSpanOnlyWithExtension) {
  SetTolerance(1e-9);
  const EllipticArcImpl upper = ArcByV({0, 0}, 2, 0.5, 0, 0.3, kPi - 0.6);  // the upper half, short of the axis
  const WKSPoint p0{1, -1}, p1{1, 0};                                       // crosses the lower half at x = 1
  WKSPoint points[kRoom];
  double vs[kRoom], ts[kRoom];
  // The segment meets the ellipse only at (1, -0.866), V = -pi/3, which the arc from 0.3 to pi -
  // 0.3 does not cover.
  EXPECT_EQ(IntersectCount(upper.Intersection(true, false, 0, &p0, &p1, 0, points, vs, ts)), 0u);
  // Along the ellipse behind the from point: a negative fraction.
  ASSERT_EQ(IntersectCount(upper.Intersection(true, false, 2, &p0, &p1, 0, points, vs, ts)), 1u);
  EXPECT_LT(vs[0], 0);
  // Beyond the to point: above 1.
  ASSERT_EQ(IntersectCount(upper.Intersection(true, false, 8, &p0, &p1, 0, points, vs, ts)), 1u);
  EXPECT_GT(vs[0], 1);
  // The fraction names the point: that far along the ellipse from the from point.
  WKSPoint at;
  // The extension must be passed again, because without it a fraction above 1 yields the to point.
  upper.QueryPoint(true, 8, vs[0], true, at);
  EXPECT_POINT_NEAR(at, points[0].X, points[0].Y, 1e-9);
}

TEST_F(EllipticArcLineIntersectionTest, TheTangentRayBehindTheFromPoint) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, kPi / 2);  // from (2, 0) up and left
  const double L = arc.Length(NAN, NAN, false);
  // Behind the from point the tangent runs down x = 2.
  const WKSPoint p0{1, -1}, p1{3, -1};
  WKSPoint points[kRoom];
  double vs[kRoom], ts[kRoom];
  ASSERT_EQ(IntersectCount(arc.Intersection(true, false, 1, &p0, &p1, 0, points, vs, ts)), 1u);
  EXPECT_POINT_NEAR(points[0], 2, -1, 1e-12);
  // The point (2, -1) lies 1 behind the from point (2, 0) on the tangent, and a fraction is
  // distance over arc length: about -1 / 2.422 = -0.413.
  EXPECT_NEAR(vs[0], -1 / L, 1e-12);
  EXPECT_NEAR(ts[0], 0.5, 1e-12);
  // With the second argument true the answer is an ellipse parameter instead of a fraction. A
  // point on the tangent has none of its own, so the from point's is given.
  ASSERT_EQ(IntersectCount(arc.Intersection(true, true, 1, &p0, &p1, 0, points, vs, ts)), 1u);
  EXPECT_EQ(vs[0], arc.m_fromV);
}

TEST_F(EllipticArcLineIntersectionTest, ASegmentOfNoLengthOnTheEllipse) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, 2 * kPi);
  const WKSPoint p{0, 1}, q{1e-10, 1};
  WKSPoint points[kRoom];
  double vs[kRoom], ts[kRoom];
  ASSERT_EQ(IntersectCount(arc.EmbeddedIntersection(true, &p, &q, points, vs, ts)), 1u);
  // The segment is shorter than the tolerance and its middle is expected; the allowance of 1e-15
  // is fine enough to tell that from either end.
  EXPECT_POINT_NEAR(points[0], 0.5e-10, 1, 1e-15);
}

TEST_F(EllipticArcLineIntersectionTest, DistancesDisjointnessAndTheRayCount) {
  SetTolerance(1e-9);
  const EllipticArcImpl whole = ArcByV({1, 1}, 2, 0.5, 0.4, 0, 2 * kPi);
  const EllipticArcImpl upper = ArcByV({0, 0}, 2, 0.5, 0, 0, kPi);
  const WKSPoint a{-3, 0.2}, b{3, 0.3};
  EXPECT_EQ(upper.Distance(true, &a, &b), 0);
  // A segment above the arc: nearest where the ellipse runs parallel to it.
  const WKSPoint c{-3, 1.5}, d{3, 1.5};
  EXPECT_NEAR(upper.Distance(true, &c, &d), 0.5, 1e-12);
  // One beside it: nearest to an end.
  const WKSPoint e{3, -1}, f{3, 1};
  EXPECT_NEAR(upper.Distance(true, &e, &f), 1, 1e-12);
  // The box across holds neither arc end: the arc enters at x = 0.5, y = 0.968 and leaves at x =
  // 0.8, y = 0.917.
  const WKSEnvelope around{-5, -5, 5, 5}, away{10, 10, 11, 11}, across{0.5, 0.5, 0.8, 1.2};
  // The arc lies wholly within this box and meets no side of it, so the box counts as a filled
  // area.
  EXPECT_EQ(upper.Distance(false, around), 0);
  EXPECT_FALSE(upper.Disjoint(around, false, 0));
  EXPECT_FALSE(upper.Disjoint(across, false, 0));
  EXPECT_TRUE(upper.Disjoint(away, false, 0));
  // The box lies up and right of the arc: its corner is nearest.
  EXPECT_NEAR(upper.Distance(false, away), upper.Distance(false, WKSPoint{10, 10}), 1e-9);
  const WKSEnvelope inside{-0.5, 0, 0.5, 0.2};  // under the arc, touching nothing
  EXPECT_TRUE(upper.Disjoint(inside, false, 0));
  double sampled = INFINITY;
  for (int i = 0; i <= 400; ++i) {
    const double s = i / 400.0;
    for (const WKSPoint& p :
         {WKSPoint{-0.5 + s, 0.2}, WKSPoint{-0.5 + s, 0}, WKSPoint{-0.5, 0.2 * s}, WKSPoint{0.5, 0.2 * s}})
      sampled = std::fmin(sampled, upper.Distance(false, p));
  }
  EXPECT_NEAR(upper.Distance(false, inside), sampled, 1e-5);
  // Each sample is a point of the box, so the sampled minimum can only be too large. The true
  // distance may fall below it but not exceed it beyond rounding.
  EXPECT_LE(upper.Distance(false, inside), sampled + 1e-12);
  LONG count = -1;
  EXPECT_FALSE(whole.HorizontalIntersectionCount(false, &whole.m_center, &count));
  EXPECT_EQ(count, 1);
  const WKSPoint outside{10, 1};
  EXPECT_FALSE(whole.HorizontalIntersectionCount(false, &outside, &count));
  // The line y = 1 passes through the ellipse's center, so a count of 0 from x = 10 shows that the
  // ray runs towards +X.
  EXPECT_EQ(count, 0);
  // A true result means the point lies on the arc itself, and the count is then 0.
  EXPECT_TRUE(whole.HorizontalIntersectionCount(false, &whole.m_from, &count));
  EXPECT_EQ(count, 0);
}

TEST_F(EllipticArcLineIntersectionTest, RayCountsOfARingOfArcsGiveContainment) {
  SetTolerance(1e-9);
  // Rings of elliptic arcs: their crossing counts, summed, have the parity of containment, also
  // for rays through the junctions and along the horizontal tangents.
  for (double rotation : {0.0, 0.4, kPi / 2}) {
    const WKSPoint center{1, -1};
    // The sweeps pi, 0.5 and pi - 0.5 add up to a full turn, each arc starting where the one
    // before ends.
    const EllipticArcImpl ring[] = {ArcByV(center, 2, 0.5, rotation, 0, kPi),
                                    ArcByV(center, 2, 0.5, rotation, kPi, 0.5),
                                    ArcByV(center, 2, 0.5, rotation, kPi + 0.5, kPi - 0.5)};
    for (int i = -12; i <= 12; ++i)
      for (int j = -12; j <= 12; ++j) {
        // Without rotation, j = 0 sends rays through the junctions at V = 0 and pi, and j = 8 or
        // -8 along the top and bottom tangents.
        const WKSPoint p{center.X + i * 0.25, center.Y + j * 0.125};
        const double dx = p.X - center.X, dy = p.Y - center.Y;
        const double x = dx * std::cos(rotation) + dy * std::sin(rotation);
        const double y = dy * std::cos(rotation) - dx * std::sin(rotation);
        const double level = x * x / 4 + y * y;
        if (std::fabs(level - 1) < 1e-6) continue;  // on the ring
        LONG sum = 0;
        for (const EllipticArcImpl& arc : ring) {
          LONG count = 0;
          EXPECT_FALSE(arc.HorizontalIntersectionCount(false, &p, &count));
          sum += count;
        }
        EXPECT_EQ(sum % 2, level < 1 ? 1 : 0) << rotation << " " << p.X << " " << p.Y;
      }
  }
}

TEST_F(EllipticArcLineIntersectionTest, DegenerateArcsWithoutAPositiveTolerance) {
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    const auto [point, line, flat] = MakeDegenerateArcs({0, 0});
    WKSPoint points[kRoom];
    double vs[kRoom], ts[kRoom];
    const WKSPoint p0{-1, -1}, p1{1, 1}, h0{-3, 0}, h1{3, 0};
    EXPECT_EQ(IntersectCount(point.Intersection(true, true, 0, &p0, &p1, 0, points, vs, ts)), 1u);
    EXPECT_POINT_EQ(points[0], 0, 0);
    ASSERT_EQ(IntersectCount(line.Intersection(true, true, 0, &p0, &p1, 0, points, vs, ts)), 1u);
    EXPECT_POINT_NEAR(points[0], 0, 0, 1e-15);
    // The line lies along the flattened arc and shares endless points with it; two are reported.
    EXPECT_EQ(IntersectCount(line.EmbeddedIntersection(true, &h0, &h1, points, vs, ts)), 2u);
    const WKSPoint far0{5, -1}, far1{5, 1};
    // A flattened ellipse still ends at its vertices, so a line across the axis at x = 5 misses
    // it.
    EXPECT_EQ(IntersectCount(line.EmbeddedIntersection(true, &far0, &far1, points, vs, ts)), 0u);
    // All extension bits are set on both sides, which may add further meetings, so only a lower
    // bound is asked for.
    EXPECT_GE(IntersectCount(flat.Intersection(true, true, 15, &p0, &p1, 15, points, vs, ts)), 1u);
    LONG count = 0;
    line.HorizontalIntersectionCount(true, &p0, &count);
    point.Disjoint(WKSEnvelope{-1, -1, 1, 1}, false, 0);
    EXPECT_EQ(line.Distance(true, &p0, &p1), 0);
  }
}

}  // namespace
