#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"
#include "support/GeosBuild.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kAngle345 = std::atan2(4.0, 3.0);  // the direction of (3, 4)

// What one reported point should be: its place and its parameters on the two curves. eps 0
// asks for exact values.
struct Hit {
  WKSPoint p;
  double t1, t2;
  bool touching;
};

// The outputs of one intersection, with room to spare so that a write past the documented
// room shows as a changed guard value.
struct Outputs {
  static constexpr int kRoom = ArcImpl::c_ArcIntersectionRoom;
  static constexpr double kGuard = -12345.0;
  WKSPoint points[kRoom + 1];
  double t1[kRoom + 1];
  double t2[kRoom + 1];
  IntersectResult result = 0;

  explicit Outputs(int room) : m_room(room) {
    for (int i = 0; i <= kRoom; ++i) {
      points[i] = {kGuard, kGuard};
      t1[i] = t2[i] = kGuard;
    }
  }
  int Count() const { return static_cast<int>(IntersectCount(result)); }
  bool GuardIntact() const {
    for (int i = m_room; i <= kRoom; ++i)
      if (points[i].X != kGuard || t1[i] != kGuard || t2[i] != kGuard) return false;
    return true;
  }
  // The index of the reported point nearest to p.
  int Nearest(const WKSPoint& p) const {
    int best = -1;
    double bestD = INFINITY;
    for (int i = 0; i < Count(); ++i) {
      const double d = std::hypot(points[i].X - p.X, points[i].Y - p.Y);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }
  void Expect(const std::vector<Hit>& hits, double eps) const { Expect(hits, eps, eps); }
  void Expect(const std::vector<Hit>& hits, double eps, double paramEps) const {
    ASSERT_EQ(Count(), static_cast<int>(hits.size()));
    for (const Hit& h : hits) {
      const int i = Nearest(h.p);
      SCOPED_TRACE(testing::Message() << "point " << h.p.X << "," << h.p.Y);
      EXPECT_NEAR(points[i].X, h.p.X, eps);
      EXPECT_NEAR(points[i].Y, h.p.Y, eps);
      EXPECT_NEAR(t1[i], h.t1, paramEps);
      EXPECT_NEAR(t2[i], h.t2, paramEps);
      EXPECT_EQ(IntersectPointFlag(result, i), h.touching);
    }
    EXPECT_TRUE(GuardIntact());
  }

 private:
  int m_room;
};

Outputs LineIntersection(ArcImpl arc, ULONG arcExt, const WKSPoint& a, const WKSPoint& b, ULONG lineExt) {
  Outputs out(ArcImpl::c_LineIntersectionRoom);
  out.result = arc.Intersection(arcExt, a, b, lineExt, out.points, out.t1, out.t2);
  return out;
}

WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

ArcImpl ByAngle(const WKSPoint& center, double r, double from, double sweep) {
  ArcImpl arc;
  arc.PutCoordsByAngle(center, from, sweep, r);
  return arc;
}

class ArcIntersectionsTest : public KernelTest {
 protected:
  // Counter-clockwise halves and quarters of the circle of radius 5 about the origin.
  ArcImpl m_upper{WKSPoint{0, 0}, WKSPoint{5, 0}, WKSPoint{-5, 0}, true, true};
  ArcImpl m_quarter{WKSPoint{0, 0}, WKSPoint{5, 0}, WKSPoint{0, 5}, true, true};
};

}  // namespace

