// The shape polygon's area, straight from its arrays through a view, and the densified
// rectangle ring written straight into a new block.
#include <cmath>
#include <cstdlib>
#include <optional>

#include "framework/ThreadGlobals.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Measures.h"
#include "vexa/envelope.h"

namespace KOVA {

HRESULT ShapePolygon::get_Area(double* area) {
  if (!area) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    UpdateArea();
    *area = m_area;
    return S_OK;
  });
}

// The edit representation's rule over the same arrays: each ring by the core's ring area,
// curves included, and the rings added in part order.
void ShapePolygon::UpdateArea() {
  if (m_areaKnown) return;
  if (m_pointCount == 0) {
    m_area = 0.0;
    m_areaKnown = true;
    return;
  }
  PolyCore::ShapeView view;
  BuildView(view);
  PolyCore::Workspace ws;
  // Curves are measured under the tolerance their segments would be.
  std::optional<ToleranceScope> scope;
  if (m_curveCount > 0) scope.emplace(m_spatialReference, false, 0);
  double total = 0.0;
  for (int32_t part = 0; part < view.PartCount(); ++part)
    if (!view.Clamped(part)) total += PolyCore::RingArea(view.Part(part), ws);
  m_area = total;
  m_areaKnown = true;
}

namespace {

// Extra points on a side of length `side` walked in steps of at most `step`.
int32_t ExtraPoints(double side, double step) {
  if (!(step > 0)) return 0;
  double k = std::ceil(side / step) - 1;
  if (!(k > 0)) return 0;
  // A step far below the side would ask for more points than any buffer holds.
  return k > 0x7FFFFFF ? 0x7FFFFFF : static_cast<int32_t>(k);
}

}  // namespace

void ShapePolygon::SetDensifiedRectangle(IEnvelope* envelope, LONG pointCount, double maxSegmentLength,
                                         LONG awareness) {
  if (!envelope) return;
  Inval();
  WKSEnvelope e = WKS::EmptyEnvelope();
  envelope->QueryWKSCoords(&e);
  ISpatialReference* sr = nullptr;
  envelope->get_SpatialReference(&sr);
  putref_SpatialReference(sr);
  if (sr) sr->Release();
  if (WKS::IsEmpty(e)) {
    SetEmpty();
    return;
  }

  // A flat rectangle is widened by the tolerance so that the ring encloses an area.
  if (std::fmin(e.XMax - e.XMin, e.YMax - e.YMin) == 0.0) {
    ToleranceScope scope(m_spatialReference, WKS::MaxDimension(e), false, 0);
    ThreadGlobals* g = GetGlobals();
    double d = g->xyToleranceSet && g->xyTolerance > 0 ? g->xyTolerance : 1e-5;
    WKS::Expand(e, e.XMax - e.XMin <= 0 ? d : 0.0, e.YMax - e.YMin <= 0 ? d : 0.0);
  }
  m_envelope = e;
  const double w = e.XMax - e.XMin, h = e.YMax - e.YMin;

  double dx = 0.0, dy = 0.0;
  if (pointCount >= 1) {
    const double half = std::ceil(pointCount / 2.0);
    double nx, ny;
    if (w > h) {
      ny = std::ceil(half * h / (w + h));
      nx = half - ny;
    } else if (w < h) {
      nx = std::ceil(half * w / (w + h));
      ny = half - nx;
    } else {
      nx = ny = std::ceil(half * 0.5);
    }
    dx = w / (nx + 1);
    dy = h / (ny + 1);
    if (maxSegmentLength > 0) {
      if (dx < 0.01 * maxSegmentLength) dx = 0;
      if (dy < 0.01 * maxSegmentLength) dy = 0;
    }
  }
  double sx = dx, sy = dy;
  if (maxSegmentLength > 0) {
    if (!(dx > 0 && dx < maxSegmentLength)) sx = maxSegmentLength;
    if (dy <= 0 || dy >= maxSegmentLength) sy = maxSegmentLength;
  }
  const int32_t kx = ExtraPoints(w, sx), ky = ExtraPoints(h, sy);
  const int32_t n = 2 * (kx + ky) + 5;

  const bool zs = (awareness & 128) != 0, ms = (awareness & 64) != 0, ids = (awareness & 16) != 0;
  size_t size = 0;
  BYTE* block = nullptr;
  if (!BlockSize(1, n, zs, ms, false, 0, ids, size) || !(block = static_cast<BYTE*>(std::calloc(size, 1)))) {
    SetEmpty();
    return;
  }
  if (m_ownsMemory) std::free(m_memory);
  DropFlyweights();
  m_partCount = 1;
  m_pointCount = n;
  m_curveCount = m_curveBytes = 0;
  PointInto(block, zs, ms, false, ids);
  m_ownsMemory = true;
  m_knownSimple = true;
  m_zRange[0] = m_zRange[1] = m_mRange[0] = m_mRange[1] = c_WKSNaN;
  m_partStarts[0] = 0;

  WKSPoint* p = m_points;
  auto put = [&p](double x, double y) { *p++ = {x, y}; };
  put(e.XMin, e.YMin);
  for (int32_t i = 1; i <= ky; ++i) put(e.XMin, e.YMin + h * i / (ky + 1));
  put(e.XMin, e.YMax);
  for (int32_t i = 1; i <= kx; ++i) put(e.XMin + w * i / (kx + 1), e.YMax);
  put(e.XMax, e.YMax);
  for (int32_t i = 1; i <= ky; ++i) put(e.XMax, e.YMax - h * i / (ky + 1));
  put(e.XMax, e.YMin);
  for (int32_t i = 1; i <= kx; ++i) put(e.XMax - w * i / (kx + 1), e.YMin);
  put(e.XMin, e.YMin);

  if (zs) {
    m_zs[-2] = m_zs[-1] = c_WKSNaN;
    const double z = PointAttributes::s_GetEmptyAttribute(kovaAttrZ);
    for (int32_t i = 0; i < n; ++i) m_zs[i] = z;
  }
  if (ms) {
    m_ms[-2] = m_ms[-1] = c_WKSNaN;
    const double m = PointAttributes::s_GetEmptyAttribute(kovaAttrM);
    for (int32_t i = 0; i < n; ++i) m_ms[i] = m;
  }
  if (ids) {
    m_typeWord = kovaShapeGeneralPolygon | c_IDBit | (zs ? c_ZBit : 0u) | (ms ? c_MBit : 0u);
  } else {
    m_typeWord = zs && ms ? kovaShapePolygonZM : zs ? kovaShapePolygonZ : ms ? kovaShapePolygonM : kovaShapePolygon;
  }
}

}  // namespace KOVA
