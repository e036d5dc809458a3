#include "geometry/engine/BufferGeographic.h"

#include <algorithm>
#include <climits>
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

namespace {

// The ring's longitudes made continuous from its first vertex.
std::vector<double> Continuous(const std::vector<WKSPoint>& geo, double turn) {
  std::vector<double> u(geo.size());
  if (geo.empty()) return u;
  u[0] = geo[0].X;
  for (size_t i = 1; i < geo.size(); ++i) u[i] = u[i - 1] + std::remainder(geo[i].X - geo[i - 1].X, turn);
  return u;
}

// The place where the edge from vertex i to i + 1 meets the meridian `seam` (continuous
// longitudes u): bisection along the edge in the plane, the longitude followed from u[i].
bool SeamCrossing(const std::vector<WKSPoint>& plane, const std::vector<WKSPoint>& geo, const std::vector<double>& u,
                  size_t i, double seam, double turn, bool polar, const GeoBufferPlacer& place, WKSPoint& crossing) {
  const WKSPoint a = plane[i], b = plane[i + 1];
  const double ra = std::hypot(a.X, a.Y), rb = std::hypot(b.X, b.Y);
  const double ta = std::atan2(a.Y, a.X);
  const double dt = std::remainder(std::atan2(b.Y, b.X) - ta, 2 * c_Pi);
  auto at = [&](double t) -> WKSPoint {
    if (!polar) return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
    const double r = ra + t * (rb - ra), th = ta + t * dt;
    return {r * std::cos(th), r * std::sin(th)};
  };
  const bool rising = u[i + 1] > u[i];
  double lo = 0, hi = 1;
  WKSPoint g{};
  // Sixty halvings leave the edge's parameter at rounding.
  for (int k = 0; k < 60; ++k) {
    const double mid = (lo + hi) / 2;
    if (!place(at(mid), g)) return false;
    const double lon = u[i] + std::remainder(g.X - geo[i].X, turn);
    if (rising ? lon < seam : lon > seam)
      lo = mid;
    else
      hi = mid;
  }
  if (!place(at((lo + hi) / 2), g)) return false;
  crossing = {seam, g.Y};
  return true;
}

}  // namespace

