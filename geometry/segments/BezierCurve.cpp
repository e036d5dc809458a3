#include "geometry/segments/BezierCurve.h"

#include <array>
#include <cstddef>

#include "vexa/clsid.h"

namespace KOVA {

// ---- Construction -------------------------------------------------------------------------

BezierCurve::BezierCurve(IUnknown* outer) : Segment(outer) {}

BezierCurve::BezierCurve(ISpatialReference* sr) : Segment(sr) {}

BezierCurve::BezierCurve(const BezierCurveImpl& value, ISpatialReference* sr) : Segment(sr), m_curve(value) {}

BezierCurve::BezierCurve(LONG, const WKSPoint* controlPoints, ISpatialReference* sr) : Segment(sr) {
  m_curve.PutCoords(4, controlPoints);
}

BezierCurve::BezierCurve(const BezierCurve& other) : Segment(other), m_curve(other.m_curve) {}

BezierCurve::~BezierCurve() = default;

BezierCurve& BezierCurve::operator=(const BezierCurve& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_curve = other.m_curve;
  return *this;
}

// ---- COM identity ---------------------------------------------------------------------------

HRESULT BezierCurve::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  static const std::array<InterfaceOffset, 23> table = [this] {
    auto at = [this](IUnknown* part) { return OffsetOf(this, part); };
    const std::ptrdiff_t segment = at(static_cast<ITopologicalSegment2*>(this));
    const std::ptrdiff_t record = at(static_cast<IKOVASegment2*>(this));
    const std::ptrdiff_t bezier = at(static_cast<IBezierCurve2*>(this));
    const std::ptrdiff_t curve3 = at(static_cast<ICurve3*>(this));
    return std::array<InterfaceOffset, 23>{{
        {&IID_IGeometry, segment},
        {&IID_ITopologicalSegment2, segment},
        {&IID_ITopologicalSegment, segment},
        {&IID_IKOVASegment, record},
        {&IID_IKOVASegment2, record},
        {&IID_IWin32Shape, at(static_cast<IWin32Shape*>(this))},
        {&IID_IBezierCurve, bezier},
        {&IID_IBezierCurve2, bezier},
        {&IID_ICurve, curve3},
        {&IID_ICurve2, curve3},
        {&IID_ICurve3, curve3},
        {&IID_ISegment, segment},
        {&IID_ITransform2D, at(static_cast<ITransform2D*>(this))},
        {&IID_IConstructBezierCurve, at(static_cast<IConstructBezierCurve*>(this))},
        {&IID_IProximityOperator, at(static_cast<IProximityOperator*>(this))},
        {&IID_IClone, at(static_cast<IClone*>(this))},
        {&IID_ISegmentM, at(static_cast<ISegmentM*>(this))},
        {&IID_ISegmentZ, at(static_cast<ISegmentZ*>(this))},
        {&IID_ISegmentID, at(static_cast<ISegmentID*>(this))},
        {&IID_IAttributeAwareness, at(static_cast<IAttributeAwareness*>(this))},
        {&IID_IWkbSegment, at(static_cast<IWkbSegment*>(this))},
        {&IID_IBezierCurveGEN, at(static_cast<IBezierCurveGEN*>(this))},
        {&IID_IKOVASegmentImpl, at(static_cast<IKOVASegmentImpl*>(this))},
    }};
  }();
  if (FindInterface(this, table, iid, out) == S_OK) return S_OK;
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT BezierCurve::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_BezierCurve;
  return S_OK;
}

HRESULT BezierCurve::QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) {
  if (!from || !to) return E_POINTER;
  *from = m_curve.m_controlPoints[0];
  *to = m_curve.m_controlPoints[3];
  return S_OK;
}

// ---- Emptiness and degree -------------------------------------------------------------------

HRESULT BezierCurve::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryBezier3Curve;
  return S_OK;
}

HRESULT BezierCurve::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = m_curve.IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
  return m_curve.IsEmpty() ? S_OK : S_FALSE;
}

// The control points keep their (now meaningless) values; the attribute values go, the
// awareness and the spatial reference stay.
HRESULT BezierCurve::SetEmpty() {
  m_curve.m_flags = BezierCurveImpl::FlagEmpty;
  SetAttributesEmpty();
  return S_OK;
}

HRESULT BezierCurve::get_Degree(LONG* degree) {
  if (!degree) return E_POINTER;
  *degree = 3;
  return S_OK;
}

HRESULT BezierCurve::QueryWKSFromPoint(WKSPoint* from) {
  if (!from) return E_POINTER;
  *from = m_curve.m_controlPoints[0];
  return S_OK;
}

HRESULT BezierCurve::QueryWKSToPoint(WKSPoint* to) {
  if (!to) return E_POINTER;
  *to = m_curve.m_controlPoints[3];
  return S_OK;
}

}  // namespace KOVA
