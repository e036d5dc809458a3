// What the polygon class answers beside its public interfaces so that the multipoint, which
// stands below it, can hand over a convex hull it computed on values: the points with the
// attributes of the vertices they came from, in one call.
#pragma once

#include "obcore/wks.h"
#include "vexa/platform/com.h"

namespace KOVA {

// {49B53629-FFDB-4C2F-938D-314266438F3A}
VX_DEFINE_GUID(IID_IKOVAHullPolygonImpl, 0x49B53629, 0xFFDB, 0x4C2F, 0x93, 0x8D, 0x31, 0x42, 0x66, 0x43, 0x8F, 0x3A);
struct IKOVAHullPolygonImpl : public IUnknown {
  // The polygon becomes the one closed ring of the count points, known simple. Where zs, ms
  // or ids is given, vertex k takes entry indices[k] of it (indices: the source position of
  // each point).
  virtual HRESULT SetHullRing(LONG count, WKSPoint* points, double* zs, double* ms, LONG* ids, LONG* indices) = 0;  // 3
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAHullPolygonImpl, KOVA::IID_IKOVAHullPolygonImpl);
