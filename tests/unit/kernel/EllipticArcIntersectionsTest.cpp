#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/EllipticArcImpl.h"
#include "support/GeosBuild.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;
using KOVA::IntersectCount;
using KOVA::IntersectPointFlag;
using KOVA::IntersectResult;

constexpr int kRoom = EllipticArcImpl::c_ArcIntersectionRoom;
constexpr IntersectResult kOverlap = KOVA::c_IntersectOverlap;
constexpr IntersectResult kOneEllipse = KOVA::c_IntersectCollinear;

// An arc by its ellipse and parameters, kept beside it for the independent answers.
struct ArcSpec {
  WKSPoint center;
  double a, ratio, rotation, fromV, sweep;
  EllipticArcImpl Make() const { return ArcByV(center, a, ratio, rotation, fromV, sweep); }
  WKSPoint At(double V) const { return EllipsePoint(center, a, a * ratio, rotation, V); }
};

struct Found {
  IntersectResult result = 0;
  std::vector<WKSPoint> points;
  std::vector<double> vThis, vOther;
};

Found Intersect(const EllipticArcImpl& a, const EllipticArcImpl& b, ULONG extA = 0, ULONG extB = 0) {
  // Exactly the room the result can fill, on the heap so that a write beyond it shows.
  Found f;
  f.points.resize(kRoom);
  f.vThis.resize(kRoom);
  f.vOther.resize(kRoom);
  f.result = a.Intersection(false, extA, &b, extB, f.points.data(), f.vThis.data(), f.vOther.data());
  const ULONG n = IntersectCount(f.result);
  f.points.resize(n);
  f.vThis.resize(n);
  f.vOther.resize(n);
  return f;
}

// The crossings GEOS finds between the two arcs densified until each chord lies within
// 1e-9 of the arc's size.
std::vector<WKSPoint> GeosCrossings(const ArcSpec& s1, const ArcSpec& s2) {
  const vxtest::Context h;
  auto line = [&](const ArcSpec& s) {
    // The chord deviation of a parametric step dV is at most a dV^2 / 8.
    const double dV = std::sqrt(8e-9);
    const unsigned n = static_cast<unsigned>(std::ceil(std::fabs(s.sweep) / dV)) + 1;
    std::vector<WKSPoint> chords(n);
    for (unsigned i = 0; i < n; ++i) chords[i] = s.At(s.fromV + s.sweep * i / (n - 1));
    return vxtest::Geom(h, vxtest::LineString(h, chords));
  };
  const vxtest::Geom g1 = line(s1);
  const vxtest::Geom g2 = line(s2);
  const vxtest::Geom x(h, GEOSIntersection_r(h, g1, g2));
  std::vector<WKSPoint> out;
  const int parts = GEOSGetNumGeometries_r(h, x);
  for (int i = 0; i < parts; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, x, i);
    if (GEOSGeomTypeId_r(h, part) != GEOS_POINT || GEOSisEmpty_r(h, part)) continue;
    double px = 0, py = 0;
    GEOSGeomGetX_r(h, part, &px);
    GEOSGeomGetY_r(h, part, &py);
    out.push_back({px, py});
  }
  return out;
}

class EllipticArcIntersectionsTest : public KernelTest {};

