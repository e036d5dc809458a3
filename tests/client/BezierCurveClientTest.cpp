// The Bezier curve's control points, ends, moves, envelopes, copies and equality through COM
// only: what a client puts in it reads back, and a refused call leaves the curve as it was.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

// Drives the Bezier curve's setters and getters with good and bad input and compares all four
// control points after each step. Most refusal tests follow one pattern: fill a curve with known
// points, clear the thread's error record, make the call, then check its code, its record and that
// the points are still there. The input forms covered are counted point objects, plain coordinate
// records, a single indexed point, and automation arrays, whose element references the helpers
// here manage by hand.
const double c_NaN = std::nan("");
const double c_Inf = std::numeric_limits<double>::infinity();

// Builds curves and points and reads them back for the tests below. The static helpers take
// interface pointers, so they also serve curves reached through another interface.
class BezierCurveClient : public VexaClient {
 protected:
  ComPtr<IBezierCurve2> NewCurve() { return New<IBezierCurve2>(CLSID_BezierCurve); }

  // The result of PutCoords is not checked here, and tests also use this helper to build points
  // with infinite coordinates.
  ComPtr<IPoint> Pt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  // A curve with the four control points.
  ComPtr<IBezierCurve2> CurveOf(std::vector<WKSPoint> points) {
    // Only a pointer is passed, with no count, so the vector must hold at least four points.
    ComPtr<IBezierCurve2> curve = NewCurve();
    EXPECT_EQ(curve->PutWKSCoords(points.data()), S_OK);
    return curve;
  }

  static std::vector<WKSPoint> ControlPoints(IBezierCurve* curve) {
    // NaN marks points that were not written: EXPECT_NEAR fails on NaN, so a call that returns
    // S_OK but skips a point is noticed.
    std::vector<WKSPoint> out(4, WKSPoint{c_NaN, c_NaN});
    EXPECT_EQ(curve->QueryWKSCoords(out.data()), S_OK);
    return out;
  }

  static bool IsEmpty(IGeometry* g) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    // True needs both S_OK and a set flag; a failed call reads as not empty.
    return g->get_IsEmpty(&empty) == S_OK && empty;
  }

  // Checks the record left by the call that returned hr. Clear the old record with SetErrorInfo(0,
  // nullptr) before that call, or one from an earlier failure could be taken for it, and call this
  // before anything else that may set a record.
  static void ExpectRecord(HRESULT hr, REFIID iid, const char* what) {
    ErrorRecordTaken r = TakeErrorRecord(hr);
    EXPECT_TRUE(IsEqualGUID(r.iid, iid)) << what;
    EXPECT_EQ(r.source, L"\"kova.BezierCurve\"") << what;
    EXPECT_FALSE(r.description.empty()) << what;
  }
};

void ExpectPoints(const std::vector<WKSPoint>& actual, const std::vector<WKSPoint>& expected, const char* what) {
  // A size mismatch returns from this helper before the loop can index past the shorter vector;
  // the calling test carries on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].X, expected[i].X, 1e-12) << what << " point " << i;
    EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-12) << what << " point " << i;
  }
}

// The standard starting shape: four distinct points that are not on one line, so a refused call
// that moved or reordered any of them would show.
const std::vector<WKSPoint> c_S = {{0, 0}, {1, 2}, {3, -1}, {4, 1}};

// Fewer than four points spread the missing inner control points towards the last; more than
// four use the first four.
TEST_F(BezierCurveClient, PutCoordsFromPointsFillsTheMissingInnerPoints) {
  // With two points the inner ones fall at one and two thirds: (0,0) to (3,6) gives (1,2) and
  // (2,4), which is a line. With three, the missing third point is midway between the second and
  // the last: (1,2) and (3,0) give (2,1). One point is repeated four times and does not count as a
  // line.
  const struct {
    std::vector<WKSPoint> given;
    std::vector<WKSPoint> expected;
    VARIANT_BOOL isLine;
  } table[] = {
      {{{2, 3}}, {{2, 3}, {2, 3}, {2, 3}, {2, 3}}, VARIANT_FALSE},
      {{{0, 0}, {3, 6}}, {{0, 0}, {1, 2}, {2, 4}, {3, 6}}, VARIANT_TRUE},
      {{{0, 0}, {1, 2}, {3, 0}}, {{0, 0}, {1, 2}, {2, 1}, {3, 0}}, VARIANT_FALSE},
      {c_S, c_S, VARIANT_FALSE},
      {{{0, 0}, {1, 2}, {3, -1}, {4, 1}, {9, 9}}, c_S, VARIANT_FALSE},
  };
  for (const auto& row : table) {
    ComPtr<IBezierCurve2> curve = NewCurve();
    // Owns the points while raw lends their bare pointers to PutCoords; both must live until the
    // call returns.
    std::vector<ComPtr<IPoint>> held;
    std::vector<IPoint*> raw;
    for (const WKSPoint& p : row.given) {
      held.push_back(Pt(p.X, p.Y));
      raw.push_back(held.back().Get());
    }
    const std::string what = std::to_string(row.given.size()) + " points";
    ASSERT_EQ(curve->PutCoords(static_cast<LONG>(raw.size()), raw.data()), S_OK) << what;
    EXPECT_FALSE(IsEmpty(curve.Get())) << what;
    ExpectPoints(ControlPoints(curve.Get()), row.expected, what.c_str());
    VARIANT_BOOL isLine = VARIANT_FALSE;
    curve->get_IsLine(&isLine);
    EXPECT_EQ(isLine, row.isLine) << what;
  }
}

