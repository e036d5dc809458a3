// This library's line behind a path's segment pointer, recognised without a call: the sums of a
// ring or a path over many lines read the stored end points directly instead of asking every
// segment through its interface. Anything else, foreign objects included, is asked through COM.
#pragma once

#include <cstddef>
#include <cstring>

#include "geometry/segments/Line.h"

namespace KOVA {

class OwnLineProbe {
 public:
  OwnLineProbe() : m_vtable(Probe().vtable), m_endsOffset(Probe().endsOffset) {}
  // The line whose ISegment face (the one its query for ISegment gives, which paths hold) s is;
  // null for any other object or face. Every COM pointer starts with its vtable pointer, and
  // only that face of a Line carries the Line's one, so equal pointers identify the class.
  const Line* operator()(ISegment* s) const {
    return VtableOf(s) == m_vtable ? static_cast<const Line*>(static_cast<ITopologicalSegment2*>(s)) : nullptr;
  }
  // Asks the memory for what the probe and a line's ends will read of s: a walk over many
  // segment objects waits on their loads, not on its arithmetic. A prefetch never faults, so
  // the address need not belong to a line.
  void Prefetch(const ISegment* s) const {
    __builtin_prefetch(s);
    __builtin_prefetch(reinterpret_cast<const char*>(s) + m_endsOffset);
  }
  // How far ahead of its reads a walk prefetches.
  static constexpr LONG c_PrefetchAhead = 16;

 private:
  static const void* VtableOf(const void* object) {
    const void* vtable;
    std::memcpy(&vtable, object, sizeof vtable);
    return vtable;
  }
  struct Layout {
    const void* vtable;
    std::ptrdiff_t endsOffset;  // from the ISegment face to the stored end points
  };
  static const Layout& Probe() {
    static const Layout layout = [] {
      Line probe(static_cast<IUnknown*>(nullptr));
      const ISegment* face = static_cast<ITopologicalSegment2*>(&probe);
      return Layout{VtableOf(face),
                    reinterpret_cast<const char*>(&probe.To()) - reinterpret_cast<const char*>(face)};
    }();
    return layout;
  }

  const void* m_vtable;
  std::ptrdiff_t m_endsOffset;
};

}  // namespace KOVA
