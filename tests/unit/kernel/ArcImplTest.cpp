/*
 * Checks ArcImpl against closed-form answers: how angles and sweeps are normalized, how arcs are
 * built from angles, end points, a radius or three points, and how they behave when moved,
 * rescaled, reversed or collapsed to a point, a line or an empty arc. The XY tolerance is shared
 * state in m_globals. SetTolerance fills it, and a test that does not call it runs with none set.
 * Radius and angles are cached in the record behind flag bits, so a test calls UpdateRadius or
 * UpdateAngles before reading them unless the call under test has already filled them.
 */
#include "kernel/ArcImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KernelFixture.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Doubling a double is exact, so full turns can be compared with EXPECT_EQ below.
constexpr double kTwoPi = kPi + kPi;
const double kInf = std::numeric_limits<double>::infinity();

class ArcImplTest : public KernelTest {};

// r |c| from the caches, as the record itself holds them.
double SweptLength(ArcImpl& arc) {
  // Both caches must be filled before the product is taken, since the constructors that take
  // points need not have computed either value.
  arc.UpdateRadius();
  arc.UpdateAngles();
  // Clockwise sweeps are negative: -2 pi at radius 3 still gives a length of 6 pi.
  return std::fabs(arc.m_centralAngle) * arc.m_radius;
}

}  // namespace

// NormalizeAngles takes the to angle as its argument and reads the from angle and the flags from
// the record. In the first row 1.5 pi wraps to -0.5 pi, and turning counter-clockwise to 0 leaves
// a sweep of 0.5 pi, which sets the minor flag although it was not given. When the ends coincide
// the angles cannot tell no turn from a full one, so there the given minor flag decides.
TEST_F(ArcImplTest, NormalizeAnglesWrapsAndDerivesTheSweep) {
  struct Case {
    double from, to;
    ULONG flags;  // ccw and minor as given
    double wantFrom, wantCentral;
    bool wantMinor, wantCCW;
  } cases[] = {
      {1.5 * kPi, 0, ArcImpl::FlagCCW, -0.5 * kPi, 0.5 * kPi, true, true},
      {0, 0, ArcImpl::FlagCCW, 0, kTwoPi, false, true},                          // same ends, major: full circle
      {0, 0, ArcImpl::FlagCCW | ArcImpl::FlagMinor, 0, 0, true, true},          // same ends, minor: collapsed
      {0, 0, 0, 0, -kTwoPi, false, false},                                       // clockwise full circle
      {0, kPi, ArcImpl::FlagCCW, 0, kPi, true, true},                            // pi counts as minor
      {0.25, 0.25 - 1e-13 + kTwoPi, ArcImpl::FlagCCW | ArcImpl::FlagMinor, 0.25, 0, true, true},
      {0.5, -0.5, 0, 0.5, -1, true, false},
  };
  for (const Case& k : cases) {
    ArcImpl arc({0, 0}, 1, 0, 1);
    // Assigning the flags outright drops FlagAnglesCached, so the last check of the loop shows
    // that NormalizeAngles itself sets it.
    arc.m_flags = k.flags | ArcImpl::FlagRadiusCached;
    arc.m_radius = 1;
    arc.m_fromAngle = k.from;
    arc.NormalizeAngles(k.to);
    EXPECT_NEAR(arc.m_fromAngle, k.wantFrom, 1e-15) << k.from << " " << k.to;
    EXPECT_NEAR(arc.m_centralAngle, k.wantCentral, 1e-15) << k.from << " " << k.to;
    EXPECT_EQ(arc.IsMinor(), k.wantMinor) << k.from << " " << k.to;
    EXPECT_EQ(arc.IsCCW(), k.wantCCW) << k.from << " " << k.to;
    EXPECT_TRUE(arc.m_flags & ArcImpl::FlagAnglesCached);
  }
}

TEST_F(ArcImplTest, SweepsWithinTheEpsilonOfAFullOrNoTurnSnapAndCloseTheArc) {
  for (double sweep : {kTwoPi - 5e-13, 5e-13, -(kTwoPi - 5e-13)}) {
    ArcImpl arc({0, 0}, 1, 0, 1);
    arc.m_flags = (sweep > 0 ? ArcImpl::FlagCCW : 0) | ArcImpl::FlagRadiusCached | ArcImpl::FlagMinor;
    arc.m_from = {1, 0};
    // Starts a quarter turn away from the from point, so the final check proves that snapping
    // moves the to point and not just the angle.
    arc.m_to = {0, 1};
    arc.m_fromAngle = 0;
    arc.m_centralAngle = sweep;
    // A NaN to angle means that the sweep already stored in m_centralAngle is the input.
    arc.NormalizeAngles(NumericConstants::TheNaN);
    // The minor flag is set for each sweep, yet a sweep 5e-13 short of a full turn still becomes a
    // full one: here the stored sweep decides, not the flag.
    const double want = std::fabs(sweep) < 1 ? 0 : std::copysign(kTwoPi, sweep);
    EXPECT_EQ(arc.m_centralAngle, want) << sweep;
    EXPECT_POINT_EQ(arc.m_to, 1, 0);
  }
}

