// What the segment classes decide about themselves, as functions of their values, so that code
// holding values (the segment graph's loading) and the classes' own methods answer alike.
#pragma once

#include "geometry/core/PointAttributes.h"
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

// The attributes of the segment's point at a ratio along it, as its class gives a point it
// places there (InterpolateVertexAttributes): the ends' record interpolated for the attributes
// the record is aware of (under the thread's Z and M tolerances), the others empty.
PointAttributes g_SegmentAttributesAt(const SegmentAttributes& ends, double ratio);
// The segment's point nearest to point, without extension, with its attributes, as the classes'
// QueryPointAndDistance places it on a point given as a ratio: a Bezier curve that is a point
// answers its start with the start's attributes. Runs under the tolerances in force.
WKSPoint g_SegmentNearestPlace(SegmentRef segment, const SegmentAttributes& ends, const WKSPoint& point,
                               PointAttributes& attributes);

// An owned copy of the value a view shows.
SegmentValue g_SegmentValueOf(SegmentRef segment);
// Whether a curve's value is empty; a line's ends are never (NaN ends are the caller's to judge).
bool g_IsEmptyCurve(SegmentRef segment);
// The length in the plane, as the classes' get_Length measures it.
double g_SegmentLength(SegmentRef segment);
// The value turned to run the other way, as the classes' ReverseOrientation turns it.
void g_ReverseSegment(SegmentValue& value);
// The part from ratio t0 to ratio t1 (t0 <= t1, both along the segment's length and held to
// [0, 1]) running the segment's way, its ends exactly `from` and `to` (points of the segment at
// those ratios, or within the tolerance of them). A line's part is its two points. False (part
// unchanged) when an elliptic arc's ellipse cannot hold the part.
bool g_SegmentPart(SegmentRef segment, double t0, double t1, const WKSPoint& from, const WKSPoint& to,
                   SegmentValue& part);

}  // namespace KOVA
