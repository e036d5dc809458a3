// The Bezier curve's measurement and point queries against independent answers: lengths and
// length ratios by adaptive Gauss-Kronrod, points and tangents at distances found by inverting
// that length, nearest points by dense sampling, curvature of the parabola's closed form, and
// the codes and error records of empty and point curves.
#include <gtest/gtest.h>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/Line.h"
#include "unit/geometry/segments/Held.h"
#include "vexa/platform/oleauto.h"

using KOVA::GetGlobals;
using KOVA::NumericConstants;
using KOVA::ThreadGlobals;

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;

namespace {

using P = vxtest::HeldPoint;
using L = vxtest::HeldLine;

// Outputs start from this value where a test wants to see them written: a comparison with NaN is
// false, so an output the call never touched fails its EXPECT_NEAR or EXPECT_LT instead of passing
// by accident.
const double c_NaN = std::nan("");

struct Curve4 {
  WKSPoint p[4];
};

WKSPoint At(const Curve4& c, double u) {
  const double s = 1 - u;
  const double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
  return {b0 * c.p[0].X + b1 * c.p[1].X + b2 * c.p[2].X + b3 * c.p[3].X,
          b0 * c.p[0].Y + b1 * c.p[1].Y + b2 * c.p[2].Y + b3 * c.p[3].Y};
}

// The derivative of At by u, term by term. The result is not normalised: its length is the speed
// that ReferenceLength integrates, and callers that want a direction divide by it. The four
// weights sum to 0, so moving the curve leaves the velocity unchanged.
WKSPoint Velocity(const Curve4& c, double u) {
  const double s = 1 - u;
  const double c0 = -3 * s * s, c1 = 3 * s * s - 6 * u * s, c2 = 6 * u * s - 3 * u * u, c3 = 3 * u * u;
  return {c0 * c.p[0].X + c1 * c.p[1].X + c2 * c.p[2].X + c3 * c.p[3].X,
          c0 * c.p[0].Y + c1 * c.p[1].Y + c2 * c.p[2].Y + c3 * c.p[3].Y};
}

// The arc length from 0 to u by adaptive Gauss-Kronrod, split at the given kinks of the speed.
double ReferenceLength(const Curve4& c, double u, const std::vector<double>& kinks = {}) {
  auto speed = [&c](double t) { return std::hypot(Velocity(c, t).X, Velocity(c, t).Y); };
  std::vector<double> knots{0};
  // A kink at or beyond u is dropped, so the intervals stay ascending and none is empty: for the
  // cusp, u = 0.1 and u = 0.3 integrate one piece, while u = 0.5 is split into 0 to 0.3 and 0.3 to
  // 0.5. Several kinks would have to be passed in ascending order.
  for (double k : kinks)
    if (k > 0 && k < u) knots.push_back(k);
  knots.push_back(u);
  double sum = 0;
  // The rule converges fast on smooth integrands only. At a cusp the speed falls to zero with a
  // corner, like |t|, so the corner has to sit on an interval's end and not inside it.
  for (size_t i = 0; i + 1 < knots.size(); ++i)
    sum += boost::math::quadrature::gauss_kronrod<double, 61>::integrate(speed, knots[i], knots[i + 1], 10, 1e-14);
  return sum;
}

// The parameter at a distance along the curve, by bisection on the reference length.
double ReferenceParameter(const Curve4& c, double distance) {
  // The length never decreases with u, so the wanted parameter stays between lo and hi. Sixty
  // halvings narrow the bracket to 2^-60, finer than a double resolves near 1. A distance of 0
  // converges to 0 and one past the full length to 1. No kinks are passed, so this suits smooth
  // curves.
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (ReferenceLength(c, mid) < distance ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The cusp at u = 0.3 of the value tests: the derivative vanishes there.
Curve4 CuspCurve() {
  // The derivative is 3(d0 s^2 + 2 d1 u s + d2 u^2), with d0, d1, d2 the steps between control
  // points. Setting it to zero at u and solving for the middle step gives d1, here about (-1.381,
  // -0.952). The division by 2us requires u strictly between 0 and 1. The curve starts at the
  // origin, so p1 equals d0.
  const double u = 0.3, s = 0.7;
  const WKSPoint d0{1, 1}, d2{1, -1};
  const WKSPoint d1{-(d0.X * s * s + d2.X * u * u) / (2 * u * s), -(d0.Y * s * s + d2.Y * u * u) / (2 * u * s)};
  const WKSPoint p1 = d0, p2{p1.X + d1.X, p1.Y + d1.Y};
  return {{{0, 0}, p1, p2, {p2.X + d2.X, p2.Y + d2.Y}}};
}

const Curve4 c_CShape{{{0, 0}, {1, 2}, {3, 2}, {4, 0}}};
// The x steps between control points are equal, so the curve bends the other way where y'' changes
// sign: -4(1 - u) + 5u = 0 gives u = 4/9.
const Curve4 c_SShape{{{0, 0}, {1, 1}, {2, -2}, {3, 0}}};  // inflection at u = 4/9
// y = x^2 on [-1, 1]; x = 2u - 1 runs uniformly.
const Curve4 c_Parabola{{{-1, 1}, {-1.0 / 3, -1.0 / 3}, {1.0 / 3, -1.0 / 3}, {1, 1}}};
// The control points are collinear but unevenly spaced, so the Bernstein parameter does not run
// with length: u = 0.2 gives x = 8.08, while a fifth of the length 50 is x = 10.
const Curve4 c_Straight{{{0, 0}, {10, 0}, {40, 0}, {50, 0}}};

// Owns one reference to a heap-allocated curve and gives it back in the destructor. Copying is
// deleted because a second holder would release the same reference again.
struct HeldCurve {
  BezierCurve* curve;
  explicit HeldCurve(const Curve4& c) : curve(new BezierCurve(static_cast<ISpatialReference*>(nullptr))) {
    curve->Value().PutCoords(4, c.p);
  }
  // Leaves the curve without coordinates, which is the empty curve of the error tests.
  HeldCurve() : curve(new BezierCurve(static_cast<ISpatialReference*>(nullptr))) {}
  HeldCurve(const HeldCurve&) = delete;
  HeldCurve& operator=(const HeldCurve&) = delete;
  ~HeldCurve() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
  // Gives the curve Z values at its two ends. The tests expect the values between them, and beyond
  // the ends on an extension, to run linearly with distance along the curve and not with the
  // Bernstein parameter.
  void GiveZ(double from, double to) const {
    curve->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
    curve->SetZs(from, to);
  }
};

// The result code is dropped on purpose of the NaN start values: if the query writes nothing, the
// distance to any expected point is NaN and the caller's check fails.
WKSPoint Coords(IPoint* p) {
  WKSPoint c{c_NaN, c_NaN};
  p->QueryCoords(&c.X, &c.Y);
  return c;
}

// A failed query leaves the flag false, so the geometry counts as not empty and a test that
// expects emptiness fails.
bool IsEmpty(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  g->get_IsEmpty(&empty);
  return empty != VARIANT_FALSE;
}

double Z(IPoint* p) {
  double z = c_NaN;
  p->get_Z(&z);
  return z;
}

double Dist(WKSPoint a, WKSPoint b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// A copy of the thread's error record that outlives the COM object it was read from. The present
// flag tells a missing record from one whose interface or source is blank.
struct Record {
  GUID iid = GUID_NULL;
  std::wstring source;
  bool present = false;
};

// GetErrorInfo hands over the thread's error object and clears it, so a record can be taken once;
// a second call finds none. The caller owns both the object and the source string, hence the
// Release and the SysFreeString.
Record TakeRecord() {
  Record r;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return r;
  r.present = true;
  BSTR source = nullptr;
  info->GetSource(&source);
  info->GetGUID(&r.iid);
  if (source) r.source = source;
  SysFreeString(source);
  info->Release();
  return r;
}

// The xy tolerance is state of the thread, shared by whatever runs on it. The fixture saves the
// value and its flag before a test, starts the test with no tolerance in force, and puts both back
// afterwards, so a test that sets one does not change the results of those after it.
class BezierCurveQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_globals = GetGlobals();
    m_saved = m_globals->xyTolerance;
    m_savedSet = m_globals->xyToleranceSet;
    NoTolerance();
  }
  void TearDown() override {
    m_globals->xyTolerance = m_saved;
    m_globals->xyToleranceSet = m_savedSet;
  }
  // Value and flag change together: the NaN goes with a cleared flag, a number with a set one.
  void NoTolerance() {
    m_globals->xyTolerance = NumericConstants::TheNaN;
    m_globals->xyToleranceSet = false;
  }
  void SetTolerance(double t) {
    m_globals->xyTolerance = t;
    m_globals->xyToleranceSet = true;
  }
  ThreadGlobals* m_globals = nullptr;
  double m_saved = 0;
  bool m_savedSet = false;
};

// ---- Lengths and length ratios ------------------------------------------------------------------

struct LengthCase {
  const char* name;
  Curve4 curve;
  // Parameters at which the speed is not smooth, handed to ReferenceLength as split points; empty
  // for smooth curves.
  std::vector<double> kinks;
  // A line curve runs along its chord by length, so its parameter is already the length ratio.
  bool line = false;
};

// Besides ordinary shapes the list holds the degenerate ones: a vanishing derivative inside the
// curve (the cusp), or at an end where an inner control point lies on it, collinear points, a very
// uneven parameter, and coordinates far from the origin.
std::vector<LengthCase> LengthCases() {
  return {
      {"C shape", c_CShape, {}},
      {"S shape", c_SShape, {}},
      {"loop", {{{0, 0}, {10, 10}, {-9, 10}, {1, 0}}}, {}},
      {"cusp", CuspCurve(), {0.3}},
      {"inner points on the ends", {{{0, 0}, {0, 0}, {5, 5}, {5, 5}}}, {}, true},
      {"inner point on the start", {{{0, 0}, {0, 0}, {3, 4}, {6, 0}}}, {}},
      {"inner points coincide", {{{0, 0}, {2, 3}, {2, 3}, {6, 0}}}, {}},
      {"straight", c_Straight, {}, true},
      {"bunched near the start", {{{0, 0}, {0.01, 0.01}, {0.02, 0}, {10, 3}}}, {}},
      {"large and far", {{{1e6, 2e6}, {1e6 + 3e4, 2e6 + 1e4}, {1e6 + 5e4, 2e6 - 2e4}, {1e6 + 9e4, 2e6}}}, {}},
  };
}

TEST_F(BezierCurveQueriesTest, LengthAndRatiosMatchGaussKronrod) {
  for (const LengthCase& c : LengthCases()) {
    HeldCurve curve(c.curve);
    const double reference = ReferenceLength(c.curve, 1, c.kinks);
    double length = c_NaN;
    ASSERT_EQ(curve->get_Length(&length), S_OK) << c.name;
    // The tolerance is relative because the sizes differ widely: the far curve spans 9e4 units,
    // where 1e-9 relative allows about 1e-4.
    EXPECT_NEAR(length, reference, 1e-9 * reference) << c.name;
    // The argument is a curve parameter and the result a share of the length, so the expected
    // value is the length up to u over the whole length. The two coincide for the cases marked as
    // lines.
    for (double u : {0.1, 0.3, 0.5, 0.9}) {
      double ratio = c_NaN;
      ASSERT_EQ(curve->ConvertDistanceMeasureToRatio(u, &ratio), S_OK) << c.name;
      EXPECT_NEAR(ratio, c.line ? u : ReferenceLength(c.curve, u, c.kinks) / reference, 1e-8) << c.name << " u " << u;
    }
  }
}

TEST_F(BezierCurveQueriesTest, RatioOfAMeasureIsNotTheParameterAndIsZeroOnACurveWithinTolerance) {
  // At u = 0.5 the curve is at about (1.26, 0.38), some 1.3 units along a length of about 10.4.
  // The ratio is therefore near 0.13, far from the parameter 0.5.
  HeldCurve bunched(Curve4{{{0, 0}, {0.01, 0.01}, {0.02, 0}, {10, 3}}});
  double ratio = c_NaN;
  ASSERT_EQ(bunched->ConvertDistanceMeasureToRatio(0.5, &ratio), S_OK);
  EXPECT_GT(std::fabs(ratio - 0.5), 0.1);
  HeldCurve tiny(Curve4{{{0, 0}, {1e-6, 1e-6}, {2e-6, 0}, {3e-6, 0}}});
  // The curve is about 3e-6 long, well under this tolerance, so it counts as having no length. The
  // call still succeeds and answers 0 instead of dividing by the length.
  SetTolerance(1e-3);
  ASSERT_EQ(tiny->ConvertDistanceMeasureToRatio(0.5, &ratio), S_OK);
  EXPECT_EQ(ratio, 0);
  EXPECT_EQ(tiny->ConvertDistanceMeasureToRatio(0.5, nullptr), E_POINTER);
}

// The curve's scope gives its tolerances back: none was in force before, none is after.
TEST_F(BezierCurveQueriesTest, QueriesLeaveTheThreadsToleranceAsTheyFoundIt) {
  HeldCurve curve(c_SShape);
  P out, in(1, 1);
  double value = 0;
  L line;
  // The calls share one curve and the same output variables, whose values are not examined here.
  // The flag is checked after each call, so the first one that leaves a tolerance in force shows
  // up at its own place in the list.
  const std::function<HRESULT()> calls[] = {
      [&] { return curve->get_Length(&value); },
      [&] { return curve->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, out.i()); },
      [&] { return curve->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, static_cast<ILine*>(line.line)); },
      [&] { return curve->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &value, nullptr,
                                                nullptr); },
      [&] { return curve->ConvertDistanceMeasureToRatio(0.5, &value); },
      [&] { return curve->QueryInflectionPoint(out.i()); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(), S_OK);
    EXPECT_FALSE(m_globals->xyToleranceSet);
  }
}

