// The library's objects made and destroyed on the calling thread, for unit test programs (the
// library linked in). Objects are counted where they are made, whichever heap they come from:
// the line heap bypasses operator new, so CountAllocations (client/AllocationHooks.h) does not
// see lines, and this does. Together they tell what an operation builds.
#pragma once

#include <cstdint>

#include "framework/Unknown.h"

namespace vxtest {
inline namespace object_counts_h {

// Counts from its construction on; scopes nest and see only their own thread. An object
// destroyed on another thread than its own counts there. The library's own long-lived objects,
// counted out when made, count as made and destroyed at once.
class CountObjects {
 public:
  CountObjects() noexcept : m_made(Made()), m_destroyed(Destroyed()) {}
  CountObjects(const CountObjects&) = delete;
  CountObjects& operator=(const CountObjects&) = delete;

  uint64_t MadeCount() const noexcept { return Made() - m_made; }
  uint64_t DestroyedCount() const noexcept { return Destroyed() - m_destroyed; }

 private:
  // A thread's counters start at 0 before its first object and only ever grow: a scope opened
  // before then reads the first object too.
  static uint64_t Made() noexcept { return KOVA::t_vxObjectCounts.made.load(std::memory_order_relaxed); }
  static uint64_t Destroyed() noexcept { return KOVA::t_vxObjectCounts.destroyed.load(std::memory_order_relaxed); }
  uint64_t m_made;
  uint64_t m_destroyed;
};

}  // namespace object_counts_h
}  // namespace vxtest
