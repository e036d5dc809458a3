// The polyline form of the edit representation: identity, interface lookup, construction and
// its Path parts.
#include "geometry/polycurves/EditPolyline.h"

#include <new>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/Path.h"

namespace KOVA {

EditPolyline::EditPolyline(IUnknown* outer) : EditPolyBase(outer) {}

// A buffer that cannot be built throws: a constructor has no result to answer.
EditPolyline::EditPolyline(IUnknown* outer, const ShapePolyline& shape) : EditPolyline(outer) {
  HRESULT hr = _Assign(shape);
  if (FAILED(hr)) throw BuildFailure{hr};
}

EditPolyline::EditPolyline(IUnknown* outer, const EditPolyline& source) : EditPolyBase(outer, source) {}

HRESULT EditPolyline::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  auto hand = [&](auto* face) {
    *out = face;
    AddRef();
    return S_OK;
  };
  if (IsEqualGUID(iid, IID_IHitTest)) return hand(static_cast<IHitTest*>(this));
  if (IsEqualGUID(iid, IID_IAttributeAwareness)) return hand(static_cast<IAttributeAwareness*>(this));
  if (IsEqualGUID(iid, IID_IPolyline3) || IsEqualGUID(iid, IID_IPolyline2) || IsEqualGUID(iid, IID_IPolyline) ||
      IsEqualGUID(iid, IID_IPolyline4) || IsEqualGUID(iid, IID_IPolyline5))
    return hand(static_cast<IPolyline5*>(this));
  if (IsEqualGUID(iid, IID_ICurve3) || IsEqualGUID(iid, IID_ICurve2) || IsEqualGUID(iid, IID_ICurve))
    return hand(static_cast<ICurve3*>(this));
  if (IsEqualGUID(iid, IID_IPolycurve) || IsEqualGUID(iid, IID_IPolycurve2) || IsEqualGUID(iid, IID_IPolycurve3))
    return hand(static_cast<IPolycurve3*>(this));
  if (IsEqualGUID(iid, IID_IConstructCurve) || IsEqualGUID(iid, IID_IConstructCurve2) ||
      IsEqualGUID(iid, IID_IConstructCurve3))
    return hand(static_cast<IConstructCurve3*>(this));
  if (IsEqualGUID(iid, IID_IMCollection) || IsEqualGUID(iid, IID_IMSegmentation) ||
      IsEqualGUID(iid, IID_IMSegmentation2) || IsEqualGUID(iid, IID_IMSegmentation3))
    return hand(static_cast<IMSegmentation3*>(this));
  if (IsEqualGUID(iid, IID_IZCollection) || IsEqualGUID(iid, IID_IZ) || IsEqualGUID(iid, IID_IZ2))
    return hand(static_cast<IZ2*>(this));
  if (IsEqualGUID(iid, IID_IVertexAttribute) || IsEqualGUID(iid, IID_IVertexAttribute2))
    return hand(static_cast<IVertexAttribute2*>(this));
  if (IsEqualGUID(iid, IID_IPolycurve4)) return hand(static_cast<IPolycurve4*>(this));
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT EditPolyline::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPolyline;
  return S_OK;
}

HRESULT EditPolyline::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry1Dimension;
  return S_OK;
}

HRESULT EditPolyline::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IPolyline> polyline;
  if (FAILED(polyline.QueryFrom(source))) return Error(c_hrNotAPolyline, c_msgNotAPolyline, 0, IID_IClone);
  return EditPolyBase::Assign(source);
}

IPath* EditPolyline::CreatePart() {
  IPath* part = nullptr;
  HRESULT hr = CreatePart(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, &part);
  if (FAILED(hr)) throw std::bad_alloc();
  return part;
}

HRESULT EditPolyline::CreatePart(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                                 const LONG* ids, LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd,
                                 LONG* curveBytesUsed, IPath** part) {
  if (!part) return E_POINTER;
  *part = nullptr;
  return vxGuard(this, IID_IPolyline, [&]() -> HRESULT {
    Path* fresh = new Path(static_cast<IUnknown*>(nullptr));
    return BuildPart(fresh, static_cast<IPath*>(fresh), pointCount, points, zs, ms, ids, firstPointIndex, records,
                     recordsEnd, curveBytesUsed, part);
  });
}

HRESULT EditPolyline::PutCoordsEx(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  return E_NOTIMPL;
}

HRESULT EditPolyline::get_EnumShortestPath(LONG, LONG, LONG, LONG, IEnumSegment**) { return E_NOTIMPL; }

}  // namespace KOVA
