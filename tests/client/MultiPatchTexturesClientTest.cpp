// A multipatch read part by part through IGeneralMultiPatchInfo: counts, part fields, vertices
// held to their own part, materials and texture pixels (raw, deflated, shared, undecoded and
// damaged), and a decoded texture that does not outlive the buffer it came from.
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

// Hand-built multipatch buffers are imported here and read back through the part and material
// getters. Each test starts from the three-part layout, switches on the sections it needs or swaps
// in a material block through WithMaterials, and passes the bytes to Imported, which returns the
// info interface of a fresh object. Out values are often preloaded with something no case expects,
// so a getter that reports S_OK without writing shows up. Positions outside a part or texture are
// expected to succeed with a neutral value.
const std::vector<uint8_t> c_pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
// Row 1, column 0 of the two by two texture: pixels run row by row at three bytes each, so it
// starts at byte (1 * 2 + 0) * 3 = 6, the 70. A pixel's first byte becomes the lowest byte of the
// colour.
const ULONG c_pixel10 = 70u + 80u * 256 + 90u * 65536;

class MultiPatchTexturesClient : public VexaClient {
 protected:
  // The layout's buffer with the given material section in place of its own.
  static std::vector<uint8_t> WithMaterials(const MultiPatchLayout& layout, const MaterialBytes& m) {
    // The layout must have no materials of its own: exactly the four bytes of a zero count are cut
    // off, and the appended section brings its own count.
    std::vector<uint8_t> b = vxtest::CurrentForm(layout);
    if (b.size() >= 4) b.erase(b.end() - 4, b.end());  // its material count of 0
    std::vector<uint8_t> section = m.Section();
    b.insert(b.end(), section.begin(), section.end());
    // Marks the buffer as carrying materials; or-ing keeps the type and flags that CurrentForm
    // wrote.
    vxtest::PutInt32(b, 0, vxtest::Int32At(b, 0) | 0x01000000);
    return b;
  }
  // The bytes are a by-value parameter and are gone once this returns, so the multipatch must not
  // depend on them afterwards.
  ComPtr<IGeneralMultiPatchInfo> Imported(std::vector<uint8_t> bytes) {
    ComPtr<IKOVAShape2> mp = CoNew<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(S_OK, mp->ImportFromKOVAShape(&n, bytes.data()));
    return As<IGeneralMultiPatchInfo>(mp.Get());
  }
  static ULONG Pixel(IGeneralMultiPatchInfo* info, LONG material, LONG row, LONG column) {
    // Neither a pixel of these tests nor the 0 expected outside a texture, so an untouched out
    // value fails the comparison.
    ULONG color = 0xDEAD;
    EXPECT_EQ(S_OK, info->get_MaterialTexturePixelColor(material, row, column, &color));
    return color;
  }
};

TEST_F(MultiPatchTexturesClient, CountsAndPartsWithVerticesHeldToTheirPart) {
  MultiPatchLayout layout = vxtest::ThreeParts();
  // The upper sixteen bits must come back unsigned as 65535, while the priority, bits 10 to 15 all
  // set, must come back signed as -1.
  layout.parts[1].descriptor = static_cast<int32_t>(0xFFFFFC01u);  // a fan, priority bits all set, material 65535
  layout.ids = true;
  ComPtr<IGeneralMultiPatchInfo> info = Imported(vxtest::CurrentForm(layout));
  LONG n = -1;
  struct Count {
    HRESULT (IGeneralMultiPatchInfo::*get)(LONG*);
    LONG expected;
  } counts[] = {{&IGeneralMultiPatchInfo::get_VertexCount, 13}, {&IGeneralMultiPatchInfo::get_PatchCount, 3},
                {&IGeneralMultiPatchInfo::get_MCount, 0},       {&IGeneralMultiPatchInfo::get_NormalCount, 0},
                {&IGeneralMultiPatchInfo::get_TextureVertexCount, 0}, {&IGeneralMultiPatchInfo::get_IdCount, 13},
                {&IGeneralMultiPatchInfo::get_MaterialCount, 0}};
  for (const Count& c : counts) {
    EXPECT_EQ(S_OK, (info.Get()->*c.get)(&n));
    EXPECT_EQ(c.expected, n);
    EXPECT_EQ(E_POINTER, (info.Get()->*c.get)(nullptr));
  }
  kovaPatchType type;
  EXPECT_EQ(S_OK, info->get_PatchType(2, &type));
  EXPECT_EQ(kovaPatchFirstRing, type);
  EXPECT_EQ(S_OK, info->get_PatchPriority(1, &n));
  EXPECT_EQ(-1, n);
  EXPECT_EQ(S_OK, info->get_PatchMaterialIndex(1, &n));
  EXPECT_EQ(65535, n);
  EXPECT_EQ(S_OK, info->get_PatchVertexCount(2, &n));
  EXPECT_EQ(5, n);
  struct Vertex {
    LONG patch, vertex;
    WKSPointZ expected;
  } vertices[] = {{1, 1, {6, 5, 0}}, {2, 4, {10, 0, 2}}, {0, 4, {0, 0, 0}}, {1, -1, {0, 0, 0}}, {3, 0, {0, 0, 0}}};
  // The last three cases ask past a part's end, before its start and for a patch that does not
  // exist. They expect S_OK and the origin, never a vertex of a neighbouring part; the preset 9s
  // prove that the origin was written.
  for (const Vertex& v : vertices) {
    SCOPED_TRACE(testing::Message() << v.patch << "/" << v.vertex);
    WKSPointZ p = {9, 9, 9};
    EXPECT_EQ(S_OK, info->get_PatchVertex(v.patch, v.vertex, &p));
    EXPECT_EQ(v.expected.X, p.X);
    EXPECT_EQ(v.expected.Y, p.Y);
    EXPECT_EQ(v.expected.Z, p.Z);
  }
  double m = 5;
  EXPECT_EQ(S_OK, info->get_PatchM(0, 0, &m));
  EXPECT_EQ(0, m);
  WKSPoint t = {3, 3};
  EXPECT_EQ(S_OK, info->get_PatchTextureVertex(0, 0, &t));
  EXPECT_EQ(0, t.X);
}