// ---- Points and tangents at distances -----------------------------------------------------------

TEST_F(BezierCurveQueriesTest, PointsAndTangentsAtRatiosAndDistancesLieWhereTheLengthSays) {
  for (const Curve4& c : {c_CShape, c_SShape, c_Parabola}) {
    HeldCurve curve(c);
    const double length = ReferenceLength(c, 1);
    for (double ratio : {0.0, 0.2, 0.5, 0.75, 1.0}) {
      // The expected place is found without the curve class: the ratio becomes a distance, the
      // distance a parameter by bisection, and At and Velocity give point and direction there.
      const double u = ReferenceParameter(c, ratio * length);
      const WKSPoint expected = At(c, u);
      const WKSPoint v = Velocity(c, u);
      const double speed = std::hypot(v.X, v.Y);
      // The same place is addressed twice, once as a share of the length and once as a distance,
      // and both must give the same point and tangent.
      for (bool asRatio : {true, false}) {
        const double d = asRatio ? ratio : ratio * length;
        P point;
        ASSERT_EQ(curve->QueryPoint(kovaNoExtension, d, asRatio, point.i()), S_OK);
        EXPECT_LT(Dist(Coords(point.i()), expected), 1e-8) << ratio;
        L tangent;
        ASSERT_EQ(curve->QueryTangent(kovaNoExtension, d, asRatio, 2, static_cast<ILine*>(tangent.line)), S_OK);
        WKSPoint a{}, b{};
        tangent->QueryWKSCoords(&a, &b);
        EXPECT_LT(Dist(a, expected), 1e-8) << ratio;
        // The requested tangent length is 2, so the line's end minus its start must be twice the
        // unit velocity, however fast the parameter runs at that point.
        EXPECT_NEAR(b.X - a.X, 2 * v.X / speed, 1e-7) << ratio;
        EXPECT_NEAR(b.Y - a.Y, 2 * v.Y / speed, 1e-7) << ratio;
      }
    }
  }
}

