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
  explicit NewSegments(std::size_t room) { m_items.reserve(room); }
  ~NewSegments() {
    for (T* p : m_items) static_cast<ITopologicalSegment2*>(p)->Release();
  }
  NewSegments(const NewSegments&) = delete;
  NewSegments& operator=(const NewSegments&) = delete;

  // A new segment of T (or of a class U derived from it), with its one reference held here.
  // The room is made first, so no segment exists that nothing holds.
  template <class U = T, class... Args>
  U& Make(Args&&... args) {
    m_items.reserve(m_items.size() + 1);
    U* p = new U(std::forward<Args>(args)...);
    m_items.push_back(p);
    return *p;
  }
  std::size_t size() const { return m_items.size(); }
  T& operator[](std::size_t i) const { return *m_items[i]; }
  ITopologicalSegment2* Topological(std::size_t i) const { return m_items[i]; }
  ISegment* Segment(std::size_t i) const { return Topological(i); }
  // The segments as an array, for the attribute interpolation of a whole run.
  std::vector<ISegment*> Segments() const {
    std::vector<ISegment*> s(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) s[i] = Segment(i);
    return s;
  }
  // Gives up every segment: their references now belong to whoever they were handed to.
  void HandOut() { m_items.clear(); }

 private:
  std::vector<T*> m_items;
};

}  // namespace KOVA
