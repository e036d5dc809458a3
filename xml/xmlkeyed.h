// Lists of (key, value) pairs kept in the order keys first came, one entry per key: the
// namespace, property and flag lists, and the declarations an element is about to make.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

namespace KOVA {

namespace vxxml {

// The entry of `key`, or end().
template <class Pairs>
auto FindKey(Pairs& entries, const std::wstring& key) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
}

// The value stored under `key`: that entry's, else a new value-initialised one at the end.
// Throws std::bad_alloc when the list cannot grow.
template <class Pairs>
typename Pairs::value_type::second_type& SlotFor(Pairs& entries, std::wstring&& key) {
  auto it = FindKey(entries, key);
  if (it != entries.end()) return it->second;
  entries.emplace_back(std::move(key), typename Pairs::value_type::second_type{});
  return entries.back().second;
}

}  // namespace vxxml

}  // namespace KOVA
