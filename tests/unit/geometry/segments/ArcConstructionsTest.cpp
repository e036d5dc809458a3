// The arc's constructions against closed forms: 3-4-5 triangles, quarter and half circles,
// tangent continuations of a line at both of its ends, bearings; and the refusals, which leave
// the arc empty or as it was and name IConstructCircularArc in their records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Point.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "unit/geometry/segments/Held.h"
#include "vexa/circulararc.h"

using KOVA::Arc;
using KOVA::ArcImpl;

namespace {

// Stands for a measure that is no number, and also presets output variables: since NaN equals
// nothing, an output that was never written fails an EXPECT_EQ.
const double c_NaN = std::nan("");
const double c_Pi = 3.14159265358979323846;
// Radii from two lengths come from a bisection of the half angle to 1e-9.
const double c_Eps = 1e-7;

using L = vxtest::HeldLine;
using P = vxtest::HeldPoint;

// Owns one reference to an arc and gives it up in the destructor, so the arc goes even when an
// ASSERT leaves a test early. Copying is deleted because two holders of the same pointer would
// release one reference twice.
struct HeldArc {
  // The cast gives the null a type, so that the constructor taking a spatial reference is chosen.
  // An arc made this way starts out empty.
  Arc* arc = new Arc(static_cast<ISpatialReference*>(nullptr));
  HeldArc() = default;
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc* operator->() const { return arc; }
  // Hands out the arc's own value by reference, not a copy: writing through it changes the arc,
  // which is how the refusal tests seed a known shape without calling a construction.
  ArcImpl& v() const { return arc->Value(); }
};

// What a construction should build; a line arc has no center.
struct Expected {
  WKSPoint from, to;
  // When true, ExpectArc compares neither center nor ccw, so line cases leave the center as {} and
  // their ccw entry has no effect.
  bool line;
  WKSPoint center;
  // Measured along the arc and not across its chord: 10 pi for a full circle of radius 5.
  double length;
  bool ccw;
};

// Compares each axis by itself, so a failure shows which coordinate is off. A NaN coordinate fails
// too, because its difference from anything is not within the tolerance.
void ExpectNear(const WKSPoint& a, const WKSPoint& b, const std::string& what) {
  EXPECT_NEAR(a.X, b.X, c_Eps) << what;
  EXPECT_NEAR(a.Y, b.Y, c_Eps) << what;
}

// Checks the arc's stored ends and center directly and asks its value for the rest. The ASSERT
// inside returns from this helper only; the caller carries on with its next case.
void ExpectArc(HeldArc& a, const Expected& e, const std::string& name) {
  ArcImpl& v = a.v();
  ASSERT_FALSE(v.IsEmpty()) << name;
  ExpectNear(v.m_from, e.from, name + ": from");
  ExpectNear(v.m_to, e.to, name + ": to");
  EXPECT_EQ(v.IsLine(), e.line) << name;
  if (!e.line) {
    ExpectNear(v.m_center, e.center, name + ": center");
    EXPECT_EQ(v.IsCCW(), e.ccw) << name;
  }
  // The ends alone don't settle which arc was built. From (1, 0) counter-clockwise to (0, 1) there
  // is a quarter about (0, 0) with length pi/2 and a major arc about (1, 1) with length 3 pi/2.
  EXPECT_NEAR(v.Length(), e.length, c_Eps) << name;
}

// The thread's record names the interface the constructions answer for.
void ExpectRecord(const std::string& name) {
  IErrorInfo* info = nullptr;
  // GetErrorInfo answers S_FALSE when the thread has no record, which SUCCEEDED would let through,
  // hence the comparison with S_OK. The call also takes the record off the thread, so a record can
  // be checked only once and the reference received has to be released here.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << name;
  ASSERT_NE(info, nullptr) << name;
  // Zeroed first, so that a GetGUID that writes nothing leaves an identifier that matches no
  // interface.
  GUID iid{};
  info->GetGUID(&iid);
  EXPECT_TRUE(IsEqualGUID(iid, IID_IConstructCircularArc)) << name;
  info->Release();
}

struct Case {
  std::string name;
  // The lambdas stored here capture the test's points and segments by reference, so a case has to
  // run while those locals are alive. The tests ensure this by passing the list straight to
  // RunCases.
  std::function<HRESULT(Arc*)> build;
  Expected expected;
};

// Gives each case a new arc, so nothing left by one construction can make the next one pass.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    HeldArc a;
    // Asks for exactly S_OK, so a different success code fails as well. A failure here ends the
    // whole run and the cases after it are not tried, whereas a mismatch found by ExpectArc lets
    // the loop go on.
    ASSERT_EQ(c.build(a.arc), S_OK) << c.name;
    ExpectArc(a, c.expected, c.name);
  }
}

struct Refusal {
  std::string name;
  std::function<HRESULT(Arc*)> build;
  HRESULT code;
  // True when the measures fail and the arc must come out empty; false when the call must leave
  // the previous arc in place.
  bool emptied;  // else the arc is as it was
};

