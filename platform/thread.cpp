// Per-thread state (TLS slots, error record, last error), thread-detach notification,
// critical sections and heaps.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>

#include "internal.h"

namespace {

// Valid indexes run from 0 to 1087; every access to g_slots checks against this first.
constexpr DWORD kTlsSlots = 1088;

// A slot's generation changes on every allocation, so values set under an earlier owner of
// the slot read as null without visiting every thread when the slot is freed.
struct TlsSlot {
  // Read and written only under TlsMutex. The generation is atomic because TlsGetValue and
  // TlsSetValue read it without the lock; 0 marks a free slot.
  bool used = false;
  std::atomic<unsigned long long> generation{0};
};

// A function-local static is built on first use, so static initialisers in other files can already
// allocate slots.
std::mutex& TlsMutex() {
  static std::mutex m;
  return m;
}
TlsSlot g_slots[kTlsSlots];
// Starts at 1 because 0 means free, and only grows. If a slot had generation 7 and is freed and
// allocated again as 8, a thread still holding a value stamped 7 reads null.
unsigned long long g_nextGeneration = 1;  // guarded by TlsMutex

std::mutex& DllMainMutex() {
  static std::mutex m;
  return m;
}
// Holds at most one entry per module, in order of registration, which ThreadExit walks backwards.
std::vector<std::pair<HMODULE, VxDllMainProc>>& DllMains() {
  static auto* list = new std::vector<std::pair<HMODULE, VxDllMainProc>>();  // outlives exit
  return *list;
}

// Set once this thread has run its detach notifications: records created afterwards (by
// later key destructors) are just freed.
thread_local bool t_detached = false;

void ThreadExit(void* value);

// The static initialiser runs once even when several threads arrive together. Without the key no
// thread state can work, hence the abort.
pthread_key_t ThreadKey() {
  static pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, ThreadExit) != 0) std::abort();
    return k;
  }();
  return key;
}

// Runs as the key's destructor when a thread with a record ends. It can run again in the same
// thread if a later destructor calls something that creates a new record.
void ThreadExit(void* value) {
  auto* record = static_cast<vxp::ThreadRecord*>(value);
  pthread_key_t key = ThreadKey();
  // glibc clears the key before calling us; put the record back so the entries can still
  // read their TLS values and error state.
  pthread_setspecific(key, record);
  if (!t_detached) {
    // Set before the entries run, so a second pass never notifies them twice.
    t_detached = true;
    std::vector<std::pair<HMODULE, VxDllMainProc>> entries;
    {
      std::lock_guard<std::mutex> lock(DllMainMutex());
      // Working on a copy means the lock is not held while entries run, so an entry can register
      // or unregister modules without deadlock.
      entries = DllMains();
    }
    // Last registered is told first, so a module hears of the detach before those registered ahead
    // of it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->second(it->first, DLL_THREAD_DETACH, nullptr);
  }
  // The field is emptied before Release, so code run by the release finds no pointer to an object
  // that is going away.
  if (IErrorInfo* info = std::exchange(record->errorInfo, nullptr)) info->Release();
  // Must come before the delete: CurrentThread would otherwise return freed memory, and pthreads
  // would call ThreadExit again for a value that is still set.
  pthread_setspecific(key, nullptr);
  delete record;
}

}  // namespace

namespace vxp {

// Records are made on first use, so threads need no setup. The result is null when create is false
// and there is none, or when it cannot be allocated or stored.
ThreadRecord* CurrentThread(bool create) {
  pthread_key_t key = ThreadKey();
  auto* record = static_cast<ThreadRecord*>(pthread_getspecific(key));
  if (!record && create) {
    record = new (std::nothrow) ThreadRecord();
    // A record that cannot be stored would never reach ThreadExit, so it is freed at once.
    if (record && pthread_setspecific(key, record) != 0) {
      delete record;
      record = nullptr;
    }
  }
  return record;
}

}  // namespace vxp

