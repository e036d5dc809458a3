#include "framework/ThreadGlobals.h"

#include <atomic>
#include <mutex>
#include <new>

#include "framework/Exceptions.h"

namespace KOVA {
DWORD s_tlsGlobals = 0;
}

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

ThreadGlobals* GetGlobals() {
  DWORD slot = Slot();
  if (auto* record = static_cast<ThreadGlobals*>(TlsGetValue(slot))) return record;
  auto* record = new ThreadGlobals();  // throws std::bad_alloc: nothing stored
  if (!TlsSetValue(slot, record)) {
    delete record;
    throw VxOutOfMemory("The thread's record cannot be stored");
  }
  return record;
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
  if (!record) return;
  for (int i = 3; i >= 0; --i)
    if (record->scratchPoints[i]) record->scratchPoints[i]->Release();
  delete record;
  TlsSetValue(slot, nullptr);
}

void FreeGlobalsSlot() {
  std::lock_guard<std::mutex> guard(s_slotLock);
  if (!s_slotAllocated.load(std::memory_order_relaxed)) return;
  s_slotAllocated.store(false, std::memory_order_release);
  TlsFree(KOVA::s_tlsGlobals);
  KOVA::s_tlsGlobals = 0;
}
