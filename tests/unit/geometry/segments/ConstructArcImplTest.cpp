// Fillets between lines and circular arcs: the pair functions against closed forms (a right
// angle, 3-4-5 triangles, two circles), the hint that picks the region, the cases without a
// fillet, and the dispatch by geometry types with its refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ResultCodes.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/ConstructArcImpl.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "unit/geometry/segments/Held.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using KOVA::Arc;
using KOVA::ArcImpl;
using vxtest::HeldLine;
using vxtest::HeldPoint;

constexpr double kNaN = vxtest::kernel::kNone;
constexpr double kPi = 3.14159265358979323846;
const WKSPoint kNoHint{kNaN, kNaN};

struct HeldArc {
  Arc* arc;
  HeldArc() : arc(new Arc(static_cast<ISpatialReference*>(nullptr))) { arc->SetEmpty(); }
  // The arc about center of radius r from angle `from`, sweeping `sweep` (counter-clockwise when positive).
  HeldArc(WKSPoint center, double r, double from, double sweep)
      : arc(new Arc(center, r, from, sweep, nullptr)) {}
  // The minor arc about center between two points given exactly.
  HeldArc(WKSPoint center, WKSPoint from, WKSPoint to, bool ccw) : arc(new Arc(center, from, to, ccw, nullptr)) {
    arc->Value().m_flags |= ArcImpl::FlagMinor;
  }
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc& operator*() const { return *arc; }
  ArcImpl& v() const { return arc->Value(); }
  ISegment* s() const { return arc->AsSegment(); }
  ICircularArc* c() const { return arc->AsCircularArc(); }
};

#define EXPECT_NEAR_POINT(expected, actual, tol)   \
  do {                                             \
    EXPECT_NEAR((expected).X, (actual).X, (tol));  \
    EXPECT_NEAR((expected).Y, (actual).Y, (tol));  \
  } while (0)

// The fillet's geometry: ends, center, radius and orientation.
void ExpectFillet(HeldArc& f, WKSPoint from, WKSPoint to, WKSPoint center, double radius, bool ccw, double tol) {
  ArcImpl& v = f.v();
  EXPECT_FALSE(v.IsEmpty());
  EXPECT_TRUE(v.IsMinor());
  EXPECT_NEAR_POINT(from, v.m_from, tol);
  EXPECT_NEAR_POINT(to, v.m_to, tol);
  EXPECT_NEAR_POINT(center, v.m_center, tol);
  v.UpdateRadius();
  EXPECT_NEAR(radius, v.m_radius, tol);
  EXPECT_EQ(ccw, v.IsCCW());
}

class Fillets : public vxtest::kernel::KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    SetTolerance(1e-9);
  }
};

// ---- two lines -------------------------------------------------------------------------

TEST_F(Fillets, LinesRightAngleCornerDerivesHintCornerAndRange) {
  HeldLine a(0, 0, 10, 0), b(0, 0, 0, 10);
  WKSPoint hint = kNoHint, onA, corner, onB;
  ASSERT_TRUE(KOVA::g_GetFilletHintPointLiLi(*a.line, *b.line, hint, onA, corner, onB));
  EXPECT_NEAR_POINT((WKSPoint{5, 5}), hint, 1e-12);
  EXPECT_NEAR_POINT((WKSPoint{0, 0}), corner, 1e-12);
  EXPECT_NEAR_POINT((WKSPoint{1, 0}), onA, 1e-12);
  EXPECT_NEAR_POINT((WKSPoint{0, 1}), onB, 1e-12);
  double lo = 0, hi = 0;
  hint = kNoHint;
  ASSERT_TRUE(KOVA::g_FilletRadiusRangeLiLi(*a.line, *b.line, hint, &lo, &hi));
  EXPECT_NEAR(0, lo, 1e-12);
  EXPECT_NEAR(10, hi, 1e-12);
}

