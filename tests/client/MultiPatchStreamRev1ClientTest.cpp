// Streams of version 1 hold the first revision's buffers: packed or not, with a material block
// that had no compression word and its own texture records. They load into today's form, and a
// block that cannot be converted is refused with the multipatch as it was.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/ErrorRecord.h"
#include "support/MultiPatchBytes.h"
#include "support/TestStreams.h"
#include "vexa/multipatch.h"
#include "vexa/patches.h"
#include "vexa/results.h"

namespace {

using vxtest::MultiPatchLayout;

constexpr HRESULT kWrongType = VX_E_WRONG_TYPE;
const std::vector<uint8_t> c_pixels = {10, 20, 30, 40, 50, 60};  // 2 x 1, three bytes a pixel

class MultiPatchStreamRev1Client : public VexaClient {
 protected:
  // The strip, fan and ring with a first-revision material block of the given materials:
  // count, count + 1 offsets, the records.
  static std::vector<uint8_t> Rev1Buffer(const std::vector<std::vector<uint8_t>>& materials) {
    MultiPatchLayout s = vxtest::ThreeParts();
    std::vector<uint8_t> b = vxtest::CurrentForm(s);
    b.erase(b.end() - 4, b.end());  // its material count of 0
    vxtest::ByteWriter w;
    w.Int(static_cast<int32_t>(materials.size()));
    int32_t at = 0;
    for (const auto& m : materials) {
      w.Int(at);
      at += static_cast<int32_t>(m.size());
    }
    w.Int(at);
    for (const auto& m : materials) w.Raw(m.data(), m.size());
    b.insert(b.end(), w.bytes.begin(), w.bytes.end());
    vxtest::PutInt32(b, 0, vxtest::Int32At(b, 0) | 0x01000000);
    return b;
  }

  // A stream of version 1 holding the buffer, then a multipatch's spatial reference (none).
  std::vector<uint8_t> Rev1Stream(const std::vector<uint8_t>& buffer) {
    ComPtr<IPersistStream> empty = CoNew<IPersistStream>(CLSID_MultiPatch);
    const std::vector<uint8_t> saved = vxtest::Saved(empty.Get());
    const size_t tail = 6 + static_cast<size_t>(vxtest::Int32At(saved, 2));
    std::vector<uint8_t> s = {1, 0, 0, 0, 0, 0};
    vxtest::PutInt32(s, 2, static_cast<int32_t>(buffer.size()));
    s.insert(s.end(), buffer.begin(), buffer.end());
    s.insert(s.end(), saved.begin() + static_cast<std::ptrdiff_t>(tail), saved.end());
    return s;
  }

  // The first revision's packed form: type 56, the unpacked length, the packed length, the bytes.
  std::vector<uint8_t> Packed(const std::vector<uint8_t>& buffer) {
    ComPtr<IZlibCompression> zlib = CoNew<IZlibCompression>(CLSID_Compression);
    LONG max = 0;
    EXPECT_EQ(S_OK, zlib->GetMaxCompressedSize(static_cast<LONG>(buffer.size()), &max));
    std::vector<uint8_t> p(12 + static_cast<size_t>(max));
    LONG n = max;
    EXPECT_EQ(S_OK, zlib->Compress(static_cast<LONG>(buffer.size()), buffer.data(), &n, p.data() + 12));
    p.resize(12 + static_cast<size_t>(n));
    vxtest::PutInt32(p, 0, 56);
    vxtest::PutInt32(p, 4, static_cast<int32_t>(buffer.size()));
    vxtest::PutInt32(p, 8, n);
    return p;
  }

  // A texture record of the first revision's type 7: head, stored size, our deflated pixels.
  std::vector<uint8_t> CompressedTexture() {
    ComPtr<ITextureCompression> codec = CoNew<ITextureCompression>(CLSID_Compression);
    LONG size = static_cast<LONG>(c_pixels.size());
    BYTE* stored = nullptr;
    EXPECT_EQ(S_OK, codec->CompressTexture(3, 2, 1, 3, c_pixels.data(), &size, &stored));
    std::vector<uint8_t> r = {7, 3, 2, 0, 1, 0, 0, 0, 0, 0};
    vxtest::PutInt32(r, 6, size);
    r.insert(r.end(), stored, stored + size);
    codec->ReleaseBuffer(stored);
    return r;
  }

