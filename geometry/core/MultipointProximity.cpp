// The multipoint's relations, distances, nearest points and hit test. The pairs go through the
// thread's geometry environment (its planar faces and, for space, IKOVAPairRoads3D); the
// nearest point and the hit test scan the points' coordinates, read once.
#include <cmath>
#include <limits>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/PairRoads3D.h"
#include "geometry/core/PointCollectionImpl.h"
#include "kernel/Vector3D.h"

namespace KOVA {

// ---- IRelationalOperator, IRelationalOperator3D ----------------------------------------------

// An operand that cannot be compared as a clone is not equal.
HRESULT Multipoint::Equals(IGeometry* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IClone> clone;
  // The answer was set to false beforehand, so S_FALSE comes back with a defined result. It is a
  // success code, so a FAILED test does not catch it.
  if (FAILED(clone.QueryFrom(other))) return S_FALSE;
  return IsEqual(clone.Get(), equal);
}

// The description is passed on unread. The environment has to be ensured first, because
// environmentRelations is read from the same thread globals right after.
HRESULT Multipoint::Relation(IGeometry* other, BSTR description, VARIANT_BOOL* holds) {
  ThreadGlobals* g = GetGlobals();
  if (!g_EnsureEnvironment(g)) return PendingAnswer(this, IID_IRelationalOperator);
  return g->environmentRelations->Relation(static_cast<IGeometry5*>(this), other, description, holds);
}

HRESULT Multipoint::Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) {
  ComPtr<IKOVAPairRoads3D> roads;
  if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(this, IID_IRelationalOperator3D);
  return roads->Disjoint3D(static_cast<IGeometry5*>(this), other, disjoint);
}

// ---- IProximityOperator3D: the distance ----------------------------------------------------

HRESULT Multipoint::ReturnDistance3D(IGeometry* other, double* distance) {
  // Awareness is a bit mask, and only its Z bit matters here. A multipoint without it gets this
  // error before the other operand or the output pointer is looked at.
  if (!(m_points.Awareness() & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  ComPtr<IKOVAPairRoads3D> roads;
  if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(this, IID_IProximityOperator3D);
  return roads->ReturnDistance3D(static_cast<IGeometry5*>(this), other, distance);
}

// ---- Hit test, nearest point -------------------------------------------------------------------

HRESULT Multipoint::HitTest(IPoint* query, double radius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                            LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) {
  if (!query) return E_POINTER;
  return vxGuard(this, IID_IHitTest, [&]() -> HRESULT {
    LONG found = -1;
    // Exactly -1.0 means no limit. Any other negative radius can never hit, since a distance is at
    // least 0; a radius of 0 hits only a point at the query's own X and Y.
    double best = radius == -1.0 ? std::numeric_limits<double>::max() : radius;
    // Vertices, and the kinds of part that a point stands for.
    constexpr LONG c_PointKinds = 1 | 4 | 8 | 32;
    const LONG n = m_points.Count();
    // A request for other kinds alone, such as 2 or 16, skips the scan and ends as a miss, just as
    // an empty multipoint does.
    if ((partTypes & c_PointKinds) && n > 0) {
      const WKSPoint q = PointCollectionImpl::CoordsOf(query);
      std::vector<WKSPoint> xy(static_cast<size_t>(n));
      HRESULT hr = m_points.QueryWKSPoints(0, n, xy.data());
      if (FAILED(hr)) return Fail(hr, IID_IHitTest);
      for (LONG i = 0; i < n; ++i) {
        const double d = std::hypot(q.X - xy[static_cast<size_t>(i)].X, q.Y - xy[static_cast<size_t>(i)].Y);
        // The comparison includes equality, so a point exactly at the radius is a hit and the last
        // of equally near points wins: distances 5, 3, 3 with no limit give index 2.
        if (best >= d) best = d, found = i;  // NaN on either side is no hit
      }
    }
    if (found >= 0) {
      // The caller's own point object is filled by Assign. This comes before the other outputs, so
      // a failure here leaves distance and indices unwritten.
      if (hitPoint) {
        ComPtr<IClone> target, source;
        HRESULT hr = target.QueryFrom(hitPoint);
        if (SUCCEEDED(hr)) hr = source.QueryFrom(m_points.PointAt(found));
        if (SUCCEEDED(hr)) hr = target->Assign(source.Get());
        if (FAILED(hr)) return Fail(hr, IID_IHitTest);
      }
      if (hitDistance) *hitDistance = best;
      // Each point counts as its own part and segment, so both indices receive the same point
      // index. On a miss the distance, the indices and hitPoint keep what the caller had in them.
      if (partIndex) *partIndex = found;
      if (segmentIndex) *segmentIndex = found;
    }
    if (rightSide) *rightSide = VARIANT_FALSE;
    if (hit) *hit = found >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return found >= 0 ? S_OK : S_FALSE;
  });
}

// The nearest point itself; an empty multipoint (or query) leaves the result empty.
HRESULT Multipoint::QueryNearestPoint(IPoint* p, kovaSegmentExtension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  VARIANT_BOOL hit = VARIANT_FALSE;
  // No limit and the vertex kind, so a miss can only come from the coordinates or from having no
  // points. A miss is S_FALSE, which passes the FAILED test, hence the separate look at hit.
  HRESULT hr = HitTest(p, -1.0, 1, nearest, nullptr, nullptr, nullptr, nullptr, &hit);
  if (FAILED(hr)) return hr;
  if (!hit) nearest->SetEmpty();
  return S_OK;
}

HRESULT Multipoint::ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  if (!nearest) return E_POINTER;
  *nearest = nullptr;
  if (!p) return E_POINTER;
  ComPtr<IPoint> made;
  // The point starts with NaN coordinates. The ComPtr owns it until Detach, so a failed query
  // releases it and the caller keeps the null set above.
  made.Attach(PointCollectionImpl::NewPoint(WKSPoint{std::nan(""), std::nan("")}, nullptr, 0));
  if (!made) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IProximityOperator);
  HRESULT hr = QueryNearestPoint(p, extension, made.Get());
  if (FAILED(hr)) return hr;
  *nearest = made.Detach();
  return hr;
}

