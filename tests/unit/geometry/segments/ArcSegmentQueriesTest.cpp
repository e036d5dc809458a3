// The arc's curve and segment queries against closed forms: lengths, points, tangents and
// nearest points on quarter and half circles of both orientations and radii from 1e-9 to 1e9,
// the circular segment's area and centroid down to tiny sweeps, ray counts, deviations from a
// line, curvature, y at x, shortness, and what an empty arc answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/Held.h"

using KOVA::GetGlobals;

using KOVA::Arc;
using KOVA::ArcImpl;

namespace {

// Serves two ends: as the center of a line arc, and as the starting value of outputs. A call that
// leaves such an output unwritten then fails its EXPECT_NEAR, because no comparison with NaN
// holds.
const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);

using P = vxtest::HeldPoint;

// Owns one reference to the arc, the one it has from its creation, and gives it back in the
// destructor. Copying is deleted because two holders would release the same reference twice.
struct HeldArc {
  Arc* arc;
  explicit HeldArc(Arc* a) : arc(a) {}
  HeldArc() : HeldArc(new Arc(static_cast<ISpatialReference*>(nullptr))) {}
  // Center, radius, from angle and signed sweep; the angles and radius stay cached exactly as
  // given, so closed forms of the sweep are not disturbed by recomputing it from the ends.
  HeldArc(WKSPoint center, double r, double from, double sweep) : HeldArc(new Arc(center, r, from, sweep, nullptr)) {
    ArcImpl& v = arc->Value();
    v.m_fromAngle = from;
    v.m_centralAngle = sweep;
    v.m_radius = r;
    // The bits are added to the flags the constructor set, so the orientation stays as it was.
    // They go together with the three fields above: a field counts as given only while its cache
    // bit is set.
    v.m_flags |= ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached;
  }
  HeldArc(WKSPoint center, WKSPoint from, WKSPoint to, bool ccw) : HeldArc(new Arc(center, from, to, ccw, nullptr)) {}
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc* operator->() const { return arc; }
};

// A line arc from a to b.
Arc* LineArc(WKSPoint a, WKSPoint b) { return new Arc(WKSPoint{c_NaN, c_NaN}, a, b, true, nullptr); }

// A point arc at p with its angles as given.
Arc* PointArc(WKSPoint p, double from, double sweep) {
  // Built field by field, since three equal points say nothing about angles. The flags must agree
  // with the sweep: PointArc({1, 1}, 1, -2) gets no FlagCCW as -2 is not positive, but FlagMinor
  // as 2 is at most pi. The caller owns the returned arc and hands it to a HeldArc or releases it.
  ArcImpl v;
  v.m_from = v.m_to = v.m_center = p;
  v.m_fromAngle = from;
  v.m_centralAngle = sweep;
  v.m_radius = 0;
  v.m_flags = ArcImpl::FlagPoint | ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached |
              (sweep > 0 ? ArcImpl::FlagCCW : 0) | (std::fabs(sweep) <= c_Pi ? ArcImpl::FlagMinor : 0);
  return new Arc(v, nullptr);
}

WKSPoint Coords(const P& p) {
  WKSPoint c{};
  p.i()->QueryCoords(&c.X, &c.Y);
  return c;
}

void GiveZ(Arc* a, double from, double to) {
  a->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
  a->SetZs(from, to);
}

// ---- Closed forms on circles of every size and orientation --------------------------------------

struct CircleCase {
  const char* name;
  double r;
  double from;   // from angle
  double sweep;  // signed central angle
};
// Sweeps are signed and need not stay within one turn about zero: "half cw r1e9" runs from -2 to
// about -5.14. The major cases have their mid point on the far side of the center from the chord,
// which an answer derived from the chord alone would miss.
const CircleCase c_circles[] = {
    {"quarter ccw r1", 1, 0, c_Pi / 2},          {"quarter cw r1", 1, c_Pi / 2, -c_Pi / 2},
    {"half ccw r1", 1, 0, c_Pi},                 {"half cw r1", 1, 0, -c_Pi},
    {"quarter ccw r1e9", 1e9, 0.3, c_Pi / 2},    {"half cw r1e9", 1e9, -2, -c_Pi},
    {"quarter cw r1e-9", 1e-9, 2.5, -c_Pi / 2},  {"half ccw r1e-9", 1e-9, -1, c_Pi},
    {"major ccw r2", 2, 1, 1.5 * c_Pi},          {"major cw r1e9", 1e9, 0, -1.5 * c_Pi},
};

