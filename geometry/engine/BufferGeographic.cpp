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

qv_struct_t* GeoBufferAzimuthal::System(double x, double y) const {
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  const bool made = PutParameter(slots, c_FalseEasting, 0) && PutParameter(slots, c_FalseNorthing, 0) &&
                    PutParameter(slots, c_CentralMeridian, x) && PutParameter(slots, c_LatitudeOfOrigin, y);
  if (!made) {
    for (qv_struct_t* p : slots) qv_struct_del(p);
    return nullptr;
  }
  // The parts are taken over, also on a refusal.
  return qv_projcs_new("Azimuthal", qv_coordsys_clone(m_geogcs), qv_factory_projection(c_AzimuthalEquidistant),
                       slots, qv_factory_unit(c_Metre));
}

HRESULT GeoBufferAzimuthal::PlaceAzimuthal(std::vector<WKSPoint>& points, double x, double y) const {
  qv_struct_t* projcs = System(x, y);
  if (!projcs) return E_FAIL;
  static_assert(sizeof(qv_point_t) == sizeof(WKSPoint), "the same two doubles");
  const int n = static_cast<int>(points.size());
  const int converted = qv_proj_to_geog(projcs, reinterpret_cast<qv_point_t*>(points.data()), n);
  qv_coordsys_del(projcs);
  return converted == n ? S_OK : E_FAIL;
}

HRESULT GeoBufferAzimuthal::Plane(double x, double y, GeoBufferPlane& plane) const {
  if (!m_geogcs) return E_UNEXPECTED;
  qv_coordsys_del(plane.m_projcs);
  plane.m_projcs = System(x, y);
  plane.m_x = x;
  plane.m_halfTurn = c_Pi / m_radiansPerUnit;
  return plane.m_projcs ? S_OK : E_FAIL;
}

GeoBufferPlane::~GeoBufferPlane() { qv_coordsys_del(m_projcs); }

bool GeoBufferPlane::Forward(WKSPoint& p) const {
  return qv_geog_to_proj(m_projcs, reinterpret_cast<qv_point_t*>(&p), 1) == 1 && std::isfinite(p.X) &&
         std::isfinite(p.Y);
}

HRESULT GeoBufferPlane::ToPlane(const std::vector<int32_t>& starts, const std::vector<double>& xy, double tolerance,
                                std::vector<int32_t>& planeStarts, std::vector<double>& planeXY) const {
  planeStarts.clear();
  planeXY.clear();
  if (!m_projcs) return E_UNEXPECTED;
  // Halving an edge more often than this gains nothing a buffer's deviation shows.
  constexpr int c_depth = 24;
  const size_t n = xy.size() / 2;
  try {
    struct Piece {
      WKSPoint geo, plane;
    };
    std::vector<std::pair<Piece, int>> stack;
    for (size_t part = 0; part < starts.size(); ++part) {
      const size_t from = static_cast<size_t>(starts[part]);
      const size_t to = part + 1 < starts.size() ? static_cast<size_t>(starts[part + 1]) : n;
      if (from >= to || to > n) continue;
      planeStarts.push_back(static_cast<int32_t>(planeXY.size() / 2));
      Piece a{{xy[2 * from], xy[2 * from + 1]}, {xy[2 * from], xy[2 * from + 1]}};
      if (!Forward(a.plane)) return E_FAIL;
      planeXY.insert(planeXY.end(), {a.plane.X, a.plane.Y});
      for (size_t k = from + 1; k < to; ++k) {
        Piece b{{xy[2 * k], xy[2 * k + 1]}, {xy[2 * k], xy[2 * k + 1]}};
        if (!Forward(b.plane)) return E_FAIL;
        // Depth-first halving from a towards b: each accepted piece's end is written in order.
        stack.assign(1, {b, 0});
        Piece last = a;
        while (!stack.empty()) {
          const auto [end, depth] = stack.back();
          Piece mid{{(last.geo.X + end.geo.X) / 2, (last.geo.Y + end.geo.Y) / 2}, {}};
          mid.plane = mid.geo;
          if (!Forward(mid.plane)) return E_FAIL;
          const double off = std::hypot(mid.plane.X - (last.plane.X + end.plane.X) / 2,
                                        mid.plane.Y - (last.plane.Y + end.plane.Y) / 2);
          if (depth < c_depth && off > tolerance) {
            stack.push_back({mid, depth + 1});
            continue;
          }
          planeXY.insert(planeXY.end(), {end.plane.X, end.plane.Y});
          last = end;
          stack.pop_back();
        }
        a = b;
      }
    }
  } catch (const std::bad_alloc&) {
    planeStarts.clear();
    planeXY.clear();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT GeoBufferPlane::FromPlane(std::vector<int32_t>& starts, std::vector<double>& xy, double densification) const {
  if (!m_projcs) return E_UNEXPECTED;
  const size_t n = xy.size() / 2;
  std::vector<int32_t> cutStarts;
  std::vector<WKSPoint> points;
  try {
    points.reserve(n);
    for (size_t part = 0; part < starts.size(); ++part) {
      const size_t from = static_cast<size_t>(starts[part]);
      const size_t to = part + 1 < starts.size() ? static_cast<size_t>(starts[part + 1]) : n;
      if (from >= to || to > n) continue;
      cutStarts.push_back(static_cast<int32_t>(points.size()));
      points.push_back({xy[2 * from], xy[2 * from + 1]});
      for (size_t k = from + 1; k < to; ++k) {
        const WKSPoint a{xy[2 * k - 2], xy[2 * k - 1]}, b{xy[2 * k], xy[2 * k + 1]};
        if (densification > 0) {
          const double pieces = std::ceil(std::hypot(b.X - a.X, b.Y - a.Y) / densification);
          const long cuts = pieces > 1 ? static_cast<long>(std::fmin(pieces, c_CurveDensifyPieceLimit)) : 1;
          for (long i = 1; i < cuts; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(cuts);
            points.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
          }
        }
        points.push_back(b);
      }
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const int count = static_cast<int>(points.size());
  if (qv_proj_to_geog(m_projcs, reinterpret_cast<qv_point_t*>(points.data()), count) != count) return E_FAIL;
  try {
    xy.resize(2 * points.size());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (size_t i = 0; i < points.size(); ++i) {
    xy[2 * i] = Unrolled(points[i].X, m_x, m_halfTurn);
    xy[2 * i + 1] = points[i].Y;
  }
  starts.swap(cutStarts);
  return S_OK;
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
