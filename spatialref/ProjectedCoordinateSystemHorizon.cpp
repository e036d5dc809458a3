// Poles, horizons and central-longitude vertices of a projected coordinate system: what the
// projecting code asks before it projects. The facts come from the engine's projection
// information and horizon records; everything here is derived lazily and dropped with the
// definition (FreePCSInfo).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "spatialref/CoordSysErrors.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/SpatialReferenceComponent.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/environment.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr double kOneMM = 0.001;
constexpr double kHorizonLLShift = 100.0;
constexpr double kLowLimit = 2147483645.0;
constexpr double kHighLimit = 9007199254740990.0;
// Points of the central meridian's runs: a run is at most 1.2 half turns densified to one
// degree, so a few hundred points; a larger count means a broken horizon.
constexpr size_t kMaxMeridianPoints = 4096;

struct HorizonListDeleter {
  void operator()(qv_horizon_t* list) const { qv_horizon_del(list); }
};
using HorizonList = std::unique_ptr<qv_horizon_t, HorizonListDeleter>;

WKSEnvelope EmptyEnvelope() { return WKSEnvelope{kNaN, kNaN, kNaN, kNaN}; }
bool IsEmptyPoint(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }
bool Finite(const qv_point_t& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A record list is read only after its counts and points are checked: the engine is ours,
// but a list it cannot describe must not be walked.
bool SoundHorizonList(const qv_horizon_t* list) {
  if (!list || list->count < 1) return false;
  for (int i = 0; i < list->count; ++i) {
    const qv_horizon_t& r = list[i];
    if (r.size < (r.kind == QV_HORIZON_RECTANGLE ? 2 : 3) || !r.points) return false;
    for (int k = 0; k < r.size; ++k)
      if (!Finite(r.points[k])) return false;
  }
  return true;
}

// The lower-left normalisation of the environment: shift both axes, then round away from
// zero onto the power-of-ten grid nearest the step.
WKSPoint NormalizeLL(WKSPoint p, double shift, double step) {
  p.X -= shift;
  p.Y -= shift;
  if (std::isnan(step) || step == 0) return p;
  double e = -std::log10(step);
  const double nearest = std::round(e);
  if (std::fabs(e - nearest) < 1e-9) e = nearest;  // 1e-3 is three decimals, not 2.9999...
  e = e > 0 ? std::ceil(e) : std::floor(e);
  const double f = std::pow(10.0, e);
  auto away = [f](double v) {
    const double scaled = v * f;
    return (scaled > 0 ? std::ceil(scaled) : std::floor(scaled)) / f;
  };
  p.X = away(p.X);
  p.Y = away(p.Y);
  return p;
}

// Douglas-Peucker over points[first..last]: keeps the ends and every point farther than
// tolerance from the chord of its span. Iterative, so a long run needs no deep recursion.
void DouglasPeucker(const std::vector<WKSPoint>& points, size_t first, size_t last, double tolerance,
                    std::vector<bool>& keep) {
  keep[first] = true;
  keep[last] = true;
  std::vector<std::pair<size_t, size_t>> spans{{first, last}};
  while (!spans.empty()) {
    auto [a, b] = spans.back();
    spans.pop_back();
    if (b <= a + 1) continue;
    const double dx = points[b].X - points[a].X;
    const double dy = points[b].Y - points[a].Y;
    const double length = std::hypot(dx, dy);
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
      const double ex = points[i].X - points[a].X;
      const double ey = points[i].Y - points[a].Y;
      const double d = length > 0 ? std::fabs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tolerance) {
      keep[at] = true;
      spans.push_back({a, at});
      spans.push_back({at, b});
    }
  }
}

}  // namespace

// ---- the engine's projection information ----------------------------------------------------

const qv_struct_t* ProjectedCoordinateSystem::HorizonDefinition() const {
  return m_entry ? m_entry->coordSys : nullptr;
}

double ProjectedCoordinateSystem::HorizonHalfTurn() const {
  // 180 degrees in the geographic part's unit, read from the definition itself so that no
  // object a client may hold is consulted.
  const double radiansPerUnit = qv_unit_factor(qv_geogcs_unit(qv_projcs_geogcs(HorizonDefinition())));
  if (!(radiansPerUnit > 0)) return kNaN;
  // A degree written with fifteen digits is the degree: its half turn is exactly 180, as the
  // geographic part computes it.
  const double h = kPi / radiansPerUnit;
  return std::fabs(h - 180.0) < 1e-10 ? 180.0 : h;
}

double ProjectedCoordinateSystem::HorizonMetersPerUnit() const {
  const double f = qv_unit_factor(qv_projcs_unit(HorizonDefinition()));
  return f > 0 ? f : kNaN;
}

