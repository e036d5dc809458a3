// The multipoint's constructions through COM only: division points against closed forms along
// lines, arcs and polylines of several parts, an arc's characteristic points, two segments'
// meetings with their parameters, flags and interpolated attributes, and every refusal leaving
// the multipoint as it was.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace mp_constructions {

using vxtest::ErrorDescription;

const double kPi = 3.14159265358979323846;
// These texts are compared word for word with ErrorDescription(), so rewording a message in the
// library fails the refusal tests until the text here changes with it.
const std::wstring kEmptyText = L"The operation cannot be performed on an empty geometry.";
const std::wstring kValueText = L"The value is out of range, or the record does not describe a valid segment.";
const std::wstring kTooManyText = L"The operation would make more points than a geometry can hold.";

// EXPECT rather than ASSERT, since ASSERT expands to a bare return and cannot stand in a function
// with a result. If creation fails the test is marked failed and the pointer returned may be null.
template <class I>
ComPtr<I> Make(REFCLSID clsid) {
  ComPtr<I> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), p.VoidAddress()), S_OK);
  return p;
}

// The returned ComPtr owns the point. In a call such as PutCoords(Pt(0, 0).Get(), ...) the
// temporary lives until the end of the full expression, so the raw pointer is good for that call
// only and must not be kept.
ComPtr<IPoint> Pt(double x, double y) {
  ComPtr<IPoint> p = Make<IPoint>(CLSID_Point);
  p->PutCoords(x, y);
  return p;
}

// Awareness of Z and M is switched on before the two values are set, so the point already carries
// both attributes when it receives them.
ComPtr<IPoint> PtZM(double x, double y, double z, double m) {
  ComPtr<IPoint> p = Pt(x, y);
  As<IZAware>(p.Get())->put_ZAware(VARIANT_TRUE);
  As<IMAware>(p.Get())->put_MAware(VARIANT_TRUE);
  p->put_Z(z);
  p->put_M(m);
  return p;
}

ComPtr<ILine> Line(double x0, double y0, double x1, double y1) {
  ComPtr<ILine> line = Make<ILine>(CLSID_Line);
  EXPECT_EQ(line->PutCoords(Pt(x0, y0).Get(), Pt(x1, y1).Get()), S_OK);
  return line;
}

// The ILine temporary dies on return. The segment lives on because As hands back a counted
// reference of its own to the same object.
ComPtr<ISegment> Seg(double x0, double y0, double x1, double y1) { return As<ISegment>(Line(x0, y0, x1, y1).Get()); }

// The arc about (cx, cy) of radius r from angle a0 over the signed central angle.
ComPtr<ICircularArc> Arc(double cx, double cy, double r, double a0, double central) {
  // The angles are in radians and the sign of central gives the direction: positive runs
  // counterclockwise, negative clockwise. PutCoordsByAngle takes the radius last, after both
  // angles, unlike this helper.
  ComPtr<ICircularArc> arc = Make<ICircularArc>(CLSID_CircularArc);
  EXPECT_EQ(arc->PutCoordsByAngle(Pt(cx, cy).Get(), a0, central, r), S_OK);
  return arc;
}

// Reads X and Y alone, so tests of Z or M must query the points themselves. An empty collection
// skips the query, as there is no buffer to pass, and gives an empty vector.
std::vector<WKSPoint> Coords(IUnknown* o) {
  ComPtr<IPointCollection> pc = As<IPointCollection>(o);
  LONG n = 0;
  pc->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n) {
    EXPECT_EQ(pc->QueryWKSPoints(0, n, out.data()), S_OK);
  }
  return out;
}

// The sizes are asserted first because the loop indexes both vectors by the wanted count. That
// ASSERT leaves only this helper: the calling test goes on, so a caller that indexes points
// afterwards needs a size check of its own.
void ExpectPoints(IUnknown* o, const std::vector<WKSPoint>& want, double eps = 1e-9) {
  std::vector<WKSPoint> got = Coords(o);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, eps) << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, eps) << i;
  }
}

// Every test works on the one multipoint created in SetUp, and most call several constructions on
// it in turn. Their exact counts therefore also show that a construction replaces the earlier
// points instead of adding to them. The multipoint is created after the base SetUp and released
// before the base TearDown, so it exists only while the base fixture is up.
class MultipointConstructions : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    mp = Make<IConstructMultipoint>(CLSID_Multipoint);
  }
  void TearDown() override {
    mp.Reset();
    VexaClient::TearDown();
  }
  // Three points a refused construction must leave in place.
  void Prefill() {
    // Setting the points replaces whatever an earlier construction left, so a test can call this
    // again before each refusal and start from the same state.
    WKSPoint pts[3] = {{7, 7}, {8, 8}, {9, 9}};
    ASSERT_EQ(As<IPointCollection4>(mp.Get())->SetWKSPoints(3, pts), S_OK);
  }
  // Count, order, X and Y must all match, so a refused call that had cleared, extended or partly
  // overwritten the points would show.
  void ExpectPrefilled() { ExpectPoints(mp.Get(), {{7, 7}, {8, 8}, {9, 9}}); }
  ComPtr<IConstructMultipoint> mp;
};

