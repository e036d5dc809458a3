// Blocks carved in order from large chunks of the process heap and given back all at once: the
// store of records that live exactly as long as one owner's contents (a segment graph's curve
// values and the records its pools cannot hold). A block handed back early (Recycle) goes onto a
// free list of its size and serves the next request of that size; nothing else is freed before
// Reset. Not thread-safe: one owner at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KOVA {

class BlockArena {
 public:
  // Sizes up to this are recycled; larger blocks handed back are kept until Reset.
  static constexpr size_t c_RecycledBytes = 512;

  BlockArena() noexcept = default;
  ~BlockArena() { Reset(); }
  BlockArena(const BlockArena&) = delete;
  BlockArena& operator=(const BlockArena&) = delete;

  // bytes at the given alignment (a power of two, at most 64). A request of 0 bytes is served as
  // 1. Throws VxOutOfMemory when the heap cannot supply a chunk; the arena is then unchanged.
  void* Allocate(size_t bytes, size_t alignment = alignof(std::max_align_t));
  // A block of this arena of `bytes` (as asked) back for reuse; a null block is ignored.
  void Recycle(void* block, size_t bytes) noexcept;
  // Every chunk freed: no block stays valid.
  void Reset() noexcept;

  // Whether p lies in one of the chunks (a walk over them: for checks, not for hot paths).
  bool Contains(const void* p) const noexcept;
  size_t ChunkCount() const noexcept { return m_chunkCount; }

 private:
  struct Chunk {
    Chunk* next;
    size_t bytes;  // usable bytes after the header
  };
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr size_t c_Granule = 16;
  static constexpr size_t c_FirstChunk = 16 * 1024;
  static constexpr size_t c_LargestStep = 1024 * 1024;

  static size_t ClassOf(size_t bytes) noexcept { return (bytes + c_Granule - 1) / c_Granule; }

  Chunk* m_chunks = nullptr;  // newest first
  unsigned char* m_next = nullptr;
  unsigned char* m_end = nullptr;
  size_t m_chunkCount = 0;
  size_t m_nextChunk = c_FirstChunk;
  FreeBlock* m_free[c_RecycledBytes / c_Granule + 1] = {};
};

}  // namespace KOVA
