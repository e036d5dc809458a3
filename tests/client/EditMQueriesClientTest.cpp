// Queries by M through the class factory and COM only: a polyline imported from an M-aware
// shape buffer answers the points at an M (moved sideways), the subcurves between two Ms with
// their detail codes, the distances at an M and the Ms at a distance, against closed-form
// answers; with indexing allowed it gives exactly the answers of the walk.
#include <cmath>
#include <random>
#include <vector>

#include "ClientFixture.h"
#include "MeasuredPolyline.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using Part = MeasuredPart;

struct XYM {
  double x, y, m;
};

class EditMQueriesClient : public VexaClient {
 protected:
  // Each call imports into a new polyline, so one case's indexing setting cannot leak into the
  // next. Callers check the result before using it.
  ComPtr<IMSegmentation3> Make(const std::vector<Part>& parts) {
    return ImportMeasured(New<IKOVAShape2>(CLSID_Polyline).Get(), parts);
  }

  // The queries read the representation's attribute summary; where it is not served yet
  // (the M range answers E_NOTIMPL) they cannot be judged.
  static bool HasMSummary(IMSegmentation3* poly) {
    // Only E_NOTIMPL counts as not served. Another failure code still returns true, so the test
    // runs and reports it instead of skipping. A null polyline returns false.
    double m = 0;
    return poly && poly->get_MMin(&m) != E_NOTIMPL;
  }
  // The subcurves come as a polyline whose parts are added and read through its collection.
  bool PolylinesTakeParts() {
    // Probes by doing it: one new path is added and read back, and both steps have to answer S_OK
    // before subcurve results are judged.
    ComPtr<IGeometryCollection> polyline = New<IGeometryCollection>(CLSID_Polyline);
    ComPtr<IGeometry> path = New<IGeometry>(CLSID_Path);
    ComPtr<IGeometry> back;
    return polyline->AddGeometry(path.Get(), nullptr, nullptr) == S_OK &&
           polyline->get_Geometry(0, back.Address()) == S_OK;
  }

  // Returns void because ASSERT_EQ leaves the enclosing function with a plain return. A failure
  // here ends this helper and marks the test failed, but the caller carries on.
  static void AllowIndexing(IUnknown* g, bool allow) {
    ComPtr<ISpatialIndex> index;
    ASSERT_EQ(g->QueryInterface(IID_ISpatialIndex, index.VoidAddress()), S_OK);
    ASSERT_EQ(index->put_AllowIndexing(allow ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  }

  // A null object, or one without IPointCollection, gives an empty vector, the same as a
  // collection with no points. Tests that expect no points therefore check the pointer separately
  // first.
  static std::vector<XYM> PointsOf(IUnknown* collection) {
    std::vector<XYM> out;
    ComPtr<IPointCollection> points;
    if (!collection || FAILED(collection->QueryInterface(IID_IPointCollection, points.VoidAddress()))) return out;
    LONG n = 0;
    points->get_PointCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IPoint> p;
      points->get_Point(i, p.Address());
      // Starts as NaN so that a coordinate or M that was not written cannot pass: EXPECT_NEAR
      // fails when either side is NaN.
      XYM v{NAN, NAN, NAN};
      p->QueryCoords(&v.x, &v.y);
      p->get_M(&v.m);
      out.push_back(v);
    }
    return out;
  }

  // Every part of a polyline as its vertices.
  static std::vector<std::vector<XYM>> PartsOf(IGeometryCollection* polyline) {
    std::vector<std::vector<XYM>> out;
    LONG n = 0;
    polyline->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      polyline->get_Geometry(i, part.Address());
      out.push_back(PointsOf(part.Get()));
    }
    return out;
  }

