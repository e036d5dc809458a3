// Normals and texture coordinates packed into a double: the bit layout against its closed form,
// the two sharing one value, ordinary measures not mistaken for packed values, and refusals.
#include "kernel/PropertyEncoding3D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using KOVA::PropertyEncoding3D;

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
double FromBits(uint64_t b) { return std::bit_cast<double>(b); }

// The high half a normal packs to: trunc((x + 1) * 255) and trunc((y + 1) * 255) in 9 bits each.
uint64_t NormalHigh(uint32_t ix, uint32_t iy, bool negativeZ) {
  return (static_cast<uint64_t>((negativeZ ? 1u : 0u) | (ix << 1) | (iy << 10) | (1u << 20))) << 32;
}

TEST(PropertyEncoding3D, NormalsPackToTheirIndexesAndBack) {
  struct Case {
    double x, y, z;
    uint32_t ix, iy;
    bool negativeZ;
    double ux, uy, uz;  // what unpacking answers
  } cases[] = {
      {0, 0, 1, 255, 255, false, 0, 0, 1},
      {0, 0, -1, 255, 255, true, 0, 0, -1},
      // On the unit circle the XY pair is kept and Z is 0, whatever z was.
      {1, 0, 0, 510, 255, false, 1, 0, 0},
      {0, -1, -0.5, 255, 0, true, 0, -1, 0},
      // Truncated, not rounded: (0.6 + 1) * 255 = 408.
      {0.6, 0, 0.8, 408, 255, false, 408 / 255.0 - 1, 0, std::sqrt(1 - std::pow(408 / 255.0 - 1, 2))},
      // Outside the circle: XY normalised, Z 0.
      {0.8, 0.8, 0.1, 459, 459, false, std::sqrt(0.5), std::sqrt(0.5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
    double packed = 0.0;
    ASSERT_EQ(S_OK, PropertyEncoding3D::s_PackNormal(c.x, c.y, c.z, &packed));
    EXPECT_EQ(NormalHigh(c.ix, c.iy, c.negativeZ), Bits(packed));
    double x = 9, y = 9, z = 9;
    short is = 0;
    ASSERT_EQ(S_OK, PropertyEncoding3D::s_UnPackNormal(packed, &x, &y, &z, &is));
    EXPECT_EQ(-1, is);
    EXPECT_NEAR(c.ux, x, 1e-12);
    EXPECT_NEAR(c.uy, y, 1e-12);
    EXPECT_NEAR(c.uz, z, 1e-12);
  }
}

TEST(PropertyEncoding3D, TexturesPackToTheirIndexesAndBack) {
  struct Case {
    double s, t;
    uint32_t is, it;
  } cases[] = {
      {0, 0, 21000, 21000},
      {-1, 1, 0, 42000},
      {0.5, 0.25, 31500, 26250},
      // Past 65535 the index wraps in its 16 bits.
      {2.5, 0, (73500u & 0xFFFF), 21000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << "," << c.t);
    double packed = 0.0;
    ASSERT_EQ(S_OK, PropertyEncoding3D::s_PackTexture2D(c.s, c.t, &packed));
    EXPECT_EQ((uint64_t{1} << 53) | c.is | (uint64_t{c.it} << 16), Bits(packed));
    double s = 9, t = 9;
    short flag = 0;
    ASSERT_EQ(S_OK, PropertyEncoding3D::s_UnPackTexture2D(packed, &s, &t, &flag));
    EXPECT_EQ(-1, flag);
    EXPECT_DOUBLE_EQ(c.is / 21000.0 - 1, s);
    EXPECT_DOUBLE_EQ(c.it / 21000.0 - 1, t);
  }
}

// One double carries both; packing either keeps the other and the bits neither owns.
TEST(PropertyEncoding3D, NormalAndTextureShareOneValue) {
  uint64_t unowned = (uint64_t{1} << 63) | (uint64_t{1} << 51);  // high bits 31 and 19
  double packed = FromBits(unowned);
  ASSERT_EQ(S_OK, PropertyEncoding3D::s_PackTexture2D(0.5, 0.25, &packed));
  ASSERT_EQ(S_OK, PropertyEncoding3D::s_PackNormal(0, 0, -1, &packed));
  EXPECT_EQ(unowned, Bits(packed) & unowned);
  double s, t, x, y, z;
  EXPECT_EQ(S_OK, PropertyEncoding3D::s_UnPackTexture2D(packed, &s, &t, nullptr));
  EXPECT_DOUBLE_EQ(31500 / 21000.0 - 1, s);
  EXPECT_EQ(S_OK, PropertyEncoding3D::s_UnPackNormal(packed, &x, &y, &z, nullptr));
  EXPECT_EQ(-1, z);
  // Repacking the texture replaces it and leaves the normal.
  ASSERT_EQ(S_OK, PropertyEncoding3D::s_PackTexture2D(0, 0, &packed));
  EXPECT_EQ(S_OK, PropertyEncoding3D::s_UnPackNormal(packed, &x, &y, &z, nullptr));
  EXPECT_EQ(-1, z);
  EXPECT_EQ(S_OK, PropertyEncoding3D::s_UnPackTexture2D(packed, &s, &t, nullptr));
  EXPECT_EQ(0, s);
  EXPECT_EQ(0, t);
}

// Values without a marker, or with any of bits 22-30 set, are ordinary measures.
TEST(PropertyEncoding3D, OrdinaryValuesCarryNothing) {
  double values[] = {0.0, 1.0, -2.5, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     FromBits((uint64_t{3} << 52) | (uint64_t{1} << 54))};  // markers, exponent bit 22
  for (double v : values) {
    SCOPED_TRACE(Bits(v));
    double x = 7, y = 7, z = 7, s = 7, t = 7;
    short isNormal = 5, isTexture = 5;
    EXPECT_EQ(S_FALSE, PropertyEncoding3D::s_UnPackNormal(v, &x, &y, &z, &isNormal));
    EXPECT_EQ(S_FALSE, PropertyEncoding3D::s_UnPackTexture2D(v, &s, &t, &isTexture));
    EXPECT_EQ(0, isNormal);
    EXPECT_EQ(0, isTexture);
    EXPECT_EQ(7, x);
    EXPECT_EQ(7, z);
    EXPECT_EQ(7, s);
    EXPECT_EQ(7, t);
    (void)y;
  }
  // The sign bit does not hide a normal.
  double signed_ = FromBits((uint64_t{1} << 63) | (uint64_t{1} << 52) | (uint64_t{255} << 33) | (uint64_t{255} << 42));
  double x, y, z;
  EXPECT_EQ(S_OK, PropertyEncoding3D::s_UnPackNormal(signed_, &x, &y, &z, nullptr));
  EXPECT_EQ(1, z);
}

TEST(PropertyEncoding3D, RefusesNullsAndNonFiniteInput) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double packed = 1.5, d;
  EXPECT_EQ(E_POINTER, PropertyEncoding3D::s_PackNormal(0, 0, 1, nullptr));
  EXPECT_EQ(E_POINTER, PropertyEncoding3D::s_PackTexture2D(0, 0, nullptr));
  EXPECT_EQ(E_POINTER, PropertyEncoding3D::s_UnPackNormal(packed, &d, nullptr, &d, nullptr));
  EXPECT_EQ(E_POINTER, PropertyEncoding3D::s_UnPackTexture2D(packed, nullptr, &d, nullptr));
  struct Triple {
    double a, b, c;
  } bad[] = {{nan, 0, 1}, {0, inf, 1}, {0, 0, -inf}};
  for (const Triple& v : bad) {
    EXPECT_EQ(E_INVALIDARG, PropertyEncoding3D::s_PackNormal(v.a, v.b, v.c, &packed));
  }
  EXPECT_EQ(E_INVALIDARG, PropertyEncoding3D::s_PackTexture2D(nan, 0, &packed));
  EXPECT_EQ(E_INVALIDARG, PropertyEncoding3D::s_PackTexture2D(0, -inf, &packed));
  EXPECT_EQ(1.5, packed);
}

}  // namespace
