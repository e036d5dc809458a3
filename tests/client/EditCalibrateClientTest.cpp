// M sequences through the class factory and COM only: a one-part measured polyline gets Ms
// between two vertices (by distance and by its old Ms, extrapolated before and after) and Ms
// from the end nearer an origin; the simplicity and index checks answer their codes with error
// records and change nothing, for several parts too (whose Ms the segment graph computes;
// GraphMeasuresClientTest.cpp has their closed forms).
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "MeasuredPolyline.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

class EditCalibrateClient : public VexaClient {
 protected:
  // A polyline of one part per entry (xy pairs along y = 0 at the given xs), M aware, switched
  // to editing and marked known simple when asked.
  ComPtr<IMSegmentation3> Make(const std::vector<std::vector<double>>& xs, const std::vector<std::vector<double>>& ms,
                               bool simple = true) {
    std::vector<MeasuredPart> parts;
    for (size_t p = 0; p < xs.size(); ++p) {
      parts.push_back({{}, ms[p]});
      for (double x : xs[p]) parts.back().xy.push_back(x), parts.back().xy.push_back(0);
    }
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polyline);
    ComPtr<IMSegmentation3> m = ImportMeasured(shape.Get(), parts);
    ComPtr<ITopologicalOperator2> topo;
    EXPECT_EQ(shape->QueryInterface(IID_ITopologicalOperator2, topo.VoidAddress()), S_OK);
    if (topo) {
      EXPECT_EQ(topo->put_IsKnownSimple(simple ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    }
    return m;
  }

  // The Ms at the vertices of a one-part polyline whose vertices lie at the given distances,
  // read back through the M queries.
  static std::vector<double> Ms(IMSegmentation3* poly, const std::vector<double>& distances) {
    std::vector<double> out;
    for (double d : distances) {
      VARIANT v;
      if (FAILED(poly->GetMsAtDistance(d, VARIANT_FALSE, &v)) || V_VT(&v) != (VT_ARRAY | VT_R8)) return {};
      LONG first = 0;
      double m = NAN;
      SafeArrayGetElement(V_ARRAY(&v), &first, &m);
      VariantClear(&v);
      out.push_back(m);
    }
    return out;
  }

  ComPtr<IPoint> PointAt(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }

  static void ExpectMs(const std::vector<double>& got, const std::vector<double>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
  }

  static bool Recorded() {
    ComPtr<IErrorInfo> info;
    return GetErrorInfo(0, info.Address()) == S_OK && info;
  }
  // The text of the thread's error record (which it takes).
  static std::wstring Description() {
    ComPtr<IErrorInfo> info;
    BSTR text = nullptr;
    if (GetErrorInfo(0, info.Address()) != S_OK || !info || FAILED(info->GetDescription(&text)) || !text) return {};
    std::wstring out(text);
    SysFreeString(text);
    return out;
  }
};

const std::vector<double> kFourUnits = {0, 1, 2, 3, 4};

TEST_F(EditCalibrateClient, UpdatesByDistanceBetweenTwoVertices) {
  struct Case {
    LONG fromPoint, toPoint;
    double fromM, toM;
    LONG how;
    std::vector<double> expected;
  };
  for (const Case& c : std::vector<Case>{{1, 3, 10, 30, 1, {100, 10, 20, 30, 100}},
                                         {1, 3, 10, 30, 7, {0, 10, 20, 30, 40}},
                                         {3, 1, 30, 10, 1, {100, 10, 20, 30, 100}},
                                         {3, 1, 30, 10, 4, {0, 10, 100, 100, 100}}}) {
    SCOPED_TRACE(c.how);
    ComPtr<IMSegmentation3> poly = Make({kFourUnits}, {{100, 100, 100, 100, 100}});
    ASSERT_EQ(poly->UpdateMsByDistance(0, c.fromPoint, 0, c.toPoint, c.fromM, c.toM, c.how, VARIANT_FALSE), S_OK);
    ExpectMs(Ms(poly.Get(), kFourUnits), c.expected);
  }
  // Ms changed, the shape did not: a second update still finds the polyline known simple.
  ComPtr<IMSegmentation3> poly = Make({kFourUnits}, {{100, 100, 100, 100, 100}});
  ASSERT_EQ(poly->UpdateMsByDistance(0, 0, 0, 4, 0, 4, 1, VARIANT_FALSE), S_OK);
  ASSERT_EQ(poly->UpdateMsByDistance(0, 0, 0, 2, 0, 4, 1, VARIANT_FALSE), S_OK);
  ExpectMs(Ms(poly.Get(), kFourUnits), {0, 2, 4, 3, 4});
}

// Calibration points with their Ms split the polyline there and spread the Ms between them,
// extrapolated to both ends (mask 7), through the real split and its records.
TEST_F(EditCalibrateClient, CalibratesByDistanceAtNewVertices) {
  ComPtr<IMSegmentation3> poly = Make({{0, 10}}, {{NAN, NAN}});
  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
  ComPtr<IMAware> aware;
  ASSERT_EQ(points->QueryInterface(IID_IMAware, aware.VoidAddress()), S_OK);
  aware->put_MAware(VARIANT_TRUE);
  for (auto [x, m] : {std::pair{8.0, 400.0}, std::pair{2.0, 100.0}}) {  // given out of order
    ComPtr<IPoint> p = PointAt(x, 0.5);
    ComPtr<IMAware> pm;
    ASSERT_EQ(p->QueryInterface(IID_IMAware, pm.VoidAddress()), S_OK);
    pm->put_MAware(VARIANT_TRUE);
    p->put_M(m);
    ASSERT_EQ(points->AddPoint(p.Get(), nullptr, nullptr), S_OK);
  }
  ComPtr<IEnumVertex> vertices;
  ASSERT_EQ(points->get_EnumVertices(vertices.Address()), S_OK);
  ComPtr<IEnumSplitPoint> splits;
  ASSERT_EQ(poly->CalibrateByDistance(vertices.Get(), 7, VARIANT_FALSE, -1, splits.Address()), S_OK);
  ASSERT_TRUE(splits);
  ExpectMs(Ms(poly.Get(), {0, 2, 8, 10}), {0, 100, 400, 500});
  // The records follow the curve: the split at 2 first, on vertex 1, then 8 on vertex 2.
  ComPtr<IPoint> at;
  LONG part = -1, vertex = -1;
  double distance = 0;
  ASSERT_EQ(splits->Next(at.Address(), &part, &vertex), S_OK);
  EXPECT_EQ(vertex, 1);
  splits->get_SplitDistance(&distance);
  EXPECT_NEAR(distance, 2, 1e-12);
  at.Reset();
  ASSERT_EQ(splits->Next(at.Address(), &part, &vertex), S_OK);
  EXPECT_EQ(vertex, 2);
  splits->get_SplitDistance(&distance);
  EXPECT_NEAR(distance, 8, 1e-12);
}

TEST_F(EditCalibrateClient, UpdatesByTheOldMs) {
  ComPtr<IMSegmentation3> poly = Make({{0, 1, 2, 3}}, {{0, 1, 3, 4}});
  double m = 0;
  if (poly->get_MMin(&m) == E_NOTIMPL) GTEST_SKIP() << "the attribute summary is not served yet";
  ASSERT_EQ(poly->UpdateMsByMs(0, 0, 0, 3, 0, 8, 1), S_OK);
  ExpectMs(Ms(poly.Get(), {0, 1, 2, 3}), {0, 2, 6, 8});
}

TEST_F(EditCalibrateClient, MsFromTheNearerEnd) {
  ComPtr<IMSegmentation3> poly = Make({{0, 4, 10}}, {{0, 0, 0}});
  ASSERT_EQ(poly->SetMsAsDistance2(PointAt(11, 0).Get(), 1, 0, VARIANT_FALSE), S_OK);
  ExpectMs(Ms(poly.Get(), {0, 4, 10}), {10, 6, 0});
  ASSERT_EQ(poly->SetMsAsDistance2(PointAt(-1, 0).Get(), 2, 5, VARIANT_FALSE), S_OK);
  ExpectMs(Ms(poly.Get(), {0, 4, 10}), {5, 13, 25});
  EXPECT_EQ(poly->SetMsAsDistance2(nullptr, 1, 0, VARIANT_FALSE), E_POINTER);
}

TEST_F(EditCalibrateClient, ChecksAnswerTheirCodes) {
  ComPtr<IMSegmentation3> notSimple = Make({kFourUnits}, {{0, 1, 2, 3, 4}}, false);
  EXPECT_EQ(notSimple->UpdateMsByDistance(0, 1, 0, 3, 10, 30, 1, VARIANT_FALSE), VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_TRUE(Recorded());
  EXPECT_EQ(notSimple->SetMsAsDistance2(PointAt(0, 0).Get(), 1, 0, VARIANT_FALSE), VX_E_NOT_KNOWN_SIMPLE);
  ComPtr<IMSegmentation3> poly = Make({kFourUnits}, {{0, 1, 2, 3, 4}});
  struct Case {
    LONG fromPart, fromPoint, toPart, toPoint;
    HRESULT expected;
    const wchar_t* text;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 0, 1, E_INVALIDARG, L"from part"},
                                         {0, 0, -1, 1, E_INVALIDARG, L"to part"},
                                         {0, 1, 0, 5, E_INVALIDARG, L"vertex index"},
                                         {0, 2, 0, 2, VX_E_BAD_VALUE, L"out of range"}}) {
    SCOPED_TRACE(c.toPoint);
    EXPECT_EQ(poly->UpdateMsByDistance(c.fromPart, c.fromPoint, c.toPart, c.toPoint, 0, 1, 7, VARIANT_FALSE),
              c.expected);
    EXPECT_NE(Description().find(c.text), std::wstring::npos);
  }
  ExpectMs(Ms(poly.Get(), kFourUnits), {0, 1, 2, 3, 4});
  // Several parts go along the segment graph after the same checks.
  ComPtr<IMSegmentation3> twoParts = Make({{0, 1}, {2, 3}}, {{0, 1}, {2, 3}});
  EXPECT_EQ(twoParts->UpdateMsByDistance(0, 0, 1, 1, 0, 10, 1, VARIANT_FALSE), S_OK);
  EXPECT_EQ(twoParts->SetMsAsDistance2(PointAt(0, 0).Get(), 1, 0, VARIANT_FALSE), S_OK);
  EXPECT_EQ(twoParts->UpdateAllMsByMs(PointAt(0, 0).Get(), 1, 0, VARIANT_FALSE), S_OK);
  ComPtr<IMSegmentation3> twoNotSimple = Make({{0, 1}, {2, 3}}, {{0, 1}, {2, 3}}, false);
  EXPECT_EQ(twoNotSimple->UpdateMsByDistance(0, 0, 1, 1, 0, 10, 1, VARIANT_FALSE), VX_E_NOT_KNOWN_SIMPLE);
  EXPECT_TRUE(Recorded());
  EXPECT_EQ(twoNotSimple->SetMsAsDistance2(PointAt(0, 0).Get(), 1, 0, VARIANT_FALSE), VX_E_NOT_KNOWN_SIMPLE);
}

}  // namespace