TEST(ArcQueries, LengthsPointsTangentsAndNearestPointsFollowTheCircle) {
  for (const CircleCase& c : c_circles) {
    SCOPED_TRACE(c.name);
    // The center grows with the radius so that one relative tolerance fits every case. With a
    // fixed center at X = 3 and r = 1e-9, neighbouring doubles would lie 4.4e-16 apart, far more
    // than the eps of 1e-21.
    const WKSPoint center{3 * c.r, -2 * c.r};
    HeldArc a(center, c.r, c.from, c.sweep);
    const double eps = 1e-12 * c.r;
    double length = 0;
    ASSERT_EQ(a->get_Length(&length), S_OK);
    EXPECT_NEAR(length, c.r * std::fabs(c.sweep), 1e-14 * length);

    // The signed sweep makes this right for both orientations: the clockwise quarter from pi/2
    // with sweep -pi/2 has its middle at pi/2 - pi/4 = pi/4.
    const double mid = c.from + c.sweep / 2;
    const WKSPoint m = ArcImpl::OnCircle(center, c.r, mid);
    P p;
    // The same point is asked for twice, as the ratio 0.5 and as the distance length / 2, so both
    // readings of the second argument must lead to the mid point.
    for (VARIANT_BOOL asRatio : {VARIANT_TRUE, VARIANT_FALSE}) {
      ASSERT_EQ(a->QueryPoint(kovaNoExtension, asRatio ? 0.5 : length / 2, asRatio, p.i()), S_OK);
      EXPECT_NEAR(Coords(p).X, m.X, eps);
      EXPECT_NEAR(Coords(p).Y, m.Y, eps);
    }

    // The tangent runs in the direction of travel: counter-clockwise turns left of the radius.
    vxtest::HeldLine t;
    // The tangent is asked for with length r, so its components are r times a sine or cosine and
    // can be held to the same eps as the coordinates.
    ASSERT_EQ(a->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, c.r, t.line), S_OK);
    WKSPoint t0{}, t1{};
    t->QueryWKSCoords(&t0, &t1);
    // The sign of the derivative of the circle by its angle. Both unit quarters have mid = pi/4:
    // the counter-clockwise one heads for (-0.707, 0.707), the clockwise one for (0.707, -0.707).
    const double turn = c.sweep > 0 ? 1 : -1;
    EXPECT_NEAR(t0.X, m.X, eps);
    EXPECT_NEAR(t1.X - t0.X, -turn * c.r * std::sin(mid), eps);
    EXPECT_NEAR(t1.Y - t0.Y, turn * c.r * std::cos(mid), eps);

    // A point outside the circle on the mid radius: nearest is the mid point, one radius away,
    // on the right of a counter-clockwise arc.
    P outside(center.X + 2 * c.r * std::cos(mid), center.Y + 2 * c.r * std::sin(mid));
    P nearest;
    double along = 0, from = 0;
    VARIANT_BOOL right = VARIANT_FALSE;
    ASSERT_EQ(a->QueryPointAndDistance(kovaNoExtension, outside.i(), VARIANT_TRUE, nearest.i(), &along, &from, &right),
              S_OK);
    EXPECT_NEAR(Coords(nearest).X, m.X, eps);
    EXPECT_NEAR(Coords(nearest).Y, m.Y, eps);
    // A ratio has no unit, so its tolerance is absolute, while the distance on the next line
    // scales with the radius.
    EXPECT_NEAR(along, 0.5, 1e-12);
    EXPECT_NEAR(from, c.r, eps);
    EXPECT_EQ(right != 0, c.sweep > 0);
    P n2;
    ASSERT_EQ(a->QueryNearestPoint(outside.i(), kovaNoExtension, n2.i()), S_OK);
    EXPECT_NEAR(Coords(n2).Y, m.Y, eps);

    double curvature = 0;
    ASSERT_EQ(a->QueryCurvature(0.5, VARIANT_TRUE, &curvature, nullptr), S_OK);
    // Positive for counter-clockwise and negative for clockwise arcs, so "major cw r1e9" gives
    // -1e-9. The comparison allows only a few units in the last place, which relies on the cached
    // radius being exactly r; one recomputed from rounded ends could miss it.
    EXPECT_DOUBLE_EQ(curvature, turn / c.r);
  }
}

