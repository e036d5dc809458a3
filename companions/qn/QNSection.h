// The process-wide engine lock: held by every engine run, validation and simplification and by
// the default grids. Re-entrant, since a run asks for a default grid while it holds it.
#pragma once

#include <mutex>

namespace KOVA {

inline std::recursive_mutex& QNSection() {
  static std::recursive_mutex section;
  return section;
}

}  // namespace KOVA
