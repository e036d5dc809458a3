// What the polyline and polygon client tests share.
#pragma once

#include "ComPtr.h"
#include "vexa/vexa.h"

// DbgIsSlowMode answers S_FALSE and FALSE while a polyline or polygon is in shape mode.
inline bool PolycurveInShapeMode(IUnknown* g) {
  ComPtr<IVRXShape> vrx;
  if (FAILED(g->QueryInterface(IID_IVRXShape, vrx.VoidAddress()))) return false;
  VARIANT_BOOL slow = VARIANT_TRUE;
  return vrx->DbgIsSlowMode(&slow) == S_FALSE && slow == VARIANT_FALSE;
}
