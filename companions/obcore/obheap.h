// Pools of equal-size blocks in one reserved address range that never moves: the range is
// reserved whole when the heap is made and committed a step of blocks at a time as the blocks
// are first needed, so a heap may be sized for its worst case at no cost. A pointer is a block
// of the heap exactly when it lies in the range, which is how callers that fall back to malloc
// tell the two apart on release.
//
// FixedBlockHeap has one owner at a time (the graph pools); ConcurrentFixedBlockHeap serves
// every thread at once (the process-wide segment heaps). Built with AddressSanitizer, a block
// is poisoned while it is free, so a use after Free is reported as on malloc's blocks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Set when AddressSanitizer instruments the build: free blocks are poisoned then.
#if defined(__SANITIZE_ADDRESS__)
#define OB_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OB_HEAP_ASAN 1
#endif
#endif

// The reservation and block arithmetic the two heaps share. Each block ends in a link word of
// its own past the caller's bytes (the free lists and the handed-out mark): a free block can be
// poisoned whole but for it, and threads that use neighbouring blocks never write one line of
// shared bookkeeping.
class ObBlockRange {
 public:
  static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
  static constexpr uint32_t kHandedOut = 0xFFFFFFFEu;  // link word of a block in use
  static constexpr size_t kMaxBlocks = kHandedOut - 1;
  static constexpr size_t kLinkBytes = 8;  // one sanitizer granule, never poisoned

  // A size or count whose range would overflow, a count above kMaxBlocks, or a reservation the
  // kernel refuses give a range without blocks (Capacity() 0). A block size of 0 is served as
  // 1 byte. A step of 0 or above the count commits every block at the first growth.
  ObBlockRange(size_t blockSize, size_t maxBlocks, size_t growBlocks);
  ~ObBlockRange();
  ObBlockRange(const ObBlockRange&) = delete;
  ObBlockRange& operator=(const ObBlockRange&) = delete;

  size_t BlockSize() const { return m_blockSize; }
  uint32_t Capacity() const { return m_capacity; }
  // Blocks below this index are committed; it only grows until Release.
  uint32_t Committed() const { return m_committed.load(std::memory_order_acquire); }
  // Commits the next step. False when every block is committed or the kernel refuses.
  // Callers serialize it.
  bool Grow();
  // Unmaps the range: afterwards nothing is contained and nothing can be committed.
  void Release();

  // From the base address up to, not including, base plus the extent of the blocks.
  bool Contains(const void* p) const {
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - m_base.load(std::memory_order_relaxed);
    return offset < m_extent.load(std::memory_order_relaxed);
  }
  // The index of the block that starts at p.
  bool IndexOf(const void* p, uint32_t* index) const {
    if (!Contains(p)) return false;
    // Integer addresses: comparing pointers into different objects is not defined.
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - m_base.load(std::memory_order_relaxed);
    size_t quotient = 0;
    if (m_reciprocal) {
      // Division by multiplication (Lemire, Kaser and Kurz) for 32-bit offsets: exact, and a
      // fraction of a divide's latency on every Free.
      uint32_t n = static_cast<uint32_t>(offset);
      if (n * m_reciprocal > m_reciprocal - 1) return false;  // not a multiple of the stride
      quotient = static_cast<size_t>((static_cast<unsigned __int128>(m_reciprocal) * n) >> 64);
    } else {
      if (offset % m_stride != 0) return false;
      quotient = offset / m_stride;
    }
    if (quotient >= m_capacity) return false;
    *index = static_cast<uint32_t>(quotient);
    return true;
  }
  void* BlockAt(uint32_t index) const {
    return reinterpret_cast<void*>(m_base.load(std::memory_order_relaxed) + index * m_stride);
  }
  uint32_t& Link(uint32_t index) const {
    return *reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(BlockAt(index)) + m_stride - kLinkBytes);
  }

  // The block's bytes become usable (Hand) or, under AddressSanitizer, unusable (Poison).
  void* Hand(uint32_t index) const {
#ifdef OB_HEAP_ASAN
    Unpoison(index);
#endif
    return BlockAt(index);
  }
  void Poison([[maybe_unused]] uint32_t index) const {
#ifdef OB_HEAP_ASAN
    PoisonBlock(index);
#endif
  }

 private:
#ifdef OB_HEAP_ASAN
  void Unpoison(uint32_t index) const;
  void PoisonBlock(uint32_t index) const;
#endif
  size_t m_blockSize = 0;
  size_t m_stride = 0;
  uint64_t m_reciprocal = 0;  // of the stride, when every offset in the range fits 32 bits
  uint32_t m_capacity = 0;
  uint32_t m_growBlocks = 0;
  // Atomic so a test of a pointer on one thread never races the release at unload on another.
  std::atomic<uintptr_t> m_base{0};
  std::atomic<size_t> m_extent{0};  // bytes of blocks, rounded up to pages
  std::atomic<uint32_t> m_committed{0};
  size_t m_committedBytes = 0;
};

