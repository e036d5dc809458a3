// What the polyline and polygon client tests share.
#pragma once

#include <vector>

#include "ComPtr.h"
#include "vexa/vexa.h"

// DbgIsSlowMode answers S_FALSE and FALSE while a polyline or polygon is in shape mode.
inline bool PolycurveInShapeMode(IUnknown* g) {
  ComPtr<IVRXShape> vrx;
  if (FAILED(g->QueryInterface(IID_IVRXShape, vrx.VoidAddress()))) return false;
  VARIANT_BOOL slow = VARIANT_TRUE;
  return vrx->DbgIsSlowMode(&slow) == S_FALSE && slow == VARIANT_FALSE;
}

// The vertices of any point collection (a polyline, polygon, path or multipoint) in order;
// none when g is no point collection.
inline std::vector<WKSPoint> PointsOf(IUnknown* g) {
  ComPtr<IPointCollection4> points;
  if (FAILED(g->QueryInterface(IID_IPointCollection4, points.VoidAddress()))) return {};
  LONG n = 0;
  points->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0 && FAILED(points->QueryWKSPoints(0, n, out.data()))) out.clear();
  return out;
}