// Crossing pairs in general position: the points GEOS finds, each once, in order along the
// first arc, with V values that lead back to the point on both ellipses; the pair taken the
// other way round finds the same points.
TEST_F(EllipticArcIntersectionsTest, CrossingArcsMatchTheDensifiedCrossings) {
  SetTolerance(1e-10);
  struct Case {
    ArcSpec a, b;
    size_t expected;
  } cases[] = {
      {{{0, 0}, 3, 0.5, 0, 0, 2 * kPi}, {{0.2, 0.1}, 2.5, 0.4, 1.7, 0, 2 * kPi}, 4},
      {{{0, 0}, 3, 0.5, 0, 0.3, 2.5}, {{1, 0.5}, 2.5, 0.6, 0.7, 5.5, -4}, 0},
      {{{10, -4}, 2, 0.25, 2.2, 1, 4}, {{9.5, -4.2}, 1.5, 0.9, -0.4, 0, 2 * kPi}, 0},
      {{{0, 0}, 2, 1, 0, 0, 2 * kPi}, {{0.5, 0.2}, 2.4, 0.4, 0.3, 0.2, 6}, 0},   // a circle
      {{{100, 200}, 50, 0.3, 1.1, 4, -3.5}, {{110, 195}, 40, 0.45, 0.2, 1, 5}, 0},  // clockwise
  };
  for (const Case& c : cases) {
    const std::vector<WKSPoint> want = GeosCrossings(c.a, c.b);
    if (c.expected) {
      EXPECT_EQ(want.size(), c.expected);
    }
    const double size = std::max(c.a.a, c.b.a);
    for (bool swap : {false, true}) {
      const ArcSpec& s1 = swap ? c.b : c.a;
      const ArcSpec& s2 = swap ? c.a : c.b;
      const Found f = Intersect(s1.Make(), s2.Make());
      SCOPED_TRACE(testing::Message() << "arc at " << c.a.center.X << " swap " << swap);
      ASSERT_EQ(f.points.size(), want.size());
      for (const WKSPoint& w : want) {
        const auto hit = std::find_if(f.points.begin(), f.points.end(), [&](const WKSPoint& p) {
          return std::hypot(p.X - w.X, p.Y - w.Y) <= 1e-7 * size;
        });
        EXPECT_NE(hit, f.points.end()) << w.X << ", " << w.Y;
      }
      for (size_t i = 0; i < f.points.size(); ++i) {
        EXPECT_FALSE(IntersectPointFlag(f.result, static_cast<int>(i)));
        const WKSPoint p1 = s1.At(f.vThis[i]), p2 = s2.At(f.vOther[i]);
        EXPECT_NEAR(std::hypot(p1.X - f.points[i].X, p1.Y - f.points[i].Y), 0, 1e-8 * size);
        EXPECT_NEAR(std::hypot(p2.X - f.points[i].X, p2.Y - f.points[i].Y), 0, 1e-8 * size);
        if (i > 0) {
          EXPECT_LT(s1.Make().GetTAtV(f.vThis[i - 1]), s1.Make().GetTAtV(f.vThis[i]));
        }
      }
    }
  }
}

// Curves that touch meet once at the touch, from outside and from inside; where the chord
// crossings around the touch merged, the point is flagged as a touch.
TEST_F(EllipticArcIntersectionsTest, TouchingCurvesMeetOnceAtTheTouch) {
  SetTolerance(1e-9);
  struct Case {
    ArcSpec a, b;
    WKSPoint touch;
    bool merged;
  } cases[] = {
      {{{0, 0}, 2, 0.5, 0, 0, 2 * kPi}, {{3, 0}, 1, 1, 0, 0, 2 * kPi}, {2, 0}, false},  // at a piece's end
      {{{0, 0}, 2, 0.5, 0, 0, 2 * kPi}, {{0, 0.5}, 0.5, 1, 0, 0, 2 * kPi}, {0, 1}, true},
      {{{1, 1}, 3, 1, 0, -1, 2}, {{-1, 1}, 1, 1, 0, 0, 2 * kPi}, {-2, 1}, true},  // circles, inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "touch " << c.touch.X << ", " << c.touch.Y);
    const Found f = Intersect(c.a.Make(), c.b.Make(), 10, 10);
    ASSERT_EQ(f.points.size(), 1u);
    if (c.merged) {
      EXPECT_TRUE(IntersectPointFlag(f.result, 0));
    }
    EXPECT_NEAR(f.points[0].X, c.touch.X, 1e-4);
    EXPECT_NEAR(f.points[0].Y, c.touch.Y, 1e-4);
  }
}

