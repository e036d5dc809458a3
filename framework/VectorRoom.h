// Room in a vector before elements are handed over, so that the pushes after it cannot fail
// with something in hand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace KOVA {

// Room for `needed` elements, grown by doubling: a reserve of the exact size at every element
// would move the whole vector each time. Throws std::bad_alloc having changed nothing.
template <class T, class A>
void ReserveFor(std::vector<T, A>& v, size_t needed) {
  if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}

// Room for `more` elements beyond the size, as ReserveFor.
template <class T, class A>
void ReserveMore(std::vector<T, A>& v, size_t more) {
  ReserveFor(v, v.size() + more);
}

}  // namespace KOVA
