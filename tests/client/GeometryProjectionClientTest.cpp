// Projection as a client sees it: points, multipoints and envelopes made by class identifier
// and projected between coordinate systems of the client's own (COM objects whose arithmetic
// is PROJ's), checked against PROJ called here directly.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "GeometryProjectionFakes.h"
#include "vexa/bag.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace {

using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

// Each test creates a geometry with New, gives it the reference from G(), projects it to P() and
// reads the coordinates back. Expected values come from Forward, which runs the very PJ that the
// projected fake holds, so a mismatch points at the geometry's handling rather than at the PROJ
// setup. SetUp must fill in the fake's central longitude and window before a test projects,
// because the fake reports those fields and does not derive them from PROJ.
class GeometryProjectionClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    utm->centralLongitude = 15;
    // The window reaches 90 degrees to either side of longitude 15: 15 - 90 = -75 and 15 + 90 =
    // 105. Longitude 150 in the multipoint test lies outside it.
    utm->geoHorizon = {-75, -80, 105, 84};
  }
  void TearDown() override {
    // Each fake starts with a count of one, which is the fixture's. Destroying utm also gives back
    // the reference it holds on gcs.
    utm->Release();
    gcs->Release();
    VexaClient::TearDown();
  }
  // The fake reaches ISpatialReference along two bases, so the cast has to name one. The pointer
  // is borrowed: no reference is added.
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
  // Works on its own copy, in place; the stride of one WKSPoint lets PROJ step through the
  // interleaved X and Y. The list must not be empty, since p[0] is taken.
  std::vector<WKSPoint> Forward(std::vector<WKSPoint> p) const {
    proj_trans_generic(utm->Operation(), PJ_FWD, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint),
                       p.size(), nullptr, 0, 0, nullptr, 0, 0);
    return p;
  }

  // Must stay declared before utm: members are initialised in declaration order, and utm's
  // constructor calls AddRef on gcs.
  FakeGCS* gcs = new FakeGCS();
  FakePCS* utm = new FakePCS("EPSG:32633", 32633, gcs);
};

TEST_F(GeometryProjectionClient, PointThereAndBack) {
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  ASSERT_TRUE(p);
  p->PutCoords(16.25, 48.5);
  p->putref_SpatialReference(G());
  ASSERT_EQ(p->Project(P()), S_OK);
  const WKSPoint expected = Forward({{16.25, 48.5}})[0];
  double x = 0, y = 0;
  p->QueryCoords(&x, &y);
  EXPECT_NEAR(x, expected.X, 1e-6);
  EXPECT_NEAR(y, expected.Y, 1e-6);
  ASSERT_EQ(p->Project(G()), S_OK);
  p->QueryCoords(&x, &y);
  // These tolerances are in degrees: 1e-9 of a degree is about 0.1 mm on the ground, while the
  // 1e-6 above is in meters.
  EXPECT_NEAR(x, 16.25, 1e-9);
  EXPECT_NEAR(y, 48.5, 1e-9);
}

TEST_F(GeometryProjectionClient, MultipointKeepsEachPointsOutcome) {
  ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
  ASSERT_TRUE(mp);
  std::vector<WKSPoint> points{{15, 52}, {150, 10}, {16, 50}};
  mp->AddWKSPoints(3, points.data());
  ComPtr<IGeometry> g;
  ASSERT_EQ(mp.As(&g), S_OK);
  g->putref_SpatialReference(G());
  ASSERT_EQ(g->Project(P()), S_OK);
  LONG n = 0;
  mp->get_PointCount(&n);
  // The point at longitude 150 is dropped although Project answers S_OK, and the rest close up in
  // order: {16, 50} moves from index 2 to index 1.
  ASSERT_EQ(n, 2);
  std::vector<WKSPoint> got(2);
  mp->QueryWKSPoints(0, 2, got.data());
  const std::vector<WKSPoint> expected = Forward({{15, 52}, {16, 50}});
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(got[i].X, expected[i].X, 1e-6);
    EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-6);
  }
}