// The part's worked cases on the counter-clockwise half circle from (1, 0) to (-1, 0).
TEST(ArcQueries, HalfCircleWorkedCases) {
  // The ends of a half circle lie on a diameter and fix no side, so the orientation flag alone
  // puts this arc over the top, through (0, 1).
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{-1, 0}, true);
  GiveZ(a.arc, 10, 20);
  P p;
  ASSERT_EQ(a->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, p.i()), S_OK);
  double z = 0;
  p.i()->get_Z(&z);
  EXPECT_NEAR(Coords(p).X, 0, 1e-15);
  EXPECT_NEAR(Coords(p).Y, 1, 1e-15);
  EXPECT_DOUBLE_EQ(z, 15);

  // Both points have (0, 1) as their nearest point. (0, 2) lies outside and so to the right of the
  // direction of travel, (0, 0.5) inside and to the left.
  struct {
    WKSPoint q;
    double distance;
    bool right;
  } const cases[] = {{{0, 2}, 1, true}, {{0, 0.5}, 0.5, false}};
  for (const auto& c : cases) {
    P q(c.q.X, c.q.Y), out;
    double along = 0, from = 0;
    VARIANT_BOOL right = VARIANT_TRUE;
    // With VARIANT_FALSE the position comes back as a length along the arc, here pi/2 of the total
    // pi, and not as the ratio 0.5.
    ASSERT_EQ(a->QueryPointAndDistance(kovaNoExtension, q.i(), VARIANT_FALSE, out.i(), &along, &from, &right), S_OK);
    EXPECT_NEAR(Coords(out).Y, 1, 1e-15);
    EXPECT_NEAR(along, c_Pi / 2, 1e-15);
    EXPECT_NEAR(from, c.distance, 1e-15);
    EXPECT_EQ(right != 0, c.right);
  }

  // The nearest point's attributes follow its ratio along the arc.
  P q(0, 2), n;
  ASSERT_EQ(a->QueryNearestPoint(q.i(), kovaNoExtension, n.i()), S_OK);
  n.i()->get_Z(&z);
  EXPECT_DOUBLE_EQ(z, 15);

  // The end points carry the ends' values.
  P f;
  ASSERT_EQ(a->QueryFromPoint(f.i()), S_OK);
  f.i()->get_Z(&z);
  EXPECT_EQ(Coords(f).X, 1);
  EXPECT_EQ(z, 10);

  double maximum = 0, ratio = 0;
  WKSPoint far{}, la{1, 0}, lb{-1, 0};
  // The line is the arc's own chord, so the farthest point is the top of the circle, one radius
  // away and halfway along.
  ASSERT_EQ(a->MaxDistanceFromLine(&la, &lb, 0, 0, 1, &maximum, &ratio, &far), S_OK);
  EXPECT_NEAR(maximum, 1, 1e-15);
  EXPECT_NEAR(ratio, 0.5, 1e-15);
  EXPECT_NEAR(far.Y, 1, 1e-15);
}

// ---- Area and centroid of the circular segment --------------------------------------------------

// theta - sin(theta) in long double: the series where the difference would cancel.
long double AngleExcess(long double t) {
  // Takes the magnitude of a sweep; a negative t would go to the series whatever its size. At t =
  // 1e-8 the result is about 1.7e-25, while doubles near 1e-8 are about 1.7e-24 apart, so a plain
  // subtraction in double would have no true digit left.
  if (t > 0.5L) return t - sinl(t);
  long double term = t * t * t / 6, sum = 0;
  // Each pass turns one Taylor term into the next: for k = 1 the factor -t * t / (4 * 5) makes
  // -t^5/120 of t^3/6. With t at most 0.5 every term is at least 80 times smaller than the one
  // before, so 29 terms are more than enough.
  for (int k = 1; k < 30; ++k) {
    sum += term;
    term *= -t * t / ((2 * k + 2) * (2 * k + 3));
  }
  return sum;
}

// Magnitudes only; the tests below apply the sign. The last one is almost a full circle: its chord
// is as short as that of the 1e-6 sweep, but its segment is nearly the whole disc.
const double c_sweeps[] = {1e-8, 1e-6, 1e-4, 1e-3, 0.01, 0.3, 1, c_Pi / 2, c_Pi, 4, 1.5 * c_Pi, 2 * c_Pi - 1e-6};