// Each refusal runs on a quarter circle, so that "as it was" can be told from "emptied".
void RunRefusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    HeldArc a;
    // The quarter of the unit circle from (1, 0) to (0, 1). It is written into the value directly,
    // so the starting shape doesn't depend on the constructions under test.
    a.v() = ArcImpl(WKSPoint{0, 0}, 1, 0, c_Pi / 2);
    const ArcImpl before = a.v();
    // Clears the thread's error record, so that the one ExpectRecord finds was set by this very
    // call and not by an earlier case.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.build(a.arc), c.code) << c.name;
    // Null arguments are checked for their code only; any other refusal must also leave a record.
    if (c.code != E_POINTER) ExpectRecord(c.name);
    if (c.emptied) {
      EXPECT_TRUE(a.v().IsEmpty()) << c.name;
    } else {
      // An untouched arc is recognised by its flags and its to end, here (0, 1). Other fields are
      // not compared.
      EXPECT_EQ(a.v().m_flags, before.m_flags) << c.name;
      ExpectNear(a.v().m_to, before.m_to, c.name + ": unchanged");
    }
  }
}

// The chord of a quarter on radius r is r times this: 2 * 5 * sin(pi/4) = 5 * sqrt(2), about
// 7.071, for the radius of 5 used further down.
const double r2 = std::sqrt(2.0);

// A segment of another library that answers its tangent and normal queries with success but
// writes no direction.
class MuteLine : public KOVA::Line {
 public:
  // The ends lie ten apart, so the line is neither empty nor of zero length. If a construction
  // refuses it, the reason can only be the direction its queries leave unwritten.
  MuteLine() : Line(WKSPoint{0, 0}, WKSPoint{10, 0}, nullptr) {}
  HRESULT QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) override { return S_OK; }
  HRESULT QueryNormal(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) override { return S_OK; }
};

// ---- From points --------------------------------------------------------------------------------

TEST(ArcConstructions, FromPointsMatchClosedForms) {
  // Both f34 and f50 lie at distance 5 from the origin, so the cases that take o as center and one
  // of them as the from point work on radius 5.
  P o(0, 0), c12(1, 2), a(1, 0), b(0, 1), m(-1, 0), two(2, 0), f34(3, 4), f50(5, 0);
  // On the unit circle the quarter's angle and its length are the same number, so the cases by
  // angle and by length share it; on radius 5 the length becomes 5 * quarter.
  const double quarter = c_Pi / 2;
  // Some of the expected numbers: radius -5 counts as 5, so the circle about (1, 2) starts at (1,
  // 7). Chord 6 on radius 5 has a half angle of asin(3/5), so the sweep has cosine 0.28 and sine
  // 0.96 and ends at (1.4, 4.8). Tangent length is r tan(sweep/2), so 5 on radius 5 gives a
  // quarter. A length 2e-9 beyond the turn is still taken as the full circle, while 1e-6 beyond it
  // is refused in a later test.
  RunCases({
      {"circle of radius -5 starts at its top",
       [&](Arc* x) { return x->ConstructCircle(c12.i(), -5, VARIANT_TRUE); },
       {{1, 7}, {1, 7}, false, {1, 2}, 10 * c_Pi, true}},
      {"half circle by angle",
       [&](Arc* x) { return x->ConstructEndPointsAngle(o.i(), two.i(), VARIANT_FALSE, c_Pi); },
       {{0, 0}, {2, 0}, false, {1, 0}, c_Pi, false}},
      {"quarter by angle",
       [&](Arc* x) { return x->ConstructEndPointsAngle(a.i(), b.i(), VARIANT_TRUE, quarter); },
       {{1, 0}, {0, 1}, false, {0, 0}, quarter, true}},
      {"quarter by length",
       [&](Arc* x) { return x->ConstructEndPointsArc(a.i(), b.i(), VARIANT_TRUE, quarter); },
       {{1, 0}, {0, 1}, false, {0, 0}, quarter, true}},
      {"major arc by length",
       [&](Arc* x) { return x->ConstructEndPointsArc(a.i(), b.i(), VARIANT_TRUE, 3 * quarter); },
       {{1, 0}, {0, 1}, false, {1, 1}, 3 * quarter, true}},
      {"length of the chord is a line arc",
       [&](Arc* x) { return x->ConstructEndPointsArc(o.i(), two.i(), VARIANT_TRUE, -2); },
       {{0, 0}, {2, 0}, true, {}, 2, true}},
      {"quarter by tangent length",
       [&](Arc* x) { return x->ConstructEndPointsTangent(a.i(), b.i(), VARIANT_TRUE, 1); },
       {{1, 0}, {0, 1}, false, {0, 0}, quarter, true}},
      {"tangent of half the chord is a line arc",
       [&](Arc* x) { return x->ConstructEndPointsTangent(o.i(), two.i(), VARIANT_TRUE, 1); },
       {{0, 0}, {2, 0}, true, {}, 2, true}},
      {"three points on a half circle",
       [&](Arc* x) { return x->ConstructThreePoints(a.i(), b.i(), m.i(), VARIANT_FALSE); },
       {{1, 0}, {-1, 0}, false, {0, 0}, c_Pi, true}},
      {"three points on a line",
       [&](Arc* x) { return x->ConstructThreePoints(o.i(), a.i(), two.i(), VARIANT_FALSE); },
       {{0, 0}, {2, 0}, true, {}, 2, true}},
      {"quarter of radius 5 by length",
       [&](Arc* x) { return x->ConstructArcDistance(o.i(), f34.i(), VARIANT_TRUE, 5 * quarter); },
       {{3, 4}, {-4, 3}, false, {0, 0}, 5 * quarter, true}},
      {"a negative length counts as its size",
       [&](Arc* x) { return x->ConstructArcDistance(o.i(), f34.i(), 0, -5 * quarter); },
       {{3, 4}, {4, -3}, false, {0, 0}, 5 * quarter, false}},
      {"a length just above a turn is the full circle",
       [&](Arc* x) { return x->ConstructArcDistance(o.i(), f34.i(), 1, 10 * c_Pi + 2e-9); },
       {{3, 4}, {3, 4}, false, {0, 0}, 10 * c_Pi, true}},
      {"chord 6 on radius 5",
       [&](Arc* x) { return x->ConstructChordDistance(o.i(), f50.i(), VARIANT_TRUE, 6); },
       {{5, 0}, {1.4, 4.8}, false, {0, 0}, 5 * 2 * std::asin(0.6), true}},
      {"chord of the diameter is the half circle",
       [&](Arc* x) { return x->ConstructChordDistance(o.i(), f50.i(), VARIANT_FALSE, 10); },
       {{5, 0}, {-5, 0}, false, {0, 0}, 5 * c_Pi, false}},
      {"major arc over chord 6, clockwise",
       [&](Arc* x) { return x->ConstructChordDistanceEx(o.i(), f50.i(), VARIANT_FALSE, 6, VARIANT_FALSE); },
       {{5, 0}, {1.4, 4.8}, false, {0, 0}, 5 * (2 * c_Pi - 2 * std::asin(0.6)), false}},
      {"tangent length 5 on radius 5 is a quarter",
       [&](Arc* x) { return x->ConstructTangentDistance(o.i(), f50.i(), VARIANT_TRUE, 5); },
       {{5, 0}, {0, 5}, false, {0, 0}, 5 * quarter, true}},
      {"line arc by angle and length",
       [&](Arc* x) { return x->ConstructLineArc(f34.i(), std::atan2(4.0, 3.0), 5.0); },
       {{3, 4}, {6, 8}, true, {}, 5, true}},
  });
}

