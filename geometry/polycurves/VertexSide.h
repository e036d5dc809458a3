// The side of a query point whose nearest point on a path is a vertex. A segment alone judges
// by its own line, which beyond its end is not the path's boundary: at a vertex both segments
// that meet there decide. The hit test and the path's nearest point share this rule.
#pragma once

#include "framework/Unknown.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

// Whether the nearest point of the segment (not extended) to query is its from point (0), its
// to point (1) or neither (-1).
int NearestEnd(ISegment* segment, IPoint* query);

// The side at the vertex where `segment` ends (atTo) or starts and `neighbour` goes on, given
// the segment's own answer. Where the path turns right, only what lies right of both is right
// of the path; where it turns left, what lies right of either. A reversal, a segment without
// direction or a neighbour that cannot answer keeps the segment's answer.
bool SideAtJoin(ISegment* segment, ISegment* neighbour, bool atTo, bool own, IPoint* query);

// The side of query whose nearest point on segment `index` of a path of `count` segments may be
// one of its ends: the segments that meet at that vertex decide (SideAtJoin). closed() says
// whether the path closes, asked only where the neighbour wraps round; neighbour(j) hands out
// segment j (null when it cannot). An open end, a nearest point inside the segment or a
// neighbour that cannot be had keeps own.
template <class Closed, class Neighbour>
bool SideAtVertex(ISegment* segment, LONG index, LONG count, IPoint* query, bool own, Closed&& closed,
                  Neighbour&& neighbour) {
  if (count < 2) return own;
  const int end = NearestEnd(segment, query);
  if (end < 0) return own;
  const bool atTo = end == 1;
  LONG other = atTo ? index + 1 : index - 1;
  if (other < 0 || other >= count) {
    if (!closed()) return own;
    other = atTo ? 0 : count - 1;
  }
  const ComPtr<ISegment> next = neighbour(other);
  return next ? SideAtJoin(segment, next.Get(), atTo, own, query) : own;
}

}  // namespace KOVA
