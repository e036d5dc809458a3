/*
 * Checks that cutting a cubic Bezier curve yields pieces that still lie on it, whether the cut is
 * given by parameter, by list, by halves, by greatest offset from the chord or by distance along
 * the curve. Most cuts are verified through ExpectTraces, which evaluates piece and parent with
 * the Bernstein reference, so the kernel's own evaluation is not the judge. The splits at a
 * distance are verified by length and flags instead. Inflections and one curvature are compared
 * with values that follow from the shapes' control points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

class BezierSubdivisionTest : public KernelTest {};

// The piece traces the parent between the parameters a and b.
void ExpectTraces(const BezierCurveImpl& piece, const BezierCurveImpl& parent, double a, double b) {
  // Four parameters determine a cubic, so agreement at five pins the whole piece, its
  // parametrization included. For the piece 0.5..1, v = 0.25 is compared with the parent at 0.625.
  for (double v : {0.0, 0.25, 0.5, 0.8, 1.0}) {
    SCOPED_TRACE(testing::Message() << a << ".." << b << " at " << v);
    const WKSPoint p = Bernstein(parent.m_controlPoints, a + v * (b - a));
    EXPECT_POINT_NEAR(Bernstein(piece.m_controlPoints, v), p.X, p.Y, 1e-12);
  }
}

}  // namespace

TEST_F(BezierSubdivisionTest, OneCutGivesThePiecesOfTheParent) {
  const BezierCurveImpl curve = SShape();
  for (double t : {0.1, 0.5, 0.73}) {
    BezierCurveImpl first, second;
    curve.SubDivide(t, true, first);
    curve.SubDivide(t, false, second);
    ExpectTraces(first, curve, 0, t);
    ExpectTraces(second, curve, t, 1);
    const WKSPoint m = curve.QueryPointAtU(t);
    EXPECT_POINT_NEAR(first.m_controlPoints[3], m.X, m.Y, 1e-14);
    EXPECT_POINT_NEAR(second.m_controlPoints[0], m.X, m.Y, 1e-14);
  }
  // The overload without an output replaces the curve itself; false keeps the part after the cut.
  BezierCurveImpl inPlace = curve;
  inPlace.SubDivide(0.5, false);
  ExpectTraces(inPlace, curve, 0.5, 1);

  // Cuts at the very ends hand back the curve with its caches.
  BezierCurveImpl cached = CShape();
  cached.Length(0, 1);
  cached.UpdateEnvelope();
  BezierCurveImpl copy;
  cached.SubDivide(1, true, copy);
  EXPECT_TRUE(SameBits(copy, cached));
  cached.SubDivide(0, false, copy);
  EXPECT_TRUE(SameBits(copy, cached));
}

TEST_F(BezierSubdivisionTest, SeveralCutsSkipParametersWithinTheSnapWidth) {
  SetTolerance(9e-6);  // the S shape's control polygon is 9 long: the snap width is 1e-6
  const BezierCurveImpl curve = SShape();
  // The 9 is the sum of |dx| + |dy| over the three legs, 2 + 4 + 3; the Euclidean length would be
  // about 6.8. Tolerance over this length gives the snap width, so a new shape or tolerance shifts
  // which cuts below are dropped.
  ASSERT_NEAR(curve.LengthControlPoints(0), 9, 1e-12);
  struct Case {
    std::vector<double> params;
    std::vector<double> used;
  } cases[] = {
      {{1e-12, 0.5, 0.5 + 1e-12}, {0.5}},
      {{0.5, 1 - 1e-12}, {0.5}},
      {{0.2, 0.4, 0.9}, {0.2, 0.4, 0.9}},
      {{1e-9}, {}},
      {{}, {}},
  };
  for (Case& k : cases) {
    BezierCurveImpl pieces[4];
    // SubDivide packs the parameters it used to the front of this array, so it gets a copy: in the
    // first case params[0] turns from 1e-12 into 0.5.
    std::vector<double> params = k.params;
    const int used = curve.SubDivide(static_cast<int>(params.size()), params.data(), pieces);
    ASSERT_EQ(used, static_cast<int>(k.used.size()));
    // With every cut dropped, the first piece is the whole curve, bit for bit.
    if (used == 0) {
      EXPECT_TRUE(SameBits(pieces[0], curve));
      continue;
    }
    double start = 0;
    for (int i = 0; i <= used; ++i) {
      const double end = i < used ? k.used[i] : 1;
      if (i < used) {
        EXPECT_EQ(params[i], k.used[i]);
      }
      ExpectTraces(pieces[i], curve, start, end);
      if (i > 0) {
        // Neighbours must share their joint exactly; the 1e-12 of ExpectTraces would let a tiny
        // gap pass.
        EXPECT_EQ(pieces[i].m_controlPoints[0].X, pieces[i - 1].m_controlPoints[3].X);
        EXPECT_EQ(pieces[i].m_controlPoints[0].Y, pieces[i - 1].m_controlPoints[3].Y);
      }
      start = end;
    }
  }
}

TEST_F(BezierSubdivisionTest, HalvesAndCutsAtTheGreatestOffsets) {
  BezierCurveImpl first, second;
  const WKSPoint two[2] = {{0, 0}, {4, 2}};
  BezierCurveImpl line;
  line.PutCoords(2, two);
  line.DivideHalves(first, second);
  EXPECT_TRUE(first.IsLine() && second.IsLine());
  EXPECT_POINT_NEAR(first.m_controlPoints[3], 2, 1, 1e-15);
  EXPECT_POINT_EQ(second.m_controlPoints[0], first.m_controlPoints[3].X, first.m_controlPoints[3].Y);

  const BezierCurveImpl s = SShape();
  BezierCurveImpl halfInPlace = s;
  // The source is also the first output, so its control points must not be overwritten before both
  // halves are computed.
  halfInPlace.DivideHalves(halfInPlace, second);
  ExpectTraces(halfInPlace, s, 0, 0.5);
  ExpectTraces(second, s, 0.5, 1);

  struct Case {
    const char* name;
    BezierCurveImpl curve;
    int pieces;
  } cases[] = {
      {"S", SShape(), 3},
      {"C", CShape(), 2},
      {"closed", Make({0, 0}, {0, 5}, {5, 5}, {0, 0}), 2},
      {"line", line, 1},
      {"point", Make({1, 1}, {1, 1}, {1, 1}, {1, 1}), 0},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.name);
    BezierCurveImpl pieces[3];
    // n pieces have n + 1 bounds, so three pieces fill all four entries.
    double params[4];
    const int n = k.curve.DivideAtMaxOffsets(pieces, params);
    ASSERT_EQ(n, k.pieces);
    if (n == 0) continue;
    EXPECT_EQ(params[0], 0);
    EXPECT_EQ(params[n], 1);
    for (int i = 0; i < n; ++i) ExpectTraces(pieces[i], k.curve, params[i], params[i + 1]);
  }
  BezierCurveImpl pieces[3];
  double params[4];
  const BezierCurveImpl closed = Make({0, 0}, {0, 5}, {5, 5}, {0, 0});
  closed.DivideAtMaxOffsets(pieces, params);
  // A closed curve has no chord direction to measure from, and the cut is exactly the middle. It
  // is not the point farthest from the closing point: the squared distance 225 u^2 (1 - u)^2 (1 +
  // u^2) is still growing at 0.5.
  EXPECT_EQ(params[1], 0.5);
  // Inside each piece of the S shape the distance from the chord peaks at a piece end.
  s.DivideAtMaxOffsets(pieces, params);
  // The chord lies on the x axis, so the offset is |y| and peaks where y' = 3 (1 - 8u + 9u^2) is
  // zero, at u = (4 -+ sqrt 7) / 9, about 0.150 and 0.738.
  for (int i = 1; i <= 2; ++i) EXPECT_NEAR(s.Derivative(params[i]).Y, 0, 1e-12);
}

TEST_F(BezierSubdivisionTest, InflectionsAtKnownParameters) {
  // The counts and positions must come out the same under each of these tolerances.
  for (double tolerance : {kNone, 0.0, 1e-9, 1e-4}) {
    SetTolerance(tolerance);
    SCOPED_TRACE(tolerance);
    double u[3];
    ASSERT_EQ(SShape().InflectionPoints(u), 1);
    // Here x = 3u runs uniformly, so the curvature changes sign with y'' = 54u - 24, which is zero
    // at 4/9.
    EXPECT_NEAR(u[0], 4.0 / 9, 1e-7);
    EXPECT_EQ(CShape().InflectionPoints(u), 0);
    EXPECT_EQ(Loop().InflectionPoints(u), 0);
    EXPECT_EQ(Parabola().InflectionPoints(u), 0);
    EXPECT_EQ(Make({1, 1}, {1, 1}, {1, 1}, {1, 1}).InflectionPoints(u), 0);
    const WKSPoint two[2] = {{0, 0}, {3, 1}};
    BezierCurveImpl line;
    line.PutCoords(2, two);
    EXPECT_EQ(line.InflectionPoints(u), 0);
    // An inflection at u = 1/2 with coincident control points at both ends.
    const BezierCurveImpl z = Make({0, 0}, {0, 0}, {3, 0}, {3, 0});
    EXPECT_EQ(z.InflectionPoints(u), 0);  // straight
    const BezierCurveImpl zz = Make({0, 0}, {2, 1}, {1, -1}, {3, 0});
    ASSERT_EQ(zz.InflectionPoints(u), 1);
    EXPECT_NEAR(zz.Inflection(u[0], nullptr, nullptr), 0, 1e-6);
  }
  // A piece without a sign change of its curvature has no inflection.
  EXPECT_TRUE(std::isnan(CShape().InflectionPointForSimpleCurve()));
}

TEST_F(BezierSubdivisionTest, CurvatureAtADistanceAndSplitsAtADistance) {
  const BezierCurveImpl parabola = Parabola();
  // The apex of y = x^2, where the slope is 0 and the curvature equals y'' = 2.
  EXPECT_NEAR(parabola.Curvature(0.5, true, nullptr, nullptr), 2, 1e-7);

  BezierCurveImpl curve = CShape();
  curve.m_flags |= BezierCurveImpl::FlagChordTangentFrom | BezierCurveImpl::FlagChordTangentTo;
  const double L = curve.Length(0, 1);
  BezierCurveImpl first, second;
  // With false the distance is a length along the curve; with true, as below, it is a fraction of
  // the whole, so 0.25 gives L / 4.
  curve.SplitAtDistance(2, false, first, second);
  EXPECT_NEAR(first.Length(0, 1), 2, 1e-9);
  EXPECT_NEAR(second.Length(0, 1), L - 2, 1e-9);
  EXPECT_TRUE(first.m_flags & BezierCurveImpl::FlagChordTangentFrom);
  // The first piece now ends at the cut, so the flag for the parent's end must not carry over to
  // it.
  EXPECT_FALSE(first.m_flags & BezierCurveImpl::FlagChordTangentTo);
  EXPECT_TRUE(second.m_flags & BezierCurveImpl::FlagChordTangentTo);
  BezierCurveImpl self = curve;
  self.SplitAtDistance(0.25, true, self, second);
  EXPECT_NEAR(self.Length(0, 1), L / 4, 1e-9);
}
