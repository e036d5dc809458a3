// The facade's shape-buffer entry points: sizes, exports, offsets and the two classes' imports.
// The representation in place answers; a dense export of curves needs the edit representation.
#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

namespace {

// Densifying curves is the edit representation's work: a shape-mode geometry with curve
// records cannot write a dense buffer itself.
bool NeedsDensifying(const PolyBase& poly, LONG flags) {
  const ShapePolyBase* shape = poly.Shape();
  return (flags & Shape::c_DenseExportMask) && shape && shape->m_curveCount > 0;
}

// Shape mode imports into the shape representation; an edit-mode geometry cannot exist yet.
HRESULT ImportInto(PolyBase& poly, LONG flags, LONG* size, BYTE* buffer) {
  poly.Invalidate();
  ShapePolyBase* shape = poly.Shape();
  if (!shape) return PendingAnswer(&poly, IID_IKOVAShape2);
  return shape->ImportFromKOVAShapeEx(flags, size, buffer);
}

}  // namespace

HRESULT PolyBase::QueryKOVAShapeType(LONG* type, LONG* modifiers) { return m_rep->QueryKOVAShapeType(type, modifiers); }

HRESULT PolyBase::GetModifierOffset(LONG modifier, LONG* offset) { return m_rep->GetModifierOffset(modifier, offset); }

HRESULT PolyBase::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape);
  if (NeedsDensifying(*this, flags)) return PendingAnswer(this, IID_IKOVAShape);
  return m_rep->get_KOVAShapeSizeEx2(flags, size);
}

// *size on entry is the room at buffer.
HRESULT PolyBase::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  if (NeedsDensifying(*this, flags)) return PendingAnswer(this, IID_IKOVAShape2);
  return m_rep->ExportToKOVAShapeEx2(flags, size, buffer);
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
  return ImportInto(*this, flags, size, buffer);
}

HRESULT Polyline::ImportFromKOVAShapeEx(LONG flags, LONG* size, BYTE* buffer) {
  return ImportInto(*this, flags, size, buffer);
}

}  // namespace KOVA