bool ProjectedCoordinateSystem::HorizonIsHighPrecision() {
  ErrorRecordScope scope;
  VARIANT_BOOL high = VARIANT_FALSE;
  return m_precision.get_IsHighPrecision(&high) == S_OK && high == VARIANT_TRUE;
}

HRESULT ProjectedCoordinateSystem::UpdatePCSInfo(int flags) {
  if (m_pcsInfo) {
    if (flags == 0 || (m_pcsInfo->flags & QV_PCSINFO_EXTENDED)) return S_OK;
    qv_pcsinfo_del(m_pcsInfo);
    m_pcsInfo = nullptr;
  }
  m_pcsInfo = qv_pcsinfo_generate_extended(HorizonDefinition(), flags ? 1 : 0);
  if (!m_pcsInfo) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystemEdit);
  return S_OK;
}

void ProjectedCoordinateSystem::FreePCSInfo() {
  qv_pcsinfo_del(m_pcsInfo);
  m_pcsInfo = nullptr;
  m_northPole = WKSPoint{kNaN, kNaN};
  m_southPole = WKSPoint{kNaN, kNaN};
  m_projectedHorizonValid = false;
  m_projectedHorizon = EmptyEnvelope();
  if (m_projectedHorizonPolygon) m_projectedHorizonPolygon->Release();
  m_projectedHorizonPolygon = nullptr;
  m_geographicHorizonValid = false;
  m_geographicHorizon = EmptyEnvelope();
  for (IGeometry*& shifted : m_shiftedHorizons) {
    if (shifted) shifted->Release();
    shifted = nullptr;
  }
  FreeCentralLongitudeVertices();
}

void ProjectedCoordinateSystem::FreeCentralLongitudeVertices() {
  m_centralLongitudeVerticesValid = false;
  delete[] m_centralLongitudeVertices;
  m_centralLongitudeVertices = nullptr;
  delete[] m_centralLongitudePartStarts;
  m_centralLongitudePartStarts = nullptr;
  m_centralLongitudeVertexCount = 0;
  m_centralLongitudePartCount = 0;
}

HRESULT ProjectedCoordinateSystem::InfoFlag(unsigned char bit, VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  HRESULT hr = UpdatePCSInfo(0);
  if (FAILED(hr)) return hr;
  const bool set = (m_pcsInfo->flags & bit) != 0;
  *answer = set ? VARIANT_TRUE : VARIANT_FALSE;
  return set ? S_OK : S_FALSE;
}

unsigned ProjectedCoordinateSystem::PoleBits() const { return m_pcsInfo->poles; }

HRESULT ProjectedCoordinateSystem::IsHorizonEdgeDuplicated(VARIANT_BOOL* answer) {
  return InfoFlag(QV_PCSINFO_EDGE_DUPLICATED, answer);
}
HRESULT ProjectedCoordinateSystem::IsHorizonConvexHull(VARIANT_BOOL* answer) {
  return InfoFlag(QV_PCSINFO_CONVEX_HULL, answer);
}
HRESULT ProjectedCoordinateSystem::IsHorizonEntireWorld(VARIANT_BOOL* answer) {
  return InfoFlag(QV_PCSINFO_ENTIRE_WORLD, answer);
}
HRESULT ProjectedCoordinateSystem::IsCentralLongitudeVertical(VARIANT_BOOL* answer) {
  return InfoFlag(QV_PCSINFO_CENTRAL_VERTICAL, answer);
}

HRESULT ProjectedCoordinateSystem::GetNorthPoleLocation(kovaSRPoleLocation* location) { return PoleCode(0, location); }
HRESULT ProjectedCoordinateSystem::GetNorthPoleGeometry(kovaSRPoleGeometry* geometry) { return PoleCode(2, geometry); }
HRESULT ProjectedCoordinateSystem::GetSouthPoleLocation(kovaSRPoleLocation* location) { return PoleCode(4, location); }
HRESULT ProjectedCoordinateSystem::GetSouthPoleGeometry(kovaSRPoleGeometry* geometry) { return PoleCode(6, geometry); }

HRESULT ProjectedCoordinateSystem::GetCentralLongitude(double* longitude) {
  if (!longitude) return E_POINTER;
  HRESULT hr = UpdatePCSInfo(0);
  if (FAILED(hr)) return hr;
  *longitude = m_pcsInfo->central_longitude;
  return S_OK;
}

