// The multipatch's 3D proximity and disjointness: point and multipoint queries over its one
// triangle list; every other geometry through the environment's pairs in space, which read the
// multipatch as the triangles of its surface.
#include "geometry3d/multipatch/MultiPatchQueries3D.h"

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PairRoads3D.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/core/PointTransform.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "kernel/Vector.h"
#include "kernel/Vector3D.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace KOVA {

namespace MultiPatchGeometry {

bool NearestOnTriangles(const WKSPointZ* vertices, int64_t count, const WKSPointZ& p, WKSPointZ* nearest,
                        double* distance) {
  if (!vertices || count <= 0 || std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) return false;
  double best = std::numeric_limits<double>::infinity();
  WKSPointZ at{};
  for (int64_t i = 0; i < count; ++i) {
    const WKSTriangleZ t(vertices, static_cast<LONG>(3 * i));
    WKSPointZ q{};
    const double d = Vector3DKernel::Distance(p, t, &q);
    if (d < best) {
      best = d;
      at = q;
    }
  }
  if (!std::isfinite(best)) return false;
  if (nearest) *nearest = at;
  if (distance) *distance = best;
  return true;
}

}  // namespace MultiPatchGeometry

namespace {

constexpr unsigned short c_msgNotFinite = 329;

}  // namespace

// The query's points in the multipatch's spatial reference: a point (projected on a copy when
// it is in another) or a multipoint's points (which must share the multipatch's reference).
// S_FALSE, with no points, for any other geometry.
HRESULT MultiPatch::QueryPoints3D(IGeometry* other, std::vector<WKSPointZ>& points, REFIID iid) {
  if (!other) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = other->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  if (type == kovaGeometryPoint) {
    ComPtr<IPoint> p;
    if (FAILED(hr = p.QueryFrom(other))) return hr;
    WKSPointZ local{};
    if (FAILED(hr = g_LocalPoint(m_sr, p.Get(), local))) return hr;
    points.push_back(local);
    return S_OK;
  }
  if (type == kovaGeometryMultipoint) {
    ComPtr<IPointCollection4> c;
    if (FAILED(hr = c.QueryFrom(other))) return hr;
    LONG n = 0;
    c->get_PointCount(&n);
    points.resize(static_cast<size_t>(n > 0 ? n : 0));
    return n > 0 ? c->QueryWKSPointZs(0, n, points.data()) : S_OK;
  }
  (void)iid;
  return S_FALSE;
}

// Another geometry goes to the environment's pairs in space, in this multipatch's spatial
// reference: projected on a copy when it is in another one, refused when it cannot be.
HRESULT MultiPatch::OtherInSpace(IGeometry* other, REFIID iid, ComPtr<IGeometry>& local,
                                 ComPtr<IKOVAPairRoads3D>& roads) {
  if (FAILED(roads.CreateInstance(CLSID_GeometryEnvironment))) return Pending(iid);
  local = other;
  ComPtr<ISpatialReference> theirs;
  other->get_SpatialReference(theirs.Address());
  if (g_SpatialReferencesAreEqual(m_sr, theirs.Get(), false, false)) return S_OK;
  ComPtr<IClone> source, copy;
  if (FAILED(source.QueryFrom(other)) || FAILED(source->Clone(copy.Address())) || FAILED(local.QueryFrom(copy.Get())) ||
      FAILED(local->Project(m_sr)))
    return VX_E_SPATIAL_REFERENCES_DIFFER;
  return S_OK;
}

HRESULT MultiPatch::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  WKSPointZ local{};
  HRESULT hr = g_LocalPoint(m_sr, p, local);
  if (FAILED(hr)) return hr;
  if (std::isnan(local.X) || std::isnan(local.Y) || std::isnan(local.Z))
    return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IProximityOperator3D);
  const WKSPointZ* vertices = nullptr;
  int64_t count = 0;
  if (FAILED(hr = TriangleList(&vertices, &count, IID_IProximityOperator3D))) return hr;
  WKSPointZ at{};
  nearest->putref_SpatialReference(m_sr);
  if (!MultiPatchGeometry::NearestOnTriangles(vertices, count, local, &at, nullptr)) return nearest->SetEmpty();
  ComPtr<IZAware> z;
  if (SUCCEEDED(z.QueryFrom(nearest))) z->put_ZAware(VARIANT_TRUE);
  if (FAILED(hr = nearest->PutCoords(at.X, at.Y))) return hr;
  return nearest->put_Z(at.Z);
}