// Both arcs run from (5, 0) to (1.4, 4.8) over the same chord of 6, one counter-clockwise the
// short way, the other clockwise the long way.
TEST(ArcConstructions, MajorChordArcIsTheComplementOfTheMinorOne) {
  P o(0, 0), f50(5, 0);
  HeldArc minor, major;
  ASSERT_EQ(minor->ConstructChordDistance(o.i(), f50.i(), VARIANT_TRUE, 6), S_OK);
  // The first flag asks for clockwise, the last one for the major arc.
  ASSERT_EQ(major->ConstructChordDistanceEx(o.i(), f50.i(), VARIANT_FALSE, 6, VARIANT_FALSE), S_OK);
  EXPECT_FALSE(major.v().IsMinor());
  EXPECT_TRUE(minor.v().IsMinor());
  // The central angles are read as plain fields below, so UpdateAngles is called on both values
  // first.
  major.v().UpdateAngles();
  minor.v().UpdateAngles();
  // Central angles carry the orientation in their sign. The minor one is 2 asin(0.6), about 1.287,
  // and the major one 1.287 - 6.283 = -4.996, so their sizes add up to a full turn.
  EXPECT_NEAR(major.v().m_centralAngle, minor.v().m_centralAngle - 2 * c_Pi, c_Eps);
}

// Covers the Z values a construction takes over from its points, and that a second construction on
// the same arc doesn't keep those of the first.
TEST(ArcConstructions, EndValuesComeFromThePointsGiven) {
  KOVA::Point* from = new KOVA::Point(0, 0, nullptr);
  KOVA::Point* to = new KOVA::Point(2, 0, nullptr);
  from->put_ZAware(VARIANT_TRUE);
  to->put_ZAware(VARIANT_TRUE);
  from->put_Z(1);
  to->put_Z(3);
  P center(1, 0);
  HeldArc a;
  // Preset to NaN, so that a GetZs that writes nothing fails the comparisons with 1 and 3.
  double zf = c_NaN, zt = c_NaN;
  ASSERT_EQ(a->ConstructEndPointsAngle(from, to, VARIANT_TRUE, c_Pi), S_OK);
  a->GetZs(&zf, &zt);
  EXPECT_EQ(zf, 1);
  EXPECT_EQ(zt, 3);
  // About a center only the from end takes the point's values.
  ASSERT_EQ(a->ConstructArcDistance(center.i(), to, VARIANT_TRUE, 1), S_OK);
  a->GetZs(&zf, &zt);
  // The point (2, 0) with Z 3 is now the from point, so its value replaces the 1 left by the half
  // circle.
  EXPECT_EQ(zf, 3);
  // The to end was computed from the length and has no point to take a Z from. Since zt held 3
  // from the reading before, the NaN must come from this GetZs; a stale value would show as 3.
  EXPECT_TRUE(std::isnan(zt));
  from->Release();
  to->Release();
}