TEST_F(GeometryProjectionClient, EnvelopeExtremesLieBetweenTheCorners) {
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_TRUE(e);
  e->PutCoords(10, 40, 20, 60);
  e->putref_SpatialReference(G());
  ComPtr<IGeometry> g;
  ASSERT_EQ(e.As(&g), S_OK);
  ASSERT_EQ(g->Project(P()), S_OK);
  // The bottom edge's lowest point is on the central meridian, not at a corner.
  std::vector<WKSPoint> boundary;
  // Steps of 0.0001 degree run from 10 to 20 inclusive, so i = 50000 lands on longitude 15.
  for (int i = 0; i <= 100000; ++i) boundary.push_back({10 + i * 1e-4, 40});
  const std::vector<WKSPoint> projected = Forward(boundary);
  double yMin = 1e300;
  for (const WKSPoint& p : projected) yMin = std::min(yMin, p.Y);
  const std::vector<WKSPoint> corners = Forward({{10, 40}, {20, 40}});
  // Shows that the data can tell the cases apart: an envelope made from projected corners alone
  // would miss the 0.01 tolerance below by over 1000 m.
  ASSERT_LT(yMin, corners[0].Y - 1000);
  double y = 0;
  e->get_YMin(&y);
  EXPECT_NEAR(y, yMin, 0.01);
}

// The projected boxes handed out in a bag under the target reference cover what Project
// stores; the envelope asked does not change. A null reference: E_POINTER and no bag.
TEST_F(GeometryProjectionClient, ProjectedEnvelopesComeInABag) {
  ComPtr<IEnvelope3> e = New<IEnvelope3>(CLSID_Envelope);
  ASSERT_TRUE(e);
  e->PutCoords(10, 40, 20, 60);
  e->putref_SpatialReference(G());
  ComPtr<IGeometryBag> bag;
  ASSERT_EQ(e->GetProjectedEnvelopes(0, 0, P(), kovaTransformForward, nullptr, bag.Address()), S_OK);
  ASSERT_TRUE(bag);
  WKSEnvelope before{};
  e->QueryWKSCoords(&before);
  EXPECT_EQ(before.XMin, 10);
  EXPECT_EQ(before.YMax, 60);
  ComPtr<IGeometryCollection> members = As<IGeometryCollection>(bag.Get());
  LONG n = 0;
  ASSERT_EQ(members->get_GeometryCount(&n), S_OK);
  ASSERT_GE(n, 1);
  // Starts inside out, so the first member's box replaces all four sides.
  WKSEnvelope cover{1e300, 1e300, -1e300, -1e300};
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> member;
    ASSERT_EQ(members->get_Geometry(i, member.Address()), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    member->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryEnvelope);
    ComPtr<ISpatialReference> sr;
    member->get_SpatialReference(sr.Address());
    // COM identifies an object by its IUnknown pointer only; other interface pointers to one
    // object may differ.
    EXPECT_EQ(As<IUnknown>(sr.Get()).Get(), As<IUnknown>(P()).Get());
    WKSEnvelope box{};
    As<IEnvelope>(member.Get())->QueryWKSCoords(&box);
    cover = {std::min(cover.XMin, box.XMin), std::min(cover.YMin, box.YMin), std::max(cover.XMax, box.XMax),
             std::max(cover.YMax, box.YMax)};
  }
  // Project overwrites e itself, so this has to follow the check that the bag call left it
  // unchanged.
  ComPtr<IGeometry> projected = As<IGeometry>(e.Get());
  ASSERT_EQ(projected->Project(P()), S_OK);
  WKSEnvelope whole{};
  e->QueryWKSCoords(&whole);
  EXPECT_NEAR(cover.XMin, whole.XMin, 1e-6);
  EXPECT_NEAR(cover.YMin, whole.YMin, 1e-6);
  EXPECT_NEAR(cover.XMax, whole.XMax, 1e-6);
  EXPECT_NEAR(cover.YMax, whole.YMax, 1e-6);

  ComPtr<IGeometryBag> none;
  EXPECT_EQ(e->GetProjectedEnvelopes(0, 0, nullptr, kovaTransformForward, nullptr, none.Address()), E_POINTER);
  EXPECT_FALSE(none);
}

}  // namespace
