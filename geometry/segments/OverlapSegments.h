// The pieces of an overlap broken on values (SegmentOverlaps.h) made segment objects for a
// BreakOverlap caller: the one conversion the classes' own breaking and the segment base's
// generic breaking share.
#pragma once

#include "geometry/segments/SegmentOverlaps.h"
#include "vexa/segments.h"

namespace KOVA {

class Segment;

struct OverlapSegmentSources {
  // By OverlapOrigin (Self, Other, Shared): the segment whose values a piece of that origin
  // takes at its ends (InterpolateAttributesBetweenSegments); null: the piece takes none.
  ISegment* attributes[3] = {};
  // By host (Self, Other): the segment whose spatial reference and end attributes a piece cut
  // from it starts with, as a copy of it would; null: the piece starts in `sr` with none.
  const Segment* hosts[2] = {};
  ISpatialReference* sr = nullptr;
};

// Writes pieces[0 .. cut.count), one reference each for the caller, and *configuration. Throws
// std::bad_alloc with nothing handed out and nothing written.
void g_HandOutOverlapPieces(const OverlapPieces& cut, const OverlapSegmentSources& sources,
                            ITopologicalSegment** pieces, LONG* configuration);

}  // namespace KOVA
