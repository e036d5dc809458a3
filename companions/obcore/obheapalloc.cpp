/*
 * Serves a block while the size fits and the heap has one, else malloc.
 */
#include "obcore/obheapalloc.h"

void* ObHeapAllocSlow(ConcurrentFixedBlockHeap& heap, size_t size) noexcept {
  if (size <= heap.BlockSize())
    if (void* block = heap.Alloc()) return block;
  // malloc(0) may answer null, which callers read as failure.
  return std::malloc(size ? size : 1);
}

ConcurrentFixedBlockHeap* ObOpenProcessHeap(void* storage, size_t blockSize, size_t maxBlocks, size_t growBlocks) {
  return new (storage) ConcurrentFixedBlockHeap(blockSize, maxBlocks, growBlocks);
}
