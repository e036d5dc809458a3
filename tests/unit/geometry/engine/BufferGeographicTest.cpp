// Geographic point buffers as values: the spheroid rules, the circle template, and the two ways
// of placing it (the azimuthal system and the geodesic direct problem) measured against
// GeographicLib's inverse problem.
#include <geodesic.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/engine/BufferGeographic.h"
#include "qv/qv.h"
#include "unit/spatialref/OwnEnvironment.h"
#include "vexa/coordsys.h"
#include "vexa/srfactory.h"

namespace {

using KOVA::GeoBufferAzimuthal;

// The tests compare these two with what a system prepared from code 4326 reports, the axis by
// exact equality, so both must keep their full digits. Axis and distances are in metres.
constexpr double c_WgsA = 6378137.0;
constexpr double c_WgsF = 1 / 298.257223563;

// Owns one qv_struct_t and deletes it at scope end, also when an ASSERT leaves the test early.
// Copying is forbidden because two owners would delete the same struct.
struct Def {
  explicit Def(qv_struct_t* d) : p(d) {}
  ~Def() { qv_struct_del(p); }
  Def(const Def&) = delete;
  Def& operator=(const Def&) = delete;
  qv_struct_t* p;
};

// Builds a geographic system on a spheroid of the caller's choice, with Greenwich (8901) and
// degrees (9102) from the EPSG codes. A flattening of 0 gives a sphere. The caller owns the
// result, hence the Def around each call.
qv_struct_t* Gcs(double a, double f) {
  return qv_geogcs_new("GCS_Test", qv_datum_new("D_Test", qv_spheroid_new("S_Test", a, f)), qv_factory_primem(8901),
                       qv_factory_unit(9102));
}

// The geodesic distance (metres) between a ring vertex and the centre, in degrees.
double Geodesic(double a, double f, double lon1, double lat1, double lon2, double lat2) {
  geod_geodesic g;
  geod_init(&g, a, f);
  double s = 0;
  // GeographicLib takes latitude before longitude, the reverse of this helper's parameters, so the
  // pairs are swapped here. The two null pointers decline the azimuths.
  geod_inverse(&g, lat1, lon1, lat2, lon2, &s, nullptr, nullptr);
  return s;
}

// Shoelace sum, negative for a clockwise ring. It adds no closing edge, so the last point must
// repeat the first: (0,1), (1,0), (0,-1), (0,1) sums to -2 and gives -1.
double SignedArea(const std::vector<WKSPoint>& ring) {
  double twice = 0;
  for (size_t k = 1; k < ring.size(); ++k) twice += ring[k - 1].X * ring[k].Y - ring[k].X * ring[k - 1].Y;
  return twice / 2;
}

TEST(GeoBuffer, EarthlikeSpheroidsAndTheMaximumDistance) {
  // The limit is strict: a flattening of exactly 1/290 is already refused, while one a hair
  // smaller passes. A sphere counts as earthlike.
  struct Case {
    double f;
    bool earthlike;
  } cases[] = {{0, true}, {c_WgsF, true}, {1 / 290.0000001, true}, {1.0 / 290, false}, {1 / 289.0, false}, {0.1, false}};
  for (const Case& c : cases) EXPECT_EQ(KOVA::g_GeoBufferEarthlike(c.f), c.earthlike) << c.f;
  EXPECT_NEAR(KOVA::g_GeoBufferMaxDistance(c_WgsA, c_WgsF), 19942.5e3, 0.1e3);
  // On a unit sphere the maximum is half the circumference less 1/720 of it, that is 179.75
  // degrees of arc. The WGS figure above fits the same rule on the polar semi-axis: pi * 6356752 *
  // 719/720 is about 19942.6 km, where the equatorial axis would give about 20009.7 km.
  EXPECT_DOUBLE_EQ(KOVA::g_GeoBufferMaxDistance(1, 0), M_PI * (1 - 1.0 / 720));
}

TEST(GeoBuffer, DistancesPastTheMaximumBecomeTheHorizonOrTheMaximumsCircle) {
  const double wgsMax = KOVA::g_GeoBufferMaxDistance(c_WgsA, c_WgsF);
  const double flatMax = KOVA::g_GeoBufferMaxDistance(c_WgsA, 0.01);
  // Only a distance beyond the maximum on an earthlike spheroid asks for the whole horizon; the
  // maximum itself does not. With flattening 0.01 the distance is cut to that spheroid's own
  // maximum and stays a circle.
  struct Case {
    double f, distance, planned;
    bool horizon;
  } cases[] = {
      {c_WgsF, 1000, 1000, false},        {c_WgsF, wgsMax, wgsMax, false},      {c_WgsF, 2e7, wgsMax, true},
      {0.01, 1000, 1000, false},          {0.01, 2e7, flatMax, false},          {0.01, 1e300, flatMax, false},
      {c_WgsF, std::numeric_limits<double>::infinity(), wgsMax, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    const KOVA::GeoBufferPlan plan = KOVA::g_GeoBufferPlan(c_WgsA, c.f, c.distance);
    EXPECT_EQ(plan.distance, c.planned);
    EXPECT_EQ(plan.wholeHorizon, c.horizon);
  }
  // NaN is not cut to the maximum but comes through as NaN, which g_GeoBufferTemplate then refuses
  // with E_INVALIDARG.
  EXPECT_TRUE(std::isnan(KOVA::g_GeoBufferPlan(c_WgsA, c_WgsF, NAN).distance));
}

TEST(GeoBuffer, TheTemplateIsAClockwiseCircleWithinItsDeviation) {
  for (double d : {0.25, 10.0, 1000.0, 5e6}) {
    SCOPED_TRACE(d);
    std::vector<WKSPoint> ring;
    ASSERT_EQ(KOVA::g_GeoBufferTemplate(d, ring), S_OK);
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front().X, ring.back().X);
    EXPECT_EQ(ring.front().Y, ring.back().Y);
    // The ring starts due north of the centre, at (0, d).
    EXPECT_NEAR(ring.front().X, 0, 1e-12 * d);
    EXPECT_NEAR(ring.front().Y, d, 1e-12 * d);
    EXPECT_LT(SignedArea(ring), 0);  // clockwise
    // One percent of the radius, capped at half a metre from d = 50 on: 0.1 for d = 10, 0.5 for d
    // = 1000. At 5e6 the cap forces roughly 7000 chords.
    const double deviation = std::fmin(0.01 * d, 0.5);
    for (size_t k = 1; k < ring.size(); ++k) {
      EXPECT_NEAR(std::hypot(ring[k].X, ring[k].Y), d, 1e-9 * d);
      // A chord lies deepest inside the circle at its midpoint, so checking that one point bounds
      // the whole chord.
      const double midX = (ring[k - 1].X + ring[k].X) / 2, midY = (ring[k - 1].Y + ring[k].Y) / 2;
      EXPECT_LE(d - std::hypot(midX, midY), deviation * (1 + 1e-9));
    }
  }
  // The ring starts non-empty so that the check below can tell that a refused distance also clears
  // the output.
  std::vector<WKSPoint> ring{{1, 1}};
  for (double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(KOVA::g_GeoBufferTemplate(bad, ring), E_INVALIDARG) << bad;
    EXPECT_TRUE(ring.empty());
  }
}

// Every vertex at the distance from the centre, by either road, and both roads agree.
TEST(GeoBuffer, BothRoadsPutEveryVertexAtTheGeodesicDistance) {
  Def wgs(qv_factory_geogcs(4326));
  ASSERT_TRUE(wgs.p);
  GeoBufferAzimuthal azimuthal;
  ASSERT_EQ(azimuthal.Prepare(wgs.p), S_OK);
  // The centres include two close to the antimeridian, one on either side, and one at latitude 80,
  // whose 5000 km circle encloses the pole.
  struct Centre {
    double x, y;
  } centres[] = {{0, 0}, {13.4, 52.5}, {-179.99, -33.9}, {179.5, 10}, {-70, 80}, {151.2, -45}};
  for (double d : {10.0, 1000.0, 500e3, 5000e3}) {
    std::vector<WKSPoint> templ;
    ASSERT_EQ(KOVA::g_GeoBufferTemplate(d, templ), S_OK);
    for (const Centre& c : centres) {
      SCOPED_TRACE(testing::Message() << d << " m about " << c.x << ", " << c.y);
      std::vector<WKSPoint> viaSystem, viaDirect;
      ASSERT_EQ(azimuthal.Place(templ, c.x, c.y, 0, false, viaSystem), S_OK);
      ASSERT_EQ(azimuthal.Place(templ, c.x, c.y, 0, true, viaDirect), S_OK);
      ASSERT_EQ(viaSystem.size(), templ.size());
      ASSERT_EQ(viaDirect.size(), templ.size());
      for (size_t k = 0; k < templ.size(); ++k) {
        EXPECT_NEAR(Geodesic(c_WgsA, c_WgsF, c.x, c.y, viaDirect[k].X, viaDirect[k].Y), d, 1e-3);
        EXPECT_NEAR(Geodesic(c_WgsA, c_WgsF, c.x, c.y, viaSystem[k].X, viaSystem[k].Y), d, 1e-3);
        // The two distance checks would miss a vertex that slid along the circle; comparing the
        // roads vertex by vertex catches that.
        EXPECT_LT(Geodesic(c_WgsA, c_WgsF, viaSystem[k].X, viaSystem[k].Y, viaDirect[k].X, viaDirect[k].Y), 1e-3);
        // One ring, also across the antimeridian.
        EXPECT_LE(std::fabs(viaDirect[k].X - c.x), 180);
        // Longitudes follow the centre instead of wrapping: about -179.99 a vertex just to the
        // west may read -180.1, whereas 179.9 would be 359.89 away and fail.
        EXPECT_LE(std::fabs(viaSystem[k].X - c.x), 180);
      }
      EXPECT_EQ(viaDirect.front().X, viaDirect.back().X);
      EXPECT_EQ(viaSystem.front().Y, viaSystem.back().Y);
    }
  }
}

TEST(GeoBuffer, TheSystemIsMadeAgainForAnotherGeographicSystem) {
  Def wgs(qv_factory_geogcs(4326));
  Def sphere(Gcs(6371000, 0));
  Def flat(Gcs(6378137, 0.01));
  GeoBufferAzimuthal azimuthal;
  std::vector<WKSPoint> templ;
  ASSERT_EQ(KOVA::g_GeoBufferTemplate(100e3, templ), S_OK);
  // WGS comes again at the end, so values left over from the flat spheroid would show.
  struct Case {
    const Def* gcs;
    double a, f;
  } cases[] = {{&wgs, c_WgsA, c_WgsF}, {&sphere, 6371000, 0}, {&flat, 6378137, 0.01}, {&wgs, c_WgsA, c_WgsF}};
  for (const Case& c : cases) {
    ASSERT_EQ(azimuthal.Prepare(c.gcs->p), S_OK);
    EXPECT_TRUE(azimuthal.IsFor(c.gcs->p));
    EXPECT_EQ(azimuthal.SemiMajorAxis(), c.a);
    EXPECT_NEAR(azimuthal.Flattening(), c.f, 1e-15);
    for (bool direct : {false, true}) {
      std::vector<WKSPoint> ring;
      ASSERT_EQ(azimuthal.Place(templ, 20, 40, 0, direct, ring), S_OK);
      for (const WKSPoint& p : ring) EXPECT_NEAR(Geodesic(c.a, c.f, 20, 40, p.X, p.Y), 100e3, 1e-3) << c.a << " " << c.f;
    }
  }
  // The object answers only for its latest preparation, which was WGS.
  EXPECT_FALSE(azimuthal.IsFor(sphere.p));
}

TEST(GeoBuffer, ProjectionDensificationCutsTheChordsBeforeTheyArePlaced) {
  Def wgs(qv_factory_geogcs(4326));
  GeoBufferAzimuthal azimuthal;
  ASSERT_EQ(azimuthal.Prepare(wgs.p), S_OK);
  const double d = 2000e3;
  std::vector<WKSPoint> templ, plain, dense;
  ASSERT_EQ(KOVA::g_GeoBufferTemplate(d, templ), S_OK);
  ASSERT_EQ(azimuthal.Place(templ, 5, 60, 0, false, plain), S_OK);
  const double chord = std::hypot(templ[1].X - templ[0].X, templ[1].Y - templ[0].Y);
  // Chords a little over three times the densification become four pieces each.
  ASSERT_EQ(azimuthal.Place(templ, 5, 60, chord / 3.5, true, dense), S_OK);
  // Chord over densification is 3.5, rounded up to 4 pieces; the extra one is the closing vertex.
  // A template of 5 points would give 17.
  ASSERT_EQ(dense.size(), 4 * (templ.size() - 1) + 1);
  // The template's own vertices land where they land undensified; the added ones fall inside.
  for (size_t k = 0; k < templ.size(); ++k) {
    EXPECT_LT(Geodesic(c_WgsA, c_WgsF, plain[k].X, plain[k].Y, dense[4 * k].X, dense[4 * k].Y), 1e-3);
    // The last vertex starts no chord, so index 4 * k + 2 would run past the end there.
    if (k + 1 < templ.size()) {
      // This is the chord's middle. It lies nearer than d because the cutting is done on the
      // straight chord in the plane, not along the circle.
      EXPECT_LT(Geodesic(c_WgsA, c_WgsF, 5, 60, dense[4 * k + 2].X, dense[4 * k + 2].Y), d);
    }
  }
}

TEST(GeoBuffer, RefusesWhatIsNoGeographicSystem) {
  GeoBufferAzimuthal azimuthal;
  std::vector<WKSPoint> templ{{0, 1}, {1, 0}, {0, -1}, {0, 1}}, ring;
  // The template is a valid closed ring, so the refusal comes from placing before any Prepare.
  EXPECT_EQ(azimuthal.Place(templ, 0, 0, 0, true, ring), E_UNEXPECTED);
  // The cast picks the overload, since Prepare also takes an ISpatialReference pointer.
  EXPECT_EQ(azimuthal.Prepare(static_cast<const qv_struct_t*>(nullptr)), E_INVALIDARG);
  Def mercator(qv_factory_projcs(3857));
  ASSERT_TRUE(mercator.p);
  EXPECT_EQ(azimuthal.Prepare(mercator.p), E_INVALIDARG);
  EXPECT_FALSE(azimuthal.IsFor(mercator.p));
}

// A suite name of its own is needed, because GoogleTest does not let TEST and TEST_F share one.
class GeoBufferOfSystems : public OwnEnvironmentTest {};

// A run's spatial reference as the library hands it out: geographic systems are taken, a
// projected one is not, and another geographic system makes the azimuthal system again.
TEST_F(GeoBufferOfSystems, PreparesFromTheLibrarysGeographicSystems) {
  ISpatialReferenceFactory2* env = nullptr;
  ASSERT_EQ(m_env->QueryInterface(IID_ISpatialReferenceFactory2, reinterpret_cast<void**>(&env)), S_OK);
  IGeographicCoordinateSystem* wgs = nullptr;
  IGeographicCoordinateSystem* international = nullptr;
  IProjectedCoordinateSystem* mercator = nullptr;
  ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, &wgs), S_OK);
  ASSERT_EQ(env->CreateGeographicCoordinateSystem(4230, &international), S_OK);
  ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, &mercator), S_OK);
  GeoBufferAzimuthal azimuthal;
  EXPECT_EQ(azimuthal.Prepare(static_cast<ISpatialReference*>(nullptr)), E_INVALIDARG);
  // The projected system is passed as a plain ISpatialReference, so Prepare has to find out its
  // kind itself.
  EXPECT_EQ(azimuthal.Prepare(static_cast<ISpatialReference*>(mercator)), E_INVALIDARG);
  ASSERT_EQ(azimuthal.Prepare(static_cast<ISpatialReference*>(wgs)), S_OK);
  EXPECT_EQ(azimuthal.SemiMajorAxis(), c_WgsA);
  // The same object is prepared again without a reset; axis and flattening must both change to the
  // new spheroid's.
  ASSERT_EQ(azimuthal.Prepare(static_cast<ISpatialReference*>(international)), S_OK);
  EXPECT_EQ(azimuthal.SemiMajorAxis(), 6378388.0);
  EXPECT_NEAR(azimuthal.Flattening(), 1 / 297.0, 1e-15);
  mercator->Release();
  international->Release();
  wgs->Release();
  env->Release();
}

TEST(GeoBuffer, TheHorizonRingIsTheClockwiseRectangle) {
  std::vector<WKSPoint> ring;
  KOVA::g_GeoBufferHorizonRing(WKSEnvelope{-180, -90, 180, 90}, ring);
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_LT(SignedArea(ring), 0);
  // The sign is turned because clockwise area is negative: 360 by 180 degrees gives 64800. Five
  // points are four corners plus the repeated first.
  EXPECT_DOUBLE_EQ(-SignedArea(ring), 360.0 * 180.0);
  EXPECT_EQ(ring.front().X, ring.back().X);
  EXPECT_EQ(ring.front().Y, ring.back().Y);
}

}  // namespace
