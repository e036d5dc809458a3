// An allocator for fault-injection and allocation-counting tests: while a FailAllocation is in
// force, the k-th allocation the calling thread makes fails, whether it comes from the C++ heap
// (every form of operator new but the over-aligned ones, in the program and in the libraries it
// loads) or from the platform layer's heaps (BSTRs, task memory, SAFEARRAYs, heap blocks, through
// the layer's test hook VxPlatformAllocationFails). Other threads and everything outside the
// window allocate as usual. Every allocation that succeeds is counted for CountAllocations.
//
// Include it in exactly one source file of a test program: it defines the replacements. Other
// source files include AllocationHooks.h for the scopes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "AllocationHooks.h"
#include "vexa/platform/oleauto.h"

// The replacements pair malloc with free themselves; the compiler sees only new and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace vxtest {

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

}  // namespace vxtest

// The platform layer asks this before each block it allocates. Visible, so that the layer's weak
// reference binds to it even where the program is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) bool VxPlatformAllocationFails(std::size_t bytes);
// A block the hook lets through is counted at once: the layer's malloc failing after it is the
// process running out of memory, which no test survives anyway.
extern "C" bool VxPlatformAllocationFails(std::size_t bytes) {
  if (vxtest::FailsNow()) return true;
  vxtest::CountPlatform(bytes);
  return false;
}

void* operator new(std::size_t n) {
  if (vxtest::FailsNow()) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) {
    vxtest::CountNew(n);
    return p;
  }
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
