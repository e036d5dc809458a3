// The polygon form of the edit representation: identity, interface lookup, construction, its
// Ring parts and the invalidation of the polygon's own caches.
#include "geometry/polycurves/EditPolygon.h"

#include <new>
#include <utility>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/Ring.h"

namespace KOVA {

EditPolygon::EditPolygon(IUnknown* outer) : EditPolyBase(outer) { m_flags = c_KnownSimple | c_RingOrderValid; }

// A buffer that cannot be built throws: a constructor has no result to answer.
EditPolygon::EditPolygon(IUnknown* outer, const ShapePolygon& shape) : EditPolygon(outer) {
  HRESULT hr = _Assign(shape);
  if (FAILED(hr)) throw BuildFailure{hr};
}

// The cached area, label point and centroid come along with the flags that say they hold.
EditPolygon::EditPolygon(IUnknown* outer, const EditPolygon& source)
    : EditPolyBase(outer, source),
      m_area(source.m_area),
      m_labelX(source.m_labelX),
      m_labelY(source.m_labelY),
      m_centroidX(source.m_centroidX),
      m_centroidY(source.m_centroidY) {}

void EditPolygon::SwapGeometry(EditPolyBase& other) noexcept {
  EditPolyBase::SwapGeometry(other);
  auto& polygon = static_cast<EditPolygon&>(other);
  std::swap(m_area, polygon.m_area);
  std::swap(m_labelX, polygon.m_labelX);
  std::swap(m_labelY, polygon.m_labelY);
  std::swap(m_centroidX, polygon.m_centroidX);
  std::swap(m_centroidY, polygon.m_centroidY);
}

// ICurve comes as the polygon's own curve face, IPolygon4.
HRESULT EditPolygon::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = AnswerEditFaces(iid, out, false);
  if (hr != S_FALSE) return hr;
  if (IsEqualGUID(iid, IID_IPolygon) || IsEqualGUID(iid, IID_IPolygon2) || IsEqualGUID(iid, IID_IPolygon3) ||
      IsEqualGUID(iid, IID_IPolygon4) || IsEqualGUID(iid, IID_ICurve)) {
    *out = static_cast<IPolygon4*>(this);
  } else if (IsEqualGUID(iid, IID_IArea)) {
    *out = static_cast<IArea*>(this);
  } else {
    return Unknown::InternalQueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

HRESULT EditPolygon::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPolygon;
  return S_OK;
}

HRESULT EditPolygon::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry2Dimension;
  return S_OK;
}

HRESULT EditPolygon::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IPolygon> polygon;
  if (FAILED(polygon.QueryFrom(source))) return Error(VX_E_NOT_A_POLYGON, c_msgNotAPolygon, 0, IID_IClone);
  return EditPolyBase::Assign(source);
}

// Simple rings are in order.
void EditPolygon::SetSimplified() { m_flags |= c_KnownSimple | c_RingOrderValid; }

void EditPolygon::InvalThis(geometryInvalWhatEnum what, bool notifyParts) {
  uint16_t clear = c_LabelValid | c_CentroidValid;
  if (what == geometryInvalGeometry) clear |= c_AreaValid;
  if (what == geometryInvalAll) clear |= c_AreaValid | c_RingOrderValid;
  m_flags = static_cast<uint16_t>(m_flags & ~clear);
  EditPolyBase::InvalThis(what, notifyParts);
}

// Every ring turned: the area changes its sign, and the exterior rings are holes now, so the
// ring order is found again when next needed.
void EditPolygon::PartsReversed() {
  if (m_flags & c_AreaValid) m_area = -m_area;
  m_flags = static_cast<uint16_t>(m_flags & ~c_RingOrderValid);
}

// A ring is held through IRing2, whose leading operations are IPath's.
HRESULT EditPolygon::CreatePart(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                                const LONG* ids, LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd,
                                LONG* curveBytesUsed, IPath** part) {
  if (!part) return E_POINTER;
  *part = nullptr;
  return vxGuard(this, IID_IPolygon, [&]() -> HRESULT {
    Ring* fresh = new Ring(static_cast<IUnknown*>(nullptr));
    return BuildPart(fresh, static_cast<IRing2*>(fresh), pointCount, points, zs, ms, ids, firstPointIndex, records,
                     recordsEnd, curveBytesUsed, part);
  });
}

}  // namespace KOVA
