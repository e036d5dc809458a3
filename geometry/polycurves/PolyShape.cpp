// The facade's shape-buffer entry points: sizes, exports, offsets and the two classes' imports.
// The representation in place answers; a dense export of curves is written from a densified
// copy, so the geometry keeps its curves.
#include <cstring>

#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

namespace {

// The dense export flag that densifies by angle (else by distance).
constexpr LONG c_denseByAngle = 2;

// Densifying curves is the edit representation's work: a shape-mode geometry with curve
// records cannot write a dense buffer itself.
bool NeedsDensifying(const PolyBase& poly, LONG flags) {
  const ShapePolyBase* shape = poly.Shape();
  return (flags & Shape::c_DenseExportMask) && shape && shape->m_curveCount > 0;
}

// Shape mode imports into the shape representation. Edit mode reads the buffer into a
// temporary shape representation of the kind and rebuilds the parts from it; a refused buffer
// leaves the parts as they were, as in shape mode. A one-point buffer is taken.
template <class ShapeKind>
HRESULT ImportInto(PolyBase& poly, LONG flags, LONG* size, BYTE* buffer) {
  poly.Invalidate();
  if (ShapePolyBase* shape = poly.Shape()) return shape->ImportFromKOVAShapeEx(flags, size, buffer);
  EditPolyBase* edit = poly.m_rep->AsEdit();
  return vxGuard(&poly, IID_IKOVAShape2, [&]() -> HRESULT {
    ComPtr<ISpatialReference> sr;
    edit->get_SpatialReference(sr.Address());
    ShapeKind* temporary = new ShapeKind(nullptr);
    struct Release {
      ShapeKind* s;
      ~Release() { s->InternalRelease(); }
    } release{temporary};
    temporary->putref_SpatialReference(sr.Get());
    HRESULT hr = temporary->ImportFromKOVAShapeEx(flags, size, buffer);
    if (FAILED(hr) && hr != VX_E_ONE_POINT) return hr;
    // A failed import keeps its own record; the rebuild's stands only when it alone failed.
    ErrorRecordScope scope;
    HRESULT built = edit->_Assign(*temporary);
    if (FAILED(hr)) return hr;
    return scope.Finish(FAILED(built) ? built : hr);
  });
}

}  // namespace

HRESULT PolyBase::QueryKOVAShapeType(LONG* type, LONG* modifiers) { return m_rep->QueryKOVAShapeType(type, modifiers); }

HRESULT PolyBase::GetModifierOffset(LONG modifier, LONG* offset) { return m_rep->GetModifierOffset(modifier, offset); }

HRESULT PolyBase::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  // Each representation's estimate names its own interface: the buffer's in shape mode, the
  // export's in edit mode.
  if (!Shape::ValidExportFlags(flags))
    return Error(E_INVALIDARG, c_msgExportFlags, 0, InShapeMode() ? IID_IKOVAShape : IID_IKOVAShape2);
  if (NeedsDensifying(*this, flags)) {
    HRESULT hr = SwitchRepresentation();
    if (FAILED(hr)) return hr;
  }
  return m_rep->get_KOVAShapeSizeEx2(flags, size);
}

// *size on entry is the room at buffer.
HRESULT PolyBase::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  if ((flags & Shape::c_DenseExportMask) && HasNonLinearSegments(nullptr) == S_OK)
    return ExportDensified(flags, size, buffer);
  return m_rep->ExportToKOVAShapeEx2(flags, size, buffer);
}

// A clone is densified and written; its block offsets become this geometry's.
HRESULT PolyBase::ExportDensified(LONG flags, LONG* size, BYTE* buffer) {
  return vxGuard(this, IID_IKOVAShape2, [&]() -> HRESULT {
    ComPtr<IClone> copy;
    HRESULT hr = Clone(copy.Address());
    if (FAILED(hr)) return hr;
    PolyBase* clone = static_cast<PolyBase*>(static_cast<IClone*>(copy.Get()));
    EditPolyBase* edit = clone->EditRep(&hr);
    if (!edit) return hr;
    hr = (flags & c_denseByAngle) ? edit->DensifyByAngle(0, -1) : edit->Densify(0, -1);
    if (FAILED(hr)) return hr;
    hr = clone->m_rep->ExportToKOVAShapeEx2(flags & ~Shape::c_DenseExportMask, size, buffer);
    std::memcpy(m_rep->m_attributeOffsets, clone->m_rep->m_attributeOffsets, sizeof m_rep->m_attributeOffsets);
    return hr;
  });
}

LONG* PolyBase::GetAttributeOffsets(LONG& count) {
  count = sizeof m_rep->m_attributeOffsets;
  return m_rep->m_attributeOffsets;
}

HRESULT PolyBase::NonTrustedAttachToKOVAShape(LONG* size, BYTE* buffer) {
  return static_cast<IKOVAShape2*>(this)->ImportFromKOVAShapeEx(kovaShapeImportNonTrusted | kovaShapeImportAttach,
                                                                size, buffer);
}

HRESULT Polygon::ImportFromKOVAShapeEx(LONG flags, LONG* size, BYTE* buffer) {
  return ImportInto<ShapePolygon>(*this, flags, size, buffer);
}

HRESULT Polyline::ImportFromKOVAShapeEx(LONG flags, LONG* size, BYTE* buffer) {
  return ImportInto<ShapePolyline>(*this, flags, size, buffer);
}

}  // namespace KOVA
