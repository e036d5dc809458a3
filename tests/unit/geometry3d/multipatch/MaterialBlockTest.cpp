// The material section's validator: well-formed sections and their lengths, and hostile ones
// refused before any reader walks them.
#include "geometry3d/multipatch/MaterialBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/MaterialBlockBytes.h"
#include "vexa/results.h"

namespace {

using vxtest::MaterialBytes;
using vxtest::PutInt32At;
namespace MB = KOVA::MaterialBlock;

MaterialBytes ThreeMaterials() {
  MaterialBytes m;
  m.Material().Color(16, 32, 48).Transparency(40).Cull();
  m.Material().Texture(3, 2, 2, 2, std::vector<uint8_t>(12, 7));
  m.Material().Shared(1).Bytes({4, 9}).Bytes({9, 1, 2, 3}).Bytes({10, 0});
  return m;
}

TEST(MaterialBlock, AcceptsWellFormedSectionsWithTheirLength) {
  std::vector<uint8_t> empty = MaterialBytes().Section();
  size_t used = 99;
  EXPECT_EQ(S_OK, MB::Validate(empty.data(), empty.size(), &used));
  EXPECT_EQ(4u, used);

  MaterialBytes m = ThreeMaterials();
  std::vector<uint8_t> section = m.Section();
  // Bytes after the section belong to no one; the section reports its own length.
  section.insert(section.end(), {0xEE, 0xEE});
  ASSERT_EQ(S_OK, MB::Validate(section.data(), section.size(), &used));
  EXPECT_EQ(section.size() - 2, used);
  EXPECT_EQ(S_OK, MB::ValidateMaterials(m.Count(), m.Offsets().data(), m.Data().data(), m.Data().size()));

  // A compressed texture's stored bytes need not be its raw length, nor a leading length word
  // an own material; empty materials are allowed.
  MaterialBytes c;
  c.Int32(12).Material().Texture(3, 2, 2, 3, {1, 2, 3}).Material();
  std::vector<int32_t> offsets = c.Offsets();
  EXPECT_EQ(4, offsets[0]);
  std::vector<uint8_t> s = c.Section();
  EXPECT_EQ(S_OK, MB::Validate(s.data(), s.size(), nullptr));
}

TEST(MaterialBlock, RefusesHostileSections) {
  const std::vector<uint8_t> good = ThreeMaterials().Section();
  const size_t offsets_at = 8;
  const size_t data_at = offsets_at + 4 * 4;
  const size_t texture_at = data_at + 4 + 2 + 1;  // the second material's texture record
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"negative count", [](auto& b) { PutInt32At(b, 0, -1); }},
      {"count past the bytes", [](auto& b) { PutInt32At(b, 0, 0x7FFFFFFF); }},
      {"table past the bytes", [](auto& b) { PutInt32At(b, 0, 40); }},
      {"negative first offset", [&](auto& b) { PutInt32At(b, offsets_at, -4); }},
      {"descending offsets", [&](auto& b) { PutInt32At(b, offsets_at + 4, 2); }},
      {"data length past the bytes", [&](auto& b) { PutInt32At(b, offsets_at + 12, 1 << 30); }},
      {"cut short", [](auto& b) { b.pop_back(); }},
      {"unlisted record type", [&](auto& b) { b[data_at] = 0; }},
      {"record type above ten", [&](auto& b) { b[data_at + 4] = 11; }},
      {"record past its material", [&](auto& b) { b[data_at + 4] = 1; }},  // colour of 4 over transparency + cull
      {"texture size past its material", [&](auto& b) { PutInt32At(b, texture_at + 6, 13); }},
      {"negative texture size", [&](auto& b) { PutInt32At(b, texture_at + 6, -1); }},
      {"raw pixels fewer than the texture", [&](auto& b) { b[texture_at + 1] = 4; }},
      {"negative columns", [&](auto& b) { b[texture_at + 3] = 0x80; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    EXPECT_EQ(VX_E_WRONG_TYPE, MB::Validate(bytes.data(), bytes.size(), nullptr));
  }
  EXPECT_EQ(VX_E_WRONG_TYPE, MB::Validate(good.data(), 3, nullptr));
  EXPECT_EQ(VX_E_WRONG_TYPE, MB::Validate(nullptr, 0, nullptr));
}

// Pixel counts are taken in 64 bits: 255 * 32767 * 32767 raw bytes do not wrap to a small size.
TEST(MaterialBlock, TextureDimensionsDoNotWrap) {
  EXPECT_EQ(int64_t{255} * 32767 * 32767, MB::RawTextureLength(255, 32767, 32767));
  MaterialBytes m;
  m.Material().Texture(255, 32767, 32767, 2, std::vector<uint8_t>(16));
  std::vector<uint8_t> s = m.Section();
  EXPECT_EQ(VX_E_WRONG_TYPE, MB::Validate(s.data(), s.size(), nullptr));
}

}  // namespace
