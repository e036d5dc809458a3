// A stand-in for the topology engine's class in unit tests: the object's plumbing, the class
// identifier the roads create, and every operation E_NOTIMPL until a test's engine overrides it.
// ForgetThreadRoads drops the thread's kept roads, so a stand-in serves no later test.
#pragma once

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "vexa/clsid.h"
#include "vexa/engine.h"

namespace vxtest {
inline namespace fake_topology_engine_h {

class FakeTopologyEngine : public KOVA::Unknown, public ITopologyEngineOperations {
 public:
  explicit FakeTopologyEngine(IUnknown* outer) : Unknown(outer) {}
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = KOVA::vxQueryInterfaces<ITopologyEngineOperations>(this, iid, out);
    return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
  }
  const wchar_t* GetClassNameW() override { return L"FakeTopologyEngine"; }
  const wchar_t* GetProgID() override { return L"FakeTopologyEngine"; }
  const wchar_t* GetHelpFile() override { return L""; }
  HRESULT GetCLSID(CLSID* out) override {
    *out = CLSID_TopologyEngine;
    return S_OK;
  }
  HRESULT Simplify(IGeometry*, REFIID, IGeometry**) override { return E_NOTIMPL; }
  HRESULT IsSimple(IGeometry*, REFIID, kovaNonSimpleReasonEnum*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  void KeepForThread() override {}
  HRESULT Overlay(LONG, IGeometry*, IGeometry*, kovaGeometryDimension, REFIID, IGeometry** result) override {
    if (result) *result = nullptr;
    return E_NOTIMPL;
  }
  HRESULT UnionPolygons(VARIANT_BOOL, IGeometry*, LONG, IGeometry* const*, REFIID) override { return E_NOTIMPL; }
  HRESULT CutPolygon(IGeometry*, IGeometry*, REFIID, IGeometryCollection** pieces) override {
    if (pieces) *pieces = nullptr;
    return E_NOTIMPL;
  }
  HRESULT Integrate(LONG, IGeometry* const*, LONG, IGeometry* const*, VARIANT_BOOL, REFIID) override { return E_NOTIMPL; }
  HRESULT Relation(LONG, IGeometry*, IGeometry*, REFIID, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT ConstructOffset(IGeometry*, IGeometry*, double, LONG, double, REFIID) override { return E_NOTIMPL; }
  HRESULT Buffers(IGeometry*, LONG, const double*, REFIID, IGeometry**) override { return E_NOTIMPL; }
};

inline void ForgetThreadRoads() {
  KOVA::ThreadGlobals* g = KOVA::GetGlobals();
  if (IUnknown* roads = g->engineOperations) {
    g->engineOperations = nullptr;
    roads->Release();
  }
}

}  // namespace fake_topology_engine_h
}  // namespace vxtest
