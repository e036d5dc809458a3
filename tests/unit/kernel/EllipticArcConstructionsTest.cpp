/*
 * Builds elliptic arcs from a center with two ends, from two or three points and from the corners
 * of a box, then compares the stored fields and flags with values worked out by hand. Each test
 * sets the tolerance before it builds an arc. The signed sweep ties the checks together: positive
 * is counter-clockwise, negative is clockwise, and an arc that was empty before the call goes
 * clockwise where the request leaves the direction open. Tests that reuse an arc object do so on
 * purpose, because its earlier direction or its untouched state is what they check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/circulararc.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;
namespace F = KOVA::EllipticArcFlags;

class EllipticArcConstructionsTest : public KernelTest {};

// UpdateVs has to run before m_centralV is read, so tests that build an arc and want its sweep go
// through here. The sign is kept; callers that don't care about direction take the absolute value.
double Sweep(const EllipticArcImpl& arc) {
  arc.UpdateVs();
  return arc.m_centralV;
}

// NaN is unequal to itself, so a field that was NaN before and after a call would look changed
// under a plain comparison.
bool Same(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

// The defining data and the flag word are what a refused call must not touch.
void ExpectUnchanged(const EllipticArcImpl& arc, const EllipticArcImpl& before) {
  EXPECT_EQ(arc.m_flags, before.m_flags);
  // Sweep and axis lengths are left out of the comparison. Both arrays must keep the same order,
  // because a failure prints only the index: 0-1 from, 2-3 to, 4-5 center, 6 rotation, 7 ratio.
  const double now[] = {arc.m_from.X, arc.m_from.Y, arc.m_to.X, arc.m_to.Y, arc.m_center.X, arc.m_center.Y,
                        arc.m_rotation, arc.m_axisRatio};
  const double was[] = {before.m_from.X, before.m_from.Y, before.m_to.X,   before.m_to.Y,
                        before.m_center.X, before.m_center.Y, before.m_rotation, before.m_axisRatio};
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Same(now[i], was[i])) << i;
}

TEST_F(EllipticArcConstructionsTest, PutCoordsFitsTheEllipseAndTakesTheRequestedArc) {
  // Ends at V = 0.3 and V = 1.5 of a rotated ellipse: the counter-clockwise arc between them is
  // the minor one.
  const WKSPoint center{3, -2};
  const double a = 4, ratio = 0.4, rotation = 0.7;
  const WKSPoint from = EllipsePoint(center, a, a * ratio, rotation, 0.3);
  const WKSPoint to = EllipsePoint(center, a, a * ratio, rotation, 1.5);
  // The minor sweep is 1.5 - 0.3 = 1.2. The major one covers the rest of the turn the other way
  // round, about -5.08, so it is also the clockwise answer.
  const double minor = 1.2, major = -(2 * kPi - 1.2);
  struct Case {
    LONG orientation;
    bool industrial;
    double sweep;
  } cases[] = {
      {kovaArcClockwise, false, major}, {kovaArcCounterClockwise, false, minor}, {kovaArcMinor, true, minor},
      {kovaArcMajor, true, major},      {7, false, major},  // no request after an empty arc: clockwise, major
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    // A new arc for each case, since the row with orientation 7 relies on there being no earlier
    // direction to keep.
    EllipticArcImpl arc;
    ASSERT_EQ(arc.PutCoords(false, center, from, to, rotation, ratio, c.orientation, c.industrial),
              EllipticArcImpl::c_Built)
        << c.orientation;
    EXPECT_NEAR(Sweep(arc), c.sweep, 1e-9) << c.orientation;
    EXPECT_NEAR(arc.m_semiMajor, a, 1e-9);
    EXPECT_NEAR(arc.m_semiMinor, a * ratio, 1e-9);
    EXPECT_FALSE(arc.IsLine());
    EXPECT_TRUE(arc.SafetyCheck());
  }
}

TEST_F(EllipticArcConstructionsTest, PutCoordsInStandardPositionPlacesTheEndsOnTheMap) {
  SetTolerance(1e-9);
  EllipticArcImpl arc;
  const WKSPoint center{1, 1};
  ASSERT_EQ(arc.PutCoords(true, center, {2, 0}, {0, 1}, kPi / 2, 0.5, kovaArcCounterClockwise, false),
            EllipticArcImpl::c_Built);
  // The ends are given in the ellipse's own frame. A quarter turn takes (2, 0) to (0, 2) and (0,
  // 1) to (-1, 0); adding the center (1, 1) gives (1, 3) and (0, 1).
  EXPECT_POINT_NEAR(arc.m_from, 1, 3, 1e-12);
  EXPECT_POINT_NEAR(arc.m_to, 0, 1, 1e-12);
  EXPECT_NEAR(Sweep(arc), kPi / 2, 1e-12);
}

TEST_F(EllipticArcConstructionsTest, PutCoordsOfEndsAtTheCenterGivesAPointArc) {
  struct Case {
    LONG orientation;
    double sweep;
    bool ccw, minor;
  } cases[] = {
      {kovaArcMinor, -kPi / 2, false, true},
      {kovaArcCounterClockwise, 2 * kPi, true, false},
      {kovaArcClockwise, -2 * kPi, false, false},
      {kovaArcMajor, -2 * kPi, false, false},
  };
  SetTolerance(1e-6);
  for (const Case& c : cases) {
    EllipticArcImpl arc;
    // Both ends are 1e-7 from the center, within the tolerance of 1e-6, so they count as the
    // center itself. Their directions no longer matter: from lies above and to lies left, a
    // counter-clockwise quarter, yet the minor request gives a clockwise one.
    ASSERT_EQ(arc.PutCoords(false, {5, 5}, {5, 5 + 1e-7}, {5 - 1e-7, 5}, 0, 0.5, c.orientation, true),
              EllipticArcImpl::c_Built);
    EXPECT_TRUE(arc.IsPoint());
    // Read without UpdateVs and compared exactly: the sweep of a point arc must already be stored
    // when PutCoords returns.
    EXPECT_EQ(arc.m_centralV, c.sweep) << c.orientation;
    EXPECT_EQ(arc.IsCCW(), c.ccw);
    EXPECT_EQ(arc.IsMinor(), c.minor);
    EXPECT_TRUE(arc.SafetyCheck()) << c.orientation;
  }
}

TEST_F(EllipticArcConstructionsTest, PutCoordsWithRatioZeroIsALineArc) {
  SetTolerance(1e-9);
  // The center is not the chord's midpoint: the semi-major axis is the farther end's distance.
  for (LONG orientation : {LONG{kovaArcMinor}, LONG{kovaArcMajor}}) {
    EllipticArcImpl arc;
    ASSERT_EQ(arc.PutCoords(false, {0, 0}, {3, 0}, {-1, 0}, 0, 0, orientation, false), EllipticArcImpl::c_Built);
    EXPECT_TRUE(arc.IsLine());
    EXPECT_EQ(arc.m_semiMajor, 3);
    EXPECT_EQ(arc.m_semiMinor, 0);
    const double sweep = std::fabs(Sweep(arc));
    // With semi-major axis 3 the from point is at V = 0 and the to point has cos V = -1/3, so the
    // two ways round are about 1.91 and 4.37. Only the side of pi is checked, and the direction is
    // left open.
    if (orientation == kovaArcMajor)
      EXPECT_GT(sweep, kPi);
    else
      EXPECT_LE(sweep, kPi);
  }
}

TEST_F(EllipticArcConstructionsTest, PutCoordsMinorAboutTheChordMidpointKeepsThePreviousDirection) {
  SetTolerance(1e-9);
  EllipticArcImpl arc;
  // Both ways round are exactly half a turn, so the minor request can't choose by length and the
  // direction the arc already has decides.
  ASSERT_EQ(arc.PutCoords(false, {0, 0}, {2, 0}, {-2, 0}, 0, 0.5, kovaArcMinor, false), EllipticArcImpl::c_Built);
  EXPECT_NEAR(Sweep(arc), -kPi, 1e-12);  // clockwise after an empty arc
  ASSERT_EQ(arc.PutCoords(false, {0, 0}, {2, 0}, {-2, 0}, 0, 0.5, kovaArcCounterClockwise, false),
            EllipticArcImpl::c_Built);
  // The call before made the same arc counter-clockwise, so this one must come out as +pi where
  // the first minor request gave -pi.
  ASSERT_EQ(arc.PutCoords(false, {0, 0}, {-2, 0}, {2, 0}, 0, 0.5, kovaArcMinor, false), EllipticArcImpl::c_Built);
  EXPECT_NEAR(Sweep(arc), kPi, 1e-12);
}

TEST_F(EllipticArcConstructionsTest, PutCoordsRefusesWithoutChangingTheArc) {
  const double inf = std::numeric_limits<double>::infinity();
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByV({1, 2}, 3, 0.5, 0.2, 0.1, 1.0);
  const EllipticArcImpl before = arc;
  // Not numbers, and a ratio out of range.
  EXPECT_EQ(arc.PutCoords(false, {kNone, 0}, {1, 0}, {0, 1}, 0, 0.5, 1, true), EllipticArcImpl::c_InvalidArgument);
  // Industrial strength is on in these calls, which shows that it doesn't rescue bad arguments:
  // they are refused as invalid and not reported as a misfit.
  EXPECT_EQ(arc.PutCoords(false, {0, 0}, {inf, 0}, {0, 1}, 0, 0.5, 1, true), EllipticArcImpl::c_InvalidArgument);
  EXPECT_EQ(arc.PutCoords(false, {0, 0}, {1, 0}, {0, 1}, kNone, 0.5, 1, true), EllipticArcImpl::c_InvalidArgument);
  EXPECT_EQ(arc.PutCoords(false, {0, 0}, {1, 0}, {0, 1}, 0, 1.5, 1, true), EllipticArcImpl::c_InvalidArgument);
  ExpectUnchanged(arc, before);
  // Ends at different distances on the major axis lie on no ellipse about this center.
  EXPECT_EQ(arc.PutCoords(false, {0, 0}, {1, 0}, {-2, 0}, 0, 0.5, 1, false), EllipticArcImpl::c_CenterMisfit);
  // The two ends would need semi-major axes of 1 and 2. Industrial strength is off, so the misfit
  // is reported and the arc must stay as it was.
  ExpectUnchanged(arc, before);
}

TEST_F(EllipticArcConstructionsTest, IndustrialStrengthRepairsAMisfitRatio) {
  SetTolerance(1e-9);
  // (2, 0) and (0, 1) lie on the ellipse of ratio 0.5 about the origin; 0.9 fits neither.
  EllipticArcImpl plain;
  // At ratio 0.9 the end (2, 0) asks for a semi-major axis of 2 and (0, 1) for 1 / 0.9, about
  // 1.11.
  EXPECT_EQ(plain.PutCoords(false, {0, 0}, {2, 0}, {0, 1}, 0, 0.9, kovaArcCounterClockwise, false),
            EllipticArcImpl::c_CenterMisfit);
  EllipticArcImpl repaired;
  ASSERT_EQ(repaired.PutCoords(false, {0, 0}, {2, 0}, {0, 1}, 0, 0.9, kovaArcCounterClockwise, true),
            EllipticArcImpl::c_Built);
  EXPECT_NEAR(repaired.m_axisRatio, 0.5, 1e-12);
  EXPECT_NEAR(repaired.m_semiMajor, 2, 1e-12);
  // Ends spread across the major axis: the frame is turned a quarter.
  EllipticArcImpl turned;
  // With the major axis along X these ends would need a ratio of 2 / 1, which is above 1. After
  // the quarter turn the axes are 2 and 1, and the given ratio of 0.5 fits.
  ASSERT_EQ(turned.PutCoords(false, {0, 0}, {1, 0}, {0, 2}, 0, 0.5, kovaArcCounterClockwise, true),
            EllipticArcImpl::c_Built);
  EXPECT_NEAR(turned.m_semiMajor, 2, 1e-12);
  // The absolute sine accepts a quarter turn in either direction.
  EXPECT_NEAR(std::fabs(std::sin(turned.m_rotation)), 1, 1e-12);
}

TEST_F(EllipticArcConstructionsTest, LoopsEndWithoutAPositiveTolerance) {
  // Each comparison with a NaN tolerance is false, and a zero tolerance asks for an exact hit, so
  // a correction loop that waits for a fit could run on. The point is that the calls return; their
  // results are ignored, and the arc must end up empty or with a sweep that is a number.
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    EllipticArcImpl arc;
    arc.PutCoords(false, {0, 0}, {2, 0}, {0, 1.3}, 0.1, 0.77, kovaArcMinor, true);
    arc.ConstructQuarterEllipse({0, 0}, {2, 1}, true);
    arc.Construct3Points({0, 0}, {2, 0}, {1, 1});
    EXPECT_TRUE(arc.IsEmpty() || !std::isnan(Sweep(arc)));
  }
}

TEST_F(EllipticArcConstructionsTest, TwoPointsMakeALineArc) {
  // With toAtCenter false the center is the midpoint and the arc takes half a turn from vertex to
  // vertex. With it true the to point is the center, and a quarter turn leads there from the
  // vertex.
  struct Case {
    WKSPoint from, to;
    bool toAtCenter;
    double sweep;
    WKSPoint center;
  } cases[] = {
      {{0, 0}, {4, 0}, false, -kPi, {2, 0}},
      {{1, 1}, {1, 5}, true, -kPi / 2, {1, 5}},
      {{2, 3}, {2, 3}, false, -kPi, {2, 3}},     // equal points: a point arc flagged as a line
      {{2, 3}, {2, 3}, true, -kPi / 2, {2, 3}},
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.Construct2Points(c.from, c.to, c.toAtCenter));
    EXPECT_TRUE(arc.IsLine());
    EXPECT_NEAR(Sweep(arc), c.sweep, 1e-12);
    EXPECT_POINT_EQ(arc.m_center, c.center.X, c.center.Y);
    EXPECT_POINT_EQ(arc.m_from, c.from.X, c.from.Y);
    EXPECT_POINT_EQ(arc.m_to, c.to.X, c.to.Y);
    EXPECT_TRUE(arc.SafetyCheck());
  }
  // The previous direction is kept.
  EllipticArcImpl arc = ArcByV({0, 0}, 1, 1, 0, 0, 1);
  // The arc held a counter-clockwise sweep before, so the same points as in the first row now give
  // +pi.
  ASSERT_TRUE(arc.Construct2Points({0, 0}, {4, 0}, false));
  EXPECT_NEAR(Sweep(arc), kPi, 1e-12);
  EXPECT_FALSE(arc.Construct2Points({kNone, 0}, {4, 0}, false));
}

TEST_F(EllipticArcConstructionsTest, ThreePoints) {
  SetTolerance(1e-9);
  {
    // Collinear on a falling line, the third beyond the to point.
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.Construct3Points({0, 2}, {1, 1}, {2, 0}));
    EXPECT_TRUE(arc.IsLine());
    EXPECT_POINT_NEAR(arc.m_center, 1, 1, 1e-15);
    // The way from (0, 2) to (1, 1) falls at 45 degrees. The remainder lets -pi / 4 and 7 pi / 4
    // both pass.
    EXPECT_NEAR(std::remainder(arc.m_rotation + kPi / 4, 2 * kPi), 0, 1e-15);
    EXPECT_NEAR(arc.m_semiMajor, std::sqrt(2.0), 1e-15);
    // The arc starts at the vertex (0, 2), takes half a turn to the opposite vertex (2, 0), where
    // the third point is, and a quarter turn back to the to point at the center.
    EXPECT_NEAR(Sweep(arc), -1.5 * kPi, 1e-12);
  }
  {
    // Collinear, the third within: half a turn from end to end.
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.Construct3Points({0, 0}, {4, 0}, {1, 0}));
    EXPECT_NEAR(std::fabs(Sweep(arc)), kPi, 1e-12);
  }
  {
    // The circle through (1, 0), (-1, 0) and (0, -1).
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.Construct3Points({1, 0}, {-1, 0}, {0, -1}));
    EXPECT_TRUE(arc.IsCircular());
    EXPECT_POINT_NEAR(arc.m_center, 0, 0, 1e-15);
    arc.UpdateAxesClassic();
    EXPECT_NEAR(arc.m_semiMajor, 1, 1e-15);
    EXPECT_FALSE(arc.IsCCW());
    EXPECT_NEAR(Sweep(arc), -kPi, 1e-12);  // through (0, -1), left of the way: clockwise
    const double h = std::sqrt(0.5);
    EllipticArcImpl shortWay, longWay;
    ASSERT_TRUE(shortWay.Construct3Points({1, 0}, {0, 1}, {h, h}));
    // Same circle and same ends as the short way; only the third point moves across the chord,
    // which turns a quarter counter-clockwise into three quarters clockwise.
    ASSERT_TRUE(longWay.Construct3Points({1, 0}, {0, 1}, {-h, -h}));
    EXPECT_TRUE(shortWay.IsCCW());
    EXPECT_NEAR(Sweep(shortWay), kPi / 2, 1e-12);
    EXPECT_NEAR(Sweep(longWay), -1.5 * kPi, 1e-12);
  }
  {
    // Coincident ends: the whole circle of diameter from-through.
    EllipticArcImpl arc;
    ASSERT_TRUE(arc.Construct3Points({0, 0}, {0, 0}, {2, 0}));
    EXPECT_TRUE(arc.IsClosed());
    EXPECT_POINT_EQ(arc.m_center, 1, 0);
    // A tolerance of 0 asks for exactly 2 pi, while the absolute value leaves the direction open.
    EXPECT_NEAR(std::fabs(Sweep(arc)), 2 * kPi, 0);
  }
}

TEST_F(EllipticArcConstructionsTest, QuarterEllipse) {
  // The direction picks the box corner that becomes the center. From (0, 0) to (2, 1)
  // counter-clockwise it is (0, 1), with the start below it and the end to its right; clockwise it
  // is (2, 0). The longer side gives the major axis, so the 1 by 4 box has rotation pi / 2 and
  // ratio 0.25.
  struct Case {
    WKSPoint from, to;
    bool ccw;
    WKSPoint center;
    double rotation, ratio, sweep;
  } cases[] = {
      {{0, 0}, {2, 1}, true, {0, 1}, 0, 0.5, kPi / 2},
      {{0, 0}, {2, 1}, false, {2, 0}, 0, 0.5, -kPi / 2},
      {{0, 0}, {1, 4}, true, {0, 4}, kPi / 2, 0.25, kPi / 2},
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    EllipticArcImpl arc;
    ASSERT_EQ(arc.ConstructQuarterEllipse(c.from, c.to, c.ccw), EllipticArcImpl::c_Built);
    EXPECT_POINT_EQ(arc.m_center, c.center.X, c.center.Y);
    // The rotation is compared as a plain number, and angles such as pi / 2 and 3 pi / 2 name the
    // same axis, so it is normalized first.
    arc.NormalizeRotation();
    EXPECT_NEAR(arc.m_rotation, c.rotation, 1e-15);
    EXPECT_NEAR(arc.m_axisRatio, c.ratio, 1e-15);
    EXPECT_NEAR(Sweep(arc), c.sweep, 1e-12);
  }
  // A flat box: the line arc from the vertex to the center.
  EllipticArcImpl flat;
  ASSERT_EQ(flat.ConstructQuarterEllipse({0, 0}, {3, 0}, true), EllipticArcImpl::c_Built);
  EXPECT_TRUE(flat.IsLine());
  // The corner rule of the counter-clockwise rows would give (0, 0), the from point; a flat box
  // takes the to point instead.
  EXPECT_POINT_EQ(flat.m_center, 3, 0);
}

TEST_F(EllipticArcConstructionsTest, SafetyCheckFindsDisagreeingFields) {
  SetTolerance(1e-9);
  EXPECT_TRUE(EllipticArcImpl().SafetyCheck());
  EllipticArcImpl good = ArcByV({0, 0}, 2, 0.5, 0.3, 0.2, 2.0);
  // The sweep is worked out before the copies are spoiled, so a flipped direction flag has a
  // stored sweep to contradict.
  good.UpdateVs();
  EXPECT_TRUE(good.SafetyCheck());
  // Each entry breaks one rule of an arc with a = 2 and b = 1. The sine and length entries also
  // set their cached flags, marking the spoiled values as current. The length limit is 4 (2 + 1) =
  // 12, which 13 exceeds.
  struct Case {
    const char* what;
    void (*spoil)(EllipticArcImpl&);
  } cases[] = {
      {"ratio 0 without the line flag", [](EllipticArcImpl& a) { a.m_axisRatio = 0; }},
      {"ratio above 1", [](EllipticArcImpl& a) { a.m_axisRatio = 1.5; }},
      {"b above a", [](EllipticArcImpl& a) { a.m_semiMinor = 3; }},
      {"sweep against the direction", [](EllipticArcImpl& a) { a.m_flags ^= F::IsCCW; }},
      {"an end at the center of a proper ellipse", [](EllipticArcImpl& a) { a.m_flags |= F::ToAtCenter; }},
      {"a whole turn not closed",
       [](EllipticArcImpl& a) { a.m_centralV = 2 * kPi, a.m_flags &= ~(F::IsMinor | F::IsClosed); }},
      {"sine out of range", [](EllipticArcImpl& a) { a.m_sinRotation = 2, a.m_flags |= F::TrigCached; }},
      {"length beyond 4 (a + b)", [](EllipticArcImpl& a) { a.m_length = 13, a.m_flags |= F::LengthCached; }},
  };
  for (const Case& c : cases) {
    EllipticArcImpl arc = good;
    c.spoil(arc);
    EXPECT_FALSE(arc.SafetyCheck()) << c.what;
    // The fields still disagree; the flag alone makes the check pass.
    arc.m_flags |= F::SafetyCheckSuspended;
    EXPECT_TRUE(arc.SafetyCheck()) << c.what;
  }
  EllipticArcImpl nan = good;
  nan.m_length = kNone;
  nan.m_flags |= F::LengthCached;
  // A NaN length passes even though it is flagged as cached, unlike the length of 13 above.
  EXPECT_TRUE(nan.SafetyCheck());
  EXPECT_TRUE(EllipticArcImpl::s_ToleranceCheck());
  // s_ToleranceCheck is static and looks at the tolerance in force, not at an arc: zero and NaN
  // both fail.
  SetTolerance(0);
  EXPECT_FALSE(EllipticArcImpl::s_ToleranceCheck());
  SetTolerance(kNone);
  EXPECT_FALSE(EllipticArcImpl::s_ToleranceCheck());
}

}  // namespace