  // Takes over the array in the VARIANT: after copying the elements it clears it, so a caller can
  // hand the same VARIANT to the next query.
  static std::vector<double> DoublesOf(VARIANT* v) {
    std::vector<double> out;
    EXPECT_EQ(V_VT(v), VT_ARRAY | VT_R8);
    if (V_VT(v) != (VT_ARRAY | VT_R8)) return out;
    // These bounds describe an empty range, so the loop reads nothing if the bounds are not filled
    // in.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(V_ARRAY(v), 1, &lo);
    SafeArrayGetUBound(V_ARRAY(v), 1, &hi);
    for (LONG i = lo; i <= hi; ++i) {
      double d = NAN;
      SafeArrayGetElement(V_ARRAY(v), &i, &d);
      out.push_back(d);
    }
    VariantClear(v);
    return out;
  }

  // The sizes must match before the loop, which indexes both vectors by the length of the first. A
  // tolerance of 0 demands equal values.
  static void ExpectSame(const std::vector<XYM>& a, const std::vector<XYM>& b, double tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].x, b[i].x, tolerance) << i;
      EXPECT_NEAR(a[i].y, b[i].y, tolerance) << i;
      EXPECT_NEAR(a[i].m, b[i].m, tolerance) << i;
    }
  }
};

// Coordinates come as a flat x, y list, followed by one M per vertex. In both lines M equals x, so
// the expected point at M 5 is simply (5, 0).
const Part kLine10 = {{0, 0, 10, 0}, {0, 10}};
const Part kLine3 = {{0, 0, 5, 0, 10, 0}, {0, 5, 10}};

TEST_F(EditMQueriesClient, PointsAtMWithAndWithoutTheIndex) {
  if (!HasMSummary(Make({kLine10}).Get())) GTEST_SKIP() << "the attribute summary is not served yet";
  // Each component of a unit vector at 45 degrees. At the turn in (10, 0) the right-hand normals
  // are (0, -1) and (1, 0), their bisector is (h, -h), and an offset of 1 ends at (10 + h, -h).
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    std::vector<Part> parts;
    double m, offset;
    std::vector<XYM> expected;
  };
  // A vertex shared by two segments of one part answers once, but two parts that meet at M 5
  // answer once each. With Ms 0, 10, 0 over x 0 to 20, M 5 is met at x 5 and again at x 15. An M
  // above the range, or NaN, is no error: the call succeeds with an empty collection.
  const std::vector<Case> cases = {
      {"inside a segment", {kLine10}, 5, 0, {{5, 0, 5}}},
      {"a shared vertex once", {kLine3}, 5, 0, {{5, 0, 5}}},
      {"touching parts each", {{{0, 0, 5, 0}, {0, 5}}, {{5, 0, 10, 0}, {5, 10}}}, 5, 0, {{5, 0, 5}, {5, 0, 5}}},
      {"up and down", {{{0, 0, 10, 0, 20, 0}, {0, 10, 0}}}, 5, 0, {{5, 0, 5}, {15, 0, 5}}},
      // A positive offset goes to the side of the segments' normals (the right here).
      {"moved to the normal's side", {kLine10}, 5, 2, {{5, -2, 5}}},
      {"moved to the other side", {kLine10}, 5, -2, {{5, 2, 5}}},
      {"on the bisector at a turn", {{{0, 0, 10, 0, 10, 10}, {0, 5, 10}}}, 5, 1, {{10 + h, -h, 5}}},
      {"above the range", {kLine10}, 10.5, 0, {}},
      {"NaN", {kLine10}, NAN, 0, {}},
  };
  for (bool indexed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (indexed ? " indexed" : ""));
      ComPtr<IMSegmentation3> poly = Make(c.parts);
      ASSERT_TRUE(poly);
      AllowIndexing(poly.Get(), indexed);
      ComPtr<IGeometryCollection> points;
      ASSERT_EQ(poly->GetPointsAtM(c.m, c.offset, points.Address()), S_OK);
      ASSERT_TRUE(points);
      ExpectSame(PointsOf(points.Get()), c.expected, 1e-12);
    }
  }
}

