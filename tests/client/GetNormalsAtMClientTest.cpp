// The normals at an M through the class factory and COM: one line per point at the M, from
// the curve to the point moved sideways, in a geometry bag.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "MeasuredPolyline.h"
#include "vexa/bag.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

class GetNormalsAtMClient : public VexaClient {
 protected:
  static bool BagsAreBuilt() {
    ComPtr<IGeometryCollection> bag;
    return SUCCEEDED(CoCreateInstance(CLSID_GeometryBag, nullptr, CLSCTX_INPROC_SERVER, IID_IGeometryCollection,
                                      bag.VoidAddress()));
  }
  ComPtr<IMSegmentation3> Make(const std::vector<MeasuredPart>& parts) {
    return ImportMeasured(New<IKOVAShape2>(CLSID_Polyline).Get(), parts);
  }
  struct Normal {
    WKSPoint from, to;
  };
  static std::vector<Normal> Lines(IGeometryCollection* bag) {
    std::vector<Normal> out;
    LONG n = 0;
    bag->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      bag->get_Geometry(i, g.Address());
      ComPtr<ISegment> line;
      EXPECT_EQ(g->QueryInterface(IID_ISegment, line.VoidAddress()), S_OK);
      Normal v{};
      line->QueryWKSFromPoint(&v.from);
      line->QueryWKSToPoint(&v.to);
      out.push_back(v);
    }
    return out;
  }
};

TEST_F(GetNormalsAtMClient, OneLinePerPointAtTheM) {
  if (!BagsAreBuilt()) GTEST_SKIP() << "the geometry bag is not built yet";
  struct Case {
    const char* what;
    std::vector<MeasuredPart> parts;
    double m, length;
    std::vector<Normal> want;
  } cases[] = {
      // Normals point to the right of the curve, as the segments' own normals do.
      {"mid-segment", {{{0, 0, 10, 0}, {0, 10}}}, 5, 2, {{{5, 0}, {5, -2}}}},
      {"a negative length goes left", {{{0, 0, 10, 0}, {0, 10}}}, 5, -2, {{{5, 0}, {5, 2}}}},
      // A vertex shared by two segments is one point, moved along the bisector of the normals.
      {"a turning vertex",
       {{{0, 0, 10, 0, 10, 10}, {0, 5, 10}}},
       5,
       1,
       {{{10, 0}, {10 + std::sqrt(0.5), -std::sqrt(0.5)}}}},
      // The end of one part and the start of the next give a line each.
      {"two parts that touch", {{{0, 0, 10, 0}, {0, 5}}, {{10, 0, 20, 0}, {5, 10}}}, 5, 1,
       {{{10, 0}, {10, -1}}, {{10, 0}, {10, -1}}}},
      {"an M beyond the range", {{{0, 0, 10, 0}, {0, 10}}}, 20, 1, {}},
      {"no M", {{{0, 0, 10, 0}, {0, 10}}}, NAN, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IMSegmentation3> poly = Make(c.parts);
    ComPtr<IGeometryCollection> bag;
    ASSERT_EQ(poly->GetNormalsAtM(c.m, c.length, bag.Address()), S_OK);
    ASSERT_TRUE(bag);
    const std::vector<Normal> got = Lines(bag.Get());
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].from.X, c.want[i].from.X, 1e-9) << i;
      EXPECT_NEAR(got[i].from.Y, c.want[i].from.Y, 1e-9) << i;
      EXPECT_NEAR(got[i].to.X, c.want[i].to.X, 1e-9) << i;
      EXPECT_NEAR(got[i].to.Y, c.want[i].to.Y, 1e-9) << i;
    }
  }
}

TEST_F(GetNormalsAtMClient, RefusedWithoutMsOrAResult) {
  ComPtr<IMSegmentation3> poly = Make({{{0, 0, 10, 0}, {0, 10}}});
  EXPECT_EQ(poly->GetNormalsAtM(5, 1, nullptr), E_POINTER);
  ComPtr<IMAware> aware;
  ASSERT_EQ(poly->QueryInterface(IID_IMAware, aware.VoidAddress()), S_OK);
  aware->put_MAware(VARIANT_FALSE);
  ComPtr<IGeometryCollection> bag;
  EXPECT_EQ(poly->GetNormalsAtM(5, 1, bag.Address()), VX_E_NOT_M_AWARE);
  EXPECT_FALSE(bag);
}

}  // namespace
