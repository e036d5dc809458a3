// The polygon cut into a bag of pieces: the checks here, the cut itself the topology engine's
// (reached through its road, the engine lying above the polycurves).
#include "geometry/core/EngineRoads.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/Polygon.h"
#include "framework/Messages.h"
#include "vexa/results.h"

namespace KOVA {

HRESULT Polygon::Cut2(IPolyline* cutter, IGeometryCollection** pieces) {
  if (!pieces) return E_POINTER;
  *pieces = nullptr;
  if (!cutter) return E_POINTER;
  VARIANT_BOOL known = VARIANT_FALSE;
  if (get_IsKnownSimple(&known) != S_OK) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  ComPtr<IGeometry> other;
  HRESULT hr = other.QueryFrom(cutter);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (SUCCEEDED(other->get_IsEmpty(&empty)) && empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPolygon);
  return vxGuard(this, IID_ITopologicalOperator4, [&]() -> HRESULT {
    // The united envelopes: their failure (spatial references that do not match) is the answer.
    ComPtr<IEnvelope> mine, theirs;
    mine.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    theirs.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    IGeometry* self = static_cast<IGeometry5*>(this);
    if (FAILED(hr = self->QueryEnvelope(mine.Get())) || FAILED(hr = other->QueryEnvelope(theirs.Get())) ||
        FAILED(hr = mine->Union(theirs.Get())))
      return hr;
    ITopologyEngineOperations* roads = g_EngineOperations();
    if (!roads) return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITopologicalOperator4);
    // The bag is handed out only when the polygon was divided: a failure leaves *pieces null.
    ComPtr<IGeometryCollection> bag;
    if (FAILED(hr = roads->CutPolygon(self, other.Get(), IID_ITopologicalOperator4, bag.Address()))) return hr;
    LONG count = 0;
    if (FAILED(hr = bag->get_GeometryCount(&count))) return hr;
    if (count < 2) return Error(VX_E_CUT_NOT_DIVIDED, c_msgCutNotDivided, 0, IID_ITopologicalOperator4);
    *pieces = bag.Detach();
    return S_OK;
  });
}

}  // namespace KOVA
