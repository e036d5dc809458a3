#include "geometry/core/PartWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// One step of a script of Run steps over one part and what it leaves.
struct RunStep {
  enum Op { Reset, ResetToEnd, Skip, SetAt } op;  // as the single-part vertex enumerators run them
  LONG argument;
  HRESULT hr;
  int64_t index;
  bool pending;
};

// The walk's part and index follow the position: on an item where it is one, else off it.
void RunScript(LONG count, const std::vector<RunStep>& script) {
  PartWalk<UnclampedPart> walk;
  walk.RunOver(count);
  int line = 0;
  for (const RunStep& s : script) {
    HRESULT hr = S_OK;
    switch (s.op) {
      case RunStep::Reset: hr = walk.RunAt(0); break;
      case RunStep::ResetToEnd: hr = walk.RunAt(walk.items - 1); break;
      case RunStep::Skip: hr = walk.Run(s.argument); break;
      case RunStep::SetAt: hr = walk.RunAt(s.argument); break;
    }
    EXPECT_EQ(hr, s.hr) << "step " << line;
    EXPECT_EQ(walk.cursor.at, s.index) << "step " << line;
    EXPECT_EQ(walk.pending, s.pending) << "step " << line;
    const bool on = s.index >= 0 && s.index < count;
    EXPECT_EQ(walk.OnItem(), on) << "step " << line;
    EXPECT_EQ(walk.OnLast(), on && s.index == count - 1) << "step " << line;
    if (on) {
      EXPECT_EQ(walk.index, s.index) << "step " << line;
    }
    EXPECT_EQ(walk.PastEnd(), s.index >= count) << "step " << line;
    ++line;
  }
}

TEST(PartWalkRun, PendingFlagCountsAsTheFirstStep) {
  using S = RunStep;
  RunScript(3, {
                   {S::Skip, 1, S_OK, 0, false},     // a pending Skip(1) stays on the vertex
                   {S::Skip, 1, S_OK, 1, false},
                   {S::Skip, -1, S_OK, 0, false},
                   {S::Reset, 0, S_OK, 0, true},
                   {S::Skip, -1, S_OK, 0, false},    // after Reset a step back delivers vertex 0
                   {S::ResetToEnd, 0, S_OK, 2, true},
                   {S::Skip, 1, S_OK, 2, false},     // after ResetToEnd a step on delivers the last
                   {S::Reset, 0, S_OK, 0, true},
                   {S::Skip, 0, S_FALSE, -1, false}, // a pending Skip(0) goes one before
                   {S::Skip, 3, S_OK, 2, false},
               });
}

TEST(PartWalkRun, StepsPastTheEndNeedAsManyBack) {
  using S = RunStep;
  RunScript(3, {
                   {S::ResetToEnd, 0, S_OK, 2, true},
                   {S::Skip, 1, S_OK, 2, false},
                   {S::Skip, 1, S_FALSE, 3, false},
                   {S::Skip, 1, S_FALSE, 4, false},
                   {S::Skip, 1, S_FALSE, 5, false},
                   {S::Skip, -1, S_FALSE, 4, false},
                   {S::Skip, -1, S_FALSE, 3, false},
                   {S::Skip, -1, S_OK, 2, false},
               });
}

TEST(PartWalkRun, SetAtStandsOnAVertexPending) {
  using S = RunStep;
  RunScript(3, {
                   {S::SetAt, 1, S_OK, 1, true},
                   {S::SetAt, 3, S_FALSE, 2, true},
                   {S::SetAt, 5, S_FALSE, 2, true},
                   {S::Skip, 1, S_OK, 2, false},
                   {S::SetAt, 0, S_OK, 0, true},
                   {S::Skip, 2, S_OK, 1, false},
                   {S::SetAt, -4, S_FALSE, 0, true},
               });
}

TEST(PartWalkRun, HugeStepsDoNotOverflow) {
  using S = RunStep;
  RunScript(3, {
                   {S::Skip, INT32_MAX, S_FALSE, int64_t{INT32_MAX} - 1, false},
                   {S::Skip, INT32_MAX, S_FALSE, 2 * int64_t{INT32_MAX} - 1, false},
                   {S::Skip, INT32_MIN, S_FALSE, 2 * int64_t{INT32_MAX} - 1 + int64_t{INT32_MIN}, false},
               });
}

TEST(PartWalkRun, NoVerticesRefusesEverything) {
  using S = RunStep;
  RunScript(0, {
                   {S::Reset, 0, S_FALSE, 0, true},
                   {S::ResetToEnd, 0, S_FALSE, 0, true},
                   {S::SetAt, 0, S_FALSE, 0, true},
                   {S::Skip, 1, S_FALSE, 0, true},
               });
}

}  // namespace
}  // namespace KOVA