// Separates two kinds of refusal: an empty or null point, or a full turn between two different
// points, leaves the arc alone, while measures that fit no arc empty it.
TEST(ArcConstructions, FromPointsRefuseWhatNoArcHas) {
  P o(0, 0), a(1, 0), b(0, 1), two(2, 0), f50(5, 0), empty;
  // The limits being crossed: the chord from (0, 0) to (2, 0) is 2, longer than an arc of 1.5 and
  // than twice the tangent, 1.8. On radius 5 the turn is 10 pi and the diameter 10, so 10 pi +
  // 1e-6 and 10.001 are just too much. Chords and tangent lengths about a center answer
  // VX_E_OUT_OF_RANGE, arc lengths VX_E_BAD_VALUE.
  RunRefusals({
      {"empty point", [&](Arc* x) { return x->ConstructEndPointsAngle(empty.i(), b.i(), 1, 1); }, VX_E_EMPTY, false},
      {"null point", [&](Arc* x) { return x->ConstructArcDistance(nullptr, b.i(), 1, 1); }, E_POINTER, false},
      {"full turn between two points", [&](Arc* x) { return x->ConstructEndPointsAngle(a.i(), b.i(), 1, 2 * c_Pi); },
       VX_E_BAD_VALUE, false},
      {"arc shorter than its chord", [&](Arc* x) { return x->ConstructEndPointsArc(o.i(), two.i(), 1, 1.5); },
       VX_E_BAD_VALUE, true},
      {"chord above twice the tangent", [&](Arc* x) { return x->ConstructEndPointsTangent(o.i(), two.i(), 1, 0.9); },
       VX_E_BAD_VALUE, true},
      {"zero radius about the center", [&](Arc* x) { return x->ConstructArcDistance(o.i(), o.i(), 1, 1); },
       VX_E_BAD_VALUE, true},
      {"zero length", [&](Arc* x) { return x->ConstructArcDistance(o.i(), f50.i(), 1, 0); }, VX_E_BAD_VALUE, true},
      {"length beyond a turn", [&](Arc* x) { return x->ConstructArcDistance(o.i(), f50.i(), 1, 10 * c_Pi + 1e-6); },
       VX_E_BAD_VALUE, true},
      {"chord within the tolerance", [&](Arc* x) { return x->ConstructChordDistance(o.i(), f50.i(), 1, 1e-12); },
       VX_E_OUT_OF_RANGE, true},
      {"chord above the diameter", [&](Arc* x) { return x->ConstructChordDistance(o.i(), f50.i(), 1, 10.001); },
       VX_E_OUT_OF_RANGE, true},
      {"tangent length 0", [&](Arc* x) { return x->ConstructTangentDistance(o.i(), f50.i(), 1, 0); },
       VX_E_OUT_OF_RANGE, true},
  });
}

// Ordered comparisons with NaN are false, so a range check that only looks for values too small or
// too large would let it pass. These cases keep NaN from reaching the arc's coordinates.
TEST(ArcConstructions, MeasuresThatAreNoNumbersEmptyTheArc) {
  P o(0, 0), b(0, 1), f50(5, 0);
  // An infinite chord is refused as a bad value, unlike the finite chord of 10.001 above the
  // diameter, which is out of range.
  const double inf = INFINITY;
  RunRefusals({
      {"circle radius", [&](Arc* x) { return x->ConstructCircle(o.i(), c_NaN, 1); }, VX_E_BAD_VALUE, true},
      {"central angle", [&](Arc* x) { return x->ConstructEndPointsAngle(o.i(), b.i(), 1, c_NaN); }, VX_E_BAD_VALUE,
       true},
      {"arc length", [&](Arc* x) { return x->ConstructEndPointsArc(o.i(), b.i(), 1, c_NaN); }, VX_E_BAD_VALUE, true},
      {"tangent length", [&](Arc* x) { return x->ConstructEndPointsTangent(o.i(), b.i(), 1, c_NaN); }, VX_E_BAD_VALUE,
       true},
      {"length about a center", [&](Arc* x) { return x->ConstructArcDistance(o.i(), f50.i(), 1, c_NaN); },
       VX_E_BAD_VALUE, true},
      {"chord", [&](Arc* x) { return x->ConstructChordDistance(o.i(), f50.i(), 1, c_NaN); }, VX_E_BAD_VALUE, true},
      {"infinite chord", [&](Arc* x) { return x->ConstructChordDistanceEx(o.i(), f50.i(), 1, inf, 0); }, VX_E_BAD_VALUE,
       true},
      {"tangent about a center", [&](Arc* x) { return x->ConstructTangentDistance(o.i(), f50.i(), 1, c_NaN); },
       VX_E_BAD_VALUE, true},
      {"line arc length", [&](Arc* x) { return x->ConstructLineArc(o.i(), 0.0, c_NaN); }, VX_E_BAD_VALUE, true},
  });
}

// ---- Along a segment's tangent -------------------------------------------------------------------

