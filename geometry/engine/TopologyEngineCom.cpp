#include "geometry/engine/TopologyEngineCom.h"

#include "framework/Messages.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/engine/CurveSplitting.h"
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

// The input (its curves densified), or the failure to record. Curves are first cut where the
// geometry's own segments cross them, on a copy (the caller's geometry never changes), so that
// every crossing with a curve is a vertex of both sides and comes back exact.
HRESULT Read(UnknownErrorBase* self, IGeometry* geometry, REFIID iid, EngineInput& input) {
  ComPtr<IGeometry> work(geometry);
  // A geometry of lines goes straight to the engine.
  ComPtr<ISegmentCollection> segments;
  VARIANT_BOOL curved = VARIANT_TRUE;
  if (SUCCEEDED(segments.QueryFrom(geometry))) segments->HasNonLinearSegments(&curved);
  if (!curved) {
    const HRESULT hr = ReadEngineInput(geometry, input);
    return FAILED(hr) ? self->Error(hr, static_cast<unsigned short>(0), 0, iid) : hr;
  }
  WKSEnvelope extent{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  ComPtr<IGeometry3> withExtent;
  if (SUCCEEDED(withExtent.QueryFrom(geometry))) withExtent->QueryWKSEnvelope(&extent);
  ComPtr<ISpatialReference> sr;
  double fine = 0, coarse = 0;
  EngineTolerances(geometry, extent, sr.Address(), fine, coarse);
  IGeometry* split[1] = {work.Detach()};
  const SplitStatus cut = g_SplitAtCurves(sr.Get(), coarse, true, 1, split);
  work.Attach(split[0]);
  if (cut.code != 0) {
    long message = 0;
    return self->Error(g_QNStatus2HRESULT({cut.category, cut.code}, message), static_cast<unsigned short>(0), 0, iid);
  }
  const HRESULT hr = ReadEngineInput(work.Get(), input);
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
    QN_Status status;
    {
      // The curves are rebuilt under the geometry's tolerances.
      ToleranceScope scope(geometry, true, 0, false);
      status = g_QNSimplify(input, buffer);
    }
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
