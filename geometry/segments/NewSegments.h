// Segments an operation makes for its caller, held until all of them are made: released together
// unless handed out, so that an operation that fails half-way (an allocation) hands out nothing.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "vexa/segments.h"

namespace KOVA {

template <class T>
class NewSegments {
 public:
  // The first c_InlineRoom pointers live in the object: a densification or split into a few
  // dozen pieces allocates nothing but the pieces.
  static constexpr std::size_t c_InlineRoom = 64;

  explicit NewSegments(std::size_t room) {
    if (room > c_InlineRoom) m_spill.reserve(room);
  }
  ~NewSegments() {
    for (std::size_t i = 0; i < m_size; ++i) static_cast<ITopologicalSegment2*>(Item(i))->Release();
  }
  NewSegments(const NewSegments&) = delete;
  NewSegments& operator=(const NewSegments&) = delete;

  // A new segment of T (or of a class U derived from it), with its one reference held here.
  // The room is made first, so no segment exists that nothing holds.
  template <class U = T, class... Args>
  U& Make(Args&&... args) {
    if (m_size >= c_InlineRoom) {
      if (m_spill.empty()) m_spill.assign(m_inline, m_inline + c_InlineRoom);
      m_spill.reserve(m_size + 1);
    }
    U* p = new U(std::forward<Args>(args)...);
    if (m_size < c_InlineRoom)
      m_inline[m_size] = p;
    else
      m_spill.push_back(p);
    ++m_size;
    return *p;
  }
  std::size_t size() const { return m_size; }
  T& operator[](std::size_t i) const { return *Item(i); }
  ITopologicalSegment2* Topological(std::size_t i) const { return Item(i); }
  ISegment* Segment(std::size_t i) const { return Topological(i); }
  // The segments as an array, for the attribute interpolation of a whole run.
  std::vector<ISegment*> Segments() const {
    std::vector<ISegment*> s(m_size);
    for (std::size_t i = 0; i < m_size; ++i) s[i] = Segment(i);
    return s;
  }
  // Gives up every segment: their references now belong to whoever they were handed to.
  void HandOut() {
    m_spill.clear();
    m_size = 0;
  }

 private:
  // Past the inline room every pointer lives in the spill, the first ones copied there once.
  T* Item(std::size_t i) const { return m_size > c_InlineRoom ? m_spill[i] : m_inline[i]; }

  T* m_inline[c_InlineRoom];
  std::vector<T*> m_spill;
  std::size_t m_size = 0;
};

}  // namespace KOVA
