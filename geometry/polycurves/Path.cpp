// The path's identity, interface table and copies.
#include "geometry/polycurves/Path.h"

#include "vexa/clsid.h"

namespace KOVA {

Path::Path(IUnknown* outer) : PathBase(outer) {}

// The base copy runs Assign, which is virtual: here it is still the base's.
Path::Path(const Path& source) : PathBase(source) {}

HRESULT Path::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = QueryPathFaces(iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Path::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Path;
  return S_OK;
}

HRESULT Path::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPath;
  return S_OK;
}

HRESULT Path::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry1Dimension;
  return S_OK;
}

HRESULT Path::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

HRESULT Path::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    *copy = static_cast<IClone*>(new Path(*this));
    return S_OK;
  });
}

}  // namespace KOVA
