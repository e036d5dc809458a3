// The multipatch's texture and normal switches (ITextureAware, INormalAware): each against the
// bytes of the buffer it leaves.
#include "geometry3d/multipatch/MultiPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/MultiPatchBytes.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

constexpr LONG kUnpacked = 2048;
constexpr LONG kKeepNaN = 8;

// Each test gets a new multipatch, released through one of its interfaces since it is reference
// counted. Import and Exported move whole buffers in and out, so the tests can compare bytes.
class VertexAttributes : public testing::Test {
 protected:
  VertexAttributes() : m_mp(new KOVA::MultiPatch(nullptr)) {}
  ~VertexAttributes() override { static_cast<IGeometry5*>(m_mp)->Release(); }

  void Import(std::vector<uint8_t> bytes) {
    LONG n = static_cast<LONG>(bytes.size());
    ASSERT_EQ(m_mp->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
  }
  std::vector<uint8_t> Exported() {
    // The size query and the export must use the same flags, since the buffer is allocated from
    // the first answer. The export may change n, so the vector is cut to the final value.
    LONG n = 0;
    EXPECT_EQ(m_mp->get_KOVAShapeSizeEx2(kUnpacked | kKeepNaN, &n), S_OK);
    std::vector<uint8_t> b(static_cast<size_t>(n));
    EXPECT_EQ(m_mp->ExportToKOVAShapeEx2(kUnpacked | kKeepNaN, &n, b.data()), S_OK);
    b.resize(static_cast<size_t>(n));
    return b;
  }

  KOVA::MultiPatch* m_mp;
};

// Off and on again: the normals come back as (0, 0, 1), the texture coordinates as zeros in two
// dimensions; dropping removes the section (the bytes of the layout without it).
TEST_F(VertexAttributes, SwitchesAndDropsMakeAndRemoveTheSections) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.normals = true;
  s.textureDimension = 2;
  s.textureCount = s.Points();
  Import(CurrentForm(s));
  VARIANT_BOOL flag = VARIANT_FALSE;
  // The HRESULT itself carries the answer: S_OK for yes here, S_FALSE once the section is gone.
  EXPECT_EQ(m_mp->get_NormalAware(&flag), S_OK);
  EXPECT_EQ(m_mp->get_TextureSimple(&flag), S_OK);

  MultiPatchLayout bare = s;
  bare.normals = false;
  // Dimension and count are both cleared, so the expected layout has no texture section at all.
  bare.textureDimension = 0;
  bare.textureCount = 0;
  ASSERT_EQ(m_mp->DropNormals(), S_OK);
  ASSERT_EQ(m_mp->put_TextureAware(VARIANT_FALSE), S_OK);
  EXPECT_EQ(Exported(), CurrentForm(bare));
  EXPECT_EQ(m_mp->get_NormalAware(&flag), S_FALSE);
  // Dropping a section that is already gone fails instead of silently succeeding, and so does
  // asking for its dimension.
  EXPECT_EQ(m_mp->DropNormals(), E_FAIL);
  EXPECT_EQ(m_mp->DropTextures(), E_FAIL);
  kovaGeometryDimension d = kovaGeometryNoDimension;
  EXPECT_EQ(m_mp->get_TextureDimension(&d), E_FAIL);

  ASSERT_EQ(m_mp->put_NormalAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(m_mp->put_TextureAware(VARIANT_TRUE), S_OK);
  const std::vector<uint8_t> b = Exported();
  // The terms are header, three parts, 13 points, the 16 bytes that occur once, 8 more per point,
  // and two empty counts for Ms and IDs: the normals start at 404.
  const size_t N = 13, normals = 44 + 8 * 3 + 16 * N + 16 + 8 * N + 4 + 4;
  ASSERT_EQ(vxtest::Int32At(b, normals), 13);
  for (size_t i = 0; i < N; ++i) {
    float n[3];
    // Copying with memcpy avoids reading the byte buffer through a float pointer.
    std::memcpy(n, b.data() + normals + 4 + 12 * i, 12);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[2], 1.0f);
  }
  const size_t textures = normals + 4 + 12 * N;
  EXPECT_EQ(vxtest::Int32At(b, textures), 13);
  EXPECT_EQ(vxtest::Int32At(b, textures + 4), 2);
  // The count and the dimension take 8 bytes, then come the part starts; the third part starts at
  // texture vertex 8.
  EXPECT_EQ(vxtest::Int32At(b, textures + 8 + 4 * 2), 8);  // texture parts start where the parts do
  EXPECT_EQ(m_mp->get_TextureDimension(&d), S_OK);
  EXPECT_EQ(d, kovaGeometry2Dimension);
}

// A new dimension reads the floats in their order; a larger one takes zeros past the old ones.
TEST_F(VertexAttributes, TextureDimensionKeepsTheFloatsInOrder) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.textureDimension = 1;
  s.textureCount = s.Points();
  Import(CurrentForm(s));
  // The invalid value is tried first, so the export below also shows that the refusal left the
  // coordinates alone.
  EXPECT_EQ(m_mp->put_TextureDimension(static_cast<kovaGeometryDimension>(5)), E_INVALIDARG);
  ASSERT_EQ(m_mp->put_TextureDimension(kovaGeometry3Dimension), S_OK);
  kovaGeometryDimension d = kovaGeometryNoDimension;
  EXPECT_EQ(m_mp->get_TextureDimension(&d), S_OK);
  EXPECT_EQ(d, kovaGeometry3Dimension);
  const std::vector<uint8_t> b = Exported();
  // Normals are absent here, so a third empty count stands before the texture section, which
  // starts at 408.
  const size_t N = 13, textures = 44 + 8 * 3 + 16 * N + 16 + 8 * N + 4 + 4 + 4;
  ASSERT_EQ(vxtest::Int32At(b, textures + 4), 3);
  const size_t coords = textures + 8 + 4 * 3;
  auto at = [&](size_t f) {
    float v;
    std::memcpy(&v, b.data() + coords + 4 * f, 4);
    return v;
  };
  // The 13 old floats are not spread one to a vertex. Read in threes, float 12 becomes the first
  // coordinate of vertex 4, and floats 13 to 38 are zeros.
  EXPECT_EQ(at(12), 0.25f * 12);
  EXPECT_EQ(at(13), 0.0f);
  EXPECT_EQ(at(3 * N - 1), 0.0f);
  ASSERT_EQ(b.size(), coords + 4 * 3 * N + 4);
}

}  // namespace
