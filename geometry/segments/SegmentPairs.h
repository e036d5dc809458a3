// Two segments on their values: their order across a sweep and where they meet. One kernel per
// pair of segment kinds, each on plain values (SegmentRef: a line's ends, a curve's kernel
// value); no object is made or asked. The geometry environment's dispatch (SegmentPairDispatch.h)
// reads each operand's value once and calls these, and code that holds values calls them
// directly.
//
// Tolerance: every test reads the calling thread's XY tolerance in force (none counts as 0);
// only the kernels with an elliptic arc open a scope of their own (KernelToleranceScope on the
// larger side of the pair's joint extent), which keeps a tolerance already in force.
#pragma once

#include "kernel/SegmentValue.h"
#include "kernel/Vector.h"
#include "vexa/platform/wintypes.h"

namespace KOVA {

// ---- what the kernels read of any segment ------------------------------------------------------
// The Y where the vertical line through the point meets a y-monotone piece (not finite where it
// does not), as the segments' get_YAtX answer.
double g_SegmentYAtX(SegmentRef segment, const WKSPoint& point);
// The ratio along the segment of its point nearest to the point, without extension; that point
// to `nearest` when one is given.
double g_SegmentNearestRatio(SegmentRef segment, const WKSPoint& point, WKSPoint* nearest = nullptr);
// The tangent at a ratio, of the given length, without extension: its two ends.
void g_SegmentTangent(SegmentRef segment, double ratio, double length, WKSPoint& from, WKSPoint& to);
// Signed curvature at a ratio, positive turning left (0 for a line; NaN where there is none).
double g_SegmentCurvature(SegmentRef segment, double ratio);
// The segment's box: a line's ends', a curve's own extent.
WKSEnvelope g_SegmentValueEnvelope(SegmentRef segment);

// ---- order across a sweep ------------------------------------------------------------------------
// The order of the first y-monotone piece against the second just right of the first's from
// point: SegmentAbove, SegmentBelow, SegmentUndecided (no test tells them apart) or
// SegmentStartsAtEnd (the first starts where the second ends). A kernel that orders one kind
// against another takes its operands either way round and turns 1 and -1 for the swapped order.
// Exceptions of the curve kernels pass.

// The shared pre-test: true when it decided (the first starts where the second ends, or clearly
// above or below it) and wrote order.
bool g_OrderDisjointSegSeg(SegmentRef first, SegmentRef second, SegmentOrderEnum& order);
SegmentOrderEnum g_OrderYMonotonicLiLi(const Ends& first, const Ends& second);
// One operand a circular arc, the other a line, in either order.
SegmentOrderEnum g_OrderYMonotonicArcLi(SegmentRef first, SegmentRef second);
// One operand a Bezier curve, the other a line, in either order.
SegmentOrderEnum g_OrderYMonotonicBezLi(SegmentRef first, SegmentRef second);
SegmentOrderEnum g_OrderYMonotonicArcArc(const ArcImpl& first, const ArcImpl& second);
SegmentOrderEnum g_OrderYMonotonicBezBez(const BezierCurveImpl& first, const BezierCurveImpl& second);
// Every other pair: the pre-test, then the start tangents, the start curvatures (the piece that
// bends more to the left lies above) and the Y at the end of the piece that ends first.
SegmentOrderEnum g_OrderYMonotonicSegSeg(SegmentRef first, SegmentRef second);
// The kernel of the pair of kinds, operands in the caller's order.
SegmentOrderEnum g_OrderSegmentsYMonotonic(SegmentRef first, SegmentRef second);

// ---- the pair table ------------------------------------------------------------------------------
// Pairs are keyed type(a) x 32 + type(b) on the geometry type codes (13 line, 14 circular arc, 15
// Bezier curve, 16 elliptic arc): c_FirstPairKey (line, line) to c_FirstPairKey + c_PairKeyCount -
// 1 (elliptic arc, elliptic arc). A key outside, or between the rows, names no pair.
inline constexpr int c_FirstPairKey = 13 * 32 + 13;
inline constexpr int c_PairKeyCount = 100;
inline constexpr int c_LineTypeCode = 13;
inline constexpr int PairKey(int typeA, int typeB) { return typeA * 32 + typeB; }
inline constexpr int PairKey(SegKind a, SegKind b) {
  return PairKey(c_LineTypeCode + static_cast<int>(a), c_LineTypeCode + static_cast<int>(b));
}
// The order kernel of a key, operands in the caller's order; null for a key that names no pair.
using OrderKernel = SegmentOrderEnum (*)(SegmentRef first, SegmentRef second);
OrderKernel g_OrderKernel(int key);

// ---- intersection ----------------------------------------------------------------------------------
// The most points any pair reports: the room of every output array.
inline constexpr int c_SegmentPairRoom = 31;

// Where a pair's answers go; a null pointer skips that output. Arrays hold c_SegmentPairRoom
// entries; only the first count entries are written. ratiosA holds the positions along the
// first segment of the call (0 at its from point, 1 at its to point, outside on an extension),
// ratiosB along the second; flags has bit i set for a flagged (touching) point i; overlap tells
// that the two share a stretch.
struct PairIntersection {
  short* count = nullptr;
  WKSPoint* points = nullptr;
  double* ratiosA = nullptr;
  double* ratiosB = nullptr;
  LONG* flags = nullptr;
  bool* overlap = nullptr;
};

// What the intersection kernels answer besides S_OK (points found) and S_FALSE (none):
//   VX_E_CURVE_NOT_EXTENSIBLE  a Bezier curve's code asks for an extension along the curve
//                              (bits 2 or 8); nothing written
//   c_PairRoomExceeded         the value routine claimed more points than its room; nothing
//                              written (the dispatch answers E_FAIL)
inline constexpr HRESULT c_PairRoomExceeded = E_UNEXPECTED;

// The pair kernels, operands in the canonical order (line, circular arc, Bezier curve, elliptic
// arc); extension codes as the value routines read them. Exceptions of the curve kernels pass.
HRESULT g_IntersectLiLi(const Ends& a, ULONG extA, const Ends& b, ULONG extB, const PairIntersection& out);
HRESULT g_IntersectLiArc(const Ends& a, ULONG extA, const ArcImpl& b, ULONG extB, const PairIntersection& out);
HRESULT g_IntersectLiBez(const Ends& a, ULONG extA, const BezierCurveImpl& b, ULONG extB,
                         const PairIntersection& out);
HRESULT g_IntersectLiElarc(const Ends& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                           const PairIntersection& out);
HRESULT g_IntersectArcArc(const ArcImpl& a, ULONG extA, const ArcImpl& b, ULONG extB, const PairIntersection& out);
HRESULT g_IntersectArcBez(const ArcImpl& a, ULONG extA, const BezierCurveImpl& b, ULONG extB,
                          const PairIntersection& out);
HRESULT g_IntersectArcElarc(const ArcImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                            const PairIntersection& out);
HRESULT g_IntersectBezBez(const BezierCurveImpl& a, ULONG extA, const BezierCurveImpl& b, ULONG extB,
                          const PairIntersection& out);
HRESULT g_IntersectBezElarc(const BezierCurveImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                            const PairIntersection& out);
HRESULT g_IntersectElarcElarc(const EllipticArcImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                              const PairIntersection& out);
// The elliptic-arc core: the pair is put in one order (EllipticArcImpl::operator>) whichever way
// it comes, with its codes and ratio arrays, so that a pair gives the same points both ways; an
// empty arc meets nothing. Runs under the tolerance in force.
HRESULT g_IntersectElarcElarcImpl(const EllipticArcImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                                  const PairIntersection& out);
// An intersection entry of the pair table: the kernel on the two values in the canonical order,
// and whether the key's operands reach it mirrored (segments, codes and ratio arrays swapped, so
// that ratiosA always describes the first operand of the call).
using PairKernel = HRESULT (*)(SegmentRef a, ULONG extA, SegmentRef b, ULONG extB, const PairIntersection& out);
struct PairEntry {
  PairKernel kernel;  // null: the key names no pair
  bool mirrored;
};
// The entry of a key; one with a null kernel for a key that names no pair.
PairEntry g_IntersectionEntry(int key);
// The entry's kernel called on the operands in the caller's order.
HRESULT g_IntersectByEntry(const PairEntry& entry, SegmentRef a, ULONG extA, SegmentRef b, ULONG extB,
                           const PairIntersection& out);
// The kernel of the pair of kinds, either order, through the table.
HRESULT g_IntersectSegmentPair(SegmentRef a, ULONG extA, SegmentRef b, ULONG extB, const PairIntersection& out);

// The larger side of the two segments' joint extent: the magnitude of the elliptic kernels'
// tolerance scope.
double g_PairMagnitude(SegmentRef a, SegmentRef b);

}  // namespace KOVA
