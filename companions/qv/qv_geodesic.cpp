// Angle reduction and geodesics on an ellipsoid, over PROJ's geodesic routines.
#include <geodesic.h>

#include <cmath>
#include <memory>
#include <new>

#include "qv/qv.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

// The calling thread's last ellipsoid and the last geodesic started on it: densification asks
// for many points along one geodesic, and setting either up costs more than a point on it.
struct GeodesicCache {
  double a = NAN, e2 = NAN;
  geod_geodesic g{};
  bool lineValid = false;
  double lat1 = NAN, lon1 = NAN, azimuth = NAN;  // degrees
  geod_geodesicline line{};
};

// On the heap, reached through one pointer: the library's thread-local block is static (the
// globals are initial-exec), and a block this size would take most of the room a process
// keeps for libraries loaded late.
thread_local std::unique_ptr<GeodesicCache> t_cache;

GeodesicCache* Cache() {
  if (!t_cache) t_cache.reset(new (std::nothrow) GeodesicCache());
  return t_cache.get();
}

bool Same(double x, double y) { return x == y; }

// The ellipsoid of axis a and squared eccentricity e2, or null when they describe none.
const geod_geodesic* Ellipsoid(double a, double e2) {
  if (!std::isfinite(a) || a <= 0.0 || !std::isfinite(e2) || e2 < 0.0 || e2 >= 1.0) return nullptr;
  GeodesicCache* cache = Cache();
  if (!cache) return nullptr;
  GeodesicCache& c = *cache;
  if (!Same(c.a, a) || !Same(c.e2, e2)) {
    geod_init(&c.g, a, 1.0 - std::sqrt(1.0 - e2));
    c.a = a;
    c.e2 = e2;
    c.lineValid = false;
  }
  return &c.g;
}

// The geodesic from (lat1, lon1) with the given azimuth (degrees) on the cached ellipsoid.
const geod_geodesicline* Line(double lat1, double lon1, double azimuth) {
  GeodesicCache& c = *t_cache;  // Ellipsoid made it
  if (!c.lineValid || !Same(c.lat1, lat1) || !Same(c.lon1, lon1) || !Same(c.azimuth, azimuth)) {
    geod_lineinit(&c.line, &c.g, lat1, lon1, azimuth, GEOD_LATITUDE | GEOD_LONGITUDE | GEOD_DISTANCE_IN);
    c.lat1 = lat1;
    c.lon1 = lon1;
    c.azimuth = azimuth;
    c.lineValid = true;
  }
  return &c.line;
}

bool Latitude(double lat) { return std::isfinite(lat) && std::fabs(lat) <= kPi / 2; }

void Put(double* out, double value) {
  if (out) *out = value;
}

}  // namespace

double qv_delta(double angle) {
  if (!std::isfinite(angle)) return NAN;
  double r = std::remainder(angle, 2.0 * kPi);
  return r <= -kPi ? r + 2.0 * kPi : r;  // the half turn itself counts east
}

int qv_geodesic_coordinate(double a, double e2, double lon1, double lat1, double distance,
                           double azimuth, double* lon2, double* lat2) {
  Put(lon2, NAN);
  Put(lat2, NAN);
  if (!Ellipsoid(a, e2) || !Latitude(lat1) || !std::isfinite(lon1) || !std::isfinite(distance) ||
      !std::isfinite(azimuth))
    return -1;
  double la = 0, lo = 0;
  // The same arithmetic as geod_direct, whose line is kept for the next point.
  geod_position(Line(lat1 * kDegrees, lon1 * kDegrees, azimuth * kDegrees), distance, &la, &lo, nullptr);
  if (!std::isfinite(la) || !std::isfinite(lo)) return -1;
  Put(lon2, lo / kDegrees);
  Put(lat2, la / kDegrees);
  return 0;
}

int qv_geodesic_distance(double a, double e2, double lon1, double lat1, double lon2,
                         double lat2, double* distance, double* azimuth12, double* azimuth21) {
  Put(distance, NAN);
  Put(azimuth12, NAN);
  Put(azimuth21, NAN);
  const geod_geodesic* g = Ellipsoid(a, e2);
  if (!g || !Latitude(lat1) || !Latitude(lat2) || !std::isfinite(lon1) || !std::isfinite(lon2)) return -1;
  double s = 0, az1 = 0, az2 = 0;
  geod_inverse(g, lat1 * kDegrees, lon1 * kDegrees, lat2 * kDegrees, lon2 * kDegrees, &s, &az1, &az2);
  if (!std::isfinite(s) || !std::isfinite(az1) || !std::isfinite(az2)) return -1;
  Put(distance, s);
  Put(azimuth12, az1 / kDegrees);
  Put(azimuth21, az2 / kDegrees);
  return 0;
}