// Every refusal of the point form is found before anything changes.
TEST_F(BezierCurveClient, RefusedPutCoordsLeavesTheCurveAsItWas) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IPoint> a = Pt(10, 10), empty = New<IPoint>(CLSID_Point), infinite = Pt(1, c_Inf);
  a->putref_SpatialReference(sr.Get());
  infinite->putref_SpatialReference(sr.Get());
  empty->putref_SpatialReference(sr.Get());
  // In the first row the array does hold a good point, so the count of zero alone causes the
  // refusal. In the other rows the first point is good and the second is bad, so a curve that
  // stored points while still checking them would be caught. A null iid means the row expects no
  // particular record.
  const struct {
    const char* what;
    LONG count;
    std::vector<IPoint*> points;
    HRESULT hr;
    const IID* iid;
  } table[] = {
      {"count zero", 0, {a.Get()}, VX_E_EMPTY, &IID_IBezierCurve},
      {"null point", 2, {a.Get(), nullptr}, E_POINTER, nullptr},
      {"empty point", 2, {a.Get(), empty.Get()}, VX_E_EMPTY, &IID_IBezierCurve},
      {"infinite coordinate", 2, {a.Get(), infinite.Get()}, E_INVALIDARG, &IID_ICurve2},
  };
  for (const auto& row : table) {
    ComPtr<IBezierCurve2> curve = CurveOf(c_S);
    ASSERT_EQ(curve->putref_SpatialReference(sr.Get()), S_OK);
    SetErrorInfo(0, nullptr);
    // The cast is needed because the table is const while the parameter is not.
    const HRESULT hr = curve->PutCoords(row.count, const_cast<IPoint**>(row.points.data()));
    EXPECT_EQ(hr, row.hr) << row.what;
    if (row.iid) ExpectRecord(hr, *row.iid, row.what);
    EXPECT_FALSE(IsEmpty(curve.Get())) << row.what;
    ExpectPoints(ControlPoints(curve.Get()), c_S, row.what);
    ComPtr<ISpatialReference> kept;
    curve->get_SpatialReference(kept.Address());
    EXPECT_EQ(kept.Get(), sr.Get()) << row.what;
  }
  ComPtr<IBezierCurve2> curve = NewCurve();
  EXPECT_EQ(curve->PutCoords(1, nullptr), E_POINTER);
}

