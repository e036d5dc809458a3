// Normals and texture coordinates packed into one double through the environment's encoding
// face: the bits a packed value holds, the round trips, and what is no packed value.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"

namespace {

uint32_t High(double v) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(v) >> 32); }
uint32_t Low(double v) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(v)); }
double Join(uint32_t high, uint32_t low) { return std::bit_cast<double>((static_cast<uint64_t>(high) << 32) | low); }

constexpr uint32_t c_normalMarker = 1u << 20;
constexpr uint32_t c_textureMarker = 1u << 21;

class EncodingsClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    m_codes = New<IEncode3DProperties>(CLSID_GeometryEnvironment);
    ASSERT_TRUE(m_codes);
    m_vector = New<IVector3D>(CLSID_Vector3D);
    ASSERT_TRUE(m_vector);
  }
  void TearDown() override {
    m_codes = nullptr;
    m_vector = nullptr;
    VexaClient::TearDown();
  }

  double PackNormal(double x, double y, double z, double into = 0.0) {
    EXPECT_EQ(m_vector->SetComponents(x, y, z), S_OK);
    EXPECT_EQ(m_codes->PackNormal(m_vector.Get(), &into), S_OK);
    return into;
  }

  ComPtr<IEncode3DProperties> m_codes;
  ComPtr<IVector3D> m_vector;
};

TEST_F(EncodingsClient, NormalsLandInTheirBitsAndComeBack) {
  struct Case {
    double x, y, z;
    uint32_t high;        // the high half packed into 0.0
    double bx, by, bz;    // what unpacking gives
  };
  const Case cases[] = {
      {0, 0, 1, (255u << 1) | (255u << 10) | c_normalMarker, 0, 0, 1},
      {0, 0, -1, 1u | (255u << 1) | (255u << 10) | c_normalMarker, 0, 0, -1},
      // X index 510: the pair lies on the unit circle, so Z comes back 0.
      {1, 0, 0, (510u << 1) | (255u << 10) | c_normalMarker, 1, 0, 0},
      // Truncated toward zero: (0.5 + 1) * 255 = 382.5 gives 382.
      {0.5, -0.5, 0.7071, (382u << 1) | (127u << 10) | c_normalMarker, 382.0 / 255 - 1, 127.0 / 255 - 1,
       std::sqrt(1 - std::pow(382.0 / 255 - 1, 2) - std::pow(127.0 / 255 - 1, 2))},
  };
  for (const Case& c : cases) {
    const double packed = PackNormal(c.x, c.y, c.z);
    EXPECT_EQ(High(packed), c.high) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(Low(packed), 0u);
    VARIANT_BOOL isNormal = 0;
    ASSERT_EQ(m_codes->UnPackNormal(packed, m_vector.Get(), &isNormal), S_OK);
    EXPECT_EQ(isNormal, VARIANT_TRUE);
    double x = 9, y = 9, z = 9;
    m_vector->QueryComponents(&x, &y, &z);
    EXPECT_NEAR(x, c.bx, 1e-12);
    EXPECT_NEAR(y, c.by, 1e-12);
    EXPECT_NEAR(z, c.bz, 1e-12);
  }
}

TEST_F(EncodingsClient, TexturesLandInTheLowHalfAndComeBack) {
  double packed = 0.0;
  ASSERT_EQ(m_codes->PackTexture2D(0, 0, &packed), S_OK);
  EXPECT_EQ(High(packed), c_textureMarker);
  EXPECT_EQ(Low(packed), 21000u | (21000u << 16));
  double s = 9, t = 9;
  VARIANT_BOOL isTexture = 0;
  ASSERT_EQ(m_codes->UnPackTexture2D(packed, &s, &t, &isTexture), S_OK);
  EXPECT_EQ(isTexture, VARIANT_TRUE);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(t, 0.0);

  ASSERT_EQ(m_codes->PackTexture2D(0.25, 1.5, &packed), S_OK);
  EXPECT_EQ(Low(packed), 26250u | (52500u << 16));
  ASSERT_EQ(m_codes->UnPackTexture2D(packed, &s, &t, nullptr), S_OK);
  EXPECT_NEAR(s, 0.25, 1.0 / 21000);
  EXPECT_EQ(t, 1.5);
}