// ---- poles ---------------------------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::PoleImage(bool north, WKSPoint* pole) {
  if (!pole) return E_POINTER;
  WKSPoint& cached = north ? m_northPole : m_southPole;
  *pole = cached;
  if (!IsEmptyPoint(cached)) return S_OK;
  HRESULT hr = UpdatePCSInfo(0);
  if (FAILED(hr)) return hr;
  if (((m_pcsInfo->poles >> (north ? 0 : 4)) & 3) == QV_POLE_NOWHERE) return S_FALSE;
  const double halfTurn = HorizonHalfTurn();
  qv_point_t p{m_pcsInfo->central_longitude, (north ? 0.5 : -0.5) * halfTurn};
  // A pole the arithmetic cannot place stays empty and is asked again next time, rather than
  // caching its geographic coordinates as if they were the plane's.
  if (qv_geog_to_proj(HorizonDefinition(), &p, 1) != 1 || !Finite(p)) return S_FALSE;
  cached = WKSPoint{p.x, p.y};
  *pole = cached;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::GetNorthPole(WKSPoint* pole) { return PoleImage(true, pole); }
HRESULT ProjectedCoordinateSystem::GetSouthPole(WKSPoint* pole) { return PoleImage(false, pole); }

// ---- the projected horizon -----------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::UpdatePCSHorizon() {
  if (m_projectedHorizonValid) return S_OK;
  HorizonList list(qv_horizon_pcs_generate(HorizonDefinition()));
  return ApplyPCSHorizon(list.get());
}

HRESULT ProjectedCoordinateSystem::ApplyPCSHorizon(const qv_horizon_t* list) {
  if (m_projectedHorizonPolygon) m_projectedHorizonPolygon->Release();
  m_projectedHorizonPolygon = nullptr;
  if (!list) {
    m_projectedHorizon = EmptyEnvelope();
    m_projectedHorizonValid = true;
    return S_OK;
  }
  if (!SoundHorizonList(list)) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem4);
  const double metersPerUnit = HorizonMetersPerUnit();
  if (std::isnan(metersPerUnit)) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem4);
  // Half a meter inside the engine's horizon (half a micrometre on a 64-bit grid), so that
  // points projected onto its edges stay valid.
  const double halfMeter = 0.5 / metersPerUnit;
  if (list->kind != QV_HORIZON_RECTANGLE) return BuildPCSHorizonPolygon(list, halfMeter, metersPerUnit);
  const double e = HorizonIsHighPrecision() ? halfMeter * 1e-6 : halfMeter;
  const qv_point_t& ll = list->points[0];
  const qv_point_t& ur = list->points[1];
  m_projectedHorizon = WKSEnvelope{std::min(ll.x, ur.x) + e, std::min(ll.y, ur.y) + e, std::max(ll.x, ur.x) - e,
                                   std::max(ll.y, ur.y) - e};
  m_projectedHorizonValid = true;
  return S_OK;
}

namespace {

// A record's ring: a rectangle record's two corners become its four, clockwise.
std::vector<WKSPoint> HorizonRecordRing(const qv_horizon_t& record) {
  std::vector<WKSPoint> ring;
  if (record.kind == QV_HORIZON_RECTANGLE) {
    const qv_point_t& a = record.points[0];
    const qv_point_t& b = record.points[1];
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y), x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
    ring = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  } else {
    ring.resize(static_cast<size_t>(record.size));
    for (size_t k = 0; k < ring.size(); ++k) ring[k] = WKSPoint{record.points[k].x, record.points[k].y};
  }
  return ring;
}

HRESULT NewHorizonRing(const qv_horizon_t& record, IGeometry3** out) {
  ComPtr<IPointCollection> points;
  HRESULT hr = points.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return hr;
  std::vector<WKSPoint> ring = HorizonRecordRing(record);
  if (FAILED(hr = points->SetWKSPoints(static_cast<LONG>(ring.size()), ring.data()))) return hr;
  return points->QueryInterface(IID_IGeometry3, reinterpret_cast<void**>(out));
}

// An envelope object over box in sr.
HRESULT NewEnvelope(const WKSEnvelope& box, ISpatialReference* sr, ComPtr<IEnvelope>& envelope) {
  HRESULT hr = envelope.CreateInstance(CLSID_Envelope);
  if (SUCCEEDED(hr)) hr = envelope->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax);
  if (SUCCEEDED(hr)) hr = envelope->putref_SpatialReference(sr);
  return hr;
}

}  // namespace