// Hands out the lowest free index; the search and the claim happen under one lock, so two threads
// cannot get the same slot.
VXAPI DWORD TlsAlloc(void) {
  std::lock_guard<std::mutex> lock(TlsMutex());
  for (DWORD i = 0; i < kTlsSlots; ++i) {
    if (!g_slots[i].used) {
      g_slots[i].used = true;
      g_slots[i].generation.store(g_nextGeneration++, std::memory_order_release);
      return i;
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return TLS_OUT_OF_INDEXES;
}

// Zeroing the generation hides the slot's values from all threads at once. What the values point
// to is not released; that stays with whoever stored it.
VXAPI BOOL TlsFree(DWORD index) {
  std::lock_guard<std::mutex> lock(TlsMutex());
  if (index >= kTlsSlots || !g_slots[index].used) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_slots[index].used = false;
  g_slots[index].generation.store(0, std::memory_order_release);
  return TRUE;
}

VXAPI LPVOID TlsGetValue(DWORD index) {
  if (index >= kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  vxp::ThreadRecord* record = vxp::CurrentThread(true);
  if (!record) return nullptr;
  // A stored null is a valid value, so the error is cleared to let callers tell it from a failed
  // call.
  record->lastError = ERROR_SUCCESS;
  unsigned long long generation = g_slots[index].generation.load(std::memory_order_acquire);
  // The arrays reach only as far as the highest index this thread has set, so a slot it never used
  // may lie beyond them.
  if (generation == 0 || index >= record->tlsValues.size() || index >= record->tlsGenerations.size() ||
      record->tlsGenerations[index] != generation)
    return nullptr;
  return record->tlsValues[index];
}

VXAPI BOOL TlsSetValue(DWORD index, LPVOID value) {
  unsigned long long generation =
      index < kTlsSlots ? g_slots[index].generation.load(std::memory_order_acquire) : 0;
  // Covers both an index out of range and a slot that is not allocated.
  if (generation == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vxp::ThreadRecord* record = vxp::CurrentThread(true);
  if (!record) return FALSE;
  if (index >= record->tlsValues.size() || index >= record->tlsGenerations.size()) {
    // Both grow or neither: a failed second step gives the first back, so the two stay one size.
    const size_t before = record->tlsValues.size();
    try {
      // Setting slot 9 in a fresh thread makes 10 entries; the skipped ones get generation 0,
      // which no allocated slot has, so they read as null.
      record->tlsValues.resize(index + 1, nullptr);
      record->tlsGenerations.resize(index + 1, 0);
    } catch (const std::bad_alloc&) {
      record->tlsValues.resize(before);
      record->lastError = ERROR_NOT_ENOUGH_MEMORY;
      return FALSE;
    }
  }
  record->tlsValues[index] = value;
  // The stamp ties the value to the slot's present owner. No lock is needed because the record
  // belongs to this thread.
  record->tlsGenerations[index] = generation;
  return TRUE;
}

VXAPI DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(syscall(SYS_gettid)); }
VXAPI DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

VXAPI DWORD GetLastError(void) {
  vxp::ThreadRecord* record = vxp::CurrentThread(true);
  return record ? record->lastError : ERROR_SUCCESS;
}

VXAPI void SetLastError(DWORD error) {
  // Without a record the error is dropped, and GetLastError then reports ERROR_SUCCESS.
  if (vxp::ThreadRecord* record = vxp::CurrentThread(true)) record->lastError = error;
}

VXAPI void VxRegisterDllMain(HMODULE module, VxDllMainProc entry) {
  if (!entry) return;
  std::lock_guard<std::mutex> lock(DllMainMutex());
  for (auto& e : DllMains()) {
    if (e.first == module) {
      // Registering a module again swaps its entry but keeps its place in the notification order.
      e.second = entry;
      return;
    }
  }
  DllMains().emplace_back(module, entry);
}

VXAPI void VxUnregisterDllMain(HMODULE module) {
  std::lock_guard<std::mutex> lock(DllMainMutex());
  auto& list = DllMains();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->first == module) {
      list.erase(it);
      return;
    }
  }
}

// ---- Critical sections ------------------------------------------------------------------

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque), "mutex fits the section");
// The mutex lives inside the caller's structure, so both its size and its alignment have to fit.
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION), "mutex alignment");

namespace {
pthread_mutex_t* MutexOf(LPCRITICAL_SECTION cs) { return reinterpret_cast<pthread_mutex_t*>(cs->opaque); }
}  // namespace

VXAPI void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // The owning thread may enter again, and must leave as many times as it entered before another
  // thread gets in.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(MutexOf(cs), &attr);
  pthread_mutexattr_destroy(&attr);
}

VXAPI void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) pthread_mutex_destroy(MutexOf(cs));
}
// Unlike initialising and deleting, this does not check for null: the section must exist and be
// initialised.
VXAPI void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(MutexOf(cs)); }
VXAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  return pthread_mutex_trylock(MutexOf(cs)) == 0 ? TRUE : FALSE;
}
VXAPI void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(MutexOf(cs)); }

// ---- Heaps ------------------------------------------------------------------------------

// Each block carries a 16-byte header (size, owner) so the payload stays 16-byte aligned.
struct VxHeapRecord {
  // True only for g_processHeap, whose blocks are not tracked, so its calls skip the lock and the
  // set.
  bool process;
  std::mutex mutex;
  // Holds header addresses, not the payload pointers callers see.
  std::unordered_set<void*> blocks;  // private heaps only: freed by HeapDestroy
};

namespace {

// A block at 0x1000 has its payload at 0x1010; HeaderOf steps back by the same 16 bytes.
struct alignas(16) BlockHeader {
  SIZE_T size;
  VxHeapRecord* heap;
};
static_assert(sizeof(BlockHeader) == 16, "heap header keeps 16-byte alignment");

VxHeapRecord g_processHeap{true, {}, {}};

std::mutex& HeapListMutex() {
  static std::mutex m;
  return m;
}
std::unordered_set<VxHeapRecord*>& LiveHeaps() {
  static auto* heaps = new std::unordered_set<VxHeapRecord*>();
  return *heaps;
}

// Looks the handle up without dereferencing it, so a destroyed heap is refused without touching
// its memory. The lock is gone on return, so callers must not destroy a heap while others use it.
bool ValidHeap(HHEAP heap) {
  if (heap == &g_processHeap) return true;
  std::lock_guard<std::mutex> lock(HeapListMutex());
  return heap && LiveHeaps().count(heap);
}

BlockHeader* HeaderOf(LPCVOID memory) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(memory)) - sizeof(BlockHeader));
}