// The snap threshold follows the tolerance: at radius 1e9 an end may move by at most the XY
// tolerance, not by 1e-12 rad (a thousandth).
TEST_F(ArcImplTest, SnapThresholdIsRadiusRelative) {
  EXPECT_EQ(ArcImpl::SnapAngle(1), 1e-12);
  SetTolerance(1e-6);
  // 1e-6 over radius 1 would allow 1e-6 rad, so the 1e-12 cap applies. At radius 1e9 the quotient
  // 1e-15 is the smaller one and wins.
  EXPECT_EQ(ArcImpl::SnapAngle(1), 1e-12);
  EXPECT_DOUBLE_EQ(ArcImpl::SnapAngle(1e9), 1e-15);
  SetTolerance(0);
  // A tolerance of zero is a real setting, unlike none at all, and turns snapping off.
  EXPECT_EQ(ArcImpl::SnapAngle(1), 0);

  // At radius 1e9, 5e-13 rad short of a full turn moves the end by 5e-4: a tolerance of 1e-3
  // lets it close, one of 1e-5 does not.
  SetTolerance(1e-3);
  ArcImpl closes({0, 0}, 1e9, 0, kTwoPi - 5e-13);
  EXPECT_POINT_EQ(closes.m_to, closes.m_from.X, closes.m_from.Y);
  SetTolerance(1e-5);
  ArcImpl stays({0, 0}, 1e9, 0, kTwoPi - 5e-13);
  // Compares Y because the end moves along the tangent at angle 0, which is vertical. The change
  // in X is about 1e-16, far below the spacing of doubles near 1e9.
  EXPECT_NE(stays.m_to.Y, stays.m_from.Y);
}

TEST_F(ArcImplTest, HugeAndNonFiniteAnglesWrapInOneStep) {
  EXPECT_EQ(ArcImpl::WrapAngle(kPi), kPi);
  // The range is half open, (-pi, pi], so each direction has a single representation.
  EXPECT_EQ(ArcImpl::WrapAngle(-kPi), kPi);
  EXPECT_NEAR(ArcImpl::WrapAngle(1.5 * kPi), -0.5 * kPi, 1e-15);
  // At 1e300 neighbouring doubles lie much further apart than 2 pi, so subtracting turns one by
  // one would never change the value. The reduction has to be a remainder.
  const double wrapped = ArcImpl::WrapAngle(1e300);
  EXPECT_TRUE(wrapped > -kPi && wrapped <= kPi);
  EXPECT_TRUE(std::isnan(ArcImpl::WrapAngle(kInf)));
  EXPECT_TRUE(std::isnan(ArcImpl::WrapAngle(-kInf)));
  EXPECT_TRUE(std::isnan(ArcImpl::WrapAngle(NumericConstants::TheNaN)));

  // Through the record: a point arc reversed, a polar arc built, with such angles.
  for (double a : {1e300, -1e300, kInf, NumericConstants::TheNaN}) {
    ArcImpl polar({0, 0}, 1, a, 1);
    EXPECT_EQ(polar.IsEmpty(), !std::isfinite(a)) << a;
    ArcImpl sweep({0, 0}, 1, 0, a);
    // Either outcome is accepted for a huge sweep, but a record that is not empty must never hold
    // more than one turn.
    EXPECT_TRUE(sweep.IsEmpty() || std::fabs(sweep.m_centralAngle) <= kTwoPi) << a;
    ArcImpl point;
    point.PutCoordsByAngle({0, 0}, 0, 1, 0);
    // Written straight into the record, past the checks in PutCoordsByAngle, so that
    // ReverseOrientation itself meets the extreme angle.
    point.m_fromAngle = a;
    point.ReverseOrientation();
    EXPECT_TRUE(std::isnan(point.m_fromAngle) || std::fabs(point.m_fromAngle) <= kPi) << a;
  }
}

