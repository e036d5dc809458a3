// What a three-dimensional geometry answers beside its public interfaces so that buffer
// runs, which stand below it, can buffer its shadow on the XY plane: a copy of its footprint.
#pragma once

#include "vexa/geometry.h"
#include "vexa/platform/com.h"

namespace KOVA {

// {CC9C6403-F8D7-406D-841B-BA3C2BD6C2AF}
VX_DEFINE_GUID(IID_IKOVAFootprintImpl, 0xCC9C6403, 0xF8D7, 0x406D, 0x84, 0x1B, 0xBA, 0x3C, 0x2B, 0xD6, 0xC2, 0xAF);
struct IKOVAFootprintImpl : public IUnknown {
  // A new polygon: the geometry's XY footprint with its spatial reference (empty for an empty
  // geometry). The caller may change it freely.
  virtual HRESULT CopyXYFootprint(IGeometry** footprint) = 0;  // 3
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAFootprintImpl, KOVA::IID_IKOVAFootprintImpl);
