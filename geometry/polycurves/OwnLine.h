// This library's line behind a path's segment pointer, recognised without a call: the sums of a
// ring or a path over many lines read the stored end points directly instead of asking every
// segment through its interface. Anything else, foreign objects included, is asked through COM.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "geometry/polycurves/core/Measures.h"
#include "geometry/segments/Line.h"

namespace KOVA {

class OwnLineProbe {
 public:
  // Segments a walk asks the memory for ahead of reading them (Prefetch).
  static constexpr LONG c_Ahead = 16;

  OwnLineProbe() : m_vtable(LineSegmentVtable()), m_span(LineSpan()) {}
  // The line whose ISegment face (the one its query for ISegment gives, which paths hold) s is;
  // null for any other object or face. Every COM pointer starts with its vtable pointer, and
  // only that face of a Line carries the Line's one, so equal pointers identify the class.
  const Line* operator()(ISegment* s) const {
    return VtableOf(s) == m_vtable ? static_cast<const Line*>(static_cast<ITopologicalSegment2*>(s)) : nullptr;
  }

  // Asks for the memory a walk will read of segment s: its vtable pointer and, were it a line,
  // everything up to its end points. The segments of a long path lie apart in the heap, and a
  // walk that reads them one by one waits on memory at every one; asked some places ahead, the
  // lines arrive while the walk works on the segments before.
  void Prefetch(const void* s) const {
    // Written out: the compiler drops a loop of nothing but prefetches. Four cover every cache
    // line of a line's span (under 193 bytes).
    const char* p = static_cast<const char*>(s);
    if (!p) return;
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + m_span - 1);
  }

 private:
  static const void* VtableOf(const void* object) {
    const void* vtable;
    std::memcpy(&vtable, object, sizeof vtable);
    return vtable;
  }
  // The bytes from a line's ISegment face to the end of its to point.
  static std::ptrdiff_t LineSpan() {
    static const std::ptrdiff_t span = [] {
      Line probe(static_cast<IUnknown*>(nullptr));
      ISegment* segment = static_cast<ITopologicalSegment2*>(&probe);
      const char* face = reinterpret_cast<const char*>(segment);
      const char* end = reinterpret_cast<const char*>(&probe.To() + 1);
      const char* from = reinterpret_cast<const char*>(&probe.From());
      return std::max(end, from + sizeof(WKSPoint)) - face;
    }();
    return span;
  }
  static const void* LineSegmentVtable() {
    static const void* const vtable = [] {
      Line probe(static_cast<IUnknown*>(nullptr));
      return VtableOf(static_cast<ISegment*>(static_cast<ITopologicalSegment2*>(&probe)));
    }();
    return vtable;
  }

  const void* m_vtable;
  std::ptrdiff_t m_span;
};

// The box of a path's lines as its envelope counts them.
using PolyCore::LinesBox;

// A segment's 2D length: the library's own lines measured without a call, with the arithmetic of
// their get_Length (an empty line measures NaN), anything else asked (0 when it refuses).
inline double PlanarLength(ISegment* segment, const OwnLineProbe& ownLine) {
  if (const Line* line = ownLine(segment)) {
    if (line->IsEmptyLine()) return NumericConstants::TheNaN;
    const double dx = line->To().X - line->From().X, dy = line->To().Y - line->From().Y;
    return std::sqrt(dx * dx + dy * dy);
  }
  double length = 0.0;
  segment->get_Length(&length);
  return length;
}

}  // namespace KOVA