TEST_F(MultiPatchTexturesClient, MaterialsAndTexturePixels) {
  std::vector<uint8_t> deflated;
  {
    ComPtr<ITextureCompression> codec = CoNew<ITextureCompression>(CLSID_Compression);
    LONG size = 0;
    BYTE* buffer = nullptr;
    ASSERT_EQ(S_OK, codec->CompressTexture(3, 2, 2, 3, c_pixels.data(), &size, &buffer));
    // The codec's buffer is copied before it is handed back, because the materials below use these
    // bytes after the release.
    deflated.assign(buffer, buffer + size);
    codec->ReleaseBuffer(buffer);
  }
  MaterialBytes m;
  m.Material().Color(16, 32, 48).Transparency(40).Cull();                         // 0
  m.Material().Texture(3, 2, 2, 2, c_pixels);                                     // 1: raw
  m.Material().Texture(3, 2, 2, 3, deflated);                                     // 2: deflated
  m.Material().Shared(2);                                                         // 3: shares 2
  m.Material().Texture(3, 2, 2, 7, {1, 2, 3, 4});                                 // 4: a type we do not decode
  // Only the first four deflated bytes are kept, so the head still promises a two by two texture
  // that the data cannot fill.
  m.Material().Texture(3, 2, 2, 3, {deflated.begin(), deflated.begin() + 4});     // 5: damaged
  ComPtr<IGeneralMultiPatchInfo> info = Imported(WithMaterials(vxtest::ThreeParts(), m));
  LONG n = 0;
  EXPECT_EQ(S_OK, info->get_MaterialCount(&n));
  EXPECT_EQ(6, n);
  ULONG color = 0;
  EXPECT_EQ(S_OK, info->get_MaterialColor(0, &color));
  EXPECT_EQ(16u + 256u * 32 + 65536u * 48, color);
  EXPECT_EQ(S_OK, info->get_MaterialTransparencyPercent(0, &n));
  EXPECT_EQ(40, n);
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(S_OK, info->get_MaterialCullBackface(0, &b));
  EXPECT_EQ(VARIANT_TRUE, b);
  EXPECT_EQ(S_OK, info->get_IsMaterialTextured(0, &b));
  EXPECT_EQ(VARIANT_FALSE, b);
  EXPECT_EQ(S_OK, info->get_IsMaterialTextured(3, &b));
  EXPECT_EQ(VARIANT_TRUE, b);
  EXPECT_EQ(S_OK, info->get_MaterialTextureBytesPerPixel(3, &n));
  EXPECT_EQ(3, n);
  struct Case {
    LONG material, row, column;
    ULONG expected;
  } cases[] = {{1, 1, 0, c_pixel10}, {2, 1, 0, c_pixel10}, {3, 1, 0, c_pixel10}, {1, 2, 0, 0}, {1, 0, -1, 0},
               {4, 1, 0, 0},         {5, 1, 0, 0},         {0, 0, 0, 0},         {6, 0, 0, 0}, {1, 1, 0, c_pixel10}};
  // Zero is expected for a row or column outside the texture, an undecoded type, damaged data, a
  // material without texture and index 6 of six materials. The first good pixel is asked for again
  // at the end, to show that the failed reads before it spoil nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    EXPECT_EQ(c.expected, Pixel(info.Get(), c.material, c.row, c.column));
  }
  EXPECT_EQ(E_POINTER, info->get_MaterialTexturePixelColor(1, 0, 0, nullptr));
  EXPECT_EQ(E_POINTER, info->get_MaterialColor(0, nullptr));
}

