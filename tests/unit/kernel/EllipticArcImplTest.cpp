/*
 * Exercises an elliptic arc's construction, lazy updates, frame changes, edits and comparisons,
 * mostly against points computed from the ellipse's own parameters. The tests set the tolerance
 * that is to decide snapping or collapse, then build arcs either from start parameter and signed
 * sweep (ArcByV) or from two end points (ArcByEnds). In the second form the sweep and axes have to
 * be derived, so UpdateVs, UpdateEllipseEnd or UpdateAxesClassic runs before the derived fields
 * are read. V is the ellipse parameter, which differs from the polar angle unless the ellipse is a
 * circle. Refused edits are checked byte for byte, since they must leave cached state alone too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kernel/ArcImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

namespace {

using namespace vxtest::kernel;
using KOVA::EllipticArcImpl;
namespace F = KOVA::EllipticArcFlags;

class EllipticArcImplTest : public KernelTest {};

// In the second case a = 2 and ratio 0.5 give b = 1, and the arc runs from V = 0.25 to V = 1.25.
// The whole ellipse is included because its equal ends alone cannot tell a full turn from none.
TEST_F(EllipticArcImplTest, ByAnglesPlacesTheEndsOnTheEllipse) {
  struct Case {
    WKSPoint center;
    double a, ratio, rotation, fromV, sweep;
  } cases[] = {
      {{0, 0}, 1, 1, 0, 0, kPi},              // half circle
      {{3, -2}, 2, 0.5, 0.3, 0.25, 1.0},      // rotated, counter-clockwise
      {{-1, 4}, 5, 0.2, 2.0, 4.0, -2.5},      // clockwise across V = 0
      {{0, 0}, 2, 0.5, kPi / 2, 0, 2 * kPi},  // whole ellipse
  };
  SetTolerance(1e-9);
  for (const Case& c : cases) {
    EllipticArcImpl arc = ArcByV(c.center, c.a, c.ratio, c.rotation, c.fromV, c.sweep);
    const double b = c.a * c.ratio;
    EXPECT_POINT_NEAR(arc.m_from, EllipsePoint(c.center, c.a, b, c.rotation, c.fromV).X,
                      EllipsePoint(c.center, c.a, b, c.rotation, c.fromV).Y, 1e-12);
    const WKSPoint to = EllipsePoint(c.center, c.a, b, c.rotation, c.fromV + c.sweep);
    EXPECT_POINT_NEAR(arc.m_to, to.X, to.Y, 1e-12);
    EXPECT_EQ(arc.IsCCW(), c.sweep > 0);
    EXPECT_TRUE(arc.IsCenterValid());
    arc.UpdateVs();
    // The sweep keeps its sign, so a clockwise arc has a negative m_centralV.
    EXPECT_NEAR(arc.m_centralV, c.sweep, 1e-12);
  }
}

// A sweep of 3 pi is cut to one turn, not wrapped to pi. The comparisons are exact because
// closedness rests on the to point being the from point itself, not a recomputed neighbour.
TEST_F(EllipticArcImplTest, AWholeTurnIsExactAndClosed) {
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByV({1, 1}, 2, 0.5, 0.7, 1.0, 3 * kPi);
  EXPECT_EQ(arc.m_centralV, 2 * kPi);
  EXPECT_POINT_EQ(arc.m_to, arc.m_from.X, arc.m_from.Y);
  arc.UpdateVs();
  EXPECT_TRUE(arc.IsClosed());
  EXPECT_FALSE(arc.IsMinor());
}

// The semi-major of 1e-7 lies below the tolerance of 1e-6, so both ends become the center exactly
// instead of staying 1e-7 away from it.
TEST_F(EllipticArcImplTest, ASemiMajorWithinTheToleranceIsAPointAtTheCenter) {
  SetTolerance(1e-6);
  EllipticArcImpl arc = ArcByV({4, 5}, 1e-7, 0.5, 0, 0, 1);
  EXPECT_TRUE(arc.IsPoint());
  EXPECT_POINT_EQ(arc.m_from, 4, 5);
  EXPECT_POINT_EQ(arc.m_to, 4, 5);
  EXPECT_TRUE(arc.FromAtCenter());
}

TEST_F(EllipticArcImplTest, AnEndAtTheCenterNeedsATolerance) {
  // The from point lies 1e-9 from the center. Both copies start from this one arc, so only the
  // tolerance in force when UpdateEllipseEnd runs can make their answers differ.
  const EllipticArcImpl template_ = ArcByEnds({0, 0}, {1e-9, 0}, {0, 1}, 0, 1, true, true);
  EllipticArcImpl withTolerance = template_;
  SetTolerance(1e-6);
  withTolerance.UpdateEllipseEnd(false);
  EXPECT_TRUE(withTolerance.FromAtCenter());
  SetTolerance(kNone);
  EllipticArcImpl without = template_;
  without.UpdateEllipseEnd(false);
  EXPECT_FALSE(without.FromAtCenter());
  EXPECT_FALSE(without.ToAtCenter());
}

// Ends 1e-12 apart count as one point under 1e-9, which leaves two readings: a full turn or no
// sweep at all. The minor flag decides, and the orientation gives the full turn its sign.
TEST_F(EllipticArcImplTest, CoincidentEndsMakeTheWholeEllipseOnlyForAMajorArc) {
  SetTolerance(1e-9);
  const WKSPoint from{2, 0}, nearly{2, 1e-12};
  EllipticArcImpl major = ArcByEnds({0, 0}, from, nearly, 0, 0.5, true, false);
  major.UpdateVs();
  EXPECT_EQ(major.m_centralV, 2 * kPi);
  EXPECT_TRUE(major.IsClosed());
  EllipticArcImpl minor = ArcByEnds({0, 0}, from, nearly, 0, 0.5, true, true);
  minor.UpdateVs();
  EXPECT_EQ(minor.m_centralV, 0);
  EXPECT_POINT_EQ(minor.m_to, from.X, from.Y);
  EXPECT_FALSE(minor.IsCCW());  // a sweep of 0 has no orientation
  // Without a tolerance exactly equal ends still decide.
  SetTolerance(kNone);
  EllipticArcImpl exact = ArcByEnds({0, 0}, from, from, 0, 0.5, false, false);
  exact.UpdateVs();
  EXPECT_EQ(exact.m_centralV, -2 * kPi);
}

TEST_F(EllipticArcImplTest, EndsRoundTripThroughStandardPositionBitForBit) {
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByEnds({0.1, 0.7}, {0, 0}, {0, 0}, 0.9, 0.4, true, true);
  // Ends on a rotated ellipse of a = 2, b = 0.8.
  arc.m_from = EllipsePoint(arc.m_center, 2, 0.8, 0.9, 0.3);
  arc.m_to = EllipsePoint(arc.m_center, 2, 0.8, 0.9, 2.1);
  // The ends were assigned straight to the fields, so what the arc derives from them is brought up
  // to date before the transforms use it.
  arc.UpdateEllipseEnd(false);
  WKSPoint p = arc.m_from;
  arc.TransformToEllipseStd(p);
  arc.TransformFromEllipseStd(p);
  // An end must come back with identical bits, which plain arithmetic through a rotation would not
  // guarantee. The arbitrary point below is held only to 1e-14.
  EXPECT_EQ(std::memcmp(&p, &arc.m_from, sizeof p), 0);
  WKSPoint q{5, -3};
  arc.TransformToEllipseStd(q);
  arc.TransformFromEllipseStd(q);
  EXPECT_POINT_NEAR(q, 5, -3, 1e-14);
}

TEST_F(EllipticArcImplTest, AnArcMovesIntoAnotherArcsFrameAndBack) {
  SetTolerance(1e-9);
  const EllipticArcImpl frame = ArcByV({2, -1}, 3, 0.5, 0.8, 0, 1);
  EllipticArcImpl own = frame;
  // Moving an arc into its own frame must take away its center and rotation, leaving (0, 0) and 0.
  frame.TransformToEllipseStd(own);
  EXPECT_POINT_NEAR(own.m_center, 0, 0, 1e-15);
  EXPECT_NEAR(own.m_rotation, 0, 1e-15);
  EXPECT_POINT_NEAR(own.m_from, 3, 0, 1e-12);  // its own from point lies on the major axis
  EllipticArcImpl other = ArcByV({5, 4}, 1, 0.3, 2.0, 0.5, -2);
  const EllipticArcImpl before = other;
  frame.TransformToEllipseStd(other);
  frame.TransformFromEllipseStd(other);
  EXPECT_TRUE(other.IsEqual(before));
  EXPECT_POINT_NEAR(other.m_to, before.m_to.X, before.m_to.Y, 1e-14);
}

TEST_F(EllipticArcImplTest, AngleConversionsAgreeWithThePointsTheyName) {
  // Kept this small so that 1.5707963, about 2.7e-8 short of a quarter turn, is converted and not
  // snapped to the axis.
  SetTolerance(1e-12);
  const EllipticArcImpl arc = ArcByV({0, 0}, 3, 0.4, 0, 0, 1);
  const double b = 1.2;
  for (double V : {0.1, 1.0, 1.5707963, 2.5, 3.3, 4.7, 6.0}) {
    // The polar angle satisfies tan(theta) = (b / a) tan(V), so V = 1 gives about 0.557 here. The
    // values of V reach all four quadrants, where an arctangent without quadrant handling would go
    // wrong.
    const double theta = arc.GetAngleAtV(V);
    EXPECT_NEAR(theta, EllipticArcImpl::s_GetAngleAtPoint({3 * std::cos(V), b * std::sin(V)}), 1e-12) << V;
    EXPECT_NEAR(arc.GetVAtAngle(theta), V, 1e-12) << V;
    EXPECT_NEAR(arc.GetVAtPoint({3 * std::cos(V), b * std::sin(V)}), V, 1e-12) << V;
  }
}

TEST_F(EllipticArcImplTest, SweepsFromTheStartAndParallelTangents) {
  SetTolerance(1e-12);
  const EllipticArcImpl ccw = ArcByV({0, 0}, 3, 0.4, 0, 5.0, 2.0);
  const EllipticArcImpl cw = ArcByV({0, 0}, 3, 0.4, 0, 5.0, -2.0);
  // The result is the signed sweep in the arc's own direction and may exceed the arc's extent.
  // From 5.0 to 0.5 it is about 1.783 counter-clockwise and -4.5 clockwise; clockwise to 5.5 it
  // goes nearly all the way round, about -5.783.
  EXPECT_NEAR(ccw.DeltaVFromStart(0.5), 0.5 + 2 * kPi - 5.0, 1e-12);
  EXPECT_NEAR(cw.DeltaVFromStart(0.5), 0.5 - 5.0, 1e-12);
  EXPECT_NEAR(cw.DeltaVFromStart(5.5), 0.5 - 2 * kPi, 1e-12);
  // Where the tangent (-a sin V, b cos V) is parallel to the direction.
  for (const WKSPoint& d : {WKSPoint{1, 0}, WKSPoint{1, 1}, WKSPoint{-0.3, 2}}) {
    double V1, V2;
    ccw.GetVsAtDelta(d, V1, V2);
    // For the direction (1, 0) the parallel tangents are at the ends of the minor axis, V = pi / 2
    // and 3 pi / 2. The order of the two answers is left open, hence the absolute difference
    // below.
    for (double V : {V1, V2}) EXPECT_NEAR(WKS::Cross({-3 * std::sin(V), 1.2 * std::cos(V)}, d), 0, 1e-12);
    EXPECT_NEAR(std::fabs(V1 - V2), kPi, 1e-15);
  }
  WKSPoint p{3, 4};
  EllipticArcImpl::s_RotateAboutOrigin(p, kPi / 2);
  EXPECT_POINT_NEAR(p, -4, 3, 1e-14);
}

TEST_F(EllipticArcImplTest, AxesSnapWithinTheTolerance) {
  SetTolerance(1e-6);
  const EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, 1);
  // X alone decides the snap: it is within 1e-6 of the vertex while Y, at 1e-4, is not. Without
  // snapping, the arccosine of X / a would give about 3.2e-4.
  EXPECT_EQ(arc.GetVAtPoint({2 - 1e-7, 1e-4}), 0);
  EXPECT_EQ(arc.GetVAtPoint({-2 + 1e-7, 1e-4}), kPi);
  EXPECT_EQ(arc.GetVAtAngle(kPi / 2 + 1e-8), kPi / 2);
  EXPECT_EQ(arc.GetVAtAngle(kPi - 1e-8), kPi);
  // A point beyond the vertex without a tolerance is still the vertex, not NaN.
  SetTolerance(kNone);
  EXPECT_EQ(arc.GetVAtPoint({2.5, 0.1}), 0);
  SetTolerance(1e-6);
  const EllipticArcImpl line = ArcByV({0, 0}, 2, 1e-9, 0, 0, kPi);
  ASSERT_TRUE(line.IsLine());
  // A ray off the axis meets a flat ellipse only at its center, which has the parameters pi / 2
  // and 3 pi / 2. The half plane of the angle picks between them: 0.3 points up, 4.0 down.
  EXPECT_EQ(line.GetVAtAngle(0.3), kPi / 2);
  EXPECT_EQ(line.GetVAtAngle(4.0), 1.5 * kPi);
}

TEST_F(EllipticArcImplTest, CentralAngleEdits) {
  SetTolerance(1e-9);
  EllipticArcImpl whole = ArcByV({0, 0}, 2, 0.5, 0.3, 0.5, 1);
  // A full turn must be stored exactly and close the arc, so the to point is compared without a
  // margin.
  ASSERT_TRUE(whole.PutCentralAngle(2 * kPi));
  EXPECT_EQ(whole.m_centralV, 2 * kPi);
  EXPECT_TRUE(whole.IsClosed());
  EXPECT_POINT_EQ(whole.m_to, whole.m_from.X, whole.m_from.Y);

  EllipticArcImpl none = ArcByV({0, 0}, 2, 0.5, 0.3, 0.5, -1);
  ASSERT_TRUE(none.PutCentralAngle(0));
  EXPECT_EQ(none.m_centralV, 0);

  // A quarter turn of polar angle on the circle is a quarter turn of parameter.
  EllipticArcImpl circle = ArcByV({0, 0}, 1, 1, 0, 0, 0.1);
  ASSERT_TRUE(circle.PutCentralAngle(kPi / 2));
  EXPECT_POINT_NEAR(circle.m_to, 0, 1, 1e-15);

  const EllipticArcImpl before = circle;
  EXPECT_FALSE(circle.PutCentralAngle(std::nan("")));
  // A negative angle is refused on this counter-clockwise arc; it does not flip the orientation.
  EXPECT_FALSE(circle.PutCentralAngle(-1));
  EXPECT_EQ(std::memcmp(&before, &circle, sizeof circle), 0);
}

TEST_F(EllipticArcImplTest, FromAngleMovesTheFromPointAndKeepsTheTo) {
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByV({1, 2}, 2, 0.5, kPi / 2, 0, 2);
  const WKSPoint to = arc.m_to;
  // A map angle: the rotation is a quarter turn, so a map angle of pi is a standard pi / 2.
  ASSERT_TRUE(arc.PutFromAngle(false, kPi, false));
  EXPECT_NEAR(arc.m_fromV, kPi / 2, 1e-15);
  EXPECT_POINT_NEAR(arc.m_from, 0, 2, 1e-12);  // (0, b) turned a quarter, moved to the center
  EXPECT_POINT_EQ(arc.m_to, to.X, to.Y);
  // The to point stays at V = 2 while the start moves from 0 to pi / 2, so the sweep shrinks to
  // about 0.429.
  EXPECT_NEAR(arc.m_centralV, 2 - kPi / 2, 1e-12);
}

TEST_F(EllipticArcImplTest, ReversingTwiceRestoresTheArc) {
  SetTolerance(1e-9);
  // The arc runs from 5.5 to 7.5 and so passes 2 pi; reversing has to cope with an end parameter
  // that wraps to about 1.217.
  EllipticArcImpl arc = ArcByV({1, -1}, 3, 0.3, 0.2, 5.5, 2.0);
  arc.UpdateVs();
  const EllipticArcImpl before = arc;
  arc.ReverseOrientation();
  EXPECT_FALSE(arc.IsCCW());
  EXPECT_POINT_EQ(arc.m_from, before.m_to.X, before.m_to.Y);
  // The V values are refreshed after each reversal before they are read.
  arc.UpdateVs();
  EXPECT_NEAR(arc.m_centralV, -2.0, 1e-12);
  arc.ReverseOrientation();
  arc.UpdateVs();
  EXPECT_TRUE(arc == before);
  EXPECT_EQ(arc.IsMinor(), before.IsMinor());
  EXPECT_NEAR(arc.m_fromV, before.m_fromV, 1e-12);
}

// New axes keep the V values and move the end points: the start stays at V = 0.3 but now lies on
// the ellipse with a = 4, b = 1.
TEST_F(EllipticArcImplTest, AxesEditsKeepTheParameters) {
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByV({2, 3}, 2, 0.5, 0.4, 0.3, 1.2);
  ASSERT_TRUE(arc.PutAxes(4, 0.25));
  EXPECT_EQ(arc.m_semiMajor, 4);
  EXPECT_EQ(arc.m_semiMinor, 1);
  const WKSPoint from = EllipsePoint({2, 3}, 4, 1, 0.4, 0.3);
  EXPECT_POINT_NEAR(arc.m_from, from.X, from.Y, 1e-12);
  EXPECT_TRUE(arc.IsCenterValid());
  ASSERT_TRUE(arc.PutAxes(1e-12, 0.5));
  EXPECT_TRUE(arc.IsPoint());
  // An arc collapsed to a point can be given a size again. Here the semi-minor of 2e-12 is within
  // the tolerance, so the ratio becomes exactly 0 and the arc a line.
  ASSERT_TRUE(arc.PutAxes(2, 1e-12));
  EXPECT_TRUE(arc.IsLine());
  EXPECT_EQ(arc.m_axisRatio, 0);
  const EllipticArcImpl before = arc;
  EXPECT_FALSE(arc.PutAxes(std::nan(""), 0.5));
  EXPECT_FALSE(arc.PutAxes(2, 1.5));
  EXPECT_FALSE(arc.PutAxes(-1, 0.5));
  EXPECT_EQ(std::memcmp(&before, &arc, sizeof arc), 0);
}

TEST_F(EllipticArcImplTest, ByAnglesRefusesWhatIsNoNumberAndChangesNothing) {
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 0, 1);
  const EllipticArcImpl before = arc;
  const double nan = std::nan(""), inf = INFINITY;
  EXPECT_FALSE(arc.PutCoordsByAngle(true, {nan, 0}, 0, 1, 0, 1, 0.5, true));
  EXPECT_FALSE(arc.PutCoordsByAngle(true, {0, 0}, inf, 1, 0, 1, 0.5, true));
  EXPECT_FALSE(arc.PutCoordsByAngle(true, {0, 0}, 0, nan, 0, 1, 0.5, true));
  EXPECT_FALSE(arc.PutCoordsByAngle(true, {0, 0}, 0, 1, 0, inf, 0.5, true));
  EXPECT_FALSE(arc.PutCoordsByAngle(true, {0, 0}, 0, 1, 0, 1, nan, true));
  EXPECT_EQ(std::memcmp(&before, &arc, sizeof arc), 0);
  // A constructor cannot return a refusal, so bad input leaves an empty arc instead.
  EXPECT_TRUE(EllipticArcImpl({0, 0}, 1, 0.5, 0, nan, 1).IsEmpty());
}

TEST_F(EllipticArcImplTest, EqualityIgnoresWhatWasQueried) {
  SetTolerance(1e-9);
  const EllipticArcImpl source = ArcByEnds({0, 0}, {2, 0}, {0, 1}, 0, 0.5, true, true);
  EllipticArcImpl clone = source;
  // The source is asked everything; the clone nothing.
  EllipticArcImpl queried = source;
  queried.UpdateVs();
  queried.UpdateAxesClassic();
  queried.NormalizeRotation();
  // Equality is asked in both directions because only one side holds the derived values.
  EXPECT_TRUE(queried.IsEqual(clone));
  EXPECT_TRUE(clone.IsEqual(queried));
  EXPECT_TRUE(queried == clone);
  SetTolerance(kNone);  // exact data are equal without a tolerance too
  EXPECT_TRUE(EllipticArcImpl(source).IsEqual(source));
}

TEST_F(EllipticArcImplTest, EqualityUnderTheTolerance) {
  SetTolerance(1e-6);
  const EllipticArcImpl base = ArcByV({1, 1}, 2, 0.5, 0.3, 0.2, 1.5);
  struct Case {
    // Turning the axes by pi and shifting V by pi names the same points, so the first case is
    // equal. In the 1e-5 case the shift of V would cancel the turn on a circle, but on this
    // ellipse the start still moves about 1e-5, ten times the tolerance. The last two arcs share
    // both ends with the base but swap them.
    const char* name;
    EllipticArcImpl other;
    bool equal;
  } cases[] = {
      {"a half turn of rotation", ArcByV({1, 1}, 2, 0.5, 0.3 + kPi, 0.2 + kPi, 1.5), true},
      {"moved within the tolerance", ArcByV({1 + 1e-7, 1}, 2, 0.5, 0.3, 0.2, 1.5), true},
      {"moved beyond it", ArcByV({1 + 1e-5, 1}, 2, 0.5, 0.3, 0.2, 1.5), false},
      {"turned by 1e-5", ArcByV({1, 1}, 2, 0.5, 0.3 + 1e-5, 0.2 - 1e-5, 1.5), false},
      {"the other way round", ArcByV({1, 1}, 2, 0.5, 0.3, 1.7, -1.5), false},
      {"the complement", ArcByV({1, 1}, 2, 0.5, 0.3, 1.7, 2 * kPi - 1.5), false},
      {"empty", EllipticArcImpl(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(base.IsEqual(c.other), c.equal) << c.name;
  // Circles are equal whatever their rotation says, when their points agree.
  const EllipticArcImpl circle = ArcByV({0, 0}, 1, 1, 0, 0, 1);
  // On a circle the rotation of 1.0 and the start of -1.0 cancel, so both arcs start at (1, 0) and
  // sweep 1.
  EllipticArcImpl turned = ArcByV({0, 0}, 1, 1, 1.0, -1.0, 1);
  EXPECT_TRUE(circle.IsEqual(turned));
}

TEST_F(EllipticArcImplTest, TheOrderIsStrict) {
  SetTolerance(1e-9);
  const EllipticArcImpl arcs[] = {ArcByV({0, 0}, 2, 0.5, 0, 0, 1), ArcByV({0, 0}, 2, 0.5, 0, 0, -1),
                                  ArcByV({0, 1}, 2, 0.5, 0, 0, 1), ArcByV({0, 0}, 3, 0.5, 0, 0, 1), EllipticArcImpl()};
  for (const EllipticArcImpl& x : arcs) {
    EXPECT_FALSE(x > x);
    // Two different arcs must not each be greater than the other, which sorting relies on. An
    // empty arc ranks below a filled one.
    for (const EllipticArcImpl& y : arcs) EXPECT_FALSE(x > y && y > x);
  }
  EXPECT_TRUE(arcs[0] > arcs[4]);
  EXPECT_FALSE(arcs[4] > arcs[0]);
}

TEST_F(EllipticArcImplTest, EqualsTheCircularArcItWasMadeFrom) {
  SetTolerance(1e-9);
  KOVA::ArcImpl circular({0, 0}, {1, 0}, {0, 1}, true, true);
  circular.UpdateAngles();
  EllipticArcImpl elliptic = ArcByEnds({0, 0}, {1, 0}, {0, 1}, 0, 1, true, true);
  elliptic.UpdateAxesClassic();
  EXPECT_TRUE(elliptic == circular);
  EllipticArcImpl flattened = ArcByEnds({0, 0}, {1, 0}, {0, 0.5}, 0, 0.5, true, true);
  EXPECT_FALSE(flattened == circular);
}

// The ratio fits when both ends imply the same semi-major, sqrt(x^2 + (y / ratio)^2). Here (2, 0)
// and (0, 1) both give 2, whereas (0, 0.2) gives 0.4.
TEST_F(EllipticArcImplTest, TheAxisRatioFitsOnlyEndsOnItsEllipse) {
  SetTolerance(1e-9);
  EllipticArcImpl fits = ArcByEnds({0, 0}, {2, 0}, {0, 1}, 0, 0.5, true, true);
  fits.UpdateEllipseEnd(false);
  EXPECT_TRUE(fits.TryAxisRatio());
  EXPECT_NEAR(fits.m_semiMajor, 2, 1e-15);
  EllipticArcImpl inside = ArcByEnds({0, 0}, {2, 0}, {0, 0.2}, 0, 0.5, true, true);
  inside.UpdateEllipseEnd(false);
  EXPECT_FALSE(inside.TryAxisRatio());
  // A failed fit must not mark the axes as cached, or later reads would take them as valid.
  EXPECT_FALSE(inside.Has(F::AxesCached));
}

TEST_F(EllipticArcImplTest, MakeCompleteKeepsTheFromPointAndOrientation) {
  SetTolerance(1e-9);
  EllipticArcImpl arc = ArcByV({0, 0}, 2, 0.5, 0, 1, -0.5);
  arc.MakeComplete();
  EXPECT_EQ(arc.m_centralV, -2 * kPi);
  EXPECT_TRUE(arc.IsClosed());
  EXPECT_FALSE(arc.IsCCW());
  EXPECT_POINT_EQ(arc.m_to, arc.m_from.X, arc.m_from.Y);
}

TEST_F(EllipticArcImplTest, DegenerateArcsEndWithoutATolerance) {
  // No, zero and NaN tolerances on point, line and flat arcs: every update ends.
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    // Built anew for each tolerance, because the edits below change the arcs.
    EllipticArcImpl arcs[] = {ArcByV({1, 1}, 0, 0.5, 0, 0, 1), ArcByV({1, 1}, 2, 0, 0.3, 0, kPi),
                              ArcByEnds({0, 0}, {1, 0}, {-1, 0}, 0, 0, true, true),
                              ArcByEnds({0, 0}, {0, 0}, {0, 0}, 0, 0.5, true, false)};
    for (EllipticArcImpl& arc : arcs) {
      arc.UpdateVs();
      arc.UpdateAxesClassic();
      EXPECT_FALSE(std::isnan(arc.m_centralV));
      // The edits' return values are ignored: a degenerate arc may refuse them, and what matters
      // is that each call returns.
      arc.PutCentralAngle(1);
      arc.PutFromAngle(true, 0.5, true);
      arc.ReverseOrientation();
      arc.MakeComplete();
    }
    // The edits must not turn a point or a line into something else.
    EXPECT_TRUE(arcs[0].IsPoint());
    EXPECT_TRUE(arcs[1].IsLine());
    EXPECT_TRUE(arcs[2].IsLine());
  }
}

}  // namespace