TEST_F(EncodingsClient, ANormalAndATextureShareOneValue) {
  double packed = 0.0;
  ASSERT_EQ(m_codes->PackTexture2D(0.5, -0.5, &packed), S_OK);
  packed = PackNormal(0, 0, -1, packed);
  // And the other way round: a texture packed over a normal keeps it.
  ASSERT_EQ(m_codes->PackTexture2D(0.5, -0.5, &packed), S_OK);
  double s = 9, t = 9, x = 9, y = 9, z = 9;
  EXPECT_EQ(m_codes->UnPackTexture2D(packed, &s, &t, nullptr), S_OK);
  EXPECT_NEAR(s, 0.5, 1.0 / 21000);
  EXPECT_NEAR(t, -0.5, 1.0 / 21000);
  EXPECT_EQ(m_codes->UnPackNormal(packed, m_vector.Get(), nullptr), S_OK);
  m_vector->QueryComponents(&x, &y, &z);
  EXPECT_EQ(z, -1.0);
  // The bits the encodings do not own pass through: bit 19 and the sign.
  double marked = Join((1u << 31) | (1u << 19), 0);
  marked = PackNormal(0, 0, 1, marked);
  EXPECT_EQ(High(marked) & ((1u << 31) | (1u << 19)), (1u << 31) | (1u << 19));
  EXPECT_EQ(m_codes->UnPackNormal(marked, m_vector.Get(), nullptr), S_OK);
}

TEST_F(EncodingsClient, OrdinaryValuesCarryNeitherAndStayUntouched) {
  const double values[] = {0.0, 1.0, -3.5, 1e300, Join(c_normalMarker | c_textureMarker | (1u << 22), 0),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    ASSERT_EQ(m_vector->SetComponents(7, 8, 9), S_OK);
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_EQ(m_codes->UnPackNormal(v, m_vector.Get(), &flag), S_FALSE) << v;
    EXPECT_EQ(flag, VARIANT_FALSE);
    double x = 0, y = 0, z = 0;
    m_vector->QueryComponents(&x, &y, &z);
    EXPECT_EQ(z, 9.0);
    double s = 5, t = 6;
    flag = VARIANT_TRUE;
    EXPECT_EQ(m_codes->UnPackTexture2D(v, &s, &t, &flag), S_FALSE) << v;
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(s, 5.0);
    EXPECT_EQ(t, 6.0);
  }
}

TEST_F(EncodingsClient, NullsAndNonFiniteInputAreRefused) {
  double packed = 0.5, s = 0, t = 0;
  EXPECT_EQ(m_codes->PackNormal(nullptr, &packed), E_POINTER);
  EXPECT_EQ(m_codes->PackNormal(m_vector.Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_codes->UnPackNormal(packed, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(m_codes->PackTexture2D(0, 0, nullptr), E_POINTER);
  EXPECT_EQ(m_codes->UnPackTexture2D(packed, nullptr, &t, nullptr), E_POINTER);
  EXPECT_EQ(m_codes->UnPackTexture2D(packed, &s, nullptr, nullptr), E_POINTER);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ASSERT_EQ(m_vector->SetComponents(nan, 0, 1), S_OK);
  EXPECT_EQ(m_codes->PackNormal(m_vector.Get(), &packed), E_INVALIDARG);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(packed, 0.5);
  EXPECT_EQ(m_codes->PackTexture2D(inf, 0, &packed), E_INVALIDARG);
  EXPECT_EQ(m_codes->PackTexture2D(0, nan, &packed), E_INVALIDARG);
  EXPECT_EQ(packed, 0.5);
}

}  // namespace
