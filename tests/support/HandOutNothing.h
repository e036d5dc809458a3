// Allocation failures of operations that hand out new objects, for test programs whose
// allocator is client/FailingAllocator.h (one other source file of the program defines its
// replacements).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "client/AllocationHooks.h"
#include "support/ErrorRecord.h"
#include "vexa/platform/oleauto.h"

namespace vxtest {
inline namespace hand_out_nothing_h {

// Fails the k-th allocation of call(target, &count, out) for every k until a call meets no
// failure, on a fresh target from make() each time. Whichever allocation fails, no exception
// leaves the call, and it either succeeds (what it handed out is released) or answers
// E_OUTOFMEMORY with a record, count 0 (or untouched) and nothing in out; unchanged(target)
// checks the target after every call.
template <class Make, class Call, class Unchanged>
void ExpectFailedAllocationsHandOutNothing(Make make, Call call, Unchanged unchanged) {
  for (long k = 0;; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k);
    ASSERT_LT(k, 5000);
    auto target = make();
    IUnknown* out[17] = {};
    LONG count = -1;
    SetErrorInfo(0, nullptr);
    vxtest::t_failed = false;
    vxtest::t_allocationsLeft = k;
    HRESULT hr = E_UNEXPECTED;
    bool thrown = false;
    try {
      hr = call(*target, &count, out);
    } catch (...) {
      thrown = true;
    }
    vxtest::t_allocationsLeft = -1;
    ASSERT_FALSE(thrown) << "an exception left the entry";
    const std::wstring record = ErrorDescription();
    unchanged(*target);
    if (SUCCEEDED(hr)) {
      for (IUnknown* p : out)
        if (p) p->Release();
      if (vxtest::t_failed) continue;
      EXPECT_GT(k, 0) << "the call allocates nothing: the case tests nothing";
      return;
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_NE(record, L"");
    EXPECT_TRUE(count == 0 || count == -1);
    for (IUnknown* p : out) EXPECT_EQ(p, nullptr);
  }
}

}  // namespace hand_out_nothing_h
}  // namespace vxtest