  static HRESULT Load(IPersistStream* ps, const std::vector<uint8_t>& bytes) {
    auto in = vxtest::MemoryStream(bytes);
    return ps->Load(in.get());
  }
  static ULONG Pixel(IGeneralMultiPatchInfo* info, LONG material, LONG column) {
    ULONG color = 0xDEAD;
    EXPECT_EQ(S_OK, info->get_MaterialTexturePixelColor(material, 0, column, &color));
    return color;
  }
};

TEST_F(MultiPatchStreamRev1Client, FirstRevisionMaterialsLoadIntoTodaysLayout) {
  // A colour and a raw texture; a shared compressed texture and a transparency; a compressed
  // texture and back-face culling.
  std::vector<uint8_t> raw = {1, 0x10, 0x20, 0x30, 2, 3, 2, 0, 1, 0};
  raw.insert(raw.end(), c_pixels.begin(), c_pixels.end());
  std::vector<uint8_t> packedTexture = CompressedTexture();
  packedTexture.push_back(6);
  const std::vector<uint8_t> buffer = Rev1Buffer({raw, {8, 0, 0, 0, 0, 3, 40}, packedTexture});
  const ULONG second = 40u + 50u * 256 + 60u * 65536;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"unpacked", buffer}, {"packed", Packed(buffer)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPersistStream> ps = CoNew<IPersistStream>(CLSID_MultiPatch);
    ASSERT_EQ(S_OK, Load(ps.Get(), Rev1Stream(c.bytes)));
    ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(ps.Get());
    LONG n = 0;
    EXPECT_EQ(S_OK, info->get_MaterialCount(&n));
    EXPECT_EQ(3, n);
    EXPECT_EQ(S_OK, info->get_PatchCount(&n));
    EXPECT_EQ(3, n);
    ULONG color = 0;
    EXPECT_EQ(S_OK, info->get_MaterialColor(0, &color));
    EXPECT_EQ(0x302010u, color);
    EXPECT_EQ(S_OK, info->get_MaterialTransparencyPercent(1, &n));
    EXPECT_EQ(40, n);
    VARIANT_BOOL cull = VARIANT_FALSE;
    EXPECT_EQ(S_OK, info->get_MaterialCullBackface(2, &cull));
    EXPECT_EQ(VARIANT_TRUE, cull);
    for (LONG material : {0, 1, 2}) {
      SCOPED_TRACE(material);
      EXPECT_EQ(S_OK, info->get_MaterialTextureColumnCount(material, &n));
      EXPECT_EQ(2, n);
      EXPECT_EQ(S_OK, info->get_MaterialTextureBytesPerPixel(material, &n));
      EXPECT_EQ(3, n);
      EXPECT_EQ(second, Pixel(info.Get(), material, 1));
    }
    // Today's layout: a compression word (raw textures were converted as type 1), the texture
    // records with their stored size and type.
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(ps.Get());
    LONG size = 0;
    ASSERT_EQ(S_OK, shape->get_KOVAShapeSizeEx2(2048 | 8 | 2, &size));
    std::vector<uint8_t> out(static_cast<size_t>(size));
    ASSERT_EQ(S_OK, shape->ExportToKOVAShapeEx2(2048 | 8 | 2, &size, out.data()));
    out.resize(static_cast<size_t>(size));
    const size_t count = vxtest::CurrentForm(vxtest::ThreeParts()).size() - 4;
    ASSERT_GT(out.size(), count + 24);
    EXPECT_EQ(3, vxtest::Int32At(out, count));
    EXPECT_EQ(1, vxtest::Int32At(out, count + 4));
    const size_t data = count + 8 + 16;
    EXPECT_EQ(2, out[data + 4]);                                         // the raw texture
    EXPECT_EQ(6, vxtest::Int32At(out, data + 4 + 6));                    // its stored size
    EXPECT_EQ(1, vxtest::Int32At(out, data + 4 + 10));                   // its type
    EXPECT_EQ(5, out[data + static_cast<size_t>(vxtest::Int32At(out, count + 12))]);  // shared
    // And it saves and loads back as it is.
    const std::vector<uint8_t> saved = vxtest::Saved(ps.Get());
    ComPtr<IPersistStream> again = CoNew<IPersistStream>(CLSID_MultiPatch);
    ASSERT_EQ(S_OK, Load(again.Get(), saved));
    EXPECT_EQ(saved, vxtest::Saved(again.Get()));
  }
}

