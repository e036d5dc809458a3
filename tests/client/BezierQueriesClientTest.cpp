// The Bezier curve's measurement and point queries as a client meets them: what an empty curve
// answers on each interface, with the records a client reads back.
#include <cmath>
#include <functional>

#include "ClientFixture.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class BezierQueriesClient : public VexaClient {
 protected:
  ComPtr<IPoint> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    return p;
  }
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
         return empty->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_FALSE, out.Get(), &value, nullptr,
                                             nullptr);
       },
       [&] { return std::isnan(value) && IsEmpty(out.Get()); }},
      // Refused before the curve is looked at, even when it is empty.
      {"QueryPointAndDistance, embedded extension", VX_E_BAD_VALUE, &IID_IBezierCurve,
       [&] {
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
      {"QueryPointsAndDistances", E_NOTIMPL, &IID_ICurve3,
       [&] {
         IEnumPointAndDistance* points = nullptr;
         HRESULT hr =
             As<ICurve3>(empty)->QueryPointsAndDistances(kovaNoExtension, 1, in.Get(), VARIANT_FALSE, &value, &points);
         return points ? E_UNEXPECTED : hr;
       },
       [&] { return std::isnan(value); }},
  };
  for (const auto& c : cases) {
    out->PutCoords(3, 4);
    TakeErrorText();
    EXPECT_EQ(c.call(), c.expected) << c.name;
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
  EXPECT_EQ(empty->QueryInflectionPoint(out.Get()), S_OK);
  EXPECT_TRUE(IsEmpty(out.Get()));
  EXPECT_EQ(empty->QueryInflectionPoint(nullptr), E_POINTER);
}

}  // namespace