// A new buffer brings its own pixels, though the material index stays.
TEST_F(MultiPatchTexturesClient, ADecodedTextureDoesNotOutliveItsBuffer) {
  MaterialBytes first, second;
  first.Material().Texture(3, 2, 2, 2, c_pixels);
  std::vector<uint8_t> other = c_pixels;
  // Byte 6 is the first component of row 1, column 0, so that pixel's colour grows by exactly 1.
  other[6] = 71;
  second.Material().Texture(3, 2, 2, 2, other);
  ComPtr<IGeneralMultiPatchInfo> info = Imported(WithMaterials(vxtest::ThreeParts(), first));
  // This read has to come before the second import: it makes the object decode the first texture,
  // which could otherwise not linger.
  EXPECT_EQ(c_pixel10, Pixel(info.Get(), 0, 1, 0));
  std::vector<uint8_t> bytes = WithMaterials(vxtest::ThreeParts(), second);
  LONG n = static_cast<LONG>(bytes.size());
  ASSERT_EQ(S_OK, As<IKOVAShape2>(info.Get())->ImportFromKOVAShape(&n, bytes.data()));
  EXPECT_EQ(c_pixel10 + 1, Pixel(info.Get(), 0, 1, 0));
}

// Records that pass their material: the reader refuses the buffer and keeps what it had.
TEST_F(MultiPatchTexturesClient, AHostileMaterialBlockIsRefusedAndTheOldOneKept) {
  MaterialBytes good, bad;
  good.Material().Color(1, 2, 3).Texture(3, 2, 2, 2, c_pixels);
  bad.Material().Color(1, 2, 3).Bytes({2, 3, 2, 0, 2, 0, 100, 0, 0, 0, 2, 0, 0, 0});  // texture size past the block
  ComPtr<IGeneralMultiPatchInfo> info = Imported(WithMaterials(vxtest::ThreeParts(), good));
  std::vector<uint8_t> bytes = WithMaterials(vxtest::ThreeParts(), bad);
  LONG n = static_cast<LONG>(bytes.size());
  EXPECT_EQ(VX_E_WRONG_TYPE, As<IKOVAShape2>(info.Get())->NonTrustedImportFromKOVAShape(&n, bytes.data()));
  ULONG color = 7;
  EXPECT_EQ(S_OK, info->get_MaterialColor(0, &color));
  EXPECT_EQ(1u + 256u * 2 + 65536u * 3, color);
  // The refused block carries the same colour as the old one, so it is this pixel that tells the
  // two apart.
  EXPECT_EQ(c_pixel10, Pixel(info.Get(), 0, 1, 0));
}

// Stored normals are read widened to double; without a normal section, or past the vertices,
// the normal is (0, 0, 1).
TEST_F(MultiPatchTexturesClient, PatchNormalsComeFromTheNormalSection) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.normals = true;
  ComPtr<IGeneralMultiPatchInfo> info = Imported(vxtest::CurrentForm(s));
  ComPtr<IGeneralMultiPatchInfo> plain = Imported(vxtest::CurrentForm(vxtest::ThreeParts()));
  EXPECT_EQ(E_POINTER, info->QueryPatchNormal(0, 0, nullptr));
  ComPtr<IVector3D> v = CoNew<IVector3D>(CLSID_Vector3D);
  struct Case {
    IGeneralMultiPatchInfo* mp;
    LONG patch, vertex;
    double x, y, z;
  };
  // The comparisons are exact, so the expected values go through float too: 0.6f widened to double
  // is not the double 0.6. The raw pointers are borrowed from info and plain, which outlive the
  // table.
  const Case cases[] = {
      {info.Get(), 2, 1, 0.0, static_cast<double>(0.6f), static_cast<double>(0.8f)},
      {info.Get(), 3, 0, 0, 0, 1},   // no such patch
      {info.Get(), 2, 20, 0, 0, 1},  // past the vertices
      {plain.Get(), 0, 0, 0, 0, 1},  // no normals stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patch * 100 + c.vertex);
    // The vector is shared by all cases; resetting it keeps one case's (0, 0, 1) from passing for
    // the next one's answer.
    ASSERT_EQ(S_OK, v->SetComponents(9, 9, 9));
    EXPECT_EQ(S_OK, c.mp->QueryPatchNormal(c.patch, c.vertex, v.Get()));
    double x = -1, y = -1, z = -1;
    v->QueryComponents(&x, &y, &z);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, c.z);
  }
}

}  // namespace