TEST_F(BezierCurveClient, PutCoordsTakesTheFirstPointsSpatialReferenceAndTheEndsAttributes) {
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IPoint> a = Pt(0, 0), b = Pt(3, 0);
  for (IPoint* p : {a.Get(), b.Get()}) {
    p->putref_SpatialReference(sr.Get());
    As<IZAware>(p)->put_ZAware(VARIANT_TRUE);
  }
  a->put_Z(5);
  b->put_Z(7);
  ComPtr<IBezierCurve2> curve = NewCurve();
  // The curve is made Z aware before the points go in, so that PutCoords has a place for the end
  // points' Z values of 5 and 7.
  As<IAttributeAwareness>(curve)->put_AttributeAwareness(kovaAttrZ);
  IPoint* points[] = {a.Get(), b.Get()};
  ASSERT_EQ(curve->PutCoords(2, points), S_OK);
  ComPtr<ISpatialReference> taken;
  curve->get_SpatialReference(taken.Address());
  EXPECT_EQ(taken.Get(), sr.Get());
  double zFrom = c_NaN, zTo = c_NaN;
  EXPECT_EQ(As<ISegmentZ>(curve)->GetZs(&zFrom, &zTo), S_OK);
  EXPECT_EQ(zFrom, 5);
  EXPECT_EQ(zTo, 7);

  // Read back: the ends carry their Z, the inner points none.
  ComPtr<IPoint> out[4] = {New<IPoint>(CLSID_Point), New<IPoint>(CLSID_Point), New<IPoint>(CLSID_Point),
                           New<IPoint>(CLSID_Point)};
  IPoint* raw[4] = {out[0].Get(), out[1].Get(), out[2].Get(), out[3].Get()};
  ASSERT_EQ(curve->QueryCoords(raw), S_OK);
  double z = c_NaN, x = c_NaN;
  out[0]->get_Z(&z);
  EXPECT_EQ(z, 5);
  out[3]->get_Z(&z);
  EXPECT_EQ(z, 7);
  out[1]->get_X(&x);
  // The ends are at x = 0 and x = 3, so the filled-in second control point lies a third of the way
  // along, at 1.
  EXPECT_NEAR(x, 1, 1e-12);
  // Starts finite, so a NaN afterwards must have been written by get_Z.
  z = 0;
  out[2]->get_Z(&z);
  EXPECT_TRUE(std::isnan(z));
}

TEST_F(BezierCurveClient, QueryCoordsOfAnEmptyCurveGivesEmptyPointsAndRefusesNullElementsFirst) {
  ComPtr<IBezierCurve2> curve = NewCurve();
  // The points start out with coordinates, so finding them empty afterwards proves that
  // QueryCoords cleared them.
  ComPtr<IPoint> out[4] = {Pt(1, 1), Pt(1, 1), Pt(1, 1), Pt(1, 1)};
  IPoint* raw[4] = {out[0].Get(), out[1].Get(), out[2].Get(), out[3].Get()};
  ASSERT_EQ(curve->QueryCoords(raw), S_OK);
  for (auto& p : out) EXPECT_TRUE(IsEmpty(p.Get()));

  ComPtr<IBezierCurve2> full = CurveOf(c_S);
  ComPtr<IPoint> untouched = Pt(-5, -5);
  // The null comes after a good point, so a version that wrote as it went would overwrite the -5
  // before noticing it.
  IPoint* withNull[4] = {untouched.Get(), nullptr, out[2].Get(), out[3].Get()};
  EXPECT_EQ(full->QueryCoords(withNull), E_POINTER);
  double x = 0;
  untouched->get_X(&x);
  EXPECT_EQ(x, -5) << "nothing is written when an element is missing";
  EXPECT_EQ(full->QueryCoords(static_cast<IPoint**>(nullptr)), E_POINTER);

  std::vector<WKSPoint> wks(4);
  SetErrorInfo(0, nullptr);
  // The same empty curve that filled point objects with S_OK refuses here with VX_E_EMPTY, so
  // callers of the record form must handle emptiness as an error.
  const HRESULT hr = curve->QueryWKSCoords(wks.data());
  EXPECT_EQ(hr, VX_E_EMPTY);
  ExpectRecord(hr, IID_IBezierCurve, "records of an empty curve");
}

TEST_F(BezierCurveClient, PutWKSCoordsRefusesNonFiniteCoordinates) {
  for (double bad : {c_NaN, c_Inf, -c_Inf}) {
    // Walks the eight coordinates: at / 2 picks the point and an odd value picks Y, so 5 puts the
    // bad number in points[2].Y. Each of the three bad values is tried in each place on a fresh
    // curve.
    for (int at = 0; at < 8; ++at) {
      ComPtr<IBezierCurve2> curve = CurveOf(c_S);
      std::vector<WKSPoint> points = {{5, 5}, {6, 6}, {7, 5}, {8, 6}};
      (at % 2 ? points[at / 2].Y : points[at / 2].X) = bad;
      SetErrorInfo(0, nullptr);
      const HRESULT hr = curve->PutWKSCoords(points.data());
      EXPECT_EQ(hr, E_INVALIDARG) << at;
      ExpectRecord(hr, IID_IBezierCurve, "non-finite record");
      ExpectPoints(ControlPoints(curve.Get()), c_S, "unchanged");
    }
  }
  ComPtr<IBezierCurve2> curve = NewCurve();
  EXPECT_EQ(curve->PutWKSCoords(nullptr), E_POINTER);
}

