#include "geometry/core/PointPool.h"

#include <atomic>
#include <mutex>
#include <new>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"

// Under AddressSanitizer a block in a list stays poisoned, so a point used after its release is
// still caught although its memory is not freed.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace KOVA::PointPool {

namespace {

constexpr std::size_t c_BlockSize = sizeof(Point);

struct FreeBlock {
  FreeBlock* next;
};

enum : unsigned char {
  c_Unwatched,  // the thread has not kept a block yet
  c_Watched,    // its end runs the detach step below, which frees the list
  c_Ended,      // it is ending (or cannot be watched): blocks go straight back to the system
};

// Constant-initialised and trivially destroyed: valid on every thread at any time, also while
// the library's statics are destroyed at process exit.
struct Cache {
  FreeBlock* head;
  unsigned count;
  unsigned char state;
  Cache* previous;  // the list of watched threads' caches
  Cache* next;
};
// Initial-exec, as the block heap's list number: no lookup per point made or released.
__attribute__((tls_model("initial-exec"))) constinit thread_local Cache t_cache{nullptr, 0, c_Unwatched,
                                                                           nullptr, nullptr};

std::atomic<bool> s_unloading{false};

// The watched threads' caches, so that unloading frees them without touching thread-local
// storage: a thread's first look at the library's TLS block while the library is being
// unloaded leaves the sanitizers' records of it stale.
std::mutex s_watchedLock;
Cache* s_watched = nullptr;

FreeBlock* Pop(Cache& c) {
  FreeBlock* b = c.head;
  ASAN_UNPOISON_MEMORY_REGION(b, c_BlockSize);
  c.head = b->next;
  --c.count;
  return b;
}

void Push(Cache& c, void* block) {
  auto* b = static_cast<FreeBlock*>(block);
  b->next = c.head;
  ASAN_POISON_MEMORY_REGION(b, c_BlockSize);
  c.head = b;
  ++c.count;
}

bool Takes(const Cache& c) {
  return c.state == c_Watched && c.count < c_MaxCachedBlocks && !s_unloading.load(std::memory_order_relaxed);
}

void Drain(Cache& c) {
  while (c.head) ::operator delete(Pop(c));
}

void Enlist(Cache& c) {
  std::scoped_lock lock(s_watchedLock);
  c.previous = nullptr;
  c.next = s_watched;
  if (s_watched) s_watched->previous = &c;
  s_watched = &c;
}

// Frees the cache's blocks and takes it off the list; it takes no blocks from then on. The
// caller holds s_watchedLock.
void EndLocked(Cache& c) {
  Drain(c);
  if (c.state == c_Watched) {
    if (c.previous)
      c.previous->next = c.next;
    else
      s_watched = c.next;
    if (c.next) c.next->previous = c.previous;
    c.previous = c.next = nullptr;
  }
  c.state = c_Ended;
}

BOOL ThreadEnd(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_THREAD_DETACH) {
    std::scoped_lock lock(s_watchedLock);
    EndLocked(t_cache);
  }
  return TRUE;
}

// The pool's own entry in the platform's thread-detach list, keyed by an address of its own.
// It is there from load on, before any thread can end holding blocks: an entry added while a
// thread ends (by the library's own detach step releasing points) would miss that thread.
// Whichever of the two runs first, a thread's list is freed: released before the pool's step,
// the blocks are in the list it frees; after it, they go straight back to the system.
struct Lifetime {
  Lifetime();
  ~Lifetime();
} s_lifetime;

HMODULE Key() { return reinterpret_cast<HMODULE>(&s_lifetime); }

Lifetime::Lifetime() { VxRegisterDllMain(Key(), &ThreadEnd); }

// Unload (or process exit, which may come before the library's detach step): every watched
// list is freed and the lists stop taking blocks, so points released afterwards (the thread
// records' scratch points) go straight back to the system.
Lifetime::~Lifetime() {
  s_unloading.store(true);
  VxUnregisterDllMain(Key());
  std::scoped_lock lock(s_watchedLock);
  while (s_watched) EndLocked(*s_watched);
}

// A thread keeps blocks only once its end is sure to free them: the first block it gives
// back has the platform watch the thread's end.
__attribute__((noinline)) bool FreeFirst(Cache& c, void* block) {
  if (!WatchThreadExit()) {
    c.state = c_Ended;
    return false;
  }
  c.state = c_Watched;
  Enlist(c);
  if (!Takes(c)) return false;
  Push(c, block);
  return true;
}

}  // namespace

// The common paths find the thread's list once and do no more than a pop or a push.
void* Allocate(std::size_t size) noexcept {
  if (size == c_BlockSize) {
    Cache& c = t_cache;
    if (c.head) return Pop(c);
  }
  return ::operator new(size, std::nothrow);
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == c_BlockSize) {
    Cache& c = t_cache;
    if (Takes(c)) {
      Push(c, block);
      return;
    }
    if (c.state == c_Unwatched && !s_unloading.load(std::memory_order_relaxed) && FreeFirst(c, block)) return;
  }
  ::operator delete(block);
}

unsigned CachedBlocks() noexcept { return t_cache.count; }

void Trim() noexcept {
  std::scoped_lock lock(s_watchedLock);
  Drain(t_cache);
}

}  // namespace KOVA::PointPool