// Two arcs of one ellipse are answered from their ends: a shared stretch, ends that meet, and
// the ellipse described by the other arc with its axes turned a half turn.
TEST_F(EllipticArcIntersectionsTest, ArcsOfOneEllipseAnswerFromTheirEnds) {
  SetTolerance(1e-9);
  const WKSPoint c{2, -1};
  const double a = 3, r = 0.5, rot = 0.4;
  struct Case {
    EllipticArcImpl other;
    IntersectResult bits;
    std::vector<double> vThis, vOther;  // of the points found
  } cases[] = {
      {ArcByV(c, a, r, rot, 2, 2), kOverlap, {}, {}},                         // shared stretch
      {ArcByV(c, a, r, rot, 2.5, -2), kOverlap, {}, {}},                      // inside, reversed
      {ArcByV(c, a, r, rot, 0.5, 6), kOverlap, {}, {}},                       // holds it whole
      {ArcByV(c, a, r, rot, 3, 1), 0, {3}, {3}},                              // end to end
      {ArcByV(c, a, r, rot, 4, -1), 0, {3}, {3}},                             // to meets to
      {ArcByV(c, a, r, rot, 3, 2 * kPi - 2), 0, {1, 3}, {2 * kPi + 1, 3}},    // the rest
      {ArcByV(c, a, r, rot + kPi, 1 + 2 * kPi - kPi, 1), kOverlap, {}, {}},   // half turn
      {ArcByV(c, a, r, rot, 4, 1), 0, {}, {}},                                // apart
  };
  const EllipticArcImpl arc = ArcByV(c, a, r, rot, 1, 2);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "other from " << k.other.m_fromV);
    const Found f = Intersect(arc, k.other);
    EXPECT_EQ(f.result & (kOverlap | kOneEllipse), kOneEllipse | k.bits);
    ASSERT_EQ(f.points.size(), k.vThis.size());
    for (size_t i = 0; i < f.points.size(); ++i) {
      EXPECT_TRUE(IntersectPointFlag(f.result, static_cast<int>(i)));
      EXPECT_NEAR(f.vThis[i], k.vThis[i], 1e-12);
      EXPECT_NEAR(f.vOther[i], k.vOther[i], 1e-12);
      const WKSPoint p = EllipsePoint(c, a, a * r, rot, k.vThis[i]);
      EXPECT_NEAR(f.points[i].X, p.X, 1e-12);
      EXPECT_NEAR(f.points[i].Y, p.Y, 1e-12);
    }
  }
}

// The whole ellipse of this arc against the other arc: the other arc's ends come back as its
// ends; the ellipse against an arc on it is an overlap.
TEST_F(EllipticArcIntersectionsTest, TheWholeEllipseMeetsTheOtherArc) {
  SetTolerance(1e-9);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0.2, 0.3);
  const ArcSpec other{{2, 0}, 1, 1, 0, kPi / 2, kPi};  // the circle's left half: x = 4/3 twice
  WKSPoint points[kRoom];
  double vThis[kRoom], vOther[kRoom];
  EXPECT_EQ(arc.EmbeddedIntersection(false, static_cast<const EllipticArcImpl*>(nullptr), points, vThis, vOther), 0u);
  const EllipticArcImpl b = other.Make();
  const IntersectResult r2 = arc.EmbeddedIntersection(false, &b, points, vThis, vOther);
  ASSERT_EQ(IntersectCount(r2), 2u);
  for (ULONG i = 0; i < 2; ++i) {
    const WKSPoint onA = EllipsePoint({0, 0}, 2, 1, 0, vThis[i]);
    EXPECT_NEAR(std::hypot(onA.X - points[i].X, onA.Y - points[i].Y), 0, 1e-8);
    const WKSPoint onB = other.At(vOther[i]);
    EXPECT_NEAR(std::hypot(onB.X - points[i].X, onB.Y - points[i].Y), 0, 1e-8);
  }
  const EllipticArcImpl same = ArcByV({0, 0}, 2, 0.5, 0, 3, 1);
  EXPECT_EQ(arc.EmbeddedIntersection(false, &same, points, vThis, vOther), kOneEllipse | kOverlap);
}

