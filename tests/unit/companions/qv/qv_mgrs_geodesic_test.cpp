// MGRS texts and geodesics of the engine, checked against GeographicLib called directly.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Converts one point. A count other than 1 returns the buffer's text wrapped as "<fail:...>", so
// comparing with "<fail:>" also proves the text was left empty. The buffer starts uninitialised,
// which means a refusing call has to write a terminated string too.
std::string Mgrs(const qv_struct_t* gcs, qv_point_t p, int precision, short round = 0, int mode = 0) {
  char text[1][QV_MGRS_SIZE];
  int n = qv_geog_to_mgrs_extended(gcs, 1, &p, precision, round, mode, text);
  return n == 1 ? std::string(text[0]) : std::string("<fail:") + text[0] + ">";
}

// Drops the returned count, so callers judge the outcome by the point alone. It starts at 0, 0
// rather than NaN, so a refusal that left it untouched would show up as a number.
qv_point_t Place(const qv_struct_t* gcs, const char* text, int mode = 0) {
  qv_point_t p{0, 0};
  const char* texts[] = {text};
  qv_mgrs_to_geog_extended(gcs, 1, texts, mode, &p);
  return p;
}

// GeographicLib's own lettering of a WGS 84 place.
std::string Expected(double lon, double lat, int precision) {
  int zone = 0;
  bool north = false;
  double x = 0, y = 0;
  // GeographicLib takes latitude before longitude and chooses the zone itself, with zone 0
  // standing for the polar UPS grids.
  GeographicLib::UTMUPS::Forward(lat, lon, zone, north, x, y);
  std::string text;
  // Passing the latitude fixes the band letter directly. Precision is digits per axis: 0 names a
  // 100 km square, 5 a 1 m square.
  GeographicLib::MGRS::Forward(zone, north, x, y, lat, precision, text);
  return text;
}

// Covers the irregular parts of the grid. 3.5, 59.5 falls in widened zone 32 off Norway instead of
// 31; 8.9, 72.5 and 20.0, 83.9 fall in Svalbard's zones 31 and 33 instead of 32 and 34. Latitudes
// 86, -85 and 90 use the polar grids, and -79.9 lies just inside the UTM limit of -80.
const qv_point_t kPlaces[] = {
    {15.3, 52.1},     {-74.0060, 40.7128}, {151.2093, -33.8688}, {0.0, 0.0},
    {-179.9, -60.5},  {3.5, 59.5},         {8.9, 72.5},          {20.0, 83.9},
    {45.0, 86.0},     {-120.0, -85.0},     {0.0, 90.0},          {179.999, -79.9},
};

TEST(QvMgrs, TextsMatchGeographicLib) {
  QvPtr wgs84(qv_factory_geogcs(4326));
  ASSERT_TRUE(wgs84);
  for (const qv_point_t& p : kPlaces) {
    for (int precision = 0; precision <= 5; ++precision) {
      SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(precision));
      std::string expected = Expected(p.x, p.y, precision);
      EXPECT_EQ(Mgrs(wgs84.get(), p, precision), expected);
      EXPECT_EQ(Mgrs(wgs84.get(), p, precision, 0, 1), expected);  // standard lettering
      // Back: the centre of the square, as GeographicLib reads it.
      int zone = 0, prec = 0;
      bool north = false;
      double x = 0, y = 0, lat = 0, lon = 0;
      // The final true asks for the centre of the square instead of its south-west corner. The
      // result is compared with that centre and not with p, which at precision 0 can lie tens of
      // kilometres away.
      GeographicLib::MGRS::Reverse(expected, zone, north, x, y, prec, true);
      GeographicLib::UTMUPS::Reverse(zone, north, x, y, lat, lon);
      qv_point_t back = Place(wgs84.get(), expected.c_str());
      EXPECT_NEAR(back.x, lon, 1e-9);
      EXPECT_NEAR(back.y, lat, 1e-9);
    }
  }
  // Several points in one call, a bad one among them.
  qv_point_t points[3] = {kPlaces[0], {0, 95}, kPlaces[1]};
  char texts[3][QV_MGRS_SIZE];
  // The result counts converted points: latitude 95 costs one of the three, leaves an empty text
  // and does not stop the point after it.
  EXPECT_EQ(qv_geog_to_mgrs_extended(wgs84.get(), 3, points, 5, 0, 0, texts), 2);
  EXPECT_EQ(std::string(texts[0]), Expected(kPlaces[0].x, kPlaces[0].y, 5));
  EXPECT_STREQ(texts[1], "");
  EXPECT_EQ(std::string(texts[2]), Expected(kPlaces[1].x, kPlaces[1].y, 5));
}

