// The material reader over hostile and ordinary blocks, the first-revision conversion, shared
// texture references after a union, and the four block writers with our compression component.
#include "geometry3d/multipatch/MultiPatchUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry3d/multipatch/Compression.h"
#include "geometry3d/multipatch/TextureCodec.h"
#include "support/MaterialBlockBytes.h"
#include "vexa/results.h"

namespace {

using KOVA::MultiPatchUtility;
using vxtest::MaterialBytes;
namespace MB = KOVA::MaterialBlock;

// Our compression component, held for one test.
class Codec {
 public:
  // The component is COM reference counted, so it is given back with Release rather than delete.
  // Both conversions below hand out the interface without adding a reference, so a pointer taken
  // from a Codec is good only while that Codec lives.
  Codec() : m_c(new KOVA::Compression(nullptr)) {}
  ~Codec() { static_cast<ITextureCompression*>(m_c)->Release(); }
  ITextureCompression* operator->() const { return m_c; }
  operator ITextureCompression*() const { return m_c; }

 private:
  KOVA::Compression* m_c;
};

// The struct keeps its own copies of the bytes and offsets beside the utility, so the pointers
// handed to InitMaterialInfo stay valid for as long as the utility is queried. Members initialize
// in declaration order, which is why both buffers stand before the utility.
struct Bound {
  MaterialBytes bytes;
  std::vector<int32_t> offsets;
  MultiPatchUtility utility;
  explicit Bound(const MaterialBytes& m) : bytes(m), offsets(m.Offsets()) {
    // EXPECT is needed here: the ASSERT macros return from the enclosing function, and a
    // constructor does not allow that.
    EXPECT_EQ(S_OK, utility.InitMaterialInfo(m.Count(), offsets.data(), bytes.Data().data(), bytes.Data().size()));
  }
};

// Each value is repeated seven times, so the data has runs that deflate well: indexes 0 to 6 give
// 0, 7 to 13 give 1. The cast wraps after 255, so the pattern starts over at index 1792.
std::vector<uint8_t> Pixels(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i / 7);
  return v;
}

TEST(MultiPatchUtility, MaterialQueriesFollowTheRecords) {
  MaterialBytes m;
  m.Material().Color(16, 32, 48).Transparency(40).Cull();                        // 0
  // The arguments are bytes per pixel, columns, rows, type and data, so the data must hold 3 x 2 x
  // 2 = 12 bytes.
  m.Material().Texture(3, 2, 2, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});  // 1
  m.Material().Shared(1);                                                        // 2: shares 1
  m.Material().Shared(-1);                                                       // 3: names none
  m.Material().Shared(2);                                                        // 4: shares a sharer
  m.Material().Shared(99);                                                       // 5: past the count
  m.Material();                                                                  // 6: empty
  // Eleven two-byte records come before the color, which makes it the twelfth. The reader stops
  // before reaching it, so GetMaterialColor(7) below answers the default 0.
  m.Material();
  for (int i = 0; i < 11; ++i) m.Bytes({4, 0});
  m.Color(1, 2, 3);  // 7: the twelfth record is not looked at
  // This is the one texture here whose type counts as compressed. Material 1 has type 2, which is
  // raw, so the IsMaterialBlockCompressed check at the end rests on this material.
  m.Material().Texture(1, 1, 1, 0, {5});  // 8: type 0 counts as compressed
  Bound b(m);
  const MultiPatchUtility& u = b.utility;
  // The first component goes into the low byte: 16, 32, 48 packs to 0x302010.
  EXPECT_EQ(16u + 256u * 32 + 65536u * 48, u.GetMaterialColor(0));
  EXPECT_EQ(40, u.GetMaterialTransparency(0));
  EXPECT_TRUE(u.GetMaterialCullBackFaces(0));
  EXPECT_FALSE(u.GetMaterialCullBackFaces(1));
  EXPECT_EQ(0u, u.GetMaterialColor(7));
  struct Texture {
    // Material 2 reports the size of material 1, but 4 reports zeros, because a shared reference
    // is followed for one step only. Materials -1 and 9 lie on either side of the valid range 0 to
    // 8.
    LONG material, columns, rows, bpp;
  } textures[] = {{1, 2, 2, 3}, {2, 2, 2, 3}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0},
                  {6, 0, 0, 0}, {-1, 0, 0, 0}, {9, 0, 0, 0}, {8, 1, 1, 1}};
  for (const Texture& t : textures) {
    SCOPED_TRACE(t.material);
    // Starting at -1 proves that the zero rows are written by the query and not merely left over.
    LONG c = -1, r = -1, p = -1;
    u.GetMaterialTextureInfo(t.material, c, r, p);
    EXPECT_EQ(t.columns, c);
    EXPECT_EQ(t.rows, r);
    EXPECT_EQ(t.bpp, p);
  }
  LONG length = -1, type = -1;
  const unsigned char* data = nullptr;
  // Material 2 holds no pixels of its own; the length, type and bytes come from material 1, whose
  // seventh byte is 70.
  u.GetMaterialTextureMap(2, length, type, data);
  EXPECT_EQ(12, length);
  EXPECT_EQ(2, type);
  ASSERT_TRUE(data);
  EXPECT_EQ(70, data[6]);
  u.GetMaterialTextureMap(0, length, type, data);
  EXPECT_EQ(0, length);
  EXPECT_EQ(2, type);
  EXPECT_EQ(nullptr, data);
  EXPECT_TRUE(u.HasMaterialTextures());
  EXPECT_TRUE(u.IsMaterialBlockCompressed());
}

