// Exports write textures scaled down when the thread's texture settings ask for it (saving
// scaled textures VARIANT_TRUE and a factor above 1); the multipatch keeps its own block, and
// without such a request every export writes the block as stored.
#include <cstdint>
#include <vector>

#include "ClientFixture.h"
#include "support/MaterialBlockBytes.h"
#include "support/MultiPatchBytes.h"
#include "vexa/multipatch.h"
#include "vexa/patches.h"

namespace {

using vxtest::MaterialBytes;
using vxtest::MultiPatchLayout;

constexpr LONG kUnpackedKeepNaN = 2048 | 8 | 2;

class MultiPatchTextureExportClient : public VexaClient {
 protected:
  void TearDown() override {
    if (settings_) {
      settings_->put_SaveScaledTextures(VARIANT_FALSE);
      settings_->put_TextureScaleFactor(1.0);
      settings_.Reset();
    }
    VexaClient::TearDown();
  }

  // The strip, fan and ring with texture coordinates and two materials: a colour and a raw
  // texture of uniform pixels, and one sharing it.
  static MultiPatchLayout Textured(int16_t columns, int16_t rows, MaterialBytes& m) {
    MultiPatchLayout s = vxtest::ThreeParts();
    s.textureDimension = 2;
    s.textureCount = s.Points();
    std::vector<uint8_t> pixels;
    for (int i = 0; i < columns * rows; ++i) pixels.insert(pixels.end(), {10, 20, 30});
    m.Material().Color(1, 2, 3).Texture(3, columns, rows, 2, pixels).Material().Shared(0);
    s.material = m.Data();
    s.materialCount = m.Count();
    s.materialOffsets = m.Offsets();
    return s;
  }
  static std::vector<uint8_t> Export(IKOVAShape2* mp) {
    LONG n = 0;
    EXPECT_EQ(S_OK, mp->get_KOVAShapeSizeEx2(kUnpackedKeepNaN, &n));
    std::vector<uint8_t> b(static_cast<size_t>(n));
    EXPECT_EQ(S_OK, mp->ExportToKOVAShapeEx2(kUnpackedKeepNaN, &n, b.data()));
    b.resize(static_cast<size_t>(n));
    return b;
  }
  // Where a layout's material count lies: after everything else.
  static size_t MaterialAt(MultiPatchLayout s) {
    s.material.clear();
    return vxtest::CurrentForm(s).size() - 4;
  }
  ComPtr<ITexturePersistenceProperties> Settings(VARIANT_BOOL save, double factor) {
    if (!settings_) settings_ = CoNew<ITexturePersistenceProperties>(CLSID_TexturePersistenceProperties);
    EXPECT_EQ(S_OK, settings_->put_SaveScaledTextures(save));
    EXPECT_EQ(S_OK, settings_->put_TextureScaleFactor(factor));
    return settings_;
  }

