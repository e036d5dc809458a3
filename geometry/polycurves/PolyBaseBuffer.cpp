// Buffers of polylines and polygons: the engine's bridge lies above the polycurves, so they
// reach it by the thread's roads. The geometry and its spatial reference are only read: no
// false origin is moved, and a retry after a topology failure simplifies the engine's copy of
// the values, never the facade.
#include <vector>

#include "framework/Messages.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PolyBase.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

namespace KOVA {

HRESULT PolyBase::Buffer(double distance, IGeometry** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ITopologyEngineOperations* roads = g_EngineOperations();
    if (!roads) return PendingAnswer(this, IID_ITopologicalOperator);
    return roads->Buffers(static_cast<IGeometry5*>(this), 1, &distance, IID_ITopologicalOperator, out);
  });
}

HRESULT PolyBase::ConstructBuffers(LONG count, double* distances, IEnumGeometry** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (count < 0 || (count > 0 && !distances)) return E_INVALIDARG;
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (get_IsKnownSimple(&simple) != S_OK || !simple)
    return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_ITopologicalOperator2);
  return vxGuard(this, IID_ITopologicalOperator2, [&]() -> HRESULT {
    ITopologyEngineOperations* roads = g_EngineOperations();
    if (!roads) return PendingAnswer(this, IID_ITopologicalOperator2);
    std::vector<IGeometry*> made(static_cast<size_t>(count), nullptr);
    HRESULT hr = count > 0 ? roads->Buffers(static_cast<IGeometry5*>(this), count, distances,
                                            IID_ITopologicalOperator2, made.data())
                           : S_OK;
    std::vector<ComPtr<IGeometry>> held(made.size());
    for (size_t i = 0; i < made.size(); ++i) held[i].Attach(made[i]);
    if (FAILED(hr)) return hr;
    // The bag lives above this layer: it is reached by class identifier.
    ComPtr<IGeometryCollection> bag;
    if (FAILED(hr = bag.CreateInstance(CLSID_GeometryBag))) return hr;
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    ComPtr<IGeometry> bagGeometry;
    if (FAILED(hr = bagGeometry.QueryFrom(bag.Get()))) return hr;
    if (sr) bagGeometry->putref_SpatialReference(sr.Get());
    for (const ComPtr<IGeometry>& g : held)
      if (g && FAILED(hr = bag->AddGeometry(g.Get(), nullptr, nullptr))) return hr;
    ComPtr<IEnumGeometry> items;
    if (FAILED(hr = items.QueryFrom(bag.Get()))) return hr;
    *out = items.Detach();
    return S_OK;
  });
}

}  // namespace KOVA