// A block that does not validate binds as none: every query answers its default.
TEST(MultiPatchUtility, HostileBlocksBindAsNone) {
  MaterialBytes m;
  // A color record takes 4 bytes and a texture a 14-byte head plus its data, so the offsets are 0,
  // 4 and 4 + 14 + 16 = 34.
  m.Material().Color(1, 2, 3).Material().Texture(1, 4, 4, 2, std::vector<uint8_t>(16, 1));
  std::vector<int32_t> offsets = m.Offsets();
  std::vector<uint8_t> data = m.Data();
  MultiPatchUtility u;
  // With one byte missing, the last offset, 34, points past the 33 bytes given. The whole block is
  // refused, including the color of material 0, which lies completely inside the data.
  EXPECT_EQ(VX_E_WRONG_TYPE, u.InitMaterialInfo(m.Count(), offsets.data(), data.data(), data.size() - 1));
  EXPECT_EQ(0, u.MaterialCount());
  EXPECT_EQ(0u, u.GetMaterialColor(0));
  // An offset of 99 lies past the data and also past the offset that follows it.
  offsets[1] = 99;
  EXPECT_EQ(VX_E_WRONG_TYPE, u.InitMaterialInfo(m.Count(), offsets.data(), data.data(), data.size()));
  EXPECT_EQ(VX_E_WRONG_TYPE, u.InitMaterialInfo(-1, offsets.data(), data.data(), data.size()));
  // The nonzero start values show that the outputs are cleared even when no block is bound.
  LONG c = 7, r = 7, p = 7;
  u.GetMaterialTextureInfo(1, c, r, p);
  EXPECT_EQ(0, c + r + p);
}

