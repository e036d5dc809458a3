// Texture coordinates and normals of a multipatch: their interfaces are bases of the class that
// a query does not hand out.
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

// The class carries the texture and normal switches, but a query for their interfaces is not
// answered: clients switch through the shape buffer's sections.
TEST_F(MultiPatchVertexAttributesClient, TheSwitchInterfacesAreNotHandedOut) {
  ComPtr<IKOVAShape2> mp = Made(vxtest::ThreeParts());
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(mp->QueryInterface(IID_ITextureAware, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(mp->QueryInterface(IID_INormalAware, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