// Beyond the ends the point stays on the end, or follows the end's tangent when extended.
TEST_F(BezierCurveQueriesTest, PointsBeyondTheEndsFollowTheExtension) {
  const Curve4 c = c_CShape;
  HeldCurve curve(c);
  const double length = ReferenceLength(c, 1);
  // At its ends a cubic is tangent to the first and last control legs, provided these are not of
  // zero length. Here they are (1, 2) and (1, -2), both of length sqrt 5.
  const WKSPoint t0{c.p[1].X - c.p[0].X, c.p[1].Y - c.p[0].Y}, t1{c.p[3].X - c.p[2].X, c.p[3].Y - c.p[2].Y};
  const double n0 = std::hypot(t0.X, t0.Y), n1 = std::hypot(t1.X, t1.Y);
  // A negative distance lies before the start. Going 2 back along (1, 2) gives about (-0.894,
  // -1.789), and 3 past the end gives about (5.342, -2.683). An extension at the opposite end has
  // no effect, so the point stays on the near end.
  const struct {
    const char* name;
    kovaSegmentExtension extension;
    double distance;
    WKSPoint expected;
  } cases[] = {
      {"before, not extended", kovaNoExtension, -2, c.p[0]},
      {"before, extended at the end only", kovaExtendTangentAtTo, -2, c.p[0]},
      {"before, extended", kovaExtendTangentAtFrom, -2, {c.p[0].X - 2 * t0.X / n0, c.p[0].Y - 2 * t0.Y / n0}},
      {"after, not extended", kovaNoExtension, length + 3, c.p[3]},
      {"after, extended", kovaExtendTangentAtTo, length + 3, {c.p[3].X + 3 * t1.X / n1, c.p[3].Y + 3 * t1.Y / n1}},
      {"after, both extended", kovaExtendTangents, length + 3, {c.p[3].X + 3 * t1.X / n1, c.p[3].Y + 3 * t1.Y / n1}},
  };
  for (const auto& row : cases) {
    P point;
    ASSERT_EQ(curve->QueryPoint(row.extension, row.distance, VARIANT_FALSE, point.i()), S_OK) << row.name;
    EXPECT_LT(Dist(Coords(point.i()), row.expected), 1e-8) << row.name;
  }
}

