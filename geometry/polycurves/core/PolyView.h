// One read interface over both representations of a polycurve. A part is read as arrays of
// ends and attributes with a stride: 1 over a shape buffer, where segment i runs from point i to
// point i + 1 and the attributes are per vertex; 2 over a part store, where each segment holds
// its own two ends and two of each attribute. Algorithms run one loop over the plain lines
// between specials and dispatch only at a special (a curve, a live object, another maker's
// segment), whose ends and attributes the view has already resolved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "geometry/polycurves/core/CoreTypes.h"

namespace KOVA::PolyCore {

// A segment that is not a plain line record. At a special, read its ends and attributes here,
// never the part's arrays: a live object's are the object's, and the arrays may be stale.
struct SpecialView {
  int32_t index;
  SegKind kind;
  bool live;                      // a segment object the store or a client holds
  const void* value;              // the kernel value of kind (ArcImpl, ...); null for a line
  const ForeignSegment* foreign;  // another maker's segment; then value is null
  Ends ends;
  EndAttributes attrs[2];  // from, to; empty where the part is not aware
};

struct PartView {
  int32_t segments = 0;            // 0 for an empty or a one-point part
  const WKSPoint* ends = nullptr;  // from(i) = ends[i * stride], to(i) = ends[i * stride + 1]
  int32_t stride = 2;
  const double* z = nullptr;  // the same stride rule; null when the part is not aware
  const double* m = nullptr;
  const int32_t* id = nullptr;
  const SpecialView* specials = nullptr;  // ascending by index
  int32_t specialCount = 0;
  bool onePoint = false;  // the part is a single vertex, below
  WKSPoint vertex{};
  EndAttributes vertexAttrs{};
  bool ring = false;

  const WKSPoint& From(size_t i) const { return ends[i * static_cast<size_t>(stride)]; }
  const WKSPoint& To(size_t i) const { return ends[i * static_cast<size_t>(stride) + 1]; }
  // Attribute arrays are indexed like the points: entry `end` (0 from, 1 to) of segment i.
  size_t At(size_t i, int end) const { return i * static_cast<size_t>(stride) + static_cast<size_t>(end); }
};

struct PolyView {
  const PartView* parts = nullptr;
  int32_t partCount = 0;
  uint8_t awareness = 0;  // c_AwareZ | c_AwareM | c_AwareID
};

// The resolved specials of one view, kept by the caller for as long as it reads the view. A
// part with few specials allocates nothing; a larger one allocates once.
class ViewScratch {
 public:
  static constexpr size_t c_Inline = 8;

  SpecialView* Room(size_t n) {
    if (n <= c_Inline) return m_inline;
    if (n > m_heapSize) {
      m_heap.reset(new SpecialView[n]);
      m_heapSize = n;
    }
    return m_heap.get();
  }

 private:
  SpecialView m_inline[c_Inline];
  std::unique_ptr<SpecialView[]> m_heap;
  size_t m_heapSize = 0;
};

}  // namespace KOVA::PolyCore