// The line (0,0)-(10,0) continued by a quarter circle of radius 5: from its end to (15, 5)
// about (10, 5), or, at its start, from (-5, 5) about (0, 5) into (0, 0).
TEST(ArcTangentConstructions, EveryPairOfMeasuresGivesTheSameQuarter) {
  L line(0, 0, 10, 0);
  ISegment* s = line.s();
  // Four measures of one quarter on radius 5: arc length 5 pi/2, about 7.854; chord 5 sqrt(2),
  // about 7.071; tangent length 5 tan(pi/4) = 5; and the angle pi/2. Any two that determine the
  // arc must lead to the same result.
  const double d = 5 * c_Pi / 2, c = 5 * r2, t = 5, a = c_Pi / 2;
  using Build = std::function<HRESULT(Arc*, VARIANT_BOOL)>;
  // The flag at chooses the end of the line: true for its start, false for its end. The -1 after
  // it is VARIANT_TRUE and asks for counter-clockwise. The radius angle entry passes -5 to show
  // that the radius counts by its size.
  const std::vector<std::pair<std::string, Build>> members = {
      {"radius arc", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentRadiusArc(s, at, -1, 5, d); }},
      {"radius chord", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentRadiusChord(s, at, -1, 5, c); }},
      {"radius chord minor",
       [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentRadiusChordEx(s, at, -1, 5, c, -1); }},
      {"radius tangent", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentRadiusTangent(s, at, -1, 5, t); }},
      {"radius angle", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentRadiusAngle(s, at, -1, -5, a); }},
      {"angle arc", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentAngleArc(s, at, -1, a, d); }},
      {"angle chord", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentAngleChord(s, at, -1, a, c); }},
      {"angle tangent", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentAngleTangent(s, at, -1, a, t); }},
      {"arc tangent", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentArcTangent(s, at, -1, d, t); }},
      {"chord tangent", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentChordTangent(s, at, -1, c, t); }},
      {"chord arc", [&](Arc* x, VARIANT_BOOL at) { return x->ConstructTangentChordArc(s, at, -1, c, d); }},
  };
  // Runs each member at both ends of the line. At the start the arc leads into the line: its to
  // end is (0, 0), and it arrives there heading east, as the line goes on.
  for (const auto& [name, build] : members) {
    RunCases({
        {name + " at the end",
         [&](Arc* x) { return build(x, VARIANT_FALSE); },
         {{10, 0}, {15, 5}, false, {10, 5}, d, true}},
        {name + " at the start",
         [&](Arc* x) { return build(x, VARIANT_TRUE); },
         {{-5, 5}, {0, 0}, false, {0, 5}, d, true}},
    });
  }
}

TEST(ArcTangentConstructions, OrientationClampsAndStraightPairs) {
  L line(0, 0, 10, 0);
  ISegment* s = line.s();
  // Along a tangent, too large a measure is cut back and not refused: arc 100 exceeds the turn of
  // 10 pi and becomes the full circle, chord 30 exceeds the diameter and becomes the half circle
  // ending at (10, 10). Pairs that leave no bend give a line arc: angle 0, arc 6 with tangent 3,
  // or chord and arc both 6. The length of -4 counts as 4.
  RunCases({
      {"clockwise at the end turns right",
       [&](Arc* x) { return x->ConstructTangentRadiusArc(s, 0, 0, 5, 5 * c_Pi / 2); },
       {{10, 0}, {15, -5}, false, {10, -5}, 5 * c_Pi / 2, false}},
      {"clockwise at the start comes from the right",
       [&](Arc* x) { return x->ConstructTangentRadiusArc(s, -1, 0, 5, 5 * c_Pi / 2); },
       {{-5, -5}, {0, 0}, false, {0, -5}, 5 * c_Pi / 2, false}},
      {"an arc above a turn is the full circle",
       [&](Arc* x) { return x->ConstructTangentRadiusArc(s, 0, -1, 5, 100); },
       {{10, 0}, {10, 0}, false, {10, 5}, 10 * c_Pi, true}},
      {"a chord above the diameter is the half circle",
       [&](Arc* x) { return x->ConstructTangentRadiusChord(s, 0, -1, 5, 30); },
       {{10, 0}, {10, 10}, false, {10, 5}, 5 * c_Pi, true}},
      {"no angle: the line continued",
       [&](Arc* x) { return x->ConstructTangentAngleArc(s, 0, -1, 0, -4); },
       {{10, 0}, {14, 0}, true, {}, 4, true}},
      {"no angle at the start: the line led in",
       [&](Arc* x) { return x->ConstructTangentAngleArc(s, -1, -1, 0, 4); },
       {{-4, 0}, {0, 0}, true, {}, 4, true}},
      {"arc twice the tangent",
       [&](Arc* x) { return x->ConstructTangentArcTangent(s, 0, -1, 6, 3); },
       {{10, 0}, {16, 0}, true, {}, 6, true}},
      {"chord as long as the arc",
       [&](Arc* x) { return x->ConstructTangentChordArc(s, -1, -1, 6, 6); },
       {{-6, 0}, {0, 0}, true, {}, 6, true}},
  });
}

