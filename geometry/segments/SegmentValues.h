// What the segment classes decide about themselves, as functions of their values, so that code
// holding values (the segment graph's loading) and the classes' own methods answer alike.
#pragma once

#include "kernel/SegmentValue.h"
#include "obcore/wks.h"

namespace KOVA {

// Whether a segment is short, as its class's get_IsShort says: a line when the L1 length
// between its ends is not above the thread's short-segment length; a circular arc when it is a
// point, when (a line arc or a minor arc) its chord's L1 length is not above it, or when both
// its radius and its length are not above it; a Bezier curve when its control polygon is not
// longer than the XY tolerance in force (none: not short); an elliptic arc when it is a point,
// a minor arc of short chord, or not longer than the short-segment length. Empty segments and
// NaN are never short. May throw std::bad_alloc (the thread's record).
bool g_IsShort(SegmentRef segment);

// Whether a line runs against the sweep (its from point right of its to point by more than the
// tolerance in force, or above it within the tolerance): its y-monotone piece is itself turned.
// Without a tolerance in force only an exact tie counts as vertical.
bool g_LineRunsAgainstSweep(const Ends& line);

// One end of the value moved to p as the classes' put_FromPoint and put_ToPoint move it: a
// line's end is p; a circular arc's circle follows so that it still leaves its other end in the
// same direction; a Bezier curve's inner neighbour moves with the end; an elliptic arc keeps its
// shape in its own frame, refitted. False (the value unchanged) when an elliptic arc cannot be
// refitted, or for a non-finite point. Runs under the tolerance in force.
bool g_MoveSegmentEnd(SegmentValue& value, const WKSPoint& p, bool from);

}  // namespace KOVA
