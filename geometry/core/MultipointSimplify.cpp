// The multipoint's simplification on values: the points are read once as records, snapped,
// sorted by a total order and thinned, and written back with one call.
#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/PointRecords.h"
#include "geometry/core/ToleranceScope.h"

namespace KOVA {

namespace {

// The records' X and Y snapped to sr's grid, and their Zs when zAware. Fails when the grid
// refuses a coordinate.
HRESULT SnapRecords(ISpatialReference2* sr, std::vector<IndexedPointRecord>& points, bool zAware) {
  std::vector<WKSPoint> xy(points.size());
  for (size_t i = 0; i < points.size(); ++i) xy[i] = {points[i].point.m_x, points[i].point.m_y};
  HRESULT hr = sr->ApplyXYPrecision(static_cast<LONG>(xy.size()), xy.data());
  if (FAILED(hr)) return hr;
  std::vector<double> zs;
  if (zAware) {
    zs.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) zs[i] = points[i].point.m_z;
    hr = sr->ApplyPrecision(static_cast<LONG>(zs.size()), nullptr, nullptr, zs.data());
    if (FAILED(hr)) return hr;
  }
  for (size_t i = 0; i < points.size(); ++i) {
    if (g_IsEmptyRecord(points[i].point)) continue;  // an empty point stays empty
    points[i].point.m_x = xy[i].X;
    points[i].point.m_y = xy[i].Y;
    if (zAware) points[i].point.m_z = zs[i];
  }
  return S_OK;
}

// The snap; when the grid refuses, once more on a private copy of the reference whose false
// origin is the points' lower left corner. The shared reference is never moved: other
// geometries holding it, on this thread or another, see no change. A snap refused twice is the
// answer, with the points unchanged.
HRESULT SnapPoints(ISpatialReference2* sr, std::vector<IndexedPointRecord>& points, bool zAware) {
  if (!UsesPrecision(sr, false)) return S_OK;
  std::vector<IndexedPointRecord> trial = points;
  HRESULT hr = SnapRecords(sr, trial, zAware);
  if (SUCCEEDED(hr)) {
    points.swap(trial);
    return S_OK;
  }
  double x0 = 0, y0 = 0, units = 0;
  if (FAILED(sr->GetFalseOriginAndUnits(&x0, &y0, &units))) return hr;
  double xMin = HUGE_VAL, yMin = HUGE_VAL;
  for (const IndexedPointRecord& p : points)
    if (!g_IsEmptyRecord(p.point)) xMin = std::fmin(xMin, p.point.m_x), yMin = std::fmin(yMin, p.point.m_y);
  ComPtr<IClone> source;
  ComPtr<IClone> copy;
  ComPtr<ISpatialReference2> moved;
  if (FAILED(source.QueryFrom(sr)) || FAILED(source->Clone(copy.Address())) || FAILED(moved.QueryFrom(copy.Get())))
    return hr;
  if (FAILED(moved->SetFalseOriginAndUnits(xMin, yMin, units))) return hr;
  trial = points;
  hr = SnapRecords(moved.Get(), trial, zAware);
  if (SUCCEEDED(hr)) points.swap(trial);
  return hr;
}

}  // namespace

int Multipoint::s_LexicographicSort(const _WKSPointVA& a, const _WKSPointVA& b, LONG awareness) {
  return g_ComparePointRecords(a, b, awareness);
}

HRESULT Multipoint::SimplifiedRecords(std::vector<_WKSPointVA>& kept) {
  const LONG n = m_points.Count();
  const LONG awareness = m_points.Awareness();
  std::vector<_WKSPointVA> read(static_cast<size_t>(n));
  HRESULT hr = n ? m_points.QueryWKSPointVA(0, n, read.data()) : S_OK;
  if (FAILED(hr)) return hr;
  std::vector<IndexedPointRecord> points(read.size());
  for (LONG i = 0; i < n; ++i) points[static_cast<size_t>(i)] = {read[static_cast<size_t>(i)], i};
  ISpatialReference2* sr = m_points.SpatialReference();
  if (sr && FAILED(hr = SnapPoints(sr, points, (awareness & kovaAttrZ) != 0))) return hr;

  // Z and M tolerances for the duplicates' test, for this call only.
  AttributeToleranceScope tolerances(awareness & (kovaAttrZ | kovaAttrM), static_cast<IGeometry5*>(this), false);
  g_SortPointRecords(points, awareness);
  // Attributes take part where the multipoint is aware of one that some point defines.
  LONG defined = 0;
  for (const IndexedPointRecord& p : points)
    defined |= PointAttributes{p.point.m_z, p.point.m_m, static_cast<int32_t>(p.point.m_id), 0xFF}.DefinedMask();
  const LONG compared = awareness & defined;
  kept.clear();
  kept.reserve(points.size());
  for (const IndexedPointRecord& p : points) {
    if (!kept.empty()) {
      const _WKSPointVA& w = kept.back();
      // NaN equals nothing: empty points are never duplicates.
      const bool sameXY = p.point.m_x == w.m_x && p.point.m_y == w.m_y;
      if (sameXY && g_PointRecordsEqual(w, compared, p.point, compared)) continue;
    }
    kept.push_back(p.point);
  }
  return S_OK;
}

HRESULT Multipoint::Simplify() {
  if (m_state & c_KnownSimple) return S_OK;
  if (m_points.Count() == 0) {
    m_state |= c_KnownSimple;
    return S_OK;
  }
  return vxGuard(this, IID_ITopologicalOperator2, [&]() -> HRESULT {
    std::vector<_WKSPointVA> kept;
    HRESULT hr = SimplifiedRecords(kept);
    if (FAILED(hr)) return Fail(hr, IID_ITopologicalOperator2);
    hr = m_points.SetWKSPointVA(static_cast<LONG>(kept.size()), kept.data());  // some point is kept
    if (FAILED(hr)) return Fail(hr, IID_ITopologicalOperator2);
    Edited(false);
    m_state |= c_KnownSimple;
    return S_OK;
  });
}

// Answered on the simplified records, without touching the multipoint.
HRESULT Multipoint::get_IsSimple(VARIANT_BOOL* simple) {
  HRESULT hr = get_IsKnownSimple(simple);
  if (hr != S_FALSE) return hr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    std::vector<_WKSPointVA> kept;
    HRESULT made = SimplifiedRecords(kept);
    if (FAILED(made)) return Fail(made, IID_ITopologicalOperator);
    const bool same = static_cast<LONG>(kept.size()) == m_points.Count();
    *simple = same ? VARIANT_TRUE : VARIANT_FALSE;
    return same ? S_OK : S_FALSE;
  });
}

}  // namespace KOVA
