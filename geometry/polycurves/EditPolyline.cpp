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
  // This constructor delegates, so the object already counts as constructed when the body runs; a
  // throw from here therefore still runs the destructor, which would not happen if the base were
  // initialised directly.
  HRESULT hr = _Assign(shape);
  if (FAILED(hr)) throw BuildFailure{hr};
}

// The class adds no fields to EditPolyBase, so the base's copy is the whole copy; a field added
// here would have to be copied here too.
EditPolyline::EditPolyline(IUnknown* outer, const EditPolyline& source) : EditPolyBase(outer, source) {}

HRESULT EditPolyline::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = AnswerEditFaces(iid, out, true);
  // S_FALSE alone means the shared lookup did not know the interface; any other result, failures
  // included, is final and skips the AddRef below.
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IPolyline) || IsEqualGUID(iid, IID_IPolyline2) || IsEqualGUID(iid, IID_IPolyline3) ||
      IsEqualGUID(iid, IID_IPolyline4) || IsEqualGUID(iid, IID_IPolyline5)) {
    *out = static_cast<IPolyline5*>(this);
  } else if (IsEqualGUID(iid, IID_ICurve) || IsEqualGUID(iid, IID_ICurve2) || IsEqualGUID(iid, IID_ICurve3)) {
    *out = static_cast<ICurve3*>(this);
  } else {
    // Returns directly, so the AddRef below counts only the pointers set in the two branches
    // above.
    return Unknown::InternalQueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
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
  // Tested before the base copies anything, so a source that is not a polyline is refused with
  // this one unchanged.
  if (FAILED(polyline.QueryFrom(source))) return Error(VX_E_NOT_A_POLYLINE, c_msgNotAPolyline, 0, IID_IClone);
  return EditPolyBase::Assign(source);
}

HRESULT EditPolyline::CreatePart(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                                 const LONG* ids, LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd,
                                 LONG* curveBytesUsed, IPath** part) {
  if (!part) return E_POINTER;
  *part = nullptr;
  return vxGuard(this, IID_IPolyline, [&]() -> HRESULT {
    // Allocated inside the guard because new can throw; *part is already null by then.
    Path* fresh = new Path(static_cast<IUnknown*>(nullptr));
    return BuildPart(fresh, static_cast<IPath*>(fresh), pointCount, points, zs, ms, ids, firstPointIndex, records,
                     recordsEnd, curveBytesUsed, part);
  });
}

HRESULT EditPolyline::PutCoordsEx(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  return E_NOTIMPL;
}

// The output pointer is left unwritten, so a caller must not read it after this result.
HRESULT EditPolyline::get_EnumShortestPath(LONG, LONG, LONG, LONG, IEnumSegment**) { return E_NOTIMPL; }

}  // namespace KOVA