// A whole buffer: the texture block is there when the textures bit is set or its count is not 0.
TEST(MultiPatchUtility, InitFindsTheMaterialsOfAWholeBuffer) {
  MaterialBytes m;
  m.Material().Color(9, 8, 7);
  std::vector<uint8_t> section = m.Section(3);
  auto buffer = [&](uint32_t word, int32_t textures, int32_t dimension) {
    // The fixed sizes are a 44-byte header, 8 bytes for the part (start and descriptor), 16 for
    // the point, 16 that occur once per shape, and 8 more for the point.
    std::vector<uint8_t> b(44 + 8 + 16 + 16 + 8, 0);  // one part of one point
    vxtest::PutInt32At(b, 0, static_cast<int32_t>(word));
    // Offset 36 holds the part count and offset 40 the point count; the sizes of the sections that
    // follow derive from these two.
    vxtest::PutInt32At(b, 36, 1);
    vxtest::PutInt32At(b, 40, 1);
    // Each call grows the buffer by one int32 and writes it at the new end, so the order of the
    // calls is the order of the sections.
    auto put = [&b](int32_t v) {
      b.resize(b.size() + 4);
      vxtest::PutInt32At(b, b.size() - 4, v);
    };
    put(0);  // M count
    put(0);  // IDs
    put(0);  // normals
    put(textures);
    if (dimension) {
      // The block is the dimension, one start for each part, then dimension x count floats. Three
      // coordinates for two vertices make 6 zero words.
      put(dimension);
      put(0);  // the part's texture start
      for (int32_t i = 0; i < dimension * textures; ++i) put(0);
    }
    b.insert(b.end(), section.begin(), section.end());
    return b;
  };
  struct Case {
    const char* what;
    // The two words used differ only in 0x04000000, the textures bit. The low byte is 0x36, or 54,
    // in both.
    uint32_t word;
    int32_t textures;
    int32_t dimension;  // 0: no texture block
    HRESULT expected;
  } cases[] = {
      {"no texture block", 0x81000036, 0, 0, S_OK},
      {"textures bit, no vertices", 0x85000036, 0, 2, S_OK},
      {"texture vertices without the bit", 0x81000036, 1, 2, S_OK},
      {"three coordinates", 0x85000036, 2, 3, S_OK},
      {"dimension out of range", 0x85000036, 1, 4, VX_E_WRONG_TYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = buffer(c.word, c.textures, c.dimension);
    MultiPatchUtility u;
    EXPECT_EQ(c.expected, u.Init(b.data(), b.size()));
    if (c.expected == S_OK) {
      EXPECT_EQ(1, u.MaterialCount());
      EXPECT_EQ(9u + 256u * 8 + 65536u * 7, u.GetMaterialColor(0));
      EXPECT_EQ(3, u.GetTextureCompressionType());
    }
    // The cuts end inside the leading type word, one byte before the end of the 44-byte header,
    // and one byte before the end of the materials. The check is only that the result is not S_OK,
    // so it leaves open which code each cut gives.
    for (size_t cut : {size_t(3), size_t(43), b.size() - 1}) {
      EXPECT_NE(S_OK, u.Init(b.data(), cut));
    }
  }
  // A buffer of type 31 carries no materials, which is not an error. S_FALSE also passes
  // SUCCEEDED, so a caller that needs materials has to compare with S_OK.
  std::vector<uint8_t> classic(44 + 16, 0);
  classic[0] = 31;
  MultiPatchUtility u;
  EXPECT_EQ(S_FALSE, u.Init(classic.data(), classic.size()));
}

// First-revision blocks: int32 count, offsets without a compression word, textures of a 6-byte
// head and raw pixels (type 2) or a stored size and bytes (type 7).
std::vector<uint8_t> Rev1Buffer(const std::vector<std::vector<uint8_t>>& materials) {
  // The last 16 zero bytes are four counts of 0, for Ms, IDs, normals and texture vertices, so the
  // material count comes directly after them.
  std::vector<uint8_t> b(44 + 8 + 16 + 16 + 8 + 16, 0);
  b[0] = 54;
  vxtest::PutInt32At(b, 36, 1);
  vxtest::PutInt32At(b, 40, 1);
  auto put = [&b](int32_t v) {
    b.resize(b.size() + 4);
    vxtest::PutInt32At(b, b.size() - 4, v);
  };
  put(static_cast<int32_t>(materials.size()));
  int32_t at = 0;
  for (const auto& m : materials) {
    put(at);
    at += static_cast<int32_t>(m.size());
  }
  // One more offset than there are materials: the last is the total length and closes the last
  // material. Materials of 8, 13, 5 and 5 bytes give 0, 8, 21, 26, 31.
  put(at);
  for (const auto& m : materials) b.insert(b.end(), m.begin(), m.end());
  return b;
}

TEST(MultiPatchUtility, FirstRevisionBlocksConvert) {
  // The head is the record kind, bytes per pixel, then columns and rows as little-endian 16-bit
  // values. The pixels 11 and 22 follow directly, with their length implied by 1 x 2 x 1.
  const std::vector<uint8_t> raw = {2, 1, 2, 0, 1, 0, 11, 22};            // 2 x 1 of one byte
  const std::vector<uint8_t> packed = {7, 1, 2, 0, 1, 0, 3, 0, 0, 0, 5, 6, 7};  // stored size 3
  const std::vector<uint8_t> shared = {8, 0, 0, 0, 0};
  std::vector<uint8_t> old = Rev1Buffer({raw, packed, {1, 4, 5, 6, 6}, shared});
  std::vector<uint8_t> out;
  ASSERT_EQ(S_OK, MultiPatchUtility::ConvertFromRev1(old.data(), old.size(), out));
  // The growth is 4 for the compression word, 8 for the raw texture (its 6-byte head becomes 14)
  // and 4 for the packed one (6 plus a 4-byte size becomes 14). Color and shared records keep
  // their size.
  EXPECT_EQ(old.size() + 4 + 8 + 4, out.size());
  MultiPatchUtility u;
  ASSERT_EQ(S_OK, u.Init(out.data(), out.size()));
  // A raw texture among the materials makes the block type 1, even though the packed one keeps its
  // own type 3. The buffer below that holds only the packed texture gives 3.
  EXPECT_EQ(1, u.GetTextureCompressionType());
  LONG length, type;
  const unsigned char* data;
  u.GetMaterialTextureMap(0, length, type, data);
  EXPECT_EQ(2, length);
  EXPECT_EQ(1, type);
  EXPECT_EQ(22, data[1]);
  u.GetMaterialTextureMap(1, length, type, data);
  EXPECT_EQ(3, length);
  EXPECT_EQ(3, type);
  EXPECT_EQ(7, data[2]);
  EXPECT_EQ(4u + 256u * 5 + 65536u * 6, u.GetMaterialColor(2));
  EXPECT_TRUE(u.GetMaterialCullBackFaces(2));
  LONG c, r, p;
  u.GetMaterialTextureInfo(3, c, r, p);  // the shared compressed texture became a shared texture
  EXPECT_EQ(2, c);

  std::vector<uint8_t> onlyPacked = Rev1Buffer({packed});
  ASSERT_EQ(S_OK, MultiPatchUtility::ConvertFromRev1(onlyPacked.data(), onlyPacked.size(), out));
  ASSERT_EQ(S_OK, u.Init(out.data(), out.size()));
  EXPECT_EQ(3, u.GetTextureCompressionType());

  // The third case declares 4 x 2 x 2 = 16 bytes of pixels and supplies one. In the second, the
  // empty material has equal start and end offsets. A count of zero is no error, only nothing to
  // convert, hence S_FALSE.
  struct Case {
    const char* what;
    std::vector<uint8_t> buffer;
    HRESULT expected;
  } refused[] = {
      {"unlisted record", Rev1Buffer({{9, 1, 2, 3}}), VX_E_WRONG_TYPE},
      {"empty material", Rev1Buffer({raw, {}}), VX_E_WRONG_TYPE},
      {"pixels past the material", Rev1Buffer({{2, 4, 2, 0, 2, 0, 1}}), VX_E_WRONG_TYPE},
      {"no materials", Rev1Buffer({}), S_FALSE},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, MultiPatchUtility::ConvertFromRev1(c.buffer.data(), c.buffer.size(), out));
  }
  EXPECT_EQ(VX_E_WRONG_TYPE, MultiPatchUtility::ConvertFromRev1(old.data(), old.size() - 1, out));
}

