#include "obcore/obheap.h"
#include "obcore/obthreadend.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#ifdef OB_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Rounds up to whole pages; false when that overflows.
bool RoundToPages(size_t bytes, size_t* rounded) {
  size_t page = PageSize();
  if (bytes > SIZE_MAX - (page - 1)) return false;
  *rounded = (bytes + page - 1) / page * page;
  return true;
}

#ifdef OB_HEAP_ASAN
void PoisonBytes(void* p, size_t bytes) { ASAN_POISON_MEMORY_REGION(p, bytes); }
#endif

void UnpoisonBytes([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) {
#ifdef OB_HEAP_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

uint32_t IndexOfHead(uint64_t head) { return static_cast<uint32_t>(head); }
uint64_t NextHead(uint64_t head, uint32_t index) { return ((head >> 32) + 1) << 32 | index; }

}  // namespace

ObBlockRange::ObBlockRange(size_t blockSize, size_t maxBlocks, size_t growBlocks) : m_blockSize(blockSize) {
  size_t size = blockSize ? blockSize : 1;
  if (size > SIZE_MAX - kLinkBytes - (kAlign - 1) || maxBlocks == 0 || maxBlocks > kMaxBlocks) return;
  size_t stride = (size + kLinkBytes + kAlign - 1) / kAlign * kAlign;
  if (maxBlocks > SIZE_MAX / stride) return;
  size_t extent = 0;
  if (!RoundToPages(stride * maxBlocks, &extent)) return;
  // Address space only: Grow commits it.
  void* base = mmap(nullptr, extent, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return;
#ifdef OB_HEAP_ASAN
  // Blocks hold the only pointers to what they own: the leak checker must look inside them.
  __lsan_register_root_region(base, extent);
#endif
  m_stride = stride;
  if (extent <= (size_t{1} << 32)) m_reciprocal = UINT64_MAX / stride + 1;
  m_capacity = static_cast<uint32_t>(maxBlocks);
  m_growBlocks = growBlocks == 0 || growBlocks > maxBlocks ? m_capacity : static_cast<uint32_t>(growBlocks);
  m_base.store(reinterpret_cast<uintptr_t>(base), std::memory_order_relaxed);
  m_extent.store(extent, std::memory_order_relaxed);
}

ObBlockRange::~ObBlockRange() { Release(); }

bool ObBlockRange::Grow() {
  uint32_t committed = m_committed.load(std::memory_order_relaxed);
  if (committed >= m_capacity) return false;
  uint32_t target = committed + std::min(m_growBlocks, m_capacity - committed);
  size_t bytes = 0;
  RoundToPages(target * m_stride, &bytes);  // cannot overflow: below the extent
  unsigned char* base = reinterpret_cast<unsigned char*>(m_base.load(std::memory_order_relaxed));
  if (bytes > m_committedBytes &&
      mprotect(base + m_committedBytes, bytes - m_committedBytes, PROT_READ | PROT_WRITE) != 0)
    return false;
  m_committedBytes = std::max(bytes, m_committedBytes);
  for (uint32_t i = committed; i < target; ++i) Poison(i);
  m_committed.store(target, std::memory_order_release);
  return true;
}

void ObBlockRange::Release() {
  uintptr_t base = m_base.load(std::memory_order_relaxed);
  if (!base) return;
  size_t extent = m_extent.load(std::memory_order_relaxed);
  m_extent.store(0, std::memory_order_relaxed);
  m_base.store(0, std::memory_order_relaxed);
  m_committed.store(0, std::memory_order_relaxed);
  m_capacity = 0;
  // The shadow of an unmapped range would otherwise still be poisoned for the next mapping there.
  UnpoisonBytes(reinterpret_cast<void*>(base), m_committedBytes);
#ifdef OB_HEAP_ASAN
  __lsan_unregister_root_region(reinterpret_cast<void*>(base), extent);
#endif
  munmap(reinterpret_cast<void*>(base), extent);
  m_committedBytes = 0;
}

#ifdef OB_HEAP_ASAN
void ObBlockRange::Unpoison(uint32_t index) const { UnpoisonBytes(BlockAt(index), m_blockSize ? m_blockSize : 1); }

void ObBlockRange::PoisonBlock(uint32_t index) const { PoisonBytes(BlockAt(index), m_stride - kLinkBytes); }
#endif

// ---- FixedBlockHeap ----

FixedBlockHeap::FixedBlockHeap(size_t blockSize, size_t maxBlocks, size_t growBlocks)
    : m_range(blockSize, maxBlocks, growBlocks) {}

void* FixedBlockHeap::Alloc() {
  uint32_t index = m_free;
  if (index != ObBlockRange::kNoBlock) {
    m_free = m_range.Link(index);
  } else {
    if (m_fresh >= m_range.Committed() && !m_range.Grow()) return nullptr;
    index = m_fresh++;
  }
  m_range.Link(index) = ObBlockRange::kHandedOut;
  ++m_inUse;
  return m_range.Hand(index);
}

void FixedBlockHeap::Free(void* block) {
  uint32_t index = 0;
  // Link words at and above m_fresh are stale from before a Reset.
  if (!m_range.IndexOf(block, &index) || index >= m_fresh || m_range.Link(index) != ObBlockRange::kHandedOut)
    return;
  m_range.Poison(index);
  m_range.Link(index) = m_free;
  m_free = index;
  --m_inUse;
}

void FixedBlockHeap::Reset() {
  for (uint32_t i = 0; i < m_fresh; ++i) m_range.Poison(i);
  m_free = ObBlockRange::kNoBlock;
  m_fresh = 0;
  m_inUse = 0;
}

bool FixedBlockHeap::Owns(const void* block) const {
  uint32_t index = 0;
  return m_range.IndexOf(block, &index);
}

// ---- ConcurrentFixedBlockHeap ----
//
// Orders: a push publishes the block (its contents and its poisoning) with a release on the
// list head, and a pop acquires it there, so a block freed on one thread is whole when another
// takes it. Link words are read by pops that may lose their race, hence atomic; their own
// order comes from the head.

// ---- The threads' caches ----
//
// A thread's cache of one heap is a chain of free blocks linked through their link words, read
// and written by that thread alone. Each of the first kCacheSlots heaps alive owns one slot of
// every thread's caches; the slot's identity says whose blocks it holds.

constinit thread_local ObHeapThreadCaches t_obHeapCaches __attribute__((tls_model("initial-exec"))){};

namespace {

constexpr unsigned kCacheSlots = ObHeapThreadCaches::kSlots;

enum : unsigned char {
  kUnwatched,  // the thread has not kept a block yet
  kWatched,    // its end sends its caches back to the heaps
  kEnded,      // it is ending, or its end cannot be watched: it keeps no blocks
};

// The heaps that own the slots, and the ending threads that hand their caches back to them,
// meet under this lock: a heap is never destroyed or closed while a cache goes back to it.
constinit std::mutex s_cacheLock;
struct CacheOwner {
  ConcurrentFixedBlockHeap* heap;
  uint64_t id;
};
constinit CacheOwner s_owners[kCacheSlots] = {};
constinit uint64_t s_lastId = 0;

}  // namespace

namespace {

// The value of the thread's key is only a mark that the thread keeps blocks.
constinit ObThreadEndStep s_threadEnd(&ObHeapThreadCaches::ThreadEnds, s_cacheLock);

// Has the thread's end send its caches back; false when it cannot be watched.
bool WatchThread(ObHeapThreadCaches& caches) {
  std::scoped_lock lock(s_cacheLock);
  return s_threadEnd.WatchLocked(&caches);
}

}  // namespace

void ObHeapThreadCaches::ThreadEnds(void*) {
  ObHeapThreadCaches& caches = t_obHeapCaches;
  std::scoped_lock lock(s_cacheLock);
  for (unsigned i = 0; i < kCacheSlots; ++i) {
    ObHeapThreadCache& c = caches.slots[i];
    // A heap closed or destroyed since, or another one in its slot: the blocks are forgotten.
    ConcurrentFixedBlockHeap* heap = s_owners[i].heap;
    if (c.count && heap && s_owners[i].id == c.id)
      heap->PushChain(heap->m_lists[ConcurrentFixedBlockHeap::ThreadList()], c.head, c.tail);
    c = ObHeapThreadCache{};
  }
  // Blocks the thread frees from now on (its later detach steps) go straight to the lists.
  caches.state = kEnded;
}

ConcurrentFixedBlockHeap::ConcurrentFixedBlockHeap(size_t blockSize, size_t maxBlocks, size_t growBlocks)
    : m_range(blockSize, maxBlocks, growBlocks) {
  if (m_range.Capacity() == 0) return;
  std::scoped_lock lock(s_cacheLock);
  for (unsigned i = 0; i < kCacheSlots; ++i) {
    if (s_owners[i].heap) continue;
    s_owners[i] = CacheOwner{this, ++s_lastId};
    m_cacheId.store(s_owners[i].id, std::memory_order_relaxed);
    m_slot.store(i, std::memory_order_relaxed);
    return;
  }
}

ConcurrentFixedBlockHeap::~ConcurrentFixedBlockHeap() {
  std::scoped_lock lock(s_cacheLock);
  uint32_t slot = m_slot.load(std::memory_order_relaxed);
  if (slot < kCacheSlots && s_owners[slot].heap == this) s_owners[slot] = CacheOwner{};
}

ObHeapThreadCache* ConcurrentFixedBlockHeap::OwnCache(bool watch) {
  uint32_t slot = m_slot.load(std::memory_order_relaxed);
  if (slot >= kCacheSlots) return nullptr;
  ObHeapThreadCaches& caches = t_obHeapCaches;
  if (caches.state == kUnwatched) {
    // A thread keeps blocks only once its end is sure to send them back.
    if (!watch) return nullptr;
    caches.state = WatchThread(caches) ? kWatched : kEnded;
  }
  if (caches.state != kWatched) return nullptr;
  uint64_t id = m_cacheId.load(std::memory_order_relaxed);
  if (id == kClosedId) return nullptr;
  ObHeapThreadCache& c = caches.slots[slot];
  // Blocks of a heap gone from this slot: never touched again.
  if (c.id != id) c = ObHeapThreadCache{id, ObBlockRange::kNoBlock, ObBlockRange::kNoBlock, 0};
  return &c;
}

uint32_t ConcurrentFixedBlockHeap::CachedByThisThread() const {
  uint32_t slot = m_slot.load(std::memory_order_relaxed);
  if (slot >= kCacheSlots) return 0;
  const ObHeapThreadCache& c = t_obHeapCaches.slots[slot];
  return c.id == m_cacheId.load(std::memory_order_relaxed) ? c.count : 0;
}

namespace {
// The list of the calling thread: numbered in the order threads first come, and moved on to the
// next list when the thread meets another on its own (threads come and go, so numbers mod the
// list count can meet).
constexpr unsigned kUnnumbered = ~0u;
// Initial-exec: a fixed offset from the thread pointer, with no lookup per block (a few bytes
// of the static TLS reserve that dynamically loaded libraries may use).
__attribute__((tls_model("initial-exec"))) thread_local unsigned t_list = kUnnumbered;
}  // namespace

unsigned ConcurrentFixedBlockHeap::ThreadList() {
  static std::atomic<unsigned> s_threads{0};
  if (t_list == kUnnumbered) t_list = s_threads.fetch_add(1, std::memory_order_relaxed) % kLists;
  return t_list;
}

void ConcurrentFixedBlockHeap::MoveOn(unsigned own) { t_list = (own + 1) % kLists; }

uint32_t ConcurrentFixedBlockHeap::Pop(List& list, bool* contended) {
  uint64_t head = list.head.load(std::memory_order_acquire);
  for (;;) {
    uint32_t index = IndexOfHead(head);
    if (index == ObBlockRange::kNoBlock) return index;
    uint32_t next = std::atomic_ref<uint32_t>(m_range.Link(index)).load(std::memory_order_relaxed);
    if (list.head.compare_exchange_weak(head, NextHead(head, next), std::memory_order_acquire,
                                        std::memory_order_acquire))
      return index;
    *contended = true;
  }
}

bool ConcurrentFixedBlockHeap::PushChain(List& list, uint32_t first, uint32_t last) {
  std::atomic_ref<uint32_t> link(m_range.Link(last));
  uint64_t head = list.head.load(std::memory_order_relaxed);
  bool contended = false;
  for (;;) {
    link.store(IndexOfHead(head), std::memory_order_relaxed);
    if (list.head.compare_exchange_weak(head, NextHead(head, first), std::memory_order_release,
                                        std::memory_order_relaxed))
      return contended;
    contended = true;
  }
}

bool ConcurrentFixedBlockHeap::Push(List& list, uint32_t index) { return PushChain(list, index, index); }

uint32_t ConcurrentFixedBlockHeap::TakeFresh(List& own, bool grow, ObHeapThreadCache* cache) {
  uint32_t fresh = m_fresh.load(std::memory_order_relaxed);
  uint32_t end = 0;
  for (;;) {
    uint32_t committed = m_range.Committed();
    if (fresh >= committed) {
      if (!grow) return ObBlockRange::kNoBlock;
      std::scoped_lock lock(m_growLock);
      if (fresh >= m_range.Committed() && !m_range.Grow()) return ObBlockRange::kNoBlock;
      continue;
    }
    end = std::min(fresh + kRun, committed);
    if (m_fresh.compare_exchange_weak(fresh, end, std::memory_order_relaxed)) break;
  }
  // The rest of the run goes into the thread's cache, or its own list.
  for (uint32_t i = end - 1; i > fresh; --i) {
    m_range.Poison(i);
    if (cache && cache->count < kCachedBlocks)
      CachePush(*cache, i);
    else
      Push(own, i);
  }
  return fresh;
}

void* ConcurrentFixedBlockHeap::AllocSlow() {
  // Committed blocks never handed out come before other threads' lists, so threads start on
  // runs of their own; the others' lists come before committing more memory.
  ObHeapThreadCache* cache = OwnCache(false);
  unsigned own = ThreadList();
  bool contended = false;
  uint32_t index = Pop(m_lists[own], &contended);
  if (contended) MoveOn(own);
  if (index == ObBlockRange::kNoBlock) index = TakeFresh(m_lists[own], false, cache);
  for (unsigned i = 1; index == ObBlockRange::kNoBlock && i < kLists; ++i) {
    List& other = m_lists[(own + i) % kLists];
    if (IndexOfHead(other.head.load(std::memory_order_relaxed)) != ObBlockRange::kNoBlock)
      index = Pop(other, &contended);
  }
  if (index == ObBlockRange::kNoBlock) index = TakeFresh(m_lists[own], true, cache);
  if (index == ObBlockRange::kNoBlock) return nullptr;
  std::atomic_ref<uint32_t>(m_range.Link(index)).store(ObBlockRange::kHandedOut, std::memory_order_relaxed);
  return m_range.Hand(index);
}

void ConcurrentFixedBlockHeap::FreeSlow(uint32_t index) {
  unsigned own = ThreadList();
  ObHeapThreadCache* cache = OwnCache(true);
  if (!cache) {
    if (Push(m_lists[own], index)) MoveOn(own);
    return;
  }
  if (cache->count >= kCachedBlocks) {
    // Full: the whole cache goes to the thread's list in one step.
    if (PushChain(m_lists[own], cache->head, cache->tail)) MoveOn(own);
    cache->count = 0;
  }
  CachePush(*cache, index);
}

size_t ConcurrentFixedBlockHeap::CountInUse() const {
  size_t count = 0;
  uint32_t fresh = std::min(m_fresh.load(std::memory_order_acquire), m_range.Capacity());
  for (uint32_t i = 0; i < fresh; ++i)
    if (std::atomic_ref<uint32_t>(m_range.Link(i)).load(std::memory_order_relaxed) == ObBlockRange::kHandedOut)
      ++count;
  return count;
}

bool ConcurrentFixedBlockHeap::Close() {
  if (CountInUse() != 0) return false;
  std::scoped_lock lock(m_growLock, s_cacheLock);
  // Every cache of this heap is forgotten, also those of threads that end later.
  uint32_t slot = m_slot.load(std::memory_order_relaxed);
  if (slot < kCacheSlots && s_owners[slot].heap == this) s_owners[slot] = CacheOwner{};
  m_slot.store(kNoSlot, std::memory_order_relaxed);
  m_cacheId.store(kClosedId, std::memory_order_relaxed);
  for (List& list : m_lists) list.head.store(ObBlockRange::kNoBlock, std::memory_order_relaxed);
  m_range.Release();
  return true;
}