// Buffers without a first-revision block in a version-1 stream (today's without materials,
// packed or not, and an empty one) read as they are.
TEST_F(MultiPatchStreamRev1Client, BuffersWithoutMaterialsReadAsTheyAre) {
  const std::vector<uint8_t> current = vxtest::CurrentForm(vxtest::ThreeParts());
  for (const auto& bytes : {current, Packed(current)}) {
    ComPtr<IPersistStream> ps = CoNew<IPersistStream>(CLSID_MultiPatch);
    ASSERT_EQ(S_OK, Load(ps.Get(), Rev1Stream(bytes)));
    ComPtr<IKOVAShape2> shape = As<IKOVAShape2>(ps.Get());
    LONG size = 0;
    ASSERT_EQ(S_OK, shape->get_KOVAShapeSizeEx2(2048 | 8 | 2, &size));
    std::vector<uint8_t> out(static_cast<size_t>(size));
    ASSERT_EQ(S_OK, shape->ExportToKOVAShapeEx2(2048 | 8 | 2, &size, out.data()));
    out.resize(static_cast<size_t>(size));
    EXPECT_EQ(current, out);
  }
  // An empty buffer: an empty multipatch.
  ComPtr<IPersistStream> ps = CoNew<IPersistStream>(CLSID_MultiPatch);
  ASSERT_EQ(S_OK, Load(ps.Get(), Rev1Stream({})));
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(S_OK, As<IGeometry>(ps.Get())->get_IsEmpty(&empty));
  EXPECT_EQ(VARIANT_TRUE, empty);
}

TEST_F(MultiPatchStreamRev1Client, BlocksThatDoNotConvertAreRefusedUnchanged) {
  const std::vector<uint8_t> colour = {1, 1, 2, 3};
  std::vector<uint8_t> damaged = Packed(Rev1Buffer({colour}));
  damaged[14] ^= 0xFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> buffer;
    HRESULT expected;
  } cases[] = {
      {"unlisted record", Rev1Buffer({{9, 1, 2, 3}}), kWrongType},
      {"empty material", Rev1Buffer({colour, {}}), kWrongType},
      {"pixels past the material", Rev1Buffer({{2, 4, 2, 0, 2, 0, 1}}), kWrongType},
      {"stored size past the material", Rev1Buffer({{7, 1, 1, 0, 1, 0, 9, 0, 0, 0, 1}}), kWrongType},
      {"table past the buffer", [&] {
         std::vector<uint8_t> b = Rev1Buffer({colour});
         b.resize(b.size() - 6);
         return b;
       }(), kWrongType},
      {"packed bytes that do not unpack", damaged, E_FAIL},
      {"packed length past the buffer", [&] {
         std::vector<uint8_t> b = Packed(Rev1Buffer({colour}));
         vxtest::PutInt32(b, 8, static_cast<int32_t>(b.size()));
         return b;
       }(), E_FAIL},
  };
  ComPtr<IPersistStream> ps = CoNew<IPersistStream>(CLSID_MultiPatch);
  ASSERT_EQ(S_OK, Load(ps.Get(), Rev1Stream(Rev1Buffer({colour}))));
  const std::vector<uint8_t> before = vxtest::Saved(ps.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, Load(ps.Get(), Rev1Stream(c.buffer)));
    EXPECT_EQ(before, vxtest::Saved(ps.Get()));
  }
}

}  // namespace