// Nearest in space: X, Y and Z of the first nearest point; M and ID are not set.
HRESULT Multipoint::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension, IPoint* nearest) {
  if (!(m_points.Awareness() & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  if (!p || !nearest) return E_POINTER;
  return vxGuard(this, IID_IProximityOperator3D, [&]() -> HRESULT {
    const LONG n = m_points.Count();
    if (n == 0) return nearest->SetEmpty();
    std::vector<WKSPointZ> points(static_cast<size_t>(n));
    HRESULT hr = m_points.QueryWKSPointZs(0, n, points.data());
    if (FAILED(hr)) return Fail(hr, IID_IProximityOperator3D);
    const WKSPoint q = PointCollectionImpl::CoordsOf(p);
    double z = 0;
    p->get_Z(&z);
    // NaN marks that nothing was found: if the kernel leaves X or Y so, the result is emptied. A
    // NaN Z alone does not count as empty and is written with the point.
    WKSPointZ best{std::nan(""), std::nan(""), std::nan("")};
    Vector3DKernel::QueryNearestPoint(WKSPointZ{q.X, q.Y, z}, n, points.data(), &best);
    if (std::isnan(best.X) || std::isnan(best.Y)) return nearest->SetEmpty();
    if (FAILED(hr = nearest->PutCoords(best.X, best.Y))) return hr;
    return nearest->put_Z(best.Z);
  });
}

// A null query point is not tested here; QueryNearestPoint3D answers it with E_POINTER, and the
// output stays null.
HRESULT Multipoint::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  if (!(m_points.Awareness() & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  if (!nearest) return E_POINTER;
  *nearest = nullptr;
  ComPtr<IPoint> made;
  // Made with kovaAttrZ, unlike the planar version, because the query writes a Z into this point.
  made.Attach(PointCollectionImpl::NewPoint(WKSPoint{std::nan(""), std::nan("")}, nullptr, kovaAttrZ));
  if (!made) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IProximityOperator3D);
  HRESULT hr = QueryNearestPoint3D(p, extension, made.Get());
  if (FAILED(hr)) return hr;
  *nearest = made.Detach();
  return hr;
}

}  // namespace KOVA
