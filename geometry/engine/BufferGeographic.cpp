#include "geometry/engine/BufferGeographic.h"

#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/CurveDensify.h"
#include "kernel/ArcImpl.h"
#include "qv/qv.h"
#include "spatialref/CoordSysCommon.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

constexpr double c_Pi = NumericConstants::Pi;
// The projection method the point buffers are made in, and its parameters' factory codes.
constexpr int c_AzimuthalEquidistant = 43015;
constexpr int c_Metre = 9001;
constexpr int c_FalseEasting = 100001;
constexpr int c_FalseNorthing = 100002;
constexpr int c_CentralMeridian = 100010;
constexpr int c_LatitudeOfOrigin = 100021;

// A parameter of the factory with a value, in its slot; false when the factory has none.
bool PutParameter(qv_struct_t* slots[QV_PARAMETER_SLOTS], int code, double value) {
  qv_struct_t* p = qv_factory_parameter(code);
  const int slot = qv_parameter_index(p);
  if (!p || slot < 0 || slot >= QV_PARAMETER_SLOTS || qv_parameter_value_set(p, value) != 0) {
    qv_struct_del(p);
    return false;
  }
  qv_struct_del(slots[slot]);
  slots[slot] = p;
  return true;
}

// The longitude brought within a half turn of the centre's.
double Unrolled(double lon, double centre, double halfTurn) { return centre + std::remainder(lon - centre, 2 * halfTurn); }

}  // namespace

bool g_GeoBufferEarthlike(double flattening) { return flattening < c_GeoBufferEarthlikeFlattening; }

double g_GeoBufferMaxDistance(double semiMajorAxis, double flattening) {
  return c_Pi * semiMajorAxis * (1 - flattening - 1.0 / 720);
}

GeoBufferPlan g_GeoBufferPlan(double semiMajorAxis, double flattening, double distance) {
  const double maximum = g_GeoBufferMaxDistance(semiMajorAxis, flattening);
  // A NaN distance stays what it is: the template refuses it.
  if (!(distance > maximum)) return {distance, false};
  // Past the maximum an earth-like spheroid's buffer covers everything; on another the circle of
  // the maximum stands for it, also where one template serves every input.
  return {maximum, g_GeoBufferEarthlike(flattening)};
}