TEST_F(BezierCurveQueriesTest, AttributesFollowTheDistanceOnPointsAndTangentEnds) {
  HeldCurve curve(c_Straight);  // length 50
  curve.GiveZ(0, 100);
  P point;
  ASSERT_EQ(curve->QueryPoint(kovaNoExtension, 10, VARIANT_FALSE, point.i()), S_OK);
  // Z rises by 100 over a length of 50, which is 2 per unit, so distance 10 carries 20.
  EXPECT_NEAR(Z(point.i()), 20, 1e-9);
  L tangent;
  // The tangent starts halfway, at distance 25 with Z 50, and is 10 long. Its far end continues
  // the same rate of 2 per unit to 70.
  ASSERT_EQ(curve->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 10, static_cast<ILine*>(tangent.line)), S_OK);
  double zFrom = c_NaN, zTo = c_NaN;
  ASSERT_EQ(tangent->QueryVertexAttributes(kovaAttrZ, &zFrom, &zTo), S_OK);
  EXPECT_NEAR(zFrom, 50, 1e-9);
  EXPECT_NEAR(zTo, 70, 1e-9);
}

// ---- Nearest points -----------------------------------------------------------------------------

struct Sampled {
  double distance;
  double u;
};

// Takes the nearest of 200001 evenly spaced parameters. The strict comparison keeps the first of
// equal distances. The parameter is known only to about half a step, 2.5e-6, which sets how
// closely the nearest point itself can be compared.
Sampled NearestBySampling(const Curve4& c, WKSPoint q) {
  const int n = 200000;
  Sampled best{INFINITY, 0};
  for (int i = 0; i <= n; ++i) {
    const double u = static_cast<double>(i) / n;
    const double d = Dist(At(c, u), q);
    if (d < best.distance) best = {d, u};
  }
  return best;
}

