// Part-by-part reads of multipatch sections and the decoded texture: descriptor bit fields,
// vertex indexes held to their own part, texture vertices read with the dimension's stride, and
// pixel decoding that never trusts a stored length or a failing decoder.
#include "geometry3d/multipatch/PatchInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry3d/multipatch/Compression.h"
#include "geometry3d/multipatch/TextureCodec.h"
#include "support/MaterialBlockBytes.h"

namespace {

using KOVA::PatchInfo;
using KOVA::PatchSections;
using KOVA::SavedTexture;

// Two parts of three points each; normals and IDs on all six, Ms too.
struct TwoParts {
  int32_t starts[2] = {0, 3};
  // The low bits give type 1, the top 16 bits material 65535, and the 0xFC00 bits between them the
  // priority. The priority is read as signed and answers -1, while the material index is unsigned.
  // The cast is needed because the literal does not fit a positive int32.
  int32_t descriptors[2] = {0, static_cast<int32_t>(0xFFFFFC01u)};  // fan; priority bits all set, material 0xFFFF
  WKSPoint xy[6] = {{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}};
  double zs[6] = {1, 2, 3, 4, 5, 6};
  double ms[6] = {10, 11, 12, 13, 14, 15};
  int32_t ids[6] = {100, 101, 102, 103, 104, 105};
  float normals[18] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, -1};
  // Part 0 has texture vertices 0 and 1, and part 1 has 2 to 4.
  int32_t textureStarts[2] = {0, 2};
  // Fifteen floats serve five vertices of three coordinates; with a smaller dimension only the
  // front of the array is used, 10 floats for two.
  float coords[15] = {0.1f, 0.2f, 0.3f, 1.1f, 1.2f, 1.3f, 2.1f, 2.2f, 2.3f, 3.1f, 3.2f, 3.3f, 4.1f, 4.2f, 4.3f};
  // The sections point into this object's arrays, so the TwoParts must outlive every PatchInfo
  // built from them.
  PatchSections Sections(int32_t dimension) {
    PatchSections s;
    s.parts = 2;
    s.points = 6;
    s.partStarts = starts;
    s.descriptors = descriptors;
    s.xy = xy;
    s.zs = zs;
    s.mCount = 6;
    s.ms = ms;
    s.idCount = 6;
    s.ids = ids;
    s.normalCount = 6;
    s.normals = normals;
    s.textureCount = 5;
    s.textureDimension = dimension;
    s.textureStarts = textureStarts;
    s.textureCoords = coords;
    return s;
  }
};

TEST(PatchInfo, DescriptorFieldsAndCounts) {
  TwoParts p;
  PatchInfo info(p.Sections(2));
  EXPECT_EQ(3, info.PatchVertexCount(0));
  // The last part has no following start, so its end is the total point count: 6 - 3 = 3.
  EXPECT_EQ(3, info.PatchVertexCount(1));
  EXPECT_EQ(0, info.PatchVertexCount(2));
  EXPECT_EQ(0, info.PatchType(0));
  EXPECT_EQ(1, info.PatchType(1));
  EXPECT_EQ(-1, info.PatchPriority(1));
  EXPECT_EQ(65535, info.PatchMaterialIndex(1));
  EXPECT_EQ(2, info.PatchTextureVertexCount(0));
  EXPECT_EQ(3, info.PatchTextureVertexCount(1));
  EXPECT_EQ(0, info.PatchTextureVertexCount(-1));
}

// A vertex past its own part reads nothing, not the next part's points.
TEST(PatchInfo, VertexIndexesStayInsideTheirPart) {
  TwoParts p;
  PatchInfo info(p.Sections(2));
  // Patch 1, vertex 1 is point 3 + 1 = 4, hence x 6, z 5, M 14 and ID 104. Patch 0, vertex 3 would
  // land on point 3 if only the total were checked. An index outside its part answers zeros, and
  // the normal (.., .., 1).
  struct Case {
    LONG patch, vertex;
    double x, z, m;
    LONG id;
    double nz;
  } cases[] = {
      {1, 1, 6, 5, 14, 104, 0}, {0, 2, 0, 3, 12, 102, 1}, {0, 3, 0, 0, 0, 0, 1},
      {0, 4, 0, 0, 0, 0, 1},    {1, 3, 0, 0, 0, 0, 1},    {1, -1, 0, 0, 0, 0, 1},
      {2, 0, 0, 0, 0, 0, 1},    {1, 2, 5, 6, 15, 105, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.patch << "/" << c.vertex);
    WKSPointZ v = info.PatchVertex(c.patch, c.vertex);
    EXPECT_EQ(c.x, v.X);
    EXPECT_EQ(c.z, v.Z);
    EXPECT_EQ(c.m, info.PatchM(c.patch, c.vertex));
    EXPECT_EQ(c.id, info.PatchVertexID(c.patch, c.vertex));
    double x, y, z;
    info.PatchNormal(c.patch, c.vertex, &x, &y, &z);
    EXPECT_EQ(c.nz, z);
  }
}

