// The ring's signed area (positive clockwise) and centroid, by the core's ring measures over the
// ring's records, the one formula the shape representation measures its rings by. Both sum their
// terms smallest magnitude first, so rings of many vertices far from the origin keep their
// precision.
#include <cmath>
#include <optional>

#include "framework/NumericConstants.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/polycurves/core/Measures.h"

namespace KOVA {

namespace {

// The ring's tolerance, in force while the ring holds curve values.
struct CurveTolerance {
  CurveTolerance(const PolyCore::PartStore& store, ISpatialReference* sr) {
    if (PolyCore::HoldsCurveValues(store)) scope.emplace(sr, false, 0);
  }
  std::optional<ToleranceScope> scope;
};

// A cache of the ring's: when its bit is clear, filled under the curve tolerance and marked.
template <class Flags, class Bit, class T, class Fill>
T Cached(Flags& flags, Bit bit, T& slot, const PolyCore::PartStore& store, ISpatialReference* sr, Fill fill) {
  if (!(flags & bit)) {
    CurveTolerance tolerance(store, sr);
    slot = fill();
    flags |= bit;
  }
  return slot;
}

}  // namespace

// Shoelace terms against the last vertex: t0 wraps back to it, so an open ring counts as
// closed by the straight chord from its last vertex to its first.
double Ring::AreaValue(PolyCore::Workspace& ws) {
  return Cached(m_flags, c_AreaValid, m_area, m_store, m_spatialReference,
                [&] { return PolyCore::RingArea(m_store, ws); });
}

void Ring::UpdateArea() {
  if (m_flags & c_AreaValid) return;
  PolyCore::Workspace ws;
  AreaValue(ws);
}

// Triangles from the start vertex r through each segment's chord, plus each curve's region
// against its chord moved to r. A ring of zero area has no centroid: it gets the empty one.
// The fan's own area is not the ring's: the area cache keeps the shoelace sum alone.
WKSPoint Ring::CentroidValue(PolyCore::Workspace& ws) {
  // No vertex records hold no curve, so the tolerance stays closed for the one-point ring.
  return Cached(m_flags, c_CentroidValid, m_centroid, m_store, m_spatialReference, [&]() -> WKSPoint {
    if (m_store.Count() != 0) return PolyCore::RingCentroid(m_store, ws);
    if (!IsOnePoint()) return {NumericConstants::TheNaN, NumericConstants::TheNaN};
    WKSPoint point = m_centroid;
    m_point.QueryCoords(&point.X, &point.Y);
    return point;
  });
}

void Ring::UpdateCenter() {
  if (m_flags & c_CentroidValid) return;
  PolyCore::Workspace ws;
  CentroidValue(ws);
}

HRESULT Ring::get_Area(double* area) {
  if (!area) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    UpdateArea();
    *area = m_area;
    return S_OK;
  });
}

HRESULT Ring::get_IsExterior(VARIANT_BOOL* exterior) {
  if (!exterior) return E_POINTER;
  *exterior = VARIANT_FALSE;
  double area = 0.0;
  HRESULT hr = get_Area(&area);
  if (FAILED(hr)) return hr;
  bool outer = area > 0.0;
  *exterior = outer ? VARIANT_TRUE : VARIANT_FALSE;
  return outer ? S_OK : S_FALSE;
}

HRESULT Ring::get_Centroid(IPoint** centroid) {
  if (!centroid) return E_POINTER;
  *centroid = nullptr;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = QueryCentroid(made.Get());
    if (FAILED(hr)) return hr;
    *centroid = made.Detach();
    return S_OK;
  });
}

HRESULT Ring::QueryCentroid(IPoint* centroid) {
  if (!centroid) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    UpdateCenter();
    centroid->SetEmpty();
    if (!std::isnan(m_centroid.X) || !std::isnan(m_centroid.Y)) centroid->PutCoords(m_centroid.X, m_centroid.Y);
    centroid->putref_SpatialReference(m_spatialReference);
    return S_OK;
  });
}

}  // namespace KOVA