// A sweep of zero is not positive, so this constructor reads it as clockwise and, the ends being
// equal, as a whole turn. PutCoordsByAngle treats zero differently: a fresh arc stays
// counter-clockwise.
TEST_F(ArcImplTest, PolarConstructorWithZeroSweepIsAFullClockwiseCircle) {
  ArcImpl arc({1, 2}, 3, 0.5, 0);
  arc.UpdateAngles();
  EXPECT_EQ(arc.m_centralAngle, -kTwoPi);
  EXPECT_FALSE(arc.IsCCW());
  EXPECT_POINT_EQ(arc.m_to, arc.m_from.X, arc.m_from.Y);
  EXPECT_NEAR(SweptLength(arc), 6 * kPi, 1e-12);
}

TEST_F(ArcImplTest, PutCoordsByAngleClampsRefusesAndKeepsOrientation) {
  ArcImpl arc;
  // An excess of 5e-13 is within the 1e-12 epsilon and is clamped to a full turn. The 2e-12 used
  // next is beyond it and empties the arc.
  arc.PutCoordsByAngle({0, 0}, 0, kTwoPi + 5e-13, 2);
  EXPECT_FALSE(arc.IsEmpty());
  EXPECT_EQ(arc.m_centralAngle, kTwoPi);
  EXPECT_POINT_EQ(arc.m_to, arc.m_from.X, arc.m_from.Y);

  arc.PutCoordsByAngle({0, 0}, 0, kTwoPi + 2e-12, 2);
  EXPECT_TRUE(arc.IsEmpty());

  ArcImpl fresh;
  fresh.PutCoordsByAngle({0, 0}, 0, 0, 2);
  EXPECT_TRUE(fresh.IsCCW());

  for (double bad : {-1.0, NumericConstants::TheNaN}) {
    // Begins as a valid arc, so the check shows that a refused radius also discards the old shape.
    ArcImpl refused({0, 0}, 1, 0, 1);
    refused.PutCoordsByAngle({0, 0}, 0, 1, bad);
    EXPECT_TRUE(refused.IsEmpty()) << bad;
  }
  ArcImpl nanSweep({0, 0}, 1, 0, 1);
  nanSweep.PutCoordsByAngle({0, 0}, 0, NumericConstants::TheNaN, 1);
  EXPECT_TRUE(nanSweep.IsEmpty());
}

TEST_F(ArcImplTest, EndPointConstructionsAgainstClosedForms) {
  // Quarter arc from (1,0) to (0,1): counter-clockwise it bulges away from the origin side.
  ArcImpl quarter;
  quarter.ConstructEndPointsCentralAngle({1, 0}, {0, 1}, true, 0.5 * kPi);
  EXPECT_FALSE(quarter.IsEmpty() || quarter.IsLine());
  EXPECT_POINT_NEAR(quarter.m_center, 0, 0, 1e-15);
  quarter.UpdateAngles();
  EXPECT_NEAR(quarter.m_centralAngle, 0.5 * kPi, 1e-15);

  ArcImpl half;
  half.ConstructEndPointsCentralAngle({-1, 0}, {1, 0}, false, kPi);
  EXPECT_POINT_EQ(half.m_center, 0, 0);

  struct Case {
    double sweep;
    ULONG want;
  } outcomes[] = {{5e-13, ArcImpl::FlagLine}, {kTwoPi, ArcImpl::FlagEmpty}, {NumericConstants::TheNaN, ArcImpl::FlagEmpty}};
  // A sweep of nearly zero between distinct ends is a straight line. A full turn would have to end
  // where it began, so with distinct ends no circle fits and the arc is empty.
  for (const Case& k : outcomes) {
    ArcImpl arc;
    arc.ConstructEndPointsCentralAngle({1, 0}, {0, 1}, true, k.sweep);
    EXPECT_TRUE(arc.m_flags & k.want) << k.sweep;
  }

  ArcImpl point;
  point.ConstructEndPointsCentralAngle({3, 4}, {3, 4}, false, 1);
  EXPECT_TRUE(point.IsPoint());
  // A point arc keeps the requested sweep, signed by the orientation: 1 rad clockwise is stored as
  // -1.
  EXPECT_EQ(point.m_centralAngle, -1);

  // Inscribed angle of a half circle is a right angle.
  ArcImpl inscribed;
  // The sweep is 2 pi minus twice the inscribed angle: pi / 2 gives a half circle, and pi gives no
  // sweep at all, hence the line further down.
  inscribed.ConstructEndPointsInscribedAngle({-1, 0}, {1, 0}, true, 0.5 * kPi);
  EXPECT_POINT_NEAR(inscribed.m_center, 0, 0, 1e-15);
  for (double bad : {-0.1, kPi + 0.1, NumericConstants::TheNaN}) {
    ArcImpl arc;
    arc.ConstructEndPointsInscribedAngle({-1, 0}, {1, 0}, true, bad);
    EXPECT_TRUE(arc.IsEmpty()) << bad;
  }
  ArcImpl flat;
  flat.ConstructEndPointsInscribedAngle({-1, 0}, {1, 0}, true, kPi);
  EXPECT_TRUE(flat.IsLine());
}

