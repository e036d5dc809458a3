#include "geometry/engine/TopologyEngineCom.h"

#include "framework/Messages.h"
#include "geometry/engine/EngineBridge.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"

namespace KOVA {

TopologyEngineCom::~TopologyEngineCom() {
  if (m_uncounted) vxCountObject(static_cast<Unknown*>(this), 1);  // the base takes one off
}

HRESULT TopologyEngineCom::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<ITopologyEngineOperations>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT TopologyEngineCom::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_TopologyEngine;
  return S_OK;
}

void TopologyEngineCom::KeepForThread() {
  if (m_uncounted) return;
  m_uncounted = true;
  vxCountObject(static_cast<Unknown*>(this), -1);
}

HRESULT TopologyEngineCom::Failed(QN_Status status, REFIID iid) {
  long message = 0;
  const HRESULT hr = g_QNStatus2HRESULT(status, message);
  return message > 0 ? Error(hr, static_cast<unsigned short>(message), 0, iid) : Error(hr, static_cast<unsigned short>(0), 0, iid);
}

namespace {

// The input, or the failure to record: curves wait for curve splitting.
HRESULT Read(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, EngineInput& input) {
  const HRESULT hr = ReadEngineInput(geometry, input);
  if (hr == E_NOTIMPL) return self->Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
  if (FAILED(hr)) return self->Error(hr, static_cast<unsigned short>(0), 0, iid);
  return hr;
}

}  // namespace

HRESULT TopologyEngineCom::Simplify(IGeometry* geometry, REFIID iid, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!geometry) return E_POINTER;
  return vxGuard(this, iid, [&]() -> HRESULT {
    EngineInput input;
    HRESULT hr = Read(this, geometry, iid, input);
    if (FAILED(hr)) return hr;
    std::vector<BYTE> buffer;
    const QN_Status status = g_QNSimplify(input, buffer);
    if (status.code != 0) return Failed(status, iid);
    // One import into a new geometry of the input's class and spatial reference.
    ComPtr<IGeometry> made;
    if (FAILED(hr = made.CreateInstance(input.polygon ? CLSID_Polygon : CLSID_Polyline))) return hr;
    ComPtr<ISpatialReference> sr;
    geometry->get_SpatialReference(sr.Address());
    if (sr) made->putref_SpatialReference(sr.Get());
    ComPtr<IKOVAShape2> shape;
    if (FAILED(hr = shape.QueryFrom(made.Get()))) return hr;
    LONG size = static_cast<LONG>(buffer.size());
    if (FAILED(hr = shape->ImportFromKOVAShapeEx(kovaShapeImportDefaults, &size, buffer.data())))
      return Error(hr, static_cast<unsigned short>(0), 0, iid);
    ComPtr<ITopologicalOperator2> topology;
    if (SUCCEEDED(topology.QueryFrom(made.Get()))) topology->put_IsKnownSimple(VARIANT_TRUE);
    *result = made.Detach();
    return S_OK;
  });
}

HRESULT TopologyEngineCom::IsSimple(IGeometry* geometry, REFIID iid, kovaNonSimpleReasonEnum* reason,
                                    VARIANT_BOOL* simple) {
  if (!geometry || !simple) return E_POINTER;
  *simple = VARIANT_FALSE;
  return vxGuard(this, iid, [&]() -> HRESULT {
    EngineInput input;
    HRESULT hr = Read(this, geometry, iid, input);
    if (FAILED(hr)) return hr;
    kovaNonSimpleReasonEnum why = 0;
    const QN_Status status = g_QNIsSimple(input, &why);
    if (status.code != 0) return Failed(status, iid);
    if (reason) *reason = why;
    *simple = why == 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return why == 0 ? S_OK : S_FALSE;
  });
}

}  // namespace KOVA
