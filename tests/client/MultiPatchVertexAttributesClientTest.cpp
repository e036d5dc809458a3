// Texture coordinates and normals of a multipatch through their own interfaces: reached from
// every other interface of the object, their edits seen through the patch information, their
// failures recorded under their own interface.
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"

namespace {

class MultiPatchVertexAttributesClient : public VexaClient {
 protected:
  ComPtr<IKOVAShape2> Made(const vxtest::MultiPatchLayout& s) {
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    std::vector<uint8_t> bytes = vxtest::CurrentForm(s);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
    return mp;
  }
};

TEST_F(MultiPatchVertexAttributesClient, BothInterfacesBelongToTheObject) {
  ComPtr<IKOVAShape2> mp = Made(vxtest::ThreeParts());
  ComPtr<ITextureAware> textures = As<ITextureAware>(mp);
  ComPtr<INormalAware> normals = As<INormalAware>(mp);
  ASSERT_TRUE(textures && normals);
  // One object: the same identity from either, and back to the other interfaces.
  EXPECT_EQ(As<IUnknown>(textures).Get(), As<IUnknown>(mp).Get());
  EXPECT_EQ(As<IUnknown>(normals).Get(), As<IUnknown>(mp).Get());
  EXPECT_EQ(As<INormalAware>(textures).Get(), normals.Get());
  EXPECT_TRUE(As<IGeneralMultiPatchInfo>(normals));
}

// Switching on shows in the patch information; each section's failures name its interface.
TEST_F(MultiPatchVertexAttributesClient, SwitchesShowInThePatchInformationAndFailuresNameTheirInterface) {
  ComPtr<IKOVAShape2> mp = Made(vxtest::ThreeParts());
  ComPtr<ITextureAware> textures = As<ITextureAware>(mp);
  ComPtr<INormalAware> normals = As<INormalAware>(mp);
  ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(mp);
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(textures->get_TextureAware(&flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(normals->get_NormalAware(&flag), S_FALSE);

  struct Failure {
    const char* name;
    HRESULT (*call)(ITextureAware*, INormalAware*);
    HRESULT expected;
    const IID* iid;
  };
  const Failure failures[] = {
      {"DropTextures", [](ITextureAware* t, INormalAware*) { return t->DropTextures(); }, E_FAIL, &IID_ITextureAware},
      {"get_TextureDimension",
       [](ITextureAware* t, INormalAware*) {
         kovaGeometryDimension d = kovaGeometryNoDimension;
         return t->get_TextureDimension(&d);
       },
       E_FAIL, &IID_ITextureAware},
      {"get_NormalSimple",
       [](ITextureAware*, INormalAware* n) {
         VARIANT_BOOL simple = VARIANT_FALSE;
         return n->get_NormalSimple(&simple);
       },
       E_FAIL, &IID_INormalAware},
      {"DropNormals", [](ITextureAware*, INormalAware* n) { return n->DropNormals(); }, E_FAIL, &IID_INormalAware},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(f.call(textures.Get(), normals.Get()), f.expected) << f.name;
    EXPECT_EQ(TakeErrorRecord().iid, *f.iid) << f.name;
  }

  ASSERT_EQ(textures->put_TextureAware(VARIANT_TRUE), S_OK);
  ASSERT_EQ(normals->put_NormalAware(VARIANT_TRUE), S_OK);
  LONG count = 0;
  info->get_TextureVertexCount(&count);
  EXPECT_EQ(count, 13);
  info->get_NormalCount(&count);
  EXPECT_EQ(count, 13);
  EXPECT_EQ(textures->put_TextureDimension(kovaGeometry25Dimension), E_INVALIDARG);
  EXPECT_EQ(TakeErrorRecord().iid, IID_ITextureAware);
  ASSERT_EQ(textures->put_TextureDimension(kovaGeometry3Dimension), S_OK);
  kovaGeometryDimension d = kovaGeometryNoDimension;
  EXPECT_EQ(textures->get_TextureDimension(&d), S_OK);
  EXPECT_EQ(d, kovaGeometry3Dimension);
  EXPECT_EQ(normals->get_NormalSimple(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);

  // Dropping takes the sections away again.
  ASSERT_EQ(textures->DropTextures(), S_OK);
  ASSERT_EQ(normals->DropNormals(), S_OK);
  info->get_TextureVertexCount(&count);
  EXPECT_EQ(count, 0);
  info->get_NormalCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(textures->get_TextureAware(nullptr), E_POINTER);
  EXPECT_EQ(normals->get_NormalAware(nullptr), E_POINTER);
}

}  // namespace
