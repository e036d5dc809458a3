/*
 * Serves record memory from the thread's pool first and the arena second, and on release asks them
 * in the same order.
 */
#include "geometry/graph/GraphRecords.h"

#include "framework/BlockArena.h"
#include "geometry/graph/GraphErrors.h"
#include "obcore/obheap.h"

namespace KOVA {

void* AllocateGraphRecord(FixedBlockHeap* ThreadGlobals::*slot, size_t bytes) {
  ThreadGlobals* g = GetGlobals();
  if (FixedBlockHeap* pool = g->*slot; pool && bytes <= pool->BlockSize()) {
    if (void* block = pool->Alloc()) return block;
  }
  if (!g->graphArena) throw SegmentGraphError("no graph is active");
  return g->graphArena->Allocate(bytes);
}

void FreeGraphRecord(FixedBlockHeap* ThreadGlobals::*slot, void* block, size_t bytes) noexcept {
  if (!block) return;
  ThreadGlobals* g = PeekGlobals();
  if (!g) return;
  // Ownership decides, not bytes: a block small enough for the pool still came from the arena if
  // Alloc had none to give.
  if (FixedBlockHeap* pool = g->*slot; pool && pool->Owns(block)) {
    pool->Free(block);
    return;
  }
  if (g->graphArena && g->graphArena->Contains(block)) g->graphArena->Recycle(block, bytes);
}

}  // namespace KOVA
