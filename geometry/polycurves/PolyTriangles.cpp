// The facade's triangle and 3D-library exports. Both run on the shape representation; the
// triangles of an edit-mode or curved polygon come from its densified shape buffer, the
// 3D-library export of an edit-mode geometry from a shape-mode copy.
#include <cstdint>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

namespace {
// The rings' shape buffer: curves densified by the thread's angle, NaNs kept.
constexpr LONG c_ringExportFlags = kovaShapeExportDistanceDensify | kovaShapeExportNoNaNReplace;
}  // namespace

HRESULT PolyBase::get_TriangulatedShapeSize(LONG* size) {
  if (!size) return E_POINTER;
  *size = 0;
  int64_t bytes = ShapePolyBase::TriangleBound(PointCount(), PartCount());
  if (bytes > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_ITriangulatedShape);
  *size = static_cast<LONG>(bytes);
  return S_OK;
}

HRESULT PolyBase::ExportToTriangulatedShape(LONG* triangleCount, BYTE** buffer, LONG* size, short* allocated) {
  if (!triangleCount || !buffer || !size || !allocated) return E_POINTER;
  *triangleCount = 0;
  *allocated = VARIANT_FALSE;
  if (StraightShape()) return Shape()->ExportToTriangulatedShape(triangleCount, buffer, size, allocated);
  // Edit mode or curves: the rings as one shape-buffer export writes them, curves densified by
  // the thread's angle, read by a shape representation of their own and triangulated there.
  // A curved buffer would switch to edit mode to be measured: that happens on a copy, so that
  // a query never changes the polygon.
  return vxGuard(this, IID_ITriangulatedShape, [&]() -> HRESULT {
    PolyBase* source = this;
    ComPtr<IClone> copy;
    HRESULT hr = S_OK;
    if (InShapeMode()) {
      if (FAILED(hr = Clone(copy.Address()))) return hr;
      source = static_cast<PolyBase*>(copy.Get());
    }
    LONG need = 0;
    if (FAILED(hr = source->get_KOVAShapeSizeEx2(c_ringExportFlags, &need))) return hr;
    std::vector<BYTE> bytes(static_cast<size_t>(need > 0 ? need : 0));
    LONG written = need;
    if (FAILED(hr = source->ExportToKOVAShapeEx2(c_ringExportFlags, &written, bytes.data()))) return hr;
    struct Held {
      ShapePolyBase* shape;
      ~Held() { shape->InternalRelease(); }
    } rings{IsPolygonKind() ? static_cast<ShapePolyBase*>(new ShapePolygon(nullptr))
                            : static_cast<ShapePolyBase*>(new ShapePolyline(nullptr))};
    if (FAILED(hr = rings.shape->ImportFromKOVAShapeEx(0, &written, bytes.data()))) return hr;
    return rings.shape->ExportToTriangulatedShape(triangleCount, buffer, size, allocated);
  });
}

HRESULT PolyBase::ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR data,
                                   IUnknown** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (InShapeMode())
    return Shape()->ExportToVRXShapeImpl(engine, clip, static_cast<ULONG>(flags), reinterpret_cast<BYTE*>(data),
                                         geometry);
  // Edit mode: a copy goes back to its shape form, curves kept, so the export never changes the
  // caller's geometry or its mode.
  ComPtr<IClone> copy;
  HRESULT hr = Clone(copy.Address());
  if (FAILED(hr)) return hr;
  PolyBase* source = static_cast<PolyBase*>(copy.Get());
  if (FAILED(hr = source->SwitchToShapeMode(false, 0, nullptr, nullptr))) return hr;
  return source->Shape()->ExportToVRXShapeImpl(engine, clip, static_cast<ULONG>(flags), reinterpret_cast<BYTE*>(data),
                                               geometry);
}

}  // namespace KOVA
