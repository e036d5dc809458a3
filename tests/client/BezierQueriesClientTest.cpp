// The Bezier curve's measurement and point queries as a client meets them: lengths against
// adaptive Gauss-Kronrod, nearest points against dense sampling, the parabola's curvature, what
// empty and point curves answer on each interface, with the records a client reads back.
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Checks a Bezier curve through its COM interfaces against answers worked out apart from it. The
// fixture builds points and curves and reads results back, while the free functions below evaluate
// position, speed and length straight from the four control points. The refusal tests run tables
// of calls: outputs start with stale values, the call runs, its error record is taken, and then
// the outputs are inspected. The numeric tests hand the same control points to the curve and to
// the reference functions, then compare within a tolerance.
class BezierQueriesClient : public VexaClient {
 protected:
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
  // Takes exactly four points: a fifth would be written past p, and fewer would leave control
  // points uninitialised. The check is an EXPECT because gtest's ASSERT macros return without a
  // value and cannot be used in a function that returns one.
  ComPtr<ISegment> CurveOf(std::initializer_list<WKSPoint> points) {
    WKSPoint p[4];
    std::copy(points.begin(), points.end(), p);
    ComPtr<IBezierCurve2> curve = New<IBezierCurve2>(CLSID_BezierCurve);
    EXPECT_EQ(curve->PutWKSCoords(p), S_OK);
    return As<ISegment>(curve);
  }
  // Starts from NaN, so if the query writes nothing, a later EXPECT_NEAR fails instead of
  // comparing with a plausible zero.
  static WKSPoint Coords(IPoint* p) {
    WKSPoint c{std::nan(""), std::nan("")};
    p->QueryCoords(&c.X, &c.Y);
    return c;
  }
  // Starts from not empty, so a query that writes nothing fails the checks that expect an emptied
  // geometry.
  static bool IsEmpty(IGeometry* g) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    g->get_IsEmpty(&empty);
    return empty != VARIANT_FALSE;
  }
};

TEST_F(BezierQueriesClient, AnEmptyCurveNamesTheInterfaceOfEachQuery) {
  ComPtr<ISegment> empty = New<ISegment>(CLSID_BezierCurve);
  ASSERT_TRUE(empty);
  ComPtr<IPoint> in = NewPoint(1, 2), out = NewPoint(3, 4);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  double value = 0;
  // The lambdas capture the locals above by reference, so all cases share out, line and value, and
  // each outputs check must run before the next case's call.
  struct {
    const char* name;
    HRESULT expected;
    const IID* iid;
    std::function<HRESULT()> call;
    std::function<bool()> outputs;
  } const cases[] = {
      {"get_Length", VX_E_EMPTY, &IID_IBezierCurve, [&] { return empty->get_Length(&value); },
       [&] { return std::isnan(value); }},
      {"QueryPoint", VX_E_EMPTY, &IID_ICurve,
       [&] { return empty->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, out.Get()); },
       [&] { return IsEmpty(out.Get()); }},
      {"QueryTangent", VX_E_EMPTY, &IID_ICurve,
       [&] { return empty->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1, line.Get()); },
       [&] { return IsEmpty(line.Get()); }},
      {"QueryCurvature", VX_E_EMPTY, &IID_ICurve,
       [&] { return empty->QueryCurvature(0.5, VARIANT_TRUE, &value, nullptr); },
       [&] { return std::isnan(value); }},
      {"QueryPointAndDistance", VX_E_EMPTY, &IID_IBezierCurve,
       [&] {
         // The two trailing nulls are accepted as outputs not wanted: the expected answer is still
         // the empty curve's code, not E_POINTER.
         return empty->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_FALSE, out.Get(), &value, nullptr,
                                             nullptr);
       },
       [&] { return std::isnan(value) && IsEmpty(out.Get()); }},
      // Refused before the curve is looked at, even when it is empty.
      {"QueryPointAndDistance, embedded extension", VX_E_BAD_VALUE, &IID_IBezierCurve,
       [&] {
         // The marker 7 shows that a bad extension leaves the output untouched, whereas the
         // empty-curve refusals overwrite it with NaN.
         value = 7;
         return empty->QueryPointAndDistance(kovaExtendEmbeddedAtFrom, in.Get(), VARIANT_FALSE, nullptr, &value,
                                             nullptr, nullptr);
       },
       [&] { return value == 7; }},
      {"QueryNearestPoint", VX_E_EMPTY, &IID_IProximityOperator,
       [&] { return As<IProximityOperator>(empty)->QueryNearestPoint(in.Get(), kovaNoExtension, out.Get()); },
       [&] { return IsEmpty(out.Get()); }},
      {"ConvertDistanceMeasureToRatio", VX_E_EMPTY, &IID_ISegment,
       [&] { return empty->ConvertDistanceMeasureToRatio(0.5, &value); }, [&] { return std::isnan(value); }},
      {"QueryPointsAndDistances", VX_E_EMPTY, &IID_IBezierCurve,
       [&] {
         // An enumerator handed out along with a refusal is turned into E_UNEXPECTED, so the
         // comparison of codes in the loop fails.
         IEnumPointAndDistance* points = nullptr;
         HRESULT hr =
             As<ICurve3>(empty)->QueryPointsAndDistances(kovaNoExtension, 1, in.Get(), VARIANT_FALSE, &value, &points);
         return points ? E_UNEXPECTED : hr;
       },
       [&] { return std::isnan(value); }},
  };
  for (const auto& c : cases) {
    // Gives the shared point coordinates again, since an earlier case may have emptied it; finding
    // it empty afterwards then shows that this call did it.
    out->PutCoords(3, 4);
    TakeErrorText();
    EXPECT_EQ(c.call(), c.expected) << c.name;
    // Taken straight after the call, before outputs() makes COM calls of its own that could
    // replace the thread's error record.
    ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(r.iid, *c.iid)) << c.name;
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"") << c.name;
    EXPECT_FALSE(r.description.empty()) << c.name;
    EXPECT_TRUE(c.outputs()) << c.name;
  }
}

