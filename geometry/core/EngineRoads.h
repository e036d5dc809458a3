// The topology engine's bridge lies above the core and the polycurves: they reach its overlay,
// simplification and validation through the internal interface its class answers, one object
// per thread, made by class identifier on the thread's first call and kept, uncounted, in the
// thread's record.
#pragma once

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "vexa/clsid.h"
#include "vexa/engine.h"

namespace KOVA {

// The calling thread's roads, not referenced for the caller; null when the class cannot be
// made (a layer's unit test has no class table).
inline ITopologyEngineOperations* g_EngineOperations() {
  ThreadGlobals* g = GetGlobals();
  if (!g->engineOperations && !g->shuttingDown) {
    ComPtr<ITopologyEngineOperations> roads;
    if (FAILED(roads.CreateInstance(CLSID_TopologyEngine))) return nullptr;
    roads->KeepForThread();
    g->engineOperations = roads.Detach();
  }
  return static_cast<ITopologyEngineOperations*>(g->engineOperations);
}

}  // namespace KOVA