TEST_F(ArcImplTest, EndPointsAndRadiusAtTheToleranceEdge) {
  SetTolerance(0.01);
  // 3-4-5: chord 8 across a circle of radius 5 puts the center 3 off the chord.
  struct Case {
    // The center lies left of the direction of travel when ccw and minor are equal, and right of
    // it when they differ. Travel here is along +X, so left is +3.
    bool ccw, minor;
    double wantY;
  } sides[] = {{true, true, 3}, {false, true, -3}, {true, false, -3}, {false, false, 3}};
  for (const Case& k : sides) {
    ArcImpl arc;
    arc.ConstructEndPointsRadius({-4, 0}, {4, 0}, k.ccw, 5, k.minor);
    SCOPED_TRACE(testing::Message() << k.ccw << k.minor);
    EXPECT_POINT_NEAR(arc.m_center, 0, k.wantY, 1e-14);
    arc.UpdateRadius();
    EXPECT_NEAR(arc.m_radius, 5, 1e-14);
  }
  ArcImpl edge;
  // The chord of 2.005 exceeds the diameter by 0.005, within the tolerance of 0.01, so the center
  // settles on the chord's middle. An excess of 0.011 empties the arc.
  edge.ConstructEndPointsRadius({-1, 0}, {1 + 0.005, 0}, true, 1, true);
  EXPECT_FALSE(edge.IsEmpty());
  EXPECT_POINT_NEAR(edge.m_center, 0.0025, 0, 1e-16);
  ArcImpl beyond;
  beyond.ConstructEndPointsRadius({-1, 0}, {1 + 0.011, 0}, true, 1, true);
  EXPECT_TRUE(beyond.IsEmpty());

  ArcImpl one;
  // Countless circles of radius 2 pass through one point, so the result is empty. Radius 0 leaves
  // just the point itself.
  one.ConstructEndPointsRadius({1, 1}, {1, 1}, true, 2, true);
  EXPECT_TRUE(one.IsEmpty());
  ArcImpl dot;
  dot.ConstructEndPointsRadius({1, 1}, {1, 1}, true, 0, true);
  EXPECT_TRUE(dot.IsPoint());
  for (double bad : {NumericConstants::TheNaN, kInf}) {
    ArcImpl arc;
    arc.ConstructEndPointsRadius({-1, 0}, {1, 0}, true, bad, true);
    EXPECT_TRUE(arc.IsEmpty()) << bad;
  }
  // The scope is closed: the caller's tolerance is back.
  EXPECT_EQ(m_globals->xyTolerance, 0.01);
}

TEST_F(ArcImplTest, EndPointsAndRadiusWithoutToleranceRestoresTheRecord) {
  ArcImpl arc;
  arc.ConstructEndPointsRadius({-1, 0}, {1, 0}, true, 1, true);
  EXPECT_POINT_EQ(arc.m_center, 0, 0);
  // A tolerance left behind would change the results of later calls, since SnapAngle, for one,
  // depends on it.
  EXPECT_FALSE(m_globals->xyToleranceSet);
  EXPECT_TRUE(std::isnan(m_globals->xyTolerance));
}

