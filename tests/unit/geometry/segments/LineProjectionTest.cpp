// The line's unprojection across a polar aspect's antimeridian against an image of the
// central meridian that is bent, straight or missing, and the thread's projection values
// around every projection, refusals included.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/GeometryProjectionFakes.h"
#include "framework/ProjectionScope.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/Line.h"
#include "unit/geometry/segments/Held.h"
#include "unit/geometry/segments/LineThreadValues.h"
#include "vexa/results.h"

using KOVA::ProjectionValuesScope;

using KOVA::Line;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

namespace {

using vxtest::segments::Values;

// North polar stereographic whose central-meridian image is the test's: a run of vertices,
// straight (pole to the horizon's edge on x = 0) or not.
class PolarPCS : public FakePCS {
 public:
  explicit PolarPCS(FakeGCS* gcs) : FakePCS("EPSG:3995", 3995, gcs) { northLocation = kovaSRPoleCenter; }
  HRESULT GetCentralLongitudeVertices(LONG* count, WKSPoint** vertices, LONG* parts, LONG** sizes,
                                      VARIANT_BOOL* straight) override {
    *count = static_cast<LONG>(image.size());
    *vertices = image.data();
    m_sizes = {static_cast<LONG>(image.size())};
    *parts = image.empty() ? 0 : 1;
    *sizes = m_sizes.data();
    *straight = isStraight ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  WKSPoint Image(double lon, double lat) {
    WKSPoint p{lon, lat};
    Run(PJ_FWD, 1, &p);
    return p;
  }
  std::vector<WKSPoint> image;
  bool isStraight = false;

 private:
  std::vector<LONG> m_sizes;
};

struct Systems {
  FakeGCS* gcs = new FakeGCS();
  PolarPCS* pcs = new PolarPCS(gcs);
  ~Systems() {
    pcs->Release();
    gcs->Release();
  }
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(pcs); }
};

// Unprojects the line between two geographic points and answers the longitudes it ends with.
std::pair<double, double> Unproject(Systems& s, double lon1, double lon2, double lat) {
  vxtest::HeldLine l(new Line(s.pcs->Image(lon1, lat), s.pcs->Image(lon2, lat), s.P()));
  const Values before = Values::Now();
  EXPECT_EQ(l->Project(s.G()), S_OK);
  EXPECT_TRUE(Values::Now() == before);
  WKSPoint f{}, t{};
  l->QueryWKSCoords(&f, &t);
  EXPECT_NEAR(f.Y, lat, 1e-9);
  EXPECT_NEAR(t.Y, lat, 1e-9);
  return {f.X, t.X};
}

TEST(LineProjection, AntimeridianRepairFollowsTheCentralMeridiansImage) {
  Systems s;
  ASSERT_TRUE(s.pcs->Valid());
  // The meridian 0 from 50 degrees north into the pole, bent through its middle.
  const std::vector<WKSPoint> bent{s.pcs->Image(0, 50), s.pcs->Image(0.5, 70), s.pcs->Image(0, 90)};
  const std::vector<WKSPoint> straight{s.pcs->Image(0, 50), s.pcs->Image(0, 90)};
  const struct {
    const std::vector<WKSPoint>* image;
    bool straight;
    double lon1, lon2, wantTo;
  } cases[] = {
      {&bent, false, 120, -120, 240},    // crosses the antimeridian's image
      {&bent, false, 60, -60, -60},      // crosses the bent central meridian
      {&bent, false, -120, 120, -240},
      {&straight, true, 120, -120, 240},
      {&straight, true, 60, -60, -60},
      {&straight, true, 170, -170, 190},
      {nullptr, false, 120, -120, -120},  // no image: nothing can be told, the ends stand
      {&bent, false, 30, -30, -30},       // less than the limit apart: never repaired
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon1 << " -> " << c.lon2 << (c.straight ? " straight" : ""));
    s.pcs->image = c.image ? *c.image : std::vector<WKSPoint>{};
    s.pcs->isStraight = c.straight;
    const auto [from, to] = Unproject(s, c.lon1, c.lon2, 72);
    EXPECT_NEAR(from, c.lon1, 1e-9);
    EXPECT_NEAR(to, c.wantTo, 1e-9);
  }
}

TEST(LineProjection, ThreadValuesAreTheCallersAfterEveryProjection) {
  Systems s;
  FakeGCS* other = new FakeGCS(4269);
  s.pcs->image = {s.pcs->Image(0, 50), s.pcs->Image(0, 90)};
  s.pcs->isStraight = true;
  // Unset, and set by a caller whose window this projection must leave alone.
  for (int caller = 0; caller < 2; ++caller) {
    SCOPED_TRACE(caller);
    ProjectionValuesScope scope;
    if (caller) {
      scope.SetGCSParams(180, 1e-6);
      scope.SetLeftLongitude(-180);
      scope.SetNearPole(true);
    }
    const Values before = Values::Now();
    const WKSPoint cases[][2] = {{{5e5, 5e5}, {6e5, 6e5}}, {{0, 1e6}, {1e3, 1e6}}};
    for (const auto& c : cases) {
      vxtest::HeldLine l(new Line(c[0], c[1], s.P()));
      EXPECT_EQ(l->Project(s.G()), S_OK);
      EXPECT_TRUE(Values::Now() == before);
      EXPECT_EQ(l->Project(s.P()), S_OK);
      EXPECT_TRUE(Values::Now() == before);
      // Refused between two geographic systems; lost ends.
      EXPECT_EQ(l->Project(s.G()), S_OK);
      EXPECT_EQ(l->Project(static_cast<IGeographicCoordinateSystem2*>(other)), VX_E_NOT_PROJECTED);
      EXPECT_TRUE(Values::Now() == before);
      EXPECT_EQ(l->Project(s.P()), S_OK);
      s.pcs->failForward = true;
      EXPECT_EQ(l->Project(s.G()), S_OK);
      EXPECT_EQ(l->Project(s.P()), S_FALSE);
      s.pcs->failForward = false;
      EXPECT_TRUE(Values::Now() == before);
      VARIANT_BOOL empty = VARIANT_FALSE;
      l->get_IsEmpty(&empty);
      EXPECT_TRUE(empty);
    }
  }
  other->Release();
}

TEST(LineProjection, InverseThatLosesAnEndEmptiesTheLine) {
  Systems s;
  s.pcs->lostBeyondX = 1e6;
  vxtest::HeldLine l(new Line(WKSPoint{0, 0}, WKSPoint{2e6, 0}, s.P()));
  EXPECT_EQ(l->Project(s.G()), S_FALSE);
  VARIANT_BOOL empty = VARIANT_FALSE;
  l->get_IsEmpty(&empty);
  EXPECT_TRUE(empty);
  ISpatialReference* sr = nullptr;
  l->get_SpatialReference(&sr);
  EXPECT_TRUE(vxtest::client::SameObject(sr, s.G()));
  if (sr) sr->Release();
}

}  // namespace
