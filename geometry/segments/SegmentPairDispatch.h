// The geometry environment's operations on a pair of segments: where two segments meet, their
// order across a plane sweep, and the turn from one into the next. The environment's interface
// methods and the segment graph forward to these statics. Each reads both operands' values once
// (a line's ends, a curve's kernel value) and calls the value kernels of SegmentPairs.h through
// the one pair table; point objects are written only at the end.
#pragma once

#include "geometry/segments/SegmentPairs.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA {

// One segment operand as the kernels read it: its kind and a view of its value. A line's ends
// are held here; a curve's value stays in its object, which the caller's reference keeps alive.
struct SegmentOperand {
  SegmentRef ref{SegKind::Line, nullptr};
  Ends ends{};
};

// The value of a segment of type 13 to 16, read once. A line that is not one of this library's
// own is read through ISegment; a curve must be one of ours, as only our classes hand over
// their values (E_INVALIDARG otherwise, without a record); any other type is E_NOTIMPL.
HRESULT g_ReadSegmentOperand(ISegment* segment, kovaGeometryType type, SegmentOperand& operand);

// The value of one of this library's own segments, of any of the four classes, read in place:
// the object (kept alive by the caller's reference), or null with the operand unchanged for any
// other object.
class Segment;
Segment* g_ReadOwnSegment(IUnknown* segment, SegmentOperand& operand);

struct SegmentPairDispatch {
  // The intersection of a with b, each extended by its code. Every output may be null; points
  // holds c_SegmentPairRoom point objects of the caller's (point i receives intersection i),
  // ratiosA and ratiosB as many doubles, ratiosA along a whatever the order of the kernel.
  //   S_OK       points found
  //   S_FALSE    none
  //   S_OK       count 0 and flags 0: a or b reports itself empty (nothing else written)
  //   E_NOTIMPL  a pair outside the table (a polyline passed as a segment)
  //   E_INVALIDARG  a curve that is not one of this library's segments
  //   VX_E_CURVE_NOT_EXTENSIBLE  a Bezier curve's code asks for an extension along the curve
  //   E_FAIL     the kernel threw, or claimed more points than it has room for
  // Opens a tolerance scope on a and b (not forced: one already in force stays); no error
  // record is made.
  static HRESULT s_IntersectSegments(ISegment* a, kovaSegmentExtension extA, ISegment* b, kovaSegmentExtension extB,
                                     short* count, IPoint** points, double* ratiosA, double* ratiosB, LONG* flags);
  // The same for callers that have set the tolerance and hold non-empty segments: no emptiness
  // test and no scope (but the elliptic pairs' own); the overlap bit goes to overlap.
  static HRESULT s_IntersectSegments2(ISegment* a, kovaSegmentExtension extA, ISegment* b, kovaSegmentExtension extB,
                                      short* count, IPoint** points, double* ratiosA, double* ratiosB, LONG* flags,
                                      bool* overlap);
  // The order of the y-monotone piece a against b (SegmentOrderEnum), under the tolerance in
  // force. S_OK with the order written; E_POINTER for a null order; E_NOTIMPL and E_INVALIDARG
  // as above, order unwritten. Exceptions of the curve kernels pass to the caller (the sweep
  // catches around the graph).
  static HRESULT s_OrderSegmentsYMonotonic(ITopologicalSegment* a, ITopologicalSegment* b, SegmentOrderEnum* order);
  // g_ReturnTurnDirection (TurnDirection.h) from a into b, without an error record.
  static HRESULT s_ReturnTurnDirection(ISegment* a, ISegment* b, LONG* direction);
};

}  // namespace KOVA