  ComPtr<ITexturePersistenceProperties> settings_;
};

TEST_F(MultiPatchTextureExportClient, ScaledTexturesOnlyWhenAskedFor) {
  MaterialBytes m;
  const MultiPatchLayout s = Textured(128, 128, m);
  const std::vector<uint8_t> stored = vxtest::CurrentForm(s);
  ComPtr<IKOVAShape2> mp = CoNew<IKOVAShape2>(CLSID_MultiPatch);
  std::vector<uint8_t> in = stored;
  LONG n = static_cast<LONG>(in.size());
  ASSERT_EQ(S_OK, mp->ImportFromKOVAShape(&n, in.data()));
  struct Case {
    const char* what;
    VARIANT_BOOL save;
    double factor;
  } asStored[] = {{"the defaults", VARIANT_FALSE, 1.0},
                  {"saving scaled textures 1, not VARIANT_TRUE", 1, 4.0},
                  {"a factor of 1", VARIANT_TRUE, 1.0}};
  for (const Case& c : asStored) {
    SCOPED_TRACE(c.what);
    Settings(c.save, c.factor);
    EXPECT_EQ(Export(mp.Get()), stored);
  }

  Settings(VARIANT_TRUE, 2.0);
  const std::vector<uint8_t> scaled = Export(mp.Get());
  const size_t at = MaterialAt(s);
  ASSERT_GT(scaled.size(), at + 24 + 22);
  EXPECT_EQ(std::vector<uint8_t>(scaled.begin(), scaled.begin() + static_cast<std::ptrdiff_t>(at)),
            std::vector<uint8_t>(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(at)));
  EXPECT_EQ(2, vxtest::Int32At(scaled, at));
  EXPECT_EQ(3, vxtest::Int32At(scaled, at + 4));  // the compression type stays
  EXPECT_EQ(4, vxtest::Int32At(scaled, at + 8));  // after the uncompressed-length word
  const size_t data = at + 8 + 12;
  const size_t texture = data + 4 + 4;  // after the length word and the colour
  EXPECT_EQ(2, scaled[texture]);
  const int columns = scaled[texture + 2] | scaled[texture + 3] << 8, rows = scaled[texture + 4] | scaled[texture + 5] << 8;
  EXPECT_LT(columns, 128);
  EXPECT_LT(rows, 128);
  EXPECT_GT(columns, 0);
  EXPECT_EQ(3, vxtest::Int32At(scaled, texture + 10));  // stored in our codec
  // The data's length once raw, without the word: colour, texture head and pixels, shared.
  EXPECT_EQ(4 + 14 + columns * rows * 3 + 5, vxtest::Int32At(scaled, data));
  EXPECT_LT(scaled.size(), stored.size());

  // Read back, both materials show the scaled texture's pixels.
  ComPtr<IKOVAShape2> back = CoNew<IKOVAShape2>(CLSID_MultiPatch);
  std::vector<uint8_t> copy = scaled;
  n = static_cast<LONG>(copy.size());
  ASSERT_EQ(S_OK, back->ImportFromKOVAShape(&n, copy.data()));
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(back.Get());
  for (LONG material : {0, 1}) {
    SCOPED_TRACE(material);
    LONG got = 0;
    EXPECT_EQ(S_OK, info->get_MaterialTextureColumnCount(material, &got));
    EXPECT_EQ(columns, got);
    ULONG color = 0;
    EXPECT_EQ(S_OK, info->get_MaterialTexturePixelColor(material, rows - 1, columns - 1, &color));
    EXPECT_EQ(10u + 20u * 256 + 30u * 65536, color);
  }
  // The multipatch keeps its own block.
  Settings(VARIANT_FALSE, 1.0);
  EXPECT_EQ(Export(mp.Get()), stored);
}

// Dropping textures or materials from the export leaves nothing to scale; a texture of 64
// columns is not scaled (both sides must exceed 64), though the block gains its length word.
TEST_F(MultiPatchTextureExportClient, WhatIsNotScaled) {
  MaterialBytes m;
  const MultiPatchLayout s = Textured(64, 512, m);
  std::vector<uint8_t> in = vxtest::CurrentForm(s);
  ComPtr<IKOVAShape2> mp = CoNew<IKOVAShape2>(CLSID_MultiPatch);
  LONG n = static_cast<LONG>(in.size());
  ASSERT_EQ(S_OK, mp->ImportFromKOVAShape(&n, in.data()));
  std::vector<uint8_t> withoutTextures;
  for (LONG drop : {LONG{128}, LONG{512}}) {
    LONG size = 0;
    Settings(VARIANT_FALSE, 1.0);
    ASSERT_EQ(S_OK, mp->get_KOVAShapeSizeEx2(kUnpackedKeepNaN | drop, &size));
    std::vector<uint8_t> plain(static_cast<size_t>(size));
    ASSERT_EQ(S_OK, mp->ExportToKOVAShapeEx2(kUnpackedKeepNaN | drop, &size, plain.data()));
    plain.resize(static_cast<size_t>(size));
    Settings(VARIANT_TRUE, 2.0);
    std::vector<uint8_t> asked(plain.size() + 16);
    size = static_cast<LONG>(asked.size());
    ASSERT_EQ(S_OK, mp->ExportToKOVAShapeEx2(kUnpackedKeepNaN | drop, &size, asked.data()));
    asked.resize(static_cast<size_t>(size));
    EXPECT_EQ(plain, asked) << drop;
  }
  Settings(VARIANT_TRUE, 2.0);
  const std::vector<uint8_t> out = Export(mp.Get());
  const size_t at = MaterialAt(s);
  ASSERT_EQ(out.size(), in.size() + 4);
  EXPECT_EQ(4, vxtest::Int32At(out, at + 8));
  const size_t texture = at + 8 + 12 + 4 + 4;
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(texture), out.end()),
            std::vector<uint8_t>(in.begin() + static_cast<std::ptrdiff_t>(texture - 4), in.end()));
}

}  // namespace
