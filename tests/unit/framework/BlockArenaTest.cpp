// The arena: blocks carved from chunks at the alignment asked, blocks handed back reused by
// size, everything freed at once, and a chunk that cannot be had leaving the arena as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "client/AllocationHooks.h"
#include "framework/BlockArena.h"
#include "framework/Exceptions.h"

namespace {

using KOVA::BlockArena;

TEST(BlockArena, BlocksAreAlignedDistinctAndInsideTheArena) {
  BlockArena arena;
  std::set<uintptr_t> seen;
  for (size_t bytes : {1u, 8u, 24u, 100u, 513u, 4000u, 70000u}) {
    for (size_t alignment : {8u, 16u, 64u}) {
      void* p = arena.Allocate(bytes, alignment);
      SCOPED_TRACE(::testing::Message() << bytes << " at " << alignment);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
      EXPECT_TRUE(arena.Contains(p));
      EXPECT_TRUE(arena.Contains(static_cast<char*>(p) + bytes - 1));
      std::memset(p, 0xAB, bytes);
      EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(p)).second);
    }
  }
  int outside = 0;
  EXPECT_FALSE(arena.Contains(&outside));
  arena.Reset();
  EXPECT_EQ(arena.ChunkCount(), 0u);
  EXPECT_FALSE(arena.Contains(reinterpret_cast<void*>(*seen.begin())));
}

TEST(BlockArena, ABlockHandedBackServesTheNextRequestOfItsSize) {
  BlockArena arena;
  void* a = arena.Allocate(40);
  void* b = arena.Allocate(40);
  arena.Recycle(a, 40);
  EXPECT_NE(arena.Allocate(100), a);  // another size class
  EXPECT_EQ(arena.Allocate(33), a);   // the same class of 48 bytes
  EXPECT_NE(arena.Allocate(40), b);
  arena.Recycle(nullptr, 16);  // ignored
  void* large = arena.Allocate(2000);
  arena.Recycle(large, 2000);  // kept until Reset
  EXPECT_NE(arena.Allocate(2000), large);
}

TEST(BlockArena, ManyBlocksTakeFewChunksAndAFailedChunkChangesNothing) {
  BlockArena arena;
  {
    vxtest::CountAllocations count;
    for (int i = 0; i < 100000; ++i) arena.Allocate(48);
    EXPECT_LE(count.Calls(), 12u);  // 4.8 MB in chunks that double up to 1 MB
  }
  const size_t chunks = arena.ChunkCount();
  void* last = arena.Allocate(16);
  {
    vxtest::FailAllocation fail(0);
    EXPECT_THROW(arena.Allocate(4u << 20), KOVA::VxOutOfMemory);
  }
  EXPECT_EQ(arena.ChunkCount(), chunks);
  EXPECT_EQ(static_cast<char*>(arena.Allocate(16)), static_cast<char*>(last) + 16);
}

}  // namespace
