// This library's line behind a path's segment pointer, recognised without a call: the sums of a
// ring or a path over many lines read the stored end points directly instead of asking every
// segment through its interface. Anything else, foreign objects included, is asked through COM.
#pragma once

#include <cmath>
#include <cstring>

#include "geometry/segments/Line.h"

namespace KOVA {

class OwnLineProbe {
 public:
  OwnLineProbe() : m_vtable(LineSegmentVtable()) {}
  // The line whose ISegment face (the one its query for ISegment gives, which paths hold) s is;
  // null for any other object or face. Every COM pointer starts with its vtable pointer, and
  // only that face of a Line carries the Line's one, so equal pointers identify the class.
  const Line* operator()(ISegment* s) const {
    return VtableOf(s) == m_vtable ? static_cast<const Line*>(static_cast<ITopologicalSegment2*>(s)) : nullptr;
  }

 private:
  static const void* VtableOf(const void* object) {
    const void* vtable;
    std::memcpy(&vtable, object, sizeof vtable);
    return vtable;
  }
  static const void* LineSegmentVtable() {
    static const void* const vtable = [] {
      Line probe(static_cast<IUnknown*>(nullptr));
      return VtableOf(static_cast<ISegment*>(static_cast<ITopologicalSegment2*>(&probe)));
    }();
    return vtable;
  }

  const void* m_vtable;
};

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
