#include "vexa/clsid.h"
#include "vexa/iids.h"
#include "vexa/platform/com.h"
#include "framework/ThreadGlobalsInline.h"

#include <atomic>
#include <mutex>
#include <new>

#include "framework/Exceptions.h"

namespace KOVA {

DWORD s_tlsGlobals = 0;

namespace {
// The slot index lives in KOVA::s_tlsGlobals; TlsAlloc may answer 0, so whether it is
// allocated is kept apart.
// Allocation takes the lock once; afterwards every kernel's read is one atomic load.
std::mutex s_slotLock;
std::atomic<bool> s_slotAllocated{false};

DWORD Slot() {
  if (s_slotAllocated.load(std::memory_order_acquire)) return KOVA::s_tlsGlobals;
  std::lock_guard<std::mutex> guard(s_slotLock);
  if (!s_slotAllocated.load(std::memory_order_relaxed)) {
    DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) throw VxOutOfMemory("No thread-local storage slot is available");
    KOVA::s_tlsGlobals = index;
    s_slotAllocated.store(true, std::memory_order_release);
  }
  return KOVA::s_tlsGlobals;
}

}  // namespace

// The calling thread's record, cached beside its platform slot: kernels read it on every
// operation, and the slot is a call into the platform each time. Only the thread itself sets
// or clears it (GetGlobals, DeleteGlobals); initial-exec, so reading it is one load.
__attribute__((tls_model("initial-exec"))) constinit thread_local ThreadGlobals* t_globals = nullptr;

ThreadGlobals* GetGlobals() {
  if (ThreadGlobals* cached = t_globals) return cached;
  DWORD slot = Slot();
  if (auto* record = static_cast<ThreadGlobals*>(TlsGetValue(slot))) return t_globals = record;
  auto* record = new ThreadGlobals();  // throws std::bad_alloc: nothing stored
  if (!TlsSetValue(slot, record)) {
    delete record;
    throw VxOutOfMemory("The thread's record cannot be stored");
  }
  return t_globals = record;
}

ThreadGlobals* PeekGlobals() {
  if (!s_slotAllocated.load(std::memory_order_acquire)) return nullptr;
  return static_cast<ThreadGlobals*>(TlsGetValue(KOVA::s_tlsGlobals));
}

bool WatchThreadExit() noexcept {
  try {
    TlsGetValue(Slot());  // gives the thread its platform record, which ends with a detach
    return true;
  } catch (...) {
    return false;
  }
}

void DeleteGlobals() {
  if (!s_slotAllocated.load(std::memory_order_acquire)) return;
  DWORD slot = KOVA::s_tlsGlobals;
  auto* record = static_cast<ThreadGlobals*>(TlsGetValue(slot));
  t_globals = nullptr;
  if (!record) return;
  for (int i = 3; i >= 0; --i)
    if (record->scratchPoints[i]) record->scratchPoints[i]->Release();
  if (IUnknown* roads = record->engineOperations) {
    record->engineOperations = nullptr;
    roads->Release();
  }
  delete record;
  TlsSetValue(slot, nullptr);
  t_globals = nullptr;  // again: releasing the scratch points may have looked the record up
}

void FreeGlobalsSlot() {
  std::lock_guard<std::mutex> guard(s_slotLock);
  if (!s_slotAllocated.load(std::memory_order_relaxed)) return;
  s_slotAllocated.store(false, std::memory_order_release);
  TlsFree(KOVA::s_tlsGlobals);
  KOVA::s_tlsGlobals = 0;
}

void SetupSpatialReferenceEnvironment() {
  ThreadGlobals* g = GetGlobals();
  if (!g->spatialReferenceFactory && !g->shuttingDown) {
    void* p = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_SpatialReferenceEnvironment, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ISpatialReferenceFactory2, &p)))
      g->spatialReferenceFactory = static_cast<ISpatialReferenceFactory2*>(p);
  }
  if (!g->spatialReferenceSingletonManager && g->spatialReferenceFactory) {
    void* p = nullptr;
    // The factory interface derives from IUnknown alone, so its pointer is an IUnknown's.
    if (SUCCEEDED(reinterpret_cast<IUnknown*>(g->spatialReferenceFactory)
                      ->QueryInterface(IID_ISpatialReferenceSingletonManager, &p)))
      g->spatialReferenceSingletonManager = static_cast<ISpatialReferenceSingletonManager*>(p);
  }
}

}  // namespace KOVA
