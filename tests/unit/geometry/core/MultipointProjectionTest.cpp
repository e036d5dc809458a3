// The multipoint's projection: one pass over every point against PROJ, each point keeping its
// own outcome, and the cases where only the reference changes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/core/Multipoint.h"
#include "unit/geometry/core/multipoint/MultipointTesting.h"
#include "client/GeometryProjectionFakes.h"
#include "vexa/results.h"

using vxtest::core::Coords;
using vxtest::core::Mp;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

namespace {

// The fakes are reference counted and held by raw pointers, so the destructor gives back the two
// references taken by new. The gcs member must stay declared before utm, because members are
// initialised in declaration order and utm's initialiser uses gcs.
struct Systems {
  FakeGCS* gcs = new FakeGCS();
  FakePCS* utm = new FakePCS("EPSG:32633", 32633, gcs);
  Systems() {
    utm->centralLongitude = 15;
    // The horizon spans 90 degrees on each side of the central longitude 15, so longitudes from
    // -75 to 105 can be projected.
    utm->geoHorizon = {-75, -80, 105, 84};
  }
  ~Systems() {
    utm->Release();
    gcs->Release();
  }
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
};

// Gives the expected values by running PROJ straight over a copy of the points. X and Y are read
// and written in place with a stride of one WKSPoint, and there is no height or time. The list
// must not be empty, since the address of its first element is taken.
std::vector<WKSPoint> Forward(FakePCS* pcs, std::vector<WKSPoint> p) {
  proj_trans_generic(pcs->Operation(), PJ_FWD, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint),
                     p.size(), nullptr, 0, 0, nullptr, 0, 0);
  return p;
}

// A failed ASSERT here returns from this helper only, and the calling test goes on.
void Fill(Mp& mp, std::vector<WKSPoint> points, ISpatialReference* sr) {
  mp->putref_SpatialReference(sr);
  ASSERT_EQ(mp->SetWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
}

TEST(MultipointProjection, EveryPointMatchesProj) {
  Systems s;
  const std::vector<WKSPoint> geographic{{15, 52}, {9.5, 47.25}, {21, 0.5}, {16, 60}};
  Mp mp;
  Fill(mp, geographic, s.G());
  ASSERT_EQ(mp->Project(s.P()), S_OK);
  const std::vector<WKSPoint> expected = Forward(s.utm, geographic);
  const std::vector<WKSPoint> got = Coords(mp.p);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, expected[i].X, 1e-6);
    EXPECT_NEAR(got[i].Y, expected[i].Y, 1e-6);
  }
  // One engine pass for the whole call.
  EXPECT_EQ(s.utm->calls, 1);
  // A point taken out of the multipoint must report the new reference too, not just moved
  // coordinates.
  IPoint* p = nullptr;
  mp->get_Point(2, &p);
  ISpatialReference* sr = nullptr;
  p->get_SpatialReference(&sr);
  EXPECT_TRUE(vxtest::client::SameObject(sr, s.P()));
  if (sr) sr->Release();
  p->Release();
}

TEST(MultipointProjection, LostPointsLeaveAndTheOthersKeepTheirOrder) {
  Systems s;
  // 150 lies outside the horizon, the infinite point has no place: both leave.
  Mp mp;
  // Longitude 150 is past the horizon's eastern edge at 105, so three of the four points remain
  // and the later ones close up.
  Fill(mp, {{15, 52}, {150, 10}, {16, 50}, {17, 51}}, s.G());
  ASSERT_EQ(mp->Project(s.P()), S_OK);
  const std::vector<WKSPoint> got = Coords(mp.p);
  const std::vector<WKSPoint> expected = Forward(s.utm, {{15, 52}, {16, 50}, {17, 51}});
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i].X, expected[i].X, 1e-6) << i;

  // A point whose inverse fails leaves alone: the others are still projected.
  s.utm->lostBeyondX = expected[2].X - 1;
  // The limit set above lies one unit short of the third point's X. The points at 15 and 16
  // degrees have smaller X values and come back, while the one at 17 is lost.
  Mp back;
  Fill(back, expected, s.P());
  ASSERT_EQ(back->Project(s.G()), S_OK);
  const std::vector<WKSPoint> geographic = Coords(back.p);
  ASSERT_EQ(geographic.size(), 2u);
  EXPECT_NEAR(geographic[0].X, 15, 1e-9);
  EXPECT_NEAR(geographic[1].X, 16, 1e-9);

  Mp none;
  // When every point is lost, the call reports an error and the multipoint ends up empty instead
  // of keeping its old points.
  Fill(none, {{150, 10}, {160, 10}}, s.G());
  EXPECT_EQ(none->Project(s.P()), VX_E_EMPTY);
  EXPECT_TRUE(Coords(none.p).empty());
}

TEST(MultipointProjection, OnlyTheReferenceChanges) {
  Systems s;
  // A second object with the same definition, so equality cannot be settled by comparing pointers.
  FakeGCS* twin = new FakeGCS();
  struct Case {
    const char* name;
    ISpatialReference* from;
    ISpatialReference* to;
  } cases[] = {
      {"same object", s.G(), s.G()},
      {"no reference yet", nullptr, s.P()},
      {"equal definitions", s.G(), static_cast<IGeographicCoordinateSystem2*>(twin)},
  };
  for (const Case& c : cases) {
    Mp mp;
    Fill(mp, {{15, 52}, {16, 50}}, c.from);
    EXPECT_EQ(mp->Project(c.to), S_OK) << c.name;
    const std::vector<WKSPoint> got = Coords(mp.p);
    ASSERT_EQ(got.size(), 2u);
    // Compared exactly, without a tolerance: the coordinates must not have made a round trip
    // through the engine.
    EXPECT_EQ(got[0].X, 15) << c.name;
    EXPECT_EQ(got[1].Y, 50) << c.name;
  }
  EXPECT_EQ(s.utm->calls, 0);
  twin->Release();
}

}  // namespace