TEST(ArcQueries, AreaCorrectionIsTheCircularSegmentDownToTinySweeps) {
  for (double r : {1.0, 1e9, 1e-9}) {
    for (double sweep : c_sweeps) {
      for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(std::to_string(r) + " " + std::to_string(sign * sweep));
        HeldArc a(WKSPoint{r, r}, r, 0.25, sign * sweep);
        // Beyond half a circle the expected area is the disc less the segment of the remaining
        // sweep. For r = 1 and sweep 4, t is 2.283, the small segment 0.763 and the result 2.378,
        // the same as (4 - sin 4) / 2.
        const long double t = sweep <= c_Pi ? sweep : 2 * c_Pi - sweep;
        long double segment = 0.5L * r * r * AngleExcess(t);
        if (sweep > c_Pi) segment = static_cast<long double>(c_Pi) * r * r - segment;
        const double expected = static_cast<double>(sign > 0 ? -segment : segment);  // clockwise adds
        double area = 0;
        ASSERT_EQ(a->QueryAreaCorrection(&area), S_OK);
        // The tolerance must be relative: for r = 1e-9 and sweep 1e-8 the area is about 8e-44, and
        // with a fixed tolerance an answer of zero would pass.
        EXPECT_NEAR(area, expected, 1e-13 * std::fabs(expected));
      }
    }
  }
}

TEST(ArcQueries, CentroidCorrectionWeighsTheSegmentsCentroidByItsArea) {
  // The part's case: area -pi/2, centroid (0, 4 / (3 pi)).
  HeldArc half(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{-1, 0}, true);
  // The outputs start at 1 so that a call which adds to them, or leaves them alone, is noticed.
  double x = 1, y = 1, area = 1;
  ASSERT_EQ(half->QueryCentroidCorrection(&x, &y, &area), S_OK);
  EXPECT_NEAR(area, -c_Pi / 2, 1e-15);
  EXPECT_NEAR(x, 0, 1e-15);
  // The call returns the centroid multiplied by the signed area, not the centroid itself: 4 / (3
  // pi) times -pi/2 is -2/3.
  EXPECT_NEAR(y, -2.0 / 3, 1e-15);

  // Against the centroid's distance from the center, 4 r sin^3(t/2) / (3 (t - sin t)), along
  // the mid radius, for either orientation and any sweep.
  for (double r : {1.0, 1e9, 1e-9}) {
    for (double sweep : c_sweeps) {
      for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(std::to_string(r) + " " + std::to_string(sign * sweep));
        const WKSPoint center{-2 * r, 5 * r};
        HeldArc a(center, r, 0.7, sign * sweep);
        ASSERT_EQ(a->QueryCentroidCorrection(&x, &y, &area), S_OK);
        // The distance from the center uses the unsigned sweep, and the sign enters only through
        // mid. For tiny sweeps sin^3(t/2) tends to t^3/8 and the excess to t^3/6, so reach tends
        // to r: the centroid moves onto the arc.
        const long double s = sinl(sweep / 2.0L);
        const long double reach = 4.0L * r * s * s * s / (3 * AngleExcess(sweep));
        const long double mid = 0.7L + sign * sweep / 2;
        // Dividing by the area undoes the weighting and cancels its sign, so one expected point
        // serves both orientations.
        EXPECT_NEAR(x / area, static_cast<double>(center.X + reach * cosl(mid)), 1e-11 * r);
        EXPECT_NEAR(y / area, static_cast<double>(center.Y + reach * sinl(mid)), 1e-11 * r);
      }
    }
  }

  // A full circle's centroid is its center; line, point and empty arcs add nothing.
  HeldArc circle(WKSPoint{3, 4}, 2, 0, 2 * c_Pi);
  ASSERT_EQ(circle->QueryCentroidCorrection(&x, &y, &area), S_OK);
  EXPECT_NEAR(area, -4 * c_Pi, 1e-13);
  EXPECT_NEAR(x / area, 3, 1e-13);
  EXPECT_NEAR(y / area, 4, 1e-13);
  HeldArc line(LineArc({0, 0}, {3, 4})), point(PointArc({1, 1}, 1, -2)), empty;
  // The outputs still hold the full circle's values on the first pass, so the zeros must have been
  // written by the call.
  for (Arc* nothing : {line.arc, point.arc, empty.arc}) {
    ASSERT_EQ(nothing->QueryCentroidCorrection(&x, &y, &area), S_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(area, 0);
  }
}

