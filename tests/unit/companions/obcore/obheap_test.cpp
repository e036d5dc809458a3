// The block heaps: the range and its growth, the single-owner and the concurrent form, and the
// class operators over the process-wide heap. The tests of suites named Concurrent... also run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "obcore/obheap.h"
#include "obcore/obheapalloc.h"

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// What both forms promise, one test body for each.
template <class Heap>
class BlockHeapTest : public ::testing::Test {};
using HeapTypes = ::testing::Types<FixedBlockHeap, ConcurrentFixedBlockHeap>;
TYPED_TEST_SUITE(BlockHeapTest, HeapTypes);

TYPED_TEST(BlockHeapTest, GrowsInStepsUpToItsCapacityWithinOneRange) {
  constexpr size_t kBlock = 40, kMax = 10, kGrow = 4;
  TypeParam heap(kBlock, kMax, kGrow);
  ASSERT_EQ(heap.Capacity(), kMax);
  std::vector<void*> blocks;
  for (size_t i = 0; i < kMax; ++i) {
    void* b = heap.Alloc();
    ASSERT_NE(b, nullptr) << "block " << i;
    EXPECT_EQ(Address(b) % alignof(std::max_align_t), 0u);
    std::memset(b, static_cast<int>(i), kBlock);  // the whole block is usable
    blocks.push_back(b);
  }
  EXPECT_EQ(heap.Alloc(), nullptr);  // full: the caller falls back to malloc
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), kMax);
  for (size_t i = 0; i < kMax; ++i) {
    EXPECT_TRUE(heap.Contains(blocks[i]));
    // Growing never moved what was handed out before.
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[kBlock - 1], i);
  }
  // The range: from the lowest block to the end of its extent, and nothing outside it.
  auto [low, high] = std::minmax_element(blocks.begin(), blocks.end(), [](void* a, void* b) { return Address(a) < Address(b); });
  EXPECT_TRUE(heap.Contains(static_cast<char*>(*high) + kBlock - 1));
  EXPECT_FALSE(heap.Contains(static_cast<char*>(*low) - 1));
  int onStack = 0;
  EXPECT_FALSE(heap.Contains(&onStack));
  EXPECT_FALSE(heap.Contains(nullptr));

  heap.Free(blocks[3]);
  EXPECT_EQ(heap.Alloc(), blocks[3]);  // a freed block is handed out again
  EXPECT_EQ(heap.Alloc(), nullptr);
  for (void* b : blocks) heap.Free(b);
}

TYPED_TEST(BlockHeapTest, RepeatedAndForeignFreesAreIgnored) {
  TypeParam heap(16, 4, 2);
  TypeParam other(16, 4, 2);
  void* a = heap.Alloc();
  void* b = heap.Alloc();
  void* foreign = other.Alloc();
  int onStack = 0;
  heap.Free(foreign);
  heap.Free(&onStack);
  heap.Free(static_cast<char*>(a) + 8);  // inside a block, not its start
  heap.Free(static_cast<char*>(b) + 16);  // a block of the range never handed out
  heap.Free(nullptr);
  heap.Free(a);
  heap.Free(a);  // a second free must not put the block on a list twice
  std::set<void*> handed{b};
  for (int i = 0; i < 3; ++i) {
    void* c = heap.Alloc();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(handed.insert(c).second) << "block handed out twice";
  }
  EXPECT_EQ(heap.Alloc(), nullptr);
  for (void* c : handed) heap.Free(c);
  other.Free(foreign);

  // A block of the range far past what is committed: nothing there may be read.
  TypeParam large(16, 100000, 1);
  auto* first = static_cast<char*>(large.Alloc());
  auto* second = static_cast<char*>(large.Alloc());
  ptrdiff_t stride = second - first;  // fresh blocks come in address order
  ASSERT_GT(stride, 0);
  large.Free(first + stride * 50000);
  void* third = large.Alloc();
  EXPECT_NE(third, nullptr);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  large.Free(first);
  large.Free(third);
  large.Free(second);
}

TYPED_TEST(BlockHeapTest, UnusableSizesGiveAHeapWithoutBlocks) {
  struct Case {
    size_t blockSize, maxBlocks, growBlocks;
  };
  const Case cases[] = {
      {SIZE_MAX / 2, 3, 1},                      // the range overflows
      {SIZE_MAX, 1, 1},                          // the block size rounds past the top
      {8, 0, 0},                                 // no blocks
      {8, size_t{ObBlockRange::kMaxBlocks} + 1, 1},  // more blocks than a link word can name
  };
  for (const Case& c : cases) {
    TypeParam heap(c.blockSize, c.maxBlocks, c.growBlocks);
    EXPECT_EQ(heap.Capacity(), 0u) << c.blockSize << " x " << c.maxBlocks;
    EXPECT_EQ(heap.Alloc(), nullptr);
    EXPECT_FALSE(heap.Contains(&c));
  }
  TypeParam zero(0, 2, 0);  // blocks of 0 bytes are still distinct; step 0 commits all at once
  void* a = zero.Alloc();
  void* b = zero.Alloc();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(zero.Alloc(), nullptr);
  zero.Free(a);
  zero.Free(b);
}

