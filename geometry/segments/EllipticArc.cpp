#include "geometry/segments/EllipticArc.h"

#include <array>
#include <cstddef>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "vexa/clsid.h"

namespace KOVA {

// ---- Construction -------------------------------------------------------------------------

EllipticArc::EllipticArc(IUnknown* outer) : Segment(outer) {}

EllipticArc::EllipticArc(ISpatialReference* sr) : Segment(sr) {}

EllipticArc::EllipticArc(const EllipticArc& other) : Segment(other), m_arc(other.m_arc) {}

EllipticArc::EllipticArc(const WKSPoint& center, double semiMajor, double minorMajorRatio, double fromParameter,
                         double centralParameter, double rotation, ISpatialReference* sr)
    : Segment(sr) {
  m_arc.PutCoordsByAngle(true, center, fromParameter, centralParameter, rotation, semiMajor, minorMajorRatio, true);
}

EllipticArc::~EllipticArc() = default;

EllipticArc& EllipticArc::operator=(const EllipticArc& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_arc = other.m_arc;
  return *this;
}

// ---- COM identity ---------------------------------------------------------------------------

HRESULT EllipticArc::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  static const std::array<InterfaceOffset, 21> table = [this] {
    auto at = [this](IUnknown* part) { return OffsetOf(this, part); };
    const std::ptrdiff_t segment = at(static_cast<ITopologicalSegment2*>(this));
    const std::ptrdiff_t record = at(static_cast<IKOVASegment2*>(this));
    const std::ptrdiff_t curve3 = at(static_cast<ICurve3*>(this));
    return std::array<InterfaceOffset, 21>{{
        {&IID_IGeometry, segment},
        {&IID_ITopologicalSegment2, segment},
        {&IID_ITopologicalSegment, segment},
        {&IID_ISegment, segment},
        {&IID_IKOVASegment, record},
        {&IID_IKOVASegment2, record},
        {&IID_ICurve, curve3},
        {&IID_ICurve2, curve3},
        {&IID_ICurve3, curve3},
        {&IID_IEllipticArc, at(static_cast<IEllipticArc*>(this))},
        {&IID_IConstructEllipticArc, at(static_cast<IConstructEllipticArc*>(this))},
        {&IID_IWin32Shape, at(static_cast<IWin32Shape*>(this))},
        {&IID_IWkbSegment, at(static_cast<IWkbSegment*>(this))},
        {&IID_IProximityOperator, at(static_cast<IProximityOperator*>(this))},
        {&IID_IClone, at(static_cast<IClone*>(this))},
        {&IID_ITransform2D, at(static_cast<ITransform2D*>(this))},
        {&IID_ISegmentZ, at(static_cast<ISegmentZ*>(this))},
        {&IID_ISegmentM, at(static_cast<ISegmentM*>(this))},
        {&IID_ISegmentID, at(static_cast<ISegmentID*>(this))},
        {&IID_IAttributeAwareness, at(static_cast<IAttributeAwareness*>(this))},
        {&IID_IKOVASegmentImpl, at(static_cast<IKOVASegmentImpl*>(this))},
    }};
  }();
  if (FindInterface(this, table, iid, out) == S_OK) return S_OK;
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT EllipticArc::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_EllipticArc;
  return S_OK;
}

HRESULT EllipticArc::QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) {
  if (!from || !to) return E_POINTER;
  *from = m_arc.m_from;
  *to = m_arc.m_to;
  return S_OK;
}

// ---- Geometry type and emptiness ------------------------------------------------------------

HRESULT EllipticArc::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryEllipticArc;
  return S_OK;
}

HRESULT EllipticArc::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = m_arc.IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
  return m_arc.IsEmpty() ? S_OK : S_FALSE;
}

// Every state and cache goes; the stale fields stay, the attribute values go, the awareness
// and the spatial reference stay.
HRESULT EllipticArc::SetEmpty() {
  m_arc.m_flags = EllipticArcFlags::Empty;
  SetAttributesEmpty();
  return S_OK;
}

HRESULT EllipticArc::QueryWKSFromPoint(WKSPoint* from) {
  if (!from) return E_POINTER;
  *from = m_arc.IsEmpty() ? WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN} : m_arc.m_from;
  return S_OK;
}

HRESULT EllipticArc::QueryWKSToPoint(WKSPoint* to) {
  if (!to) return E_POINTER;
  *to = m_arc.IsEmpty() ? WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN} : m_arc.m_to;
  return S_OK;
}

// Longitude normalization of a single curved segment is not offered: a polycurve normalizes
// its parts.
HRESULT EllipticArc::GeoNormalize() { return E_NOTIMPL; }
HRESULT EllipticArc::GeoNormalizeFromLongitude(double) { return E_NOTIMPL; }

}  // namespace KOVA
