// The polycurve facade's simplicity answers and the topological operators it answers itself.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/core/SpatialIndexMgr.h"

namespace KOVA {

// A known-simple buffer is simple; anything else needs the topology engine on the parts.
HRESULT PolyBase::get_IsSimple(VARIANT_BOOL* simple) {
  if (ShapePolyBase* s = Shape()) {
    HRESULT hr = s->get_IsKnownSimple(simple);
    if (hr != S_FALSE) return hr;
  }
  HRESULT hr = SwitchRepresentation();
  return FAILED(hr) ? hr : m_rep->AsEdit()->get_IsSimple(simple);
}

HRESULT PolyBase::get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) {
  if (ShapePolyBase* s = Shape()) {
    HRESULT hr = s->get_IsKnownSimple(simple);
    if (hr == S_OK && reason) *reason = 0;  // nothing is wrong
    if (hr != S_FALSE) return hr;
  }
  HRESULT hr = SwitchRepresentation();
  return FAILED(hr) ? hr : m_rep->AsEdit()->get_IsSimpleEx(reason, simple);
}

HRESULT PolyBase::get_IsKnownSimple(VARIANT_BOOL* knownSimple) { return m_rep->get_IsKnownSimple(knownSimple); }

HRESULT PolyBase::put_IsKnownSimple(VARIANT_BOOL knownSimple) { return m_rep->put_IsKnownSimple(knownSimple); }

HRESULT PolyBase::Simplify() {
  Invalidate();
  if (ShapePolyBase* s = Shape()) {
    VARIANT_BOOL known = VARIANT_FALSE;
    if (s->get_IsKnownSimple(&known) == S_OK) return S_OK;
  }
  HRESULT hr = SwitchRepresentation();
  return FAILED(hr) ? hr : m_rep->AsEdit()->Simplify();
}

// The cache belongs to the segment index, which only an indexable geometry builds; the
// handle is the index's shape record (made on first request), 0 when it could not be made.
HRESULT PolyBase::get_TopologyCache(LONG_PTR* cache) {
  if (!cache) return E_POINTER;
  *cache = 0;
  if (!m_allowIndexing) return E_FAIL;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    SpatialIndexMgr* index = IndexForQuery(true);
    if (!index) return E_OUTOFMEMORY;
    *cache = index->GetTopologyCache();
    return S_OK;
  });
}

// Only polygons are cut into pieces.
HRESULT PolyBase::Cut2(IPolyline*, IGeometryCollection** pieces) {
  if (pieces) *pieces = nullptr;
  return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITopologicalOperator4);
}

}  // namespace KOVA
