// Projection and longitude work of polylines and polygons that stay in their shape form,
// through the class factory and COM only, on systems made by code: the point arrays projected
// against PROJ and kept whole when a point cannot be projected, unwrapping across the
// antimeridian, the shift by a cut longitude that moves every point or none, and what answers
// without a geographic system. An attached caller's buffer is never written.
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

using Bytes = std::vector<BYTE>;

// One part per list of longitudes, latitudes counting up from 0 along each part unless given.
vxtest::Form Longitudes(uint32_t type, const std::vector<std::vector<double>>& parts,
                           const std::vector<double>& latitudes = {}) {
  vxtest::Form f;
  f.type = type;
  double lo = HUGE_VAL, hi = -HUGE_VAL, top = 0;
  for (const auto& part : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    double y = 0;
    for (double x : part) {
      if (!latitudes.empty()) y = latitudes[f.xy.size() / 2];
      f.xy.push_back(x);
      f.xy.push_back(y);
      lo = std::fmin(lo, x);
      hi = std::fmax(hi, x);
      top = std::fmax(top, y);
      y += 1;
    }
  }
  f.box[0] = lo;
  f.box[1] = 0;
  f.box[2] = hi;
  f.box[3] = top;
  return f;
}

class ShapePolyCoordsClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    if (!factory || FAILED(factory->CreateSpatialReference(code, sr.Address()))) return nullptr;
    return sr;
  }
  // The buffer attached in place, so that the geometry keeps its shape form.
  ComPtr<IGeometry2> Attached(Bytes& buffer, ISpatialReference* sr) {
    const bool polygon = buffer.size() >= 4 && buffer[0] == 5;
    ComPtr<IKOVAShape2> s = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(buffer.size());
    EXPECT_EQ(s->ImportFromKOVAShapeEx(kovaShapeImportAttach, &size, buffer.data()), S_OK);
    ComPtr<IGeometry2> g = As<IGeometry2>(s);
    if (sr) {
      EXPECT_EQ(g->putref_SpatialReference(sr), S_OK);
    }
    return g;
  }
  static std::vector<double> Xs(IUnknown* g) {
    ComPtr<IPointCollection> pc = As<IPointCollection>(g);
    LONG n = 0;
    pc->get_PointCount(&n);
    std::vector<WKSPoint> points(static_cast<size_t>(n));
    if (n) {
      EXPECT_EQ(pc->QueryWKSPoints(0, n, points.data()), S_OK);
    }
    std::vector<double> xs;
    for (const WKSPoint& p : points) xs.push_back(p.X);
    return xs;
  }
  static WKSEnvelope Box(IGeometry* g) {
    WKSEnvelope e{};
    ComPtr<IGeometry3> g3 = As<IGeometry3>(g);
    EXPECT_EQ(g3->QueryWKSEnvelope(&e), S_OK);
    return e;
  }
};

// PROJ's own conversion from geographic to a projected code, in longitude-latitude order.
std::vector<WKSPoint> ProjRun(const char* target, PJ_DIRECTION direction, std::vector<WKSPoint> p) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", target, nullptr);
  PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
  EXPECT_NE(op, nullptr);
  if (op)
    proj_trans_generic(op, direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
  proj_destroy(op);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  return p;
}

