#include "framework/BlockArena.h"

#include <vexa/platform/winapi.h>

#include "framework/Exceptions.h"

namespace KOVA {

void* BlockArena::Allocate(size_t bytes, size_t alignment) {
  if (bytes == 0) bytes = 1;
  if (alignment < alignof(FreeBlock)) alignment = alignof(FreeBlock);
  // Recycled blocks keep the granule's alignment, which serves every record held here.
  if (bytes <= c_RecycledBytes && alignment <= c_Granule) {
    FreeBlock*& head = m_free[ClassOf(bytes)];
    if (head) {
      FreeBlock* block = head;
      head = block->next;
      return block;
    }
  }
  // Every block that may come back is carved whole to its size class.
  if (bytes <= c_RecycledBytes) bytes = ClassOf(bytes) * c_Granule;
  if (bytes > SIZE_MAX / 2) throw VxOutOfMemory("Out of memory");
  const auto aligned = [alignment](unsigned char* p) {
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(p) + alignment - 1) &
                                            ~static_cast<uintptr_t>(alignment - 1));
  };
  unsigned char* start = m_next ? aligned(m_next) : nullptr;
  if (!start || start > m_end || static_cast<size_t>(m_end - start) < bytes) {
    size_t room = m_nextChunk;
    while (room < bytes + alignment) room *= 2;
    void* raw = HeapAlloc(GetProcessHeap(), 0, sizeof(Chunk) + room);
    if (!raw) throw VxOutOfMemory("Out of memory");
    auto* chunk = static_cast<Chunk*>(raw);
    chunk->next = m_chunks;
    chunk->bytes = room;
    m_chunks = chunk;
    ++m_chunkCount;
    if (m_nextChunk < c_LargestStep) m_nextChunk *= 2;
    m_next = reinterpret_cast<unsigned char*>(chunk + 1);
    m_end = m_next + room;
    start = aligned(m_next);
  }
  m_next = start + bytes;
  return start;
}

void BlockArena::Recycle(void* block, size_t bytes) noexcept {
  if (!block || bytes > c_RecycledBytes) return;
  if (bytes == 0) bytes = 1;
  auto* free = static_cast<FreeBlock*>(block);
  FreeBlock*& head = m_free[ClassOf(bytes)];
  free->next = head;
  head = free;
}

void BlockArena::Reset() noexcept {
  while (m_chunks) {
    Chunk* next = m_chunks->next;
    HeapFree(GetProcessHeap(), 0, m_chunks);
    m_chunks = next;
  }
  m_next = m_end = nullptr;
  m_chunkCount = 0;
  m_nextChunk = c_FirstChunk;
  for (FreeBlock*& head : m_free) head = nullptr;
}

bool BlockArena::Contains(const void* p) const noexcept {
  const auto at = reinterpret_cast<uintptr_t>(p);
  for (const Chunk* c = m_chunks; c; c = c->next) {
    const auto base = reinterpret_cast<uintptr_t>(c + 1);
    if (at >= base && at - base < c->bytes) return true;
  }
  return false;
}

}  // namespace KOVA
