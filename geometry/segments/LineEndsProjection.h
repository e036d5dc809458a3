// The projection and the geographic shift of straight lines' ends, written once for the line
// and for the line records of paths, so that a path's records come out exactly as its lines
// would. The projection is defined in geometry/operators/LineProjection.cpp, beside the point
// projection it ends in.
#pragma once

#include <cstddef>

#include "obcore/wks.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace LineEndsProjection {

// What projecting a line in `from` into `to` does.
enum class Kind {
  Nothing,       // the same reference: the line stays as it is
  Relabel,       // no reference on a side, or equal ones: only the label changes
  NotProjected,  // neither side is a projected system: refused (VX_E_NOT_PROJECTED)
  Project,       // the ends move
};
Kind Classify(ISpatialReference* from, ISpatialReference* to);

// Projects lines from `from` into `to` (a Project pair): ends holds 2 points a line, each line
// coming out as if projected alone, in one pass of the engine over all of them (a pass that
// loses an end anywhere is done again line by line). A line that loses an end (outside a
// horizon, not convertible, no finite image) comes back with both ends NaN; the others come
// back projected. Answers how many were lost. Empty lines (NaN) are not to be passed. Throws
// std::bad_alloc.
size_t Run(ISpatialReference* from, ISpatialReference* to, size_t lines, WKSPoint* ends);

// A line's ends shifted by a turn (twice halfTurn) where they lie west of longitude, as
// Line::GeographicShift shifts them: both ends west move (a NaN coordinate then empties both);
// one end west moves only when the line wraps (its ends a half turn apart or more), else
// E_FAIL and nothing moves. Defined in geometry/segments/LineGeographic.cpp.
HRESULT GeographicShift(WKSPoint& from, WKSPoint& to, double longitude, double halfTurn);

}  // namespace LineEndsProjection

}  // namespace KOVA