// Hint 0 asks for no horizon clip: the whole array goes through the engine as it is.
TEST_F(ShapePolyCoordsClient, ProjectsThePointArrayBesideProj) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), utm = ByCode(32633);
  ASSERT_TRUE(wgs84 && utm);
  const std::vector<double> lon = {12.5, 15, 17.75, 9.5, 20.25}, lat = {47.25, 52, 55.5, 44, 60};
  std::vector<WKSPoint> source;
  for (size_t i = 0; i < lon.size(); ++i) source.push_back({lon[i], lat[i]});
  const std::vector<WKSPoint> expected = ProjRun("EPSG:32633", PJ_FWD, source);
  Bytes buffer = vxtest::Build(Longitudes(3, {lon}, lat));
  const Bytes before = buffer;
  ComPtr<IGeometry2> g = Attached(buffer, wgs84.Get());
  ComPtr<IGeometry5> g5 = As<IGeometry5>(g);
  ASSERT_EQ(g5->ProjectEx5(utm.Get(), kovaTransformForward, nullptr, VARIANT_FALSE, 0, 0, 0), S_OK);
  ComPtr<IPointCollection> pc = As<IPointCollection>(g);
  std::vector<WKSPoint> got(source.size());
  ASSERT_EQ(pc->QueryWKSPoints(0, static_cast<LONG>(got.size()), got.data()), S_OK);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, expected[i].X, 1e-3) << i;
    EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-3) << i;
  }
  EXPECT_EQ(buffer, before);
  // And back, beside PROJ's inverse of the projected points.
  const std::vector<WKSPoint> back = ProjRun("EPSG:32633", PJ_INV, got);
  ASSERT_EQ(g5->ProjectEx5(wgs84.Get(), kovaTransformForward, nullptr, VARIANT_FALSE, 0, 0, 0), S_OK);
  ASSERT_EQ(pc->QueryWKSPoints(0, static_cast<LONG>(got.size()), got.data()), S_OK);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, back[i].X, 1e-9) << i;
    EXPECT_NEAR(got[i].Y, back[i].Y, 1e-9) << i;
  }
}

// A pole has no image in a Mercator projection: the projection fails and nothing has moved.
TEST_F(ShapePolyCoordsClient, APointThatCannotBeProjectedKeepsEveryPoint) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), mercator = ByCode(3857);
  ASSERT_TRUE(wgs84 && mercator);
  const std::vector<double> lon = {0, 20, 40, 60}, lat = {10, 45, 90, 20};
  Bytes buffer = vxtest::Build(Longitudes(3, {lon}, lat));
  ComPtr<IGeometry2> g = Attached(buffer, wgs84.Get());
  ComPtr<IGeometry5> g5 = As<IGeometry5>(g);
  EXPECT_EQ(g5->ProjectEx5(mercator.Get(), kovaTransformForward, nullptr, VARIANT_FALSE, 0, 0, 0), E_FAIL);
  EXPECT_EQ(Xs(g.Get()), lon);
  ComPtr<IPointCollection> pc = As<IPointCollection>(g);
  std::vector<WKSPoint> now(lon.size());
  ASSERT_EQ(pc->QueryWKSPoints(0, static_cast<LONG>(now.size()), now.data()), S_OK);
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].Y, lat[i]) << i;
  ComPtr<ISpatialReference> kept;
  ASSERT_EQ(g->get_SpatialReference(kept.Address()), S_OK);
  EXPECT_EQ(As<IUnknown>(kept).Get(), As<IUnknown>(wgs84).Get());
}