TEST_F(EditMQueriesClient, SubcurvesBetweenMsWithDetailCodes) {
  if (!HasMSummary(Make({kLine10}).Get())) GTEST_SKIP() << "the attribute summary is not served yet";
  if (!PolylinesTakeParts()) GTEST_SKIP() << "polylines do not take parts through COM yet";
  struct Case {
    const char* name;
    std::vector<Part> parts;
    double fromM, toM;
    LONG fromCode, toCode;
    std::vector<std::vector<XYM>> expected;
  };
  // The two codes judge each end on its own. From -5 to 4 on Ms 0 to 10 gives 2 for the end below
  // the range and 1 for the end inside it, and the curve starts at M 0. A NaN end gives 48 and
  // leaves the other at 0. On the up-and-down line M 2 to 4 lies at x 2 to 4 and at x 18 to 16;
  // the second stretch runs against the line so that its Ms still go from 2 to 4.
  const std::vector<Case> cases = {
      {"along", {kLine3}, 2, 8, 1, 1, {{{2, 0, 2}, {5, 0, 5}, {8, 0, 8}}}},
      {"against", {kLine3}, 8, 2, 1, 1, {{{8, 0, 8}, {5, 0, 5}, {2, 0, 2}}}},
      {"clipped at the range", {kLine10}, -5, 4, 2, 1, {{{0, 0, 0}, {4, 0, 4}}}},
      {"below", {kLine10}, -5, -1, 2, 2, {}},
      {"above", {kLine10}, 11, 12, 3, 3, {}},
      {"equal", {kLine10}, 3, 3, 1, 1, {}},
      {"NaN from", {kLine10}, NAN, 3, 48, 0, {}},
      {"NaN to", {kLine10}, 3, NAN, 0, 48, {}},
      {"no Ms", {{{0, 0, 10, 0}, {NAN, NAN}}}, 2, 3, 32, 32, {}},
      {"two stretches of one part",
       {{{0, 0, 10, 0, 20, 0}, {0, 10, 0}}},
       2,
       4,
       1,
       1,
       {{{2, 0, 2}, {4, 0, 4}}, {{18, 0, 2}, {16, 0, 4}}}},
  };
  for (bool indexed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (indexed ? " indexed" : ""));
      ComPtr<IMSegmentation3> poly = Make(c.parts);
      ASSERT_TRUE(poly);
      AllowIndexing(poly.Get(), indexed);
      ComPtr<IGeometryCollection> result;
      // No case expects -1, so a code that the call leaves unwritten shows up as a mismatch.
      LONG fromCode = -1, toCode = -1;
      ASSERT_EQ(poly->GetSubcurveBetweenMsEx(c.fromM, c.toM, &fromCode, &toCode, result.Address()), S_OK);
      ASSERT_TRUE(result);
      EXPECT_EQ(fromCode, c.fromCode);
      EXPECT_EQ(toCode, c.toCode);
      std::vector<std::vector<XYM>> parts = PartsOf(result.Get());
      // Cases without a subcurve expect a collection with no parts, not a null result. The count
      // has to agree before the expected parts are indexed.
      ASSERT_EQ(parts.size(), c.expected.size());
      for (size_t i = 0; i < parts.size(); ++i) ExpectSame(parts[i], c.expected[i], 1e-12);
    }
  }
}