TEST(QvMgrs, RoundingNamesTheNearestSquare) {
  QvPtr wgs84(qv_factory_geogcs(4326));
  // A place whose easting and northing within the 1 km square lie past the middle.
  int zone = 0;
  bool north = false;
  double x = 0, y = 0;
  GeographicLib::UTMUPS::Forward(52.1, 15.3, zone, north, x, y);
  // Precision 2 names 1 km squares, so the remainders by 1000 are the offsets inside the square.
  double fx = std::fmod(x, 1000.0), fy = std::fmod(y, 1000.0);
  std::string truncated = Mgrs(wgs84.get(), {15.3, 52.1}, 2);
  std::string rounded = Mgrs(wgs84.get(), {15.3, 52.1}, 2, 1);
  std::string expected;
  // Rounding equals truncating after a shift of half a square on both axes: an offset of 700 m
  // becomes 1200 and moves to the next square, while 300 becomes 800 and stays.
  GeographicLib::MGRS::Forward(zone, north, x + 500.0, y + 500.0, 52.1, 2, expected);
  EXPECT_EQ(rounded, expected);
  // Both texts agree exactly when neither offset reaches 500 m; one axis past the middle is enough
  // to change the square.
  EXPECT_EQ(truncated == rounded, fx < 500.0 && fy < 500.0);
}

TEST(QvMgrs, SystemsUnitsAndDatums) {
  // A system in grads counted from Paris gives the same texts for the same place.
  QvPtr paris(qv_factory_geogcs(4807));
  ASSERT_TRUE(paris);
  const double parisDegrees = qv_primem_longitude(qv_geogcs_primem(paris.get()));
  // The datum is cloned because the definition it is taken from lives only until the end of this
  // statement.
  QvPtr gradsOnWgs84(qv_geogcs_new(
      "G", qv_datum_clone(qv_geogcs_datum(QvPtr(qv_factory_geogcs(4326)).get())),
      qv_primem_new("Paris", parisDegrees), qv_factory_unit(9105)));
  ASSERT_TRUE(gradsOnWgs84);
  const double gradsPerDegree = 400.0 / 360.0;
  // The meridian offset is subtracted in degrees before scaling to grads; the latitude only
  // scales, 52.1 degrees becoming about 57.889 grads.
  qv_point_t place{(15.3 - parisDegrees) * gradsPerDegree, 52.1 * gradsPerDegree};
  EXPECT_EQ(Mgrs(gradsOnWgs84.get(), place, 5), Expected(15.3, 52.1, 5));
  qv_point_t back = Place(gradsOnWgs84.get(), Expected(15.3, 52.1, 5).c_str());
  // 1e-4 grads is about 10 m of latitude, ample for the distance between the place and the centre
  // of its 1 m square.
  EXPECT_NEAR(back.x, place.x, 1e-4);
  EXPECT_NEAR(back.y, place.y, 1e-4);
  // Another spheroid gives its own grid: the Airy spheroid's square differs from WGS 84's
  // by tens of meters but the same place reads back.
  QvPtr osgb(qv_factory_geogcs(4277));
  std::string airy = Mgrs(osgb.get(), {-2.0, 54.0}, 5);
  EXPECT_NE(airy, Expected(-2.0, 54.0, 5));
  qv_point_t again = Place(osgb.get(), airy.c_str());
  EXPECT_NEAR(again.x, -2.0, 1e-4);
  EXPECT_NEAR(again.y, 54.0, 1e-4);
  // Blanks and lower case are read.
  std::string spaced = Expected(15.3, 52.1, 3);
  // Index 3 lies just after the two zone digits and the band letter, here "33U".
  spaced.insert(3, " ");
  for (char& c : spaced) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  qv_point_t read = Place(QvPtr(qv_factory_geogcs(4326)).get(), spaced.c_str());
  // At precision 3 the square is 100 m wide, well within 0.01 degrees, about 1.1 km.
  EXPECT_NEAR(read.y, 52.1, 0.01);
}

