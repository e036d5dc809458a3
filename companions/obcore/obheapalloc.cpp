#include "obcore/obheapalloc.h"

ConcurrentFixedBlockHeap* ObOpenProcessHeap(void* storage, size_t blockSize, size_t maxBlocks, size_t growBlocks) {
  return new (storage) ConcurrentFixedBlockHeap(blockSize, maxBlocks, growBlocks);
}