TEST(PatchInfo, TextureVerticesUseTheDimensionsStride) {
  TwoParts p;
  struct Case {
    // The first float is (part start + vertex) x dimension. Patch 1, vertex 0 reads from 2 x 2 = 4
    // with two coordinates and from 2 x 3 = 6 with three. One coordinate leaves y at 0.
    int32_t dimension;
    LONG patch, vertex;
    // The expected values are float literals widened to double, as the stored floats are, so exact
    // comparison works.
    double x, y;
  } cases[] = {
      {2, 1, 0, 1.2f, 1.3f}, {3, 1, 0, 2.1f, 2.2f}, {3, 0, 1, 1.1f, 1.2f},
      {1, 1, 2, 1.2f, 0},    {3, 0, 2, 0, 0},       {3, 1, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dimension << ":" << c.patch << "/" << c.vertex);
    PatchInfo info(p.Sections(c.dimension));
    WKSPoint t = info.PatchTextureVertex(c.patch, c.vertex);
    EXPECT_EQ(c.x, t.X);
    EXPECT_EQ(c.y, t.Y);
  }
  PatchSections none = p.Sections(2);
  // The starts and coordinates remain set, so the zero count alone must make the section read as
  // absent.
  none.textureCount = 0;
  EXPECT_EQ(0, PatchInfo(none).PatchTextureVertexCount(1));
}

class Decoded : public testing::Test {
 protected:
  Decoded() : m_component(new KOVA::Compression(nullptr)) {}
  ~Decoded() override { static_cast<ITextureCompression*>(m_component)->Release(); }
  ITextureCompression* Codec() { return m_component; }

  KOVA::Compression* m_component;
};

TEST_F(Decoded, PixelsOfRawDeflatedSharedAndBrokenTextures) {
  const std::vector<uint8_t> raw = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  std::vector<uint8_t> deflated;
  ASSERT_EQ(S_OK, KOVA::TextureCodec::Encode(3, raw.data(), raw.size(), deflated));
  vxtest::MaterialBytes m;
  m.Material().Texture(3, 2, 2, 2, raw);                                   // 0
  m.Material().Texture(3, 2, 2, 3, deflated);                              // 1
  m.Material().Shared(1);                                                  // 2
  // One byte is missing from the deflated data, so decoding fails and every pixel must read 0,
  // with no partly decoded rows.
  m.Material().Texture(3, 2, 2, 3, {deflated.begin(), deflated.end() - 1});  // 3: cut short
  m.Material().Texture(3, 2, 2, 9, raw);                                   // 4: a type we do not decode
  m.Material().Color(1, 2, 3);                                             // 5: no texture
  std::vector<int32_t> offsets = m.Offsets();
  KOVA::MultiPatchUtility u;
  ASSERT_EQ(S_OK, u.InitMaterialInfo(m.Count(), offsets.data(), m.Data().data(), m.Data().size()));
  // The first argument of GetPixel is the row: (1 x 2 + 0) x 3 = 6, where 70, 80, 90 are stored.
  // The first byte goes into the low bits.
  const ULONG pixel10 = 70u + 80u * 256 + 90u * 65536;
  struct Case {
    LONG material;
    ULONG p10;
  } cases[] = {{0, pixel10}, {1, pixel10}, {2, pixel10}, {3, 0}, {4, 0}, {5, 0}, {-1, 0}, {6, 0}};
  // One object is reused for all cases, so a failed decode must also discard the pixels of the one
  // before. Material 3 follows a good decode of 2 and still has to read 0.
  SavedTexture t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    t.Decode(u, c.material, Codec());
    // The id is the material asked for, even when its pixels come from another one (2 stays 2) or
    // when nothing was decoded.
    EXPECT_EQ(c.material, t.Id());
    EXPECT_EQ(c.p10, t.GetPixel(1, 0));
    // Row and column are each held to the range 0 to 1; anything outside answers 0.
    EXPECT_EQ(0u, t.GetPixel(2, 0));
    EXPECT_EQ(0u, t.GetPixel(0, 2));
    EXPECT_EQ(0u, t.GetPixel(-1, 0));
  }
  // Decoded without a component: a compressed texture answers 0, a raw one still reads.
  t.Decode(u, 1, nullptr);
  EXPECT_EQ(0u, t.GetPixel(1, 0));
  // Raw pixels need no decoder, so a null component makes no difference here.
  t.Decode(u, 0, nullptr);
  EXPECT_EQ(pixel10, t.GetPixel(1, 0));
}

}  // namespace