TEST(QvMgrs, RefusalsConvertNothing) {
  QvPtr wgs84(qv_factory_geogcs(4326));
  QvPtr utm(qv_factory_projcs(32633));
  const struct {
    const char* what;
    const qv_struct_t* gcs;
    qv_point_t point;
    int precision, mode;
  } toText[] = {
      {"old lettering", wgs84.get(), {15, 52}, 5, 2},
      {"unknown mode", wgs84.get(), {15, 52}, 5, 7},
      {"precision 6", wgs84.get(), {15, 52}, 6, 0},
      {"precision -1", wgs84.get(), {15, 52}, -1, 0},
      {"beyond the pole", wgs84.get(), {15, 91}, 5, 0},
      {"NaN", wgs84.get(), {NAN, 52}, 5, 0},
      {"projected system", utm.get(), {15, 52}, 5, 0},
      {"no system", nullptr, {15, 52}, 5, 0},
  };
  for (const auto& c : toText) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Mgrs(c.gcs, c.point, c.precision, 0, c.mode), "<fail:>");
  }
  const struct {
    const char* what;
    const char* text;
    int mode;
  } toPlace[] = {
      {"empty", "", 0},
      {"garbage", "hello", 0},
      {"grid zone only", "33U", 0},
      {"invalid marker", "INVALID", 0},
      {"odd digit count", "33UVT123", 0},
      {"bad letters", "33UII1234", 0},
      {"too long", "33UVT12345123451234512345123451", 0},
      {"old lettering", "33UVT1234512345", 2},
  };
  for (const auto& c : toPlace) {
    SCOPED_TRACE(c.what);
    qv_point_t p = Place(wgs84.get(), c.text, c.mode);
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
  }
  const char* none[] = {nullptr};
  qv_point_t p{1, 1};
  EXPECT_EQ(qv_mgrs_to_geog_extended(wgs84.get(), 1, none, 0, &p), 0);
  EXPECT_EQ(qv_mgrs_to_geog_extended(wgs84.get(), 0, none, 0, &p), 0);
  EXPECT_EQ(qv_geog_to_mgrs_extended(wgs84.get(), 1, &p, 5, 0, 0, nullptr), 0);
}