TEST_F(Fillets, LinesRadiusFilletTouchesBothRaysAtTheClosedFormDistance) {
  // Tangent points at r / tan(theta / 2) from the corner, the center on the bisector at
  // r / sin(theta / 2).
  struct Case {
    const char* name;
    WKSPoint b1;  // the second line runs from the corner (0, 0) to here
    double radius;
    WKSPoint from, to, center;
  };
  const double s3 = std::sqrt(3.0);
  const Case cases[] = {
      {"right angle, r 2", {0, 10}, 2, {2, 0}, {0, 2}, {2, 2}},
      {"right angle, r 0.5", {0, 10}, 0.5, {0.5, 0}, {0, 0.5}, {0.5, 0.5}},
      {"right angle, r 7 (tangent points inside the lines)", {0, 10}, 7, {7, 0}, {0, 7}, {7, 7}},
      {"60 degrees, r 1", {5, 5 * s3}, 1, {s3, 0}, {s3 * 0.5, 1.5}, {s3, 1}},
      {"120 degrees, r 3", {-5, 5 * s3}, 3, {s3, 0}, {-s3 * 0.5, 1.5}, {s3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldLine a(0, 0, 10, 0), b(0, 0, c.b1.X, c.b1.Y);
    HeldArc f;
    WKSPoint hint = kNoHint;
    ASSERT_TRUE(KOVA::g_ConstructFilletRadiusLiLi(*f, *a.line, *b.line, hint, c.radius));
    // From the first line to the second around the corner's inside: clockwise.
    ExpectFillet(f, c.from, c.to, c.center, c.radius, false, 1e-12);
  }
}

TEST_F(Fillets, LinesPointFilletStartsOnTheNearerLine) {
  struct Case {
    const char* name;
    WKSPoint a0, a1, b0, b1, from;
    bool made;
    WKSPoint start, end, center;
  };
  const Case cases[] = {
      {"near the first line", {0, 0}, {10, 0}, {0, 0}, {0, 10}, {3, 1}, true, {3, 0}, {0, 3}, {3, 3}},
      {"near the second line (3 against sqrt 10)", {0, 0}, {10, 0}, {0, 0}, {0, 10}, {-3, 1}, true, {0, 1}, {1, 0},
       {1, 1}},
      {"beyond the other line from the hint", {2, 0}, {10, 0}, {0, 2}, {0, 10}, {-1, -0.5}, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldLine a(c.a0.X, c.a0.Y, c.a1.X, c.a1.Y), b(c.b0.X, c.b0.Y, c.b1.X, c.b1.Y);
    HeldArc f;
    WKSPoint hint{5, 5};
    ASSERT_EQ(c.made, KOVA::g_ConstructFilletPointLiLi(*f, *a.line, *b.line, hint, c.from));
    if (!c.made) continue;
    ArcImpl& v = f.v();
    EXPECT_NEAR_POINT(c.start, v.m_from, 1e-12);
    EXPECT_NEAR_POINT(c.end, v.m_to, 1e-12);
    EXPECT_NEAR_POINT(c.center, v.m_center, 1e-12);
    EXPECT_FALSE(v.m_flags & ArcImpl::FlagRadiusCached);
  }
}

TEST_F(Fillets, LinesCrossingInsideBothNeedAHintThatPicksTheQuadrant) {
  HeldLine a(0, 0, 10, 0), b(5, -5, 5, 5);
  WKSPoint hint = kNoHint, from{6, 0.5};
  HeldArc f;
  double lo = 0, hi = 0;
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusLiLi(*f, *a.line, *b.line, hint, 1));
  EXPECT_FALSE(KOVA::g_ConstructFilletPointLiLi(*f, *a.line, *b.line, hint, from));
  EXPECT_FALSE(KOVA::g_FilletRadiusRangeLiLi(*a.line, *b.line, hint, &lo, &hi));
  EXPECT_EQ(-1.0, lo);
  EXPECT_EQ(-1.0, hi);

  // Each hint selects the quadrant that holds it.
  struct Quadrant {
    WKSPoint hint, from, to, center;
  };
  const Quadrant quadrants[] = {{{8, 2}, {6, 0}, {5, 1}, {6, 1}},
                                {{2, 2}, {4, 0}, {5, 1}, {4, 1}},
                                {{2, -2}, {4, 0}, {5, -1}, {4, -1}},
                                {{8, -2}, {6, 0}, {5, -1}, {6, -1}}};
  for (const Quadrant& q : quadrants) {
    SCOPED_TRACE(testing::Message() << "hint " << q.hint.X << ", " << q.hint.Y);
    hint = q.hint;
    ASSERT_TRUE(KOVA::g_ConstructFilletRadiusLiLi(*f, *a.line, *b.line, hint, 1));
    EXPECT_NEAR_POINT(q.from, f.v().m_from, 1e-12);
    EXPECT_NEAR_POINT(q.to, f.v().m_to, 1e-12);
    EXPECT_NEAR_POINT(q.center, f.v().m_center, 1e-12);
    ASSERT_TRUE(KOVA::g_FilletRadiusRangeLiLi(*a.line, *b.line, hint, &lo, &hi));
    EXPECT_NEAR(0, lo, 1e-12);
    EXPECT_NEAR(5, hi, 1e-12);
  }
}

TEST_F(Fillets, LinesWithoutARegionHaveNoFillet) {
  struct Case {
    const char* name;
    WKSPoint a0, a1, b0, b1, hint;
  };
  const Case cases[] = {
      {"hint on the first line", {0, 0}, {10, 0}, {0, 0}, {0, 10}, {5, 0}},
      {"hint on the second line", {0, 0}, {10, 0}, {0, 0}, {0, 10}, {0, 5}},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, {5, 0.5}},
      {"parallel, no hint", {0, 0}, {10, 0}, {0, 1}, {10, 1}, kNoHint},
      {"collinear", {0, 0}, {10, 0}, {10, 0}, {20, 0}, kNoHint},
      {"a line of no length", {0, 0}, {0, 0}, {0, 0}, {0, 10}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldLine a(c.a0.X, c.a0.Y, c.a1.X, c.a1.Y), b(c.b0.X, c.b0.Y, c.b1.X, c.b1.Y);
    HeldArc f;
    WKSPoint hint = c.hint, from{3, 1};
    double lo = 0, hi = 0;
    EXPECT_FALSE(KOVA::g_ConstructFilletRadiusLiLi(*f, *a.line, *b.line, hint, 1));
    hint = c.hint;
    EXPECT_FALSE(KOVA::g_ConstructFilletPointLiLi(*f, *a.line, *b.line, hint, from));
    hint = c.hint;
    EXPECT_FALSE(KOVA::g_FilletRadiusRangeLiLi(*a.line, *b.line, hint, &lo, &hi));
    EXPECT_EQ(-1.0, lo);
    EXPECT_EQ(-1.0, hi);
  }
}

TEST_F(Fillets, LinesAtAlmostNoAngleOrAlmostStraightHaveNoRange) {
  SetTolerance(1e-15);
  struct Case {
    const char* name;
    WKSPoint b1, hint;
  };
  const Case cases[] = {
      {"5e-10 rad", {10, 5e-9}, {5, 1e-9}},
      {"pi - 5e-10 rad", {-10, 5e-9}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldLine a(0, 0, 10, 0), b(0, 0, c.b1.X, c.b1.Y);
    WKSPoint hint = c.hint, onA, corner, onB;
    ASSERT_TRUE(KOVA::g_GetFilletHintPointLiLi(*a.line, *b.line, hint, onA, corner, onB));
    double lo = 0, hi = 0;
    EXPECT_FALSE(KOVA::g_FilletRadiusRangeLiLi(*a.line, *b.line, hint, &lo, &hi));
    EXPECT_EQ(-1.0, lo);
    EXPECT_EQ(-1.0, hi);
  }
}

// ---- a line and an arc ------------------------------------------------------------------

TEST_F(Fillets, LineAndArcSharingAnEndDeriveTheHintFromTheirTangents) {
  // The clockwise arc of radius 10 about (10, 0) from (0, 0) to (10, 10), after the line.
  HeldLine line(-10, 0, 0, 0);
  HeldArc arc({10, 0}, {0, 0}, {10, 10}, false);
  WKSPoint hint = kNoHint;
  ASSERT_TRUE(KOVA::g_GetFilletHintPointLiArc(*line.line, *arc, hint));
  EXPECT_NEAR_POINT((WKSPoint{-0.5, 0.5}), hint, 1e-9);

  HeldLine apart(-10, 1, -1, 1);
  hint = kNoHint;
  EXPECT_FALSE(KOVA::g_GetFilletHintPointLiArc(*apart.line, *arc, hint));
  HeldArc f;
  double lo = 0, hi = 0;
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusLiArc(*f, *apart.line, *arc, hint, 1));
  EXPECT_FALSE(KOVA::g_FilletRadiusRangeLiArc(*apart.line, *arc, hint, &lo, &hi));
  EXPECT_EQ(-1.0, lo);
  EXPECT_EQ(-1.0, hi);
}

// 3-4-5 geometry: the circle of radius 5 about the origin and the line y = 11; the fillet of
// radius 5 outside the circle has its center at (8, 6), 10 from the origin, and touches the
// circle at (4, 3) and the line at (8, 11). Inside the circle of radius 10 below the line
// y = 8, the fillet of radius 5 has its center at (4, 3) and touches at (8, 6) and (4, 8).
TEST_F(Fillets, LineAndArcFilletsMeetTheClosedForm) {
  struct Case {
    const char* name;
    double arcRadius, lineY;
    WKSPoint hint;
    WKSPoint onLine, onArc, center;
    bool ccw;
  };
  const Case cases[] = {
      {"outside the circle", 5, 11, {6, 8}, {8, 11}, {4, 3}, {8, 6}, true},
      {"inside the circle", 10, 8, {4, 4}, {4, 8}, {8, 6}, {4, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldLine line(-20, c.lineY, 20, c.lineY);
    HeldArc arc({0, 0}, c.arcRadius, 0, kPi);
    HeldArc f;
    WKSPoint hint = c.hint;
    ASSERT_TRUE(KOVA::g_ConstructFilletRadiusLiArc(*f, *line.line, *arc, hint, 5));
    ExpectFillet(f, c.onLine, c.onArc, c.center, 5, c.ccw, 1e-9);

    // The same fillet from a point near either tangent point, found by search.
    const WKSPoint starts[] = {{c.onLine.X, c.onLine.Y + 0.5}, {c.onArc.X * 1.1, c.onArc.Y * 1.1}};
    for (const WKSPoint& start : starts) {
      hint = c.hint;
      ASSERT_TRUE(KOVA::g_ConstructFilletPointLiArc(*f, *line.line, *arc, hint, start));
      f.v().UpdateRadius();
      EXPECT_NEAR(5, f.v().m_radius, 1e-6);
      EXPECT_NEAR_POINT(c.center, f.v().m_center, 1e-6);
    }
  }
}

TEST_F(Fillets, LineAndArcRefuseWhatLeavesNoRoom) {
  HeldLine line(-20, 8, 20, 8);
  HeldArc arc({0, 0}, 10, 0, kPi);
  HeldArc f;
  WKSPoint hint{4, 4};  // inside the circle
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusLiArc(*f, *line.line, *arc, hint, 10));
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusLiArc(*f, *line.line, *arc, hint, 12));
  // The point construction takes no hint of its own making.
  WKSPoint none = kNoHint;
  EXPECT_FALSE(KOVA::g_ConstructFilletPointLiArc(*f, *line.line, *arc, none, WKSPoint{4, 8.5}));
  // A hint on the center's perpendicular to the line selects no side.
  WKSPoint onM{0, 4};
  EXPECT_FALSE(KOVA::g_ConstructFilletPointLiArc(*f, *line.line, *arc, onM, WKSPoint{4, 8.5}));
}

TEST_F(Fillets, LineAndArcRangeSpansTheGapAndTheEndTrials) {
  // The upper half of the circle of radius 5 and the line y = 11 above it, hint between them:
  // the smallest fillet fills half the gap along the perpendicular through the center (3);
  // the largest starts at the line's end (10, 11): center (10, 11 - r) at 5 + r from the
  // origin, r = 196 / 32.
  HeldLine line(-10, 11, 10, 11);
  HeldArc arc({0, 0}, 5, 0, kPi);
  WKSPoint hint{1, 8};
  double lo = 0, hi = 0;
  ASSERT_TRUE(KOVA::g_FilletRadiusRangeLiArc(*line.line, *arc, hint, &lo, &hi));
  EXPECT_NEAR(3, lo, 1e-9);
  EXPECT_NEAR(196.0 / 32, hi, 1e-6);
}

// ---- two arcs ---------------------------------------------------------------------------

TEST_F(Fillets, ArcsSharingOneEndDeriveTheHint) {
  // A's to point is B's from point (0, 10); a hundredth of the smaller radius (10) along each.
  HeldArc a({0, 0}, {10, 0}, {0, 10}, true), b({-10, 10}, {0, 10}, {-10, 20}, true);
  WKSPoint hint = kNoHint;
  ASSERT_TRUE(KOVA::g_GetFilletHintPointArcArc(*a, *b, hint));
  EXPECT_NEAR_POINT((WKSPoint{0.05, 10.05}), hint, 1e-9);

  // Both ends shared, or none: no hint, and nothing that needs one.
  HeldArc lower({0, 0}, {10, 0}, {-10, 0}, false), upper({0, 0}, {10, 0}, {-10, 0}, true),
      far({40, 0}, {50, 0}, {30, 0}, true);
  for (HeldArc* other : {&upper, &far}) {
    hint = kNoHint;
    EXPECT_FALSE(KOVA::g_GetFilletHintPointArcArc(*lower, **other, hint));
    HeldArc f;
    double lo = 0, hi = 0;
    EXPECT_FALSE(KOVA::g_ConstructFilletRadiusArcArc(*f, *lower, **other, hint, 1));
    EXPECT_FALSE(KOVA::g_FilletRadiusRangeArcArc(*lower, **other, hint, &lo, &hi));
    EXPECT_EQ(-1.0, lo);
  }
}

// Two circles of radius 2 about (0, 0) and (12, 0): the fillet of radius 8 outside both has
// its center at (6, 8), 10 from each center, and touches at (1.2, 1.6) and (10.8, 1.6).
TEST_F(Fillets, ArcsFilletOutsideBothCirclesMeetsTheClosedForm) {
  HeldArc a({0, 0}, 2, 0, kPi), b({12, 0}, 2, 0, kPi);
  HeldArc f;
  WKSPoint hint{6, 5};
  ASSERT_TRUE(KOVA::g_ConstructFilletRadiusArcArc(*f, *a, *b, hint, 8));
  ExpectFillet(f, {1.2, 1.6}, {10.8, 1.6}, {6, 8}, 8, true, 1e-12);
  hint = {6, -5};  // below: the lower crossing, where the arcs are not
  ASSERT_TRUE(KOVA::g_ConstructFilletRadiusArcArc(*f, *a, *b, hint, 8));
  EXPECT_NEAR_POINT((WKSPoint{6, -8}), f.v().m_center, 1e-12);

  hint = {6, 5};
  ASSERT_TRUE(KOVA::g_ConstructFilletPointArcArc(*f, *a, *b, hint, WKSPoint{1.5, 2}));
  f.v().UpdateRadius();
  EXPECT_NEAR(8, f.v().m_radius, 1e-6);
  EXPECT_NEAR_POINT((WKSPoint{6, 8}), f.v().m_center, 1e-6);
  EXPECT_NEAR_POINT((WKSPoint{1.2, 1.6}), f.v().m_from, 1e-12);

  // The smallest fillet outside both fills the gap between the facing points: (12 - 4) / 2.
  double lo = 0, hi = 0;
  ASSERT_TRUE(KOVA::g_FilletRadiusRangeArcArc(*a, *b, hint, &lo, &hi));
  EXPECT_NEAR(4, lo, 1e-9);
}

TEST_F(Fillets, ArcsConcentricRingRangeIsHalfItsWidth) {
  HeldArc outer({0, 0}, 10, 0, kPi), inner({0, 0}, 6, 0, kPi);
  WKSPoint hint{1, 8};
  double lo = 0, hi = 0;
  ASSERT_TRUE(KOVA::g_FilletRadiusRangeArcArc(*outer, *inner, hint, &lo, &hi));
  EXPECT_NEAR(2, lo, 1e-9);
  EXPECT_NEAR(2, hi, 1e-6);
  // A hint outside the ring has no fillet there.
  hint = {1, 12};
  EXPECT_FALSE(KOVA::g_FilletRadiusRangeArcArc(*outer, *inner, hint, &lo, &hi));
  EXPECT_EQ(-1.0, lo);
}

TEST_F(Fillets, ArcsRefuseWhatLeavesNoRoom) {
  HeldArc a({0, 0}, 2, 0, kPi), b({12, 0}, 2, 0, kPi);
  HeldArc f;
  WKSPoint onCenters{6, 0};
  EXPECT_FALSE(KOVA::g_ConstructFilletPointArcArc(*f, *a, *b, onCenters, WKSPoint{1.5, 2}));
  WKSPoint insideA{0.5, 0.5};
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusArcArc(*f, *a, *b, insideA, 2));
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusArcArc(*f, *a, *b, insideA, 3));
  // Offset circles that do not meet: radius 1 outside both leaves 3 + 3 < 12.
  WKSPoint above{6, 5};
  EXPECT_FALSE(KOVA::g_ConstructFilletRadiusArcArc(*f, *a, *b, above, 1));
}

