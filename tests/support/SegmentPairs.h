// Polylines and polygons as shape-buffer forms of their parts, and the (part, segment) pairs an
// enumerator delivers: what the spatial-index tests share (unit and client tests alike, through
// the public headers only).
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "support/PolyShapeBytes.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"
#include "vexa/wks.h"

namespace vxtest {
inline namespace segment_pairs_h {

using Parts = std::vector<std::vector<WKSPoint>>;
using Pairs = std::vector<std::pair<LONG, LONG>>;

// The shape-buffer form of a polygon (type 5) or polyline (type 3) of the parts, with its box.
inline vxtest::Form FormOf(const Parts& parts, bool polygon) {
  vxtest::Form f;
  f.type = polygon ? 5 : 3;
  bool first = true;
  for (const auto& part : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const WKSPoint& p : part) {
      f.xy.push_back(p.X);
      f.xy.push_back(p.Y);
      if (first) f.box[0] = f.box[2] = p.X, f.box[1] = f.box[3] = p.Y, first = false;
      f.box[0] = std::min(f.box[0], p.X), f.box[1] = std::min(f.box[1], p.Y);
      f.box[2] = std::max(f.box[2], p.X), f.box[3] = std::max(f.box[3], p.Y);
    }
  }
  return f;
}

// Reads the parts into a new polygon or polyline and sets its indexing: S_OK, or the first
// failure.
inline HRESULT Fill(IKOVAShape2* shape, const Parts& parts, bool polygon, bool allowIndexing) {
  std::vector<unsigned char> bytes = vxtest::Build(FormOf(parts, polygon));
  LONG size = static_cast<LONG>(bytes.size());
  HRESULT hr = shape->ImportFromKOVAShapeEx(0, &size, bytes.data());
  if (FAILED(hr)) return hr;
  ISpatialIndex* index = nullptr;
  hr = shape->QueryInterface(IID_ISpatialIndex, reinterpret_cast<void**>(&index));
  if (FAILED(hr)) return hr;
  hr = index->put_AllowIndexing(allowIndexing ? VARIANT_TRUE : VARIANT_FALSE);
  index->Release();
  return hr;
}

inline Pairs Walk(IEnumSegment* e) {
  Pairs out;
  ISegment* s = nullptr;
  LONG part = -9, segment = -9;
  while (e->Next(&s, &part, &segment) == S_OK) {
    out.emplace_back(part, segment);
    if (s) s->Release();
    s = nullptr;
  }
  return out;
}

}  // namespace segment_pairs_h
}  // namespace vxtest
