/*
 * Turns a point or multipoint into an array of coordinates and finds near points in it without
 * comparing them all. g_ReadPointSet fills the array, and PointsByX copies the usable points out
 * of it in X order, so the source array need not outlive the constructor. Searches bisect to a
 * starting place and stop once the X gap rules out the rest.
 */
#include "geometry/operators/PointSets.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "framework/Unknown.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/segments/SegmentPairs.h"
#include "vexa/multipoint.h"

namespace KOVA {

WKSEnvelope g_SegmentReachBox(SegmentRef segment, double t) {
  WKSEnvelope box = g_SegmentValueEnvelope(segment);
  // With t = 0.001 and all four bounds at 1000000, the margin is 0.002 + 0.000004 = 0.002004.
  const double margin =
      2 * t + 1e-12 * (std::fabs(box.XMin) + std::fabs(box.XMax) + std::fabs(box.YMin) + std::fabs(box.YMax));
  WKS::Expand(box, margin, margin);
  return box;
}

HRESULT g_ReadPointSet(IGeometry* g, std::vector<WKSPointZ>& out) {
  out.clear();
  kovaGeometryType type = kovaGeometryNull;
  if (!g || FAILED(g->get_GeometryType(&type))) return E_INVALIDARG;
  if (type == kovaGeometryPoint) {
    out.push_back(g_ReadPairPoint(g, true));
    return S_OK;
  }
  LONG n = 0;
  ComPtr<IPointCollection4> withZ;
  if (SUCCEEDED(withZ.QueryFrom(g))) {
    if (FAILED(withZ->get_PointCount(&n)) || n < 0) return E_INVALIDARG;
    out.resize(static_cast<size_t>(n));
    // The array is already sized to n when the query fails, so its contents count only on S_OK.
    return n == 0 || SUCCEEDED(withZ->QueryWKSPointZs(0, n, out.data())) ? S_OK : E_INVALIDARG;
  }
  // A collection without Zs: X and Y.
  ComPtr<IPointCollection> plain;
  if (FAILED(plain.QueryFrom(g)) || FAILED(plain->get_PointCount(&n)) || n < 0) return E_INVALIDARG;
  std::vector<WKSPoint> xy(static_cast<size_t>(n));
  if (n > 0 && FAILED(plain->QueryWKSPoints(0, n, xy.data()))) return E_INVALIDARG;
  out.reserve(xy.size());
  for (const WKSPoint& p : xy) out.push_back({p.X, p.Y, c_WKSNaN});
  return S_OK;
}

PointsByX::PointsByX(const std::vector<WKSPointZ>& points) : PointsByX(points.data(), points.size()) {}

PointsByX::PointsByX(const WKSPointZ* points, size_t count) {
  std::vector<uint32_t> order;
  order.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (!std::isnan(points[i].X) && !std::isnan(points[i].Y)) order.push_back(static_cast<uint32_t>(i));
  std::sort(order.begin(), order.end(), [points](uint32_t a, uint32_t b) { return points[a].X < points[b].X; });
  m_points.reserve(order.size());
  for (uint32_t i : order) m_points.push_back(points[i]);
  // Moved last, because the loop above still reads the order; both arrays must stay parallel.
  m_index = std::move(order);
}

size_t PointsByX::LowerBound(double x) const {
  return static_cast<size_t>(
      std::lower_bound(m_points.begin(), m_points.end(), x, [](const WKSPointZ& p, double v) { return p.X < v; }) -
      m_points.begin());
}

// Passing one call's answer as the next call's best narrows the walk. With z, a NaN Z makes the
// squared distance NaN, which never replaces best.
double PointsByX::NearestSquared(const WKSPointZ& p, bool z, double best) const {
  if (std::isnan(p.X) || std::isnan(p.Y)) return best;
  auto squared = [&](const WKSPointZ& q) {
    const double dx = q.X - p.X, dy = q.Y - p.Y, dz = z ? q.Z - p.Z : 0.0;
    return dx * dx + dy * dy + dz * dz;
  };
  const size_t start = LowerBound(p.X);
  // Outwards on both sides while the X gap alone could still beat the best.
  for (size_t k = start; k < m_points.size() && best > 0; ++k) {
    const double dx = m_points[k].X - p.X;
    // For X values 0, 4, 9 on one Y and a query at 5, the right walk sets best to 16, the left
    // lowers it to 1, then stops at 0 since 25 exceeds 1.
    if (!(dx * dx < best)) break;
    const double d = squared(m_points[k]);
    if (d < best) best = d;
  }
  for (size_t k = start; k-- > 0 && best > 0;) {
    const double dx = p.X - m_points[k].X;
    if (!(dx * dx < best)) break;
    const double d = squared(m_points[k]);
    if (d < best) best = d;
  }
  return best;
}

}  // namespace KOVA
