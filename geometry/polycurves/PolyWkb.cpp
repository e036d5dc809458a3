// The facade's well-known binary. The shape representation writes and reads it without part
// objects and without switching, unless a polygon's ring order needs containment tests; the
// edit representation writes from its parts. Curves are written from a densified copy, so that
// a circle stays a ring of many vertices.
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

template <class ShapeCall, class EditCall>
HRESULT PolyBase::OnWkbForm(ShapeCall&& shape, EditCall&& edit) {
  ShapePolyBase* s = this->Shape();
  const bool curves = s ? s->m_curveCount > 0 : HasNonLinearSegments(nullptr) == S_OK;
  if (curves) {
    return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
      ComPtr<IClone> copy;
      HRESULT hr = Clone(copy.Address());
      if (FAILED(hr)) return hr;
      PolyBase* clone = static_cast<PolyBase*>(static_cast<IClone*>(copy.Get()));
      EditPolyBase* e = clone->EditRep(&hr);
      if (!e) return hr;
      // Densifying clears the known-simple state, as new vertices may cross; within the
      // deviation they do not, and the copy is written as this geometry's form.
      VARIANT_BOOL known = VARIANT_FALSE;
      const bool simple = get_IsKnownSimple(&known) == S_OK;
      const uint16_t ordered = e->m_flags & EditPolyBase::c_RingOrderValid;
      hr = e->Densify(-1, -1);
      if (FAILED(hr)) return hr;
      // The ring order holds for the densified rings as well: the copy is written in it.
      if (simple) e->m_flags |= EditPolyBase::c_KnownSimple | ordered;
      return edit(e);
    });
  }
  if (s) {
    HRESULT hr = shape(s);
    if (hr != S_FALSE) return hr;
  }
  return OnEdit(edit);
}

HRESULT PolyBase::get_WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  return OnWkbForm([&](ShapePolyBase* s) { return s->WkbSize(size); },
                   [&](EditPolyBase* e) { return e->get_WkbSize(size); });
}

// A polygon known simple of several rings has them put in canonical order in itself before its
// form is planned, so that its parts and the bytes written agree. The shape representation
// orders a straight buffer itself where no containment test is needed; every other case is
// the edit representation's.
HRESULT PolyBase::OrderRingsForWkb() {
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (!IsPolygonKind() || PartCount() < 2 || get_IsKnownSimple(&simple) != S_OK) return S_OK;
  return OnEdit([](EditPolyBase* e) -> HRESULT {
    if (static_cast<EditPolygon*>(e)->UpdateRingOrdering()) return S_OK;
    return e->Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  });
}

// *size on entry is the room at buffer.
HRESULT PolyBase::ExportToWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (StraightShape()) {
    bool moved = false;
    HRESULT hr = Shape()->ExportWkb(size, buffer, &moved);
    if (moved) Invalidate();  // part indexes moved
    if (hr != S_FALSE) return hr;
  }
  if (HRESULT hr = OrderRingsForWkb(); FAILED(hr)) return hr;
  return OnWkbForm(
      [&](ShapePolyBase* s) {
        bool moved = false;
        return s->ExportWkb(size, buffer, &moved);
      },
      [&](EditPolyBase* e) { return e->ExportToWkb(size, buffer); });
}

// *size on entry is the length of the bytes at buffer; a refused form changes nothing.
HRESULT PolyBase::ImportFromWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  HRESULT hr = E_FAIL;
  if (ShapePolyBase* s = Shape()) {
    LONG awareness = 0;
    s->get_AttributeAwareness(&awareness);
    hr = s->ImportWkb(awareness, size, buffer);
  } else {
    hr = m_rep->AsEdit()->ImportFromWkb(size, buffer);
  }
  if (SUCCEEDED(hr)) Invalidate();
  return hr;
}

}  // namespace KOVA
