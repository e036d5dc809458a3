// Projection between the library's own coordinate systems, made by code through the
// environment's factory: points and multipoints against PROJ, an envelope's extremes against 10^5 points of
// its boundary projected by PROJ, and a point's MGRS text against GeographicLib.
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

// Takes geometries from geographic coordinates to UTM zone 33 and back, and holds the results
// against values computed independently. The tests share two systems that the fixture makes before
// a test body runs; a test skips itself when one of them is null. Expected coordinates come from a
// PROJ operation that lives for one test and runs forward or inverse on plain arrays in longitude,
// latitude order. A geometry must be given its source system before it is projected, and the
// coordinates are then read back from the same object.
class ProjOperation {
 public:
  explicit ProjOperation(const char* target) : m_ctx(proj_context_create()) {
    // EPSG:4326 is defined with latitude first, so the raw operation would expect swapped
    // coordinates. The normalized one takes longitude as X, as the test points do, and is a
    // separate object, so the raw one is destroyed at once.
    PJ* raw = proj_create_crs_to_crs(m_ctx, "EPSG:4326", target, nullptr);
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  ~ProjOperation() {
    // The operation was created in the context, so it goes first.
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  // A copy would hold the same two raw handles and destroy them a second time.
  ProjOperation(const ProjOperation&) = delete;
  ProjOperation& operator=(const ProjOperation&) = delete;
  // Transforms its by-value copy in place, so the caller's points stay usable as the reference. X
  // and Y are interleaved, hence the stride of a whole WKSPoint for both. The list must not be
  // empty, because the address of its first element is taken.
  std::vector<WKSPoint> Run(PJ_DIRECTION direction, std::vector<WKSPoint> p) const {
    proj_trans_generic(m_op, direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    return p;
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

class ProjectionSystemsClient : public VexaClient {
 protected:
  // A system of the authority's database from the environment's factory, or null when this
  // build cannot make it.
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    if (!factory || FAILED(factory->CreateSpatialReference(code, sr.Address()))) return nullptr;
    return sr;
  }
  void SetUp() override {
    VexaClient::SetUp();
    wgs84 = ByCode(4326);
    utm33 = ByCode(32633);
  }
  // Drops the references before the base tears down, the reverse of the order in SetUp.
  void TearDown() override {
    wgs84 = nullptr;
    utm33 = nullptr;
    VexaClient::TearDown();
  }
  ComPtr<ISpatialReference> wgs84;
  ComPtr<ISpatialReference> utm33;
};

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would end
// only the helper, and the test would go on with null systems.
#define VX_NEED_SYSTEMS() \
  if (!wgs84 || !utm33) GTEST_SKIP() << "the coordinate systems cannot be defined by code in this build"

// Envelopes are cut to the horizons, which a build may not offer yet.
#define VX_NEED_HORIZONS()                                                                      \
  VX_NEED_SYSTEMS();                                                                            \
  {                                                                                             \
    WKSEnvelope h{};                                                                            \
    VARIANT_BOOL keep = VARIANT_TRUE;                                                           \
    IGeometry* polygon = nullptr;                                                               \
    HRESULT hr = As<IProjectedCoordinateSystem4>(utm33.Get())->GetHorizon(&h, &keep, &polygon); \
    if (polygon) polygon->Release();                                                            \
    if (hr == E_NOTIMPL) GTEST_SKIP() << "the projected system offers no horizon yet";          \
  }

TEST_F(ProjectionSystemsClient, PointThereAndBackMatchesProj) {
  VX_NEED_SYSTEMS();
  ProjOperation peer("EPSG:32633");
  // Longitude, latitude: on the zone's central meridian, 5.5 degrees west of it, 6 degrees east in
  // the southern hemisphere where this system's northings are negative, and just north of the
  // equator, about 110 m up.
  const std::vector<WKSPoint> cases{{15, 52}, {9.5, 47.25}, {21, -33}, {15, 0.001}};
  const std::vector<WKSPoint> expected = peer.Run(PJ_FWD, cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(cases[i].X, cases[i].Y);
    p->putref_SpatialReference(wgs84.Get());
    ASSERT_EQ(p->Project(utm33.Get()), S_OK);
    double x = 0, y = 0;
    p->QueryCoords(&x, &y);
    EXPECT_NEAR(x, expected[i].X, 1e-3) << i;
    EXPECT_NEAR(y, expected[i].Y, 1e-3) << i;
    // Starts from the projected result, so errors of both directions add up. The comparison is
    // with the original degrees, where 1e-8 is about a millimetre on the ground, matching the
    // metre tolerance above.
    ASSERT_EQ(p->Project(wgs84.Get()), S_OK);
    p->QueryCoords(&x, &y);
    EXPECT_NEAR(x, cases[i].X, 1e-8) << i;
    EXPECT_NEAR(y, cases[i].Y, 1e-8) << i;
  }
}

TEST_F(ProjectionSystemsClient, MultipointMatchesProj) {
  VX_NEED_SYSTEMS();
  ProjOperation peer("EPSG:32633");
  std::vector<WKSPoint> points;
  for (int i = 0; i < 1000; ++i) points.push_back({10 + 0.01 * i, 40 + 0.02 * i});
  ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
  mp->AddWKSPoints(static_cast<LONG>(points.size()), points.data());
  // The same object seen through another interface, so projecting it changes what the point
  // collection returns below.
  ComPtr<IGeometry> g = As<IGeometry>(mp.Get());
  g->putref_SpatialReference(wgs84.Get());
  ASSERT_EQ(g->Project(utm33.Get()), S_OK);
  std::vector<WKSPoint> got(points.size());
  ASSERT_EQ(mp->QueryWKSPoints(0, static_cast<LONG>(got.size()), got.data()), S_OK);
  const std::vector<WKSPoint> expected = peer.Run(PJ_FWD, points);
  // The stride of 37 checks 28 points and ends exactly on the last one, since 27 * 37 = 999.
  for (size_t i = 0; i < got.size(); i += 37) {
    EXPECT_NEAR(got[i].X, expected[i].X, 1e-3) << i;
    EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-3) << i;
  }
}

TEST_F(ProjectionSystemsClient, EnvelopeExtremesMatchItsProjectedBoundary) {
  VX_NEED_HORIZONS();
  ProjOperation peer("EPSG:32633");
  // The extremes need not lie at corners. In the first box the lowest northing is on the bottom
  // side at longitude 15, as a parallel's image curves away from the equator; in the second, the
  // greatest easting is on the right side at the equator.
  const WKSEnvelope boxes[] = {{10, 40, 20, 60}, {0, -10, 30, 10}, {14.5, 70, 15.5, 80}};
  for (const WKSEnvelope& box : boxes) {
    std::vector<WKSPoint> boundary;
    const int perSide = 25000;
    for (int i = 0; i < perSide; ++i) {
      // s stays below 1, so a side stops one step short of the next corner, which the following
      // side supplies. The four sides together visit each corner once.
      const double s = static_cast<double>(i) / perSide;
      boundary.push_back({box.XMin + s * (box.XMax - box.XMin), box.YMin});
      boundary.push_back({box.XMax, box.YMin + s * (box.YMax - box.YMin)});
      boundary.push_back({box.XMax - s * (box.XMax - box.XMin), box.YMax});
      boundary.push_back({box.XMin, box.YMax - s * (box.YMax - box.YMin)});
    }
    const std::vector<WKSPoint> image = peer.Run(PJ_FWD, boundary);
    // Starts inside out, so the first point replaces all four bounds.
    WKSEnvelope expected{1e300, 1e300, -1e300, -1e300};
    for (const WKSPoint& p : image) {
      expected.XMin = std::min(expected.XMin, p.X);
      expected.YMin = std::min(expected.YMin, p.Y);
      expected.XMax = std::max(expected.XMax, p.X);
      expected.YMax = std::max(expected.YMax, p.Y);
    }
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax);
    e->putref_SpatialReference(wgs84.Get());
    ASSERT_EQ(As<IGeometry>(e.Get())->Project(utm33.Get()), S_OK);
    double v[4] = {};
    e->QueryCoords(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_NEAR(v[0], expected.XMin, 0.01) << box.XMin;
    EXPECT_NEAR(v[1], expected.YMin, 0.01) << box.XMin;
    EXPECT_NEAR(v[2], expected.XMax, 0.01) << box.XMin;
    EXPECT_NEAR(v[3], expected.YMax, 0.01) << box.XMin;
  }
}

TEST_F(ProjectionSystemsClient, ProjectedEnvelopeToGeographicMatchesItsInverseBoundary) {
  VX_NEED_HORIZONS();
  ProjOperation peer("EPSG:32633");
  // Metres, centred on the easting 500000. In the first box the highest latitude falls in the
  // middle of the top side, not at a corner; the second box crosses the equator, with negative
  // northings to its south.
  const WKSEnvelope boxes[] = {{300000, 4500000, 700000, 6500000}, {100000, -2000000, 900000, 1000000}};
  for (const WKSEnvelope& box : boxes) {
    std::vector<WKSPoint> boundary;
    const int perSide = 25000;
    for (int i = 0; i < perSide; ++i) {
      const double s = static_cast<double>(i) / perSide;
      boundary.push_back({box.XMin + s * (box.XMax - box.XMin), box.YMin});
      boundary.push_back({box.XMax, box.YMin + s * (box.YMax - box.YMin)});
      boundary.push_back({box.XMax - s * (box.XMax - box.XMin), box.YMax});
      boundary.push_back({box.XMin, box.YMax - s * (box.YMax - box.YMin)});
    }
    const std::vector<WKSPoint> image = peer.Run(PJ_INV, boundary);
    WKSEnvelope expected{1e300, 1e300, -1e300, -1e300};
    for (const WKSPoint& p : image) {
      expected.XMin = std::min(expected.XMin, p.X);
      expected.YMin = std::min(expected.YMin, p.Y);
      expected.XMax = std::max(expected.XMax, p.X);
      expected.YMax = std::max(expected.YMax, p.Y);
    }
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax);
    e->putref_SpatialReference(utm33.Get());
    ASSERT_EQ(As<IGeometry>(e.Get())->Project(wgs84.Get()), S_OK);
    double v[4] = {};
    e->QueryCoords(&v[0], &v[1], &v[2], &v[3]);
    // About a centimetre in degrees.
    EXPECT_NEAR(v[0], expected.XMin, 1e-7) << box.YMin;
    EXPECT_NEAR(v[1], expected.YMin, 1e-7) << box.YMin;
    EXPECT_NEAR(v[2], expected.XMax, 1e-7) << box.YMin;
    EXPECT_NEAR(v[3], expected.YMax, 1e-7) << box.YMin;
  }
}

TEST_F(ProjectionSystemsClient, MgrsMatchesGeographicLib) {
  VX_NEED_SYSTEMS();
  const WKSPoint cases[] = {{15.5, 52.25}, {-73.98, 40.75}, {151.2, -33.86}, {0.5, 0.5}};
  for (const WKSPoint& c : cases) {
    int zone = 0;
    bool north = false;
    double x = 0, y = 0;
    // GeographicLib takes latitude first and picks the standard zone itself: 33 for longitude
    // 15.5, 18 for -73.98. The zone is thus not tied to zone 33.
    GeographicLib::UTMUPS::Forward(c.Y, c.X, zone, north, x, y);
    std::string expected;
    // Precision 5 gives five digits each for easting and northing, that is whole metres. They are
    // truncated, so a new case lying very near a whole metre could differ in its last digit.
    GeographicLib::MGRS::Forward(zone, north, x, y, c.Y, 5, expected);
    for (bool projected : {false, true}) {
      ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
      p->PutCoords(c.X, c.Y);
      p->putref_SpatialReference(wgs84.Get());
      // Only points within 9 degrees of the central meridian take this pass; of the present cases
      // that is 15.5, 52.25 alone.
      if (projected) {
        // From the projected system the point is first taken back to its geographic system.
        if (c.X < 6 || c.X > 24) continue;
        ASSERT_EQ(p->Project(utm33.Get()), S_OK);
      }
      BSTR text = nullptr;
      ASSERT_EQ(As<IConversionMGRS>(p.Get())->CreateMGRS(5, VARIANT_FALSE, kovaMGRSMode_Automatic, &text), S_OK);
      std::wstring got = text ? text : L"";
      // The caller owns the returned string, so it is freed once copied.
      SysFreeString(text);
      // GeographicLib writes no spaces, so they are removed before comparing.
      got.erase(std::remove(got.begin(), got.end(), L' '), got.end());
      EXPECT_EQ(got, std::wstring(expected.begin(), expected.end())) << c.X << "," << c.Y << " " << projected;
    }
  }
}

}  // namespace