// The valid region as a polygon: the records' rings (united when there are several), cut to
// the domain, then shrunk by half a meter so that points projected onto its edge stay valid.
HRESULT ProjectedCoordinateSystem::BuildPCSHorizonPolygon(const qv_horizon_t* list, double halfMeter,
                                                          double metersPerUnit) {
  ComPtr<IGeometry3> polygon;
  HRESULT hr = list->count > 1 ? polygon.CreateInstance(CLSID_Polygon) : NewHorizonRing(list[0], polygon.Address());
  if (FAILED(hr)) return hr;
  if (list->count > 1) {
    ComPtr<IGeometryCollection> bag;
    if (FAILED(hr = bag.CreateInstance(CLSID_GeometryBag))) return hr;
    for (int i = 0; i < list->count; ++i) {
      ComPtr<IGeometry3> ring;
      if (FAILED(hr = NewHorizonRing(list[i], ring.Address())) || FAILED(hr = bag->AddGeometry(ring.Get(), nullptr, nullptr)))
        return hr;
    }
    ComPtr<ITopologicalOperator> topology;
    ComPtr<IEnumGeometry> others;
    if (FAILED(hr = topology.QueryFrom(polygon.Get())) || FAILED(hr = others.QueryFrom(bag.Get())) ||
        FAILED(hr = topology->ConstructUnion(others.Get())))
      return hr;
  }
  ComPtr<IPolygon> ring;
  if (FAILED(hr = ring.QueryFrom(polygon.Get())) || FAILED(hr = ring->Close())) return hr;
  ComPtr<ITopologicalOperator2> topology;
  if (FAILED(hr = topology.QueryFrom(polygon.Get()))) return hr;

  // The domain: a horizon holding all of it needs no polygon; otherwise the polygon is cut to it.
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool hasDomain = false;
  {
    ErrorRecordScope scope;  // no XY precision is no error here: the domain step is skipped
    hasDomain = SUCCEEDED(GetDomain(&xmin, &xmax, &ymin, &ymax)) && xmax > xmin && ymax > ymin;
  }
  if (hasDomain) {
    const double cx = 0.5 * (xmin + xmax), cy = 0.5 * (ymin + ymax);
    const double hx = 0.5 * (xmax - xmin) * 1.000001, hy = 0.5 * (ymax - ymin) * 1.000001;
    const WKSEnvelope domain{cx - hx, cy - hy, cx + hx, cy + hy};
    ComPtr<IEnvelope> box;
    if (FAILED(hr = NewEnvelope(domain, nullptr, box))) return hr;
    ComPtr<IRelationalOperator> relation;
    VARIANT_BOOL inside = VARIANT_FALSE;
    if (FAILED(hr = relation.QueryFrom(polygon.Get()))) return hr;
    ComPtr<IGeometry> boxGeometry;
    if (FAILED(hr = boxGeometry.QueryFrom(box.Get())) || FAILED(hr = relation->Contains(boxGeometry.Get(), &inside)))
      return hr;
    if (inside) {
      m_projectedHorizon = domain;
      m_projectedHorizonValid = true;
      return S_OK;
    }
    if (FAILED(hr = topology->put_IsKnownSimple(VARIANT_TRUE)) || FAILED(hr = topology->Clip(box.Get()))) return hr;
  }

  // Inside by half a meter, bevelled past twice that; a failing offset keeps the polygon as
  // it is.
  {
    ErrorRecordScope scope;
    ComPtr<IConstructCurveImpl> construct;
    ComPtr<IPolycurve> shrunk, source;
    ComPtr<IGeometry3> replacement;
    if (SUCCEEDED(construct.CreateInstance(CLSID_GeometryEnvironment)) && SUCCEEDED(shrunk.CreateInstance(CLSID_Polygon)) &&
        SUCCEEDED(source.QueryFrom(polygon.Get())) &&
        SUCCEEDED(construct->ConstructOffset(shrunk.Get(), source.Get(), halfMeter, 4, 2.0)) &&
        SUCCEEDED(replacement.QueryFrom(shrunk.Get())))
      polygon = replacement;
  }
  if (FAILED(hr = UpdatePCSInfo(0))) return hr;
  ComPtr<IPolycurve> curve;
  if (FAILED(hr = curve.QueryFrom(polygon.Get()))) return hr;
  if ((m_pcsInfo->flags & 8) && FAILED(hr = curve->Densify(300000.0 / metersPerUnit, 0.0))) return hr;

  // Back to the compact form the clips read fastest, then marked for them.
  ComPtr<IKOVAShape> shape;
  LONG size = 0;
  if (FAILED(hr = shape.QueryFrom(polygon.Get())) || FAILED(hr = shape->get_KOVAShapeSize(&size))) return hr;
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  if (FAILED(hr = shape->ExportToKOVAShape(&size, bytes.data())) || FAILED(hr = shape->ImportFromKOVAShape(&size, bytes.data())))
    return hr;
  {
    ErrorRecordScope scope;  // tuning only: a refusal leaves the polygon usable
    ComPtr<ITopologicalOperator2> simple;
    if (SUCCEEDED(simple.QueryFrom(polygon.Get()))) simple->put_IsKnownSimple(VARIANT_TRUE);
    ComPtr<ISpatialIndex> index;
    if (SUCCEEDED(index.QueryFrom(polygon.Get()))) index->put_AllowIndexing(VARIANT_TRUE);
  }
  WKSEnvelope envelope;
  if (FAILED(hr = polygon->QueryWKSEnvelope(&envelope))) return hr;
  m_projectedHorizon = envelope;
  m_projectedHorizonPolygon = polygon.Detach();
  m_projectedHorizonValid = true;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::GetPCSHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) {
  if (!envelope || !flag || !polygon) return E_POINTER;
  HRESULT hr = UpdatePCSHorizon();
  if (FAILED(hr)) return hr;
  *envelope = m_projectedHorizon;
  *flag = VARIANT_TRUE;
  *polygon = m_projectedHorizonPolygon;
  if (*polygon) (*polygon)->AddRef();
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::HorizonGrid(WKSPoint* origin, double* units) {
  const bool high = HorizonIsHighPrecision();
  const double n = high ? kHighLimit : kLowLimit;
  HRESULT hr = UpdatePCSInfo(1);
  if (FAILED(hr)) return hr;
  const double* x = m_pcsInfo->extent;  // xmin, ymin, xmax, ymax
  const double metersPerUnit = HorizonMetersPerUnit();
  if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2]) || !std::isfinite(x[3]) ||
      !(x[2] > x[0]) || !(x[3] > x[1]) || std::isnan(metersPerUnit))
    return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystemEdit);
  if (high) {
    *origin = WKSPoint{x[0], x[1]};
    *units = n / std::max(x[2] - x[0], x[3] - x[1]);
    return S_OK;
  }
  // N steps of a millimetre about the extent's centre, unless that leaves the extent's lower
  // left corner outside; then from the corner, with room of 100 m below and left of it.
  const double u = 1.0 / metersPerUnit;  // linear units in a meter
  const double h = 0.5 * kOneMM * u * n;
  WKSPoint o{0.5 * (x[0] + x[2]) - h, 0.5 * (x[1] + x[3]) - h};
  bool fromExtent = false;
  if (x[0] > o.X) {
    o.X = x[0];
    fromExtent = true;
  }
  if (x[1] > o.Y) {
    o.Y = x[1];
    fromExtent = true;
  }
  *origin = NormalizeLL(o, fromExtent ? kHorizonLLShift * u : 0.0, kOneMM * u);
  *units = 1.0 / (kOneMM * u);
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::ConstructFromHorizon() {
  WKSPoint origin;
  double units;
  HRESULT hr = HorizonGrid(&origin, &units);
  if (FAILED(hr)) return hr;
  // The new grid replaces the old one: the XY precision is undefined until it is set, and
  // the projected horizon is rebuilt against the new domain.
  m_projectedHorizonValid = false;
  const uint8_t flags = m_precision.Pair().flags;
  const WKSPoint previousOrigin = m_horizonOrigin;
  m_precision.Pair().flags = static_cast<uint8_t>(flags & ~HX_PRECISION_XY);
  m_horizonOrigin = origin;
  hr = SetFalseOriginAndUnits(origin.X, origin.Y, units);
  if (FAILED(hr)) {
    // A refused grid leaves the precision model as it was.
    m_precision.Pair().flags = flags;
    m_horizonOrigin = previousOrigin;
  }
  return hr;
}