TEST(MultiPatchUtility, UnionShiftsSharedTexturesOfTheAppendedMaterials) {
  MaterialBytes m;
  m.Material().Shared(0).Material().Texture(1, 1, 1, 2, {1}).Material().Shared(0).Material().Shared(-1);
  std::vector<int32_t> offsets = m.Offsets();
  std::vector<uint8_t> data = m.Data();
  MultiPatchUtility u;
  // The first argument is both the index of the first appended material and the amount added to
  // shared references from there on. Material 2 named texture 0 of its own block, which sits at
  // index 1 after the union.
  ASSERT_EQ(S_OK, u.UpdateSharedTextures(1, m.Count(), offsets.data(), data.data(), data.size()));
  // The + 1 steps over the record's kind byte to the int32 index behind it.
  EXPECT_EQ(0, MB::ReadInt32(data.data() + 1));              // before first: untouched
  EXPECT_EQ(1, MB::ReadInt32(data.data() + offsets[2] + 1));  // 0 + 1
  EXPECT_EQ(-1, MB::ReadInt32(data.data() + offsets[3] + 1));  // names none, stays so
}

// Compress, then decompress: the same block back; nothing past the capacity.
TEST(MultiPatchUtility, CompressAndUncompressRoundTrip) {
  Codec codec;
  MaterialBytes m;
  m.Material().Color(1, 2, 3).Texture(3, 16, 16, 2, Pixels(3 * 16 * 16)).Cull();
  m.Material().Texture(1, 2, 2, 2, {1, 2, 3, 4});  // would not shrink: kept
  m.Material().Transparency(5);
  Bound b(m);
  // The target type must be set before compressing, since the raw targets 1 and 2 are refused, as
  // the loop at the end shows.
  b.utility.PutTextureCompressionType(3);
  std::vector<int32_t> offsets(4);
  // Four bytes for the leading length word plus the original size are enough, because a texture
  // that would not shrink is kept as it is. The 0xCD fill makes a length word that was never
  // written stand out.
  std::vector<uint8_t> data(4 + m.Data().size(), 0xCD);
  ASSERT_TRUE(b.utility.CompressMaterialBlocks(offsets.data(), data.data(), data.size(), codec));
  EXPECT_EQ(4, offsets[0]);
  EXPECT_EQ(static_cast<int32_t>(m.Data().size()), MB::ReadInt32(data.data()));
  // The right side, 791, is where material 1 would start if the 768 pixel bytes were stored
  // unpacked.
  EXPECT_LT(offsets[1], 4 + 1 + 4 + 14 + 3 * 16 * 16);

  MultiPatchUtility packed;
  // The size given is the last offset, the end of what was written, and not the capacity of the
  // buffer.
  ASSERT_EQ(S_OK, packed.InitMaterialInfo(3, offsets.data(), data.data(), size_t(offsets[3])));
  EXPECT_TRUE(packed.IsMaterialBlockCompressed());
  EXPECT_EQ(16u * 0 + 1u + 256u * 2 + 65536u * 3, packed.GetMaterialColor(0));
  EXPECT_TRUE(packed.GetMaterialCullBackFaces(0));
  EXPECT_EQ(int64_t(m.Data().size()), packed.UncompressedDataLength());

  std::vector<int32_t> back(4);
  std::vector<uint8_t> raw(m.Data().size());
  // The unpacked form has no length word, so the original size is exactly enough and the offsets
  // start at 0 again.
  ASSERT_TRUE(packed.UnCompressMaterialBlocks(back.data(), raw.data(), raw.size(), codec));
  EXPECT_EQ(m.Data(), raw);
  EXPECT_EQ(m.Offsets(), back);
  // One byte short: refused, not overrun.
  EXPECT_FALSE(packed.UnCompressMaterialBlocks(back.data(), raw.data(), raw.size() - 1, codec));
  // Twenty bytes hold the length word and the color, but the texture head alone would end at 4 + 4
  // + 14 = 22.
  EXPECT_FALSE(b.utility.CompressMaterialBlocks(offsets.data(), data.data(), 20, codec));

  for (LONG target : {1, 2}) {
    // A copy takes the raw target, so b.utility keeps type 3. The buffer has its full size here,
    // so the refusal comes from the target and not from the capacity.
    MultiPatchUtility raw_target = b.utility;
    raw_target.PutTextureCompressionType(target);
    EXPECT_FALSE(raw_target.CompressMaterialBlocks(offsets.data(), data.data(), data.size(), codec));
  }
}