// Keeps the sum of header and payload size far from overflow.
constexpr SIZE_T kMaxHeapBlock = SIZE_T(1) << 40;

}  // namespace

VXAPI HHEAP GetProcessHeap(void) { return &g_processHeap; }

VXAPI HHEAP HeapCreate(DWORD, SIZE_T, SIZE_T) {
  auto* heap = new (std::nothrow) VxHeapRecord{false, {}, {}};
  if (!heap) return nullptr;
  std::lock_guard<std::mutex> lock(HeapListMutex());
  try {
    LiveHeaps().insert(heap);
  } catch (const std::bad_alloc&) {  // nothing throws across the C API
    delete heap;
    return nullptr;
  }
  return heap;
}

VXAPI BOOL HeapDestroy(HHEAP heap) {
  if (heap == &g_processHeap) return FALSE;
  {
    std::lock_guard<std::mutex> lock(HeapListMutex());
    // Erasing under the lock decides who destroys the heap: of two calls with the same handle,
    // only one finds it.
    if (!heap || !LiveHeaps().erase(heap)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  for (void* block : heap->blocks) std::free(block);
  delete heap;
  return TRUE;
}

// A request for 0 bytes still allocates the header, so it yields a real pointer that must be
// freed.
VXAPI LPVOID HeapAlloc(HHEAP heap, DWORD flags, SIZE_T bytes) {
  if (!ValidHeap(heap) || bytes > kMaxHeapBlock) return nullptr;
  void* block = (flags & HEAP_ZERO_MEMORY) ? vxp::AllocateZeroed(1, sizeof(BlockHeader) + bytes)
                                           : vxp::Allocate(sizeof(BlockHeader) + bytes);
  if (!block) return nullptr;
  auto* header = static_cast<BlockHeader*>(block);
  header->size = bytes;
  header->heap = heap;
  if (!heap->process) {
    std::lock_guard<std::mutex> lock(heap->mutex);
    try {
      heap->blocks.insert(block);
    } catch (const std::bad_alloc&) {  // nothing throws across the C API
      std::free(block);
      return nullptr;
    }
  }
  return header + 1;
}

VXAPI LPVOID HeapReAlloc(HHEAP heap, DWORD flags, LPVOID memory, SIZE_T bytes) {
  if (!memory) return nullptr;
  if (!ValidHeap(heap) || bytes > kMaxHeapBlock) return nullptr;
  BlockHeader* header = HeaderOf(memory);
  // The header is read from just before the payload, so memory must come from HeapAlloc or
  // HeapReAlloc; a block of another heap is refused.
  if (header->heap != heap) return nullptr;
  SIZE_T old = header->size;
  std::unique_lock<std::mutex> lock(heap->mutex, std::defer_lock);
  // Held to the end, so HeapAlloc and HeapFree never see the set while the block is out of it.
  if (!heap->process) lock.lock();
  // The block's node is taken out and put back with its new address: reinserting a node
  // allocates nothing, so the set cannot fail between the two.
  decltype(heap->blocks)::node_type node;
  if (!heap->process) node = heap->blocks.extract(header);
  void* block = vxp::Reallocate(header, sizeof(BlockHeader) + bytes);
  if (!node.empty()) {
    node.value() = block ? block : header;  // a failed realloc keeps the old block
    heap->blocks.insert(std::move(node));
  }
  if (!block) return nullptr;
  header = static_cast<BlockHeader*>(block);
  header->size = bytes;
  // Only the added tail is cleared: growing from 100 to 160 bytes zeroes bytes 100 to 159.
  if ((flags & HEAP_ZERO_MEMORY) && bytes > old) std::memset(reinterpret_cast<char*>(header + 1) + old, 0, bytes - old);
  return header + 1;
}

VXAPI BOOL HeapFree(HHEAP heap, DWORD, LPVOID memory) {
  if (!memory) return TRUE;
  if (!ValidHeap(heap)) return FALSE;
  BlockHeader* header = HeaderOf(memory);
  if (header->heap != heap) return FALSE;
  if (!heap->process) {
    std::lock_guard<std::mutex> lock(heap->mutex);
    // Has to precede the free. Otherwise another thread could be given the same address and record
    // it, and this erase would then remove that thread's entry.
    heap->blocks.erase(header);
  }
  std::free(header);
  return TRUE;
}

VXAPI SIZE_T HeapSize(HHEAP heap, DWORD, LPCVOID memory) {
  if (!memory || !ValidHeap(heap)) return static_cast<SIZE_T>(-1);
  // This is the size asked for, without the header.
  return HeaderOf(memory)->size;
}