// ---- The rest of the segment queries ------------------------------------------------------------

TEST(ArcQueries, LineAndPointArcs) {
  HeldArc line(LineArc({0, 0}, {3, 4})), point(PointArc({1, 1}, 1, -2));
  double length = -1;
  ASSERT_EQ(line->get_Length(&length), S_OK);
  EXPECT_EQ(length, 5);
  ASSERT_EQ(point->get_Length(&length), S_OK);
  EXPECT_EQ(length, 0);

  // A point arc's ray count sees only its own point.
  WKSPoint at{1, 1}, beside{0, 1};
  VARIANT_BOOL on = VARIANT_FALSE;
  LONG count = -1;
  ASSERT_EQ(point->HorizontalIntersectionCount(&at, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(point->HorizontalIntersectionCount(&beside, &on, &count), S_OK);
  EXPECT_EQ(on, VARIANT_FALSE);

  // A line arc counts as the line does.
  vxtest::HeldLine same(0, 0, 3, 4);
  // At height 2 the line from (0, 0) to (3, 4) is at x = 1.5. The points lie to its left, to its
  // right, exactly on it, and level with its upper end, where counting rules for shared vertices
  // matter.
  for (WKSPoint q : {WKSPoint{0, 2}, WKSPoint{2, 2}, WKSPoint{1.5, 2}, WKSPoint{0, 4}}) {
    LONG mine = -1, theirs = -1;
    VARIANT_BOOL onMine = VARIANT_FALSE, onTheirs = VARIANT_FALSE;
    ASSERT_EQ(line->HorizontalIntersectionCount(&q, &onMine, &mine), S_OK);
    ASSERT_EQ(same->HorizontalIntersectionCount(&q, &onTheirs, &theirs), S_OK);
    EXPECT_EQ(mine, theirs);
    EXPECT_EQ(onMine, onTheirs);
  }

  double curvature = 1;
  ASSERT_EQ(line->QueryCurvature(0.5, VARIANT_TRUE, &curvature, nullptr), S_OK);
  EXPECT_EQ(curvature, 0);
  // A point arc has radius 0 and so no curvature to report: the result code says so and the output
  // becomes NaN, whereas a line arc has a true curvature of 0.
  EXPECT_EQ(point->QueryCurvature(0.5, VARIANT_TRUE, &curvature, nullptr), VX_S_NO_POINT);
  EXPECT_TRUE(std::isnan(curvature));
}

TEST(ArcQueries, RayCountsOfAProperArc) {
  // The upper half circle of radius 1 about the origin, counter-clockwise. Counts matter by
  // their parity: a ring sums them.
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{-1, 0}, true);
  // The ray runs towards larger x. At height 0.5 the arc is crossed at x = -0.866 and 0.866, so a
  // start at -2 meets two crossings, one at 0 meets one and one at 2 none. The start at (0, 1)
  // lies on the arc itself.
  struct {
    WKSPoint q;
    LONG count;
    bool on;
  } const cases[] = {
      {{-2, 0.5}, 2, false}, {{0, 0.5}, 1, false}, {{2, 0.5}, 0, false}, {{0, 1}, 0, true}, {{0, -0.5}, 0, false},
  };
  for (const auto& c : cases) {
    WKSPoint q = c.q;
    VARIANT_BOOL on = VARIANT_FALSE;
    LONG count = -1;
    ASSERT_EQ(a->HorizontalIntersectionCount(&q, &on, &count), S_OK);
    EXPECT_EQ(on != 0, c.on) << q.X << "," << q.Y;
    if (!c.on) {
      // A count still at its initial -1 fails here for every case, because -1 % 2 is -1 in C++.
      // For a point on the arc the count is not compared.
      EXPECT_EQ(count % 2, c.count % 2) << q.X << "," << q.Y;
    }
  }
}

TEST(ArcQueries, CurvatureAndItsUnitNormalPointAtTheCenter) {
  for (bool ccw : {true, false}) {
    HeldArc a(WKSPoint{0, 0}, 4, 0, ccw ? c_Pi / 2 : -c_Pi / 2);
    vxtest::HeldLine normal;
    double curvature = 0;
    ASSERT_EQ(a->QueryCurvature(0, VARIANT_TRUE, &curvature, normal.line), S_OK);
    EXPECT_DOUBLE_EQ(curvature, ccw ? 0.25 : -0.25);
    WKSPoint n0{}, n1{};
    normal->QueryWKSCoords(&n0, &n1);
    // Ratio 0 is the start of the arc at (4, 0). The normal is the same for both orientations;
    // only the sign of the curvature tells them apart.
    EXPECT_NEAR(n0.X, 4, 1e-15);
    EXPECT_NEAR(n1.X - n0.X, -1, 1e-15);  // a unit towards the center at (4, 0)
    EXPECT_NEAR(n1.Y - n0.Y, 0, 1e-15);
  }
}

TEST(ArcQueries, YAtXOnUpperAndLowerArcs) {
  struct {
    bool ccw;  // from (1, 0) to (-1, 0): counter-clockwise runs over the top
    double x;
    double y;
  } const cases[] = {{true, 0, 1}, {false, 0, -1}, {true, 0.6, 0.8}, {false, -0.6, -0.8}, {true, 1, 0}, {true, -1, 0}};
  for (const auto& c : cases) {
    HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{-1, 0}, c.ccw);
    // Only X is looked at: the 7 lies off the circle and must not influence the answer.
    WKSPoint q{c.x, 7};
    double y = c_NaN;
    ASSERT_EQ(a->get_YAtX(&q, &y), S_OK);
    EXPECT_NEAR(y, c.y, 1e-15) << c.x;
  }
  // Just beyond the circle's side the root is clamped, not NaN.
  HeldArc a(WKSPoint{0, 0}, WKSPoint{0, 1}, WKSPoint{0, -1}, false);
  // The arc is the right half of the unit circle. Here 1 - x * x is about -2e-15, whose square
  // root would be NaN. The tolerance is as wide as 1e-7 because a root near zero magnifies
  // rounding: an error of 1e-15 under it becomes about 3e-8.
  WKSPoint q{1 + 1e-15, 0};
  double y = c_NaN;
  ASSERT_EQ(a->get_YAtX(&q, &y), S_OK);
  EXPECT_NEAR(y, 0, 1e-7);
}