TEST_F(ArcImplTest, ThreePoints) {
  struct Case {
    WKSPoint from, middle, to;
    double cx, cy, r;
    bool ccw;
  } cases[] = {
      {{-5, 0}, {0, -5}, {5, 0}, 0, 0, 5, true},
      {{-5, 0}, {0, 5}, {5, 0}, 0, 0, 5, false},
      {{1e9 - 3, 4}, {1e9 + 5, 0}, {1e9 - 3, -4}, 1e9, 0, 5, false},
      {{-3e-9, 4e-9}, {5e-9, 0}, {-3e-9, -4e-9}, 0, 0, 5e-9, false},
  };
  for (const Case& k : cases) {
    ArcImpl arc;
    arc.ConstructThreePoints(k.from, k.middle, k.to, false);
    ASSERT_FALSE(arc.IsEmpty() || arc.IsLine());
    // The bound scales with the radius. For the row at 1e9 it is finer than the spacing of doubles
    // there, so the center's X must come out exact.
    EXPECT_POINT_NEAR(arc.m_center, k.cx, k.cy, 1e-12 * k.r);
    EXPECT_EQ(arc.IsCCW(), k.ccw);
    arc.UpdateRadius();
    EXPECT_NEAR(arc.m_radius, k.r, 1e-12 * k.r);
  }
  ArcImpl line;
  line.ConstructThreePoints({0, 0}, {1, 1}, {2, 2}, false);
  EXPECT_TRUE(line.IsLine());

  // Equal ends on a proper arc: the center stays as near the old one as the bisector allows.
  ArcImpl arc({0, 0}, {1, 0}, {0, 1}, true, true);
  // With equal ends, only the bisector of (2, 0) and (2, 2), the line y = 1, constrains the
  // center. The old center (0, 0) projects onto it at (0, 1).
  arc.ConstructThreePoints({2, 0}, {2, 2}, {2, 0}, true);
  EXPECT_POINT_NEAR(arc.m_center, 0, 1, 1e-15);
  EXPECT_TRUE(arc.IsCCW());
  EXPECT_TRUE(arc.IsMinor());

  ArcImpl fromEmpty;
  fromEmpty.ConstructThreePoints({2, 0}, {2, 2}, {2, 0}, true);
  // With no old center to stay near, the middle of the two points is taken, which gives a circle
  // of radius 1.
  EXPECT_POINT_EQ(fromEmpty.m_center, 2, 1);
  EXPECT_NEAR(SweptLength(fromEmpty), 2 * kPi, 1e-15);
  ArcImpl allOne;
  allOne.ConstructThreePoints({2, 0}, {2, 0}, {2, 0}, true);
  EXPECT_TRUE(allOne.IsPoint());
}

TEST_F(ArcImplTest, PointArcsKeepTheirAnglesThroughReversalAndRadiusChanges) {
  ArcImpl circle;
  circle.ConstructPointCircle({1, 1}, true);
  circle.ReverseOrientation();
  EXPECT_EQ(circle.m_fromAngle, 0);
  EXPECT_EQ(circle.m_centralAngle, -kTwoPi);
  EXPECT_FALSE(circle.IsCCW());

  ArcImpl quarter({0, 0}, {1, 0}, {0, 1}, true, true);
  // Radius 0 pulls both ends onto the center, so the directions survive only in the stored angles.
  // put_Radius(5) must rebuild the ends from them, which is why they are compared within 1e-15.
  quarter.put_Radius(0);
  EXPECT_TRUE(quarter.IsPoint());
  EXPECT_POINT_EQ(quarter.m_from, 0, 0);
  EXPECT_NEAR(quarter.m_centralAngle, 0.5 * kPi, 1e-15);
  quarter.put_Radius(5);
  EXPECT_FALSE(quarter.IsPoint());
  EXPECT_POINT_NEAR(quarter.m_from, 5, 0, 1e-15);
  EXPECT_POINT_NEAR(quarter.m_to, 0, 5, 1e-15);

  ArcImpl scaled({1, 1}, {2, 1}, {1, 2}, true, true);
  scaled.put_Radius(3);
  EXPECT_POINT_EQ(scaled.m_from, 4, 1);
  EXPECT_POINT_EQ(scaled.m_to, 1, 4);
  // Read without UpdateRadius: put_Radius has to leave the new radius in the record.
  EXPECT_EQ(scaled.m_radius, 3);

  for (double bad : {-1.0, NumericConstants::TheNaN}) {
    ArcImpl arc({0, 0}, {1, 0}, {0, 1}, true, true);
    arc.put_Radius(bad);
    EXPECT_TRUE(arc.IsEmpty()) << bad;
  }
}