TEST_F(BezierCurveQueriesTest, NearestPointsMatchDenseSampling) {
  // The C shape's last query, (2, 1.5), lies on the curve at u = 0.5, which covers a distance of
  // zero. The other queries lie on both sides and near the ends, the loop and the cusp.
  const struct {
    const char* name;
    Curve4 curve;
    std::vector<WKSPoint> queries;
  } cases[] = {
      {"C shape", c_CShape, {{2, 3}, {2, 0}, {-1, -1}, {5, 0.5}, {0.5, 1.2}, {2, 1.5}}},
      {"S shape", c_SShape, {{1.5, 0}, {0, 1}, {3, -1}, {1, -2}, {2.5, 0.3}}},
      {"loop", {{{0, 0}, {10, 10}, {-9, 10}, {1, 0}}}, {{0.5, 5}, {0.4, 0.1}, {5, 5}, {-3, 8}}},
      {"cusp", CuspCurve(), {{1, 1}, {0, 2}, {2, 0}}},
  };
  for (const auto& c : cases) {
    HeldCurve curve(c.curve);
    const double length = ReferenceLength(c.curve, 1, c.name == std::string("cusp") ? std::vector<double>{0.3}
                                                                                      : std::vector<double>{});
    for (const WKSPoint& q : c.queries) {
      const Sampled s = NearestBySampling(c.curve, q);
      P in(q.X, q.Y), nearest, other;
      double along = c_NaN, from = c_NaN;
      VARIANT_BOOL right = VARIANT_FALSE;
      ASSERT_EQ(curve->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, nearest.i(), &along, &from,
                                             &right),
                S_OK)
          << c.name;
      const WKSPoint n = Coords(nearest.i());
      // Near a minimum the distance changes with the square of the parameter's error, so the
      // sampled distance is good to 1e-7. The point and its distance along the curve change in
      // proportion to that error and get 1e-4 below.
      EXPECT_NEAR(from, s.distance, 1e-7) << c.name << " " << q.X << "," << q.Y;
      EXPECT_NEAR(Dist(n, q), from, 1e-10) << c.name;
      EXPECT_LT(Dist(n, At(c.curve, s.u)), 1e-4) << c.name << " " << q.X << "," << q.Y;
      EXPECT_NEAR(along, ReferenceLength(c.curve, s.u, c.name == std::string("cusp") ? std::vector<double>{0.3}
                                                                                      : std::vector<double>{}),
                  1e-4)
          << c.name;
      // Right of travel: the query point lies clockwise from the direction of the curve.
      const WKSPoint v = Velocity(c.curve, s.u);
      // Positive means the query lies to the left of travel. For the C shape and query (2, 3) the
      // nearest point is (2, 1.5) and the velocity (4.5, 0), so the cross product is 4.5 * 1.5 =
      // 6.75 and the right-side flag must be false. A query on the curve has no side, hence the
      // distance condition below.
      const double cross = v.X * (q.Y - n.Y) - v.Y * (q.X - n.X);
      // At a cusp the curve has no direction to tell the side by.
      if (from > 1e-6 && std::hypot(v.X, v.Y) > 1e-2) {
        EXPECT_EQ(right != VARIANT_FALSE, cross < 0) << c.name << " " << q.X << "," << q.Y;
      }
      double ratio = c_NaN;
      // The outputs not asked for may be null. The answer as a ratio must equal the earlier
      // distance divided by the whole length.
      ASSERT_EQ(curve->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_TRUE, nullptr, &ratio, nullptr,
                                             nullptr),
                S_OK);
      EXPECT_NEAR(ratio, along / length, 1e-9) << c.name;
      // The proximity operator's query must land on the same point as QueryPointAndDistance, to
      // rounding.
      ASSERT_EQ(curve->QueryNearestPoint(in.i(), kovaNoExtension, other.i()), S_OK) << c.name;
      EXPECT_LT(Dist(Coords(other.i()), n), 1e-12) << c.name;
    }
  }
}

TEST_F(BezierCurveQueriesTest, NearestPointsBeyondTheEndsFollowTheExtension) {
  HeldCurve curve(c_Straight);
  curve.GiveZ(0, 100);
  // The distance along the curve is signed and may pass the length on an extension: -5 before the
  // start carries Z = -5 * 2 = -10, and 60 on a length of 50 carries 120. An extension at the end
  // alone does not help a query before the start, which stays at distance 0.
  const struct {
    kovaSegmentExtension extension;
    WKSPoint query;
    WKSPoint nearest;
    double along;
    double z;
  } cases[] = {
      {kovaNoExtension, {-5, 1}, {0, 0}, 0, 0},
      {kovaExtendTangentAtFrom, {-5, 1}, {-5, 0}, -5, -10},
      {kovaExtendTangentAtTo, {-5, 1}, {0, 0}, 0, 0},
      {kovaNoExtension, {60, -2}, {50, 0}, 50, 100},
      {kovaExtendTangents, {60, -2}, {60, 0}, 60, 120},
  };
  for (const auto& row : cases) {
    P in(row.query.X, row.query.Y), nearest;
    double along = c_NaN;
    ASSERT_EQ(curve->QueryPointAndDistance(row.extension, in.i(), VARIANT_FALSE, nearest.i(), &along, nullptr,
                                           nullptr),
              S_OK);
    EXPECT_LT(Dist(Coords(nearest.i()), row.nearest), 1e-9) << row.extension << " " << row.query.X;
    EXPECT_NEAR(along, row.along, 1e-9) << row.extension << " " << row.query.X;
    EXPECT_NEAR(Z(nearest.i()), row.z, 1e-9) << row.extension << " " << row.query.X;
  }
}

// ---- Curvature and inflections ------------------------------------------------------------------

TEST_F(BezierCurveQueriesTest, CurvatureOfTheParabolaIsItsClosedForm) {
  HeldCurve curve(c_Parabola);
  for (double x : {-0.9, -0.5, 0.0, 0.3, 0.8}) {
    // Since x = 2u - 1, the parameter follows from x directly. QueryCurvature takes a distance, so
    // the parameter is turned into the length from the start, at x = -1, before the call.
    const double u = (x + 1) / 2;
    const double distance = ReferenceLength(c_Parabola, u);
    double k = c_NaN;
    ASSERT_EQ(curve->QueryCurvature(distance, VARIANT_FALSE, &k, nullptr), S_OK);
    // For y = x^2 the curvature is 2 / (1 + 4x^2)^1.5, which is 2 at the vertex. It is positive
    // because the curve turns counter-clockwise towards growing x. The null normal output is
    // accepted.
    EXPECT_NEAR(k, 2 / std::pow(1 + 4 * x * x, 1.5), 1e-8) << x;
  }
}

