/*
 * Pins the constants down to their bits and checks a three-way comparison that gives NaN a fixed
 * place in the order. Bits are compared because NaN equals nothing, itself included, so an
 * ordinary equality check would fail on it.
 */
#include "framework/NumericConstants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using KOVA::NumericConstants;

namespace {

TEST(NumericConstantsTest, ConstantsHaveTheirExactBitPatterns) {
  EXPECT_EQ(std::bit_cast<uint64_t>(NumericConstants::TheNaN), UINT64_C(0x7FF8000000000001));
  EXPECT_EQ(std::bit_cast<uint64_t>(NumericConstants::TheInfinity), UINT64_C(0x7FF0000000000000));
  EXPECT_EQ(std::bit_cast<uint64_t>(NumericConstants::Pi), UINT64_C(0x400921FB54442D18));
  EXPECT_TRUE(std::isnan(NumericConstants::TheNaN));
  EXPECT_TRUE(std::isinf(NumericConstants::TheInfinity) && NumericConstants::TheInfinity > 0);

  // A record that stores "no value" by copying keeps the exact pattern.
  const double* address = &NumericConstants::TheNaN;
  // The volatile forces a real store and load, so the check sees the pattern after a trip through
  // memory.
  volatile double stored = *address;
  EXPECT_EQ(std::bit_cast<uint64_t>(static_cast<double>(stored)), UINT64_C(0x7FF8000000000001));
}

TEST(NumericConstantsTest, CompareNaNAwareOrdersNaNAtTheChosenEnd) {
  const double nan = NumericConstants::TheNaN;
  // Its bits differ from those of TheNaN, yet the two must compare as equal.
  const double otherNaN = -std::numeric_limits<double>::quiet_NaN();
  const double inf = NumericConstants::TheInfinity;
  struct Case {
    double a, b;
    bool nanLast;
    int32_t expected;
  };
  // NaN lies beyond the infinities: after inf with nanLast, before -inf without it, hence 1 for
  // {-inf, nan, false}. The flag changes nothing between numbers, and the two zeros are equal.
  const Case cases[] = {
      {nan, nan, true, 0},       {nan, nan, false, 0},      {nan, otherNaN, true, 0},
      {nan, 1.0, true, 1},       {nan, 1.0, false, -1},     {1.0, nan, true, -1},
      {1.0, nan, false, 1},      {nan, inf, true, 1},       {-inf, nan, false, 1},
      {0.0, -0.0, true, 0},      {-0.0, 0.0, false, 0},     {1.0, 2.0, true, -1},
      {2.0, 1.0, false, 1},      {-inf, inf, true, -1},     {3.5, 3.5, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " nanLast=" << c.nanLast);
    EXPECT_EQ(NumericConstants::NaN::s_CompareNaNAware(c.a, c.b, c.nanLast), c.expected);
  }
}

}  // namespace