TEST(ArcQueries, ShortArcsByTheThreadsShortSegmentLength) {
  auto* g = GetGlobals();
  // The length belongs to the thread's state, which other tests on this thread read too, so it
  // must be put back at the end.
  const double saved = g->shortSegmentLength;
  g->shortSegmentLength = 0.1;
  // With the limit at 0.1, the first arc has a chord of 2 * 10 * sin(0.0025) = 0.05. The full
  // circle's ends coincide, yet it is not short: its length is about 0.31. The major arc of radius
  // 0.01 is only about 0.06 long.
  struct {
    const char* name;
    Arc* arc;
    bool isShort;
  } const cases[] = {
      {"minor arc with chord 0.05", new Arc(WKSPoint{0, 0}, 10, 0, 0.005, nullptr), true},
      {"full circle of radius 0.05", new Arc(WKSPoint{0, 0}, 0.05, 0, 2 * c_Pi, nullptr), false},
      {"major arc of radius 0.01", new Arc(WKSPoint{0, 0}, 0.01, 0, 1.9 * c_Pi, nullptr), true},
      {"point arc", PointArc({1, 1}, 0, 1), true},
      {"long line arc", LineArc({0, 0}, {3, 4}), false},
      {"empty arc", new Arc(static_cast<ISpatialReference*>(nullptr)), false},
  };
  for (const auto& c : cases) {
    VARIANT_BOOL is = VARIANT_FALSE;
    // EXPECT rather than ASSERT, since an early return would leak the remaining arcs and leave the
    // thread with the changed length.
    EXPECT_EQ(c.arc->get_IsShort(&is), c.isShort ? S_OK : S_FALSE) << c.name;
    EXPECT_EQ(is != 0, c.isShort) << c.name;
    c.arc->Release();
  }
  g->shortSegmentLength = saved;
}