// The unit normal points towards the centre of curvature, to the left on a straight curve.
TEST_F(BezierCurveQueriesTest, UnitNormalsPointToTheCentreOfCurvature) {
  const struct {
    const char* name;
    Curve4 curve;
    double ratio;
    int sign;  // of the curvature; 0 for flat
  } cases[] = {
      {"straight", c_Straight, 0.3, 0},
      {"C shape turns clockwise", c_CShape, 0.5, -1},
      {"S shape before its inflection", c_SShape, 0.2, -1},
      {"S shape after its inflection", c_SShape, 0.8, 1},
      {"parabola turns counter-clockwise", c_Parabola, 0.5, 1},
  };
  for (const auto& c : cases) {
    HeldCurve curve(c.curve);
    double k = c_NaN;
    L normal;
    ASSERT_EQ(curve->QueryCurvature(c.ratio, VARIANT_TRUE, &k, static_cast<ILine*>(normal.line)), S_OK) << c.name;
    // A straight curve must give exactly 0. A sign test alone would accept rounding noise of
    // either sign.
    if (c.sign == 0)
      EXPECT_EQ(k, 0) << c.name;
    else
      EXPECT_EQ(k > 0 ? 1 : -1, c.sign) << c.name;
    WKSPoint a{}, b{};
    normal->QueryWKSCoords(&a, &b);
    P on;
    curve->QueryPoint(kovaNoExtension, c.ratio, VARIANT_TRUE, on.i());
    // The normal starts on the curve at the queried place and is one unit long, whatever the size
    // of the curvature.
    EXPECT_LT(Dist(a, Coords(on.i())), 1e-9) << c.name;
    EXPECT_NEAR(Dist(a, b), 1, 1e-12) << c.name;
    const double u = ReferenceParameter(c.curve, c.ratio * ReferenceLength(c.curve, 1));
    const WKSPoint v = Velocity(c.curve, u);
    // Positive when the normal's end lies left of travel. A counter-clockwise bend has its centre
    // on the left and a clockwise one on the right; the flat case takes the left by convention, so
    // zero is grouped with the positive sign.
    const double left = v.X * (b.Y - a.Y) - v.Y * (b.X - a.X);
    EXPECT_EQ(left > 0, c.sign >= 0) << c.name;
  }
}

TEST_F(BezierCurveQueriesTest, InflectionPointOfAnSShapeCarriesItsAttributes) {
  HeldCurve s(c_SShape);
  s.GiveZ(0, 10);
  P point(7, 7);
  ASSERT_EQ(s->QueryInflectionPoint(point.i()), S_OK);
  EXPECT_LT(Dist(Coords(point.i()), At(c_SShape, 4.0 / 9)), 1e-8);
  // The Z at the inflection follows the share of the length up to it and not the parameter, which
  // would give 10 * 4/9.
  EXPECT_NEAR(Z(point.i()), 10 * ReferenceLength(c_SShape, 4.0 / 9) / ReferenceLength(c_SShape, 1), 1e-8);
  HeldCurve c(c_CShape);
  // The point starts with coordinates, so finding it empty shows that the query cleared it. A
  // curve without an inflection is still a success.
  P none(7, 7);
  ASSERT_EQ(c->QueryInflectionPoint(none.i()), S_OK);
  EXPECT_TRUE(IsEmpty(static_cast<IGeometry*>(none.i())));
}

// ---- Empty and point curves, errors -------------------------------------------------------------

struct ErrorCase {
  const char* name;
  HRESULT expected;
  const IID* iid;  // null: no record
  std::function<HRESULT(BezierCurve*, IPoint*, IPoint*, ILine*, double*)> call;
};

void RunErrorCases(BezierCurve* curve, const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    // The outputs are fresh and not empty for each case. A lambda that finds them empty therefore
    // sees the work of its own call and nothing left over from the case before.
    P in(1, 2), out(5, 5);
    L line(0, 0, 1, 1);
    double value = 0;
    // Clears any older record on the thread, so that what TakeRecord reads afterwards cannot stem
    // from an earlier case.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(curve, in.i(), out.i(), static_cast<ILine*>(line.line), &value), c.expected) << c.name;
    const Record r = TakeRecord();
    if (!c.iid) {
      EXPECT_FALSE(r.present) << c.name;
      // A null iid means that no record is expected. Leaving here also keeps the comparison below
      // from dereferencing it.
      continue;
    }
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid)) << c.name;
    // The quotation marks are part of the source string.
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"") << c.name;
  }
}