// Crossings of the upper half circle of radius 5 at the places of 3-4-5 triangles.
TEST_F(ArcIntersectionsTest, ArcAndSegmentAtKnownPoints) {
  SetTolerance(1e-9);
  const double t34 = kAngle345 / kPi;  // the arc parameter of (3, 4)
  struct Case {
    const char* name;
    ULONG arcExt;
    WKSPoint a, b;
    ULONG lineExt;
    std::vector<Hit> hits;
  } cases[] = {
      {"secant", 0, {-10, 4}, {10, 4}, 0, {{{3, 4}, t34, 0.65, false}, {{-3, 4}, 1 - t34, 0.35, false}}},
      {"second crossing off the sweep", 0, {3, -10}, {3, 10}, 0, {{{3, 4}, t34, 0.7, false}}},
      {"continued past the to end", 8, {3, -10}, {3, 10}, 0,
       {{{3, 4}, t34, 0.7, false}, {{3, -4}, 2 - t34, 0.3, false}}},
      {"continued before the from end", 2, {3, -10}, {3, 10}, 0,
       {{{3, 4}, t34, 0.7, false}, {{3, -4}, -t34, 0.3, false}}},
      {"line extended to reach", 0, {3, 10}, {3, 7}, 4, {{{3, 4}, t34, 2, false}}},
      {"tangent at the top", 0, {-10, 5}, {10, 5}, 0, {{{0, 5}, 0.5, 0.5, true}}},
      {"misses", 0, {-10, 6}, {10, 6}, 0, {}},
      {"inside the circle", 0, {-1, 1}, {1, 1}, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LineIntersection(m_upper, k.arcExt, k.a, k.b, k.lineExt).Expect(k.hits, 1e-14);
  }
}

// Ends within the tolerance are reported once, at their midpoint, with exact parameters.
TEST_F(ArcIntersectionsTest, EndCoincidencesAreReportedOnceWithExactParameters) {
  SetTolerance(1e-9);
  const double e = 0.4e-9;  // L1 offset 0.8e-9
  const WKSPoint nearFrom{5 + e, e}, nearTo{-5 - e, e};
  struct Case {
    const char* name;
    WKSPoint a, b;
    std::vector<Hit> hits;
  } cases[] = {
      {"chord", {5, 0}, {-5, 0}, {{{5, 0}, 0, 0, false}, {{-5, 0}, 1, 1, false}}},
      {"reversed chord", {-5, 0}, {5, 0}, {{{-5, 0}, 1, 0, false}, {{5, 0}, 0, 1, false}}},
      {"start beside the from point", nearFrom, {10, 3}, {{Mid(nearFrom, {5, 0}), 0, 0, false}}},
      {"end beside the to point", {-8, -4}, nearTo, {{Mid(nearTo, {-5, 0}), 1, 1, false}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LineIntersection(m_upper, 0, k.a, k.b, 0).Expect(k.hits, 0);
  }
  // The edge: a segment leaving from a point on the from point's tangent, just off the sweep,
  // is a coincidence at 0.9 tol and meets nothing at 1.1 tol.
  const WKSPoint inside{5, -0.9e-9}, outside{5, -1.1e-9};
  LineIntersection(m_upper, 0, inside, {8, -4}, 0).Expect({{Mid(inside, {5, 0}), 0, 0, false}}, 0);
  EXPECT_EQ(LineIntersection(m_upper, 0, outside, {8, -4}, 0).Count(), 0);

  // A segment touching the circle at the arc's from point: the contact is the coincidence,
  // and it keeps the touching flag.
  LineIntersection(m_quarter, 0, nearFrom, {5 + e, -3}, 0).Expect({{Mid(nearFrom, {5, 0}), 0, 0, true}}, 0);
}

// The touching point and its edge: a line at distance r + 0.9 tol touches, at r + 1.1 tol it
// misses; a chord shorter than the tolerance is a touch too.
TEST_F(ArcIntersectionsTest, NearTangentLinesAtTheToleranceEdge) {
  for (double tol : {1e-9, 1e-3}) {
    SetTolerance(tol);
    SCOPED_TRACE(tol);
    LineIntersection(m_upper, 0, {-10, 5 + 0.9 * tol}, {10, 5 + 0.9 * tol}, 0)
        .Expect({{{0, 5 + 0.9 * tol}, 0.5, 0.5, true}}, 1e-15);
    EXPECT_EQ(LineIntersection(m_upper, 0, {-10, 5 + 1.1 * tol}, {10, 5 + 1.1 * tol}, 0).Count(), 0);
    // Half chord h below tol / 2: the line lies 5 - sqrt(25 - h^2) inside.
    const double h = 0.4 * tol;
    const double y = std::sqrt(25 - h * h);
    LineIntersection(m_upper, 0, {-10, y}, {10, y}, 0).Expect({{{0, y}, 0.5, 0.5, true}}, 1e-12);
    EXPECT_EQ(LineIntersection(m_upper, 0, {-10, 4.99}, {10, 4.99}, 0).Count(), 2);
  }
}

// Tangent rays from the ends: the backward ray of the quarter is x = 5 below (5, 0).
TEST_F(ArcIntersectionsTest, TangentExtensions) {
  SetTolerance(1e-9);
  const double L = 2.5 * kPi;  // the quarter's length
  Outputs half = LineIntersection(m_quarter, 1, {0, -L / 2}, {10, -L / 2}, 0);
  half.Expect({{{5, -L / 2}, -0.5, 0.5, false}}, 1e-14);
  EXPECT_EQ(half.result & c_IntersectHighBits, 0u);
  // Without the code the ray is not there; with bit 4 only the forward ray (y = 5, x < 0) is.
  EXPECT_EQ(LineIntersection(m_quarter, 0, {0, -L / 2}, {10, -L / 2}, 0).Count(), 0);
  LineIntersection(m_quarter, 4, {-L, 0}, {-L, 10}, 0).Expect({{{-L, 5}, 2, 0.5, false}}, 1e-14);

  struct Case {
    const char* name;
    WKSPoint a, b;
    IntersectResult bits;
  } cases[] = {
      {"on the tangent line, clear of the ray", {5, 1}, {5, 3}, c_IntersectCollinear},
      {"along the ray", {5, -20}, {5, -10}, c_IntersectCollinear | c_IntersectOverlap},
      {"parallel to the ray", {6, -20}, {6, -10}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Outputs out = LineIntersection(m_quarter, 1, k.a, k.b, 0);
    EXPECT_EQ(out.Count(), 0);
    EXPECT_EQ(out.result & c_IntersectHighBits, k.bits);
  }

  // A segment through the from point itself is found once, on the arc, not again on the ray.
  LineIntersection(m_quarter, 5, {3, -2}, {7, 2}, 0).Expect({{{5, 0}, 0, 0.5, false}}, 1e-14);
  // Both rays of the half circle (x = 5 and x = -5 downwards), its crossings off the sweep
  // dropped; then the same line through the arc itself.
  const double p = 3 / (5 * kPi);
  LineIntersection(m_upper, 5, {-10, -3}, {10, -3}, 0)
      .Expect({{{5, -3}, -p, 0.75, false}, {{-5, -3}, 1 + p, 0.25, false}}, 1e-14);
  const double t34 = kAngle345 / kPi;
  LineIntersection(m_upper, 5, {-10, 4}, {10, 4}, 0)
      .Expect({{{3, 4}, t34, 0.65, false}, {{-3, 4}, 1 - t34, 0.35, false}}, 1e-14);
}

TEST_F(ArcIntersectionsTest, PointAndLineArcs) {
  SetTolerance(1e-9);
  ArcImpl point;
  point.ConstructPointCircle({1, 1}, true);
  for (ULONG ext : {0u, 2u}) {
    LineIntersection(point, ext, {0, 1 + 0.9e-9}, {2, 1 + 0.9e-9}, 0).Expect({{{1, 1 + 0.9e-9}, 0, 0.5, false}}, 0);
    EXPECT_EQ(LineIntersection(point, ext, {0, 1 + 1.1e-9}, {2, 1 + 1.1e-9}, 0).Count(), 0);
  }
  // A point arc has no length to measure its rays by: they are unit rays along its stored
  // direction (up, for from angle 0 counter-clockwise), and their points lie infinitely far.
  LineIntersection(point, 1, {-5, 0}, {5, 0}, 0).Expect({{{1, 0}, -DBL_MAX, 0.6, false}}, 0);
  LineIntersection(point, 4, {-5, 3}, {5, 3}, 0).Expect({{{1, 3}, DBL_MAX, 0.6, false}}, 1e-15);

  // A line arc answers the line kernel, the arc's code standing for the first segment's.
  ArcImpl line({kNone, kNone}, {0, 0}, {4, 4}, true, true);
  ASSERT_TRUE(line.IsLine());
  struct Case {
    ULONG arcExt;
    WKSPoint a, b;
  } cases[] = {{0, {0, 4}, {4, 0}}, {4, {6, 0}, {6, 10}}, {0, {2, 2}, {8, 8}}, {0, {1, 0}, {5, 4}}};
  for (const Case& k : cases) {
    WKSPoint want{kNone, kNone};
    double w1 = kNone, w2 = kNone;
    const IntersectResult expected = Vector2D::Intersection({0, 0}, {4, 4}, k.arcExt, k.a, k.b, 0, &want, &w1, &w2);
    Outputs got = LineIntersection(line, k.arcExt, k.a, k.b, 0);
    EXPECT_EQ(got.result, expected);
    if (IntersectCount(expected)) {
      EXPECT_POINT_EQ(got.points[0], want.X, want.Y);
      EXPECT_EQ(got.t1[0], w1);
      EXPECT_EQ(got.t2[0], w2);
    }
  }
}

// Without a tolerance in force the operation runs with (|a - b|_1 + r) / 2147483645: for the
// unit quarter and a unit segment that is 2 / 2147483645, about 9.31e-10.
TEST_F(ArcIntersectionsTest, FallbackToleranceWithoutOneInForce) {
  const ArcImpl unit({0, 0}, {1, 0}, {0, 1}, true, true);
  const double in = 0.9e-9, out = 0.95e-9;
  const WKSPoint a{1 + in, 0};
  LineIntersection(unit, 0, a, {2 + in, 0}, 0).Expect({{Mid(a, {1, 0}), 0, 0, false}}, 0);
  EXPECT_EQ(LineIntersection(unit, 0, {1 + out, 0}, {2 + out, 0}, 0).Count(), 0);
  // The scope put the thread's record back.
  EXPECT_FALSE(m_globals->xyToleranceSet);
  EXPECT_TRUE(std::isnan(m_globals->xyTolerance));
  // A tolerance in force stays in force.
  SetTolerance(1e-12);
  EXPECT_EQ(LineIntersection(unit, 0, {1 + in, 0}, {2 + in, 0}, 0).Count(), 0);
  EXPECT_EQ(m_globals->xyTolerance, 1e-12);
}

// The 3-4-5 crossings scaled to radii 1e9 and 1e-9, away from the origin, with and without a
// tolerance in force.
TEST_F(ArcIntersectionsTest, ExtremeRadii) {
  for (double r : {1e9, 1e-9}) {
    const double s = r / 5;
    const WKSPoint c{-3 * r, 7 * r};
    const ArcImpl arc = ByAngle(c, r, 0, kPi);
    for (double tol : {kNone, r * 1e-9}) {
      SetTolerance(tol);
      SCOPED_TRACE(testing::Message() << r << " " << tol);
      const double t34 = kAngle345 / kPi;
      LineIntersection(arc, 0, {c.X - 10 * s, c.Y + 4 * s}, {c.X + 10 * s, c.Y + 4 * s}, 0)
          .Expect({{{c.X + 3 * s, c.Y + 4 * s}, t34, 0.65, false}, {{c.X - 3 * s, c.Y + 4 * s}, 1 - t34, 0.35, false}},
                  1e-14 * r, 1e-14);
      // Touching at the top (the line lies 1e-10 r above it, within both tolerances, clear
      // of the rounding of the coordinates), and clear of it by a tenth of the radius.
      const double top = c.Y + r * (1 + 1e-10);
      LineIntersection(arc, 0, {c.X - r, top}, {c.X + r, top}, 0).Expect({{{c.X, top}, 0.5, 0.5, true}}, 1e-14 * r,
                                                                         1e-14);
      EXPECT_EQ(LineIntersection(arc, 0, {c.X - r, c.Y + 1.1 * r}, {c.X + r, c.Y + 1.1 * r}, 0).Count(), 0);
    }
  }
}

namespace {

// GEOS over arcs densified into chords, as an oracle for crossings.
class Geos {
 public:
  GEOSContextHandle_t Handle() const { return m_h; }
  // The arc as n chords, with the chords' largest deviation from it.
  vxtest::Geom Densified(const WKSPoint& c, double r, double from, double sweep, int n, double* deviation) {
    std::vector<WKSPoint> chords(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) chords[static_cast<size_t>(i)] = ArcImpl::OnCircle(c, r, from + sweep * i / n);
    *deviation = r * (1 - std::cos(std::fabs(sweep) / n / 2));
    return vxtest::Geom(m_h, vxtest::LineString(m_h, chords));
  }
  vxtest::Geom Segment(const WKSPoint& a, const WKSPoint& b) {
    return vxtest::Geom(m_h, vxtest::LineString(m_h, std::vector<WKSPoint>{a, b}));
  }
  // The crossing points of two lines; false when GEOS answers anything but points.
  bool Crossings(const GEOSGeometry* x, const GEOSGeometry* y, std::vector<WKSPoint>* points) {
    points->clear();
    const vxtest::Geom g(m_h, GEOSIntersection_r(m_h, x, y));
    bool ok = g.get() != nullptr;
    const int parts = ok && !GEOSisEmpty_r(m_h, g) ? GEOSGetNumGeometries_r(m_h, g) : 0;
    for (int i = 0; ok && i < parts; ++i) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(m_h, g, i);
      if (GEOSGeomTypeId_r(m_h, part) != GEOS_POINT) {
        ok = false;
        break;
      }
      WKSPoint p;
      GEOSGeomGetX_r(m_h, part, &p.X);
      GEOSGeomGetY_r(m_h, part, &p.Y);
      points->push_back(p);
    }
    return ok;
  }

 private:
  vxtest::Context m_h;
};

struct ArcSpec {
  WKSPoint center;
  double r, from, sweep;
};

const ArcSpec kOracleArcs[] = {
    {{0, 0}, 5, 0, 1.5},       {{10, -3}, 2, 2.5, -4.5},  {{1e6, 1e6}, 1e3, -1, 5.9},
    {{0, 0}, 1e-6, 0.3, -2.0}, {{-4, 4}, 3, 3.0, 3.14159},
};

// A crossing GEOS can stand in for: its place is fixed to within the chords' deviation over
// the sine of the crossing angle, so lines near tangency and ends near the other curve are
// left out.
bool WellConditioned(const ArcSpec& k, const WKSPoint& a, const WKSPoint& b) {
  const double margin = 0.05 * k.r;
  double d2 = 0;
  Vector2D::QueryPointAndDistance(10, k.center, a, b, false, nullptr, &d2, nullptr, nullptr);
  if (std::fabs(std::sqrt(d2) - k.r) < margin) return false;
  for (const WKSPoint& p : {a, b})
    if (std::fabs(WKS::Distance(p, k.center) - k.r) < margin) return false;
  for (const double angle : {k.from, k.from + k.sweep}) {
    double e2 = 0;
    Vector2D::QueryPointAndDistance(0, ArcImpl::OnCircle(k.center, k.r, angle), a, b, false, nullptr, &e2, nullptr,
                                    nullptr);
    if (std::sqrt(e2) < margin) return false;
  }
  return true;
}

}  // namespace

TEST_F(ArcIntersectionsTest, SegmentCrossingsAgreeWithGeosOnTheDensifiedArc) {
  Geos geos;
  constexpr int n = 4000;
  int compared = 0;
  for (const ArcSpec& k : kOracleArcs) {
    const ArcImpl arc = ByAngle(k.center, k.r, k.from, k.sweep);
    double deviation = 0;
    const vxtest::Geom dense = geos.Densified(k.center, k.r, k.from, k.sweep, n, &deviation);
    const double bound = 20 * deviation + 1e-12 * (k.r + std::fabs(k.center.X));
    // Chords of a wider circle, most of them through the arc's circle, some ending inside it.
    for (int i = 0; i < 12; ++i) {
      for (const double turn : {1.1, 2.3, 3.0, 3.9}) {
        const double alpha = 0.55 * i;
        const WKSPoint a = ArcImpl::OnCircle(k.center, 1.6 * k.r, alpha);
        const WKSPoint b = ArcImpl::OnCircle(k.center, (i % 3 ? 1.6 : 0.7) * k.r, alpha + turn);
        if (!WellConditioned(k, a, b)) continue;
        const vxtest::Geom segment = geos.Segment(a, b);
        std::vector<WKSPoint> want;
        ASSERT_TRUE(geos.Crossings(dense, segment, &want));
        const Outputs got = LineIntersection(arc, 0, a, b, 0);
        SCOPED_TRACE(testing::Message() << i << "," << turn << " r " << k.r);
        ASSERT_EQ(got.Count(), static_cast<int>(want.size()));
        for (const WKSPoint& w : want) {
          const WKSPoint& p = got.points[got.Nearest(w)];
          EXPECT_NEAR(p.X, w.X, bound);
          EXPECT_NEAR(p.Y, w.Y, bound);
        }
        compared += static_cast<int>(want.size());
      }
    }
  }
  EXPECT_GT(compared, 100);
}

namespace {

Outputs ArcIntersection(ArcImpl first, ULONG ext, ArcImpl second, ULONG otherExt) {
  Outputs out(ArcImpl::c_ArcIntersectionRoom);
  out.result = first.Intersection(ext, second, otherExt, out.points, out.t1, out.t2);
  return out;
}

// Halves of the circles of radius 5 about (0, 0) and (6, 0), which cross at (3, 4) and
// (3, -4): the right half of the first, counter-clockwise from (0, -5), and the left half of
// the second, counter-clockwise from (6, 5).
const ArcImpl kRight({0, 0}, {0, -5}, {0, 5}, true, true);
const ArcImpl kLeft({6, 0}, {6, 5}, {6, -5}, true, true);

}  // namespace

TEST_F(ArcIntersectionsTest, TwoArcsAtKnownPoints) {
  SetTolerance(1e-9);
  const double t34 = kAngle345 / kPi;
  const ArcImpl farHalf({0, 0}, {0, 5}, {0, -5}, true, true);  // the first circle's left half
  struct Case {
    const char* name;
    ArcImpl first;
    ULONG ext;
    ArcImpl second;
    std::vector<Hit> hits;
  } cases[] = {
      {"crossing circles", kRight, 0, kLeft,
       {{{3, 4}, 0.5 + t34, 0.5 - t34, false}, {{3, -4}, 0.5 - t34, 0.5 + t34, false}}},
      {"swapped", kLeft, 0, kRight, {{{3, 4}, 0.5 - t34, 0.5 + t34, false}, {{3, -4}, 0.5 + t34, 0.5 - t34, false}}},
      {"off this sweep", farHalf, 0, kLeft, {}},
      {"continued past the to end", farHalf, 8, kLeft,
       {{{3, 4}, 1.5 + t34, 0.5 - t34, false}, {{3, -4}, 1.5 - t34, 0.5 + t34, false}}},
      {"continued before the from end", farHalf, 2, kLeft,
       {{{3, 4}, t34 - 0.5, 0.5 - t34, false}, {{3, -4}, -0.5 - t34, 0.5 + t34, false}}},
      {"tangent from outside", kRight, 0, ArcImpl({10, 0}, {10, 5}, {10, -5}, true, true), {{{5, 0}, 0.5, 0.5, true}}},
      {"tangent from inside", kRight, 0, ArcImpl({3, 0}, {3, -2}, {3, 2}, true, true), {{{5, 0}, 0.5, 0.5, true}}},
      {"concentric", kRight, 0, ArcImpl({0, 0}, {0, -3}, {0, 3}, true, true), {}},
      {"apart", kRight, 0, ArcImpl({20, 0}, {20, 5}, {20, -5}, true, true), {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Outputs out = ArcIntersection(k.first, k.ext, k.second, 0);
    out.Expect(k.hits, 1e-14);
    EXPECT_EQ(out.result & c_IntersectHighBits, 0u);
  }
}

// Circles that touch at the tolerance's edge: centers 10 + 0.9 tol apart touch, 10 + 1.1 tol
// apart do not; a circle inside, 0.9 tol or 1.1 tol short of the contact, the same.
TEST_F(ArcIntersectionsTest, TouchingCirclesAtTheToleranceEdge) {
  for (double tol : {1e-9, 1e-4}) {
    SetTolerance(tol);
    SCOPED_TRACE(tol);
    for (double k : {0.9, 1.1}) {
      const double x = 10 + k * tol;
      const Outputs outside = ArcIntersection(kRight, 0, ArcImpl({x, 0}, {x, 5}, {x, -5}, true, true), 0);
      const double xi = 3 - k * tol;  // the inner circle drawn back from the contact
      const Outputs inside = ArcIntersection(kRight, 0, ArcImpl({xi, 0}, {xi, -2}, {xi, 2}, true, true), 0);
      if (k < 1) {
        outside.Expect({{{5 + k * tol / 2, 0}, 0.5, 0.5, true}}, 1e-15);
        inside.Expect({{{5 - k * tol / 2, 0}, 0.5, 0.5, true}}, 1e-15);
      } else {
        EXPECT_EQ(outside.Count(), 0);
        EXPECT_EQ(inside.Count(), 0);
      }
    }
  }
}

TEST_F(ArcIntersectionsTest, ArcsOfOneCircle) {
  SetTolerance(1e-9);
  const ArcImpl first({0, 0}, {5, 0}, {0, 5}, true, true);
  // End to end: one joint, touching, exact parameters, no shared stretch.
  const Outputs joint = ArcIntersection(first, 0, ArcImpl({0, 0}, {0, 5}, {-5, 0}, true, true), 0);
  joint.Expect({{{0, 5}, 1, 0, true}}, 0);
  EXPECT_EQ(joint.result & c_IntersectHighBits, c_IntersectCollinear);
  // Overlapping along a stretch: both bits, even without a point.
  const Outputs overlap = ArcIntersection(first, 0, ArcImpl({0, 0}, {3, 4}, {-5, 0}, true, true), 0);
  EXPECT_EQ(overlap.result & c_IntersectHighBits, c_IntersectCollinear | c_IntersectOverlap);
  // Apart on one circle: the circle bit only.
  const Outputs apart = ArcIntersection(first, 0, ArcImpl({0, 0}, {-5, 0}, {0, -5}, true, true), 0);
  EXPECT_EQ(apart.result, c_IntersectCollinear);
  // Two halves that close the circle meet end to end at both joints, touching at each.
  const Outputs closed = ArcIntersection(kRight, 0, ArcImpl({0, 0}, {0, 5}, {0, -5}, true, true), 0);
  closed.Expect({{{0, 5}, 1, 0, true}, {{0, -5}, 0, 1, true}}, 0);
}

// Arcs that meet end to end where their circles cross: the place is reported once, as this
// arc's to point, with parameters exactly 1 and 0, and no touching flag.
TEST_F(ArcIntersectionsTest, ArcsMeetingEndToEndAtACrossing) {
  SetTolerance(1e-9);
  const ArcImpl first({0, 0}, {0, -5}, {3, 4}, true, false);
  const double t = (kPi / 2 - kAngle345) / (kPi / 2 + kAngle345);  // (3, -4) on `first`
  for (double dx : {0.0, 0.4e-9}) {
    SCOPED_TRACE(dx);
    const ArcImpl second({6, 0}, {3 + dx, 4}, {6, -5}, true, false);
    const Outputs out = ArcIntersection(first, 0, second, 0);
    ASSERT_EQ(out.Count(), 2);
    const int i = out.Nearest({3, 4});
    EXPECT_POINT_EQ(out.points[i], 3, 4);
    EXPECT_EQ(out.t1[i], 1);
    EXPECT_EQ(out.t2[i], 0);
    EXPECT_FALSE(IntersectPointFlag(out.result, i));
    out.Expect({{{3, 4}, 1, 0, false}, {{3, -4}, t, 1 - t, false}}, 1e-9);
  }
}

TEST_F(ArcIntersectionsTest, TangentRaysAndPointArcsAgainstArcs) {
  SetTolerance(1e-9);
  const ArcImpl quarter({0, 0}, {5, 0}, {0, 5}, true, true);
  const double L = 2.5 * kPi;
  // An arc crossing the quarter's backward ray (x = 5 downwards) half a length from (5, 0).
  const WKSPoint c{9, -L / 2 - 3};
  const ArcImpl crossing = ByAngle(c, 5, 2 * kPi / 3, 2 * kPi / 9);
  const double tb = (std::atan2(3.0, -4.0) - 2 * kPi / 3) / (2 * kPi / 9);
  ArcIntersection(quarter, 1, crossing, 0).Expect({{{5, -L / 2}, -0.5, tb, false}}, 1e-13);
  ArcIntersection(crossing, 0, quarter, 1).Expect({{{5, -L / 2}, tb, -0.5, false}}, 1e-13);
  EXPECT_EQ(ArcIntersection(quarter, 0, crossing, 0).Count(), 0);

  // A point arc 0.9 tol off the quarter's circle touches it at its nearest point, with
  // parameter 0 on the point arc; 1.1 tol off it meets nothing.
  const double t = kAngle345 / (kPi / 2);
  for (double k : {0.9, 1.1}) {
    ArcImpl point;
    const double f = 1 + k * 1e-9 / 5;
    point.ConstructPointCircle({3 * f, 4 * f}, true);
    const Outputs a = ArcIntersection(point, 0, quarter, 0);
    const Outputs b = ArcIntersection(quarter, 0, point, 0);
    if (k < 1) {
      a.Expect({{{3, 4}, 0, t, true}}, 1e-14);
      b.Expect({{{3, 4}, t, 0, true}}, 1e-14);
    } else {
      EXPECT_EQ(a.Count(), 0);
      EXPECT_EQ(b.Count(), 0);
    }
  }
}

TEST_F(ArcIntersectionsTest, LineAndEmptyArcsAgainstArcs) {
  SetTolerance(1e-9);
  const ArcImpl line({kNone, kNone}, {-10, 4}, {10, 4}, true, true);
  ArcImpl upper = m_upper;
  Outputs direct(ArcImpl::c_LineIntersectionRoom);
  direct.result = upper.Intersection(8, {-10, 4}, {10, 4}, 0, direct.points, direct.t1, direct.t2);
  ASSERT_EQ(direct.Count(), 2);
  for (const bool lineFirst : {true, false}) {
    const Outputs out = lineFirst ? ArcIntersection(line, 0, m_upper, 8) : ArcIntersection(m_upper, 8, line, 0);
    ASSERT_EQ(out.result, direct.result);
    for (int i = 0; i < 2; ++i) {
      EXPECT_POINT_EQ(out.points[i], direct.points[i].X, direct.points[i].Y);
      EXPECT_EQ(lineFirst ? out.t2[i] : out.t1[i], direct.t1[i]);
      EXPECT_EQ(lineFirst ? out.t1[i] : out.t2[i], direct.t2[i]);
    }
  }
  EXPECT_EQ(LineIntersection(ArcImpl(), 5, {-10, 4}, {10, 4}, 0).result, 0u);
  EXPECT_EQ(ArcIntersection(ArcImpl(), 0, m_upper, 0).result, 0u);
  EXPECT_EQ(ArcIntersection(line, 0, ArcImpl(), 0).result, 0u);
}

// Without a tolerance in force two arcs of lengths 3 and 7 run with 1e-9: on one circle they
// meet end to end across a gap of 0.9e-9, not across one of 1.1e-9.
TEST_F(ArcIntersectionsTest, ArcPairFallbackTolerance) {
  const double top = kPi / 2;
  const ArcImpl first = ByAngle({0, 0}, 5, top - 0.6, 0.6);
  for (double gap : {0.9e-9, 1.1e-9}) {
    SCOPED_TRACE(gap);
    const Outputs out = ArcIntersection(first, 0, ByAngle({0, 0}, 5, top + gap / 5, 1.4), 0);
    EXPECT_EQ(out.result & c_IntersectHighBits, c_IntersectCollinear);
    EXPECT_EQ(out.Count(), gap < 1e-9 ? 1 : 0);
    EXPECT_FALSE(m_globals->xyToleranceSet);
  }
}

// The 3-4-5 crossings of two circles scaled to radii 1e9 and 1e-9.
TEST_F(ArcIntersectionsTest, TwoArcsAtExtremeRadii) {
  for (double r : {1e9, 1e-9}) {
    const double s = r / 5;
    const WKSPoint c{-3 * r, 7 * r};
    const double t34 = kAngle345 / kPi;
    for (double tol : {kNone, r * 1e-9}) {
      SetTolerance(tol);
      SCOPED_TRACE(testing::Message() << r << " " << tol);
      const ArcImpl right = ByAngle(c, r, -kPi / 2, kPi);
      const ArcImpl left = ByAngle({c.X + 6 * s, c.Y}, r, kPi / 2, kPi);
      ArcIntersection(right, 0, left, 0)
          .Expect({{{c.X + 3 * s, c.Y + 4 * s}, 0.5 + t34, 0.5 - t34, false},
                   {{c.X + 3 * s, c.Y - 4 * s}, 0.5 - t34, 0.5 + t34, false}},
                  1e-14 * r, 1e-13);
    }
  }
}

namespace {

// An arc and the tangent rays its code asks for, as GEOS pieces: the densified arc and rays
// cut at `rayLength`.
vxtest::Geom Pieces(Geos& geos, const ArcSpec& k, ULONG ext, double rayLength, int n, double* deviation) {
  std::vector<GEOSGeometry*> parts;
  parts.push_back(geos.Densified(k.center, k.r, k.from, k.sweep, n, deviation).release());
  const double sense = k.sweep > 0 ? 1 : -1;
  auto travel = [&](double angle) { return WKSPoint{-sense * std::sin(angle), sense * std::cos(angle)}; };
  if (ext & 1) {
    const WKSPoint p = ArcImpl::OnCircle(k.center, k.r, k.from);
    parts.push_back(geos.Segment(p, WKS::Sub(p, WKS::Mul(rayLength, travel(k.from)))).release());
  }
  if (ext & 4) {
    const WKSPoint p = ArcImpl::OnCircle(k.center, k.r, k.from + k.sweep);
    parts.push_back(geos.Segment(p, WKS::Add(p, WKS::Mul(rayLength, travel(k.from + k.sweep)))).release());
  }
  return vxtest::Geom(geos.Handle(), vxtest::MultiLineString(geos.Handle(), std::move(parts)));
}

// Two circles whose crossings GEOS can stand in for: clear of tangency, the ends of each arc
// clear of the other circle.
bool WellConditioned(const ArcSpec& a, const ArcSpec& b) {
  const double margin = 0.05 * std::fmin(a.r, b.r);
  const double d = WKS::Distance(a.center, b.center);
  if (std::fabs(d - (a.r + b.r)) < margin || std::fabs(d - std::fabs(a.r - b.r)) < margin) return false;
  for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}})
    for (const double angle : {x->from, x->from + x->sweep})
      if (std::fabs(WKS::Distance(ArcImpl::OnCircle(x->center, x->r, angle), y->center) - y->r) < margin) return false;
  return true;
}

}  // namespace

TEST_F(ArcIntersectionsTest, ArcCrossingsAgreeWithGeosOnTheDensifiedArcs) {
  Geos geos;
  constexpr int n = 4000;
  struct Pair {
    ArcSpec a, b;
    ULONG ext, otherExt;
  };
  std::vector<Pair> pairs;
  // Each oracle arc against arcs of circles shifted across it, plain.
  for (const ArcSpec& k : kOracleArcs)
    for (int i = 0; i < 16; ++i) {
      const double phi = 0.7 * i;
      const WKSPoint c = WKS::Add(k.center, WKS::Mul((0.4 + 0.1 * i) * k.r, WKSPoint{std::cos(phi), std::sin(phi)}));
      pairs.push_back({k, {c, (0.6 + 0.06 * i) * k.r, 2.1 * i, (i % 2 ? 1 : -1) * (1.5 + 0.3 * i)}, 0, 0});
    }
  // Tangent rays on both arcs: seven points, beyond what one arc and a segment can give.
  pairs.push_back({{{0, 0}, 1, 2.8752926869852047, -5.4627916856657519},
                   {{-1.1636124897103852, 0.79594402822386323}, 1.1269783527118737, 5.868685158849976,
                    4.9077130982636294},
                   5, 5});
  int compared = 0, most = 0;
  for (const Pair& p : pairs) {
    if (!WellConditioned(p.a, p.b)) continue;
    double da = 0, db = 0;
    const double scale = p.a.r + p.b.r;
    const vxtest::Geom ga = Pieces(geos, p.a, p.ext, 100 * scale, n, &da);
    const vxtest::Geom gb = Pieces(geos, p.b, p.otherExt, 100 * scale, n, &db);
    std::vector<WKSPoint> want;
    ASSERT_TRUE(geos.Crossings(ga, gb, &want));
    const double bound = 20 * (da + db) + 1e-12 * (scale + std::fabs(p.a.center.X));
    const Outputs got = ArcIntersection(ByAngle(p.a.center, p.a.r, p.a.from, p.a.sweep), p.ext,
                                        ByAngle(p.b.center, p.b.r, p.b.from, p.b.sweep), p.otherExt);
    SCOPED_TRACE(testing::Message() << "r " << p.a.r << " and " << p.b.r << " at " << p.b.center.X << ","
                                    << p.b.center.Y);
    ASSERT_EQ(got.Count(), static_cast<int>(want.size()));
    for (const WKSPoint& w : want) {
      const WKSPoint& q = got.points[got.Nearest(w)];
      EXPECT_NEAR(q.X, w.X, bound);
      EXPECT_NEAR(q.Y, w.Y, bound);
    }
    EXPECT_TRUE(got.GuardIntact());
    compared += got.Count();
    most = std::max(most, got.Count());
  }
  EXPECT_GT(compared, 40);
  EXPECT_EQ(most, 7);
}
