#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "obcore/obcore.h"

TEST(ObCriticalSection, RecursiveAndExclusive) {
  ObCriticalSection cs;
  {
    ObAutoLock outer(cs);
    ObAutoLock inner(cs);  // recursive on the owning thread
    bool otherGot = true;
    std::thread([&] { otherGot = cs.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
  }
  bool otherGot = false;
  std::thread([&] {
    otherGot = cs.TryEnter();
    if (otherGot) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGot);
}

TEST(ObXml, NamespaceHelper) {
  EXPECT_STREQ(c_xml_ns_kova_90, L"http://www.vexa-geometry.org/schemas/vexa/9.0");
  EXPECT_STREQ(c_xml_ns_kova_92, L"http://www.vexa-geometry.org/schemas/vexa/9.2");
  BSTR ns = reinterpret_cast<BSTR>(0x1);
  EXPECT_EQ(XmlNamespaceUtil::GetDocumentNamespace(nullptr, &ns), E_POINTER);
  EXPECT_EQ(ns, nullptr);
  EXPECT_EQ(XmlNamespaceUtil::GetDocumentNamespace(reinterpret_cast<IXMLSerializeData*>(&ns), nullptr),
            E_POINTER);
}

TEST(FixedBlockHeap, ExhaustionReuseAndReset) {
  FixedBlockHeap heap(24, 3);
  ASSERT_EQ(heap.Capacity(), 3u);
  EXPECT_EQ(heap.BlockSize(), 24u);
  void* blocks[3];
  for (void*& b : blocks) {
    b = heap.Alloc();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
    std::memset(b, 0xAB, 24);  // whole block is usable (the sanitizer checks bounds)
  }
  EXPECT_EQ(std::set<void*>(blocks, blocks + 3).size(), 3u);
  EXPECT_EQ(heap.Alloc(), nullptr);
  EXPECT_EQ(heap.InUse(), 3u);

  heap.Free(blocks[1]);
  EXPECT_EQ(heap.InUse(), 2u);
  EXPECT_EQ(heap.Alloc(), blocks[1]);
  EXPECT_EQ(heap.Alloc(), nullptr);

  heap.Reset();
  EXPECT_EQ(heap.InUse(), 0u);
  for (int i = 0; i < 3; ++i) EXPECT_NE(heap.Alloc(), nullptr);
  EXPECT_EQ(heap.Alloc(), nullptr);
}

TEST(FixedBlockHeap, ForeignAndRepeatedFreesAreIgnored) {
  FixedBlockHeap heap(16, 2);
  FixedBlockHeap other(16, 2);
  void* a = heap.Alloc();
  void* foreign = other.Alloc();
  int onStack = 0;
  heap.Free(foreign);
  heap.Free(&onStack);
  heap.Free(static_cast<char*>(a) + 8);  // inside a block, not its start
  heap.Free(nullptr);
  EXPECT_EQ(heap.InUse(), 1u);
  EXPECT_FALSE(heap.Owns(foreign));
  EXPECT_FALSE(heap.Owns(static_cast<char*>(a) + 8));
  EXPECT_TRUE(heap.Owns(a));

  heap.Free(a);
  heap.Free(a);  // a second free must not put the block on the list twice
  EXPECT_EQ(heap.InUse(), 0u);
  void* x = heap.Alloc();
  void* y = heap.Alloc();
  EXPECT_NE(x, y);
  EXPECT_EQ(heap.Alloc(), nullptr);
}

TEST(FixedBlockHeap, OverflowingSizeHoldsNoBlocks) {
  FixedBlockHeap huge(SIZE_MAX / 2, 3);
  EXPECT_EQ(huge.Capacity(), 0u);
  EXPECT_EQ(huge.Alloc(), nullptr);
  FixedBlockHeap none(8, 0);
  EXPECT_EQ(none.Alloc(), nullptr);
  FixedBlockHeap tiny(0, 2);  // zero-size blocks are still distinct
  void* a = tiny.Alloc();
  void* b = tiny.Alloc();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
}