TEST_F(BezierCurveQueriesTest, AnEmptyCurveFailsEveryQueryWithItsRecord) {
  // The interface in the record varies with the method: ICurve for points, tangents and curvature,
  // IBezierCurve for the length and the distance queries, and others for proximity and ratio.
  HeldCurve empty;
  using B = BezierCurve;
  RunErrorCases(
      empty.curve,
      {
          {"get_Length", VX_E_EMPTY, &IID_IBezierCurve, [](B* b, IPoint*, IPoint*, ILine*, double* v) {
             const HRESULT hr = b->get_Length(v);
             return std::isnan(*v) ? hr : E_UNEXPECTED;
           }},
          {"QueryPoint", VX_E_EMPTY, &IID_ICurve,
           [](B* b, IPoint*, IPoint* o, ILine*, double*) {
             const HRESULT hr = b->QueryPoint(kovaNoExtension, 0, VARIANT_TRUE, o);
             return IsEmpty(static_cast<IGeometry*>(o)) ? hr : E_UNEXPECTED;
           }},
          {"QueryTangent", VX_E_EMPTY, &IID_ICurve,
           [](B* b, IPoint*, IPoint*, ILine* l, double*) {
             const HRESULT hr = b->QueryTangent(kovaNoExtension, 0, VARIANT_TRUE, 1, l);
             return IsEmpty(static_cast<IGeometry*>(l)) ? hr : E_UNEXPECTED;
           }},
          {"QueryCurvature", VX_E_EMPTY, &IID_ICurve,
           [](B* b, IPoint*, IPoint*, ILine* l, double* v) { return b->QueryCurvature(0, VARIANT_TRUE, v, l); }},
          {"QueryPointAndDistance", VX_E_EMPTY, &IID_IBezierCurve,
           [](B* b, IPoint* i, IPoint* o, ILine*, double* v) {
             double from = 0;
             // Starts true so that the check shows the failing call resetting it, along with
             // setting both distances to NaN and emptying the point.
             VARIANT_BOOL right = VARIANT_TRUE;
             const HRESULT hr = b->QueryPointAndDistance(kovaNoExtension, i, VARIANT_FALSE, o, v, &from, &right);
             return std::isnan(*v) && std::isnan(from) && !right && IsEmpty(static_cast<IGeometry*>(o))
                        ? hr
                        : E_UNEXPECTED;
           }},
          {"QueryPointAndDistance, embedded extension", VX_E_BAD_VALUE, &IID_IBezierCurve,
           [](B* b, IPoint* i, IPoint* o, ILine*, double* v) {
             // An embedded extension is refused with its own code even though the curve is empty
             // too. The outputs stay as they were: the value at its initial 0 and the point with
             // its coordinates.
             const HRESULT hr = b->QueryPointAndDistance(kovaExtendEmbeddedAtTo, i, VARIANT_FALSE, o, v, nullptr,
                                                         nullptr);
             return *v == 0 && !IsEmpty(static_cast<IGeometry*>(o)) ? hr : E_UNEXPECTED;
           }},
          {"QueryNearestPoint", VX_E_EMPTY, &IID_IProximityOperator,
           [](B* b, IPoint* i, IPoint* o, ILine*, double*) { return b->QueryNearestPoint(i, kovaNoExtension, o); }},
          {"ConvertDistanceMeasureToRatio", VX_E_EMPTY, &IID_ISegment,
           [](B* b, IPoint*, IPoint*, ILine*, double* v) { return b->ConvertDistanceMeasureToRatio(0.5, v); }},
          {"QueryInflectionPoint", S_OK, nullptr,
           [](B* b, IPoint*, IPoint* o, ILine*, double*) {
             const HRESULT hr = b->QueryInflectionPoint(o);
             return IsEmpty(static_cast<IGeometry*>(o)) ? hr : E_UNEXPECTED;
           }},
          {"QueryPointsAndDistances", VX_E_EMPTY, &IID_IBezierCurve,
           [](B* b, IPoint* i, IPoint*, ILine*, double* v) {
             // A non-null placeholder that is never dereferenced. Finding null afterwards proves
             // that the method cleared the enumerator on failure.
             IEnumPointAndDistance* points = reinterpret_cast<IEnumPointAndDistance*>(b);
             const HRESULT hr = b->QueryPointsAndDistances(kovaNoExtension, 1, i, VARIANT_FALSE, v, &points);
             return std::isnan(*v) && !points ? hr : E_UNEXPECTED;
           }},
      });
}