// Not thread-safe: one owner at a time.
class FixedBlockHeap {
 public:
  // Room for maxBlocks blocks, committed growBlocks at a time.
  FixedBlockHeap(size_t blockSize, size_t maxBlocks, size_t growBlocks);
  // blockCount blocks committed at once.
  FixedBlockHeap(size_t blockSize, size_t blockCount) : FixedBlockHeap(blockSize, blockCount, blockCount) {}
  FixedBlockHeap(const FixedBlockHeap&) = delete;
  FixedBlockHeap& operator=(const FixedBlockHeap&) = delete;

  // A free block aligned for any scalar, or null when none is free and the range is full.
  void* Alloc();
  // Returns a block; pointers that are no block of this heap, or blocks already free, are
  // ignored.
  void Free(void* block);
  // Every block free again; the lowest addresses are handed out first. Committed memory stays.
  void Reset();

  size_t BlockSize() const { return m_range.BlockSize(); }
  size_t Capacity() const { return m_range.Capacity(); }
  size_t InUse() const { return m_inUse; }
  // True for the start address of any block of this heap, free or not.
  bool Owns(const void* block) const;
  bool Contains(const void* p) const { return m_range.Contains(p); }

 private:
  ObBlockRange m_range;
  uint32_t m_free = ObBlockRange::kNoBlock;  // head of the freed blocks, newest first
  uint32_t m_fresh = 0;                      // blocks from here on were never handed out
  size_t m_inUse = 0;
};

// A thread's cache of one heap: a chain of free blocks linked through their link words, read
// and written by that thread alone (obheap.cpp).
struct ObHeapThreadCache {
  uint64_t id;     // of the heap whose blocks these are; 0 for none
  uint32_t head;   // newest block
  uint32_t tail;   // oldest: its link word takes the list's head when the chain goes there
  uint32_t count;
};
// Each of the first kSlots heaps alive owns one slot of every thread's caches.
struct ObHeapThreadCaches {
  static constexpr unsigned kSlots = 8;
  ObHeapThreadCache slots[kSlots];
  unsigned char state;
  static void ThreadEnds(void*);
};
// Initial-exec: a fixed offset from the thread pointer, no lookup per block. Constant-initialised
// and trivially destroyed, so valid on every thread at any time.
extern constinit thread_local ObHeapThreadCaches t_obHeapCaches __attribute__((tls_model("initial-exec")));

// Alloc and Free are safe for concurrent callers and take no lock. In front of everything is a
// cache of free blocks per thread (the first few heaps made get one): a thread that makes and
// releases objects in turn touches no shared word at all. A block freed into a full cache sends
// the whole cache, in one step, onto one of a few lock-free lists, the one of the freeing
// thread, so threads rarely meet on one list. A thread whose cache is empty pops its list a
// block at a time (blocks in a cache are that thread's alone, so it takes no more than it asks
// for); when that is empty it takes a run of committed blocks never handed out (the rest of the
// run goes into its cache), then blocks from the other lists, and only then commits the next
// step, the one thing that takes a lock. Any thread may free a block another allocated: it goes
// into the freeing thread's cache. A thread's cache goes back onto its list when the thread
// ends; a cache whose heap was closed or destroyed meanwhile is forgotten, never touched.
// Destroying the heap unmaps its range; the process-wide heaps are closed instead
// (obheapalloc.h).
class ConcurrentFixedBlockHeap {
 public:
  // Free blocks one thread's cache keeps (a few hundred objects made and released together, as
  // the pieces of a densified curve); one more sends them all to the thread's list.
  static constexpr uint32_t kCachedBlocks = 512;

  ConcurrentFixedBlockHeap(size_t blockSize, size_t maxBlocks, size_t growBlocks);
  ~ConcurrentFixedBlockHeap();
  ConcurrentFixedBlockHeap(const ConcurrentFixedBlockHeap&) = delete;
  ConcurrentFixedBlockHeap& operator=(const ConcurrentFixedBlockHeap&) = delete;

