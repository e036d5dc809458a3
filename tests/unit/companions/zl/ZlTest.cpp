// The deflate layer: round trips at each level, and outputs that never pass the capacity given.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zl/zl.h"

namespace {

// Checks that compressing and then uncompressing restores the input at levels -1 to 9, and that
// calls refused for data, capacity or level report a length of 0. Sample supplies repeatable
// bytes: every seventh one comes from a generator with a fixed seed and the rest follow the low
// four bits of the index, so there is both noise and repetition to pack. The length argument
// carries the capacity in and the size out, so the tests set it again before they reuse it.
std::vector<uint8_t> Sample(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(i % 7 == 0 ? x >> 24 : i & 0x0F);
  }
  return bytes;
}

TEST(ZlTest, RoundTripsAtEveryLevel) {
  const std::vector<uint8_t> input = Sample(10000);
  for (int level = -1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    std::vector<uint8_t> packed(ZlBound(input.size()));
    uint64_t packedLength = packed.size();
    ASSERT_EQ(ZL_OK, ZlCompress(input.data(), input.size(), packed.data(), &packedLength, level));
    ASSERT_GT(packedLength, 0u);
    std::vector<uint8_t> back(input.size());
    uint64_t backLength = back.size();
    ASSERT_EQ(ZL_OK, ZlUncompress(packed.data(), packedLength, back.data(), &backLength));
    EXPECT_EQ(input.size(), backLength);
    EXPECT_EQ(input, back);
  }
}

TEST(ZlTest, RefusalsWriteNothingPastTheCapacity) {
  const std::vector<uint8_t> input = Sample(4000);
  std::vector<uint8_t> packed(ZlBound(input.size()));
  uint64_t packedLength = packed.size();
  ASSERT_EQ(ZL_OK, ZlCompress(input.data(), input.size(), packed.data(), &packedLength, 6));
  // Drops the unused tail, so that the shortened lengths below are measured from the true end of
  // the stream.
  packed.resize(packedLength);

  struct Case {
    const char* name;
    uint64_t inputLength;
    uint64_t capacity;
    int expected;
  };
  const Case cases[] = {
      {"output one byte short", packedLength, input.size() - 1, ZL_E_CAPACITY},
      {"input truncated", packedLength / 2, input.size(), ZL_E_DATA},
      {"input one byte short", packedLength - 1, input.size(), ZL_E_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sixteen guard bytes follow the capacity: for 3999 the vector holds 4015 bytes, and those at
    // 3999 to 4014 must still be 0xAB after the call.
    std::vector<uint8_t> out(c.capacity + 16, 0xAB);
    uint64_t length = c.capacity;
    EXPECT_EQ(c.expected, ZlUncompress(packed.data(), c.inputLength, out.data(), &length));
    EXPECT_EQ(0u, length);
    for (size_t i = c.capacity; i < out.size(); ++i) ASSERT_EQ(0xAB, out[i]) << i;
  }

  // A compressed output that does not fit fails instead of truncating.
  std::vector<uint8_t> small(packedLength / 2 + 8, 0xCD);
  uint64_t smallLength = packedLength / 2;
  EXPECT_EQ(ZL_E_CAPACITY, ZlCompress(input.data(), input.size(), small.data(), &smallLength, 6));
  EXPECT_EQ(0u, smallLength);
  for (size_t i = packedLength / 2; i < small.size(); ++i) ASSERT_EQ(0xCD, small[i]);
}

TEST(ZlTest, GarbageAndBadArgumentsAreRefused) {
  const uint8_t garbage[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  uint8_t out[64];
  uint64_t length = sizeof(out);
  EXPECT_EQ(ZL_E_DATA, ZlUncompress(garbage, sizeof(garbage), out, &length));
  EXPECT_EQ(0u, length);
  // The refusal above left length at 0, so the capacity has to be restored first.
  length = sizeof(out);
  EXPECT_EQ(ZL_E_NULL, ZlUncompress(nullptr, 4, out, &length));
  EXPECT_EQ(ZL_E_NULL, ZlCompress(garbage, sizeof(garbage), out, nullptr, 6));
  length = sizeof(out);
  // The round trips accept levels up to 9, so 10 is the first one too high.
  EXPECT_EQ(ZL_E_LEVEL, ZlCompress(garbage, sizeof(garbage), out, &length, 10));
  EXPECT_EQ(0u, length);
}

}  // namespace
