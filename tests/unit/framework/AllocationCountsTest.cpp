// The counting scopes that tests use to say what an operation allocates and builds:
// CountAllocations sees every operator new and every platform block of its own thread with their
// sizes, never a failed allocation, and nests; CountObjects sees the library's objects, lines
// from their own heap included, which no allocation count shows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "TestObjects.h"
#include "client/AllocationHooks.h"
#include "geometry/segments/Line.h"
#include "support/ObjectCounts.h"
#include "vexa/platform/oleauto.h"

namespace {

using vxtest::CountAllocations;
using vxtest::CountObjects;

struct Counted {
  uint64_t newCalls, newBytes, platformCalls, platformBytes;
};
Counted Read(const CountAllocations& c) { return {c.NewCalls(), c.NewBytes(), c.PlatformCalls(), c.PlatformBytes()}; }

TEST(AllocationCountsTest, CountsEveryFormOfNewAndEveryPlatformBlockWithItsSize) {
  struct Case {
    const char* name;
    std::function<void()> allocateAndFree;
    Counted expected;
  };
  const Case cases[] = {
      {"new", [] { ::operator delete(::operator new(24)); }, {1, 24, 0, 0}},
      {"new[]", [] { ::operator delete[](::operator new[](40)); }, {1, 40, 0, 0}},
      {"nothrow new", [] { ::operator delete(::operator new(16, std::nothrow)); }, {1, 16, 0, 0}},
      {"nothrow new[]", [] { ::operator delete[](::operator new[](8, std::nothrow)); }, {1, 8, 0, 0}},
      {"new of nothing", [] { ::operator delete(::operator new(0)); }, {1, 0, 0, 0}},
      {"a vector's block", [] { std::vector<double> v(5); }, {1, 40, 0, 0}},
      {"task memory", [] { CoTaskMemFree(CoTaskMemAlloc(100)); }, {0, 0, 1, 100}},
      {"task memory grown",
       [] {
         void* p = CoTaskMemAlloc(10);
         CoTaskMemFree(CoTaskMemRealloc(p, 300));
       },
       {0, 0, 2, 310}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counted got{};
    {
      CountAllocations count;
      c.allocateAndFree();
      got = Read(count);
    }
    EXPECT_EQ(got.newCalls, c.expected.newCalls);
    EXPECT_EQ(got.newBytes, c.expected.newBytes);
    EXPECT_EQ(got.platformCalls, c.expected.platformCalls);
    EXPECT_EQ(got.platformBytes, c.expected.platformBytes);
  }

  // A string's block holds its characters and more: one block, at least the characters' bytes.
  CountAllocations count;
  BSTR text = SysAllocStringLen(L"counted", 7);
  const Counted got = Read(count);
  SysFreeString(text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(got.platformCalls, 1u);
  EXPECT_GE(got.platformBytes, 7 * sizeof(OLECHAR));
  EXPECT_EQ(got.newCalls, 0u);
}

TEST(AllocationCountsTest, FailedAllocationsAreNotCounted) {
  CountAllocations count;
  bool threw = false;
  void* second = nullptr;
  void* block = nullptr;
  {
    vxtest::FailAllocation fail(1);  // the first goes through, the second fails
    void* first = ::operator new(32);
    try {
      second = ::operator new(64);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    ::operator delete(first);
  }
  {
    vxtest::FailAllocation fail(0);
    block = CoTaskMemAlloc(50);
  }
  const Counted got = Read(count);
  EXPECT_TRUE(threw);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(got.newCalls, 1u);
  EXPECT_EQ(got.newBytes, 32u);
  EXPECT_EQ(got.platformCalls, 0u);
  EXPECT_EQ(count.Calls(), 1u);
  EXPECT_EQ(count.Bytes(), 32u);
}

TEST(AllocationCountsTest, ScopesNestAndReadingAllocatesNothing) {
  CountAllocations outer;
  ::operator delete(::operator new(24));
  Counted inner{}, innerAgain{};
  {
    CountAllocations count;
    ::operator delete(::operator new(40));
    CoTaskMemFree(CoTaskMemAlloc(8));
    inner = Read(count);
    innerAgain = Read(count);
  }
  const Counted all = Read(outer);
  EXPECT_EQ(inner.newCalls, 1u);
  EXPECT_EQ(inner.newBytes, 40u);
  EXPECT_EQ(inner.platformCalls, 1u);
  EXPECT_EQ(innerAgain.newCalls, inner.newCalls);
  EXPECT_EQ(innerAgain.platformCalls, inner.platformCalls);
  EXPECT_EQ(all.newCalls, 2u);
  EXPECT_EQ(all.newBytes, 64u);
  EXPECT_EQ(all.platformCalls, 1u);
  EXPECT_EQ(all.platformBytes, 8u);
}

TEST(AllocationCountsTest, EachThreadCountsOnlyItsOwn) {
  std::atomic<bool> go{false}, done{false};
  Counted theirs{};
  std::thread other([&] {
    CountAllocations count;
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 3; ++i) ::operator delete(::operator new(100));
    CoTaskMemFree(CoTaskMemAlloc(7));
    theirs = Read(count);
    done.store(true);
  });
  Counted mine{};
  {
    CountAllocations count;
    go.store(true);
    while (!done.load()) std::this_thread::yield();
    mine = Read(count);
  }
  other.join();
  EXPECT_EQ(mine.newCalls, 0u);
  EXPECT_EQ(mine.platformCalls, 0u);
  EXPECT_EQ(theirs.newCalls, 3u);
  EXPECT_EQ(theirs.newBytes, 300u);
  EXPECT_EQ(theirs.platformCalls, 1u);
  EXPECT_EQ(theirs.platformBytes, 7u);
}

// A line comes from the line heap, not from operator new: only the object count shows it. An
// object of another class shows in both.
TEST(AllocationCountsTest, LinesShowAsObjectsMadeNotAsAllocations) {
  // The thread's first line sets up its share of the heap; the counted one comes after.
  (new KOVA::Line(static_cast<IUnknown*>(nullptr)))->AsLine()->Release();

  CountObjects objects;
  CountAllocations count;
  ILine* line = (new KOVA::Line(static_cast<IUnknown*>(nullptr)))->AsLine();
  const Counted afterLine = Read(count);
  const uint64_t madeAfterLine = objects.MadeCount();
  Widget* widget = new Widget(nullptr);
  const Counted afterWidget = Read(count);
  const uint64_t madeAfterWidget = objects.MadeCount();
  const uint64_t destroyedBefore = objects.DestroyedCount();
  line->Release();
  widget->Release();

  EXPECT_EQ(madeAfterLine, 1u);
  EXPECT_EQ(afterLine.newCalls, 0u);
  EXPECT_EQ(madeAfterWidget, 2u);
  EXPECT_EQ(afterWidget.newCalls, 1u);
  EXPECT_GE(afterWidget.newBytes, sizeof(Widget));
  EXPECT_EQ(destroyedBefore, 0u);
  EXPECT_EQ(objects.DestroyedCount(), 2u);
}

TEST(AllocationCountsTest, ObjectScopesNestAndSeeOnlyTheirThread) {
  CountObjects outer;
  Widget* a = new Widget(nullptr);
  uint64_t inner = 0;
  {
    CountObjects count;
    Widget* b = new Widget(nullptr);
    std::thread([] { (new Widget(nullptr))->Release(); }).join();
    inner = count.MadeCount();
    b->Release();
  }
  a->Release();
  EXPECT_EQ(inner, 1u);
  EXPECT_EQ(outer.MadeCount(), 2u);
  EXPECT_EQ(outer.DestroyedCount(), 2u);
}

}  // namespace
