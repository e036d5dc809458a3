// The facade's triangle and 3D-library exports. Both run on the shape representation; what
// needs the rings densified or the edit representation is not built yet.
#include <cstdint>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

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
  // Curved rings are triangulated from their densified copy, which the edit representation makes.
  if (!StraightShape()) return PendingAnswer(this, IID_ITriangulatedShape);
  return Shape()->ExportToTriangulatedShape(triangleCount, buffer, size, allocated);
}

HRESULT PolyBase::ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR data,
                                   IUnknown** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (!InShapeMode()) return PendingAnswer(this, IID_IVRXShape);
  return Shape()->ExportToVRXShapeImpl(engine, clip, static_cast<ULONG>(flags), reinterpret_cast<BYTE*>(data),
                                       geometry);
}

}  // namespace KOVA
