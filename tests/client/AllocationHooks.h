// The per-thread state behind client/FailingAllocator.h's replacements, and the scopes tests
// use on it: FailAllocation fails the k-th allocation of the calling thread, CountAllocations
// counts what the thread allocates. Any source file may include this header; exactly one source
// file of the program includes FailingAllocator.h, which defines the replacements that feed it.
// Without them nothing fails and nothing is counted.
//
// What is seen: every form of operator new except the over-aligned ones, in the program and in
// the libraries it loads, and every block of the platform layer's heaps (BSTRs, task memory,
// SAFEARRAYs, heap blocks). Not seen: malloc called directly, and the library's line objects,
// which come from a heap of their own (unit programs count those as objects made, see
// support/ObjectCounts.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxtest {

inline thread_local long t_allocationsLeft = -1;  // negative: no failure planned
inline thread_local bool t_failed = false;

// What this thread has allocated since it started; only grows. Allocations that failed (planned
// or not) are not in it.
struct AllocationTally {
  uint64_t newCalls = 0;  // operator new, every form but the over-aligned ones
  uint64_t newBytes = 0;  // the sizes asked for
  uint64_t platformCalls = 0;  // blocks of the platform layer; a reallocation is one of its new size
  uint64_t platformBytes = 0;
};
inline thread_local AllocationTally t_tally;

// Whether the allocation being made now is the one planned to fail.
inline bool FailsNow() noexcept {
  if (t_allocationsLeft < 0) return false;
  if (t_allocationsLeft > 0) {
    --t_allocationsLeft;
    return false;
  }
  t_allocationsLeft = -1;
  t_failed = true;
  return true;
}

inline void CountNew(std::size_t bytes) noexcept {
  ++t_tally.newCalls;
  t_tally.newBytes += bytes;
}
inline void CountPlatform(std::size_t bytes) noexcept {
  ++t_tally.platformCalls;
  t_tally.platformBytes += bytes;
}

// Fails the k-th allocation (from 0) made on this thread while it lives.
struct FailAllocation {
  explicit FailAllocation(long k) {
    t_failed = false;
    t_allocationsLeft = k;
  }
  ~FailAllocation() { t_allocationsLeft = -1; }
  FailAllocation(const FailAllocation&) = delete;
  FailAllocation& operator=(const FailAllocation&) = delete;
  static bool Happened() { return t_failed; }
};

// Counts the allocations this thread makes from its construction on: read it at any time.
// Scopes nest (an inner scope's allocations are also the outer's) and see only their own
// thread. Reading allocates nothing.
class CountAllocations {
 public:
  CountAllocations() noexcept : m_start(t_tally) {}
  CountAllocations(const CountAllocations&) = delete;
  CountAllocations& operator=(const CountAllocations&) = delete;

  uint64_t NewCalls() const noexcept { return t_tally.newCalls - m_start.newCalls; }
  uint64_t NewBytes() const noexcept { return t_tally.newBytes - m_start.newBytes; }
  uint64_t PlatformCalls() const noexcept { return t_tally.platformCalls - m_start.platformCalls; }
  uint64_t PlatformBytes() const noexcept { return t_tally.platformBytes - m_start.platformBytes; }
  uint64_t Calls() const noexcept { return NewCalls() + PlatformCalls(); }
  uint64_t Bytes() const noexcept { return NewBytes() + PlatformBytes(); }

 private:
  AllocationTally m_start;
};

}  // namespace vxtest
