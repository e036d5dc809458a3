/*
 * Passes topology calls made through COM on to the free engine functions that do the geometry. An
 * operation typically checks its pointers, presets its out value to null or false, and runs the
 * engine call as a lambda inside vxGuard with the caller's iid. Where a failed run could leave
 * objects or half-built output behind, the cleanup follows once the guard has returned. The
 * object's own state is one flag, shared by KeepForThread and the destructor to keep the object
 * count balanced.
 */
#include "geometry/engine/TopologyEngineCom.h"

#include "geometry/engine/EngineBuffer.h"
#include "geometry/engine/EngineRelations.h"

#include "framework/Messages.h"
#include "geometry/engine/EngineBridge.h"
#include "geometry/engine/EngineCut.h"
#include "geometry/engine/EngineOverlay.h"
#include "geometry/engine/OffsetConstruct.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"

namespace KOVA {

// The +1 cancels the -1 of KeepForThread, so only the base's own decrement remains; without it a
// kept object would be taken off the count twice.
TopologyEngineCom::~TopologyEngineCom() {
  if (m_uncounted) vxCountObject(static_cast<Unknown*>(this), 1);  // the base takes one off
}

// Any answer but S_OK falls through to the base, whose answer then replaces it.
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

// The flag is set once and never cleared, so repeated calls lower the count by one in total.
void TopologyEngineCom::KeepForThread() {
  if (m_uncounted) return;
  m_uncounted = true;
  vxCountObject(static_cast<Unknown*>(this), -1);
}

HRESULT TopologyEngineCom::Simplify(IGeometry* geometry, REFIID iid, IGeometry** result) {
  // Checked ahead of the input, so that a null geometry still leaves the caller's result null.
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!geometry) return E_POINTER;
  return vxGuard(this, iid, [&]() -> HRESULT { return g_EngineSimplify(this, geometry, iid, result); });
}

HRESULT TopologyEngineCom::IsSimple(IGeometry* geometry, REFIID iid, kovaNonSimpleReasonEnum* reason,
                                    VARIANT_BOOL* simple) {
  // A null reason is let through to the engine function; only the geometry and the answer are
  // required here.
  if (!geometry || !simple) return E_POINTER;
  *simple = VARIANT_FALSE;
  return vxGuard(this, iid, [&]() -> HRESULT { return g_EngineIsSimple(this, geometry, iid, reason, simple); });
}

HRESULT TopologyEngineCom::Overlay(LONG option, IGeometry* a, IGeometry* b, kovaGeometryDimension dimension,
                                   REFIID iid, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!a || !b) return E_POINTER;
  const HRESULT hr =
      vxGuard(this, iid, [&]() -> HRESULT { return g_EngineOverlay(this, option, a, b, dimension, iid, result); });
  // Tested after the guard has returned, so it covers every failure that comes out of it. A
  // success code other than S_OK keeps its result.
  if (FAILED(hr) && *result) {  // a failed run hands out nothing
    (*result)->Release();
    *result = nullptr;
  }
  return hr;
}

HRESULT TopologyEngineCom::UnionPolygons(VARIANT_BOOL symmetricDifference, IGeometry* output, LONG count,
                                         IGeometry* const* inputs, REFIID iid) {
  // A null array is accepted when count is 0 or less.
  if (!output || (count > 0 && !inputs)) return E_POINTER;
  const HRESULT hr = vxGuard(this, iid, [&]() -> HRESULT {
    return g_EngineUnionPolygons(this, symmetricDifference != VARIANT_FALSE, output, count, inputs, iid);
  });
  // The output is the caller's own object, so it is emptied rather than released. The two argument
  // errors leave it untouched here.
  if (FAILED(hr) && hr != E_POINTER && hr != E_INVALIDARG) output->SetEmpty();
  return hr;
}

HRESULT TopologyEngineCom::CutPolygon(IGeometry* polygon, IGeometry* cutter, REFIID iid,
                                      IGeometryCollection** pieces) {
  if (!pieces) return E_POINTER;
  *pieces = nullptr;
  if (!polygon || !cutter) return E_POINTER;
  const HRESULT hr =
      vxGuard(this, iid, [&]() -> HRESULT { return g_EngineCutPolygon(this, polygon, cutter, iid, pieces); });
  if (FAILED(hr) && *pieces) {  // a failed cut hands out nothing
    (*pieces)->Release();
    *pieces = nullptr;
  }
  return hr;
}

HRESULT TopologyEngineCom::Integrate(LONG count1, IGeometry* const* set1, LONG count2, IGeometry* const* set2,
                                     VARIANT_BOOL keepCurves, REFIID iid) {
  // Any keepCurves but VARIANT_FALSE counts as true: 1 as well as -1.
  return vxGuard(this, iid, [&]() -> HRESULT {
    return g_EngineIntegrate(this, count1, set1, count2, set2, keepCurves != VARIANT_FALSE, iid);
  });
}

HRESULT TopologyEngineCom::Relation(LONG option, IGeometry* a, IGeometry* b, REFIID iid, VARIANT_BOOL* holds) {
  if (!holds) return E_POINTER;
  *holds = VARIANT_FALSE;
  if (!a || !b) return E_POINTER;
  return vxGuard(this, iid, [&]() -> HRESULT {
    bool answer = false;
    const QN_Status status = g_QNRelation(static_cast<int32_t>(option), a, b, &answer);
    if (status.code != 0) {
      // A failed run is the call's failure, never "false".
      long message = 0;
      const HRESULT hr = g_QNStatus2HRESULT(status, message);
      // A message of 0 or less goes out as 0: cast directly to unsigned short, -1 would become
      // 65535.
      return Error(hr, static_cast<unsigned short>(message > 0 ? message : 0), 0, iid);
    }
    *holds = answer ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT TopologyEngineCom::ConstructOffset(IGeometry* result, IGeometry* source, double distance, LONG options,
                                           double bevelRatio, REFIID iid) {
  if (!result || !source) return E_POINTER;
  return vxGuard(this, iid, [&]() -> HRESULT {
    const HRESULT hr = g_ConstructOffset(this, result, source, distance, options, bevelRatio);
    // Success and the two bad-argument codes return as they are; any other failure goes through
    // Error under the caller's iid, with message number 0.
    if (SUCCEEDED(hr) || hr == VX_E_BAD_VALUE || hr == E_INVALIDARG) return hr;
    return Error(hr, static_cast<unsigned short>(0), 0, iid);
  });
}

HRESULT TopologyEngineCom::Buffers(IGeometry* geometry, LONG count, const double* distances, REFIID iid,
                                   IGeometry** results) {
  if (!geometry || (count > 0 && (!distances || !results))) return E_POINTER;
  const HRESULT hr = vxGuard(this, iid, [&]() -> HRESULT {
    return g_EngineBuffers(this, geometry, count, distances, EngineBufferSettings{}, iid, results);
  });
  // The whole array is walked, since a failure may come after some slots are filled: with count 3
  // and only slot 0 set, that one is released and the null slots are skipped. A count of 0 or less
  // makes no pass, so the null array allowed above is not read.
  if (FAILED(hr))  // a failure hands out nothing
    for (LONG i = 0; i < count; ++i)
      if (results[i]) {
        results[i]->Release();
        results[i] = nullptr;
      }
  return hr;
}

}  // namespace KOVA