  // A free block aligned for any scalar, or null when the range is full (or closed). Near the
  // end of the range it may also answer null while another thread is placing the rest of a run
  // on its list: callers fall back to malloc either way.
  void* Alloc() {
    if (void* block = TakeCached()) [[likely]]
      return block;
    return AllocSlow();
  }
  // The common path of Alloc, inline: a block from the thread's cache, no shared word touched;
  // null when the cache has none.
  void* TakeCached() {
    uint32_t slot = m_slot.load(std::memory_order_relaxed);
    if (slot < ObHeapThreadCaches::kSlots) {
      ObHeapThreadCache& c = t_obHeapCaches.slots[slot];
      if (c.count && c.id == m_cacheId.load(std::memory_order_relaxed)) [[likely]] {
        uint32_t index = c.head;
        std::atomic_ref<uint32_t> link(m_range.Link(index));
        c.head = link.load(std::memory_order_relaxed);
        --c.count;
        link.store(ObBlockRange::kHandedOut, std::memory_order_relaxed);
        return m_range.Hand(index);
      }
    }
    return nullptr;
  }
  // Pointers that are no block of this heap and blocks already free are ignored (two frees of
  // one block racing each other are the callers' fault). Inline, the common path: the block
  // into the thread's cache.
  void Free(void* block) {
    uint32_t index = 0;
    // Link words of blocks never handed out are 0, never the handed-out mark; blocks not yet
    // committed have none that could be read.
    if (!m_range.IndexOf(block, &index) || index >= m_range.Committed() ||
        std::atomic_ref<uint32_t>(m_range.Link(index)).load(std::memory_order_relaxed) != ObBlockRange::kHandedOut)
      return;
    m_range.Poison(index);
    uint32_t slot = m_slot.load(std::memory_order_relaxed);
    if (slot < ObHeapThreadCaches::kSlots) {
      ObHeapThreadCache& c = t_obHeapCaches.slots[slot];
      if (c.count < kCachedBlocks && c.id == m_cacheId.load(std::memory_order_relaxed)) [[likely]] {
        CachePush(c, index);
        return;
      }
    }
    FreeSlow(index);
  }

  size_t BlockSize() const { return m_range.BlockSize(); }
  size_t Capacity() const { return m_range.Capacity(); }
  bool Contains(const void* p) const { return m_range.Contains(p); }
  // Counts the blocks handed out by walking every block: for tests and for Close.
  size_t CountInUse() const;

  // For the end of the heap's life while blocks may still be out: when none is handed out the
  // range is unmapped and Alloc answers null from then on; otherwise the range stays mapped
  // (and the heap working) so the blocks still out stay valid and can still be freed.
  // Answers whether the range was unmapped. Callers must not race it with Alloc or Free.
  // Blocks in the threads' caches are free: they keep no range mapped.
  bool Close();

  // Free blocks in the calling thread's cache of this heap (for tests).
  uint32_t CachedByThisThread() const;

 private:
  friend struct ObHeapThreadCaches;
  static constexpr unsigned kLists = 16;
  // Fresh blocks a thread takes at once, so that neighbouring blocks, and the link words in
  // them, are mostly one thread's.
  static constexpr uint32_t kRun = 16;
  // A list head: the first block's index in the low half and a count of changes in the high
  // half, so a head that was popped and pushed back between a reader's load and its
  // compare-exchange does not look unchanged.
  // 128 bytes apart: the processor fetches cache lines in pairs.
  struct alignas(128) List {
    std::atomic<uint64_t> head{ObBlockRange::kNoBlock};
  };

  static unsigned ThreadList();
  // After a thread met another on its own list: it takes the next list from now on.
  static void MoveOn(unsigned own);
  // Pop sets *contended and Push answers true when a compare-exchange lost to another thread.
  uint32_t Pop(List& list, bool* contended);
  bool Push(List& list, uint32_t index);
  // Claims a run of blocks never handed out, committing the next step only when grow is set;
  // the rest of the run goes into the cache when given one, else onto the list.
  uint32_t TakeFresh(List& own, bool grow, ObHeapThreadCache* cache);
  // Puts a chain of blocks linked head to tail onto the list in one step; true when it lost a
  // compare-exchange to another thread.
  bool PushChain(List& list, uint32_t head, uint32_t tail);
  void CachePush(ObHeapThreadCache& c, uint32_t index) {
    std::atomic_ref<uint32_t>(m_range.Link(index)).store(c.head, std::memory_order_relaxed);
    if (c.count == 0) c.tail = index;
    c.head = index;
    ++c.count;
  }
  // The parts of Alloc and Free past the thread's cache.
  void* AllocSlow();
  void FreeSlow(uint32_t index);
  // The calling thread's cache of this heap, emptied first when it holds another heap's blocks;
  // null when it has none or cannot keep one.
  ObHeapThreadCache* OwnCache(bool watch);

  // Marks a heap that has no cache (made after the others took every slot, or closed).
  static constexpr uint32_t kNoSlot = ~0u;
  static constexpr uint64_t kClosedId = ~uint64_t{0};
  // Which of the threads' cache slots is this heap's, and the identity a cache holding its
  // blocks carries: unique to this heap, so a slot that another heap reuses later, or a heap
  // closed meanwhile, never matches a stale cache.
  std::atomic<uint32_t> m_slot{kNoSlot};
  std::atomic<uint64_t> m_cacheId{kClosedId};
  List m_lists[kLists];
  alignas(128) std::atomic<uint32_t> m_fresh{0};  // blocks from here on were never handed out
  std::mutex m_growLock;
  ObBlockRange m_range;
};
