// A growable array of plain values for the core's bulk records: no element is initialized or
// destroyed, counts are size_t, and every byte count is checked before it is computed. The
// block comes from the platform's process heap, which a test can make fail like any other
// allocation; running out, or a count whose bytes do not fit, throws std::bad_alloc and leaves
// the array as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "vexa/platform/winapi.h"

namespace KOVA::PolyCore {

template <class T>
class PodArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "PodArray moves its elements by bytes");

 public:
  // The largest count whose bytes fit in a size_t.
  static constexpr size_t c_MaxCount = std::numeric_limits<size_t>::max() / sizeof(T);

  PodArray() noexcept = default;
  ~PodArray() { Free(); }
  PodArray(const PodArray&) = delete;
  PodArray& operator=(const PodArray&) = delete;
  PodArray(PodArray&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)),
        m_size(std::exchange(other.m_size, 0)),
        m_capacity(std::exchange(other.m_capacity, 0)) {}
  PodArray& operator=(PodArray&& other) noexcept {
    if (this != &other) {
      Free();
      m_data = std::exchange(other.m_data, nullptr);
      m_size = std::exchange(other.m_size, 0);
      m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
  }

  size_t Size() const noexcept { return m_size; }
  size_t Capacity() const noexcept { return m_capacity; }
  bool Empty() const noexcept { return m_size == 0; }
  T* Data() noexcept { return m_data; }
  const T* Data() const noexcept { return m_data; }
  T& operator[](size_t i) noexcept { return m_data[i]; }
  const T& operator[](size_t i) const noexcept { return m_data[i]; }

  // Bytes for n elements; throws when they do not fit.
  static size_t Bytes(size_t n) {
    if (n > c_MaxCount) throw std::bad_alloc();
    return n * sizeof(T);
  }

  // Room for exactly n elements when there is less: builds that know their size never grow.
  void Reserve(size_t n) {
    if (n > m_capacity) Reallocate(n);
  }

  // Room for n elements, growing by half the capacity (and by 4 elements) at least: edits that
  // add one at a time reallocate a logarithmic number of times.
  void ReserveGrowing(size_t n) {
    if (n <= m_capacity) return;
    size_t grown = m_capacity + (m_capacity / 2 > 4 ? m_capacity / 2 : 4);
    if (grown < m_capacity || grown > c_MaxCount) grown = c_MaxCount;
    Reallocate(n > grown ? n : grown);
  }

  // n elements; new ones are not initialized.
  void Resize(size_t n) {
    ReserveGrowing(n);
    m_size = n;
  }
  void Clear() noexcept { m_size = 0; }
  // The elements and the block gone.
  void Release() noexcept {
    Free();
    m_data = nullptr;
    m_size = m_capacity = 0;
  }

  void PushBack(const T& value) {
    if (m_size == m_capacity) {
      const T copy = value;  // value may lie in the block about to move
      ReserveGrowing(m_size + 1);
      m_data[m_size++] = copy;
      return;
    }
    m_data[m_size++] = value;
  }

  // Replaces the n elements at `at` by `incoming` uninitialized ones, which the caller fills,
  // within the capacity already reserved; answers where they start. The tail moves by bytes.
  T* SpliceReserved(size_t at, size_t n, size_t incoming) noexcept {
    const size_t tail = m_size - at - n;
    if (incoming != n && tail) std::memmove(m_data + at + incoming, m_data + at + n, tail * sizeof(T));
    m_size = m_size - n + incoming;
    return m_data + at;
  }

  // Fills [first, first + n) with value.
  void Fill(size_t first, size_t n, const T& value) noexcept {
    for (size_t i = first; i < first + n; ++i) m_data[i] = value;
  }

 private:
  void Reallocate(size_t n) {
    const size_t bytes = Bytes(n);
    void* block = m_data ? HeapReAlloc(GetProcessHeap(), 0, m_data, bytes) : HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!block) throw std::bad_alloc();
    m_data = static_cast<T*>(block);
    m_capacity = n;
  }
  void Free() noexcept {
    if (m_data) HeapFree(GetProcessHeap(), 0, m_data);
  }

  T* m_data = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

}  // namespace KOVA::PolyCore
