// The polyline class: identity, interface lookup, copies and the representation switches.
#include "geometry/polycurves/Polyline.h"

#include <new>

#include "geometry/polycurves/EditPolyline.h"

namespace KOVA {

namespace {

// Identifiers that, in shape mode, need the edit representation.
bool SwitchesPolyline(REFIID iid) {
  static const IID* const c_ids[] = {
      &IID_IHitTest,        &IID_IPolyline,        &IID_ICurve,          &IID_ICurve2,
      &IID_ICurve3,         &IID_IConstructCurve,     &IID_IConstructCurve2, &IID_IConstructCurve3, &IID_IPolycurve,
      &IID_IMCollection,    &IID_IMSegmentation,      &IID_IMSegmentation2,  &IID_IMSegmentation3, &IID_IZCollection,
      &IID_IZ,              &IID_IZ2,                 &IID_IVertexAttribute, &IID_IVertexAttribute2, &IID_IPolycurve4,
      &IID_IPolycurve3,     &IID_IPolycurve2,         &IID_IPolyline2,       &IID_IPolyline3,      &IID_IPolyline4,
      &IID_IPolyline5};
  for (const IID* id : c_ids)
    if (IsEqualGUID(iid, *id)) return true;
  return false;
}

}  // namespace

// A new polyline starts in shape mode with an empty shape representation. The mode and the kind of
// object behind m_rep must agree, because the switches test m_mode while the copies ask Shape().
Polyline::Polyline(IUnknown* outer) : PolyBase(outer) {
  m_rep = new ShapePolyline(static_cast<IGeometry5*>(this));
  m_mode = c_ShapeMode;
}

// The copy stays in the source's representation, so copying switches neither object. A null
// Shape() means the edit form is in place, which is why AsEdit() is used there without a test.
Polyline::Polyline(const Polyline& source) : PolyBase(source) {
  if (const ShapePolyBase* s = source.Shape()) {
    m_rep = new ShapePolyline(static_cast<IGeometry5*>(this), *static_cast<const ShapePolyline*>(s));
  } else {
    m_rep = new EditPolyline(static_cast<IGeometry5*>(this), *static_cast<const EditPolyline*>(source.m_rep->AsEdit()));
  }
}

// Duplicates the current representation for this same polyline and leaves m_rep as it is; the
// caller gets the new object.
PolycurveRepresentation* Polyline::CopyRepresentation() {
  if (const ShapePolyBase* s = Shape())
    return new ShapePolyline(static_cast<IGeometry5*>(this), *static_cast<const ShapePolyline*>(s));
  const auto* edit = static_cast<const EditPolyline*>(m_rep->AsEdit());
  auto* copy = new EditPolyline(static_cast<IGeometry5*>(this), *edit);
  // The changed state is carried over explicitly, so the duplicate reports the same as the edit
  // form it was made from.
  copy->put_Changed(edit->get_Changed());
  return copy;
}

HRESULT Polyline::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Polyline;
  return S_OK;
}

HRESULT Polyline::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IKOVAPairFacts) || IsEqualGUID(iid, IID_IKOVAPolycurveImpl))
    g_EnterOwnGeometry(this, OwnClassKind::Polycurve);
  // S_FALSE means that a step did not recognize the identifier. Any other result, failures
  // included, ends the lookup here.
  HRESULT hr = AnswerShared(iid, out,
                            {&IID_IPointCollection, &IID_IPointCollection2, &IID_IPointCollection3,
                             &IID_IPointCollection4},
                            {&IID_ITopologicalOperator, &IID_ITopologicalOperator2, &IID_ITopologicalOperator3,
                             &IID_ITopologicalOperator5});
  if (hr != S_FALSE) return hr;
  hr = vxQueryInterfaces<INetworkShape>(this, iid, out);
  if (hr != S_FALSE) return hr;
  // For example, IID_ICurve is in the list and passes true, while IID_IClone is not and passes
  // false.
  return AnswerFromRepresentation(iid, out, SwitchesPolyline(iid));
}

// Needs shape mode: ShapeKind() is null in edit mode and is dereferenced here. The result is only
// returned, not installed.
PolycurveRepresentation* Polyline::MakeEditForm() {
  return new EditPolyline(static_cast<IGeometry5*>(this), *ShapeKind());
}

HRESULT Polyline::SwitchRepresentation() {
  return SwitchToEdit([](PolyBase* self) { return self->MakeEditForm(); });
}

HRESULT Polyline::SwitchToShapeMode(bool attach, LONG bufferSize, BYTE* buffer, LONG* size) {
  // Already in shape mode, the call succeeds without touching the buffer or writing size.
  if (m_mode == c_ShapeMode) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    return ReplaceEditByShape(new ShapePolyline(static_cast<IGeometry5*>(this)), attach, bufferSize, buffer, size);
  });
}

HRESULT Polyline::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // The copy constructor does the work; if it throws, the caller's pointer is already null.
    Polyline* made = new Polyline(*this);
    *copy = static_cast<IClone*>(made);
    return S_OK;
  });
}

HRESULT Polyline::Assign(IClone* source) { return AssignFrom(source); }

HRESULT Polyline::IsEqual(IClone* other, VARIANT_BOOL* equal) { return IsEqualOfType(other, equal, kovaGeometryPolyline); }

// Splitting a part where its segments do not meet is an edit of the parts; its answer is not
// the caller's concern.
void Polyline::SplitAtDiscontinuousParts() {
  HRESULT hr = S_OK;
  // Without an edit representation nothing is split, and the code in hr is dropped.
  if (EditPolyBase* edit = EditRep(&hr)) edit->SplitAtDiscontinousParts();
}

}  // namespace KOVA