TEST(ArcQueries, EnvelopesEndsAndMeasuresPassThrough) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, -1}, true);  // three quarters, over the top
  WKSEnvelope e{};
  ASSERT_EQ(a->QueryWKSEnvelope(&e), S_OK);
  // The ends alone would span only 0 to 1 in X and -1 to 0 in Y; the rest of the box comes from
  // the arc passing (0, 1) and (-1, 0).
  EXPECT_NEAR(e.XMin, -1, 1e-15);
  EXPECT_NEAR(e.YMin, -1, 1e-15);
  EXPECT_NEAR(e.XMax, 1, 1e-15);
  EXPECT_NEAR(e.YMax, 1, 1e-15);
  WKSPoint f{}, t{};
  ASSERT_EQ(a->QueryWKSFromPoint(&f), S_OK);
  ASSERT_EQ(a->QueryWKSToPoint(&t), S_OK);
  EXPECT_EQ(f.X, 1);
  EXPECT_EQ(t.Y, -1);
  double ratio = 0;
  ASSERT_EQ(a->ConvertDistanceMeasureToRatio(7.5, &ratio), S_OK);
  // The measure comes back unchanged, not divided by the arc's length of 1.5 pi.
  EXPECT_EQ(ratio, 7.5);
}

TEST(ArcQueries, EnvelopeCrossingsComeFromTheArcKernel) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true);
  // The first box holds the start (1, 0), and the arc leaves it once, at x = 0.5. The second
  // contains the whole arc, so no edge is crossed. The third is entered through its bottom edge at
  // (0.866, 0.5) and left through its left edge at (0.5, 0.866).
  struct {
    WKSEnvelope box;
    LONG count;
  } const cases[] = {{{0.5, -1, 2, 2}, 1}, {{-2, -2, 2, 2}, 0}, {{0.5, 0.5, 2, 2}, 2}};
  for (const auto& c : cases) {
    KOVA::Envelope* box = new KOVA::Envelope(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax, nullptr);
    double params[8] = {}, along[8] = {};
    LONG count = -1, relation = -1;
    EXPECT_EQ(a->BasicEnvelopeIntersection(static_cast<IEnvelope*>(box), VARIANT_TRUE, params, along, &count, &relation,
                                           VARIANT_FALSE),
              S_OK);
    EXPECT_EQ(count, c.count) << c.box.XMin << " " << c.box.YMin;
    EXPECT_NE(relation, -1);
    box->Release();
  }
}

// ---- Empty arcs and missing arguments -----------------------------------------------------------

