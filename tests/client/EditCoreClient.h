// What the edit-representation client tests share.
#pragma once

#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"

class EditCoreClient : public VexaClient {
 protected:
  // A new polyline or polygon that read the buffer of f (trusted), asked for I.
  template <class I>
  ComPtr<I> Read(bool polygon, const vxtest::Form& f) {
    std::vector<unsigned char> bytes = vxtest::Build(f);
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    ComPtr<I> face;
    EXPECT_EQ(shape->QueryInterface(VX_IID_OF(I), face.VoidAddress()), S_OK);
    return face;
  }
};
