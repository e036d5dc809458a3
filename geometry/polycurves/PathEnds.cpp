// The path base's end points, closure tests and reversal.
#include <cmath>
#include <utility>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"

namespace KOVA {

HRESULT PathBase::QueryEnd(IPoint* point, bool from) {
  if (!point) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (get_IsEmpty(&empty) == S_OK) {
    CleanGeometry(point);
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  }
  if (IsOnePoint()) {
    ComPtr<IClone> target;
    HRESULT hr = target.QueryFrom(point);
    return FAILED(hr) ? hr : target->Assign(static_cast<IClone*>(&m_point));
  }
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    return from ? FillSlotEnd(0, false, point) : FillSlotEnd(SegmentCount() - 1, true, point);
  });
}

HRESULT PathBase::QueryFromPoint(IPoint* from) { return QueryEnd(from, true); }
HRESULT PathBase::QueryToPoint(IPoint* to) { return QueryEnd(to, false); }

HRESULT PathBase::get_FromPoint(IPoint** from) {
  if (!from) return E_POINTER;
  *from = nullptr;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    *from = static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)));
    return QueryFromPoint(*from);
  });
}

HRESULT PathBase::get_ToPoint(IPoint** to) {
  if (!to) return E_POINTER;
  *to = nullptr;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    *to = static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)));
    return QueryToPoint(*to);
  });
}

HRESULT PathBase::PutEnd(IPoint* point, bool from) {
  if (!point) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (point->get_IsEmpty(&empty) == S_OK) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  // Without segments the point is a new first or last vertex: an empty path becomes a one-point
  // path, a one-point path one line.
  LONG n = SegmentCount();
  if (n == 0) return ReplacePoints(from ? 0 : -1, 1, 0, &point);
  // Otherwise the end segment keeps its kind; only its end moves (in place: whoever shares the
  // segment sees it).
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const LONG slot = from ? 0 : n - 1;
    const VertexValue value = ValueOfPoint(point);
    PrepareEndWrite(slot, !from, value);
    HRESULT hr = WriteEnd(slot, !from, point, value);
    if (FAILED(hr)) return hr;
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

HRESULT PathBase::put_FromPoint(IPoint* from) { return PutEnd(from, true); }
HRESULT PathBase::put_ToPoint(IPoint* to) { return PutEnd(to, false); }

HRESULT PathBase::BasicGet_IsClosed(bool threeD, VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  const IID& iid = threeD ? IID_ICurve3D : IID_ICurve;
  return vxGuard(this, iid, [&]() -> HRESULT {
    const auto none = static_cast<IUnknown*>(nullptr);
    Point first(none), last(none);
    // An empty path leaves both points empty, and its error record stands.
    QueryFromPoint(&first);
    QueryToPoint(&last);
    VARIANT_BOOL equal = VARIANT_FALSE;
    first.Equals(static_cast<IPoint*>(&last), &equal);
    if (threeD) {
      double z1 = NumericConstants::TheNaN, z2 = NumericConstants::TheNaN;
      first.get_VertexAttribute(kovaAttrZ, &z1);
      last.get_VertexAttribute(kovaAttrZ, &z2);
      if (std::isnan(z1) || std::isnan(z2)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
      ToleranceScope scope(m_spatialReference, false, kovaAttrZ);
      const ThreadGlobals* g = GetGlobals();
      const double tolerance = (g->attributeToleranceMask & kovaAttrZ) ? g->zTolerance : 0.0;
      if (equal && !(std::fabs(z1 - z2) <= tolerance)) equal = VARIANT_FALSE;
    }
    *closed = equal ? VARIANT_TRUE : VARIANT_FALSE;
    return equal ? S_OK : S_FALSE;
  });
}

HRESULT PathBase::get_IsClosed(VARIANT_BOOL* closed) { return BasicGet_IsClosed(false, closed); }

HRESULT PathBase::get_IsClosed3D(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  VARIANT_BOOL aware = VARIANT_FALSE;
  HRESULT hr = get_ZAware(&aware);
  if (FAILED(hr)) return hr;
  if (!aware) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ICurve3D);
  return BasicGet_IsClosed(true, closed);
}

// Each segment turns in place, so that whoever shares one sees it turned: the records turn
// around in the store, and each object a slot holds is turned through its interface. Nothing
// is made and nothing can fail.
HRESULT PathBase::ReverseOrientation() {
  if (SegmentCount() > 0) {
    m_store.Reverse();
    for (const PolyCore::Special& s : m_store.Specials())
      if (s.Live()) SegmentSlots::ObjectOf(m_store.Live(s))->ReverseOrientation();
  }
  // The envelope and lengths stay; the M summary turns around with the path.
  if (m_attributes && (m_attributes->awareness & kovaAttrM)) {
    const uint16_t increases = m_flags & c_MIncreases, decreases = m_flags & c_MDecreases;
    m_flags = static_cast<uint16_t>((m_flags & ~(c_MIncreases | c_MDecreases)) | (increases ? c_MDecreases : 0) |
                                    (decreases ? c_MIncreases : 0));
    std::swap(m_attributes->firstM, m_attributes->lastM);
  }
  return S_OK;
}

}  // namespace KOVA
