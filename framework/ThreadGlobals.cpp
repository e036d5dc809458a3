#include "framework/ThreadGlobals.h"

#include <mutex>
#include <new>

namespace KOVA {
DWORD s_tlsGlobals = 0;
}

KOVA::Point* (*g_createScratchPoint)() = nullptr;
void (*g_destroyScratchPoint)(KOVA::Point*) = nullptr;

namespace {
// The slot index lives in KOVA::s_tlsGlobals; TlsAlloc may answer 0, so whether it is
// allocated is kept apart.
std::mutex s_slotLock;
bool s_slotAllocated = false;

DWORD Slot() {
  std::lock_guard<std::mutex> guard(s_slotLock);
  if (!s_slotAllocated) {
    DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) throw "No thread-local storage slot is available";
    KOVA::s_tlsGlobals = index;
    s_slotAllocated = true;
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
    throw "The thread's record cannot be stored";
  }
  return record;
}

ThreadGlobals* PeekGlobals() {
  DWORD slot;
  {
    std::lock_guard<std::mutex> guard(s_slotLock);
    if (!s_slotAllocated) return nullptr;
    slot = KOVA::s_tlsGlobals;
  }
  return static_cast<ThreadGlobals*>(TlsGetValue(slot));
}

void DeleteGlobals() {
  DWORD slot;
  {
    std::lock_guard<std::mutex> guard(s_slotLock);
    if (!s_slotAllocated) return;
    slot = KOVA::s_tlsGlobals;
  }
  auto* record = static_cast<ThreadGlobals*>(TlsGetValue(slot));
  if (!record) return;
  for (int i = 3; i >= 0; --i)
    if (record->scratchPoints[i] && g_destroyScratchPoint) g_destroyScratchPoint(record->scratchPoints[i]);
  delete record;
  TlsSetValue(slot, nullptr);
}

void FreeGlobalsSlot() {
  std::lock_guard<std::mutex> guard(s_slotLock);
  if (!s_slotAllocated) return;
  TlsFree(KOVA::s_tlsGlobals);
  s_slotAllocated = false;
  KOVA::s_tlsGlobals = 0;
}

KOVA::Point* GetScratchPoint(int i) {
  ThreadGlobals* g = GetGlobals();
  if (i < 0 || i > 3) return nullptr;
  if (!g->scratchPoints[i] && g_createScratchPoint) g->scratchPoints[i] = g_createScratchPoint();
  return g->scratchPoints[i];
}
