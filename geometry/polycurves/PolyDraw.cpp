// The facade's drawing and OpenGL exports: which geometry is drawn (the display extent),
// whether the records are diced, and the arrays handed to 3D display code.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/PolygonDicer.h"
#include "ladex/PolygonDivide.h"
#include "vexa/platform/windows.h"

namespace KOVA {

HRESULT PolyBase::ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer,
                                     short flag, short* allocated) {
  return ExportToWin32ShapeEx(0, transformation, clip, size, buffer, flag, allocated);
}

namespace {

// The shape buffer an edit-mode geometry is drawn from: no Z, M or ID blocks, NaN kept, curve
// records in their current form.
constexpr LONG c_DrawingExportFlags = 0x479;

// A temporary shape representation, released at the end of its scope.
struct HeldShape {
  ShapePolyBase* shape = nullptr;
  ~HeldShape() {
    if (shape) shape->InternalRelease();
  }
};

// An edit-mode or curved geometry writes its shape buffer (densified by angle, NaN kept; the
// facade densifies curves on a copy) into the caller's room or a block of its own, and the
// arrays are moved to the start of it.
HRESULT DenseOpenGLShape(PolyBase& g, LONG* type, LONG* partCount, LONG* pointCount, BYTE** buffer, LONG* size,
                         short* allocated) {
  return vxGuard(&g, IID_IOpenGLShape, [&]() -> HRESULT {
    LONG need = 0;
    HRESULT hr = g.get_KOVAShapeSizeEx2(10, &need);
    if (FAILED(hr)) return hr;
    BYTE* out = *buffer;
    const bool made = !out || *size < need;
    if (made) {
      out = static_cast<BYTE*>(CoTaskMemAlloc(std::max<size_t>(static_cast<size_t>(need), 1)));
      if (!out) return E_OUTOFMEMORY;
    }
    struct Made {
      BYTE* block;
      bool owned;
      ~Made() {
        if (owned) CoTaskMemFree(block);
      }
    } guard{out, made};
    LONG written = need;
    hr = g.ExportToKOVAShapeEx2(11, &written, out);
    if (FAILED(hr)) return hr;
    if (hr != S_OK) return PendingAnswer(&g, IID_IOpenGLShape);  // curve records
    int32_t points = 0;
    std::memcpy(&points, out + 40, 4);
    if (points < 2) return g.Error(VX_E_DEGENERATE, c_msgNoDirection, 0, IID_IOpenGLShape);
    HeldShape temporary;
    temporary.shape = g.IsPolygonKind() ? static_cast<ShapePolyBase*>(new ShapePolygon(nullptr))
                                      : static_cast<ShapePolyBase*>(new ShapePolyline(nullptr));
    hr = temporary.shape->ImportFromKOVAShapeEx(0, &written, out);
    if (FAILED(hr)) return hr;
    LONG t = 0, parts = 0, count = 0, bytes = 0;
    BYTE* data = nullptr;
    temporary.shape->ExportToOpenGLShape(&t, &parts, &count, &data, &bytes);
    temporary.shape->CopyOpenGLShape(out);
    guard.owned = false;
    *buffer = out;
    *allocated = made ? TRUE : FALSE;
    *type = t;
    *partCount = parts;
    *pointCount = count;
    *size = bytes;
    return S_OK;
  });
}

}  // namespace