// ---- the geographic horizon ----------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::MakeWorkingReference(double halfTurn, ISpatialReference** reference) {
  *reference = nullptr;
  // The polygons are built on a geographic system of their own, made from the definition: the
  // domain they need must not change the part a client may hold (get_GeographicCoordinateSystem).
  qv_struct_t* definition = qv_coordsys_clone(qv_projcs_geogcs(HorizonDefinition()));
  if (!definition) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem2);
  QV_COORDSYS_EX* entry = g_NewCoordSysEntry(definition, -1);
  if (!entry) return E_OUTOFMEMORY;
  auto* gcs = new (std::nothrow) GeographicCoordinateSystem(entry, nullptr);
  --entry->refCount;  // the new system is the entry's only holder
  if (!gcs) {
    g_FreeCoordSysEntry(entry);
    return E_OUTOFMEMORY;
  }
  ComPtr<ISpatialReference> sr;
  sr.Attach(static_cast<ISpatialReference3*>(gcs));
  const double degree = halfTurn / 180.0;
  {
    // Joining the cache makes it equal to the geographic part; the domain only tunes the grid
    // the polygon lives on, and without it the system's own grid serves.
    ErrorRecordScope scope;
    sr->Changed();
    sr->SetDomain(-370 * degree, 370 * degree, -halfTurn, halfTurn);
  }
  *reference = sr.Detach();
  return S_OK;
}

namespace {

// A ring of the given vertices turned against the exterior's orientation, so that it cuts a
// hole, moved by dx.
HRESULT NewHoleRing(const std::vector<WKSPoint>& vertices, double dx, ISpatialReference* sr, ComPtr<IGeometry>& out) {
  ComPtr<IPointCollection> ring;
  HRESULT hr = ring.CreateInstance(CLSID_Ring);
  if (FAILED(hr)) return hr;
  std::vector<WKSPoint> moved(vertices);
  for (WKSPoint& p : moved) p.X += dx;
  if (FAILED(hr = ring->SetWKSPoints(static_cast<LONG>(moved.size()), moved.data()))) return hr;
  ComPtr<IRing> closed;
  ComPtr<ICurve> curve;
  if (FAILED(hr = closed.QueryFrom(ring.Get())) || FAILED(hr = closed->Close())) return hr;
  if (FAILED(hr = curve.QueryFrom(ring.Get())) || FAILED(hr = curve->ReverseOrientation())) return hr;
  if (FAILED(hr = out.QueryFrom(ring.Get()))) return hr;
  return out->putref_SpatialReference(sr);
}

}  // namespace

