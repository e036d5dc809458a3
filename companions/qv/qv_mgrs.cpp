// MGRS texts of geographic coordinates, over GeographicLib's grid lettering. The UTM and UPS
// coordinates are computed on the geographic system's own spheroid (GeographicLib's projection
// classes take any ellipsoid), so a system on another datum gets its own grid.
#include <GeographicLib/Constants.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/PolarStereographic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>
#include <cstring>
#include <string>

#include "qv/qv.h"
#include "qv/qv_model.h"

namespace {

using GeographicLib::MGRS;
using GeographicLib::UTMUPS;

constexpr double kRadiansPerDegree = 0.017453292519943295769237;
// Modes: 0 automatic, 1 standard lettering; both letter the standard way. The old lettering
// (2) and unknown modes are refused rather than answered in the wrong letters.
bool Lettering(int mode) { return mode == 0 || mode == 1; }
constexpr double kUtmFalseEasting = 500000.0;
constexpr double kUtmFalseNorthingSouth = 10000000.0;
constexpr double kUpsFalseOrigin = 2000000.0;

// What the conversions need of a geographic system.
struct Grid {
  double a = 0, f = 0;
  double degreesPerUnit = 0;  // the system's angular unit in degrees
  double primeMeridian = 0;   // degrees east of Greenwich
};

bool ReadGrid(const qv_struct_t* geogcs, Grid& grid) {
  if (!geogcs || geogcs->kind != QV_KIND_GEOGCS) return false;
  const qv_struct_t* datum = geogcs->parts[qv::kGeogcsDatum].get();
  const qv_struct_t* primem = geogcs->parts[qv::kGeogcsPrimem].get();
  const qv_struct_t* unit = geogcs->parts[qv::kGeogcsUnit].get();
  const qv_struct_t* spheroid = datum ? datum->parts[qv::kDatumSpheroid].get() : nullptr;
  if (!spheroid || !primem || !unit || !qv::UnitFactorOk(unit->value[0])) return false;
  grid.a = spheroid->value[0];
  grid.f = spheroid->value[1];
  grid.degreesPerUnit = unit->value[0] / kRadiansPerDegree;
  grid.primeMeridian = primem->value[0];
  return std::isfinite(grid.primeMeridian) && qv::SpheroidAxisOk(grid.a);
}

// One point to text; false when it has no grid reference.
bool ToText(const Grid& grid, const qv_point_t& p, int precision, bool round, std::string& out) {
  double lon = p.x * grid.degreesPerUnit + grid.primeMeridian;
  double lat = p.y * grid.degreesPerUnit;
  if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lat) > 90.0) return false;
  lon = std::remainder(lon, 360.0);
  if (lon >= 180.0) lon -= 360.0;
  const int zone = UTMUPS::StandardZone(lat, lon);
  const bool north = lat >= 0;
  double x = 0, y = 0;
  if (zone > 0) {
    GeographicLib::TransverseMercator tm(grid.a, grid.f, GeographicLib::Constants::UTM_k0());
    tm.Forward(6.0 * zone - 183.0, lat, lon, x, y);
    x += kUtmFalseEasting;
    y += north ? 0.0 : kUtmFalseNorthingSouth;
  } else {
    GeographicLib::PolarStereographic ps(grid.a, grid.f, GeographicLib::Constants::UPS_k0());
    ps.Forward(north, lat, lon, x, y);
    x += kUpsFalseOrigin;
    y += kUpsFalseOrigin;
  }
  if (round) {
    // The lettering truncates; half a square more makes it name the nearest square.
    double half = 0.5 * std::pow(10.0, 5 - precision);
    x += half;
    y += half;
  }
  MGRS::Forward(zone, north, x, y, lat, precision, out);
  return out.size() < QV_MGRS_SIZE;
}

// One text to a point; false when it names no square.
bool FromText(const Grid& grid, const char* text, qv_point_t& p) {
  size_t length = strnlen(text, QV_MGRS_SIZE);
  if (length >= QV_MGRS_SIZE) return false;
  std::string compact;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    compact += c;
  }
  int zone = 0, precision = 0;
  bool north = false;
  double x = 0, y = 0;
  MGRS::Reverse(compact, zone, north, x, y, precision, true);
  // A grid zone alone names no point; "INV..." names none at all.
  if (precision < 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  double lat = 0, lon = 0;
  if (zone > 0) {
    GeographicLib::TransverseMercator tm(grid.a, grid.f, GeographicLib::Constants::UTM_k0());
    tm.Reverse(6.0 * zone - 183.0, x - kUtmFalseEasting,
               y - (north ? 0.0 : kUtmFalseNorthingSouth), lat, lon);
  } else {
    GeographicLib::PolarStereographic ps(grid.a, grid.f, GeographicLib::Constants::UPS_k0());
    ps.Reverse(north, x - kUpsFalseOrigin, y - kUpsFalseOrigin, lat, lon);
  }
  double longitude = std::remainder(lon - grid.primeMeridian, 360.0);
  p.x = longitude / grid.degreesPerUnit;
  p.y = lat / grid.degreesPerUnit;
  return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

int qv_geog_to_mgrs_extended(const qv_struct_t* geogcs, int count, const qv_point_t* points,
                             int precision, short round, int mode,
                             char strings[][QV_MGRS_SIZE]) {
  if (!points || !strings || count <= 0) return 0;
  for (int i = 0; i < count; ++i) strings[i][0] = '\0';
  Grid grid;
  if (!Lettering(mode) || precision < 0 || precision > 5 || !ReadGrid(geogcs, grid))
    return 0;
  int converted = 0;
  for (int i = 0; i < count; ++i) {
    try {
      std::string text;
      if (!ToText(grid, points[i], precision, round != 0, text)) continue;
      std::memcpy(strings[i], text.c_str(), text.size() + 1);
      ++converted;
    } catch (...) {  // GeographicLib reports a point off the grid by throwing
      strings[i][0] = '\0';
    }
  }
  return converted;
}

int qv_mgrs_to_geog_extended(const qv_struct_t* geogcs, int count, const char* const strings[],
                             int mode, qv_point_t* points) {
  if (!points || !strings || count <= 0) return 0;
  for (int i = 0; i < count; ++i) points[i].x = points[i].y = NAN;
  Grid grid;
  if (!Lettering(mode) || !ReadGrid(geogcs, grid)) return 0;
  int converted = 0;
  for (int i = 0; i < count; ++i) {
    if (!strings[i]) continue;
    try {
      qv_point_t p{NAN, NAN};
      if (!FromText(grid, strings[i], p)) continue;
      points[i] = p;
      ++converted;
    } catch (...) {  // an unreadable text
      points[i].x = points[i].y = NAN;
    }
  }
  return converted;
}
