// An allocator for fault-injection tests: while a FailAllocation is in force, the k-th
// allocation the calling thread makes fails, whether it comes from the C++ heap (every form of
// operator new, in the program and in the libraries it loads) or from the platform layer's heaps
// (BSTRs, task memory, SAFEARRAYs, heap blocks, through the layer's test hook
// VxPlatformAllocationFails). Other threads and everything outside the window allocate as usual.
//
// Include it in exactly one source file of a test program: it defines the replacements.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "vexa/platform/oleauto.h"

// The replacements pair malloc with free themselves; the compiler sees only new and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace vxfault {

inline thread_local long t_allocationsLeft = -1;  // negative: no failure planned
inline thread_local bool t_failed = false;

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

// Runs the call op on a fresh target for every k until it meets no failing allocation. A call
// that meets one either fails, with an error record, and leaves the target as state() saw it
// before, or succeeds anyway (it had a way around) and leaves no record behind. make() gives
// an owner of the target, gone before the next k; state and op take the owner; takeRecord()
// takes the description of the thread's error record ("" for none).
template <class Make, class State, class Op, class TakeRecord>
void EveryAllocationFails(const char* name, Make make, State state, Op op, TakeRecord takeRecord) {
  for (long k = 0;; ++k) {
    SCOPED_TRACE(testing::Message() << name << ", allocation " << k);
    ASSERT_LT(k, 5000) << "no end to the allocations";
    auto target = make();
    const auto before = state(target);
    SetErrorInfo(0, nullptr);
    HRESULT hr;
    bool failed;
    {
      FailAllocation fail(k);
      hr = op(target);
      failed = FailAllocation::Happened();
    }
    const std::wstring record = takeRecord();
    if (!failed) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(record, L"");
      EXPECT_GT(k, 0) << "the call allocates nothing: the case tests nothing";
      return;
    }
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(record, L"") << "a success left a record";
      continue;
    }
    EXPECT_NE(record, L"") << "failure 0x" << std::hex << hr << " without a record";
    EXPECT_EQ(state(target), before);
  }
}

}  // namespace vxfault

// The platform layer asks this before each block it allocates. Visible, so that the layer's weak
// reference binds to it even where the program is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) bool VxPlatformAllocationFails(std::size_t bytes);
extern "C" bool VxPlatformAllocationFails(std::size_t) { return vxfault::FailsNow(); }

void* operator new(std::size_t n) {
  if (vxfault::FailsNow()) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