// ---- division ---------------------------------------------------------------------------------

TEST_F(MultipointConstructions, DivideLengthAlongALineKeepsTheTenthRule) {
  // With x = length / separation - 1, the number of interior points is x rounded down if its
  // fraction is at most 0.1, otherwise rounded up. For 10.1 and 2.5, x is 3.04, which gives 3
  // interior points and a longer last piece from 7.5 to 10.1. For 10.3, x is 3.12, which gives 4,
  // with a short last piece from 10 to 10.3. A length below the separation yields one point,
  // without the end.
  struct Case {
    double length, separation;
    std::vector<double> xs;
  } cases[] = {
      {10, 3, {0, 3, 6, 9, 10}},           // remainder above a tenth: a point of its own
      {10, 2.5, {0, 2.5, 5, 7.5, 10}},     // exact
      {10.1, 2.5, {0, 2.5, 5, 7.5, 10.1}},  // remainder 0.1 of 2.5 merged
      {10.3, 2.5, {0, 2.5, 5, 7.5, 10, 10.3}},
      {1, 3, {0}},  // shorter than the separation: the start only
      {3, 3, {0, 3}},
      {5, 1e300, {0}},
      {5, std::numeric_limits<double>::infinity(), {0}},
  };
  // The cases run on the same multipoint without clearing it. The single point wanted for a huge
  // separation follows a case with two points, so leftovers would be counted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.separation);
    ASSERT_EQ(mp->ConstructDivideLength(Line(0, 0, c.length, 0).Get(), c.separation), S_OK);
    std::vector<WKSPoint> want;
    for (double x : c.xs) want.push_back({x, 0});
    ExpectPoints(mp.Get(), want);
  }
}

TEST_F(MultipointConstructions, DivideLengthAlongAnArcFollowsArcLength) {
  const double r = 4, a0 = 0.3, central = 2.0;  // length 8
  ComPtr<ICircularArc> arc = Arc(1, 2, r, a0, central);
  ASSERT_EQ(mp->ConstructDivideLength(arc.Get(), 1.5), S_OK);
  // x = 8 / 1.5 - 1 = 4.33, remainder above a tenth: points at 1.5 .. 7.5, then the end.
  std::vector<WKSPoint> want;
  // An arc length s turns the angle by s / r, here 1.5 / 4 = 0.375 radians a step. Index 0 is the
  // start and 1 to 5 are the interior points, the last at distance 7.5.
  for (int i = 0; i <= 5; ++i) {
    double a = a0 + i * 1.5 / r;
    want.push_back({1 + r * std::cos(a), 2 + r * std::sin(a)});
  }
  // The end is taken from the arc's own end angle and not from another step: it lies at distance
  // 8, only 0.5 after the last interior point.
  want.push_back({1 + r * std::cos(a0 + central), 2 + r * std::sin(a0 + central)});
  ExpectPoints(mp.Get(), want, 1e-9);
}

