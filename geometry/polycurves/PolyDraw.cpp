// The facade's drawing and OpenGL exports: which geometry is drawn (the display extent),
// whether the records are diced, and the arrays handed to 3D display code.
#include <algorithm>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolygonDicer.h"
#include "ladex/PolygonDivide.h"
#include "vexa/platform/windows.h"

namespace KOVA {

HRESULT PolyBase::ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer,
                                     short flag, short* allocated) {
  return ExportToWin32ShapeEx(0, transformation, clip, size, buffer, flag, allocated);
}

HRESULT PolyBase::ExportToWin32ShapeEx(short restart, ITransformation* transformation, IGeometry* clip, LONG* size,
                                       BYTE** buffer, short orient, short* dice) {
  if (!size || !buffer) return E_POINTER;
  const bool diceAsked = dice && *dice != 0;
  // An edit-mode geometry is drawn through a flattened shape buffer.
  if (!Shape()) return PendingAnswer(this, IID_IWin32Shape2);
  HRESULT clipped = S_OK;
  PolyBase* g = ClipToDisplayExtent(clip, &clipped);
  if (!g) {
    if (FAILED(clipped)) return clipped;
    *size = 0;
    if (dice) *dice = 0;
    return S_OK;
  }
  struct Held {
    PolyBase* g;
    ~Held() { g->Release(); }
  } held{g};
  ShapePolyBase* shape = g->Shape();
  if (!shape) return PendingAnswer(this, IID_IWin32Shape2);
  kovaGeometryType type = kovaGeometryNull;
  shape->get_GeometryType(&type);
  const bool polygon = type == kovaGeometryPolygon;
  const bool curves = shape->m_curveCount > 0;
  if (restart) {
    // Only a polyline whose parts are all open has nothing to restart.
    VARIANT_BOOL open = VARIANT_FALSE;
    if (polygon || shape->get_IsOpen(&open) != S_OK) return PendingAnswer(this, IID_IWin32Shape2);
  }
  if (orient && polygon && curves) return PendingAnswer(this, IID_IWin32Shape2);
  BYTE* callers = *buffer;
  LONG used = 0;
  HRESULT hr = shape->ExportToWin32ShapeEx(false, transformation, nullptr, size, buffer, 0, nullptr, &used);
  if (FAILED(hr)) return hr;
  ThreadGlobals* globals = GetGlobals();
  const LONGLONG limit = 8 * static_cast<LONGLONG>(globals->noDiceLimit);
  if (!diceAsked || !globals->dicingEnabled || curves || !polygon || static_cast<LONGLONG>(*size) <= limit) {
    if (dice) *dice = 0;
    return S_OK;
  }
  BYTE* before = *buffer;
  int32_t result = -1;
  LONG diced = *size;
  if (!globals->diceWithTrapezoids) {
    int32_t divided = 0;
    result = Ladex::PolygonDivide(globals->noDiceLimit, buffer, used, *size, &divided);
    if (result >= 0) diced = divided;
  }
  if (result < 0) {
    PolygonDicer dicer;
    result = dicer.Dice(buffer, used, *size, &diced);
  }
  *size = diced;
  // A buffer the export made and the dicer replaced is the library's to free.
  if (*buffer != before && before != callers) CoTaskMemFree(before);
  if (result == -1) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IWin32Shape2);
  return S_OK;
}

HRESULT PolyBase::get_OpenGLShapeSize(LONG* size) { return get_KOVAShapeSizeEx2(10, size); }

HRESULT PolyBase::ExportToOpenGLShape(LONG* type, LONG* partCount, LONG* pointCount, BYTE** buffer, LONG* size,
                                      short* allocated) {
  if (!type || !partCount || !pointCount || !buffer || !size || !allocated) return E_POINTER;
  ShapePolyBase* shape = Shape();
  // Curves are handed out densified, which the edit representation does.
  if (!shape || shape->m_curveCount > 0) return PendingAnswer(this, IID_IOpenGLShape);
  return vxGuard(this, IID_IOpenGLShape, [&]() -> HRESULT {
    LONG t = 0, parts = 0, points = 0, bytes = 0;
    BYTE* data = nullptr;
    if (shape->ExportToOpenGLShape(&t, &parts, &points, &data, &bytes)) {
      *buffer = data;
      *allocated = FALSE;
    } else {
      // The arrays are not contiguous in the block: copied into the caller's room or a new one.
      BYTE* out = *buffer;
      bool made = false;
      if (*size < bytes || !out) {
        out = static_cast<BYTE*>(CoTaskMemAlloc(std::max<size_t>(static_cast<size_t>(bytes), 1)));
        if (!out) return E_OUTOFMEMORY;
        made = true;
      }
      shape->CopyOpenGLShape(out);
      *buffer = out;
      *allocated = made ? TRUE : FALSE;
    }
    *type = t;
    *partCount = parts;
    *pointCount = points;
    *size = bytes;
    return S_OK;
  });
}

}  // namespace KOVA
