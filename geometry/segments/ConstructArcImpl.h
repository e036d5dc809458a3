// Fillets: the circular arc tangent to two segments that rounds the corner between them.
//
// For each pair of lines and circular arcs there are four functions: the hint (which of the
// possible fillets is meant: the one in the region that holds the hint point; an empty hint
// is derived from the segments' corner or shared end where the pair allows), the radius range
// (the radii whose tangent points lie on both segments; -1 stands for a bound not found), the
// fillet that starts at the point of one segment nearest to a from point, and the fillet of a
// given radius. Each answers false when there is no fillet and writes nothing it reports; a
// fillet after false is undefined. The tests against the XY tolerance use the one the calling
// thread has in force: no pair function opens a scope (the point constructions need one to
// find their centers).
//
// The fillet is written in place: from point, to point, center and the minor flag always; the
// radius only by the radius constructions; the orientation through UpdateIsCCW. The other
// flags are left as found: callers hand in an empty arc.
//
// The three dispatchers below (the geometry environment's fillet operations and the arc's own
// forward to them) pick the pair function by the two geometry types.
#pragma once

#include "framework/ResultCodes.h"
#include "kernel/SegmentValue.h"
#include "obcore/wks.h"
#include "vexa/circulararc.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

class Arc;
class Line;

// ---- two lines (either taken as an infinite line where the steps need it) ----

// The corner of the two lines and one unit point on each ray from it that bounds the angle
// holding the hint. An empty hint is derived only when the lines cross at or beyond an end of
// each: the midpoint of their far ends.
bool g_GetFilletHintPointLiLi(Line& a, Line& b, WKSPoint& hint, WKSPoint& onA, WKSPoint& corner, WKSPoint& onB);
bool g_FilletRadiusRangeLiLi(Line& a, Line& b, WKSPoint& hint, double* minRadius, double* maxRadius);
bool g_ConstructFilletPointLiLi(Arc& fillet, Line& a, Line& b, WKSPoint& hint, const WKSPoint& from);
// The radius is taken as given: the tangent points may lie beyond the lines' ends.
bool g_ConstructFilletRadiusLiLi(Arc& fillet, Line& a, Line& b, WKSPoint& hint, double radius);

// ---- a line and a circular arc, in this order whichever came first ----

// An empty hint is derived only when exactly one end of the line is an end of the arc: the
// midpoint of the points a tenth of the arc's radius along both from there.
bool g_GetFilletHintPointLiArc(Line& line, Arc& arc, WKSPoint& hint);
// Uses the hint as it comes; an empty one gives no fillet.
bool g_ConstructFilletPointLiArc(Arc& fillet, Line& line, Arc& arc, WKSPoint& hint, const WKSPoint& from);
bool g_ConstructFilletRadiusLiArc(Arc& fillet, Line& line, Arc& arc, WKSPoint& hint, double radius);
bool g_FilletRadiusRangeLiArc(Line& line, Arc& arc, WKSPoint& hint, double* minRadius, double* maxRadius);

// ---- two circular arcs ----

// An empty hint is derived only when the arcs share exactly one end: the midpoint of the points
// a hundredth of the smaller radius along both from there.
bool g_GetFilletHintPointArcArc(Arc& a, Arc& b, WKSPoint& hint);
bool g_ConstructFilletPointArcArc(Arc& fillet, Arc& a, Arc& b, WKSPoint& hint, const WKSPoint& from);
bool g_ConstructFilletRadiusArcArc(Arc& fillet, Arc& a, Arc& b, WKSPoint& hint, double radius);
bool g_FilletRadiusRangeArcArc(Arc& a, Arc& b, WKSPoint& hint, double* minRadius, double* maxRadius);

// ---- the fillet of a given radius on values ----
//
// The forms above read their segments' values and call these: lines as their ends, arcs as
// their values with the radius up to date. The fillet runs from the tangent point on the first
// to the one on the second.
bool g_FilletRadiusLines(ArcImpl& fillet, const Ends& a, const Ends& b, WKSPoint& hint, double radius);
bool g_FilletRadiusLineArc(ArcImpl& fillet, const Ends& line, const ArcImpl& arc, WKSPoint& hint, double radius);
bool g_FilletRadiusArcs(ArcImpl& fillet, const ArcImpl& a, const ArcImpl& b, WKSPoint& hint, double radius);

// ---- the dispatch by geometry types ----
//
// The segments and the fillet must be this library's own lines and arcs: the pair functions
// read and write their values. Results, without error records (the callers make them):
//   E_POINTER          a null fillet, segment, from point or output
//   E_NOTIMPL          a pair other than line-line, line-arc, arc-line and arc-arc
//   E_INVALIDARG       a fillet, line or arc of that pair that is not one of ours; a fillet
//                      that is one of the two segments (left as it was)
//   VX_E_EMPTY         an empty from point
//   VX_E_NO_FILLET     no fillet in the region the hint selects; also for an empty segment
//                      and for a circular arc that is a line or a point
//   S_OK
// Otherwise the fillet is emptied first and is empty after every failure. A hint that is null or empty
// is the empty point. Where no XY tolerance is in force a scope supplies one: the fillet's
// spatial reference's, else the default grid's for the two segments' extent.
//
// The point construction takes an arc-line pair as line-arc and keeps the orientation that
// gives; the radius construction reverses it, so that the fillet runs from the first segment
// to the second.
// The extent of the two segments (either may be null): our own lines' and arcs' from their
// values, another segment's as it reports it.
WKSEnvelope g_FilletExtent(ISegment* first, ISegment* second);

HRESULT g_FilletConstructPoint(ICircularArc* fillet, ISegment* first, ISegment* second, IPoint* from, IPoint* hint);
HRESULT g_FilletConstructRadius(ICircularArc* fillet, ISegment* first, ISegment* second, double radius,
                                IPoint* hint);
HRESULT g_FilletQueryRadiusRange(ISegment* first, ISegment* second, IPoint* hint, double* minRadius,
                                 double* maxRadius);

}  // namespace KOVA
