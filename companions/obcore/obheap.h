// Pool of equal-size blocks carved from one slab. Not thread-safe: one owner at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FixedBlockHeap {
 public:
  // A size or count whose slab would overflow, or a slab that cannot be allocated, gives a
  // heap without blocks (Capacity() 0). A block size of 0 is served as 1 byte.
  FixedBlockHeap(size_t blockSize, size_t blockCount);
  ~FixedBlockHeap();
  FixedBlockHeap(const FixedBlockHeap&) = delete;
  FixedBlockHeap& operator=(const FixedBlockHeap&) = delete;

  // A free block aligned for any scalar, or null when none is free.
  void* Alloc();
  // Returns a block; pointers that are no block of this heap, or blocks already free, are
  // ignored.
  void Free(void* block);
  // Every block free again.
  void Reset();

  size_t BlockSize() const { return m_blockSize; }
  size_t Capacity() const { return m_capacity; }
  size_t InUse() const { return m_inUse; }
  // True for the start address of any block of this heap, free or not.
  bool Owns(const void* block) const;

 private:
  bool IndexOf(const void* block, size_t* index) const;

  size_t m_blockSize = 0;
  size_t m_stride = 0;
  size_t m_capacity = 0;
  size_t m_inUse = 0;
  unsigned char* m_slab = nullptr;
  std::vector<size_t> m_free;        // stack of free block indices
  std::vector<unsigned char> m_used;  // per block: handed out
};