TEST(ArcTangentConstructions, RefusalsAndSegmentsWithoutDirection) {
  // The default line is empty; the other has both ends at (3, 3), so it has a position but no
  // direction.
  L line(0, 0, 10, 0), empty, point(3, 3, 3, 3);
  // The half turn case passes a null segment and still expects VX_E_DEGENERATE_CONSTRUCTION, so
  // the angle has to be checked before the segment. Its end tangents are parallel and never meet.
  // A full turn has a chord of 0, so 3 can't fit; with tangent 3 neither arc nor chord may exceed
  // 6, so 7 fails.
  RunRefusals({
      {"null segment", [&](Arc* x) { return x->ConstructTangentRadiusArc(nullptr, 0, 1, 5, 1); }, E_POINTER, false},
      {"empty segment", [&](Arc* x) { return x->ConstructTangentRadiusArc(empty.s(), 0, 1, 5, 1); }, VX_E_EMPTY, false},
      {"zero radius", [&](Arc* x) { return x->ConstructTangentRadiusChord(line.s(), 0, 1, 0, 1); }, VX_E_BAD_VALUE,
       true},
      {"chord within the tolerance", [&](Arc* x) { return x->ConstructTangentRadiusChord(line.s(), 0, 1, 5, 1e-12); },
       VX_E_OUT_OF_RANGE, true},
      {"no angle with a chord", [&](Arc* x) { return x->ConstructTangentAngleChord(line.s(), 0, 1, 0, 3); },
       VX_E_BAD_VALUE, true},
      {"a full turn with a chord", [&](Arc* x) { return x->ConstructTangentAngleChord(line.s(), 0, 1, 2 * c_Pi, 3); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"a half turn with a tangent", [&](Arc* x) { return x->ConstructTangentAngleTangent(nullptr, 0, 1, c_Pi, 3); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"arc beyond twice the tangent", [&](Arc* x) { return x->ConstructTangentArcTangent(line.s(), 0, 1, 7, 3); },
       VX_E_BAD_VALUE, false},
      {"chord beyond twice the tangent", [&](Arc* x) { return x->ConstructTangentChordTangent(line.s(), 0, 1, 7, 3); },
       VX_E_BAD_VALUE, false},
      {"arc shorter than its chord", [&](Arc* x) { return x->ConstructTangentChordArc(line.s(), 0, 1, 7, 6); },
       VX_E_BAD_VALUE, false},
      {"NaN radius", [&](Arc* x) { return x->ConstructTangentRadiusTangent(line.s(), 0, 1, c_NaN, 1); }, VX_E_BAD_VALUE,
       true},
      {"NaN length", [&](Arc* x) { return x->ConstructTangentChordArc(line.s(), 0, 1, 3, c_NaN); }, VX_E_BAD_VALUE,
       true},
  });
  // A line of no length has no normal and no tangent: the constructions pass its answer on
  // and build nothing from the points a failed query leaves behind.
  HeldArc a;
  // One seeded quarter serves all five failing calls that follow, so the closing check of its to
  // end at (0, 1) covers every one of them.
  a.v() = ArcImpl(WKSPoint{0, 0}, 1, 0, c_Pi / 2);
  // The code is the line's own, passed through, so only failure is asked for.
  EXPECT_TRUE(FAILED(a->ConstructTangentRadiusArc(point.s(), 0, 1, 5, 1)));
  EXPECT_TRUE(FAILED(a->ConstructLineArc(point.s(), 0, 5.0)));
  // Radius 0 is a valid argument that gives a point arc, but its angles come from the tangent, so
  // it too must fail without one.
  EXPECT_TRUE(FAILED(a->ConstructTangentRadiusAngle(point.s(), 0, 1, 0, 1)));
  L mute(new MuteLine);
  // The queries report success here, so testing their result is not enough: the construction has
  // to notice that no direction was written and answer with a code of its own.
  EXPECT_EQ(a->ConstructTangentRadiusArc(mute.s(), 0, 1, 5, 1), VX_E_ZERO_LENGTH);
  EXPECT_EQ(a->ConstructLineArc(mute.s(), -1, 5.0), VX_E_ZERO_LENGTH);
  ExpectNear(a.v().m_to, {0, 1}, "unchanged");
}

TEST(ArcTangentConstructions, RadiusZeroGivesThePointArcTurningFromTheTangent) {
  L line(0, 0, 0, 10);  // heading north
  HeldArc a;
  ASSERT_EQ(a->ConstructTangentRadiusAngle(line.s(), 0, 0, 0, c_Pi / 2), S_OK);
  EXPECT_TRUE(a.v().IsPoint());
  ExpectNear(a.v().m_from, {0, 10}, "at the end");
  // With no radius to point along, the from angle holds the direction of the tangent itself, pi/2
  // for north. On a real clockwise circle the angle from the center to this start would be pi.
  EXPECT_NEAR(a.v().m_fromAngle, c_Pi / 2, c_Eps);
  // Negative because the turn is clockwise; pi/2 - pi/2 = 0 leaves the arc heading east.
  EXPECT_NEAR(a.v().m_centralAngle, -c_Pi / 2, c_Eps);
  ASSERT_EQ(a->ConstructTangentRadiusAngle(line.s(), -1, -1, 0, c_Pi / 2), S_OK);
  ExpectNear(a.v().m_from, {0, 0}, "at the start");
  // At the start of the line the turn has to finish in the line's direction, so it begins a
  // quarter earlier: pi/2 - pi/2 = 0, then counter-clockwise up to north.
  EXPECT_NEAR(a.v().m_fromAngle, 0, c_Eps);
  EXPECT_NEAR(a.v().m_centralAngle, c_Pi / 2, c_Eps);
}

TEST(ArcTangentConstructions, TangentAndPoint) {
  L line(0, 0, 10, 0), empty, point(3, 3, 3, 3);
  P ahead(15, 5), behind(-5, 5), onLine(20, 0), below(15, -5);
  // No orientation is passed; the side of the tangent on which the point lies decides it. Leaving
  // (10, 0) eastward, the center is (10, k) with 25 + (5 - k)^2 = k^2 for the point (15, 5), so k
  // = 5. The point (5, 5) lies on that same circle but behind the end, and is reached after three
  // quarters.
  RunCases({
      {"through a point ahead",
       [&](Arc* x) { return x->ConstructTangentAndPoint(line.s(), 0, ahead.i()); },
       {{10, 0}, {15, 5}, false, {10, 5}, 5 * c_Pi / 2, true}},
      {"turning right",
       [&](Arc* x) { return x->ConstructTangentAndPoint(line.s(), 0, below.i()); },
       {{10, 0}, {15, -5}, false, {10, -5}, 5 * c_Pi / 2, false}},
      {"into the start",
       [&](Arc* x) { return x->ConstructTangentAndPoint(line.s(), -1, behind.i()); },
       {{-5, 5}, {0, 0}, false, {0, 5}, 5 * c_Pi / 2, true}},
      {"on the tangent: straight",
       [&](Arc* x) { return x->ConstructTangentAndPoint(line.s(), 0, onLine.i()); },
       {{10, 0}, {20, 0}, true, {}, 10, true}},
      {"a major arc back past the end",
       [&](Arc* x) {
         // Lives only for the call, so the arc is compared after its holder is gone.
         P back(5, 5);
         return x->ConstructTangentAndPoint(line.s(), 0, back.i());
       },
       {{10, 0}, {5, 5}, false, {10, 5}, 5 * 3 * c_Pi / 2, true}},
  });
  HeldArc a;
  // Without a tangent the member still builds something: a straight arc from the segment's end to
  // the point. The code tells this apart from S_OK, and a record goes with it.
  EXPECT_EQ(a->ConstructTangentAndPoint(point.s(), 0, ahead.i()), VX_S_NO_POINT);
  ExpectRecord("no tangent");
  EXPECT_TRUE(a.v().IsLine());
  ExpectNear(a.v().m_from, {3, 3}, "from the segment's end");
  ExpectNear(a.v().m_to, {15, 5}, "to the point");
  // An empty segment gives the same code but has no end to start from, so the arc comes out empty.
  // A caller who gets this code must look at the arc to know which of the two happened.
  EXPECT_EQ(a->ConstructTangentAndPoint(empty.s(), 0, ahead.i()), VX_S_NO_POINT);
  EXPECT_TRUE(a.v().IsEmpty());
}

// ---- Along a bearing -----------------------------------------------------------------------------

// From the origin along the bearing pi/4 to (5, 5): the counter-clockwise quarter about (0, 5).
TEST(ArcTangentConstructions, EveryBearingMemberGivesTheSameQuarter) {
  P o(0, 0);
  // The bearing b is the direction of the chord, not of the tangent: pi/4 over a chord of 5
  // sqrt(2) leads to (5, 5), while the arc itself leaves the origin heading east.
  const double b = c_Pi / 4, d = 5 * c_Pi / 2, c = 5 * r2, t = 5, a = c_Pi / 2;
  const Expected quarter{{0, 0}, {5, 5}, false, {0, 5}, d, true};
  // Three quarters on bearing 0 have the chord 2 * 5 * sin(3 pi/4) = c, the same as a quarter, but
  // with the center on the other side, at (c/2, -c/2). A full circle has no chord to follow the
  // bearing, yet its center stays on the side a major arc has it: right of the bearing when
  // counter-clockwise, left when clockwise.
  RunCases({
      {"radius angle", [&](Arc* x) { return x->ConstructBearingRadiusAngle(o.i(), b, 1, 5, -a); }, quarter},
      {"radius arc", [&](Arc* x) { return x->ConstructBearingRadiusArc(o.i(), b, 1, 5, d); }, quarter},
      {"radius chord", [&](Arc* x) { return x->ConstructBearingRadiusChord(o.i(), b, 1, 5, c, -1); }, quarter},
      {"radius tangent", [&](Arc* x) { return x->ConstructBearingRadiusTangent(o.i(), b, 1, 5, t); }, quarter},
      {"angle arc", [&](Arc* x) { return x->ConstructBearingAngleArc(o.i(), b, 1, a, d); }, quarter},
      {"angle chord", [&](Arc* x) { return x->ConstructBearingAngleChord(o.i(), b, 1, a, c); }, quarter},
      {"angle tangent", [&](Arc* x) { return x->ConstructBearingAngleTangent(o.i(), b, 1, a, t); }, quarter},
      {"arc tangent", [&](Arc* x) { return x->ConstructBearingArcTangent(o.i(), b, 1, d, t); }, quarter},
      {"chord tangent", [&](Arc* x) { return x->ConstructBearingChordTangent(o.i(), b, 1, c, t); }, quarter},
      {"chord arc", [&](Arc* x) { return x->ConstructBearingChordArc(o.i(), b, 1, c, d); }, quarter},
      {"major arc keeps its chord on the bearing",
       [&](Arc* x) { return x->ConstructBearingRadiusAngle(o.i(), 0, 1, 5, 3 * a); },
       {{0, 0}, {c, 0}, false, {c / 2, -c / 2}, 3 * d, true}},
      {"full circle clockwise has its center on the left",
       [&](Arc* x) { return x->ConstructBearingRadiusAngle(o.i(), 0, 0, 5, 2 * c_Pi); },
       {{0, 0}, {0, 0}, false, {0, 5}, 10 * c_Pi, false}},
      {"full circle counter-clockwise has it on the right",
       [&](Arc* x) { return x->ConstructBearingRadiusAngle(o.i(), 0, 1, 5, 2 * c_Pi); },
       {{0, 0}, {0, 0}, false, {0, -5}, 10 * c_Pi, true}},
      {"arc twice the tangent: along the bearing",
       [&](Arc* x) { return x->ConstructBearingArcTangent(o.i(), c_Pi / 2, 1, 6, 3); },
       {{0, 0}, {0, 6}, true, {}, 6, true}},
  });
}

// Bearings are stricter than tangents: an arc of 7 on radius 1, beyond the turn of about 6.283,
// and a chord of 3 over the diameter 2 are refused here, where the tangent members cut such
// measures back.
TEST(ArcTangentConstructions, BearingRefusals) {
  P o(0, 0), empty;
  // Exactly 2 pi is accepted elsewhere, 2 pi + 1e-6 is not. A chord of 0 is refused because a
  // bearing needs a chord to give it direction. The codes don't tell whether the arc survives:
  // VX_E_BAD_VALUE empties it for a NaN or a chord beyond the diameter, but leaves it for pairs
  // that contradict each other, such as arc 3 with chord 4.
  RunRefusals({
      {"null point", [&](Arc* x) { return x->ConstructBearingChordArc(nullptr, 0, 1, 3, 4); }, E_POINTER, false},
      {"empty point", [&](Arc* x) { return x->ConstructBearingRadiusAngle(empty.i(), 0, 1, 3, 1); }, VX_E_EMPTY, false},
      {"angle beyond a full turn",
       [&](Arc* x) { return x->ConstructBearingRadiusAngle(o.i(), 0, 1, 3, 2 * c_Pi + 1e-6); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"arc beyond a full turn", [&](Arc* x) { return x->ConstructBearingRadiusArc(o.i(), 0, 1, 1, 7); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"no angle with a tangent", [&](Arc* x) { return x->ConstructBearingAngleTangent(o.i(), 0, 1, 0, 3); },
       VX_E_BAD_VALUE, true},
      {"a half turn with a tangent", [&](Arc* x) { return x->ConstructBearingAngleTangent(o.i(), 0, 1, c_Pi, 3); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"a full turn with a chord", [&](Arc* x) { return x->ConstructBearingAngleChord(o.i(), 0, 1, 2 * c_Pi, 3); },
       VX_E_DEGENERATE_CONSTRUCTION, false},
      {"chord beyond the diameter", [&](Arc* x) { return x->ConstructBearingRadiusChord(o.i(), 0, 1, 1, 3, -1); },
       VX_E_BAD_VALUE, true},
      {"arc beyond twice the tangent", [&](Arc* x) { return x->ConstructBearingArcTangent(o.i(), 0, 1, 7, 3); },
       VX_E_BAD_VALUE, false},
      {"chord beyond twice the tangent", [&](Arc* x) { return x->ConstructBearingChordTangent(o.i(), 0, 1, 7, 3); },
       VX_E_BAD_VALUE, false},
      {"no chord", [&](Arc* x) { return x->ConstructBearingChordArc(o.i(), 0, 1, 0, 3); }, VX_E_BAD_VALUE, false},
      {"arc not longer than its chord", [&](Arc* x) { return x->ConstructBearingChordArc(o.i(), 0, 1, 4, 3); },
       VX_E_BAD_VALUE, false},
      {"NaN bearing", [&](Arc* x) { return x->ConstructBearingRadiusAngle(o.i(), c_NaN, 1, 3, 1); }, VX_E_BAD_VALUE,
       true},
      {"NaN radius", [&](Arc* x) { return x->ConstructBearingRadiusChord(o.i(), 0, 1, c_NaN, 1, -1); }, VX_E_BAD_VALUE,
       true},
      {"NaN angle", [&](Arc* x) { return x->ConstructBearingAngleArc(o.i(), 0, 1, c_NaN, 1); }, VX_E_BAD_VALUE, true},
  });
}

}  // namespace