// A texture of a type we do not decode is kept byte for byte by every writer.
TEST(MultiPatchUtility, UndecodedTexturesAreKeptByteForByte) {
  Codec codec;
  MaterialBytes m;
  const std::vector<uint8_t> foreign = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4};
  // The 8 stored bytes do not match 100 x 100 x 3 = 30000, so a writer must copy by the stored
  // length, never by the dimensions.
  m.Material().Texture(3, 100, 100, 5, foreign).Color(4, 5, 6);
  Bound b(m);
  std::vector<int32_t> offsets(2);
  std::vector<uint8_t> data(64, 0);
  ASSERT_TRUE(b.utility.UnCompressMaterialBlocks(offsets.data(), data.data(), data.size(), codec));
  EXPECT_TRUE(std::equal(m.Data().begin(), m.Data().end(), data.begin()));
  b.utility.PutTextureCompressionType(3);
  ASSERT_TRUE(b.utility.ReCompressMaterialBlocks(offsets.data(), data.data(), data.size(), codec));
  // The recompressing and scaling writers put a length word first, so the kept bytes start at 4.
  // The uncompressing writer above starts at 0.
  EXPECT_TRUE(std::equal(m.Data().begin(), m.Data().end(), data.begin() + 4));
  // Both sides are above 64, so only the undecodable type keeps this texture from being scaled.
  ASSERT_TRUE(b.utility.ScaleMaterialBlocks(offsets.data(), data.data(), data.size(), codec, 2.0));
  EXPECT_TRUE(std::equal(m.Data().begin(), m.Data().end(), data.begin() + 4));
  // The output has room for the full image, so E_FAIL is due to the type and not to a short
  // buffer.
  std::vector<uint8_t> pixels(100 * 100 * 3);
  EXPECT_EQ(E_FAIL, codec->UncompressTexture(5, 100, 100, 3, LONG(foreign.size()), foreign.data(),
                                             LONG(pixels.size()), pixels.data()));
}