HRESULT PolyBase::ExportToWin32ShapeEx(short restart, ITransformation* transformation, IGeometry* clip, LONG* size,
                                       BYTE** buffer, short orient, short* dice) {
  if (!size || !buffer) return E_POINTER;
  const bool diceAsked = dice && *dice != 0;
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
    ~Held() {
      if (g) g->Release();
    }
  } held{g};
  const bool polygon = g->IsPolygonKind();
  if (restart) {
    // Only a polyline whose parts are all open has nothing to restart.
    VARIANT_BOOL open = VARIANT_FALSE;
    if (polygon || g->get_IsOpen(&open) != S_OK) {
      return vxGuard(this, IID_IWin32Shape2, [&]() -> HRESULT {
        // The restart changes where parts start: it runs on a copy, never on this geometry.
        PolyBase* work = g;
        if (g == this) {
          work = NewEmptyOfKind();
          held.g->Release();
          held.g = work;
          HRESULT hr = work->Assign(static_cast<IClone*>(this));
          if (FAILED(hr)) return hr;
        }
        HRESULT hr = work->SwitchRepresentation();
        if (FAILED(hr)) return hr;
        work->m_rep->AsEdit()->SmoothFromToTangents();
        return work->ExportToWin32ShapeEx(0, transformation, nullptr, size, buffer, orient, dice);
      });
    }
  }
  if (orient && polygon) {
    VARIANT_BOOL curved = VARIANT_FALSE;
    if (g->HasNonLinearSegments(&curved) == S_OK) {
      HRESULT hr = vxGuard(this, IID_IWin32Shape2, [&]() -> HRESULT {
        // Reoriented rings are a private copy's.
        if (g == this) {
          PolyBase* copy = NewEmptyOfKind();
          held.g->Release();
          held.g = g = copy;
          HRESULT assigned = copy->Assign(static_cast<IClone*>(this));
          if (FAILED(assigned)) return assigned;
        }
        // Rings are parts: a copy that cannot switch is not drawn unoriented.
        HRESULT switched = g->SwitchRepresentation();
        if (FAILED(switched)) return switched;
        static_cast<Polygon*>(g)->OrientWin32Compatible();
        return S_OK;
      });
      if (FAILED(hr)) return hr;
    }
  }
  BYTE* callers = *buffer;
  LONG used = 0;
  HeldShape temporary;
  ShapePolyBase* shape = g->Shape();
  HRESULT hr = S_OK;
  if (!shape) {
    // An edit-mode geometry is drawn through the shape buffer of its parts, in the room at the
    // end of the caller's buffer when it fits there, else in a block of its own.
    hr = vxGuard(this, IID_IWin32Shape2, [&]() -> HRESULT {
      EditPolyBase* edit = g->m_rep->AsEdit();
      if (!edit) return E_UNEXPECTED;
      LONG need = 0;
      HRESULT step = edit->get_KOVAShapeSizeEx2(c_DrawingExportFlags, &need);
      if (FAILED(step)) return step;
      std::vector<BYTE> own;
      BYTE* at = nullptr;
      if (callers && need <= *size) {
        at = callers + (*size - need);
      } else {
        own.resize(static_cast<size_t>(need));
        at = own.data();
      }
      const bool faked = g->FakeEnvelope();
      LONG written = need;
      step = edit->ExportToKOVAShapeEx2(c_DrawingExportFlags, &written, at);
      if (faked) g->InvalEnvelope();
      if (FAILED(step)) return step;
      temporary.shape = polygon ? static_cast<ShapePolyBase*>(new ShapePolygon(nullptr))
                                : static_cast<ShapePolyBase*>(new ShapePolyline(nullptr));
      ComPtr<ISpatialReference> sr;
      get_SpatialReference(sr.Address());
      temporary.shape->putref_SpatialReference(sr.Get());
      step = temporary.shape->ImportFromKOVAShapeEx(0, &written, at);
      if (FAILED(step) && step != VX_E_ONE_POINT) return step;
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    shape = temporary.shape;
  }
  const bool curves = shape->m_curveCount > 0;
  hr = shape->ExportToWin32ShapeEx(false, transformation, nullptr, size, buffer, 0, nullptr, &used);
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
  if (!shape) return DenseOpenGLShape(*this, type, partCount, pointCount, buffer, size, allocated);
  // Curves are handed out densified. Measuring a curved buffer densely switches it to edit mode:
  // a copy is measured, so that asking never changes the geometry's form.
  if (shape->m_curveCount > 0) {
    ComPtr<IClone> copy;
    HRESULT hr = Clone(copy.Address());
    if (FAILED(hr)) return hr;
    return DenseOpenGLShape(*static_cast<PolyBase*>(copy.Get()), type, partCount, pointCount, buffer, size, allocated);
  }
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