TEST_F(BezierQueriesClient, AnEmptyCurveHasNoInflectionPoint) {
  ComPtr<IBezierCurve2> empty = New<IBezierCurve2>(CLSID_BezierCurve);
  ASSERT_TRUE(empty);
  ComPtr<IPoint> out = NewPoint(3, 4);
  // Unlike the queries in the table above, this one succeeds on an empty curve and reports that
  // there is no inflection by emptying the point.
  EXPECT_EQ(empty->QueryInflectionPoint(out.Get()), S_OK);
  EXPECT_TRUE(IsEmpty(out.Get()));
  EXPECT_EQ(empty->QueryInflectionPoint(nullptr), E_POINTER);
}

// Position at parameter u as the weighted sum of the control points. At u = 0.25 the weights are
// 27/64, 27/64, 9/64 and 1/64, which puts the S shape at (0.75, 0.140625).
WKSPoint Bernstein(const WKSPoint* P, double u) {
  const double s = 1 - u;
  const double b[4] = {s * s * s, 3 * u * s * s, 3 * u * u * s, u * u * u};
  WKSPoint r{0, 0};
  for (int i = 0; i < 4; ++i) r = {r.X + b[i] * P[i].X, r.Y + b[i] * P[i].Y};
  return r;
}

// Length of the derivative with respect to u. The weights are the derivatives of those in
// Bernstein and sum to zero, so moving the whole curve changes nothing. At u = 0 they are -3, 3,
// 0, 0, so the speed is zero when the first two control points coincide.
double Speed(const WKSPoint* P, double u) {
  const double s = 1 - u;
  const double c[4] = {-3 * s * s, 3 * s * s - 6 * u * s, 6 * u * s - 3 * u * u, 3 * u * u};
  WKSPoint r{0, 0};
  for (int i = 0; i < 4; ++i) r = {r.X + c[i] * P[i].X, r.Y + c[i] * P[i].Y};
  return std::hypot(r.X, r.Y);
}

