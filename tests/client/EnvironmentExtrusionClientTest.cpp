// The environment's extrusions through COM: points and multipoints become Z-aware polylines of
// one line per point in the input's order, polylines, polygons and envelopes multipatches, and
// other geometries are refused.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/environment.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/geometry3d.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class EnvironmentExtrusionClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    extrude = New<IExtrude2>(CLSID_GeometryEnvironment);
  }
  void TearDown() override {
    extrude = nullptr;
    VexaClient::TearDown();
  }
  ComPtr<IPoint> Point(double x, double y, double z) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    As<IZAware>(p)->put_ZAware(VARIANT_TRUE);
    p->PutCoords(x, y);
    p->put_Z(z);
    return p;
  }
  // The parts of a polyline as X, Y, Z triples.
  static std::vector<std::vector<WKSPointZ>> Paths(IGeometry* g) {
    std::vector<std::vector<WKSPointZ>> out;
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(g);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      parts->get_Geometry(i, part.Address());
      ComPtr<IPointCollection4> points = As<IPointCollection4>(part);
      LONG count = 0;
      points->get_PointCount(&count);
      std::vector<WKSPointZ> path(static_cast<size_t>(count));
      points->QueryWKSPointZs(0, count, path.data());
      out.push_back(path);
    }
    return out;
  }
  ComPtr<IExtrude2> extrude;
};

TEST_F(EnvironmentExtrusionClient, PointsBecomeOneLineEach) {
  ComPtr<ILine> line = New<ILine>(CLSID_Line);
  ASSERT_EQ(line->PutCoords(Point(0, 0, 1).Get(), Point(4, 3, 7).Get()), S_OK);
  ComPtr<IVector3D> vector = New<IVector3D>(CLSID_Vector3D);
  vector->SetComponents(1, 2, 3);
  struct Case {
    const char* what;
    HRESULT (*run)(IExtrude2*, IGeometry*, IGeometry**, IUnknown*);
    IUnknown* argument;
    WKSPointZ from, to;  // of the point (10, 20, 5)
  };
  const Case cases[] = {
      {"offset", [](IExtrude2* e, IGeometry* g, IGeometry** r, IUnknown*) { return e->Extrude(10, g, r); }, nullptr,
       {10, 20, 5}, {10, 20, 15}},
      {"relative",
       [](IExtrude2* e, IGeometry* g, IGeometry** r, IUnknown* v) {
         return e->ExtrudeRelative(static_cast<IVector3D*>(v), g, r);
       },
       vector.Get(), {10, 20, 5}, {11, 22, 8}},
      {"along line",
       [](IExtrude2* e, IGeometry* g, IGeometry** r, IUnknown* l) {
         return e->ExtrudeAlongLine(static_cast<ILine*>(l), g, r);
       },
       line.Get(), {10, 20, 1}, {14, 23, 7}},
      {"from to", [](IExtrude2* e, IGeometry* g, IGeometry** r, IUnknown*) { return e->ExtrudeFromTo(-1, 2, g, r); },
       nullptr, {10, 20, -1}, {10, 20, 2}},
  };
  for (const Case& c : cases) {
    ComPtr<IGeometry> result;
    ASSERT_EQ(c.run(extrude.Get(), As<IGeometry>(Point(10, 20, 5)).Get(), result.Address(), c.argument), S_OK) << c.what;
    kovaGeometryType type = kovaGeometryNull;
    result->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPolyline) << c.what;
    VARIANT_BOOL aware = VARIANT_FALSE;
    As<IZAware>(result)->get_ZAware(&aware);
    EXPECT_EQ(aware, VARIANT_TRUE) << c.what;
    const auto paths = Paths(result.Get());
    ASSERT_EQ(paths.size(), 1u) << c.what;
    ASSERT_EQ(paths[0].size(), 2u) << c.what;
    EXPECT_EQ(paths[0][0].X, c.from.X) << c.what;
    EXPECT_EQ(paths[0][0].Z, c.from.Z) << c.what;
    EXPECT_EQ(paths[0][1].X, c.to.X) << c.what;
    EXPECT_EQ(paths[0][1].Y, c.to.Y) << c.what;
    EXPECT_EQ(paths[0][1].Z, c.to.Z) << c.what;
  }

  ComPtr<IPointCollection4> multipoint = New<IPointCollection4>(CLSID_Multipoint);
  As<IZAware>(multipoint)->put_ZAware(VARIANT_TRUE);
  WKSPointZ points[] = {{1, 1, 0}, {2, 2, 1}, {3, 3, 2}};
  ASSERT_EQ(multipoint->AddWKSPointZs(3, points), S_OK);
  ComPtr<IGeometry> result;
  ASSERT_EQ(extrude->Extrude(4, As<IGeometry>(multipoint).Get(), result.Address()), S_OK);
  const auto paths = Paths(result.Get());
  ASSERT_EQ(paths.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(paths[i][0].X, points[i].X);
    EXPECT_EQ(paths[i][1].Z, points[i].Z + 4);
  }
}

TEST_F(EnvironmentExtrusionClient, AreasBecomeMultipatchesAndOthersAreRefused) {
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  e->PutCoords(0, 0, 2, 3);
  ComPtr<IGeometry> result;
  ASSERT_EQ(extrude->ExtrudeFromTo(0, 5, As<IGeometry>(e).Get(), result.Address()), S_OK);
  kovaGeometryType type = kovaGeometryNull;
  result->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryMultiPatch);
  LONG parts = 0;
  As<IGeneralMultiPatchInfo>(result)->get_PatchCount(&parts);
  EXPECT_EQ(parts, 3);

  // The multipatch's refusal comes with the multipatch handed out.
  ComPtr<IGeometry> refused;
  EXPECT_EQ(extrude->ExtrudeAbsolute(5, As<IGeometry>(e).Get(), refused.Address()), VX_E_NOT_Z_AWARE);
  EXPECT_TRUE(refused);

  ComPtr<IGeometry> none;
  EXPECT_EQ(extrude->Extrude(1, result.Get(), none.Address()), VX_E_WRONG_TYPE);
  EXPECT_FALSE(none);
  EXPECT_EQ(extrude->Extrude(1, nullptr, none.Address()), E_POINTER);
  EXPECT_EQ(extrude->ExtrudeRelative(nullptr, As<IGeometry>(e).Get(), none.Address()), E_POINTER);
}

}  // namespace