// Degenerate arcs: points at one place, a point on an ellipse, a collapsed arc through a
// circle; each under a tolerance, none, zero and NaN, so that the subdivision ends without one.
TEST_F(EllipticArcIntersectionsTest, DegenerateArcsEndWithAnyTolerance) {
  const DegenerateArcs d = MakeDegenerateArcs({0, 0});
  const EllipticArcImpl circle = ArcByV({0, 0}, 1, 1, 0, 0, 2 * kPi);
  const EllipticArcImpl ellipse = ArcByV({-2, 0}, 4, 0.5, 0, -1, 2);  // through (2, 0)
  const EllipticArcImpl pointOnIt = ArcByV({2, 0}, 0, 0.5, 0, 0, 1);
  const EllipticArcImpl crossing = ArcByV({0.5, 0.5}, 1.5, 0.6, 0.3, 0, 2 * kPi);
  for (double tol : {1e-9, kNone, 0.0, -1.0}) {
    SCOPED_TRACE(testing::Message() << "tolerance " << tol);
    if (tol < 0) {  // in force but not a number
      SetTolerance(0);
      m_globals->xyTolerance = kNone;
    } else {
      SetTolerance(tol);
    }
    Found f = Intersect(d.point, ArcByV({0, 0}, 0, 0.7, 1, 2, 1));
    EXPECT_EQ(f.result & kOneEllipse, kOneEllipse);
    ASSERT_EQ(f.points.size(), 1u);
    EXPECT_POINT_NEAR(f.points[0], 0, 0, 0);

    f = Intersect(pointOnIt, ellipse);
    ASSERT_EQ(f.points.size(), 1u);
    EXPECT_POINT_NEAR(f.points[0], 2, 0, 1e-12);

    f = Intersect(d.line, circle);
    ASSERT_EQ(f.points.size(), 2u);
    EXPECT_POINT_NEAR(f.points[0], 1, 0, 1e-9);
    EXPECT_POINT_NEAR(f.points[1], -1, 0, 1e-9);

    f = Intersect(d.flat, circle);
    EXPECT_EQ(f.points.size(), 2u);

    // Crossings in general position still come out whole and once each.
    const Found want = [&] {
      SetTolerance(1e-10);
      return Intersect(circle, crossing);
    }();
    if (tol < 0) {
      m_globals->xyTolerance = kNone;
    } else {
      SetTolerance(tol);
    }
    f = Intersect(circle, crossing);
    ASSERT_EQ(f.points.size(), want.points.size());
    for (size_t i = 0; i < f.points.size(); ++i) EXPECT_POINT_NEAR(f.points[i], want.points[i].X, want.points[i].Y, 1e-8);
  }
}

// Two ellipses that follow each other closely find ever more chord crossings near where they
// touch: the answer stops at the room there is, every point on both curves.
TEST_F(EllipticArcIntersectionsTest, NearlyCoincidentEllipsesStopAtTheRoom) {
  SetTolerance(1e-7);
  const EllipticArcImpl circle = ArcByV({0, 0}, 1, 1, 0, 0, 2 * kPi);
  const EllipticArcImpl flatter = ArcByV({0, 0}, 1, 1 - 1e-6, 0, 0, 2 * kPi);
  for (bool swap : {false, true}) {
    const Found f = swap ? Intersect(flatter, circle) : Intersect(circle, flatter);
    EXPECT_LE(f.points.size(), static_cast<size_t>(kRoom));
    EXPECT_GT(f.points.size(), 0u);
    for (const WKSPoint& p : f.points) EXPECT_NEAR(std::hypot(p.X, p.Y), 1, 2e-6);
  }
}

}  // namespace
