// The polyline class: identity, interface lookup, copies and the representation switches.
#include "geometry/polycurves/Polyline.h"

#include <new>

namespace KOVA {

namespace {

// Identifiers that, in shape mode, need the edit representation.
bool SwitchesPolyline(REFIID iid) {
  static const IID* const c_ids[] = {
      &IID_IHitTest,        &IID_IAttributeAwareness, &IID_IPolyline,        &IID_ICurve,          &IID_ICurve2,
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

Polyline::Polyline(IUnknown* outer) : PolyBase(outer) {
  m_rep = new ShapePolyline(static_cast<IGeometry5*>(this));
  m_mode = c_ShapeMode;
}

Polyline::Polyline(const Polyline& source) : PolyBase(source) {
  if (const ShapePolyBase* s = source.Shape()) {
    m_rep = new ShapePolyline(static_cast<IGeometry5*>(this), *static_cast<const ShapePolyline*>(s));
  } else {
    // An edit-mode source cannot exist before the edit representation does.
    throw std::bad_alloc();
  }
}

HRESULT Polyline::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Polyline;
  return S_OK;
}

HRESULT Polyline::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (AnswerGeometryFamily(static_cast<IGeometry5*>(this), iid, out) == S_OK) return S_OK;
  if (IsEqualGUID(iid, IID_IKOVAShape) || IsEqualGUID(iid, IID_IKOVAShape2)) {
    *out = static_cast<IKOVAShape2*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT hr = vxQueryInterfaces<IVRXShape>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IWin32Shape) || IsEqualGUID(iid, IID_IWin32Shape2)) {
    *out = static_cast<IWin32Shape2*>(this);
    AddRef();
    return S_OK;
  }
  hr = vxQueryInterfaces<IClone, ITransform2D, IRelationalOperator, IRelationalOperator3D, ISegmentCollection,
                         IGeometryCollection>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IPointCollection) || IsEqualGUID(iid, IID_IPointCollection2) ||
      IsEqualGUID(iid, IID_IPointCollection3) || IsEqualGUID(iid, IID_IPointCollection4)) {
    *out = static_cast<IPointCollection4*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_ITopologicalOperator) || IsEqualGUID(iid, IID_ITopologicalOperator2) ||
      IsEqualGUID(iid, IID_ITopologicalOperator3) || IsEqualGUID(iid, IID_ITopologicalOperator5)) {
    *out = static_cast<ITopologicalOperator5*>(this);
    AddRef();
    return S_OK;
  }
  hr = vxQueryInterfaces<IMAware, IZAware, IPointIDAware>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_ISpatialIndex) || IsEqualGUID(iid, IID_ISpatialIndex2)) {
    *out = static_cast<ISpatialIndex2*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_IPersistStream) || IsEqualGUID(iid, IID_IPersist)) {
    *out = static_cast<IPersistStream*>(this);
    AddRef();
    return S_OK;
  }
  hr = vxQueryInterfaces<IProximityOperator, IProximityOperator3D, IPolycurve3D, IWkb, IOpenGLShape, IMSnap,
                         ITransform3D, IXMLSerialize, IXMLVersionSupport, INetworkShape, ICurve3D>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IClassID) || IsEqualGUID(iid, IID_IUnknown)) return Unknown::InternalQueryInterface(iid, out);
  if (m_mode == c_ShapeMode) {
    if (!SwitchesPolyline(iid)) return Unknown::InternalQueryInterface(iid, out);
    SwitchRepresentation();
  }
  if (m_mode == c_EditMode) {
    hr = m_rep->InternalQueryInterface(iid, out);
    if (SUCCEEDED(hr)) return hr;
  }
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT Polyline::SwitchRepresentation() {
  if (m_mode == c_EditMode) return S_OK;
  return PendingAnswer(this, IID_IGeometry);  // the edit representation comes later
}

HRESULT Polyline::SwitchToShapeMode(bool attach, LONG bufferSize, BYTE* buffer, LONG* size) {
  if (m_mode == c_ShapeMode) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    return ReplaceEditByShape(new ShapePolyline(static_cast<IGeometry5*>(this)), attach, bufferSize, buffer, size);
  });
}

HRESULT Polyline::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    Polyline* made = new Polyline(*this);
    *copy = static_cast<IClone*>(made);
    return S_OK;
  });
}

HRESULT Polyline::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

HRESULT Polyline::Assign(IClone* source) { return AssignFrom(source); }

HRESULT Polyline::IsEqual(IClone* other, VARIANT_BOOL* equal) { return IsEqualOfType(other, equal, kovaGeometryPolyline); }

// Splitting a part where its segments do not meet is an edit of the parts; its answer is not
// the caller's concern.
void Polyline::SplitAtDiscontinuousParts() { SwitchRepresentation(); }

}  // namespace KOVA
