// The shape buffer's shared reading rules: the optional M block of peers' Z records, told by
// the record's length, and the one emptiness rule of point forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/formats/ShapeBuffer.h"

namespace KOVA::Shape {
namespace {

TEST(ShapeBufferMeasures, PresentOnlyWhenTheWholeBlockFollows) {
  const struct {
    const char* name;
    size_t rest;
    uint64_t count;
    bool withRange;
    bool present;
  } cases[] = {
      {"point: one M", 8, 1, false, true},
      {"point: nothing after Z", 0, 1, false, false},
      {"point: M cut short", 7, 1, false, false},
      {"multipoint of 3: range and values", 16 + 24, 3, true, true},
      {"multipoint of 3: range only", 16, 3, true, false},
      {"multipoint of 3: one value short", 16 + 16, 3, true, false},
      {"no points: the range alone", 16, 0, true, true},
      {"count whose block wraps 64 bits", 64, UINT64_MAX / 4, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> rest(c.rest + 1);
    Reader r(rest.data(), c.rest);
    EXPECT_EQ(HasOptionalMeasures(r, c.count, c.withRange), c.present);
    EXPECT_EQ(r.Position(), 0u);  // asking reads nothing
  }
}

TEST(ShapeBufferPoint, ZRecordWithoutMeasureAndEmptiness) {
  std::vector<BYTE> b(36, 0);
  const uint32_t word = 11;
  const double xyzm[4] = {1, NAN, 3, 4};
  std::memcpy(b.data(), &word, 4);
  std::memcpy(b.data() + 4, xyzm, sizeof xyzm);
  PointRecord rec{};
  LONG read = 0;
  ASSERT_EQ(ReadPoint(b.data(), 28, &rec, &read), S_OK);
  EXPECT_EQ(read, 28);
  EXPECT_EQ(rec.written, 128);
  EXPECT_EQ(rec.z, 3);
  EXPECT_TRUE(rec.Empty());  // Y NaN, whatever X holds
  ASSERT_EQ(ReadPoint(b.data(), 36, &rec, &read), S_OK);
  EXPECT_EQ(read, 36);
  EXPECT_EQ(rec.written, 128 | 64);
  EXPECT_EQ(rec.m, 4);
  EXPECT_EQ(ReadPoint(b.data(), 27, &rec, &read), E_INVALIDARG);
}

}  // namespace
}  // namespace KOVA::Shape
