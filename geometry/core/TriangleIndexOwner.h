// A geometry above the core that keeps an index over its own triangle list (the multipatch)
// answers this interface, so that the pair table reads the triangles of the index it already
// has instead of making one per call.
#pragma once

#include "vexa/platform/com.h"

namespace KOVA {

class SpatialIndexMgr;

// {E3C47A4A-DE6A-4B17-AC09-E56E8D1337A0}
VX_DEFINE_GUID(IID_IKOVATriangleIndexOwner, 0xE3C47A4A, 0xDE6A, 0x4B17, 0xAC, 0x09, 0xE5, 0x6E, 0x8D, 0x13, 0x37, 0xA0);
struct IKOVATriangleIndexOwner : public IUnknown {
  // The owner's index over its triangles with a reference added (the caller releases it),
  // null when there is no memory for one; the owner drops it whenever its triangles change.
  virtual SpatialIndexMgr* TriangleIndex() = 0;  // 3
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVATriangleIndexOwner, KOVA::IID_IKOVATriangleIndexOwner);