HRESULT MultiPatch::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  if (!nearest) return E_POINTER;
  *nearest = nullptr;
  ComPtr<IPoint> made;
  HRESULT hr = made.CreateInstance(CLSID_Point);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = QueryNearestPoint3D(p, extension, made.Get()))) return hr;
  *nearest = made.Detach();
  return S_OK;
}

// The least distance in space of the query's points to the triangles; NaN coordinates are
// refused.
HRESULT MultiPatch::ReturnDistance3D(IGeometry* other, double* distance) {
  if (!other || !distance) return E_POINTER;
  *distance = 0;
  std::vector<WKSPointZ> points;
  HRESULT hr = QueryPoints3D(other, points, IID_IProximityOperator3D);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    ComPtr<IGeometry> local;
    ComPtr<IKOVAPairRoads3D> roads;
    if (FAILED(hr = OtherInSpace(other, IID_IProximityOperator3D, local, roads))) return hr;
    return roads->ReturnDistance3D(static_cast<IGeometry5*>(this), local.Get(), distance);
  }
  const WKSPointZ* vertices = nullptr;
  int64_t count = 0;
  if (FAILED(hr = TriangleList(&vertices, &count, IID_IProximityOperator3D))) return hr;
  double best = std::numeric_limits<double>::infinity();
  for (const WKSPointZ& p : points) {
    if (std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z))
      return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IProximityOperator3D);
    double d = 0;
    if (MultiPatchGeometry::NearestOnTriangles(vertices, count, p, nullptr, &d) && d < best) best = d;
  }
  // Nothing on either side: no distance between them.
  *distance = std::isfinite(best) ? best : 0;
  return S_OK;
}

HRESULT MultiPatch::Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) {
  if (!other || !disjoint) return E_POINTER;
  *disjoint = VARIANT_TRUE;
  std::vector<WKSPointZ> points;
  HRESULT hr = QueryPoints3D(other, points, IID_IRelationalOperator3D);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) {
    ComPtr<IGeometry> local;
    ComPtr<IKOVAPairRoads3D> roads;
    if (FAILED(hr = OtherInSpace(other, IID_IRelationalOperator3D, local, roads))) return hr;
    return roads->Disjoint3D(static_cast<IGeometry5*>(this), local.Get(), disjoint);
  }
  const WKSPointZ* vertices = nullptr;
  int64_t count = 0;
  if (FAILED(hr = TriangleList(&vertices, &count, IID_IRelationalOperator3D))) return hr;
  for (const WKSPointZ& p : points) {
    double d = 0;
    if (MultiPatchGeometry::NearestOnTriangles(vertices, count, p, nullptr, &d) && d == 0) {
      *disjoint = VARIANT_FALSE;
      return S_FALSE;
    }
  }
  return S_OK;
}

// ---- IArea3D: the footprint's centroid and label point at the highest Z ----------------------

HRESULT MultiPatch::LiftToZMax(IPoint* point) {
  ComPtr<IZAware> z;
  if (SUCCEEDED(z.QueryFrom(point))) z->put_ZAware(VARIANT_TRUE);
  return point->put_Z(m_buffer.ZMax());
}

HRESULT MultiPatch::QueryCentroid3D(IPoint* centroid) {
  HRESULT hr = QueryCentroid(centroid);
  return FAILED(hr) ? hr : LiftToZMax(centroid);
}
HRESULT MultiPatch::QueryLabelPoint3D(IPoint* label) {
  HRESULT hr = QueryLabelPoint(label);
  return FAILED(hr) ? hr : LiftToZMax(label);
}
HRESULT MultiPatch::get_Centroid3D(IPoint** centroid) {
  HRESULT hr = get_Centroid(centroid);
  return FAILED(hr) || !centroid || !*centroid ? hr : LiftToZMax(*centroid);
}
HRESULT MultiPatch::get_LabelPoint3D(IPoint** label) {
  HRESULT hr = get_LabelPoint(label);
  return FAILED(hr) || !label || !*label ? hr : LiftToZMax(*label);
}

}  // namespace KOVA