TEST_F(EditMQueriesClient, DistancesAtMReportSharedEndsOnce) {
  if (!HasMSummary(Make({kLine10}).Get())) GTEST_SKIP() << "the attribute summary is not served yet";
  // The middle segment is level at M 5 from x 1 to x 2, so M 5 holds along all of it and its two
  // ends are the answer. Both ends also belong to the neighbouring segments, yet each is listed
  // once. M 7.5 lies halfway between x 2 and x 3, at 2.5 of a length of 3.
  ComPtr<IMSegmentation3> level = Make({{{0, 0, 1, 0, 2, 0, 3, 0}, {0, 5, 5, 10}}});
  VARIANT v;
  ASSERT_EQ(level->GetDistancesAtM(VARIANT_FALSE, 5, &v), S_OK);
  EXPECT_EQ(DoublesOf(&v), (std::vector<double>{1, 2}));
  ASSERT_EQ(level->GetDistancesAtM(VARIANT_TRUE, 7.5, &v), S_OK);
  std::vector<double> ratio = DoublesOf(&v);
  ASSERT_EQ(ratio.size(), 1u);
  EXPECT_DOUBLE_EQ(ratio[0], 2.5 / 3);
  // A type planted beforehand shows that the call itself resets the VARIANT to empty. VT_I4 owns
  // no memory, so overwriting it leaks nothing.
  V_VT(&v) = VT_I4;
  ASSERT_EQ(level->GetDistancesAtM(VARIANT_FALSE, NAN, &v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
}

TEST_F(EditMQueriesClient, MsAtDistanceGiveBothPartsAtTheirJoint) {
  VARIANT v;
  // The first part covers distances 0 to 3 and the second 3 to 5. Distance 3 is both the end of
  // one (M 7) and the start of the other (M 20). Ratio 0.8 of length 5 is distance 4, halfway
  // along the second part, so M 25.
  ComPtr<IMSegmentation3> joint = Make({{{0, 0, 3, 0}, {0, 7}}, {{3, 0, 5, 0}, {20, 30}}});
  ASSERT_EQ(joint->GetMsAtDistance(3, VARIANT_FALSE, &v), S_OK);
  EXPECT_EQ(DoublesOf(&v), (std::vector<double>{7, 20}));
  ASSERT_EQ(joint->GetMsAtDistance(0.8, VARIANT_TRUE, &v), S_OK);
  EXPECT_EQ(DoublesOf(&v), (std::vector<double>{25}));
  V_VT(&v) = VT_I4;
  EXPECT_EQ(joint->GetMsAtDistance(-1, VARIANT_FALSE, &v), VX_E_BAD_VALUE);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
  ComPtr<IErrorInfo> info;
  // S_OK means an error object was waiting on this thread; GetErrorInfo answers S_FALSE when there
  // is none.
  EXPECT_EQ(GetErrorInfo(0, info.Address()), S_OK);
  EXPECT_TRUE(info);
}

TEST_F(EditMQueriesClient, NotMAwareAndPendingNormals) {
  // The form is filled with a box, one part and two points but no Ms, so the polyline imported
  // from it is not M-aware.
  vxtest::Form f;
  f.type = 3;
  f.box[2] = 10;
  f.parts = {0};
  f.xy = {0, 0, 10, 0};
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<IMSegmentation3> poly;
  ASSERT_EQ(shape->QueryInterface(IID_IMSegmentation3, poly.VoidAddress()), S_OK);
  ComPtr<IGeometryCollection> result;
  EXPECT_EQ(poly->GetPointsAtM(1, 0, result.Address()), VX_E_NOT_M_AWARE);
  EXPECT_EQ(poly->GetSubcurveBetweenMs(1, 2, result.Address()), VX_E_NOT_M_AWARE);
  // Both refusals must leave the output pointer null.
  EXPECT_FALSE(result);
  ComPtr<IMSegmentation3> aware = Make({kLine10});
  // The normals come in a geometry bag; while that class waits, its refusal is the answer.
  ComPtr<IGeometryCollection> bag;
  // The raw HRESULT is kept because failure is an allowed outcome here: it becomes the expected
  // answer of GetNormalsAtM below.
  const HRESULT bagHr = CoCreateInstance(CLSID_GeometryBag, nullptr, CLSCTX_INPROC_SERVER, IID_IGeometryCollection,
                                         bag.VoidAddress());
  EXPECT_EQ(aware->GetNormalsAtM(5, 1, result.Address()), SUCCEEDED(bagHr) ? S_OK : bagHr);
  EXPECT_EQ(static_cast<bool>(result), SUCCEEDED(bagHr));
  result.Reset();
  // Asked on the M-aware polyline, so the null output is what gets refused and not the lack of Ms.
  EXPECT_EQ(aware->GetPointsAtM(5, 0, nullptr), E_POINTER);
}

// A long polyline whose Ms wander up and down, with level steps and repeated values.
std::vector<Part> Wandering(std::mt19937& rng, int parts, int vertices) {
  // Both bounds are included, so M changes by -2 to 3 per vertex. A step of 0 makes a level
  // segment, and the falls bring earlier values back.
  std::uniform_int_distribution<int> step(-2, 3);
  std::vector<Part> out;
  // Both run on from part to part, so x keeps rising over the whole line while M wanders on from
  // where the last part stopped.
  double m = 0, x = 0;
  for (int p = 0; p < parts; ++p) {
    Part part;
    for (int i = 0; i < vertices; ++i) {
      part.xy.push_back(x);
      part.xy.push_back((i * 7) % 5);
      part.ms.push_back(m);
      x += 1;
      m += step(rng);
    }
    out.push_back(part);
  }
  return out;
}

TEST_F(EditMQueriesClient, TheIndexGivesExactlyTheWalksAnswers) {
  if (!HasMSummary(Make({kLine10}).Get())) GTEST_SKIP() << "the attribute summary is not served yet";
  // The fixed seed repeats the same lines and picks on each run, so a failing trial can be
  // reproduced.
  std::mt19937 rng(2026);
  const bool takeParts = PolylinesTakeParts();
  for (bool monotonic : {false, true}) {
    SCOPED_TRACE(monotonic ? "ascending" : "wandering");
    std::vector<Part> parts = Wandering(rng, 3, 300);
    // Replaces the Ms by 1.5 times x, which makes them rise strictly. With 900 vertices x ends at
    // 899 and M at 1348.5, so picks from -20 to 1350 can also fall outside the range at both ends.
    if (monotonic)
      for (Part& p : parts)
        for (size_t i = 0; i < p.ms.size(); ++i) p.ms[i] = p.xy[2 * i] * 1.5;
    ComPtr<IMSegmentation3> walked = Make(parts), indexed = Make(parts);
    AllowIndexing(indexed.Get(), true);
    double top = monotonic ? 1350 : 400;
    std::uniform_real_distribution<double> pick(-20, top);
    for (int trial = 0; trial < 200; ++trial) {
      // Odd trials round to the nearest half, for example 7.3 to 7.5, so that they can hit vertex
      // Ms exactly. Even trials mostly land inside segments.
      double m = trial % 2 ? std::round(pick(rng) * 2) / 2 : pick(rng);
      double offset = trial % 3 ? 0.25 : 0.0;
      ComPtr<IGeometryCollection> a, b;
      ASSERT_EQ(walked->GetPointsAtM(m, offset, a.Address()), S_OK);
      ASSERT_EQ(indexed->GetPointsAtM(m, offset, b.Address()), S_OK);
      // Tolerance 0, because the index may only narrow the search and must not change the result
      // in the last digit.
      ExpectSame(PointsOf(a.Get()), PointsOf(b.Get()), 0);
      if (!takeParts) continue;
      // The second M lies -5, -1.5, 2 or 5.5 from the first, so subcurves both along and against
      // the Ms are compared.
      double m2 = m + (trial % 4) * 3.5 - 5;
      ASSERT_EQ(walked->GetSubcurveBetweenMs(m, m2, a.Address()), S_OK);
      ASSERT_EQ(indexed->GetSubcurveBetweenMs(m, m2, b.Address()), S_OK);
      std::vector<std::vector<XYM>> pa = PartsOf(a.Get()), pb = PartsOf(b.Get());
      ASSERT_EQ(pa.size(), pb.size()) << m << " " << m2;
      for (size_t i = 0; i < pa.size(); ++i) ExpectSame(pa[i], pb[i], 0);
    }
  }
}

}  // namespace