#ifdef OB_HEAP_ASAN
TYPED_TEST(BlockHeapTest, FreeBlocksAndPaddingArePoisoned) {
  TypeParam heap(20, 4, 2);
  auto* block = static_cast<volatile char*>(heap.Alloc());
  block[19] = 1;
  EXPECT_DEATH(block[20] = 1, "AddressSanitizer");  // the padding past the caller's bytes
  heap.Free(const_cast<char*>(block));
  EXPECT_DEATH(block[0] = 1, "use-after-poison");
  auto* again = static_cast<volatile char*>(heap.Alloc());
  ASSERT_EQ(again, block);
  again[0] = 1;  // handed out again, usable again
  heap.Free(const_cast<char*>(again));
}
#endif

TEST(FixedBlockHeap, ResetHandsOutFromTheStartAndForgetsOldBlocks) {
  FixedBlockHeap heap(32, 8, 3);
  void* first = heap.Alloc();
  std::vector<void*> old{first};
  for (int i = 0; i < 4; ++i) old.push_back(heap.Alloc());
  heap.Free(old[1]);
  EXPECT_EQ(heap.InUse(), 4u);
  heap.Reset();
  EXPECT_EQ(heap.InUse(), 0u);
  EXPECT_EQ(heap.Alloc(), first);  // lowest address first, not the freed list
  // Pointers from before the Reset are not blocks in use: freeing them changes nothing.
  for (size_t i = 1; i < old.size(); ++i) heap.Free(old[i]);
  EXPECT_EQ(heap.InUse(), 1u);
  std::set<void*> handed{first};
  while (void* b = heap.Alloc()) EXPECT_TRUE(handed.insert(b).second);
  EXPECT_EQ(handed.size(), 8u);
}

TEST(ConcurrentFixedBlockHeap, CloseUnmapsOnlyWhenNoBlockIsOut) {
  ConcurrentFixedBlockHeap heap(64, 100, 10);
  void* a = heap.Alloc();
  void* b = heap.Alloc();
  heap.Free(a);
  EXPECT_EQ(heap.CountInUse(), 1u);
  EXPECT_FALSE(heap.Close());  // b is still out: it stays valid and can be freed later
  std::memset(b, 7, 64);
  EXPECT_TRUE(heap.Contains(b));
  heap.Free(b);
  EXPECT_EQ(heap.CountInUse(), 0u);
  EXPECT_TRUE(heap.Close());
  EXPECT_FALSE(heap.Contains(b));  // malloc may map that address again: it must go to free
  EXPECT_EQ(heap.Alloc(), nullptr);
  heap.Free(b);  // ignored
}

// A stand-in for a segment class: its objects come from a process-wide heap of kMax blocks.
constexpr size_t kMax = 65536;
struct Item : ObHeapAllocated<Item, kMax, 2048> {
  explicit Item(uint64_t tag) { Fill(tag); }
  void Fill(uint64_t tag) { std::fill(std::begin(words), std::end(words), tag); }
  bool Holds(uint64_t tag) const {
    return std::all_of(std::begin(words), std::end(words), [tag](uint64_t w) { return w == tag; });
  }
  uint64_t words[12];
};

struct BiggerItem : Item {
  BiggerItem() : Item(0) {}
  char more[200] = {};
};

TEST(ObHeapAllocated, HeapFirstThenMallocForEveryForm) {
  ConcurrentFixedBlockHeap& heap = Item::Heap();
  EXPECT_EQ(heap.BlockSize(), sizeof(Item));
  EXPECT_EQ(&heap, &Item::Heap());  // one heap for the class

  std::unique_ptr<Item> plain(new Item(1));
  std::unique_ptr<Item> nothrow(new (std::nothrow) Item(2));
  ASSERT_NE(nothrow, nullptr);
  EXPECT_TRUE(heap.Contains(plain.get()));
  EXPECT_TRUE(heap.Contains(nothrow.get()));

  std::unique_ptr<BiggerItem> bigger(new BiggerItem);  // does not fit a block
  EXPECT_FALSE(heap.Contains(bigger.get()));
  bigger->more[199] = 1;

  alignas(Item) unsigned char storage[sizeof(Item)];
  Item* inPlace = new (storage) Item(3);
  EXPECT_EQ(static_cast<void*>(inPlace), storage);
  EXPECT_TRUE(inPlace->Holds(3));
  inPlace->~Item();
}

