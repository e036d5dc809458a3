// The turn a path makes where it leaves one segment and enters the next: written once here,
// for the segments' ReturnTurnDirection and for the geometry environment's dispatcher.
#pragma once

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "kernel/Vector.h"
#include "vexa/segments.h"

namespace KOVA {

// The success code of a pair that has no corner (two lines that neither meet end to start nor
// cross, as parallel lines): the direction is left as it was, so a caller tests for this code,
// not only for failure.
inline constexpr HRESULT c_TurnNoCorner = VX_S_NO_CORNER;

// The turn from `first` into `next` as a TurnDirectionEnum bit set (kernel/Vector.h): 1
// straight on, 2 back, 4 left, 8 right; a pair with a circular arc may add 4 or 8 to 1 or 2
// (kernel/ArcImpl.h: ReturnTurnDirection).
//   E_POINTER        any pointer null (no record)
//   VX_E_EMPTY       a segment reports itself empty (the first is asked first; message 219)
//   E_INVALIDARG     a circular arc that is not one of this library's segments: its value
//                    cannot be reached through the interfaces (message 60325)
//   E_NOTIMPL        a Bezier curve, an elliptic arc or another type in either position
//                    (message 60002)
//   c_TurnNoCorner   no corner; *direction unchanged
//   S_OK             *direction written
// A line's end points come from its stored points when it offers IKOVASegmentImpl, otherwise
// through ISegment; either way no object is ever cast to a class. The XY tolerance is the one
// the calling thread has in force (none outside a tolerance scope): no scope is opened here.
// Error records go to `reporter` (the segment whose method was called) on ISegment; with a
// null reporter (the environment's static dispatch) none is made.
HRESULT g_ReturnTurnDirection(ISegment* first, ISegment* next, LONG* direction, UnknownErrorBase* reporter);

// The pair rule for two lines a0->a1, b0->b1. The corner is a1 when it equals b0 exactly,
// else the crossing of the two lines extended without bound; false (nothing written) when
// they have none. The turn is judged from a0 through the corner to b1, so b0 takes no part
// once the corner is found.
bool g_QueryTurnLiLi(const WKSPoint& a0, const WKSPoint& a1, const WKSPoint& b0, const WKSPoint& b1,
                     LONG* direction);

}  // namespace KOVA