// ---- the dispatch -----------------------------------------------------------------------

class FilletDispatch : public vxtest::kernel::KernelTest {};  // no tolerance in force: the dispatch finds one

TEST_F(FilletDispatch, ArcThenLineIsTheLineThenArcFilletReversedForARadius) {
  HeldLine line(-20, 11, 20, 11);
  HeldArc arc({0, 0}, 5, 0, kPi);
  HeldArc la, al;
  HeldPoint hint(6, 8);
  ASSERT_EQ(S_OK, KOVA::g_FilletConstructRadius(la.c(), line.s(), arc.s(), 5, hint.i()));
  ASSERT_EQ(S_OK, KOVA::g_FilletConstructRadius(al.c(), arc.s(), line.s(), 5, hint.i()));
  EXPECT_NEAR_POINT(la.v().m_from, al.v().m_to, 1e-12);
  EXPECT_NEAR_POINT(la.v().m_to, al.v().m_from, 1e-12);
  EXPECT_NEAR_POINT(la.v().m_center, al.v().m_center, 1e-12);
  EXPECT_NE(la.v().IsCCW(), al.v().IsCCW());

  HeldPoint from(8, 11.5);
  ASSERT_EQ(S_OK, KOVA::g_FilletConstructPoint(la.c(), line.s(), arc.s(), from.i(), hint.i()));
  ASSERT_EQ(S_OK, KOVA::g_FilletConstructPoint(al.c(), arc.s(), line.s(), from.i(), hint.i()));
  EXPECT_EQ(la.v().m_from.X, al.v().m_from.X);
  EXPECT_EQ(la.v().m_to.Y, al.v().m_to.Y);
  EXPECT_EQ(la.v().IsCCW(), al.v().IsCCW());
  EXPECT_NEAR_POINT((WKSPoint{8, 6}), al.v().m_center, 1e-4);
}