TEST_F(MultipointConstructions, DivideLengthWalksEveryPartOfAPolyline) {
  // Part one: a line of length 4 then a clockwise half circle of radius 1 (length pi); part
  // two: a line of length 6, far away.
  ComPtr<ISegmentCollection> poly = Make<ISegmentCollection>(CLSID_Polyline);
  // A second interface on the same polyline object: parts added through it are what the division
  // later sees through poly.
  ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(poly.Get());
  ComPtr<ISegmentCollection> first = Make<ISegmentCollection>(CLSID_Path);
  ASSERT_EQ(first->AddSegment(As<ISegment>(Line(0, 0, 4, 0).Get()).Get(), nullptr, nullptr), S_OK);
  // The arc starts at angle pi / 2 about (4, -1), which is (4, 0), the end of the line before it,
  // so the path is connected. It then runs clockwise to (4, -2).
  ComPtr<ICircularArc> half = Arc(4, -1, 1, kPi / 2, -kPi);
  ASSERT_EQ(first->AddSegment(As<ISegment>(half.Get()).Get(), nullptr, nullptr), S_OK);
  ComPtr<ISegmentCollection> second = Make<ISegmentCollection>(CLSID_Path);
  ASSERT_EQ(second->AddSegment(As<ISegment>(Line(100, 0, 100, 6).Get()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(parts->AddGeometry(As<IGeometry>(first.Get()).Get(), nullptr, nullptr), S_OK);
  ASSERT_EQ(parts->AddGeometry(As<IGeometry>(second.Get()).Get(), nullptr, nullptr), S_OK);

  const double total = 4 + kPi + 6;
  ASSERT_EQ(mp->ConstructDivideLength(As<ICurve>(poly.Get()).Get(), 2.0), S_OK);
  // The closed form of the point at distance s along the two parts.
  const auto at = [&](double s) -> WKSPoint {
    if (s <= 4) return {s, 0};
    if (s <= 4 + kPi) {
      // The angle falls as s grows because the arc is clockwise, and with radius 1 the arc length
      // equals the angle. At s = 6 the angle is pi / 2 - 2, giving about (4.909, -1.416).
      double a = kPi / 2 - (s - 4);
      return {4 + std::cos(a), -1 + std::sin(a)};
    }
    // The jump from (4, -2) to (100, 0) adds nothing to the distance. At s = 8 the point is 8 - 4
    // - pi, about 0.858, up the second part.
    return {100, s - 4 - kPi};
  };
  double x = total / 2 - 1;
  // The tenth rule again, worked out here from the total: 13.1416 / 2 - 1 is about 5.57, so n is
  // 6. The points lie at 2, 4, ... 12, and with both ends there are 8.
  int n = std::fmod(x, 1.0) <= 0.1 ? static_cast<int>(std::floor(x)) : static_cast<int>(std::ceil(x));
  std::vector<WKSPoint> want{{0, 0}};
  for (int i = 1; i <= n; ++i) want.push_back(at(2.0 * i));
  want.push_back({100, 6});
  ExpectPoints(mp.Get(), want, 1e-9);
}

// Polylines of lines, each part given as vertices with Z; the expected points are the closed
// form of the distance along the parts, Z linear along each line.
TEST_F(MultipointConstructions, DivideLengthAlongPolylinesOfLinesFollowsTheirVertices) {
  // The start and end are left out of want and added in the loop. In the zigzags each line has
  // length 5, so 15 / 2.5 - 1 gives 5 interior points. With the repeated vertex the total is 10,
  // and distance 6 lies 1 into the second sloping line, at (3.6, 3.2). With two parts, distance 6
  // lies 2 into the second part, at (10, 2), where Z is halfway from 0 to 8.
  struct Case {
    const char* what;
    std::vector<std::vector<WKSPointZ>> parts;
    bool zAware;
    double separation;
    std::vector<WKSPointZ> want;  // the interior points
  } cases[] = {
      // Points at 5 and 10 fall on vertices exactly.
      {"zigzag", {{{0, 0, 0}, {3, 4, 0}, {6, 0, 0}, {9, 4, 0}}}, false, 2.5,
       {{1.5, 2, 0}, {3, 4, 0}, {4.5, 2, 0}, {6, 0, 0}, {7.5, 2, 0}}},
      {"zigzag with Z", {{{0, 0, 0}, {3, 4, 10}, {6, 0, 20}, {9, 4, 30}}}, true, 2.5,
       {{1.5, 2, 5}, {3, 4, 10}, {4.5, 2, 15}, {6, 0, 20}, {7.5, 2, 25}}},
      // A repeated vertex is a line of no length: the walk passes it.
      {"repeated vertex", {{{0, 0, 0}, {3, 4, 0}, {3, 4, 0}, {6, 0, 0}}}, false, 3,
       {{1.8, 2.4, 0}, {3.6, 3.2, 0}, {5.4, 0.8, 0}}},
      {"repeated vertex with Z", {{{0, 0, 0}, {3, 4, 5}, {3, 4, 5}, {6, 0, 10}}}, true, 3,
       {{1.8, 2.4, 3}, {3.6, 3.2, 6}, {5.4, 0.8, 9}}},
      // The distance runs on across the gap between parts.
      {"two parts", {{{0, 0, 0}, {4, 0, 0}}, {{10, 0, 0}, {10, 4, 0}}}, false, 3, {{3, 0, 0}, {10, 2, 0}}},
      {"two parts with Z", {{{0, 0, 0}, {4, 0, 4}}, {{10, 0, 0}, {10, 4, 8}}}, true, 3, {{3, 0, 3}, {10, 2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometryCollection> poly = Make<IGeometryCollection>(CLSID_Polyline);
    // The polyline is made Z aware before it receives vertices or parts, and each path below
    // likewise before its vertices, so the heights go into geometries that already carry Z.
    if (c.zAware) As<IZAware>(poly.Get())->put_ZAware(VARIANT_TRUE);
    if (c.parts.size() == 1) {
      // One part: the polyline's own vertices, kept in its compact form.
      std::vector<WKSPointZ> vertices = c.parts[0];
      ASSERT_EQ(As<IPointCollection4>(poly.Get())->SetWKSPointZs(static_cast<LONG>(vertices.size()), vertices.data()),
                S_OK);
    }
    // With a single part the loop runs over an empty list, since the vertices were already set on
    // the polyline itself. The conditional makes a temporary copy that the range-for keeps alive,
    // and each vertices is a copy too, because c is const.
    for (std::vector<WKSPointZ> vertices : c.parts.size() > 1 ? c.parts : std::vector<std::vector<WKSPointZ>>{}) {
      ComPtr<IPointCollection4> path = Make<IPointCollection4>(CLSID_Path);
      if (c.zAware) As<IZAware>(path.Get())->put_ZAware(VARIANT_TRUE);
      ASSERT_EQ(path->SetWKSPointZs(static_cast<LONG>(vertices.size()), vertices.data()), S_OK);
      ASSERT_EQ(poly->AddGeometry(As<IGeometry>(path.Get()).Get(), nullptr, nullptr), S_OK);
    }
    ASSERT_EQ(mp->ConstructDivideLength(As<ICurve>(poly.Get()).Get(), c.separation), S_OK);
    // The full expected list is the first vertex of the first part, the interior points, then the
    // last vertex of the last part.
    std::vector<WKSPointZ> want{c.parts.front().front()};
    want.insert(want.end(), c.want.begin(), c.want.end());
    want.push_back(c.parts.back().back());
    ExpectPoints(mp.Get(), [&] {
      std::vector<WKSPoint> xy;
      for (const WKSPointZ& p : want) xy.push_back({p.X, p.Y});
      return xy;
    }());
    if (!c.zAware) continue;
    // Sized by the wanted count, because a count mismatch inside ExpectPoints does not stop this
    // test.
    std::vector<WKSPointZ> got(want.size());
    ASSERT_EQ(As<IPointCollection4>(mp.Get())->QueryWKSPointZs(0, static_cast<LONG>(got.size()), got.data()), S_OK);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i].Z, want[i].Z, 1e-9) << i;
  }
}

TEST_F(MultipointConstructions, DivideEqualGivesCountPlusTwoPoints) {
  // The separation is length / (count + 1), so a count of 4 on length 10 gives 2 and four interior
  // points. Zero and negative counts both leave just the two ends.
  struct Case {
    LONG count;
    std::vector<double> xs;
  } cases[] = {{4, {0, 2, 4, 6, 8, 10}}, {0, {0, 10}}, {-5, {0, 10}}, {2, {0, 10.0 / 3, 20.0 / 3, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ASSERT_EQ(mp->ConstructDivideEqual(Line(0, 0, 10, 0).Get(), c.count), S_OK);
    std::vector<WKSPoint> want;
    for (double x : c.xs) want.push_back({x, 0});
    ExpectPoints(mp.Get(), want);
  }
  // Many pieces: the rounding of length / (count + 1) never adds or loses one.
  for (LONG count : {6, 9, 99, 999, 12345}) {
    // Dividing the length by its own rounded piece can land just beside the whole number. The
    // tenth rule absorbs both sides: slightly above is rounded down and slightly below is rounded
    // up to the same count.
    ASSERT_EQ(mp->ConstructDivideEqual(Arc(0, 0, 3, 0.1, 1.7).Get(), count), S_OK);
    EXPECT_EQ(Coords(mp.Get()).size(), static_cast<size_t>(count) + 2) << count;
  }
}

TEST_F(MultipointConstructions, DivisionTakesTheCurvesSpatialReferenceAndAwareness) {
  ComPtr<ISpatialReference> sr = Make<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<ILine> line = Make<ILine>(CLSID_Line);
  // The line is made Z aware before its ends are set, so PutCoords meets a line that already
  // carries Z. M stays off, though the points passed have it.
  As<ISegment>(line.Get())->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
  ASSERT_EQ(line->PutCoords(PtZM(0, 0, 0, 0).Get(), PtZM(10, 0, 20, 0).Get()), S_OK);
  line->putref_SpatialReference(sr.Get());
  ASSERT_EQ(mp->ConstructDivideLength(line.Get(), 5), S_OK);
  ComPtr<ISpatialReference> got;
  As<IGeometry>(mp.Get())->get_SpatialReference(got.Address());
  // Both sides are brought to IUnknown because COM promises equal pointers for one object on that
  // interface only. The test thus demands the very same spatial reference object, not an equal
  // one.
  EXPECT_EQ(As<IUnknown>(got.Get()).Get(), As<IUnknown>(sr.Get()).Get());
  VARIANT_BOOL zAware = VARIANT_FALSE;
  As<IZAware>(mp.Get())->get_ZAware(&zAware);
  EXPECT_EQ(zAware, VARIANT_TRUE);
  // Length 10 over 5 gives one interior point, hence three in all. The middle one is halfway
  // between Z 0 and Z 20.
  std::vector<WKSPointZ> zs(3);
  ASSERT_EQ(As<IPointCollection4>(mp.Get())->QueryWKSPointZs(0, 3, zs.data()), S_OK);
  EXPECT_NEAR(zs[1].Z, 10, 1e-12);  // interpolated along the line
  VARIANT_BOOL known = VARIANT_TRUE;
  // The answer is read from the HRESULT: S_FALSE means that the constructed points are not
  // recorded as known to be simple.
  EXPECT_EQ(As<ITopologicalOperator2>(mp.Get())->get_IsKnownSimple(&known), S_FALSE);
}

TEST_F(MultipointConstructions, RefusedDivisionsLeaveTheMultipointAsItWas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At length 1e8 and separation 1 there are 99,999,999 interior points and two ends, one more
  // than the cap. The tiny separation asks for about 1e300 points, which no integer type holds, so
  // the count has to be judged as a double before any conversion. NaN needs a check that does not
  // rest on separation <= 0, which is false for it.
  struct Case {
    const char* what;
    ComPtr<ICurve> curve;
    double separation;
    HRESULT hr;
    std::wstring text;
  } cases[] = {
      {"empty", As<ICurve>(Make<ILine>(CLSID_Line).Get()), 1, VX_E_EMPTY, kEmptyText},
      {"zero", As<ICurve>(Line(0, 0, 10, 0).Get()), 0, VX_E_BAD_VALUE, kValueText},
      {"negative", As<ICurve>(Line(0, 0, 10, 0).Get()), -1, VX_E_BAD_VALUE, kValueText},
      {"NaN", As<ICurve>(Line(0, 0, 10, 0).Get()), nan, VX_E_BAD_VALUE, kValueText},
      // Above the cap of 10^8 points, and far above a 32-bit count.
      {"1e9 points", As<ICurve>(Line(0, 0, 1e9, 0).Get()), 1, VX_E_TOO_MANY_PIECES, kTooManyText},
      {"2e9 points", As<ICurve>(Line(0, 0, 2e9, 0).Get()), 1, VX_E_TOO_MANY_PIECES, kTooManyText},
      {"just above the cap", As<ICurve>(Line(0, 0, 1e8, 0).Get()), 1, VX_E_TOO_MANY_PIECES, kTooManyText},
      {"tiny separation", As<ICurve>(Line(0, 0, 1, 0).Get()), 1e-300, VX_E_TOO_MANY_PIECES, kTooManyText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefill();
    EXPECT_EQ(mp->ConstructDivideLength(c.curve.Get(), c.separation), c.hr);
    // The description is read straight after the refused call, before ExpectPrefilled makes
    // further COM calls.
    EXPECT_EQ(ErrorDescription(), c.text);
    ExpectPrefilled();
  }
  // One Prefill serves all the refusals below: each must leave the points alone for the final
  // check to pass.
  Prefill();
  EXPECT_EQ(mp->ConstructDivideLength(nullptr, 1), E_POINTER);
  EXPECT_EQ(mp->ConstructDivideEqual(nullptr, 1), E_POINTER);
  // A line of no length: a separation of 0.
  EXPECT_EQ(mp->ConstructDivideEqual(Line(3, 3, 3, 3).Get(), 4), VX_E_BAD_VALUE);
  // A new line without coordinates must be reported as empty, not as a bad value, although it has
  // no length either. Emptiness therefore has to be tested before the separation.
  EXPECT_EQ(mp->ConstructDivideEqual(Make<ILine>(CLSID_Line).Get(), 4), VX_E_EMPTY);
  ExpectPrefilled();
}

// ---- arc points ---------------------------------------------------------------------------------

TEST_F(MultipointConstructions, ArcPointsAreEndsCenterAndTheTangentsMeeting) {
  struct Case {
    double cx, cy, r, a0, central;
  } cases[] = {{0, 0, 1, 0, kPi / 2}, {3, -2, 5, 0.4, kPi / 3}, {3, -2, 5, 0.4, -kPi / 3}, {1, 1, 2, 1, 1.5 * kPi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.central);
    ASSERT_EQ(mp->ConstructArcPoints(Arc(c.cx, c.cy, c.r, c.a0, c.central).Get()), S_OK);
    // The tangents meet on the bisector at r / cos(half the central angle) from the center.
    const double mid = c.a0 + c.central / 2, far = c.r / std::cos(c.central / 2);
    // The order is fixed: start, end, center, tangents' meeting. For the central angle of 1.5 pi
    // the cosine of the half angle is negative, so far is 2 / cos(0.75 pi), about -2.83, and the
    // meeting lies across the center from the arc's middle. A negative central angle needs no
    // special case, since the cosine is even.
    ExpectPoints(mp.Get(), {{c.cx + c.r * std::cos(c.a0), c.cy + c.r * std::sin(c.a0)},
                            {c.cx + c.r * std::cos(c.a0 + c.central), c.cy + c.r * std::sin(c.a0 + c.central)},
                            {c.cx, c.cy},
                            {c.cx + far * std::cos(mid), c.cy + far * std::sin(mid)}},
                 1e-9);
  }
  // The quarter circle from (1, 0) to (0, 1) about the origin.
  ComPtr<ICircularArc> quarter = Make<ICircularArc>(CLSID_CircularArc);
  // The arguments are center, start and end. For this quarter the meeting is at 1 / cos(pi / 4),
  // about 1.414, along the diagonal, which is (1, 1).
  ASSERT_EQ(quarter->PutCoords(Pt(0, 0).Get(), Pt(1, 0).Get(), Pt(0, 1).Get(), kovaArcCounterClockwise), S_OK);
  ASSERT_EQ(mp->ConstructArcPoints(quarter.Get()), S_OK);
  ExpectPoints(mp.Get(), {{1, 0}, {0, 1}, {0, 0}, {1, 1}});
}

TEST_F(MultipointConstructions, HalfCircleHasNoTangentMeeting) {
  // The tangents at (2, 0) and (-2, 0) are both vertical, so they never meet. The call still
  // succeeds.
  ASSERT_EQ(mp->ConstructArcPoints(Arc(0, 0, 2, 0, kPi).Get()), S_OK);
  ComPtr<IPoint> fourth;
  // The fourth point exists but is empty, so the positions of the results stay the same for every
  // arc. The flag below starts as false, so an unwritten output cannot pass.
  ASSERT_EQ(As<IPointCollection>(mp.Get())->get_Point(3, fourth.Address()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  fourth->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  Prefill();
  EXPECT_EQ(mp->ConstructArcPoints(nullptr), E_POINTER);
  ExpectPrefilled();
}

// ---- tangents -------------------------------------------------------------------------------

TEST_F(MultipointConstructions, TangentPointsOfAnArcReplaceThePoints) {
  Prefill();
  EXPECT_EQ(mp->ConstructTangent(nullptr, Pt(0, 0).Get()), E_POINTER);
  EXPECT_EQ(mp->ConstructTangent(As<ICurve>(Line(0, 0, 1, 0).Get()).Get(), nullptr), E_POINTER);
  ExpectPrefilled();
  // The unit circle's chord of contact from (5, 5) is 5x + 5y = 1: it meets the circle at
  // (0.8, -0.6) and (-0.6, 0.8), and only the second lies on the upper half.
  ASSERT_EQ(mp->ConstructTangent(As<ICurve>(Arc(0, 0, 1, 0, kPi).Get()).Get(), Pt(5, 5).Get()), S_OK);
  // The check of a single point also shows that the three prefilled ones are gone.
  ExpectPoints(mp.Get(), {{-0.6, 0.8}}, 1e-12);
  // The whole circle keeps both, the arc's first before its second.
  ASSERT_EQ(mp->ConstructTangent(As<ICurve>(Arc(0, 0, 1, 0, 2 * kPi).Get()).Get(), Pt(5, 5).Get()), S_OK);
  std::vector<WKSPoint> both = Coords(mp.Get());
  ASSERT_EQ(both.size(), 2u);
  // A tangent point from (5, 5) satisfies both the circle's equation and the chord's, so the loop
  // needs neither closed coordinates nor an assumed order.
  for (const WKSPoint& t : both) {
    EXPECT_NEAR(t.X * t.X + t.Y * t.Y, 1, 1e-12);
    EXPECT_NEAR(5 * t.X + 5 * t.Y, 1, 1e-12);
  }
  // A line has no tangent point: the multipoint is emptied.
  ASSERT_EQ(mp->ConstructTangent(As<ICurve>(Line(0, 0, 1, 0).Get()).Get(), Pt(5, 5).Get()), S_OK);
  // Finding no tangent point is a success with an empty result, unlike the null arguments above,
  // which are refused and keep the old points.
  EXPECT_TRUE(Coords(mp.Get()).empty());
}

// ---- intersections ------------------------------------------------------------------------------

TEST_F(MultipointConstructions, IntersectionParametersAreRatiosAlongEachSegment) {
  // A parameter is the distance from the segment's start over its length, so values outside 0 to 1
  // lie on an extension. The line from 0 to 1 met at x = 5 gives 5, and the line from y = 2 to y =
  // 6 met at y = 0 gives (0 - 2) / 4 = -0.5.
  struct Case {
    const char* what;
    ComPtr<ISegment> a, b;
    LONG extA, extB;
    std::vector<WKSPoint> points;
    std::vector<double> ta, tb;
  } cases[] = {
      {"crossing", As<ISegment>(Line(0, 0, 10, 0).Get()), As<ISegment>(Line(2, -2, 2, 8).Get()), 0, 0, {{2, 0}}, {0.2}, {0.2}},
      {"apart", As<ISegment>(Line(0, 0, 1, 0).Get()), As<ISegment>(Line(5, -1, 5, 1).Get()), 0, 0, {}, {}, {}},
      {"first extended after its end", As<ISegment>(Line(0, 0, 1, 0).Get()), As<ISegment>(Line(5, -1, 5, 1).Get()),
       kovaExtendTangentAtTo, 0, {{5, 0}}, {5}, {0.5}},
      {"second extended before its start", As<ISegment>(Line(0, 0, 10, 0).Get()),
       As<ISegment>(Line(4, 2, 4, 6).Get()), 0, kovaExtendTangentAtFrom, {{4, 0}}, {0.4}, {-0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The caller owns these raw arrays and the call is not told their length, so they must have
    // room for every meeting.
    double ta[31], tb[31];
    LONG flags = -1;
    // Any success code is accepted, because the table also holds a pair that does not meet.
    ASSERT_TRUE(SUCCEEDED(mp->ConstructIntersectionEx(c.a.Get(), static_cast<kovaSegmentExtension>(c.extA), c.b.Get(),
                                                      static_cast<kovaSegmentExtension>(c.extB), ta, tb, &flags)));
    ExpectPoints(mp.Get(), c.points);
    // Only as many entries as there are wanted meetings are read. For segments that stay apart the
    // arrays may be uninitialized and are not touched.
    for (size_t k = 0; k < c.ta.size(); ++k) {
      EXPECT_NEAR(ta[k], c.ta[k], 1e-12);
      EXPECT_NEAR(tb[k], c.tb[k], 1e-12);
    }
  }
}

TEST_F(MultipointConstructions, LineThroughAnArcMeetsItTwice) {
  // The upper half of the unit circle against the line y = 0.5.
  ComPtr<ISegment> arc = As<ISegment>(Arc(0, 0, 1, 0, kPi).Get());
  ComPtr<ISegment> line = As<ISegment>(Line(-2, 0.5, 2, 0.5).Get());
  double ta[31], tb[31];
  LONG flags = 0;
  // The line is passed first, so ta belongs to the line and tb to the arc.
  ASSERT_EQ(mp->ConstructIntersectionEx(line.Get(), kovaNoExtension, arc.Get(), kovaNoExtension, ta, tb, &flags), S_OK);
  std::vector<WKSPoint> got = Coords(mp.Get());
  ASSERT_EQ(got.size(), 2u);
  const double h = std::sqrt(0.75);
  // The parameters are compared with those worked out from the point at the same index, so either
  // order of the two points passes. For x = 0.866, ta is about 0.7165 and tb is (pi / 6) / pi,
  // about 0.1667.
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(std::fabs(got[k].X), h, 1e-9);
    EXPECT_NEAR(got[k].Y, 0.5, 1e-9);
    EXPECT_NEAR(ta[k], (got[k].X + 2) / 4, 1e-9);  // ratio along the line
    // Ratio along the arc: its angle from 0 over pi.
    EXPECT_NEAR(tb[k], std::atan2(got[k].Y, got[k].X) / kPi, 1e-9);
  }
}

TEST_F(MultipointConstructions, IntersectionInterpolatesZAndMOnTheFirstSegment) {
  ComPtr<ILine> a = Make<ILine>(CLSID_Line);
  As<ISegment>(a.Get())->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
  As<ISegment>(a.Get())->put_VertexAttributeAware(kovaAttrM, VARIANT_TRUE);
  ASSERT_EQ(a->PutCoords(PtZM(0, 0, 10, 100).Get(), PtZM(8, 0, 30, 200).Get()), S_OK);
  // Null is passed for both parameter arrays and for the flags: these outputs are optional, and
  // the points are built without them. The second segment has neither Z nor M.
  ASSERT_EQ(mp->ConstructIntersectionEx(As<ISegment>(a.Get()).Get(), kovaNoExtension, Seg(6, -1, 6, 1).Get(), kovaNoExtension, nullptr,
                                        nullptr, nullptr),
            S_OK);
  ComPtr<IPoint> p;
  ASSERT_EQ(As<IPointCollection>(mp.Get())->get_Point(0, p.Address()), S_OK);
  double z = 0, m = 0;
  p->get_Z(&z);
  p->get_M(&m);
  // The meeting at x = 6 lies 0.75 along the first line: Z is 10 + 0.75 * 20 = 25 and M is 100 +
  // 0.75 * 100 = 175.
  EXPECT_NEAR(z, 25, 1e-9);
  EXPECT_NEAR(m, 175, 1e-9);
}

TEST_F(MultipointConstructions, ContradictoryExtensionsAreRefused) {
  // Each value is tried on the first segment and then on the second, so both arguments must be
  // checked. The segments share the point (1, 0), so the refusal comes from the extension and not
  // from a lack of meetings.
  for (LONG ext : {3L, 12L, 15L, 7L}) {
    SCOPED_TRACE(ext);
    Prefill();
    EXPECT_EQ(mp->ConstructIntersectionEx(Seg(0, 0, 1, 0).Get(), static_cast<kovaSegmentExtension>(ext),
                                          Seg(0, 1, 1, 0).Get(), kovaNoExtension, nullptr, nullptr, nullptr),
              VX_E_BAD_VALUE);
    EXPECT_EQ(ErrorDescription(), kValueText);
    EXPECT_EQ(mp->ConstructIntersectionEx(Seg(0, 0, 1, 0).Get(), kovaNoExtension, Seg(0, 1, 1, 0).Get(),
                                          static_cast<kovaSegmentExtension>(ext), nullptr, nullptr, nullptr),
              VX_E_BAD_VALUE);
    ExpectPrefilled();
  }
  // A null first segment goes through the Ex form and a null second one through the automation
  // form. Both rely on the points set in the loop's last round.
  EXPECT_EQ(mp->ConstructIntersectionEx(nullptr, kovaNoExtension, Seg(0, 1, 1, 0).Get(), kovaNoExtension, nullptr,
                                        nullptr, nullptr),
            E_POINTER);
  EXPECT_EQ(mp->ConstructIntersection(Seg(0, 1, 1, 0).Get(), kovaNoExtension, nullptr, kovaNoExtension, nullptr,
                                      nullptr, nullptr),
            E_POINTER);
  ExpectPrefilled();
}

TEST_F(MultipointConstructions, AutomationFormFillsTypedArraysFromZero) {
  ComPtr<ISegment> arc = As<ISegment>(Arc(0, 0, 1, 0, kPi).Get());
  ComPtr<ISegment> line = Seg(-2, 0.5, 2, 0.5);
  VARIANT pa, pb, fl;
  VariantInit(&pa);
  VariantInit(&pb);
  VariantInit(&fl);
  // An old array in a given VARIANT is cleared, not leaked or kept.
  V_VT(&pa) = VT_ARRAY | VT_R8;
  // Five elements, while the call finds two meetings: the upper bound of 1 checked below shows
  // that the old array was not kept.
  V_ARRAY(&pa) = SafeArrayCreateVector(VT_R8, 0, 5);
  ASSERT_EQ(mp->ConstructIntersection(line.Get(), kovaNoExtension, arc.Get(), kovaNoExtension, &pa, &pb, &fl), S_OK);
  // 0x2005 is VT_ARRAY with VT_R8, and 0x200B below is VT_ARRAY with VT_BOOL. The elements are
  // thus plain doubles and booleans, not VARIANTs.
  EXPECT_EQ(V_VT(&pa), 0x2005);
  EXPECT_EQ(V_VT(&pb), 0x2005);
  EXPECT_EQ(V_VT(&fl), 0x200B);
  for (VARIANT* v : {&pa, &pb, &fl}) {
    LONG lo = -1, hi = -1;
    SafeArrayGetLBound(V_ARRAY(v), 1, &lo);
    SafeArrayGetUBound(V_ARRAY(v), 1, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(SafeArrayGetDim(V_ARRAY(v)), 1u);
  }
  double* t = nullptr;
  // The data pointer is valid only until SafeArrayUnaccessData. Each access must be paired with
  // it, because a locked array makes the VariantClear at the end fail.
  ASSERT_EQ(SafeArrayAccessData(V_ARRAY(&pa), reinterpret_cast<void**>(&t)), S_OK);
  std::vector<WKSPoint> got = Coords(mp.Get());
  for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(t[k], (got[k].X + 2) / 4, 1e-9);
  SafeArrayUnaccessData(V_ARRAY(&pa));
  VARIANT_BOOL* f = nullptr;
  ASSERT_EQ(SafeArrayAccessData(V_ARRAY(&fl), reinterpret_cast<void**>(&f)), S_OK);
  // VARIANT_TRUE is -1, so a flag stored as the C++ value 1 would fail here.
  for (size_t k = 0; k < 2; ++k) EXPECT_TRUE(f[k] == VARIANT_TRUE || f[k] == VARIANT_FALSE);
  SafeArrayUnaccessData(V_ARRAY(&fl));
  // The arrays now belong to the caller, who frees them through VariantClear.
  VariantClear(&pa);
  VariantClear(&pb);
  VariantClear(&fl);
}

TEST_F(MultipointConstructions, AutomationFormLeavesMissingAndUnfilledVariantsUntouched) {
  // VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation marks an optional argument the caller
  // left out. Such a VARIANT is a marker and not a place for a result.
  VARIANT missing[3];
  for (VARIANT& v : missing) {
    VariantInit(&v);
    V_VT(&v) = VT_ERROR;
    V_I4(&v) = static_cast<LONG>(DISP_E_PARAMNOTFOUND);
  }
  // These segments do meet, so there are parameters and flags to deliver. Only the markers keep
  // them from being written.
  ASSERT_EQ(mp->ConstructIntersection(Seg(0, 0, 10, 0).Get(), kovaNoExtension, Seg(2, -2, 2, 8).Get(),
                                      kovaNoExtension, &missing[0], &missing[1], &missing[2]),
            S_OK);
  ExpectPoints(mp.Get(), {{2, 0}});
  for (VARIANT& v : missing) {
    EXPECT_EQ(V_VT(&v), VT_ERROR);
    EXPECT_EQ(V_I4(&v), static_cast<LONG>(DISP_E_PARAMNOTFOUND));
  }
  // Lines that do not meet: the multipoint empty, the given VARIANTs as they were.
  VARIANT given[3];
  // A plain integer shows any write or clearing at once, and as it owns no memory it needs no
  // VariantClear.
  for (VARIANT& v : given) {
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = 42;
  }
  ASSERT_TRUE(SUCCEEDED(mp->ConstructIntersection(Seg(0, 0, 1, 0).Get(), kovaNoExtension, Seg(5, -1, 5, 1).Get(),
                                                  kovaNoExtension, &given[0], &given[1], &given[2])));
  // With no meeting the points are still replaced, by none, while the VARIANTs stay untouched. A
  // caller must look at the point count before reading them, or it may take old contents for
  // results.
  EXPECT_TRUE(Coords(mp.Get()).empty());
  for (VARIANT& v : given) {
    EXPECT_EQ(V_VT(&v), VT_I4);
    EXPECT_EQ(V_I4(&v), 42);
  }
}

}  // namespace mp_constructions
