#include "geometry/segments/Arc.h"

#include <array>
#include <cstddef>

#include "vexa/clsid.h"

namespace KOVA {

// ---- Construction -------------------------------------------------------------------------

Arc::Arc(IUnknown* outer) : Segment(outer) {}

Arc::Arc(ISpatialReference* sr) : Segment(sr) {}

Arc::Arc(const Arc& other) : Segment(other), m_arc(other.m_arc) {}

Arc::Arc(const ArcImpl& value, ISpatialReference* sr) : Segment(sr), m_arc(value) {}

Arc::Arc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, ISpatialReference* sr)
    : Segment(sr), m_arc(center, from, to, ccw, false) {}

Arc::Arc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, ISegment* source,
         ISpatialReference* sr)
    : Arc(center, from, to, ccw, sr) {
  if (source) InterpolateAttributesBetweenSegments(source, source);
}

Arc::Arc(const WKSPoint& center, double radius, double fromAngle, double centralAngle, ISpatialReference* sr)
    : Segment(sr), m_arc(center, radius, fromAngle, centralAngle) {}

Arc::~Arc() = default;

Arc& Arc::operator=(const Arc& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_arc = other.m_arc;
  return *this;
}

// ---- COM identity ---------------------------------------------------------------------------

HRESULT Arc::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  struct Entry {
    const IID* iid;
    std::ptrdiff_t offset;  // of the sub-object handed out, from the arc
  };
  // Every arc has its sub-objects at the same offsets: the table is made once.
  static const std::array<Entry, 22> table = [this] {
    const char* base = reinterpret_cast<const char*>(this);
    auto at = [base](IUnknown* part) { return reinterpret_cast<const char*>(part) - base; };
    const std::ptrdiff_t segment = at(static_cast<ITopologicalSegment2*>(this));
    const std::ptrdiff_t record = at(static_cast<IKOVASegment2*>(this));
    const std::ptrdiff_t curve3 = at(static_cast<ICurve3*>(this));
    const std::ptrdiff_t construct = at(static_cast<IConstructCircularArc2*>(this));
    return std::array<Entry, 22>{{
        {&IID_IGeometry, segment},
        {&IID_IKOVASegment, record},
        {&IID_IKOVASegment2, record},
        {&IID_ITopologicalSegment2, segment},
        {&IID_ITopologicalSegment, segment},
        {&IID_IWin32Shape, at(static_cast<IWin32Shape*>(this))},
        {&IID_ICircularArc, at(static_cast<ICircularArc*>(this))},
        {&IID_ICurve, curve3},
        {&IID_ICurve2, curve3},
        {&IID_ICurve3, curve3},
        {&IID_ISegment, segment},
        {&IID_IAttributeAwareness, at(static_cast<IAttributeAwareness*>(this))},
        {&IID_ITransform2D, at(static_cast<ITransform2D*>(this))},
        {&IID_IConstructCircularArc, construct},
        {&IID_IConstructCircularArc2, construct},
        {&IID_IProximityOperator, at(static_cast<IProximityOperator*>(this))},
        {&IID_IClone, at(static_cast<IClone*>(this))},
        {&IID_ISegmentM, at(static_cast<ISegmentM*>(this))},
        {&IID_ISegmentZ, at(static_cast<ISegmentZ*>(this))},
        {&IID_ISegmentID, at(static_cast<ISegmentID*>(this))},
        {&IID_IWkbSegment, at(static_cast<IWkbSegment*>(this))},
        {&IID_IKOVASegmentImpl, at(static_cast<IKOVASegmentImpl*>(this))},
    }};
  }();
  for (const Entry& e : table) {
    if (IsEqualGUID(iid, *e.iid)) {
      auto* part = reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(this) + e.offset);
      part->AddRef();
      *out = part;
      return S_OK;
    }
  }
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT Arc::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_CircularArc;
  return S_OK;
}

HRESULT Arc::QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) {
  if (!from || !to) return E_POINTER;
  *from = m_arc.m_from;
  *to = m_arc.m_to;
  return S_OK;
}

// ---- IGeometry ------------------------------------------------------------------------------

HRESULT Arc::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryCircularArc;
  return S_OK;
}

HRESULT Arc::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = m_arc.IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
  return m_arc.IsEmpty() ? S_OK : S_FALSE;
}

HRESULT Arc::SetEmpty() {
  m_arc.m_flags = ArcImpl::FlagEmpty;
  SetAttributesEmpty();
  return S_OK;
}

}  // namespace KOVA
