// What the polygon class answers beside its public interfaces so that geometry/core, which
// stands below it, can ask for the ring record its longitude normalization reads: the envelope's
// projection builds a polygon by class identifier and reaches it through this interface only.
#pragma once

#include "vexa/platform/com.h"

namespace KOVA {

// {26B88FF7-FDEA-4A6B-A3FD-24F29E7D3770}
VX_DEFINE_GUID(IID_IKOVARingOrientationImpl, 0x26B88FF7, 0xFDEA, 0x4A6B, 0xA3, 0xFD, 0x24, 0xF2, 0x9E, 0x7D, 0x37, 0x70);
struct IKOVARingOrientationImpl : public IUnknown {
  // Records every ring as meant to be exterior; the next GeoNormalizeEx then treats a ring whose
  // orientation disagrees as one that went around the world. S_OK.
  virtual HRESULT MarkRingsExterior() = 0;  // 3
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVARingOrientationImpl, KOVA::IID_IKOVARingOrientationImpl);
