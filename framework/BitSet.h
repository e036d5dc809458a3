// A fixed number of bits, all clear at first; indices outside the set read as clear and are
// not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KOVA {

class BitSet {
 public:
  // Throws std::bad_alloc.
  explicit BitSet(size_t count) : m_count(count), m_words((count + 63) / 64, 0) {}

  size_t Count() const { return m_count; }
  bool Test(size_t i) const { return i < m_count && (m_words[i / 64] >> (i % 64)) & 1u; }
  void Set(size_t i, bool on = true) {
    if (i >= m_count) return;
    const uint64_t bit = uint64_t{1} << (i % 64);
    m_words[i / 64] = on ? (m_words[i / 64] | bit) : (m_words[i / 64] & ~bit);
  }
  void SetAll() {
    for (size_t i = 0; i < m_words.size(); ++i) m_words[i] = ~uint64_t{0};
    TrimLast();
  }
  void ClearAll() {
    for (uint64_t& w : m_words) w = 0;
  }

 private:
  // Bits past the count stay clear, so that whole-word reads see only the set's own bits.
  void TrimLast() {
    if (m_count % 64) m_words.back() &= (uint64_t{1} << (m_count % 64)) - 1;
  }

  size_t m_count;
  std::vector<uint64_t> m_words;
};

}  // namespace KOVA
