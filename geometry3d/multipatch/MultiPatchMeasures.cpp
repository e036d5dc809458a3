/*
 * Sums triangle areas and signed tetrahedron volumes over a flat vertex list, and serves both as
 * properties of the multipatch. The getters take the list from TriangleList and return its failure
 * before writing their out parameter. The area is summed on each call, while a positive volume
 * stays in m_volume for later calls.
 */
#include "geometry3d/multipatch/MultiPatchMeasures.h"

#include <cmath>

#include "geometry/core/GeometryErrors.h"
#include "geometry3d/multipatch/MultiPatch.h"

namespace KOVA::MultiPatchGeometry {

double SurfaceArea(const WKSPointZ* v, int64_t triangles) {
  double sum = 0.0;
  for (int64_t t = 0; t < triangles; ++t, v += 3) {
    const double ax = v[1].X - v[0].X, ay = v[1].Y - v[0].Y, az = v[1].Z - v[0].Z;
    const double bx = v[2].X - v[0].X, by = v[2].Y - v[0].Y, bz = v[2].Z - v[0].Z;
    // The cross product is twice the triangle's area long: legs of 3 and 4 at a right angle give
    // 12, halved to 6 at the end.
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    sum += std::sqrt(cx * cx + cy * cy + cz * cz);
  }
  return 0.5 * sum;
}

double EnclosedVolume(const WKSPointZ* v, int64_t triangles) {
  if (triangles <= 0 || !v) return 0.0;
  const WKSPointZ r = v[0];
  double sum = 0.0;
  // Starts at the second triangle: the first has R as a corner, so its term would be 0.
  for (int64_t t = 1; t < triangles; ++t) {
    const WKSPointZ* p = v + 3 * t;
    const double ax = p[0].X - r.X, ay = p[0].Y - r.Y, az = p[0].Z - r.Z;
    const double bx = p[1].X - r.X, by = p[1].Y - r.Y, bz = p[1].Z - r.Z;
    const double cx = p[2].X - r.X, cy = p[2].Y - r.Y, cz = p[2].Z - r.Z;
    sum += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
  }
  // The sign of the sum only tells which way the triangles turn, so it is dropped.
  return std::fabs(sum / 6.0);
}

}  // namespace KOVA::MultiPatchGeometry

// ---- the multipatch's measures -----------------------------------------------------------

namespace KOVA {

HRESULT MultiPatch::get_Area3D(double* area) {
  if (!area) return E_POINTER;
  const WKSPointZ* vertices = nullptr;
  int64_t triangles = 0;
  HRESULT hr = vxGuard(this, IID_IArea3D, [&] { return TriangleList(&vertices, &triangles, IID_IArea3D); });
  if (FAILED(hr)) return hr;
  *area = MultiPatchGeometry::SurfaceArea(vertices, triangles);
  return S_OK;
}

HRESULT MultiPatch::get_Volume(double* volume) {
  if (!volume) return E_POINTER;
  // Only a positive volume is trusted; 0, NaN and unknown are computed again. A triangle list
  // that cannot be built is the answer's failure, not a volume of 0.
  if (!(m_volume > 0.0)) {
    // Reached again on the next call whenever the result was 0 or NaN, for example for a flat
    // multipatch.
    const WKSPointZ* vertices = nullptr;
    int64_t triangles = 0;
    HRESULT hr = vxGuard(this, IID_IVolume, [&] { return TriangleList(&vertices, &triangles, IID_IVolume); });
    if (FAILED(hr)) return hr;
    m_volume = MultiPatchGeometry::EnclosedVolume(vertices, triangles);
  }
  *volume = m_volume;
  return S_OK;
}

}  // namespace KOVA
