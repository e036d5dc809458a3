#include "geometry/core/PartWalk.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace KOVA {
namespace {

// Parts with the given item counts; every entry is counted, so a test sees which parts a step
// reads.
struct PartWalkCountsCursor {
  std::vector<LONG> counts;
  int entered = 0;
  LONG Enter(LONG part) {
    ++entered;
    return part >= 0 && part < static_cast<LONG>(counts.size()) ? counts[static_cast<size_t>(part)] : 0;
  }
  bool Held() const { return true; }
};

using CountsWalk = PartWalk<PartWalkCountsCursor>;

CountsWalk PartWalkOver(std::vector<LONG> counts) {
  CountsWalk w;
  LONG total = 0;
  for (LONG c : counts) total += c;
  w.parts = static_cast<LONG>(counts.size());
  w.total = total;
  w.cursor.counts = std::move(counts);
  w.First();
  return w;
}

// Every (part, index) of the parts, in order.
std::vector<std::pair<LONG, LONG>> PartWalkItems(const std::vector<LONG>& counts) {
  std::vector<std::pair<LONG, LONG>> items;
  for (LONG p = 0; p < static_cast<LONG>(counts.size()); ++p)
    for (LONG i = 0; i < counts[static_cast<size_t>(p)]; ++i) items.emplace_back(p, i);
  return items;
}

const std::vector<LONG> c_partWalkCounts = {0, 2, 0, 0, 1, 3, 0};

TEST(PartWalk, StepsVisitEveryItemInOrderBothWaysAndPassOverEmptyParts) {
  const auto items = PartWalkItems(c_partWalkCounts);
  CountsWalk w = PartWalkOver(c_partWalkCounts);
  for (size_t k = 0; k < items.size(); ++k) {
    ASSERT_EQ(w.SkipForward(1), S_OK) << k;
    EXPECT_EQ(std::make_pair(w.part, w.index), items[k]) << k;
    EXPECT_EQ(w.absolute, static_cast<LONG>(k));
    EXPECT_EQ(w.OnLast(), k == 1 || k == 2 || k == 5) << k;
  }
  EXPECT_EQ(w.SkipForward(1), S_FALSE);
  EXPECT_TRUE(w.PastEnd());
  EXPECT_EQ(w.SkipForward(1), S_FALSE);
  // From past the end the first step back reaches the last item, then every earlier one.
  for (size_t k = items.size(); k-- > 0;) {
    ASSERT_EQ(w.SkipBack(1), S_OK) << k;
    EXPECT_EQ(std::make_pair(w.part, w.index), items[k]) << k;
  }
  EXPECT_EQ(w.SkipBack(1), S_FALSE);
  EXPECT_FALSE(w.InRange());
  // And from before the start the first step forward reaches the first item again.
  ASSERT_EQ(w.SkipForward(1), S_OK);
  EXPECT_EQ(std::make_pair(w.part, w.index), items[0]);
}

TEST(PartWalk, ALongSkipLandsWhereSingleStepsLand) {
  const auto items = PartWalkItems(c_partWalkCounts);
  for (LONG n = 1; n <= static_cast<LONG>(items.size()) + 1; ++n) {
    CountsWalk w = PartWalkOver(c_partWalkCounts);
    const HRESULT hr = w.SkipForward(n);
    if (n > static_cast<LONG>(items.size())) {
      EXPECT_EQ(hr, S_FALSE) << n;
      EXPECT_TRUE(w.PastEnd()) << n;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << n;
    EXPECT_EQ(std::make_pair(w.part, w.index), items[static_cast<size_t>(n - 1)]) << n;
    EXPECT_EQ(w.absolute, n - 1);
    // Back by the same count from the end: pending on the last item, n steps reach item size - n.
    CountsWalk back = PartWalkOver(c_partWalkCounts);
    back.Last();
    ASSERT_EQ(back.SkipBack(n), S_OK) << n;
    EXPECT_EQ(std::make_pair(back.part, back.index), items[items.size() - static_cast<size_t>(n)]) << n;
    EXPECT_EQ(back.absolute, static_cast<LONG>(items.size()) - n);
  }
}

TEST(PartWalk, PlaceTakesOutOfRangeIndexesAsTheLastAndStandsPending) {
  struct Case {
    LONG part, index;
    LONG wantPart, wantIndex;
  };
  const Case cases[] = {
      {1, 1, 1, 1},  {5, 0, 5, 0},  {5, 7, 5, 2}, {5, -1, 5, 2},
      {-1, 0, 6, 0},  // the last part, without items: index 0
      {9, 9, 6, 0},   {2, 3, 2, 0},  // a part without items
  };
  for (const Case& c : cases) {
    CountsWalk w = PartWalkOver(c_partWalkCounts);
    w.SkipForward(2);
    w.Place(c.part, c.index);
    EXPECT_TRUE(w.pending);
    EXPECT_EQ(std::make_pair(w.part, w.index), std::make_pair(c.wantPart, c.wantIndex)) << c.part << "," << c.index;
  }
  // A pending item is delivered where it stands; one on an empty part is passed over.
  CountsWalk w = PartWalkOver(c_partWalkCounts);
  w.Place(5, 1);
  ASSERT_EQ(w.SkipForward(1), S_OK);
  EXPECT_EQ(std::make_pair(w.part, w.index), std::make_pair(LONG{5}, LONG{1}));
  w.Place(2, 0);
  ASSERT_EQ(w.SkipForward(1), S_OK);
  EXPECT_EQ(std::make_pair(w.part, w.index), std::make_pair(LONG{4}, LONG{0}));
}

TEST(PartWalk, WithoutItemsEveryStartStandsPastTheEnd) {
  for (const std::vector<LONG>& counts : {std::vector<LONG>{}, std::vector<LONG>{0, 0, 0}}) {
    CountsWalk w = PartWalkOver(counts);
    EXPECT_TRUE(w.PastEnd());
    EXPECT_FALSE(w.OnItem());
    EXPECT_EQ(w.SkipForward(1), S_FALSE);
    w.Last();
    EXPECT_TRUE(w.PastEnd());
    EXPECT_EQ(w.SkipBack(1), S_FALSE);
  }
}

}  // namespace
}  // namespace KOVA
