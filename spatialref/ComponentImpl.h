// The library-private interface of its spatial-reference components: a component handed in
// by a caller is read as this library's object only when it answers this interface, so a
// foreign implementation of a public interface is refused instead of being misread.
#pragma once

#include "qv/qv.h"
#include "vexa/platform/com.h"

namespace KOVA {

// {42D2D7A5-141A-4D98-9624-52055F619C9B}
VX_DEFINE_GUID(IID_IKOVAComponentImpl, 0x42D2D7A5, 0x141A, 0x4D98, 0x96, 0x24, 0x52, 0x05, 0x5F, 0x61, 0x9C, 0x9B);

struct IKOVAComponentImpl : IUnknown {
  // The component's engine definition (null while undefined); ownership stays with the
  // component, so a caller that keeps it clones it first.
  virtual qv_struct_t* GetDefinition() = 0;
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAComponentImpl, KOVA::IID_IKOVAComponentImpl);