TEST(ArcQueries, EmptyArcsAnswerWithAnErrorAndEmptyOutputs) {
  HeldArc a;
  P p(1, 2), q(3, 4);
  vxtest::HeldLine tangent(0, 0, 1, 1);
  double d = 0, along = 0, from = 0;
  VARIANT_BOOL right = VARIANT_TRUE, empty = VARIANT_FALSE;
  struct {
    const char* name;
    // True where the call must leave p empty; for the others p has to keep its coordinates.
    bool fillsPoint;  // the call's output point p
    std::function<HRESULT()> call;
  } const cases[] = {
      {"get_Length", false, [&] { return a->get_Length(&d); }},
      {"QueryFromPoint", true, [&] { return a->QueryFromPoint(p.i()); }},
      {"QueryPoint", true, [&] { return a->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, p.i()); }},
      {"QueryPointAndDistance", true,
       [&] { return a->QueryPointAndDistance(kovaNoExtension, q.i(), VARIANT_TRUE, p.i(), &along, &from, &right); }},
      {"QueryNearestPoint", true, [&] { return a->QueryNearestPoint(q.i(), kovaNoExtension, p.i()); }},
      {"QueryTangent", false, [&] { return a->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, tangent.line); }},
      {"QueryCurvature", false, [&] { return a->QueryCurvature(0.5, VARIANT_TRUE, &d, nullptr); }},
  };
  for (const auto& c : cases) {
    // The error record and p are reset before every call, so that a description or an emptied
    // point can only stem from the call being tested.
    SetErrorInfo(0, nullptr);
    p.i()->PutCoords(1, 2);
    EXPECT_EQ(c.call(), VX_E_EMPTY) << c.name;
    EXPECT_FALSE(vxtest::ErrorDescription().empty()) << c.name;
    p.i()->get_IsEmpty(&empty);
    EXPECT_EQ(empty != 0, c.fillsPoint) << c.name;
  }
  // The calls share these outputs by reference, so d shows what the last call to write it left,
  // QueryCurvature, while along, from and right come from QueryPointAndDistance alone.
  EXPECT_TRUE(std::isnan(d));
  EXPECT_TRUE(std::isnan(along));
  EXPECT_TRUE(std::isnan(from));
  EXPECT_EQ(right, VARIANT_FALSE);
  tangent->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);

  // The measures of an empty arc are no numbers that a ring would add up.
  double area = 1, x = 1, y = 1;
  // Unlike the queries above, the measures succeed on an empty arc and give zero, so a ring can
  // sum over its segments without treating empty ones apart.
  EXPECT_EQ(a->QueryAreaCorrection(&area), S_OK);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(a->QueryCentroidCorrection(&x, &y, &area), S_OK);
  EXPECT_EQ(x + y + area, 0);
  WKSPoint w{0.5, 0.5};
  LONG count = -1;
  VARIANT_BOOL on = VARIANT_TRUE;
  EXPECT_EQ(a->HorizontalIntersectionCount(&w, &on, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(on, VARIANT_FALSE);
  double maximum = 1;
  EXPECT_EQ(a->MaxDistanceFromLine(&w, &w, 5, 0, 1, &maximum, nullptr, nullptr), S_OK);
  EXPECT_EQ(maximum, 0);

  KOVA::Envelope* box = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  LONG relation = 0;
  count = -1;
  EXPECT_EQ(a->BasicEnvelopeIntersection(static_cast<IEnvelope*>(box), VARIANT_FALSE, nullptr, nullptr, &count, &relation, VARIANT_FALSE), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(relation, 15);
  box->Release();
}

TEST(ArcQueries, TangentsRefuseNoLengthAndZeroLengthArcs) {
  HeldArc a(WKSPoint{0, 0}, 1, 0, c_Pi / 2);
  vxtest::HeldLine tangent(0, 0, 1, 1);
  // A requested length of 0 and an arc without length are told apart by their result codes. In the
  // first case the line, which held (0, 0) to (1, 1), must come back empty.
  EXPECT_EQ(a->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 0, tangent.line), VX_S_NO_POINT);
  VARIANT_BOOL empty = VARIANT_FALSE;
  tangent->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  HeldArc point(PointArc({1, 1}, 0, 1));
  EXPECT_EQ(point->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, tangent.line), VX_E_ZERO_LENGTH);
  EXPECT_EQ(a->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, nullptr), E_POINTER);
}

TEST(ArcQueries, MissingArgumentsAreRefused) {
  // A proper arc is used so that the refusal can only come from the missing argument and not from
  // emptiness.
  HeldArc a(WKSPoint{0, 0}, 1, 0, c_Pi / 2);
  P p;
  WKSPoint w{};
  LONG count = 0;
  double d = 0;
  EXPECT_EQ(a->get_Length(nullptr), E_POINTER);
  EXPECT_EQ(a->QueryPoint(kovaNoExtension, 0, VARIANT_TRUE, nullptr), E_POINTER);
  EXPECT_EQ(a->QueryPointAndDistance(kovaNoExtension, nullptr, VARIANT_TRUE, p.i(), &d, &d, nullptr), E_POINTER);
  EXPECT_EQ(a->QueryNearestPoint(p.i(), kovaNoExtension, nullptr), E_POINTER);
  EXPECT_EQ(a->QueryNearestPoint(nullptr, kovaNoExtension, p.i()), E_POINTER);
  EXPECT_EQ(a->HorizontalIntersectionCount(nullptr, nullptr, &count), E_POINTER);
  EXPECT_EQ(a->MaxDistanceFromLine(&w, nullptr, 0, 0, 1, &d, nullptr, nullptr), E_POINTER);
  // The null that counts is the curvature output; the normal may be left out, as the calls in the
  // tests above do.
  EXPECT_EQ(a->QueryCurvature(0, VARIANT_TRUE, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(a->get_YAtX(&w, nullptr), E_POINTER);
  EXPECT_EQ(a->get_IsShort(nullptr), E_POINTER);
  EXPECT_EQ(a->BasicEnvelopeIntersection(nullptr, VARIANT_FALSE, nullptr, nullptr, &count, nullptr, VARIANT_FALSE),
            E_POINTER);
}

}  // namespace
