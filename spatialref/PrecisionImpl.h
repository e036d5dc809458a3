// The library-private view of a spatial reference's precision: a spatial reference handed in
// by a caller is read as this library's object only when it answers this interface, so a
// foreign implementation of ISpatialReference is refused instead of being misread.
#pragma once

#include "hx/hx.h"
#include "vexa/platform/com.h"

namespace KOVA {

// {3CC00527-5681-4CF2-85C9-4F38CA3D19DE}
VX_DEFINE_GUID(IID_IKOVAPrecisionImpl, 0x3CC00527, 0x5681, 0x4CF2, 0x85, 0xC9, 0x4F, 0x38, 0xCA, 0x3D, 0x19, 0xDE);

struct IKOVAPrecisionImpl : IUnknown {
  // The object's own precision pair; it stays the object's and lives as long as the object.
  virtual HxCoordRefEx* GetPrecisionPair() = 0;
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAPrecisionImpl, KOVA::IID_IKOVAPrecisionImpl);