TEST_F(FilletDispatch, RangeWithoutAHintIsTheRangeWithAnEmptyOne) {
  HeldLine a(0, 0, 10, 0), b(0, 0, 0, 10);
  HeldPoint empty;
  double lo = 0, hi = 0, lo2 = 0, hi2 = 0;
  ASSERT_EQ(S_OK, KOVA::g_FilletQueryRadiusRange(a.s(), b.s(), nullptr, &lo, &hi));
  ASSERT_EQ(S_OK, KOVA::g_FilletQueryRadiusRange(a.s(), b.s(), empty.i(), &lo2, &hi2));
  EXPECT_EQ(lo, lo2);
  EXPECT_EQ(hi, hi2);
  EXPECT_LE(lo, hi);
  EXPECT_NEAR(10, hi, 1e-12);
}

TEST_F(FilletDispatch, RefusalsLeaveTheFilletEmpty) {
  HeldLine a(0, 0, 10, 0), b(0, 0, 0, 10), parallel(0, 1, 10, 1), empty;
  HeldArc arc({0, 0}, 5, 0, kPi), lineArc, f({0, 0}, 1, 0, 1);
  lineArc.v() = ArcImpl({kNaN, kNaN}, {0, 0}, {1, 1}, false, false);
  auto bezier = vxtest::segments::MakeSegment({0, 0}, {0, 10});
  bezier->type = kovaGeometryBezier3Curve;
  auto stranger = vxtest::segments::MakeSegment({0, 0}, {0, 10});  // answers the private interface, is no class of ours
  auto foreign = vxtest::segments::MakeSegment({0, 0}, {0, 10});
  foreign->ours = false;
  HeldPoint hint(5, 5), from(3, 1), nowhere;
  struct Case {
    const char* name;
    ISegment* first;
    ISegment* second;
    IPoint* from;
    HRESULT result;
  };
  const Case cases[] = {
      {"parallel lines", a.s(), parallel.s(), from.i(), VX_E_NO_FILLET},
      {"an empty line", a.s(), empty.s(), from.i(), VX_E_NO_FILLET},
      {"an arc that is a line", a.s(), lineArc.s(), from.i(), VX_E_NO_FILLET},
      {"a Bezier curve", a.s(), bezier->Seg(), from.i(), E_NOTIMPL},
      {"a Bezier curve first", bezier->Seg(), arc.s(), from.i(), E_NOTIMPL},
      {"a line of another class", a.s(), stranger->Seg(), from.i(), E_INVALIDARG},
      {"a foreign line", foreign->Seg(), b.s(), from.i(), E_INVALIDARG},
      {"an empty from point", a.s(), b.s(), nowhere.i(), VX_E_EMPTY},
      {"no from point", a.s(), b.s(), nullptr, E_POINTER},
      {"no segment", a.s(), nullptr, from.i(), E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.v() = ArcImpl({0, 0}, 1, 0, 1);
    EXPECT_EQ(c.result, KOVA::g_FilletConstructPoint(f.c(), c.first, c.second, c.from, hint.i()));
    if (c.result != E_POINTER) {
      EXPECT_TRUE(f.v().IsEmpty());
    }
    if (!c.from) continue;
    f.v() = ArcImpl({0, 0}, 1, 0, 1);
    const HRESULT radius = c.result == VX_E_EMPTY ? S_OK : c.result;
    EXPECT_EQ(radius, KOVA::g_FilletConstructRadius(f.c(), c.first, c.second, 2, hint.i()));
    double lo = 0, hi = 0;
    EXPECT_EQ(radius, KOVA::g_FilletQueryRadiusRange(c.first, c.second, hint.i(), &lo, &hi));
    if (FAILED(radius) && radius != E_POINTER) {
      EXPECT_EQ(-1.0, lo);
    }
  }
  double lo = 0;
  EXPECT_EQ(E_POINTER, KOVA::g_FilletQueryRadiusRange(a.s(), b.s(), hint.i(), &lo, nullptr));
}

}  // namespace