TEST_F(BezierCurveClient, PutCoordAndQueryCoordByIndex) {
  // The first point into an empty curve is all four control points.
  ComPtr<IBezierCurve2> curve = NewCurve();
  // Index 2 is given, yet all four control points take the value because the curve was empty. The
  // next call, with the curve filled, moves just the point it names.
  ASSERT_EQ(curve->PutCoord(2, Pt(4, 5).Get()), S_OK);
  ExpectPoints(ControlPoints(curve.Get()), {{4, 5}, {4, 5}, {4, 5}, {4, 5}}, "one point");
  ASSERT_EQ(curve->PutCoord(3, Pt(9, 5).Get()), S_OK);
  ExpectPoints(ControlPoints(curve.Get()), {{4, 5}, {4, 5}, {4, 5}, {9, 5}}, "to point moved");

  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  ASSERT_EQ(curve->QueryCoord(3, p.Get()), S_OK);
  double x = 0;
  p->get_X(&x);
  EXPECT_EQ(x, 9);

  // Valid indexes are 0 to 3, so 4 and -1 test both edges. An empty point is different from the
  // rest: it gives S_FALSE, which SUCCEEDED accepts, and the curve is unchanged, so a caller
  // checking only for failure would not learn that nothing was stored.
  const struct {
    const char* what;
    LONG index;
    ComPtr<IPoint> point;
    HRESULT hr;
    const IID* iid;
  } refusals[] = {
      {"index 4", 4, Pt(1, 1), VX_E_INDEX_OUT_OF_RANGE, &IID_IGeometryCollection},
      {"index -1", -1, Pt(1, 1), VX_E_INDEX_OUT_OF_RANGE, &IID_IGeometryCollection},
      {"empty point", 1, New<IPoint>(CLSID_Point), S_FALSE, nullptr},
      {"infinite", 1, Pt(c_Inf, 1), E_INVALIDARG, &IID_IBezierCurve},
      {"minus infinity", 0, Pt(-c_Inf, 1), E_INVALIDARG, &IID_IBezierCurve},
  };
  for (const auto& row : refusals) {
    ComPtr<IBezierCurve2> target = CurveOf(c_S);
    SetErrorInfo(0, nullptr);
    const HRESULT hr = target->PutCoord(row.index, row.point.Get());
    EXPECT_EQ(hr, row.hr) << row.what;
    if (row.iid) ExpectRecord(hr, *row.iid, row.what);
    ExpectPoints(ControlPoints(target.Get()), c_S, row.what);
  }
  for (LONG index : {4, -1, 1000}) {
    SetErrorInfo(0, nullptr);
    const HRESULT hr = curve->QueryCoord(index, p.Get());
    EXPECT_EQ(hr, VX_E_INDEX_OUT_OF_RANGE) << index;
    ExpectRecord(hr, IID_IGeometryCollection, "query index");
  }
  EXPECT_EQ(curve->QueryCoord(0, nullptr), E_POINTER);
  EXPECT_EQ(curve->PutCoord(0, nullptr), E_POINTER);

  ComPtr<IBezierCurve2> empty = NewCurve();
  // Starts at (1,1) so that the emptiness seen below comes from the query.
  ComPtr<IPoint> q = Pt(1, 1);
  EXPECT_EQ(empty->QueryCoord(1, q.Get()), S_OK);
  EXPECT_TRUE(IsEmpty(q.Get()));
}