TEST_F(BezierCurveQueriesTest, APointCurveAnswersAtItsPointOrRefuses) {
  // With four equal control points the curve is not empty but has length 0 and no direction. It
  // can answer for its own point, while whatever needs a tangent is refused.
  const WKSPoint p{3, 4};
  HeldCurve point(Curve4{{p, p, p, p}});
  using B = BezierCurve;
  RunErrorCases(
      point.curve,
      {
          {"get_Length", S_OK, nullptr, [](B* b, IPoint*, IPoint*, ILine*, double* v) {
             const HRESULT hr = b->get_Length(v);
             return *v == 0 ? hr : E_UNEXPECTED;
           }},
          {"QueryPoint at distance 0", S_OK, nullptr,
           [p](B* b, IPoint*, IPoint* o, ILine*, double*) {
             const HRESULT hr = b->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, o);
             return Dist(Coords(o), p) == 0 ? hr : E_UNEXPECTED;
           }},
          {"QueryPoint at a ratio", S_OK, nullptr,
           [p](B* b, IPoint*, IPoint* o, ILine*, double*) {
             // A ratio of a zero length is distance 0 whatever its value, so 0.7 gives the point,
             // while distance 2 in the next case has no place to lie.
             const HRESULT hr = b->QueryPoint(kovaNoExtension, 0.7, VARIANT_TRUE, o);
             return Dist(Coords(o), p) == 0 ? hr : E_UNEXPECTED;
           }},
          {"QueryPoint at distance 2", VX_S_NO_POINT, &IID_ICurve,
           [](B* b, IPoint*, IPoint* o, ILine*, double*) {
             const HRESULT hr = b->QueryPoint(kovaNoExtension, 2, VARIANT_FALSE, o);
             return IsEmpty(static_cast<IGeometry*>(o)) ? hr : E_UNEXPECTED;
           }},
          {"QueryTangent", VX_E_ZERO_LENGTH, &IID_ICurve,
           [](B* b, IPoint*, IPoint*, ILine* l, double*) {
             const HRESULT hr = b->QueryTangent(kovaNoExtension, 0, VARIANT_TRUE, 1, l);
             return IsEmpty(static_cast<IGeometry*>(l)) ? hr : E_UNEXPECTED;
           }},
          // Flat, and a point has no normal.
          {"QueryCurvature", VX_E_ZERO_LENGTH, &IID_ICurve,
           [](B* b, IPoint*, IPoint*, ILine* l, double* v) {
             const HRESULT hr = b->QueryCurvature(0, VARIANT_TRUE, v, l);
             return *v == 0 && IsEmpty(static_cast<IGeometry*>(l)) ? hr : E_UNEXPECTED;
           }},
          {"QueryPointAndDistance", S_OK, nullptr,
           [p](B* b, IPoint* i, IPoint* o, ILine*, double* v) {
             double from = 0;
             VARIANT_BOOL right = VARIANT_TRUE;
             // The query (1, 2) is sqrt 8, about 2.83, from (3, 4). The ratio is 0 with no
             // division by the zero length, and the side is false because there is no direction of
             // travel.
             const HRESULT hr = b->QueryPointAndDistance(kovaNoExtension, i, VARIANT_TRUE, o, v, &from, &right);
             return *v == 0 && std::fabs(from - Dist({1, 2}, p)) < 1e-15 && !right && Dist(Coords(o), p) == 0
                        ? hr
                        : E_UNEXPECTED;
           }},
          {"QueryPointAndDistance, tangent extension", VX_S_NO_POINT, &IID_ICurve,
           [](B* b, IPoint* i, IPoint* o, ILine*, double* v) {
             // Extending along a tangent needs a direction. Without one the point comes back empty
             // and a record is left, although the same query with no extension succeeds.
             const HRESULT hr = b->QueryPointAndDistance(kovaExtendTangentAtFrom, i, VARIANT_TRUE, o, v, nullptr,
                                                         nullptr);
             return IsEmpty(static_cast<IGeometry*>(o)) ? hr : E_UNEXPECTED;
           }},
          {"QueryInflectionPoint", S_OK, nullptr,
           [](B* b, IPoint*, IPoint* o, ILine*, double*) {
             const HRESULT hr = b->QueryInflectionPoint(o);
             return IsEmpty(static_cast<IGeometry*>(o)) ? hr : E_UNEXPECTED;
           }},
      });
}

// The nearest point of a point curve is its start, with the start's attributes.
TEST_F(BezierCurveQueriesTest, ThePointOfAPointCurveCarriesTheStartsAttributes) {
  const WKSPoint p{3, 4};
  HeldCurve point(Curve4{{p, p, p, p}});
  // Both ends share one place but carry different values. The nearest point must take the start's
  // 5 and not the end's 9 or a mean of the two.
  point.GiveZ(5, 9);
  P in(0, 0), nearest;
  // Starts at 1 so that the expected 0 must have been written by the call.
  double along = 1;
  ASSERT_EQ(point->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, nearest.i(), &along, nullptr,
                                         nullptr),
            S_OK);
  EXPECT_EQ(along, 0);
  EXPECT_EQ(Dist(Coords(nearest.i()), p), 0);
  EXPECT_EQ(Z(nearest.i()), 5);
}

TEST_F(BezierCurveQueriesTest, NullPointersAreRefusedWithoutARecord) {
  // The curve is valid and not empty, so the refusal can come only from the null argument. These
  // codes leave no error record, unlike the failures of an empty curve.
  HeldCurve curve(c_SShape);
  using B = BezierCurve;
  RunErrorCases(
      curve.curve,
      {
          {"get_Length", E_POINTER, nullptr, [](B* b, IPoint*, IPoint*, ILine*, double*) { return b->get_Length(nullptr); }},
          {"QueryPoint", E_POINTER, nullptr,
           [](B* b, IPoint*, IPoint*, ILine*, double*) { return b->QueryPoint(kovaNoExtension, 0, 0, nullptr); }},
          {"QueryTangent", E_POINTER, nullptr,
           [](B* b, IPoint*, IPoint*, ILine*, double*) { return b->QueryTangent(kovaNoExtension, 0, 0, 1, nullptr); }},
          {"QueryCurvature", E_POINTER, nullptr,
           [](B* b, IPoint*, IPoint*, ILine* l, double*) { return b->QueryCurvature(0, 0, nullptr, l); }},
          {"QueryPointAndDistance", E_POINTER, nullptr,
           [](B* b, IPoint*, IPoint* o, ILine*, double* v) {
             // One variable serves both distance outputs, as their values are not examined; the
             // null query point is what the call must refuse.
             return b->QueryPointAndDistance(kovaNoExtension, nullptr, 0, o, v, v, nullptr);
           }},
          {"QueryNearestPoint, no query", E_POINTER, nullptr,
           [](B* b, IPoint*, IPoint* o, ILine*, double*) { return b->QueryNearestPoint(nullptr, kovaNoExtension, o); }},
          {"QueryNearestPoint, no output", E_POINTER, nullptr,
           [](B* b, IPoint* i, IPoint*, ILine*, double*) { return b->QueryNearestPoint(i, kovaNoExtension, nullptr); }},
          {"QueryInflectionPoint", E_POINTER, nullptr,
           [](B* b, IPoint*, IPoint*, ILine*, double*) { return b->QueryInflectionPoint(nullptr); }},
      });
}

}  // namespace