// Arc length from parameter 0 to u, not to a distance or ratio. Speed is the root of a polynomial,
// so the integral is found numerically, halving intervals up to 10 deep towards a relative error
// of 1e-14, well below the tolerances used in the tests.
double ReferenceLength(const WKSPoint* P, double u) {
  return boost::math::quadrature::gauss_kronrod<double, 61>::integrate([P](double t) { return Speed(P, t); }, 0.0,
                                                                        u, 10, 1e-14);
}

TEST_F(BezierQueriesClient, LengthsPointsAndNearestPointsMatchIndependentAnswers) {
  const struct {
    const char* name;
    WKSPoint p[4];
    WKSPoint query;
  } cases[] = {
      {"C shape", {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {2, 3}},
      {"S shape", {{0, 0}, {1, 1}, {2, -2}, {3, 0}}, {1, -2}},
      {"loop", {{0, 0}, {10, 10}, {-9, 10}, {1, 0}}, {0.5, 5}},
      {"inner point on the start", {{0, 0}, {0, 0}, {3, 4}, {6, 0}}, {4, 3}},
  };
  for (const auto& c : cases) {
    ComPtr<ISegment> curve = CurveOf({c.p[0], c.p[1], c.p[2], c.p[3]});
    const double reference = ReferenceLength(c.p, 1);
    double length = 0;
    ASSERT_EQ(curve->get_Length(&length), S_OK) << c.name;
    EXPECT_NEAR(length, reference, 1e-9 * reference) << c.name;
    double ratio = 0;
    // The input here is a curve parameter and the result a share of the length; the two differ
    // because speed varies along the curve.
    ASSERT_EQ(curve->ConvertDistanceMeasureToRatio(0.25, &ratio), S_OK) << c.name;
    EXPECT_NEAR(ratio, ReferenceLength(c.p, 0.25) / reference, 1e-8) << c.name;
    // The point at the parameter's length ratio is the point at that parameter.
    ComPtr<IPoint> at = New<IPoint>(CLSID_Point);
    ASSERT_EQ(curve->QueryPoint(kovaNoExtension, ratio, VARIANT_TRUE, at.Get()), S_OK) << c.name;
    const WKSPoint expected = Bernstein(c.p, 0.25), got = Coords(at.Get());
    EXPECT_NEAR(got.X, expected.X, 1e-8) << c.name;
    EXPECT_NEAR(got.Y, expected.Y, 1e-8) << c.name;
    // Nearest point against dense sampling.
    double best = INFINITY;
    // A sample can never be nearer than the true nearest point, and at this step the excess is far
    // below the 1e-7 allowed. For the C shape the answer is 1.5, from (2, 3) down to the top of
    // the curve at (2, 1.5).
    for (int i = 0; i <= 200000; ++i) {
      const WKSPoint b = Bernstein(c.p, i / 200000.0);
      best = std::min(best, std::hypot(b.X - c.query.X, b.Y - c.query.Y));
    }
    ComPtr<IPoint> q = NewPoint(c.query.X, c.query.Y), nearest = New<IPoint>(CLSID_Point);
    double along = 0, from = 0;
    ASSERT_EQ(curve->QueryPointAndDistance(kovaNoExtension, q.Get(), VARIANT_FALSE, nearest.Get(), &along, &from,
                                           nullptr),
              S_OK)
        << c.name;
    EXPECT_NEAR(from, best, 1e-7) << c.name;
    ComPtr<IPoint> other = New<IPoint>(CLSID_Point);
    // The proximity interface must give the same point as the curve's own query, hence a tolerance
    // near rounding level.
    ASSERT_EQ(As<IProximityOperator>(curve)->QueryNearestPoint(q.Get(), kovaNoExtension, other.Get()), S_OK);
    const WKSPoint n = Coords(nearest.Get()), o = Coords(other.Get());
    EXPECT_NEAR(std::hypot(n.X - o.X, n.Y - o.Y), 0, 1e-12) << c.name;
  }
}

TEST_F(BezierQueriesClient, CurvatureOfAParabolaAndTheInflectionOfAnSShape) {
  // These control points give y = x * x exactly: the x values are evenly spaced, so x = 2u - 1.
  const WKSPoint parabola[4] = {{-1, 1}, {-1.0 / 3, -1.0 / 3}, {1.0 / 3, -1.0 / 3}, {1, 1}};
  ComPtr<ISegment> curve = CurveOf({parabola[0], parabola[1], parabola[2], parabola[3]});
  for (double x : {-0.6, 0.0, 0.5}) {
    double k = 0;
    // The curvature is asked for at a distance, so x is turned into u = (x + 1) / 2 and then into
    // arc length. For x = 0.5, u is 0.75 and the expected curvature is 2 / 2^1.5, about 0.707.
    ASSERT_EQ(curve->QueryCurvature(ReferenceLength(parabola, (x + 1) / 2), VARIANT_FALSE, &k, nullptr), S_OK);
    EXPECT_NEAR(k, 2 / std::pow(1 + 4 * x * x, 1.5), 1e-8) << x;
  }
  const WKSPoint s[4] = {{0, 0}, {1, 1}, {2, -2}, {3, 0}};
  ComPtr<ISegment> sShape = CurveOf({s[0], s[1], s[2], s[3]});
  ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
  ASSERT_EQ(As<IBezierCurve2>(sShape)->QueryInflectionPoint(point.Get()), S_OK);
  // x runs evenly here, so the inflection is where the second derivative of y vanishes. The second
  // differences of y are -4 and 5, and -4(1 - u) + 5u = 0 gives u = 4/9.
  const WKSPoint expected = Bernstein(s, 4.0 / 9), got = Coords(point.Get());
  EXPECT_NEAR(got.X, expected.X, 1e-8);
  EXPECT_NEAR(got.Y, expected.Y, 1e-8);
}

TEST_F(BezierQueriesClient, APointCurveRefusesWhatNeedsADirectionWithARecord) {
  // Four equal control points make a curve that has a position but no length or direction, which
  // is not the same as an empty curve.
  ComPtr<ISegment> point = CurveOf({{3, 4}, {3, 4}, {3, 4}, {3, 4}});
  ComPtr<IPoint> out = NewPoint(1, 1), in = NewPoint(0, 0);
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  struct {
    const char* name;
    HRESULT expected;
    std::function<HRESULT()> call;
    std::function<bool()> outputs;
  } const cases[] = {
      {"QueryPoint at distance 2", VX_S_NO_POINT,
       [&] { return point->QueryPoint(kovaNoExtension, 2, VARIANT_FALSE, out.Get()); },
       [&] { return IsEmpty(out.Get()); }},
      {"QueryTangent", VX_E_ZERO_LENGTH,
       [&] { return point->QueryTangent(kovaNoExtension, 0, VARIANT_TRUE, 1, line.Get()); },
       [&] { return IsEmpty(line.Get()); }},
      {"QueryPointAndDistance with a tangent extension", VX_S_NO_POINT,
       [&] {
         return point->QueryPointAndDistance(kovaExtendTangentAtTo, in.Get(), VARIANT_FALSE, out.Get(), nullptr,
                                             nullptr, nullptr);
       },
       [&] { return IsEmpty(out.Get()); }},
  };
  for (const auto& c : cases) {
    out->PutCoords(1, 1);
    TakeErrorText();
    EXPECT_EQ(c.call(), c.expected) << c.name;
    // A record is expected for VX_S_NO_POINT too, although it is a success code, and here the
    // interface named is ICurve in every case.
    ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_ICurve)) << c.name;
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"") << c.name;
    EXPECT_TRUE(c.outputs()) << c.name;
  }
  // The 9 shows that along is really written: the ratio on a zero-length curve must come back as
  // 0, not as the NaN of 0 / 0. The distance from (0, 0) to (3, 4) is 5.
  double along = 9, from = 0;
  ASSERT_EQ(point->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_TRUE, out.Get(), &along, &from, nullptr),
            S_OK);
  EXPECT_EQ(along, 0);
  EXPECT_DOUBLE_EQ(from, 5);
}

}  // namespace
