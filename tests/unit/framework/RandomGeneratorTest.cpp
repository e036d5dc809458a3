/*
 * Checks that a generator's sequence follows from its seed, that its doubles fill [0, 1) evenly,
 * and that indices drawn from a cumulative table come at the right rates. The seeds are fixed, so
 * the counts held against the tolerances repeat from run to run.
 */
#include "framework/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using KOVA::RandomGenerator;

namespace {

TEST(RandomGeneratorTest, TheSeedAloneDecidesTheSequenceAndACopyGoesOnAlike) {
  RandomGenerator a(1), b(1), other(2);
  std::vector<uint64_t> drawn;
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    drawn.push_back(a.NextUInt64());
    EXPECT_EQ(b.NextUInt64(), drawn.back());
    // Accumulated, since two seeds may agree on single draws; one difference in 100 is enough.
    differs |= other.NextUInt64() != drawn.back();
  }
  EXPECT_TRUE(differs);
  // Copied after 100 draws, so it must carry the current state and not restart from the seed.
  RandomGenerator copy = a;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(copy.NextUInt64(), a.NextUInt64());
}

TEST(RandomGeneratorTest, DoublesStayBelowOneAndSpreadEvenly) {
  RandomGenerator g(1);
  constexpr int n = 200000;
  int buckets[10] = {};
  for (int i = 0; i < n; ++i) {
    const double u = g.NextDouble();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    // The two assertions above keep the index within 0 to 9.
    ++buckets[static_cast<int>(u * 10)];
  }
  for (int count : buckets) EXPECT_NEAR(count, n / 10, n / 100);
}

// The first index whose cumulative probability exceeds the draw, at the table's frequencies;
// the last index takes what a table ending below 1 leaves.
TEST(RandomGeneratorTest, RandomIndexFollowsTheCumulativeTable) {
  struct Case {
    const char* name;
    std::vector<double> table;
    std::vector<double> expected;  // frequency of each index
  };
  // An index's rate is its step in the table: in "skewed" a draw of 0.9 passes 0.875 and stops at
  // 0.96875, so index 1 gets 0.09375. A repeated value is a step of zero.
  const Case cases[] = {
      {"halves", {0.5, 1.0}, {0.5, 0.5}},
      {"skewed", {0.875, 0.96875, 1.0}, {0.875, 0.09375, 0.03125}},
      {"ending below one", {0.25, 0.5}, {0.25, 0.75}},
      {"an impossible index", {0.5, 0.5, 1.0}, {0.5, 0.0, 0.5}},
      {"one index", {1.0}, {1.0}},
  };
  constexpr int n = 100000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandomGenerator g(7);
    std::vector<int> counts(c.table.size());
    for (int i = 0; i < n; ++i) {
      const int32_t k = g.RandomIndex(c.table.data(), static_cast<int32_t>(c.table.size()));
      ASSERT_GE(k, 0);
      ASSERT_LT(k, static_cast<int32_t>(c.table.size()));
      ++counts[static_cast<size_t>(k)];
    }
    for (size_t k = 0; k < counts.size(); ++k) EXPECT_NEAR(counts[k] / double(n), c.expected[k], 0.01) << k;
  }
}

}  // namespace