// The valid region of an excluding horizon: the world with the record's region (and its copies
// a turn west or east) cut out as holes, clipped to the longitude window and the poles.
HRESULT ProjectedCoordinateSystem::BuildExcludingHorizon(const std::vector<WKSPoint>& vertices, int replicate,
                                                         double halfTurn, ISpatialReference* sr, IGeometry3* polygon) {
  const double degree = halfTurn / 180.0;
  const double turn = 2 * halfTurn;
  const double window = turn + halfTurn / 1800.0;
  double west = vertices.front().X, east = west;
  for (const WKSPoint& p : vertices) {
    west = std::min(west, p.X);
    east = std::max(east, p.X);
  }
  const bool wide = east - west > window;
  ComPtr<ISegmentCollection> rectangle;
  ComPtr<IGeometryCollection> rings;
  ComPtr<IEnvelope> box;
  HRESULT hr;
  if (FAILED(hr = rectangle.QueryFrom(polygon)) || FAILED(hr = rings.QueryFrom(polygon))) return hr;
  if (FAILED(hr = NewEnvelope(WKSEnvelope{-721 * degree, -91 * degree, 721 * degree, 91 * degree}, sr, box)))
    return hr;
  if (FAILED(hr = rectangle->SetRectangle(box.Get()))) return hr;
  const double shifts[3] = {0.0, -turn, turn};
  const bool wanted[3] = {true, (replicate & QV_HORIZON_REPLICATE_WEST) != 0,
                          (replicate & QV_HORIZON_REPLICATE_EAST) != 0};
  for (int i = 0; i < 3; ++i) {
    if (!wanted[i]) continue;
    ComPtr<IGeometry> hole;
    if (FAILED(hr = NewHoleRing(vertices, shifts[i], sr, hole))) return hr;
    if (FAILED(hr = rings->AddGeometry(hole.Get(), nullptr, nullptr))) return hr;
  }
  ComPtr<ITopologicalOperator2> topology;
  if (FAILED(hr = topology.QueryFrom(polygon))) return hr;
  topology->put_IsKnownSimple(VARIANT_TRUE);
  const double x = wide ? turn : window;
  ComPtr<IEnvelope> clip;
  if (FAILED(hr = NewEnvelope(WKSEnvelope{-x, -0.5 * halfTurn, x, 0.5 * halfTurn}, sr, clip))) return hr;
  return topology->ClipDense(clip.Get(), 0.0);
}

