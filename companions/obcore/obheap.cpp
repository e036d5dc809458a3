#include "obcore/obheap.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);
}

FixedBlockHeap::FixedBlockHeap(size_t blockSize, size_t blockCount) : m_blockSize(blockSize) {
  size_t size = blockSize ? blockSize : 1;
  if (size > SIZE_MAX - (kAlign - 1) || blockCount == 0) return;
  size_t stride = (size + kAlign - 1) / kAlign * kAlign;
  if (blockCount > SIZE_MAX / stride) return;
  try {
    m_free.reserve(blockCount);
    m_used.assign(blockCount, 0);
    m_slab = static_cast<unsigned char*>(::operator new(stride * blockCount, std::align_val_t(kAlign)));
  } catch (const std::bad_alloc&) {
    m_free = {};
    m_used = {};
    return;
  }
  m_stride = stride;
  m_capacity = blockCount;
  Reset();
}

FixedBlockHeap::~FixedBlockHeap() {
  if (m_slab) ::operator delete(m_slab, std::align_val_t(kAlign));
}

void* FixedBlockHeap::Alloc() {
  if (m_free.empty()) return nullptr;
  size_t index = m_free.back();
  m_free.pop_back();
  m_used[index] = 1;
  ++m_inUse;
  return m_slab + index * m_stride;
}

void FixedBlockHeap::Free(void* block) {
  size_t index = 0;
  if (!IndexOf(block, &index) || !m_used[index]) return;
  m_used[index] = 0;
  --m_inUse;
  m_free.push_back(index);  // capacity reserved for every block: cannot throw
}

void FixedBlockHeap::Reset() {
  m_free.clear();
  // Lowest addresses are handed out first.
  for (size_t i = m_capacity; i > 0; --i) m_free.push_back(i - 1);
  std::fill(m_used.begin(), m_used.end(), 0);
  m_inUse = 0;
}

bool FixedBlockHeap::Owns(const void* block) const {
  size_t index = 0;
  return IndexOf(block, &index);
}

bool FixedBlockHeap::IndexOf(const void* block, size_t* index) const {
  if (!m_slab || !block) return false;
  // Integer addresses: comparing pointers into different objects is not defined.
  uintptr_t p = reinterpret_cast<uintptr_t>(block);
  uintptr_t base = reinterpret_cast<uintptr_t>(m_slab);
  if (p < base) return false;
  uintptr_t offset = p - base;
  if (offset % m_stride != 0 || offset / m_stride >= m_capacity) return false;
  *index = offset / m_stride;
  return true;
}
