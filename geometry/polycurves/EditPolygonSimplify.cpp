// Simplification, simplicity and the cut of polygons. A polygon already known simple with its
// rings in order is simple as it stands; the structural test finds open and broken rings. Past
// those the topology engine's bridge does the work (EngineRoads.h), and replaces the polygon's
// content only on success, so a refused simplification never loses the polygon.
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/polycurves/GraphRoads.h"

namespace KOVA {

// A known-simple polygon is simple as it stands once its rings are in canonical order; the
// ring structure establishes that order (or finds that it cannot).
bool EditPolygon::RingOrderReady() { return UpdateRingOrdering(); }

HRESULT EditPolygon::SimplifyEx(VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL) {
  VARIANT_BOOL known = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) == S_OK) {
    if (IsEmptyGeometry()) SetEmpty();
    if (RingOrderReady()) return S_OK;
  }
  return EngineSimplify();
}

HRESULT EditPolygon::Simplify() { return SimplifyEx(VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE); }
HRESULT EditPolygon::SimplifySpaghetti() { return SimplifyEx(VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE); }
HRESULT EditPolygon::SimplifyPreserveFromTo() { return SimplifyEx(VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE); }

HRESULT EditPolygon::get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* isSimple) {
  if (!isSimple) return E_POINTER;
  if (reason) *reason = static_cast<kovaNonSimpleReasonEnum>(0);
  if (get_IsKnownSimple(isSimple) == S_OK) return S_OK;
  // Not known simple: whatever the test finds, the old ring order is not to be trusted.
  m_flags = static_cast<uint16_t>(m_flags & ~(c_KnownSimple | c_RingOrderValid));
  *isSimple = VARIANT_FALSE;
  UpdateEnvelope();
  ComPtr<IGeometry> self;
  QueryInterface(IID_IGeometry, self.VoidAddress());
  ToleranceScope scope(self.Get(), true, Awareness(), false);
  const LONG fault = ValidateSegmentOrientationAndConnectivity(0.0);
  if (fault != 0) {
    if (reason) *reason = static_cast<kovaNonSimpleReasonEnum>(fault);
    return S_FALSE;
  }
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return PendingAnswer(this, IID_ITopologicalOperator);
  return roads->IsSimple(self.Get(), IID_ITopologicalOperator, reason, isSimple);
}

// The engine's road: its simple form is taken in, in place, in one step; a failure leaves the
// polygon as it was.
HRESULT EditPolygon::EngineSimplify() {
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return PendingAnswer(this, IID_ITopologicalOperator);
  ComPtr<IGeometry> self, simple;
  HRESULT hr = QueryInterface(IID_IGeometry, self.VoidAddress());
  if (SUCCEEDED(hr)) hr = roads->Simplify(self.Get(), IID_ITopologicalOperator, simple.Address());
  if (FAILED(hr)) return hr;
  return TakeSimpleForm(simple.Get());
}

HRESULT EditPolygon::get_IsSimple(VARIANT_BOOL* isSimple) { return get_IsSimpleEx(nullptr, isSimple); }

HRESULT EditPolygon::Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  if (left) *left = nullptr;
  if (right) *right = nullptr;
  if (!cutter || !left || !right) return E_POINTER;
  VARIANT_BOOL known = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) != S_OK) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  LONG segments = 0;
  ComPtr<ISegmentCollection> collection;
  if (SUCCEEDED(collection.QueryFrom(cutter))) collection->get_SegmentCount(&segments);
  if (segments <= 0) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPolygon);
  ComPtr<ISegmentGraphOperations> roads;
  ComPtr<IPolygon> self;
  HRESULT hr = g_GraphOperations(roads);
  if (SUCCEEDED(hr)) hr = QueryInterface(IID_IPolygon, self.VoidAddress());
  return SUCCEEDED(hr) ? roads->CutPolygon(self.Get(), cutter, left, right) : hr;
}

}  // namespace KOVA