HRESULT ProjectedCoordinateSystem::UpdateGCSHorizon() {
  if (m_geographicHorizonValid) return S_OK;
  for (IGeometry*& shifted : m_shiftedHorizons) {
    if (shifted) shifted->Release();
    shifted = nullptr;
  }
  HorizonList list(qv_generate_horizon(HorizonDefinition()));
  if (!list) {
    m_geographicHorizon = EmptyEnvelope();
    m_geographicHorizonValid = true;
    return S_OK;
  }
  if (!SoundHorizonList(list.get())) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem2);
  const double halfTurn = HorizonHalfTurn();
  if (std::isnan(halfTurn)) return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystem2);
  const double smallAngle = halfTurn * 2e-7 / kPi;  // 2e-7 radians in the unit
  const double quarter = 0.5 * halfTurn;

  if (list->kind == QV_HORIZON_RECTANGLE) {
    const qv_point_t& ll = list->points[0];
    const qv_point_t& ur = list->points[1];
    WKSEnvelope e{std::min(ll.x, ur.x), std::min(ll.y, ur.y), std::max(ll.x, ur.x), std::max(ll.y, ur.y)};
    // An edge a rounding away from a pole is the pole.
    if (std::fabs(e.YMax - quarter) <= 1e-7 * smallAngle) e.YMax = quarter;
    if (std::fabs(e.YMin + quarter) <= 1e-7 * smallAngle) e.YMin = -quarter;
    m_geographicHorizon = e;
    m_geographicHorizonValid = true;
    return S_OK;
  }

  // Several records are united: that needs the topology engine.
  if (list->count != 1) return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem2);

  ComPtr<ISpatialReference> working;
  HRESULT hr = MakeWorkingReference(halfTurn, working.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IGeometry3> polygon;
  hr = polygon.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return hr;
  hr = polygon->putref_SpatialReference(working.Get());
  if (FAILED(hr)) return hr;
  ComPtr<IPointCollection> points;
  ComPtr<IPolygon> ring;
  if (FAILED(hr = points.QueryFrom(polygon.Get())) || FAILED(hr = ring.QueryFrom(polygon.Get()))) return hr;
  std::vector<WKSPoint> vertices(static_cast<size_t>(list->size));
  for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = WKSPoint{list->points[i].x, list->points[i].y};
  if (list->inclusive) {
    hr = points->SetWKSPoints(static_cast<LONG>(vertices.size()), vertices.data());
  } else {
    hr = BuildExcludingHorizon(vertices, list->replicate, halfTurn, working.Get(), polygon.Get());
  }
  if (FAILED(hr)) return hr;
  if (FAILED(hr = ring->Close())) return hr;
  WKSEnvelope envelope;
  if (FAILED(hr = polygon->QueryWKSEnvelope(&envelope))) return hr;
  {
    // What follows only tunes the polygon for the clips: a refusal leaves it usable.
    ErrorRecordScope scope;
    ComPtr<ITopologicalOperator2> topology;
    if (SUCCEEDED(topology.QueryFrom(polygon.Get()))) topology->put_IsKnownSimple(VARIANT_TRUE);
    ring->Densify(quarter, 0.0);
    ComPtr<ISpatialIndex> index;
    if (SUCCEEDED(index.QueryFrom(polygon.Get()))) index->put_AllowIndexing(VARIANT_TRUE);
  }
  m_geographicHorizon = envelope;
  m_shiftedHorizons[2] = polygon.Detach();
  m_geographicHorizonValid = true;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::GetHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) {
  if (!envelope || !flag || !polygon) return E_POINTER;
  HRESULT hr = UpdateGCSHorizon();
  if (FAILED(hr)) return hr;
  *envelope = m_geographicHorizon;
  *flag = VARIANT_TRUE;
  *polygon = m_shiftedHorizons[2];
  if (*polygon) (*polygon)->AddRef();
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::get_HorizonCount(LONG* count) {
  if (!count) return E_POINTER;
  HRESULT hr = UpdateGCSHorizon();
  if (FAILED(hr)) return hr;
  *count = m_shiftedHorizons[2] ? 0 : 1;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::get_Horizon(LONG index, kovaSRHorizon* horizon) {
  if (!horizon) return E_POINTER;
  HRESULT hr = UpdateGCSHorizon();
  if (FAILED(hr)) return hr;
  if (m_shiftedHorizons[2] || index != 0) return S_FALSE;
  m_horizonCorners[0] = WKSPoint{m_geographicHorizon.XMin, m_geographicHorizon.YMin};
  m_horizonCorners[1] = WKSPoint{m_geographicHorizon.XMax, m_geographicHorizon.YMax};
  horizon->kind = 1;
  horizon->reserved = 0;
  horizon->pointCount = 2;
  horizon->points = m_horizonCorners;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::GetShiftedHorizon(int shift, IGeometry** polygon) {
  if (!polygon) return E_POINTER;
  *polygon = nullptr;
  // Built here too: a caller that did not ask GetHorizon first must not be told that a
  // polygon horizon does not exist.
  HRESULT hr = UpdateGCSHorizon();
  if (FAILED(hr)) return hr;
  IGeometry* base = m_shiftedHorizons[2];
  if (!base) return S_FALSE;
  const bool kept = shift >= -2 && shift <= 2;
  if (kept && m_shiftedHorizons[shift + 2]) {
    *polygon = m_shiftedHorizons[shift + 2];
    (*polygon)->AddRef();
    return S_OK;
  }
  ComPtr<IClone> copy;
  if (FAILED(hr = copy.CreateInstance(CLSID_Polygon))) return hr;
  ComPtr<IClone> source;
  if (FAILED(hr = source.QueryFrom(base)) || FAILED(hr = copy->Assign(source.Get()))) return hr;
  ComPtr<ITransform2D> move;
  if (FAILED(hr = move.QueryFrom(copy.Get()))) return hr;
  if (FAILED(hr = move->Move(2.0 * shift * HorizonHalfTurn(), 0.0))) return hr;
  ComPtr<IGeometry> result;
  if (FAILED(hr = result.QueryFrom(copy.Get()))) return hr;
  if (kept) {
    ErrorRecordScope scope;
    ComPtr<ISpatialIndex> index;
    if (SUCCEEDED(index.QueryFrom(copy.Get()))) index->put_AllowIndexing(VARIANT_TRUE);
    m_shiftedHorizons[shift + 2] = result.Get();
    result->AddRef();
  }
  *polygon = result.Detach();
  return S_OK;
}

// ---- central-longitude vertices ------------------------------------------------------------

HRESULT ProjectedCoordinateSystem::UpdateCentralLongitudeVertices() {
  if (m_centralLongitudeVerticesValid) return S_OK;
  FreeCentralLongitudeVertices();
  HRESULT hr = UpdatePCSInfo(0);
  if (FAILED(hr)) return hr;
  const unsigned north = m_pcsInfo->poles & 3;
  const unsigned south = (m_pcsInfo->poles >> 4) & 3;
  std::vector<WKSPoint> vertices;
  std::vector<LONG> runs;
  if (north == QV_POLE_CENTRE || south == QV_POLE_CENTRE) {
    const double central = m_pcsInfo->central_longitude;
    const double halfTurn = HorizonHalfTurn();
    if (m_pcsInfo->flags & QV_PCSINFO_CENTRAL_VERTICAL) {
      WKSPoint s, n;
      const bool southKnown = GetSouthPole(&s) == S_OK;
      const bool northKnown = GetNorthPole(&n) == S_OK;
      if (!southKnown || !northKnown) {
        if (FAILED(hr = UpdatePCSHorizon())) return hr;
        qv_struct_t* parameters[QV_PARAMETER_SLOTS] = {};
        qv_projcs_parameters(HorizonDefinition(), parameters);
        double easting = parameters[0] ? qv_parameter_value(parameters[0]) : 0.0;
        if (std::isnan(easting)) easting = 0.0;
        if (!southKnown) s = WKSPoint{easting, m_projectedHorizon.YMin};
        if (!northKnown) n = WKSPoint{easting, m_projectedHorizon.YMax};
      }
      vertices = {s, n};
      runs = {2};
    } else {
      if (FAILED(hr = UpdateGCSHorizon())) return hr;
      // The meridian is cut by the horizon; against a polygon that is a window clip.
      if (m_shiftedHorizons[2]) return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystemImpl);
      const WKSEnvelope& h = m_geographicHorizon;
      // The meridian from 108 degrees south to 108 degrees north, beyond both poles, cut to
      // the rectangle: one run at most.
      const double lo = std::max(-0.6 * halfTurn, h.YMin);
      const double hi = std::min(0.6 * halfTurn, h.YMax);
      if (central >= h.XMin && central <= h.XMax && lo < hi) {
        const double step = halfTurn / 180.0;
        const double pieces = std::ceil((hi - lo) / step);
        if (!(pieces >= 1) || pieces + 1 > kMaxMeridianPoints)
          return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IProjectedCoordinateSystemImpl);
        const size_t count = static_cast<size_t>(pieces) + 1;
        std::vector<qv_point_t> run(count);
        for (size_t i = 0; i < count; ++i)
          run[i] = qv_point_t{central, i + 1 == count ? hi : lo + (hi - lo) * static_cast<double>(i) / pieces};
        qv_geog_to_proj(HorizonDefinition(), run.data(), static_cast<int>(count));
        std::vector<WKSPoint> placed;
        for (const qv_point_t& p : run)
          if (Finite(p)) placed.push_back(WKSPoint{p.x, p.y});
        if (placed.size() >= 2) {
          // Two meters in the plane: the image of a meridian is straight or gently curved.
          const double tolerance = 2.0 / HorizonMetersPerUnit();
          std::vector<bool> keep(placed.size(), false);
          DouglasPeucker(placed, 0, placed.size() - 1, tolerance, keep);
          for (size_t i = 0; i < placed.size(); ++i)
            if (keep[i]) vertices.push_back(placed[i]);
          runs.push_back(static_cast<LONG>(vertices.size()));
        }
      }
    }
  }
  if (!vertices.empty()) {
    m_centralLongitudeVertices = new WKSPoint[vertices.size()];
    std::copy(vertices.begin(), vertices.end(), m_centralLongitudeVertices);
    m_centralLongitudePartStarts = new LONG[runs.size()];
    std::copy(runs.begin(), runs.end(), m_centralLongitudePartStarts);
  }
  m_centralLongitudeVertexCount = static_cast<LONG>(vertices.size());
  m_centralLongitudePartCount = static_cast<LONG>(runs.size());
  m_centralLongitudeVerticesValid = true;
  return S_OK;
}

HRESULT ProjectedCoordinateSystem::GetCentralLongitudeVertices(LONG* count, WKSPoint** vertices, LONG* partCount,
                                                               LONG** partSizes, VARIANT_BOOL* vertical) {
  if (!count || !vertices || !partCount || !partSizes || !vertical) return E_POINTER;
  HRESULT hr = UpdateCentralLongitudeVertices();
  if (FAILED(hr)) return hr;
  *count = m_centralLongitudeVertexCount;
  *vertices = m_centralLongitudeVertices;
  *partCount = m_centralLongitudePartCount;
  *partSizes = m_centralLongitudePartStarts;
  hr = IsCentralLongitudeVertical(vertical);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace KOVA