// Makes a one-dimensional array of interface pointers. The caller owns it and must release it with
// SafeArrayDestroy.
SAFEARRAY* PointArray(VARTYPE vt, const std::vector<IPoint*>& points) {
  SAFEARRAY* array = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(points.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  auto* elements = static_cast<IUnknown**>(data);
  for (size_t i = 0; i < points.size(); ++i) {
    elements[i] = points[i];
    // SafeArrayDestroy releases each non-null interface element, so the array needs a reference of
    // its own; without it the points would be released once too often.
    if (points[i]) points[i]->AddRef();
  }
  // Ends the lock taken by SafeArrayAccessData; a locked array cannot be destroyed.
  SafeArrayUnaccessData(array);
  return array;
}

// Copies the element pointers without adding references, so the result is good for comparing while
// the array lives, not for keeping. The length comes from the first bound, so it fits
// one-dimensional arrays.
std::vector<IUnknown*> ElementsOf(SAFEARRAY* array) {
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  auto* elements = static_cast<IUnknown**>(data);
  std::vector<IUnknown*> out(elements, elements + array->rgsabound[0].cElements);
  SafeArrayUnaccessData(array);
  return out;
}

TEST_F(BezierCurveClient, AutomationFormsTakeOnlyOneDimensionalArraysOfInterfaces) {
  std::vector<ComPtr<IPoint>> held = {Pt(0, 0), Pt(1, 2), Pt(3, -1), Pt(4, 1)};
  std::vector<IPoint*> raw = {held[0].Get(), held[1].Get(), held[2].Get(), held[3].Get()};
  ComPtr<IBezierCurveGEN> gen = As<IBezierCurveGEN>(NewCurve());
  for (VARTYPE vt : {VARTYPE(VT_UNKNOWN), VARTYPE(VT_DISPATCH)}) {
    SAFEARRAY* array = PointArray(vt, raw);
    // Taken before the call to show that PutCoords neither replaces nor clears the caller's
    // elements.
    const std::vector<IUnknown*> before = ElementsOf(array);
    ASSERT_EQ(gen->PutCoords(&array), S_OK) << vt;
    EXPECT_EQ(ElementsOf(array), before) << "the caller's elements stay as they were";
    ExpectPoints(ControlPoints(As<IBezierCurve>(gen).Get()), c_S, "automation");
    SafeArrayDestroy(array);
  }

  // Read back into fresh points.
  std::vector<ComPtr<IPoint>> out = {New<IPoint>(CLSID_Point), New<IPoint>(CLSID_Point), New<IPoint>(CLSID_Point),
                                     New<IPoint>(CLSID_Point)};
  // The array and the vector refer to the same point objects. QueryCoords has to fill those
  // objects in place, which is why the result can be read through out[2].
  SAFEARRAY* into = PointArray(VT_UNKNOWN, {out[0].Get(), out[1].Get(), out[2].Get(), out[3].Get()});
  ASSERT_EQ(gen->QueryCoords(&into), S_OK);
  double x = 0;
  out[2]->get_X(&x);
  EXPECT_EQ(x, 3);
  SafeArrayDestroy(into);

  // Arrays of another kind or shape are refused; the curve keeps its points.
  SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 8);
  // Four by one is still four elements, so the number of dimensions alone is at fault.
  SAFEARRAYBOUND bounds[2] = {{4, 0}, {1, 0}};
  SAFEARRAY* twoDims = SafeArrayCreate(VT_UNKNOWN, 2, bounds);
  // Three points are enough for the counted PutCoords, which fills in the fourth, but the
  // automation form refuses them.
  SAFEARRAY* short3 = PointArray(VT_UNKNOWN, {raw[0], raw[1], raw[2]});
  SAFEARRAY* notPoints = PointArray(VT_UNKNOWN, {raw[0], raw[1], raw[2], raw[3]});
  {
    void* data = nullptr;
    SafeArrayAccessData(notPoints, &data);
    IUnknown** e = static_cast<IUnknown**>(data);
    // Gives up the array's reference to the third point before its slot is overwritten. Detach
    // then passes the envelope's reference to the array, so SafeArrayDestroy releases it exactly
    // once.
    e[2]->Release();
    e[2] = New<IUnknown>(CLSID_Envelope).Detach();
    SafeArrayUnaccessData(notPoints);
  }
  // Covers a valid address holding a null array, apart from the last row, where the address itself
  // is null.
  SAFEARRAY* none = nullptr;
  const struct {
    const char* what;
    SAFEARRAY** array;
    HRESULT hr;
  } table[] = {
      {"doubles", &doubles, E_INVALIDARG}, {"two dimensions", &twoDims, E_INVALIDARG},
      {"three points", &short3, E_POINTER}, {"an envelope among the points", &notPoints, E_POINTER},
      {"no array", &none, E_POINTER},       {"null", nullptr, E_POINTER},
  };
  // These points differ from those in the refused arrays, so a put that stored some elements
  // before failing would show.
  ComPtr<IBezierCurveGEN> kept = As<IBezierCurveGEN>(CurveOf({{9, 9}, {8, 8}, {7, 9}, {6, 8}}));
  for (const auto& row : table) {
    SetErrorInfo(0, nullptr);
    const HRESULT put = kept->PutCoords(row.array);
    EXPECT_EQ(put, row.hr) << row.what;
    if (row.hr == E_INVALIDARG) ExpectRecord(put, IID_IBezierCurveGEN, row.what);
    // Reading must refuse the same arrays with the same codes as writing.
    EXPECT_EQ(kept->QueryCoords(row.array), row.hr) << row.what;
    ExpectPoints(ControlPoints(As<IBezierCurve>(kept).Get()), {{9, 9}, {8, 8}, {7, 9}, {6, 8}}, row.what);
  }
  for (SAFEARRAY* a : {doubles, twoDims, short3, notPoints}) SafeArrayDestroy(a);
}

}  // namespace
