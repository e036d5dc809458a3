// The polygon form of the edit representation: identity, interface lookup, construction, its
// Ring parts and the invalidation of the polygon's own caches.
#include "geometry/polycurves/EditPolygon.h"

#include <new>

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

HRESULT EditPolygon::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  auto hand = [&](auto* face) {
    *out = face;
    AddRef();
    return S_OK;
  };
  if (IsEqualGUID(iid, IID_IHitTest)) return hand(static_cast<IHitTest*>(this));
  if (IsEqualGUID(iid, IID_IAttributeAwareness)) return hand(static_cast<IAttributeAwareness*>(this));
  if (IsEqualGUID(iid, IID_IPolygon) || IsEqualGUID(iid, IID_IPolygon2) || IsEqualGUID(iid, IID_IPolygon3) ||
      IsEqualGUID(iid, IID_IPolygon4) || IsEqualGUID(iid, IID_ICurve))
    return hand(static_cast<IPolygon4*>(this));
  if (IsEqualGUID(iid, IID_IConstructCurve) || IsEqualGUID(iid, IID_IConstructCurve2))
    return hand(static_cast<IConstructCurve3*>(this));
  if (IsEqualGUID(iid, IID_IPolycurve) || IsEqualGUID(iid, IID_IPolycurve2) || IsEqualGUID(iid, IID_IPolycurve3))
    return hand(static_cast<IPolycurve3*>(this));
  if (IsEqualGUID(iid, IID_IArea)) return hand(static_cast<IArea*>(this));
  if (IsEqualGUID(iid, IID_IMCollection) || IsEqualGUID(iid, IID_IMSegmentation))
    return hand(static_cast<IMSegmentation3*>(this));
  if (IsEqualGUID(iid, IID_IZCollection) || IsEqualGUID(iid, IID_IZ) || IsEqualGUID(iid, IID_IZ2))
    return hand(static_cast<IZ2*>(this));
  if (IsEqualGUID(iid, IID_IVertexAttribute) || IsEqualGUID(iid, IID_IVertexAttribute2))
    return hand(static_cast<IVertexAttribute2*>(this));
  if (IsEqualGUID(iid, IID_IPolycurve4)) return hand(static_cast<IPolycurve4*>(this));
  return Unknown::InternalQueryInterface(iid, out);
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
  if (FAILED(polygon.QueryFrom(source))) return Error(c_hrNotAPolygon, c_msgNotAPolygon, 0, IID_IClone);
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

IPath* EditPolygon::CreatePart() {
  IPath* part = nullptr;
  HRESULT hr = CreatePart(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, &part);
  if (FAILED(hr)) throw std::bad_alloc();
  return part;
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
