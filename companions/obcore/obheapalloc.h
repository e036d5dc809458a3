// Class-specific allocation from a process-wide ConcurrentFixedBlockHeap: a block of the heap
// while it has one, malloc beyond; on release, a pointer in the heap's range goes back to the
// heap and any other to free.
//
//   class Line : public ..., public ObHeapAllocated<Line, 65536, 2048> { ... };
//
// gives Line its operator new and delete (plain, nothrow and placement forms) over a heap of
// 65536 blocks of sizeof(Line), committed 2048 at a time. A class derived from Line that is
// larger than the block gets malloc.
//
// Lifetime: the heap is built on first use and closed when the library unloads (or the
// program exits), in reverse order of construction with the other statics. It is never
// destroyed: objects that outlive the close (held by a static destroyed later, or leaked by a
// client) are still freed correctly, because the close unmaps the range only when no block is
// handed out; otherwise the range stays mapped for good. Releasing an object after its code
// was unloaded is impossible anyway (its Release lives in the library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "obcore/obheap.h"

// A block of the heap when size fits it and it has one, else malloc; null only when malloc
// fails. Inline, so that a class's new reaches the thread's cache without a call; everything
// else is one call, so that the code around it keeps its values in registers.
void* ObHeapAllocSlow(ConcurrentFixedBlockHeap& heap, size_t size) noexcept;
inline void* ObHeapAlloc(ConcurrentFixedBlockHeap& heap, size_t size) noexcept {
  if (size <= heap.BlockSize())
    if (void* block = heap.TakeCached()) [[likely]]
      return block;
  return ObHeapAllocSlow(heap, size);
}
// Frees p as ObHeapAlloc got it: Free when p lies in the heap's range, else free.
inline void ObHeapFree(ConcurrentFixedBlockHeap& heap, void* p) noexcept {
  if (heap.Contains(p)) [[likely]]
    heap.Free(p);
  else
    std::free(p);
}

// Builds a process-wide heap in storage that is never destroyed.
ConcurrentFixedBlockHeap* ObOpenProcessHeap(void* storage, size_t blockSize, size_t maxBlocks, size_t growBlocks);

// Closes a process-wide heap when the statics of the library that made it are destroyed: a
// static object's destructor runs at that library's unload (or the program's exit), whereas
// a function given to atexit may outlive the unloaded library under some runtimes.
struct ObHeapCloser {
  ConcurrentFixedBlockHeap* heap;
  ~ObHeapCloser() { heap->Close(); }
};

template <class T, size_t MaxBlocks, size_t GrowBlocks>
class ObHeapAllocated {
 public:
  static void* operator new(size_t size) {
    if (void* p = ObHeapAlloc(Heap(), size)) return p;
    throw std::bad_alloc();
  }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return ObHeapAlloc(Heap(), size); }
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void* p) noexcept { ObHeapFree(Heap(), p); }
  static void operator delete(void* p, const std::nothrow_t&) noexcept { ObHeapFree(Heap(), p); }
  static void operator delete(void*, void*) noexcept {}

  static ConcurrentFixedBlockHeap& Heap() {
    // The heap lives in storage that no destructor ends; the closer opens it (one guard on
    // every new and delete) and closes it at unload.
    alignas(ConcurrentFixedBlockHeap) static unsigned char storage[sizeof(ConcurrentFixedBlockHeap)];
    static const ObHeapCloser closer{ObOpenProcessHeap(storage, sizeof(T), MaxBlocks, GrowBlocks)};
    (void)closer;
    return *std::launder(reinterpret_cast<ConcurrentFixedBlockHeap*>(storage));
  }

 protected:
  ObHeapAllocated() = default;
  ~ObHeapAllocated() = default;
};