TEST(QvGeodesic, CoordinatesAndDistancesMatchGeographicLib) {
  const struct {
    double a, f;
  } ellipsoids[] = {{6378137.0, 1 / 298.257223563}, {6377563.396, 1 / 299.3249646}, {6371000.0, 0}};
  const struct {
    double lon, lat, azimuth, distance;  // degrees, meters
  } lines[] = {{0, 0, 90, 0.001},   {10, 45, 30, 1e6},     {-170, -60, 200, 5e6},
               {179, 1, 90, 3e5},   {0, 89.9, 0, 2e4},     {100, 0, 0, 2e7}};
  const double d = kPi / 180;
  for (const auto& e : ellipsoids) {
    GeographicLib::Geodesic g(e.a, e.f);
    // The engine takes the squared eccentricity where GeographicLib takes the flattening; a sphere
    // gives 0 for both.
    const double e2 = e.f * (2 - e.f);
    for (const auto& l : lines) {
      SCOPED_TRACE(std::to_string(e.a) + " " + std::to_string(l.lat) + " " + std::to_string(l.distance));
      double lat2 = 0, lon2 = 0;
      g.Direct(l.lat, l.lon, l.azimuth, l.distance, lat2, lon2);
      double qlon = 0, qlat = 0;
      ASSERT_EQ(qv_geodesic_coordinate(e.a, e2, l.lon * d, l.lat * d, l.distance, l.azimuth * d,
                                       &qlon, &qlat),
                0);
      // The remainder compares longitudes modulo a full turn, so 181.7 and -178.3 count as equal.
      EXPECT_NEAR(std::remainder(qlon / d - lon2, 360.0), 0.0, 1e-9);
      EXPECT_NEAR(qlat / d, lat2, 1e-9);
      double s = 0, az1 = 0, az2 = 0;
      double expectedS = 0, expectedAz1 = 0, expectedAz2 = 0;
      g.Inverse(l.lat, l.lon, lat2, lon2, expectedS, expectedAz1, expectedAz2);
      // Starts from GeographicLib's end point, not the engine's, so an error in the direct
      // solution cannot leak into this check. The second azimuth is the onward heading at the end
      // point, not the way back.
      ASSERT_EQ(qv_geodesic_distance(e.a, e2, l.lon * d, l.lat * d, lon2 * d, lat2 * d, &s, &az1, &az2), 0);
      EXPECT_NEAR(s, expectedS, 1e-6);
      EXPECT_NEAR(std::remainder(az1 / d - expectedAz1, 360.0), 0.0, 1e-7);
      EXPECT_NEAR(std::remainder(az2 / d - expectedAz2, 360.0), 0.0, 1e-7);
    }
  }
  // 1 mm east along the equator: the angle it subtends.
  double lon = 0, lat = 0;
  ASSERT_EQ(qv_geodesic_coordinate(6378137.0, 0.0066943799901413165, 0, 0, 0.001, kPi / 2, &lon, &lat), 0);
  // Along the equator the geodesic is a circle of radius a, so the angle is distance over a, about
  // 1.57e-10 radians. The tolerance of 1e-20 still demands some ten correct digits.
  EXPECT_NEAR(lon, 0.001 / 6378137.0, 1e-20);
  EXPECT_NEAR(lat, 0.0, 1e-20);
  // Arguments that describe no geodesic.
  const double bad[][6] = {{0, 0, 0, 0, 1, 0},   {6378137, 1, 0, 0, 1, 0},   {6378137, -0.1, 0, 0, 1, 0},
                           {NAN, 0, 0, 0, 1, 0}, {6378137, 0, 0, 2, 1, 0},   {6378137, 0, 0, 0, INFINITY, 0},
                           {6378137, 0, NAN, 0, 1, 0}};
  // Columns are semi-major axis, squared eccentricity, longitude, latitude, distance and azimuth.
  // The latitude of 2 radians is past the pole at about 1.57.
  for (const auto& b : bad) {
    double x = 0, y = 0;
    EXPECT_EQ(qv_geodesic_coordinate(b[0], b[1], b[2], b[3], b[4], b[5], &x, &y), -1);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
  }
  // Null outputs are allowed and do not turn a valid geodesic into an error.
  EXPECT_EQ(qv_geodesic_coordinate(6378137, 0, 0, 0, 1, 0, nullptr, nullptr), 0);
}

TEST(QvGeodesic, DeltaBringsAnglesIntoOneTurn) {
  const double d = kPi / 180;
  // The range is open at -180 and closed at 180, so half a turn comes out positive from either
  // side. Several turns are removed at once: -721 plus 720 gives -1.
  const struct {
    double in, out;  // degrees
  } cases[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, 180}, {540, 180},
               {0, 0},      {359, -1},   {-721, -1}, {45, 45},    {3600 + 10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(qv_delta(c.in * d) / d, c.out, 1e-9);
  }
  EXPECT_TRUE(std::isnan(qv_delta(NAN)));
  EXPECT_TRUE(std::isnan(qv_delta(INFINITY)));
}

}  // namespace