TEST(MultiPatchUtility, ScalingShrinksOnlyLargeTextures) {
  Codec codec;
  MaterialBytes m;
  m.Material().Texture(1, 64, 512, 2, Pixels(64 * 512));   // 64 columns: not above 64, kept
  m.Material().Texture(1, 128, 66, 2, Pixels(128 * 66));   // scaled by 2: 64 x 33
  Bound b(m);
  b.utility.PutTextureCompressionType(3);
  std::vector<int32_t> offsets(3);
  std::vector<uint8_t> data(4 + m.Data().size(), 0);
  ASSERT_TRUE(b.utility.ScaleMaterialBlocks(offsets.data(), data.data(), data.size(), codec, 2.0));
  // No length word came in: every offset moves by 4, and the word is written.
  EXPECT_EQ(4, offsets[0]);
  // Material 0 takes up its original 14 + 64 x 512 bytes: a texture that is not scaled is not
  // compressed either, although the target is 3.
  EXPECT_EQ(4 + m.Offsets()[1], offsets[1]);
  MultiPatchUtility scaled;
  ASSERT_EQ(S_OK, scaled.InitMaterialInfo(2, offsets.data(), data.data(), size_t(offsets[2])));
  LONG c, r, p;
  scaled.GetMaterialTextureInfo(0, c, r, p);
  EXPECT_EQ(64, c);
  EXPECT_EQ(512, r);
  scaled.GetMaterialTextureInfo(1, c, r, p);
  EXPECT_EQ(64, c);
  EXPECT_EQ(33, r);
  EXPECT_EQ(int64_t(MB::ReadInt32(data.data())), scaled.UncompressedDataLength());
  // The length word counts the scaled block as if unpacked: 14 + 32768 + 14 + 2112 = 34908.
  EXPECT_EQ(14 + 64 * 512 + 14 + 64 * 33, MB::ReadInt32(data.data()));
  // The factor divides the sides, so 0.5 would enlarge the texture. NaN makes every ordered
  // comparison false, so a plain test for a factor below 1 would let it through.
  for (double f : {std::nan(""), 0.5}) {
    EXPECT_FALSE(b.utility.ScaleMaterialBlocks(offsets.data(), data.data(), data.size(), codec, f));
  }
}

TEST(MultiPatchUtility, RecompressionLeavesTheTargetTypeAlone) {
  Codec codec;
  std::vector<uint8_t> pixels = Pixels(100 * 128), stored;
  ASSERT_EQ(S_OK, KOVA::TextureCodec::Encode(3, pixels.data(), pixels.size(), stored));
  MaterialBytes m;
  // The length word comes before the first material, so this block's offsets start at 4. Its value
  // is the unpacked size, 14 + 12800 = 12814.
  m.Int32(int32_t(14 + pixels.size())).Material().Texture(1, 100, 128, 3, stored);
  Bound b(m);
  b.utility.PutTextureCompressionType(3);
  std::vector<int32_t> offsets(2);
  std::vector<uint8_t> data(4 + 14 + pixels.size(), 0);
  ASSERT_TRUE(b.utility.ReCompressMaterialBlocks(offsets.data(), data.data(), data.size(), codec));
  // The length word is already present, so the offsets do not move, unlike in the scaling test,
  // where they shift by 4.
  EXPECT_EQ(m.Offsets(), offsets);
  EXPECT_TRUE(std::equal(m.Data().begin() + 4, m.Data().end(), data.begin() + 4));
  // Recompressed from type 0 (counted compressed, not decodable): kept as well.
  EXPECT_EQ(int32_t(14 + pixels.size()), MB::ReadInt32(data.data()));
}

}  // namespace
