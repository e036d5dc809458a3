// The coordinate-system cache: lookups by code, definition and entry, commits, private copies,
// releases, the list's storage rule, and entries given back on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qv/qv.h"
#include "spatialref/CoordSysCache.h"
#include "vexa/platform/winapi.h"

using KOVA::CoordSysCache;
using KOVA::QV_COORDSYS_EX;
using KOVA::g_FreeCoordSysEntry;
using KOVA::g_NewCoordSysEntry;
using KOVA::g_SetEntryText;

namespace {

constexpr LONG c_wgs84 = 4326;
constexpr LONG c_utm33n = 32633;  // projected on 4326
constexpr LONG c_nad83 = 4269;

// Entries with distinct positive codes and no definition: appended by the lookup by entry
// without the engine, so a test can fill the list to any length.
QV_COORDSYS_EX* CodedEntry(int32_t code) { return g_NewCoordSysEntry(nullptr, code); }

std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// A cache on the calling thread that gives back what a test left in it.
struct Cache : CoordSysCache {
  Cache() : CoordSysCache(GetCurrentThreadId()) {}
  std::vector<QV_COORDSYS_EX*> List() const {
    std::vector<QV_COORDSYS_EX*> list;
    for (LONG i = 0; i < Count(); ++i) list.push_back(At(i));
    return list;
  }
};

TEST(CoordSysCache, LookupByCodeSharesOneEntryPerCode) {
  Cache cache;
  QV_COORDSYS_EX* a = cache.FindCS(c_wgs84);
  ASSERT_NE(a, nullptr);
  QV_COORDSYS_EX* b = cache.FindCS(c_wgs84);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(a->factoryCode, c_wgs84);
  EXPECT_EQ(a->threadId, GetCurrentThreadId());
  EXPECT_TRUE(qv_geogcs_p(a->coordSys));
  EXPECT_EQ(Text(a->alias), L"");
  QV_COORDSYS_EX* p = cache.FindCS(c_utm33n);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(qv_projcs_p(p->coordSys));
  EXPECT_EQ(cache.List(), (std::vector<QV_COORDSYS_EX*>{a, p}));
  cache.ReleaseCoordSys(a);
  cache.ReleaseCoordSys(b);
  cache.ReleaseCoordSys(p);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCache, CodesTheEngineDoesNotKnowAddNothing) {
  Cache cache;
  // An entry with code 0 (none) is never found by code 0.
  QV_COORDSYS_EX* none = CodedEntry(0);
  none->coordSys = qv_factory(c_wgs84);
  ASSERT_EQ(cache.FindCS(none), none);
  for (LONG code : {0, -1, -4326, 1, 999999, 4326000}) {
    EXPECT_EQ(cache.FindCS(code), nullptr) << code;
    EXPECT_EQ(cache.Count(), 1) << code;
  }
  EXPECT_EQ(none->refCount, 1);
  cache.ReleaseCoordSys(none);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCache, CodeLookupNamesAnEqualEntryOfUnknownCode) {
  Cache cache;
  qv_struct_t* definition = qv_factory(c_wgs84);
  QV_COORDSYS_EX* byDefinition = cache.FindCS(definition);
  ASSERT_NE(byDefinition, nullptr);
  EXPECT_EQ(byDefinition->coordSys, definition);  // adopted
  EXPECT_EQ(byDefinition->factoryCode, -1);
  ASSERT_TRUE(g_SetEntryText(byDefinition->alias, L"kept"));

  QV_COORDSYS_EX* byCode = cache.FindCS(c_wgs84);
  EXPECT_EQ(byCode, byDefinition);
  EXPECT_EQ(byCode->factoryCode, c_wgs84);
  EXPECT_EQ(byCode->refCount, 2);
  EXPECT_EQ(Text(byCode->alias), L"kept");
  EXPECT_EQ(cache.Count(), 1);
  cache.ReleaseCoordSys(byCode);
  cache.ReleaseCoordSys(byDefinition);
}

TEST(CoordSysCache, LookupByDefinitionLeavesAnEqualDefinitionToTheCaller) {
  Cache cache;
  QV_COORDSYS_EX* cached = cache.FindCS(c_nad83);
  qv_struct_t* equal = qv_factory(c_nad83);
  QV_COORDSYS_EX* found = cache.FindCS(equal);
  EXPECT_EQ(found, cached);
  EXPECT_NE(found->coordSys, equal);
  EXPECT_EQ(found->refCount, 2);
  qv_coordsys_del(equal);
  // Geographic and projected definitions never match each other.
  qv_struct_t* projected = qv_factory(c_utm33n);
  QV_COORDSYS_EX* other = cache.FindCS(projected);
  EXPECT_NE(other, cached);
  EXPECT_EQ(other->coordSys, projected);
  EXPECT_FALSE(CoordSysCache::CoordSysEqual(cached->coordSys, projected));
  EXPECT_FALSE(CoordSysCache::CoordSysEqual(projected, cached->coordSys));
  EXPECT_FALSE(CoordSysCache::CoordSysEqual(nullptr, cached->coordSys));
  for (auto* e : {cached, found, other}) cache.ReleaseCoordSys(e);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCache, CommitFoldsAnEqualCopyIntoTheCachedEntry) {
  Cache cache;
  QV_COORDSYS_EX* cached = cache.FindCS(c_wgs84);
  ASSERT_TRUE(g_SetEntryText(cached->remarks, L"remark"));

  QV_COORDSYS_EX* mine = cached;
  cache.CreateOwnedCS(&mine);
  ASSERT_NE(mine, cached);
  EXPECT_EQ(mine->refCount, 1);
  EXPECT_EQ(mine->factoryCode, c_wgs84);
  EXPECT_EQ(mine->threadId, 0u);  // in no cache
  EXPECT_EQ(Text(mine->remarks), L"remark");
  EXPECT_NE(mine->coordSys, cached->coordSys);
  EXPECT_EQ(cached->refCount, 1);  // the caller gives its own reference back
  EXPECT_EQ(cache.Count(), 1);

  cache.CommitIdentity(&mine);
  EXPECT_EQ(mine, cached);
  EXPECT_EQ(cached->refCount, 2);
  EXPECT_EQ(cache.Count(), 1);
  cache.ReleaseCoordSys(mine);
  cache.ReleaseCoordSys(cached);
}

TEST(CoordSysCache, CommitAddsANewDefinition) {
  Cache cache;
  QV_COORDSYS_EX* entry = g_NewCoordSysEntry(qv_factory(c_utm33n), -1);
  QV_COORDSYS_EX* committed = entry;
  cache.CommitIdentity(&committed);
  EXPECT_EQ(committed, entry);
  EXPECT_EQ(entry->refCount, 1);
  EXPECT_EQ(entry->threadId, GetCurrentThreadId());
  EXPECT_EQ(cache.List(), std::vector<QV_COORDSYS_EX*>{entry});
  // Found again by code afterwards: the lookup by code names it.
  QV_COORDSYS_EX* byCode = cache.FindCS(c_utm33n);
  EXPECT_EQ(byCode, entry);
  cache.ReleaseCoordSys(byCode);
  cache.ReleaseCoordSys(entry);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCache, CommitOfTheCallersOwnCachedEntryAddsNoCount) {
  Cache cache;
  for (LONG code : {c_wgs84, c_utm33n}) {
    QV_COORDSYS_EX* entry = cache.FindCS(code);
    ASSERT_NE(entry, nullptr);
    QV_COORDSYS_EX* committed = entry;
    cache.CommitIdentity(&committed);
    cache.CommitIdentity(&committed);
    EXPECT_EQ(committed, entry) << code;
    EXPECT_EQ(entry->refCount, 1) << code;
    cache.ReleaseCoordSys(committed);
  }
  EXPECT_EQ(cache.Count(), 0);  // nothing held, nothing left behind
  // Also one found by definition rather than code.
  QV_COORDSYS_EX* entry = cache.FindCS(qv_factory(c_nad83));
  QV_COORDSYS_EX* committed = entry;
  cache.CommitIdentity(&committed);
  EXPECT_EQ(entry->refCount, 1);
  cache.ReleaseCoordSys(committed);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCache, ReleaseLowersTheCountAndKeepsTheOrder) {
  Cache cache;
  std::vector<QV_COORDSYS_EX*> entries;
  for (int32_t code = 1; code <= 5; ++code) entries.push_back(cache.FindCS(CodedEntry(code)));
  // Another entry of code 3 finds the cached one, which takes a reference; the given one
  // stays the caller's.
  QV_COORDSYS_EX* duplicate = CodedEntry(3);
  QV_COORDSYS_EX* third = cache.FindCS(duplicate);
  EXPECT_EQ(third, entries[2]);
  g_FreeCoordSysEntry(duplicate);
  ASSERT_EQ(cache.Count(), 5);
  EXPECT_EQ(third->refCount, 2);
  cache.ReleaseCoordSys(third);
  EXPECT_EQ(cache.Count(), 5);
  cache.ReleaseCoordSys(third);
  EXPECT_EQ(cache.List(), (std::vector<QV_COORDSYS_EX*>{entries[0], entries[1], entries[3], entries[4]}));
  for (auto* e : {entries[0], entries[1], entries[3], entries[4]}) cache.ReleaseCoordSys(e);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCache, ListGrowsAndShrinksByTheArrayRule) {
  Cache cache;
  EXPECT_EQ(cache.Capacity(), 16);
  std::vector<QV_COORDSYS_EX*> entries;
  struct Step {
    int count;     // entries in the list after the step
    LONG capacity;
  };
  // Growth: 16 slots at a time up to 256, 256 beyond.
  const Step growth[] = {{16, 16}, {17, 32}, {32, 32}, {33, 48}, {256, 256}, {257, 512}, {512, 512}, {513, 768}};
  for (const Step& s : growth) {
    while (static_cast<int>(entries.size()) < s.count) entries.push_back(cache.FindCS(CodedEntry(static_cast<int32_t>(entries.size() + 1))));
    EXPECT_EQ(cache.Count(), s.count);
    EXPECT_EQ(cache.Capacity(), s.capacity) << s.count << " entries";
  }
  // Shrink only once more than 256 slots stand free, to (k + 1) slots rounded as in growth.
  const Step shrink[] = {{512, 768}, {511, 512}, {300, 512}, {255, 256}, {240, 256}, {1, 256}, {0, 256}};
  for (const Step& s : shrink) {
    while (static_cast<int>(entries.size()) > s.count) {
      cache.ReleaseCoordSys(entries.back());
      entries.pop_back();
    }
    EXPECT_EQ(cache.Count(), s.count);
    EXPECT_EQ(cache.Capacity(), s.capacity) << s.count << " entries";
  }
}

TEST(CoordSysCache, EntriesOutliveTheirCache) {
  QV_COORDSYS_EX* held;
  {
    Cache cache;
    held = cache.FindCS(c_wgs84);
    QV_COORDSYS_EX* unheld = cache.FindCS(c_nad83);
    cache.ReleaseCoordSys(unheld);
    ASSERT_EQ(cache.Count(), 1);
  }
  EXPECT_EQ(held->refCount, 1);
  EXPECT_EQ(held->threadId, 0u);  // in no cache any more
  EXPECT_TRUE(qv_geogcs_p(held->coordSys));
  Cache later;
  later.ReleaseCoordSys(held);  // freed here (the sanitizers watch it)
  EXPECT_EQ(later.Count(), 0);
}

// ---- other threads ----------------------------------------------------------------------

TEST(CoordSysCacheThreads, AnotherThreadsLastReleaseLeavesTheEntryToItsCache) {
  Cache cache;
  QV_COORDSYS_EX* entry = cache.FindCS(c_wgs84);
  QV_COORDSYS_EX* other = cache.FindCS(c_utm33n);
  std::thread([&] {
    CoordSysCache there(GetCurrentThreadId());
    there.ReleaseCoordSys(entry);
    EXPECT_EQ(there.Count(), 0);
  }).join();
  // Still listed here, unheld, and not freed on the other thread.
  EXPECT_EQ(cache.List(), (std::vector<QV_COORDSYS_EX*>{entry, other}));
  EXPECT_EQ(entry->refCount, 0);
  EXPECT_EQ(entry->factoryCode, c_wgs84);
  // The owner frees it at its next operation.
  QV_COORDSYS_EX* again = cache.FindCS(c_utm33n);
  EXPECT_EQ(again, other);
  EXPECT_EQ(cache.List(), std::vector<QV_COORDSYS_EX*>{other});
  cache.ReleaseCoordSys(again);
  cache.ReleaseCoordSys(other);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCacheThreads, CommitOnAnotherThreadTakesALocalCopy) {
  Cache cache;
  QV_COORDSYS_EX* entry = cache.FindCS(c_wgs84);
  QV_COORDSYS_EX* held = cache.FindCS(c_wgs84);  // a second holder stays here
  std::thread([&] {
    CoordSysCache there(GetCurrentThreadId());
    QV_COORDSYS_EX* mine = entry;
    there.CommitIdentity(&mine);
    EXPECT_NE(mine, entry);
    EXPECT_EQ(mine->threadId, GetCurrentThreadId());
    EXPECT_EQ(there.Count(), 1);
    there.ReleaseCoordSys(mine);
    EXPECT_EQ(there.Count(), 0);
  }).join();
  EXPECT_EQ(cache.List(), std::vector<QV_COORDSYS_EX*>{entry});
  EXPECT_EQ(entry->refCount, 1);
  cache.ReleaseCoordSys(held);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCacheThreads, ReleasesOnManyThreadsAgainstTheOwnersLookups) {
  Cache cache;
  constexpr int c_threads = 4;
  constexpr int c_rounds = 200;
  const LONG codes[] = {c_wgs84, c_utm33n, c_nad83};
  std::vector<QV_COORDSYS_EX*> handed;
  for (int i = 0; i < c_threads * c_rounds; ++i) handed.push_back(cache.FindCS(codes[i % 3]));
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) {
    threads.emplace_back([&, t] {
      CoordSysCache there(GetCurrentThreadId());
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < c_rounds; ++i) there.ReleaseCoordSys(handed[t * c_rounds + i]);
    });
  }
  go.store(true);
  // Meanwhile the owner keeps looking the same codes up and giving them back.
  for (int i = 0; i < 300; ++i) cache.ReleaseCoordSys(cache.FindCS(codes[i % 3]));
  for (auto& t : threads) t.join();
  QV_COORDSYS_EX* last = cache.FindCS(c_wgs84);  // collects what the others left unheld
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->refCount, 1);
  EXPECT_EQ(cache.List(), std::vector<QV_COORDSYS_EX*>{last});
  cache.ReleaseCoordSys(last);
  EXPECT_EQ(cache.Count(), 0);
}

TEST(CoordSysCacheThreads, EntriesOfAnEndedCacheAreFreedByTheirLastHolder) {
  QV_COORDSYS_EX* held = nullptr;
  std::thread([&] {
    CoordSysCache there(GetCurrentThreadId());
    held = there.FindCS(c_wgs84);
  }).join();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->threadId, 0u);
  Cache here;
  here.ReleaseCoordSys(held);
  EXPECT_EQ(here.Count(), 0);
}

}  // namespace
