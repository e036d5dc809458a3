// The intersection of every dimension of a polycurve and another geometry, handed out as a
// bag; and the 3D distance, which waits for its collaborator.
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PolyBase.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

bool IsLinePolygonPair(kovaGeometryType a, kovaGeometryType b) {
  return (a == kovaGeometryPolyline && b == kovaGeometryPolygon) || (a == kovaGeometryPolygon && b == kovaGeometryPolyline);
}

}  // namespace

// A point operand meets the polycurve in points only: one intersection, in a bag of one member
// (never the bare multipoint). A polyline and a polygon meet in points and lines: both
// intersections, the points first, each only when not empty. Other pairs and bags are not
// served (E_NOTIMPL with a record).
HRESULT PolyBase::IntersectMultidimension(IGeometry* other, IGeometryBag** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  return vxGuard(this, IID_ITopologicalOperator2, [&]() -> HRESULT {
    kovaGeometryType mine = kovaGeometryNull, theirs = kovaGeometryNull;
    get_GeometryType(&mine);
    HRESULT hr = other->get_GeometryType(&theirs);
    if (FAILED(hr)) return hr;
    std::vector<kovaGeometryDimension> dimensions;
    if (theirs == kovaGeometryPoint || theirs == kovaGeometryMultipoint) {
      dimensions = {kovaGeometry0Dimension};
    } else if (IsLinePolygonPair(mine, theirs)) {
      dimensions = {kovaGeometry0Dimension, kovaGeometry1Dimension};
    } else {
      return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITopologicalOperator2);
    }
    std::vector<ComPtr<IGeometry>> parts;
    for (kovaGeometryDimension d : dimensions) {
      ComPtr<IGeometry> part;
      if (FAILED(hr = Intersect(other, d, part.Address()))) return hr;
      VARIANT_BOOL empty = VARIANT_TRUE;
      part->get_IsEmpty(&empty);
      if (!empty) parts.push_back(std::move(part));
    }
    ComPtr<IGeometryCollection> bag;
    if (FAILED(hr = bag.CreateInstance(CLSID_GeometryBag))) return hr;
    ComPtr<IGeometry> asGeometry;
    if (FAILED(hr = asGeometry.QueryFrom(bag.Get()))) return hr;
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    asGeometry->putref_SpatialReference(sr.Get());
    for (ComPtr<IGeometry>& part : parts)
      if (FAILED(hr = bag->AddGeometry(part.Get(), nullptr, nullptr))) return hr;
    return bag->QueryInterface(IID_IGeometryBag, reinterpret_cast<void**>(result));
  });
}

}  // namespace KOVA
