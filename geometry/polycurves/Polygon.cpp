// The polygon class: identity, interface lookup, copies and the representation switches.
#include "geometry/polycurves/Polygon.h"

#include <new>

namespace KOVA {

namespace {

// Identifiers that, in shape mode, need the edit representation.
bool SwitchesPolygon(REFIID iid) {
  static const IID* const c_ids[] = {
      &IID_IHitTest,     &IID_IAttributeAwareness, &IID_IPolygon,      &IID_IPolygon2,    &IID_IPolygon3,
      &IID_IPolygon4,    &IID_ICurve,              &IID_IConstructCurve, &IID_IConstructCurve2, &IID_IPolycurve,
      &IID_IPolycurve2,  &IID_IPolycurve3,         &IID_IPolycurve4,   &IID_IArea,        &IID_IMCollection,
      &IID_IMSegmentation, &IID_IZCollection,      &IID_IZ,            &IID_IZ2,          &IID_IVertexAttribute,
      &IID_IVertexAttribute2};
  for (const IID* id : c_ids)
    if (IsEqualGUID(iid, *id)) return true;
  return false;
}

}  // namespace

Polygon::Polygon(IUnknown* outer) : PolyBase(outer) {
  m_rep = new ShapePolygon(static_cast<IGeometry5*>(this));
  m_mode = c_ShapeMode;
}

Polygon::Polygon(const Polygon& source) : PolyBase(source) {
  if (const ShapePolyBase* s = source.Shape()) {
    m_rep = new ShapePolygon(static_cast<IGeometry5*>(this), *static_cast<const ShapePolygon*>(s));
  } else {
    // An edit-mode source cannot exist before the edit representation does.
    throw std::bad_alloc();
  }
}

HRESULT Polygon::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Polygon;
  return S_OK;
}

HRESULT Polygon::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (AnswerGeometryFamily(static_cast<IGeometry5*>(this), iid, out) == S_OK) return S_OK;
  HRESULT hr = vxQueryInterfaces<IVRXShape>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IWin32Shape) || IsEqualGUID(iid, IID_IWin32Shape2)) {
    *out = static_cast<IWin32Shape2*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_IKOVAShape) || IsEqualGUID(iid, IID_IKOVAShape2)) {
    *out = static_cast<IKOVAShape2*>(this);
    AddRef();
    return S_OK;
  }
  hr = vxQueryInterfaces<ITransform2D, IClone, IRelationalOperator, IRelationalOperator3D, ISegmentCollection,
                         IGeometryCollection>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IPointCollection) || IsEqualGUID(iid, IID_IPointCollection4)) {
    *out = static_cast<IPointCollection4*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_ITopologicalOperator) || IsEqualGUID(iid, IID_ITopologicalOperator2) ||
      IsEqualGUID(iid, IID_ITopologicalOperator3) || IsEqualGUID(iid, IID_ITopologicalOperator4)) {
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
  hr = vxQueryInterfaces<IProximityOperator, IProximityOperator3D, IWkb, IOpenGLShape, IMSnap, ITransform3D,
                         ITriangulatedShape, IXMLSerialize, IXMLVersionSupport, IPolygon5, ICurve3D>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IClassID) || IsEqualGUID(iid, IID_IUnknown)) return Unknown::InternalQueryInterface(iid, out);
  hr = vxQueryInterfaces<IPolycurve3D, IArea3D>(this, iid, out);
  if (hr != S_FALSE) return hr;
  if (m_mode == c_ShapeMode && SwitchesPolygon(iid)) SwitchRepresentation();
  if (m_mode == c_EditMode) {
    hr = m_rep->InternalQueryInterface(iid, out);
    if (SUCCEEDED(hr)) return hr;
  }
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT Polygon::SwitchRepresentation() {
  if (m_mode == c_EditMode) return S_OK;
  return PendingAnswer(this, IID_IGeometry);  // the edit representation comes later
}

HRESULT Polygon::SwitchToShapeMode(bool, LONG, BYTE*, LONG*) {
  if (m_mode == c_ShapeMode) return S_OK;
  return PendingAnswer(this, IID_IGeometry);
}

HRESULT Polygon::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    Polygon* made = new Polygon(*this);
    *copy = static_cast<IClone*>(made);
    return S_OK;
  });
}

HRESULT Polygon::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

}  // namespace KOVA