TEST_F(ArcImplTest, MovesAndShifts) {
  ArcImpl line({7, 7}, {0, 0}, {1, 0}, true, true);
  line.m_flags = ArcImpl::FlagLine;
  line.Move(1, 2);
  EXPECT_POINT_EQ(line.m_from, 1, 2);
  // A line arc's center carries no meaning, so Move leaves it alone.
  EXPECT_POINT_EQ(line.m_center, 7, 7);

  ArcImpl arc({0, 0}, {1, 0}, {0, 1}, true, true);
  arc.UpdateRadius();
  arc.Move(10, 0);
  EXPECT_POINT_EQ(arc.m_center, 10, 0);
  // A shift does not change the radius, so dropping the cache would only cost a recomputation.
  EXPECT_TRUE(arc.m_flags & ArcImpl::FlagRadiusCached);

  // Copies the arc relative to a new origin, which is subtracted from the center and both ends:
  // (10, 1) becomes (0, 1).
  ArcImpl local(arc, {10, 0});
  EXPECT_POINT_EQ(local.m_center, 0, 0);
  EXPECT_POINT_EQ(local.m_to, 0, 1);
}

TEST_F(ArcImplTest, PutCoordsExKeepsTheShape) {
  // A similarity: the quarter arc rotated a quarter turn and doubled.
  ArcImpl arc({0, 0}, {1, 0}, {0, 1}, true, true);
  const WKSPoint f{0, 2}, t{-2, 0};
  arc.PutCoordsEx(&f, &t);
  EXPECT_POINT_NEAR(arc.m_center, 0, 0, 1e-15);
  // The chord grows from sqrt(2) to 2 sqrt(2), so the radius becomes 2, and a quarter turn of it
  // is pi long.
  EXPECT_NEAR(SweptLength(arc), kPi, 1e-15);

  // An empty arc becomes the line between the points.
  ArcImpl empty;
  empty.PutCoordsEx(&f, &t);
  EXPECT_TRUE(empty.IsLine());
  EXPECT_FALSE(empty.IsEmpty());

  // Equal new ends: a full circle through the point, centered halfway between it and the
  // point one old radius beyond the old center.
  ArcImpl closing({0, 0}, {1, 0}, {0, 1}, true, true);
  const WKSPoint p{3, 0};
  closing.PutCoordsEx(&p, &p);
  // From (3, 0) through the old center, one radius beyond is (-1, 0). Halfway lies (1, 0), so the
  // radius is 2 and the length 4 pi.
  EXPECT_POINT_EQ(closing.m_center, 1, 0);
  EXPECT_NEAR(SweptLength(closing), 4 * kPi, 1e-14);

  // A full circle opened: the center goes to the foot on the new chord's bisector.
  ArcImpl circle;
  circle.ConstructCircle({0, 0}, {1, 0}, true);
  const WKSPoint a{1, 0}, b{-1, 0};
  circle.PutCoordsEx(&a, &b);
  EXPECT_POINT_NEAR(circle.m_center, 0, 0, 1e-15);
}

TEST_F(ArcImplTest, OrientationFromTheGeometry) {
  ArcImpl arc({0, 0}, {1, 0}, {0, 1}, false, true);
  // UpdateIsCCW trusts the minor flag and the points and rewrites the orientation: the short way
  // from (1, 0) to (0, 1) is counter-clockwise, the long way clockwise.
  arc.m_flags = ArcImpl::FlagMinor;  // clockwise, minor: contradicts the geometry
  arc.UpdateIsCCW(nullptr);
  EXPECT_TRUE(arc.IsCCW());
  ArcImpl major({0, 0}, {1, 0}, {0, 1}, true, false);
  major.m_flags = ArcImpl::FlagCCW;
  major.UpdateIsCCW(nullptr);
  EXPECT_FALSE(major.IsCCW());

  ArcImpl collinear({0, 0}, {1, 0}, {-1, 0}, true, true);
  collinear.UpdateIsCCW(nullptr);
  // Ends opposite each other across the center give two equal halves, so without a hint the
  // orientation is undecidable and the arc turns empty.
  EXPECT_TRUE(collinear.IsEmpty());
  const WKSPoint hint{0, -1};
  // The points survive the emptying, so a second call can restore the arc. The hint stands in for
  // the center: seen from (0, -1), going from (1, 0) to (-1, 0) turns counter-clockwise.
  collinear.UpdateIsCCW(&hint);
  EXPECT_FALSE(collinear.IsEmpty());
  EXPECT_TRUE(collinear.IsCCW());

  EXPECT_TRUE(arc.bIsCenterValid(0));
  ArcImpl skew({0, 0}, {1, 0}, {0, 1.5}, true, true);
  // The ends lie 1 and 1.5 from the center. The difference of 0.5 fails a tolerance of 0.4 and
  // passes one of exactly 0.5, so the limit is inclusive.
  EXPECT_FALSE(skew.bIsCenterValid(0.4));
  EXPECT_TRUE(skew.bIsCenterValid(0.5));
}