HRESULT g_GeoBufferTemplate(double distance, std::vector<WKSPoint>& ring) {
  ring.clear();
  if (!std::isfinite(distance) || !(distance > 0)) return E_INVALIDARG;
  const double deviation = std::fmin(0.01 * distance, 0.5);
  try {
    // As the polygon's circle: one arc, clockwise from the point above the centre.
    ArcImpl arc;
    arc.PutCoordsByAngle(WKSPoint{0, 0}, c_Pi / 2, -2 * c_Pi, distance);
    CurveRecords::CurveValue curve = arc;
    DenseCurvePlaces places;
    if (!g_DenseCurvePlaces(curve, deviation, false, GetGlobals()->angularAutoDensifyTolerance,
                            c_CurveDensifyPieceLimit, false, places) ||
        places.points.size() < 4)
      return E_FAIL;
    ring.swap(places.points);
    ring.back() = ring.front();
  } catch (const std::bad_alloc&) {
    ring.clear();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void g_GeoBufferHorizonRing(const WKSEnvelope& h, std::vector<WKSPoint>& ring) {
  ring = {{h.XMin, h.YMin}, {h.XMin, h.YMax}, {h.XMax, h.YMax}, {h.XMax, h.YMin}, {h.XMin, h.YMin}};
}

GeoBufferAzimuthal::~GeoBufferAzimuthal() { qv_struct_del(m_geogcs); }

bool GeoBufferAzimuthal::IsFor(const qv_struct_t* geogcs) const {
  return m_geogcs && geogcs && qv_geogcs_eq(m_geogcs, geogcs) != 0;
}

HRESULT GeoBufferAzimuthal::Prepare(const qv_struct_t* geogcs) {
  if (!geogcs || !qv_geogcs_p(geogcs)) return E_INVALIDARG;
  if (IsFor(geogcs)) return S_OK;
  const qv_struct_t* spheroid = qv_datum_spheroid(qv_geogcs_datum(geogcs));
  const double a = qv_spheroid_axis(spheroid);
  const double f = qv_spheroid_flattening(spheroid);
  const double unit = qv_unit_factor(qv_geogcs_unit(geogcs));
  if (!(a > 0) || !std::isfinite(a) || !(f >= 0 && f < 1) || !(unit > 0) || !std::isfinite(unit))
    return E_INVALIDARG;
  qv_struct_t* copy = qv_coordsys_clone(geogcs);
  if (!copy) return E_OUTOFMEMORY;
  qv_struct_del(m_geogcs);
  m_geogcs = copy;
  m_axis = a;
  m_flattening = f;
  m_radiansPerUnit = unit;
  return S_OK;
}

HRESULT GeoBufferAzimuthal::Prepare(ISpatialReference* sr) {
  const qv_struct_t* geogcs = vxCSDefinitionOf(sr, QV_KIND_GEOGCS, nullptr);
  return geogcs ? Prepare(geogcs) : E_INVALIDARG;
}

HRESULT GeoBufferAzimuthal::Place(const std::vector<WKSPoint>& templ, double x, double y, double densification,
                                  bool direct, std::vector<WKSPoint>& ring) const {
  ring.clear();
  if (!m_geogcs) return E_UNEXPECTED;
  if (templ.empty()) return S_OK;
  try {
    if (densification > 0) {
      ring.push_back(templ[0]);
      for (size_t k = 1; k < templ.size(); ++k) {
        const WKSPoint& a = templ[k - 1];
        const WKSPoint& b = templ[k];
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        const double pieces = std::ceil(length / densification);
        // A chord cut finer than the template's piece limit gains nothing the projection shows.
        const long n = pieces > 1 ? static_cast<long>(std::fmin(pieces, c_CurveDensifyPieceLimit)) : 1;
        for (long i = 1; i < n; ++i) {
          const double t = static_cast<double>(i) / static_cast<double>(n);
          ring.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
        }
        ring.push_back(b);
      }
      direct = false;
    } else {
      ring = templ;
    }
  } catch (const std::bad_alloc&) {
    ring.clear();
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = direct ? PlaceDirect(ring, x, y) : PlaceAzimuthal(ring, x, y);
  if (FAILED(hr)) {
    ring.clear();
    return hr;
  }
  const double halfTurn = c_Pi / m_radiansPerUnit;
  for (WKSPoint& p : ring) p.X = Unrolled(p.X, x, halfTurn);
  // The closing vertex is the first one, whatever the arithmetic did to it.
  if (ring.size() > 1) ring.back() = ring.front();
  return S_OK;
}

HRESULT GeoBufferAzimuthal::PlaceAzimuthal(std::vector<WKSPoint>& points, double x, double y) const {
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  bool made = PutParameter(slots, c_FalseEasting, 0) && PutParameter(slots, c_FalseNorthing, 0) &&
              PutParameter(slots, c_CentralMeridian, x) && PutParameter(slots, c_LatitudeOfOrigin, y);
  qv_struct_t* projcs = nullptr;
  if (made) {
    // The parts are taken over, also on a refusal.
    projcs = qv_projcs_new("Azimuthal", qv_coordsys_clone(m_geogcs), qv_factory_projection(c_AzimuthalEquidistant),
                           slots, qv_factory_unit(c_Metre));
  } else {
    for (qv_struct_t* p : slots) qv_struct_del(p);
  }
  if (!projcs) return E_FAIL;
  static_assert(sizeof(qv_point_t) == sizeof(WKSPoint), "the same two doubles");
  const int n = static_cast<int>(points.size());
  const int converted = qv_proj_to_geog(projcs, reinterpret_cast<qv_point_t*>(points.data()), n);
  qv_coordsys_del(projcs);
  return converted == n ? S_OK : E_FAIL;
}

HRESULT GeoBufferAzimuthal::PlaceDirect(std::vector<WKSPoint>& points, double x, double y) const {
  const double e2 = m_flattening * (2 - m_flattening);
  const double lon = x * m_radiansPerUnit;
  const double lat = y * m_radiansPerUnit;
  for (WKSPoint& p : points) {
    // The azimuthal equidistant system keeps every point at its distance from the centre
    // along its azimuth, clockwise from north.
    const double r = std::hypot(p.X, p.Y);
    const double azimuth = std::atan2(p.X, p.Y);
    double lon2 = 0, lat2 = 0;
    if (r == 0) {
      lon2 = lon, lat2 = lat;
    } else if (qv_geodesic_coordinate(m_axis, e2, lon, lat, r, azimuth, &lon2, &lat2) != 0) {
      return E_FAIL;
    }
    p = {lon2 / m_radiansPerUnit, lat2 / m_radiansPerUnit};
  }
  return S_OK;
}

}  // namespace KOVA
