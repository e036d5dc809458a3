// The side of a query point whose nearest point on a path is a vertex. A segment alone judges
// by its own line, which beyond its end is not the path's boundary: at a vertex both segments
// that meet there decide. The hit test and the path's nearest point share this rule.
#pragma once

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

}  // namespace KOVA