HRESULT g_GeoBufferPoleForm(const std::vector<WKSPoint>& plane, std::vector<WKSPoint>& geo, bool polar,
                            const WKSEnvelope& horizon, const GeoBufferPlacer& place) {
  const size_t n = geo.size();
  if (n < 4 || plane.size() != n) return S_FALSE;
  const double turn = horizon.XMax - horizon.XMin;
  if (!(turn > 0)) return S_FALSE;
  const std::vector<double> u = Continuous(geo, turn);
  const double sweep = u[n - 1] - u[0];
  if (!(std::fabs(sweep) > turn / 2)) return S_FALSE;
  const bool east = sweep > 0;
  auto band = [&](double lon) { return std::floor((lon - horizon.XMin) / turn); };
  size_t edge = n;
  for (size_t i = 0; i + 1 < n && edge == n; ++i)
    if (band(u[i + 1]) != band(u[i])) edge = i;
  if (edge == n) return S_FALSE;
  const double seam = horizon.XMin + turn * std::fmax(band(u[edge]), band(u[edge + 1]));
  WKSPoint crossing{};
  if (!SeamCrossing(plane, geo, u, edge, seam, turn, polar, place, crossing)) return E_FAIL;
  // From the crossing once around, longitudes brought within the horizon: eastward the crossing
  // is the horizon's west edge, westward its east edge.
  const double shift = (east ? horizon.XMin : horizon.XMax) - seam;
  std::vector<WKSPoint> edgePath;
  try {
    edgePath.reserve(n + 4);
    edgePath.push_back({east ? horizon.XMin : horizon.XMax, crossing.Y});
    const size_t m = n - 1;  // distinct vertices
    double lon = u[edge + 1];
    for (size_t s = 0; s < m; ++s) {
      const size_t j = (edge + 1 + s) % m;
      if (s > 0) {
        const size_t prev = (edge + s) % m;
        lon += std::remainder(geo[j].X - geo[prev].X, turn);
      }
      const double x = std::fmin(std::fmax(lon + shift, horizon.XMin), horizon.XMax);
      edgePath.push_back({x, geo[j].Y});
    }
    edgePath.push_back({east ? horizon.XMax : horizon.XMin, crossing.Y});
    std::vector<WKSPoint> ring;
    ring.reserve(edgePath.size() + 4);
    if (east) {
      // Eastward the region on the right is the south pole's cap.
      ring.push_back({horizon.XMin, horizon.YMin});
      ring.insert(ring.end(), edgePath.begin(), edgePath.end());
      ring.push_back({horizon.XMax, horizon.YMin});
      ring.push_back({horizon.XMin, horizon.YMin});
    } else {
      ring.push_back({horizon.XMin, horizon.YMax});
      ring.push_back({horizon.XMax, horizon.YMax});
      ring.insert(ring.end(), edgePath.begin(), edgePath.end());
      ring.push_back({horizon.XMin, horizon.YMax});
    }
    geo.swap(ring);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

bool g_GeoBufferRingHolds(const std::vector<WKSPoint>& ring, const WKSPoint& p) {
  int winding = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i) {
    const WKSPoint& a = ring[i];
    const WKSPoint& b = ring[i + 1];
    const double side = (b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y);
    if (a.Y <= p.Y) {
      if (b.Y > p.Y && side > 0) ++winding;
    } else if (b.Y <= p.Y && side < 0) {
      --winding;
    }
  }
  return winding != 0;
}

HRESULT g_GeoBufferSeamPieces(const std::vector<WKSPoint>& plane, const std::vector<WKSPoint>& geo, bool polar,
                              const WKSEnvelope& horizon, const GeoBufferPlacer& place,
                              std::vector<std::vector<WKSPoint>>& pieces) {
  pieces.clear();
  const size_t n = geo.size();
  const double turn = horizon.XMax - horizon.XMin;
  if (n < 4 || plane.size() != n || !(turn > 0)) return E_INVALIDARG;
  try {
    std::vector<double> u = Continuous(geo, turn);
    // Shifted whole by turns so that the ring starts within the horizon.
    double low = u[0];
    for (double v : u) low = std::fmin(low, v);
    const double whole = turn * std::floor((low - horizon.XMin) / turn);
    for (double& v : u) v -= whole;
    double high = u[0];
    for (double v : u) high = std::fmax(high, v);
    if (high <= horizon.XMax) {
      pieces.emplace_back(geo);
      for (size_t i = 0; i < n; ++i) pieces.back()[i].X = u[i];
      return S_OK;
    }
    // Cut at every crossing of the east edge; what lies east of it moves a turn west. The ring
    // is started at a crossing, so every piece runs from one crossing to the next.
    const double seam = horizon.XMax;
    std::vector<std::pair<size_t, WKSPoint>> crossings;
    for (size_t i = 0; i + 1 < n; ++i)
      if ((u[i] < seam) != (u[i + 1] < seam)) {
        WKSPoint c{};
        if (!SeamCrossing(plane, geo, u, i, seam, turn, polar, place, c)) return E_FAIL;
        crossings.push_back({i, c});
      }
    if (crossings.size() < 2) return E_FAIL;
    const size_t m = n - 1;
    for (size_t k = 0; k < crossings.size(); ++k) {
      const auto& [from, start] = crossings[k];
      const auto& [to, end] = crossings[(k + 1) % crossings.size()];
      const bool eastSide = u[(from + 1) % m] >= seam;
      const double shift = eastSide ? -turn : 0;
      std::vector<WKSPoint> piece;
      piece.push_back({start.X + shift, start.Y});
      for (size_t j = (from + 1) % m;; j = (j + 1) % m) {
        const double x = std::fmin(std::fmax(u[j] + shift, horizon.XMin), horizon.XMax);
        piece.push_back({x, geo[j].Y});
        if (j == to) break;
      }
      piece.push_back({end.X + shift, end.Y});
      piece.push_back(piece.front());
      pieces.push_back(std::move(piece));
    }
  } catch (const std::bad_alloc&) {
    pieces.clear();
    return E_OUTOFMEMORY;
  }
  return S_OK;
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
                                  bool direct, std::vector<WKSPoint>& ring, std::vector<WKSPoint>* planeRing) const {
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
    if (planeRing) *planeRing = ring;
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

bool GeoBufferAzimuthal::PlaceOne(const WKSPoint& plane, double x, double y, bool direct, WKSPoint& geo) const {
  if (!m_geogcs) return false;
  std::vector<WKSPoint> one{plane};
  if (FAILED(direct ? PlaceDirect(one, x, y) : PlaceAzimuthal(one, x, y))) return false;
  geo = {Unrolled(one[0].X, x, c_Pi / m_radiansPerUnit), one[0].Y};
  return std::isfinite(geo.X) && std::isfinite(geo.Y);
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
  plane.m_axis = m_axis;
  plane.m_e2 = m_flattening * (2 - m_flattening);
  return plane.m_projcs ? S_OK : E_FAIL;
}

GeoBufferPlane::~GeoBufferPlane() { qv_coordsys_del(m_projcs); }

bool GeoBufferPlane::ToDistance(const WKSPoint& from, double distance, WKSPoint& v) const {
  const double perUnit = c_Pi / m_halfTurn;
  double s = 0, azimuth = 0, back = 0, lon = 0, lat = 0;
  if (qv_geodesic_distance(m_axis, m_e2, from.X * perUnit, from.Y * perUnit, v.X * perUnit, v.Y * perUnit, &s,
                           &azimuth, &back) != 0 ||
      !(s > 0) || !std::isfinite(azimuth))
    return false;
  if (qv_geodesic_coordinate(m_axis, m_e2, from.X * perUnit, from.Y * perUnit, distance, azimuth, &lon, &lat) != 0 ||
      !std::isfinite(lon) || !std::isfinite(lat))
    return false;
  v = {Unrolled(lon / perUnit, v.X, m_halfTurn), lat / perUnit};
  return true;
}

bool GeoBufferPlane::Azimuth(const WKSPoint& from, const WKSPoint& to, double& azimuth) const {
  const double perUnit = c_Pi / m_halfTurn;
  double s = 0, back = 0;
  return qv_geodesic_distance(m_axis, m_e2, from.X * perUnit, from.Y * perUnit, to.X * perUnit, to.Y * perUnit, &s,
                              &azimuth, &back) == 0 &&
         s > 1e-6 && std::isfinite(azimuth);
}

bool GeoBufferPlane::Tangent(const WKSPoint& from, const WKSPoint& to, double& azimuth) const {
  const double perUnit = c_Pi / m_halfTurn;
  const double phi = from.Y * perUnit, s = std::sin(phi);
  const double w = 1 - m_e2 * s * s;
  const double across = std::remainder(to.X - from.X, 2 * m_halfTurn) * perUnit * std::cos(phi) / std::sqrt(w);
  const double up = (to.Y - from.Y) * perUnit * (1 - m_e2) / (w * std::sqrt(w));
  if (!(std::hypot(across, up) > 1e-15)) return false;
  azimuth = std::atan2(across, up);
  return true;
}

bool GeoBufferPlane::Along(const WKSPoint& from, double azimuth, double distance, double near, WKSPoint& v) const {
  const double perUnit = c_Pi / m_halfTurn;
  double lon = 0, lat = 0;
  if (qv_geodesic_coordinate(m_axis, m_e2, from.X * perUnit, from.Y * perUnit, distance, azimuth, &lon, &lat) != 0 ||
      !std::isfinite(lon) || !std::isfinite(lat))
    return false;
  v = {Unrolled(lon / perUnit, near, m_halfTurn), lat / perUnit};
  return true;
}

GeoBufferGenerators::GeoBufferGenerators(const std::vector<int32_t>& starts, const std::vector<double>& planeXY,
                                         const std::vector<WKSPoint>& geo, double d)
    : m_plane(planeXY), m_geo(geo), m_d(std::fabs(d)), m_cell(std::fabs(d) > 0 ? std::fabs(d) : 1) {
  const size_t n = std::min(planeXY.size() / 2, geo.size());
  m_before.assign(n, -1);
  m_after.assign(n, -1);
  for (size_t part = 0; part < starts.size(); ++part) {
    const size_t from = static_cast<size_t>(starts[part]);
    const size_t to = part + 1 < starts.size() ? static_cast<size_t>(starts[part + 1]) : n;
    if (from >= to || to > n) continue;
    for (size_t i = from; i < to; ++i) {
      if (i > from) m_before[i] = static_cast<int64_t>(i - 1);
      if (i + 1 < to) m_after[i] = static_cast<int64_t>(i + 1);
    }
    const bool ring = to - from > 3 && geo[from].X == geo[to - 1].X && geo[from].Y == geo[to - 1].Y;
    if (ring) {
      m_before[from] = static_cast<int64_t>(to - 2);
      m_after[to - 1] = static_cast<int64_t>(from + 1);
    }
  }
  m_sorted.reserve(n);
  for (size_t i = 0; i < n; ++i)
    m_sorted.push_back({{Cell(planeXY[2 * i]), Cell(planeXY[2 * i + 1])}, static_cast<int32_t>(i)});
  std::sort(m_sorted.begin(), m_sorted.end());
  // Vertices at one place (a ring's ends on the edge meridian, a pole reached twice) are one
  // corner: each turns an offset off the edges of all of them, so that the edge beyond the seam
  // is not taken for open space. Found on a grid of the nearness they are told apart by, each
  // group linked in a cycle.
  constexpr double c_same = 1e-6;
  std::vector<std::pair<std::pair<int64_t, int64_t>, size_t>> fine(n);
  for (size_t i = 0; i < n; ++i)
    fine[i] = {{static_cast<int64_t>(std::floor(planeXY[2 * i] / c_same)),
                static_cast<int64_t>(std::floor(planeXY[2 * i + 1] / c_same))},
               i};
  std::sort(fine.begin(), fine.end());
  std::vector<size_t> root(n);
  for (size_t i = 0; i < n; ++i) root[i] = i;
  auto find = [&](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (const auto& [key, i] : fine)
    for (int64_t x = key.first; x <= key.first + 1; ++x)
      for (int64_t y = key.second - 1; y <= key.second + 1; ++y) {
        auto at = std::lower_bound(fine.begin(), fine.end(), std::make_pair(std::make_pair(x, y), size_t{0}));
        for (; at != fine.end() && at->first == std::make_pair(x, y); ++at) {
          const size_t j = at->second;
          if (j != i && std::hypot(planeXY[2 * i] - planeXY[2 * j], planeXY[2 * i + 1] - planeXY[2 * j + 1]) <= c_same)
            root[find(i)] = find(j);
        }
      }
  m_twin.resize(n);
  std::vector<int64_t> last(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const size_t r = find(i);
    m_twin[i] = last[r] < 0 ? static_cast<int64_t>(i) : m_twin[static_cast<size_t>(last[r])];
    if (last[r] >= 0) m_twin[static_cast<size_t>(last[r])] = static_cast<int64_t>(i);
    last[r] = static_cast<int64_t>(i);
  }
}

int64_t GeoBufferGenerators::Nearest(const WKSPoint& p, double slack) const {
  if (!(m_d > 0) || !std::isfinite(p.X) || !std::isfinite(p.Y)) return -1;
  const int64_t cx = Cell(p.X), cy = Cell(p.Y);
  int64_t best = -1;
  double nearest = INFINITY;
  for (int64_t x = cx - 1; x <= cx + 1; ++x)
    for (int64_t y = cy - 1; y <= cy + 1; ++y) {
      const std::pair<int64_t, int64_t> key{x, y};
      auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(key, INT32_MIN));
      for (; at != m_sorted.end() && at->first == key; ++at) {
        const size_t i = static_cast<size_t>(at->second);
        const double r = std::hypot(p.X - m_plane[2 * i], p.Y - m_plane[2 * i + 1]);
        if (r < nearest) nearest = r, best = at->second;
      }
    }
  return best >= 0 && std::fabs(nearest - m_d) <= slack ? best : -1;
}

bool GeoBufferGenerators::Place(const GeoBufferPlane& plane, const WKSPoint& p, double slack, WKSPoint& geo) const {
  if (!plane.Inverse(p, geo)) return false;
  // The nearest input vertex, and of its corner's edges the one p lies beside, if any.
  const int64_t k = Nearest(p, INFINITY);
  if (k < 0) return true;
  size_t a = static_cast<size_t>(k);
  const double vertexDistance = std::hypot(p.X - m_plane[2 * a], p.Y - m_plane[2 * a + 1]);
  double best = vertexDistance, t = 0;
  int64_t other = -1;
  ForEachEdge(a, [&](size_t from, size_t b) {
    const double ax = m_plane[2 * from], ay = m_plane[2 * from + 1];
    const double ex = m_plane[2 * b] - ax, ey = m_plane[2 * b + 1] - ay, length2 = ex * ex + ey * ey;
    if (!(length2 > 0)) return;
    const double u = ((p.X - ax) * ex + (p.Y - ay) * ey) / length2;
    if (!(u > 0 && u < 1)) return;
    const double r = std::fabs(ex * (p.Y - ay) - ey * (p.X - ax)) / std::sqrt(length2);
    if (r < best) best = r, other = static_cast<int64_t>(b), t = u, a = from;
  });
  if (!(std::fabs(best - m_d) <= slack)) return true;
  if (other < 0) {
    // Beside no edge: on the circle about the vertex.
    WKSPoint q = p;
    if (vertexDistance > 0)
      q = {m_plane[2 * a] + (p.X - m_plane[2 * a]) * m_d / vertexDistance,
           m_plane[2 * a + 1] + (p.Y - m_plane[2 * a + 1]) * m_d / vertexDistance};
    if (!plane.Inverse(q, geo)) return false;
    FromVertex(plane, a, geo);
    return true;
  }
  const size_t b = static_cast<size_t>(other);
  const WKSPoint& ga = m_geo[a];
  const WKSPoint& gb = m_geo[b];
  const WKSPoint foot{ga.X + t * std::remainder(gb.X - ga.X, 2 * plane.HalfTurn()), ga.Y + t * (gb.Y - ga.Y)};
  double tangent = 0;
  if (!plane.Tangent(foot, gb, tangent) && !plane.Tangent(ga, gb, tangent)) return true;
  const double ex = m_plane[2 * b] - m_plane[2 * a], ey = m_plane[2 * b + 1] - m_plane[2 * a + 1];
  const bool left = ex * (p.Y - m_plane[2 * a + 1]) - ey * (p.X - m_plane[2 * a]) > 0;
  WKSPoint v = geo;
  if (plane.Along(foot, tangent + (left ? -c_Pi / 2 : c_Pi / 2), m_d, geo.X, v)) geo = v;
  return true;
}

bool GeoBufferGenerators::FromVertex(const GeoBufferPlane& plane, size_t k, WKSPoint& v) const {
  const WKSPoint& a = m_geo[k];
  double azimuth = 0;
  if (!plane.Azimuth(a, v, azimuth)) return false;
  ForEachEdge(k, [&](size_t from, size_t n) {
    double edge = 0;
    if (!plane.Tangent(m_geo[from], m_geo[n], edge)) return;
    const double off = std::remainder(azimuth - edge, 2 * c_Pi);
    // Within a right angle of an edge the nearest point is on that edge, not the vertex.
    if (std::fabs(off) < c_Pi / 2) azimuth = edge + std::copysign(c_Pi / 2, off);
  });
  return plane.Along(a, azimuth, m_d, v.X, v);
}

void GeoBufferGenerators::Snap(const GeoBufferPlane& plane, const std::vector<int32_t>& starts,
                               const std::vector<WKSPoint>& cut, std::vector<double>& xy) const {
  // An offset vertex lies at the distance from its input vertex to rounding.
  const double slack = 1e-9 * m_d + 1e-9;
  const size_t n = std::min(cut.size(), xy.size() / 2);
  std::vector<int64_t> made(n, -1), before(n, -1), after(n, -1);
  for (size_t i = 0; i < n; ++i) made[i] = Nearest(cut[i], slack);
  for (size_t part = 0; part < starts.size(); ++part) {
    const size_t from = static_cast<size_t>(starts[part]);
    const size_t to = part + 1 < starts.size() ? std::min(static_cast<size_t>(starts[part + 1]), n) : n;
    if (from >= to) continue;
    // A ring's ends are one vertex: the offset vertices on either side are looked for across them.
    const bool closed = to - from > 3 && cut[from].X == cut[to - 1].X && cut[from].Y == cut[to - 1].Y;
    const size_t m = closed ? to - from - 1 : to - from;
    const size_t laps = closed ? 2 : 1;
    int64_t seen = -1;
    for (size_t s = 0; s < laps * m; ++s) {
      const size_t i = from + s % m;
      before[i] = seen;
      if (made[i] >= 0) seen = made[i];
    }
    seen = -1;
    for (size_t s = laps * m; s-- > 0;) {
      const size_t i = from + s % m;
      after[i] = seen;
      if (made[i] >= 0) seen = made[i];
    }
    for (size_t i = from; i < from + m; ++i) SnapOne(plane, cut[i], made[i], before[i], after[i], slack, xy, i);
    if (closed) xy[2 * (to - 1)] = xy[2 * from], xy[2 * (to - 1) + 1] = xy[2 * from + 1];
  }
}

void GeoBufferGenerators::SnapOne(const GeoBufferPlane& plane, const WKSPoint& p, int64_t made, int64_t ma,
                                  int64_t mb, double slack, std::vector<double>& xy, size_t i) const {
  // How far along a part the vertices of one offset edge are looked for.
  constexpr int c_walk = 4096;
  // Below this sine two edges' offsets meet where the plane puts them, to far below a millimetre.
  constexpr double c_sharp = 1e-3;
  WKSPoint v{xy[2 * i], xy[2 * i + 1]};
  // The input vertices from the offset vertex before this one to the one after along their
  // part (the engine may have dropped those in between that lie in line).
  // Both ways are walked side by side, so the walk is as long as the way found.
  const std::vector<int64_t>* way = nullptr;
  if (ma >= 0 && mb >= 0 && ma != mb) {
    int64_t ahead = ma, back = ma;
    for (int step = 0; step < c_walk && !way && (ahead >= 0 || back >= 0); ++step) {
      if (ahead >= 0 && (ahead = m_after[static_cast<size_t>(ahead)]) == mb) way = &m_after;
      if (!way && back >= 0 && (back = m_before[static_cast<size_t>(back)]) == mb) way = &m_before;
    }
  }
  // Of their edges and vertices (without a way, those of the point's one input vertex), those
  // the point lies at the distance from in the plane: two of them, neither ending on the other,
  // make a crossing of their offsets. Of the edges, the one the point is nearest to.
  const double crossSlack = 1e-7 * m_d + 1e-6;
  std::vector<Curve> atDistance;
  auto vertex = [&](size_t k) {
    const double r = std::hypot(p.X - m_plane[2 * k], p.Y - m_plane[2 * k + 1]);
    if (std::fabs(r - m_d) <= crossSlack) atDistance.push_back({k, k, false, false, 0});
  };
  size_t e0 = 0, e1 = 0;
  double t = 0, nearest = INFINITY;
  auto edge = [&](size_t from, size_t to) {
    const double ax = m_plane[2 * from], ay = m_plane[2 * from + 1];
    const double ex = m_plane[2 * to] - ax, ey = m_plane[2 * to + 1] - ay, length2 = ex * ex + ey * ey;
    if (!(length2 > 0)) return;
    const double along = ((p.X - ax) * ex + (p.Y - ay) * ey) / length2;
    const double u = std::clamp(along, 0.0, 1.0);
    const double r = std::hypot(p.X - ax - u * ex, p.Y - ay - u * ey);
    if (r < nearest) nearest = r, e0 = from, e1 = to, t = u;
    if (along > 0 && along < 1 && std::fabs(r - m_d) <= crossSlack)
      atDistance.push_back({from, to, true, ex * (p.Y - ay) - ey * (p.X - ax) > 0, along});
  };
  if (way) {
    for (size_t at = static_cast<size_t>(ma); at != static_cast<size_t>(mb);) {
      const size_t next = static_cast<size_t>((*way)[at]);
      vertex(at);
      edge(at, next);
      at = next;
    }
    vertex(static_cast<size_t>(mb));
  } else if (const int64_t k = made >= 0 ? made : ma == mb ? ma : -1; k >= 0) {
    vertex(static_cast<size_t>(k));
    ForEachEdge(static_cast<size_t>(k), [&](size_t from, size_t to) { edge(from, to); });
  }
  // Two input vertices at one place.
  auto same = [&](size_t j, size_t k) {
    size_t at = j;
    do {
      if (at == k) return true;
      at = static_cast<size_t>(m_twin[at]);
    } while (at != j);
    return false;
  };
  auto apart = [&](const Curve& c, const Curve& e) {
    if (!c.edge && !e.edge) return !same(c.a, e.a);
    if (!c.edge) return !same(c.a, e.a) && !same(c.a, e.b);
    if (!e.edge) return !same(e.a, c.a) && !same(e.a, c.b);
    if (!(same(c.a, e.b) || same(c.b, e.a) || same(c.a, e.a) || same(c.b, e.b))) return true;
    const double cx = m_plane[2 * c.b] - m_plane[2 * c.a], cy = m_plane[2 * c.b + 1] - m_plane[2 * c.a + 1];
    const double ex = m_plane[2 * e.b] - m_plane[2 * e.a], ey = m_plane[2 * e.b + 1] - m_plane[2 * e.a + 1];
    return std::fabs(cx * ey - cy * ex) > c_sharp * std::hypot(cx, cy) * std::hypot(ex, ey);
  };
  for (size_t x = 0; x < atDistance.size(); ++x)
    for (size_t y = x + 1; y < atDistance.size(); ++y) {
      const Curve &c = atDistance[x], &e = atDistance[y];
      // An offset vertex of one input vertex crosses only with another's offset.
      const size_t own = static_cast<size_t>(made);
      if (made >= 0 && !(!c.edge && c.a == own) && !(!e.edge && e.a == own)) continue;
      if (apart(c, e) && Crossing(plane, c, e, p, v)) {
        xy[2 * i] = v.X, xy[2 * i + 1] = v.Y;
        return;
      }
    }
  if (made >= 0) {
    if (FromVertex(plane, static_cast<size_t>(made), v)) xy[2 * i] = v.X, xy[2 * i + 1] = v.Y;
    return;
  }
  // A point cut into a chord between two offset vertices: on an arc about one input vertex,
  // or on the offset of the edge between two.
  if (ma < 0 || mb < 0) return;
  if (ma == mb) {
    if (Place(plane, p, 2 * std::fmin(0.01 * m_d, 0.5) + slack, v)) xy[2 * i] = v.X, xy[2 * i + 1] = v.Y;
    return;
  }
  if (!way || !std::isfinite(nearest)) return;
  const WKSPoint pa{m_plane[2 * e0], m_plane[2 * e0 + 1]}, pb{m_plane[2 * e1], m_plane[2 * e1 + 1]};
  const double ex = pb.X - pa.X, ey = pb.Y - pa.Y;
  const WKSPoint& ga = m_geo[e0];
  const WKSPoint& gb = m_geo[e1];
  const WKSPoint foot{ga.X + t * std::remainder(gb.X - ga.X, 2 * plane.HalfTurn()), ga.Y + t * (gb.Y - ga.Y)};
  double tangent = 0;
  if (!plane.Tangent(foot, gb, tangent) && !plane.Tangent(ga, gb, tangent)) return;
  // Left of the edge's way in the plane is left on the spheroid.
  const bool left = ex * (p.Y - pa.Y) - ey * (p.X - pa.X) > 0;
  if (plane.Along(foot, tangent + (left ? -c_Pi / 2 : c_Pi / 2), m_d, v.X, v)) xy[2 * i] = v.X, xy[2 * i + 1] = v.Y;
}

bool GeoBufferGenerators::OnCurve(const GeoBufferPlane& plane, const Curve& c, double s, WKSPoint& v) const {
  const WKSPoint& ga = m_geo[c.a];
  if (!c.edge) return plane.Along(ga, s, m_d, ga.X, v);
  const WKSPoint& gb = m_geo[c.b];
  const double dx = std::remainder(gb.X - ga.X, 2 * plane.HalfTurn()), dy = gb.Y - ga.Y;
  const WKSPoint foot{ga.X + s * dx, ga.Y + s * dy};
  // The edge keeps its heading in the geographic system, past its ends too.
  double tangent = 0;
  if (!plane.Tangent(foot, {foot.X + dx, foot.Y + dy}, tangent)) return false;
  return plane.Along(foot, tangent + (c.left ? -c_Pi / 2 : c_Pi / 2), m_d, foot.X, v);
}

bool GeoBufferGenerators::Crossing(const GeoBufferPlane& plane, const Curve& first, const Curve& second,
                                   const WKSPoint& p, WKSPoint& v) const {
  // Where the plane's crossing is, each curve's parameter to start from.
  double s[2] = {first.s, second.s};
  const Curve* curves[2] = {&first, &second};
  for (int k = 0; k < 2; ++k) {
    if (curves[k]->edge) continue;
    WKSPoint g{};
    if (!plane.Inverse(p, g) || !plane.Azimuth(m_geo[curves[k]->a], g, s[k])) return false;
  }
  // The curves' points in the plane, which is smooth about them: Newton's steps on their
  // difference, the derivatives by central differences.
  auto image = [&](int k, double at, WKSPoint& q) { return OnCurve(plane, *curves[k], at, q) && plane.Forward(q); };
  constexpr int c_steps = 12;
  // The derivatives' step, of an edge's parameter or an azimuth alike.
  constexpr double c_h = 1e-6;
  for (int n = 0; n < c_steps; ++n) {
    WKSPoint q0{}, q1{};
    if (!image(0, s[0], q0) || !image(1, s[1], q1)) return false;
    const double fx = q0.X - q1.X, fy = q0.Y - q1.Y;
    if (std::hypot(fx, fy) <= 1e-10 * m_d + 1e-7) {
      // Only where each curve is what lies nearest: within its edge, or off its vertex's edges.
      for (int k = 0; k < 2; ++k)
        if (curves[k]->edge ? !(s[k] >= 0 && s[k] <= 1) : !Open(plane, curves[k]->a, s[k])) return false;
      const double near = v.X;
      if (!OnCurve(plane, first, s[0], v)) return false;
      v.X = near + std::remainder(v.X - near, 2 * plane.HalfTurn());
      return true;
    }
    double j[2][2];
    for (int k = 0; k < 2; ++k) {
      WKSPoint up{}, down{};
      if (!image(k, s[k] + c_h, up) || !image(k, s[k] - c_h, down)) return false;
      const double sign = k == 0 ? 1 : -1;
      j[0][k] = sign * (up.X - down.X) / (2 * c_h);
      j[1][k] = sign * (up.Y - down.Y) / (2 * c_h);
    }
    const double det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
    if (!(std::fabs(det) > 0)) return false;
    s[0] -= (j[1][1] * fx - j[0][1] * fy) / det;
    s[1] -= (j[0][0] * fy - j[1][0] * fx) / det;
    // Far off an edge's span the step has lost the crossing.
    for (int k = 0; k < 2; ++k)
      if (curves[k]->edge && !(s[k] > -0.5 && s[k] < 1.5)) return false;
  }
  return false;
}

bool GeoBufferGenerators::Open(const GeoBufferPlane& plane, size_t k, double azimuth) const {
  bool open = true;
  ForEachEdge(k, [&](size_t from, size_t n) {
    double edge = 0;
    if (plane.Tangent(m_geo[from], m_geo[n], edge) &&
        std::fabs(std::remainder(azimuth - edge, 2 * c_Pi)) < c_Pi / 2 - 1e-9)
      open = false;
  });
  return open;
}

bool GeoBufferPlane::Forward(WKSPoint& p) const {
  return qv_geog_to_proj(m_projcs, reinterpret_cast<qv_point_t*>(&p), 1) == 1 && std::isfinite(p.X) &&
         std::isfinite(p.Y);
}

HRESULT GeoBufferPlane::ToPlane(const std::vector<int32_t>& starts, const std::vector<double>& xy, double tolerance,
                                std::vector<int32_t>& planeStarts, std::vector<double>& planeXY,
                                std::vector<WKSPoint>* geoPoints) const {
  planeStarts.clear();
  planeXY.clear();
  if (geoPoints) geoPoints->clear();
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
      if (geoPoints) geoPoints->push_back(a.geo);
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
          if (geoPoints) geoPoints->push_back(end.geo);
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

bool GeoBufferPlane::Inverse(const WKSPoint& plane, WKSPoint& geo) const {
  if (!m_projcs) return false;
  geo = plane;
  if (qv_proj_to_geog(m_projcs, reinterpret_cast<qv_point_t*>(&geo), 1) != 1) return false;
  geo.X = Unrolled(geo.X, m_x, m_halfTurn);
  return std::isfinite(geo.X) && std::isfinite(geo.Y);
}

HRESULT GeoBufferPlane::FromPlane(std::vector<int32_t>& starts, std::vector<double>& xy, double densification,
                                  std::vector<WKSPoint>* planePoints) const {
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
  if (planePoints) {
    try {
      *planePoints = points;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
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