// Eight threads each make more than an eighth of the heap, so more than its capacity is alive
// at once and the rest comes from malloc; each checks that no other object shares its memory,
// then hands its objects to the next thread, which checks and deletes them. The second round
// runs on blocks that other threads freed.
TEST(ConcurrentFixedBlockHeapThreads, ObjectsHandedAcrossThreadsKeepTheirOwnMemory) {
  constexpr unsigned kThreads = 8;
  constexpr size_t kEach = kMax / kThreads + 1000;
  constexpr int kRounds = 2;
  ConcurrentFixedBlockHeap& heap = Item::Heap();
  std::vector<std::vector<Item*>> made(kThreads);
  std::vector<size_t> fromHeap(kThreads * kRounds, 0);
  std::vector<size_t> damaged(kThreads, 0);  // objects whose pattern another one overwrote
  std::barrier sync(kThreads);
  auto work = [&](unsigned t) {
    for (int round = 0; round < kRounds; ++round) {
      auto tag = [&](unsigned owner, size_t i) { return uint64_t{owner} << 48 | uint64_t(round) << 40 | i; };
      std::vector<Item*>& mine = made[t];
      for (size_t i = 0; i < kEach; ++i) {
        mine.push_back(new Item(tag(t, i)));
        if (heap.Contains(mine.back())) ++fromHeap[t * kRounds + round];
      }
      sync.arrive_and_wait();  // every object of the round is alive and written
      for (size_t i = 0; i < kEach; ++i) damaged[t] += !mine[i]->Holds(tag(t, i));
      sync.arrive_and_wait();
      unsigned from = (t + kThreads - 1) % kThreads;
      for (size_t i = 0; i < kEach; ++i) {
        Item* item = made[from][i];
        damaged[t] += !item->Holds(tag(from, i));
        delete item;
      }
      sync.arrive_and_wait();  // the next thread has deleted this one's objects
      mine.clear();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();

  for (unsigned t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0u) << "thread " << t;
  size_t total[kRounds] = {};
  for (int round = 0; round < kRounds; ++round)
    for (unsigned t = 0; t < kThreads; ++t) total[round] += fromHeap[t * kRounds + round];
  // The first round may leave a few blocks of a run one thread claimed late unused; in the
  // second every block is on some thread's list, and all of them are found again.
  EXPECT_LE(total[0], kMax);
  EXPECT_GT(total[0], kMax / 2);
  EXPECT_EQ(total[1], kMax) << "every freed block handed out again, the rest from malloc";
  EXPECT_EQ(heap.CountInUse(), 0u);
}

// Threads that start together on a fresh heap with small steps race to commit the next one;
// together they get every block exactly once and then null.
TEST(ConcurrentFixedBlockHeapThreads, RacingGrowthHandsEveryBlockOnce) {
  constexpr unsigned kThreads = 8;
  constexpr size_t kBlocks = 4000;
  ConcurrentFixedBlockHeap heap(48, kBlocks, 7);
  std::vector<std::vector<void*>> got(kThreads);
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      while (void* b = heap.Alloc()) {
        std::memset(b, static_cast<int>(t), 48);
        got[t].push_back(b);
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::set<void*> all;
  for (unsigned t = 0; t < kThreads; ++t)
    for (void* b : got[t]) {
      EXPECT_TRUE(all.insert(b).second);
      EXPECT_EQ(*static_cast<unsigned char*>(b), t);
    }
  EXPECT_EQ(all.size(), kBlocks);
  EXPECT_EQ(heap.CountInUse(), kBlocks);
  for (unsigned t = 0; t < kThreads; ++t)
    for (void* b : got[t]) heap.Free(b);
  EXPECT_EQ(heap.CountInUse(), 0u);
}

// The threads' caches in front of the shared lists. Each case runs its thread's part on a thread
// of its own, so that it starts with empty caches and its end is the end being tested.
void OnThread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(ConcurrentFixedBlockHeapThreadCache, BlocksOfAnEndedThreadGoBackToTheLists) {
  constexpr size_t kBlocks = 40;
  ConcurrentFixedBlockHeap heap(32, kBlocks, kBlocks);
  std::set<void*> first;
  OnThread([&] {
    while (void* b = heap.Alloc()) first.insert(b);
    for (void* b : first) heap.Free(b);
    EXPECT_EQ(heap.CachedByThisThread(), kBlocks);  // kept by the thread, on no list
  });
  ASSERT_EQ(first.size(), kBlocks);
  EXPECT_EQ(heap.CountInUse(), 0u);
  // Without the thread's end handing them back, none of them could be had again.
  OnThread([&] {
    std::set<void*> again;
    while (void* b = heap.Alloc()) EXPECT_TRUE(again.insert(b).second);
    EXPECT_EQ(again, first);
    for (void* b : again) heap.Free(b);
  });
}

TEST(ConcurrentFixedBlockHeapThreadCache, AFullCacheGoesToTheListWhole) {
  constexpr uint32_t kCached = ConcurrentFixedBlockHeap::kCachedBlocks;
  constexpr size_t kBlocks = kCached + 10;
  ConcurrentFixedBlockHeap heap(32, kBlocks, kBlocks);
  std::vector<void*> blocks;
  std::barrier step(2);
  std::set<void*> others;
  std::thread keeper([&] {
    while (void* b = heap.Alloc()) blocks.push_back(b);
    for (void* b : blocks) heap.Free(b);
    // The block past a full cache sent the cache to the list and started a new one.
    EXPECT_EQ(heap.CachedByThisThread(), kBlocks - kCached);
    step.arrive_and_wait();
    step.arrive_and_wait();  // the other thread took what the list holds
    std::set<void*> kept;
    while (void* b = heap.Alloc()) EXPECT_TRUE(kept.insert(b).second);
    EXPECT_EQ(kept.size(), kBlocks - kCached);
    for (void* b : kept) EXPECT_EQ(others.count(b), 0u);
    for (void* b : kept) heap.Free(b);
  });
  step.arrive_and_wait();
  OnThread([&] {
    while (void* b = heap.Alloc()) EXPECT_TRUE(others.insert(b).second);
    EXPECT_EQ(others.size(), kCached) << "the thread's list holds the sent cache";
  });
  step.arrive_and_wait();
  keeper.join();
  for (void* b : others) heap.Free(b);
  ASSERT_EQ(blocks.size(), kBlocks);
  EXPECT_EQ(heap.CountInUse(), 0u);
}

TEST(ConcurrentFixedBlockHeapThreadCache, ABlockFreedOnAnotherThreadIsThatThreadsToHandOut) {
  ConcurrentFixedBlockHeap heap(32, 100, 100);
  std::vector<void*> made;
  OnThread([&] {
    for (int i = 0; i < 20; ++i) made.push_back(heap.Alloc());
  });
  EXPECT_EQ(heap.CountInUse(), 20u);
  OnThread([&] {
    for (void* b : made) {
      std::memset(b, 1, 32);
      heap.Free(b);
      heap.Free(b);  // a second free of a cached block is still ignored
    }
    EXPECT_EQ(heap.CachedByThisThread(), 20u);
    EXPECT_EQ(heap.CountInUse(), 0u);
    std::set<void*> again;
    for (int i = 0; i < 20; ++i) again.insert(heap.Alloc());
    EXPECT_EQ(again, std::set<void*>(made.begin(), made.end()));
    EXPECT_EQ(heap.CountInUse(), 20u);
    for (void* b : again) heap.Free(b);
  });
  EXPECT_EQ(heap.CountInUse(), 0u);
}

// A cache of a heap closed, or destroyed and followed by another in its slot, while the thread
// still holds blocks: the thread neither hands them out nor sends them anywhere at its end.
TEST(ConcurrentFixedBlockHeapThreadCache, ACacheOutlivingItsHeapIsForgotten) {
  struct Case {
    const char* name;
    bool destroy;  // else closed
  };
  for (const Case& c : {Case{"closed", false}, Case{"destroyed", true}}) {
    SCOPED_TRACE(c.name);
    auto heap = std::make_unique<ConcurrentFixedBlockHeap>(32, 16, 16);
    std::unique_ptr<ConcurrentFixedBlockHeap> next;
    std::barrier step(2);
    std::thread holder([&] {
      std::vector<void*> blocks;
      while (void* b = heap->Alloc()) blocks.push_back(b);
      for (void* b : blocks) heap->Free(b);
      EXPECT_EQ(heap->CachedByThisThread(), 16u);
      step.arrive_and_wait();
      step.arrive_and_wait();  // the heap is closed, or gone and replaced
      ConcurrentFixedBlockHeap& now = c.destroy ? *next : *heap;
      EXPECT_EQ(now.CachedByThisThread(), 0u);
      if (c.destroy) {
        void* b = now.Alloc();
        EXPECT_TRUE(now.Contains(b));
        now.Free(b);
      } else {
        EXPECT_EQ(now.Alloc(), nullptr);
      }
    });  // ends with blocks of the old heap in its cache
    step.arrive_and_wait();
    if (c.destroy) {
      heap.reset();
      next = std::make_unique<ConcurrentFixedBlockHeap>(32, 4, 4);
    } else {
      EXPECT_TRUE(heap->Close());
    }
    step.arrive_and_wait();
    holder.join();
    if (c.destroy) {
      std::set<void*> all;
      while (void* b = next->Alloc()) EXPECT_TRUE(all.insert(b).second && next->Contains(b));
      EXPECT_EQ(all.size(), 4u) << "no block of the old heap came into the new one's lists";
      for (void* b : all) next->Free(b);
    }
  }
}

}  // namespace