TEST_F(ShapePolyCoordsClient, UnwrapsAcrossTheAntimeridian) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326);
  ASSERT_TRUE(wgs84);
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<std::vector<double>> parts;
    HRESULT hr;
    std::vector<double> xs;
    std::vector<double> ys = {};
  } cases[] = {
      {"a polyline", 3, {{170, 179, -179, -170}}, S_OK, {170, 179, 181, 190}},
      {"a ring out and back", 5, {{170, 170, -170, -170, 170}}, S_OK, {170, 170, 190, 190, 170}, {0, 10, 10, 0, 0}},
      {"two lines, each on its own", 3, {{-170, 170}, {10, 20}}, S_OK, {-170, -190, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes buffer = vxtest::Build(Longitudes(c.type, c.parts, c.ys));
    const Bytes before = buffer;
    ComPtr<IGeometry2> g = Attached(buffer, wgs84.Get());
    EXPECT_EQ(g->GeoNormalize(), c.hr);
    EXPECT_EQ(Xs(g.Get()), c.xs);
    const WKSEnvelope e = Box(g.Get());
    EXPECT_EQ(e.XMin, *std::min_element(c.xs.begin(), c.xs.end()));
    EXPECT_EQ(e.XMax, *std::max_element(c.xs.begin(), c.xs.end()));
    EXPECT_EQ(buffer, before);
  }
  ComPtr<IGeometry2> empty = As<IGeometry2>(New<IGeometry>(CLSID_Polyline));
  ASSERT_EQ(empty->putref_SpatialReference(wgs84.Get()), S_OK);
  EXPECT_EQ(empty->GeoNormalize(), VX_HR(0x00040248));
}

TEST_F(ShapePolyCoordsClient, ACutLongitudeMovesEveryPointWestOfItOrNone) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326);
  ComPtr<ISpatialReference> utm = ByCode(32633);
  ASSERT_TRUE(wgs84 && utm);
  struct Case {
    const char* what;
    std::vector<std::vector<double>> parts;
    double longitude;
    HRESULT hr;
    std::vector<double> xs;
  } cases[] = {
      {"across the antimeridian", {{170, 179, -179, -170}}, -10, S_OK, {170, 179, 181, 190}},
      {"wholly east of the cut", {{10, 20}}, 0, S_OK, {10, 20}},
      {"a short step torn by the cut", {{-100, -90}, {0, 5, 20}}, -170, E_FAIL, {-100, -90, 0, 5, 20}},
  };
  for (ISpatialReference* sr : {wgs84.Get(), utm.Get()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Bytes buffer = vxtest::Build(Longitudes(3, c.parts));
      const Bytes before = buffer;
      ComPtr<IGeometry2> g = Attached(buffer, sr);
      EXPECT_EQ(g->GeoNormalizeFromLongitude(c.longitude), c.hr);
      EXPECT_EQ(Xs(g.Get()), c.xs);
      EXPECT_EQ(Box(g.Get()).XMax, *std::max_element(c.xs.begin(), c.xs.end()));
      EXPECT_EQ(buffer, before);
    }
  }
}

// An arc's record keeps a point of its own that moving the vertices would leave behind.
TEST_F(ShapePolyCoordsClient, ACurvedBufferShiftsAsSegments) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326);
  ASSERT_TRUE(wgs84);
  vxtest::Form f = Longitudes(3, {{170, 179, -179, -170}});
  f.type = 50;
  f.curves = true;
  vxtest::AddArc(f, 0, 174.5, 0.5);
  Bytes buffer = vxtest::Build(f);
  const Bytes before = buffer;
  ComPtr<IGeometry2> g = Attached(buffer, wgs84.Get());
  // The facade moves curves as segments: the arc goes along with its ends, and the caller's
  // bytes stay as they were.
  EXPECT_EQ(g->GeoNormalizeFromLongitude(-10), S_OK);
  EXPECT_EQ(Xs(g.Get()), (std::vector<double>{170, 179, 181, 190}));
  EXPECT_EQ(buffer, before);
}

TEST_F(ShapePolyCoordsClient, WithoutAGeographicSystemNothingMoves) {
  ComPtr<ISpatialReference> utm = ByCode(32633);
  ASSERT_TRUE(utm);
  ComPtr<ISpatialReference> unknown = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  for (ISpatialReference* sr : {static_cast<ISpatialReference*>(nullptr), unknown.Get()}) {
    Bytes buffer = vxtest::Build(Longitudes(3, {{170, -170}}));
    ComPtr<IGeometry2> g = Attached(buffer, sr);
    EXPECT_EQ(g->GeoNormalizeFromLongitude(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
    EXPECT_EQ(g->GeoNormalize(), VX_E_NO_GEOGRAPHIC_SYSTEM);
    EXPECT_EQ(Xs(g.Get()), (std::vector<double>{170, -170}));
  }
  // A projected system lends its span to the cut, but its coordinates are no longitudes to unwrap.
  Bytes buffer = vxtest::Build(Longitudes(3, {{170, -170}}));
  ComPtr<IGeometry2> g = Attached(buffer, utm.Get());
  EXPECT_EQ(g->GeoNormalize(), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_EQ(Xs(g.Get()), (std::vector<double>{170, -170}));
}

}  // namespace
