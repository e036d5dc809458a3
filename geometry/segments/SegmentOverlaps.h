// Two segments that lie on one another, broken on their values into the stretch they share and
// the remainders: the mathematics of the segment classes' BreakOverlap, for a pair of one kind
// by that kind's own algorithm and for a pair of two kinds by the generic one, so that the
// classes (which make objects of the pieces) and the segment graph (which keeps the pieces as
// records) run one implementation.
//
// `self` (A) was met second, `other` (B) is the one already in the sweep. The configurations
// are OverlapConfiguration's (SegmentGeneric.h): 1 coincide (no piece), 2 both start together
// and B is longer ([0] common, [1] B beyond), 3 A is longer ([0] common, [1] A beyond), 4 A ends
// inside B ([0] B before, [1] common, [2] B after), 5 both end together ([0] B before, [1]
// common), 6 staggered ([0] B before, [1] common, [2] A after). Each piece names where it came
// from: the caller gives a common part the attributes of its preferred source, the others
// those of the segment they were cut from.
//
// Tolerance: the thread's XY tolerance in force; none (or NaN) counts as 0.
#pragma once

#include <cstdint>

#include "kernel/SegmentValue.h"
#include "vexa/platform/wintypes.h"

namespace KOVA {

enum class OverlapOrigin : uint8_t { Self, Other, Shared };

struct OverlapPieces {
  LONG code = 0;
  int count = 0;
  SegmentValue pieces[3]{};
  OverlapOrigin origins[3]{};  // whose attributes the piece takes
  OverlapOrigin hosts[3]{};    // the segment (Self or Other) whose value the piece is a part of

  void Add(const SegmentValue& piece, OverlapOrigin origin, OverlapOrigin host = OverlapOrigin::Self) {
    pieces[count] = piece;
    origins[count] = origin;
    hosts[count] = host;
    ++count;
  }
};

// Which of two lines running against each other is turned while they are cut, so that both run
// the other's way: the other, unless only self is vertical (within the tolerance). None when
// they run the same way. The pieces come out in the turned direction.
enum class OverlapTurn : uint8_t { None, Self, Other };
OverlapTurn g_LineOverlapTurn(const Ends& self, const Ends& other);
// Two lines. Always S_OK; code 1 with no piece where nothing is cut.
HRESULT g_BreakOverlapLiLi(const Ends& self, const Ends& other, OverlapPieces& out);
// Two circular arcs taken to lie on one circle (a line arc on one line). E_FAIL when a length or
// distance is not a number; VX_E_EMPTY for an empty arc.
HRESULT g_BreakOverlapArcArc(const ArcImpl& self, const ArcImpl& other, OverlapPieces& out);
// Two Bezier curves taken to run along one stretch. E_FAIL when a length or distance is not a
// number; VX_E_EMPTY for an empty curve.
HRESULT g_BreakOverlapBezBez(const BezierCurveImpl& self, const BezierCurveImpl& other, OverlapPieces& out);
// Two elliptic arcs taken to lie on one ellipse; every piece runs self's way. E_NOTIMPL for a
// collapsed ellipse (no curve to cut along), E_FAIL when a length or distance is not a number,
// E_UNEXPECTED when a part cannot be cut, VX_E_EMPTY for an empty arc.
HRESULT g_BreakOverlapElarcElarc(const EllipticArcImpl& self, const EllipticArcImpl& other, OverlapPieces& out);
// Any two segments, through nothing but their ends, lengths, nearest points, parts and moved
// ends: the segment base's breaking, which the classes use for every pair of two kinds. When
// they run against each other, other is turned for the work (self, when only self is exactly
// vertical) and the pieces run its turned way; the ends are compared as turned. Against an
// exactly vertical straight other, self's ends are taken at their heights along it (a curve
// whose chord is vertical is projected onto like any other). Where self starts
// off other's start but projects onto it, self moved to start there is decided once more, at
// most once. The comparisons read the tolerance in force (none counts as 0); the curves'
// arithmetic runs under a kernel scope of the pair's extent where none is in force. E_FAIL when
// a length or distance is not a number, E_UNEXPECTED when a part cannot be cut or an end not
// moved (an elliptic arc's ellipse that cannot hold it), VX_E_EMPTY for an empty curve.
HRESULT g_BreakOverlapGeneric(SegmentRef self, SegmentRef other, OverlapPieces& out);
// The pair's value form, either kind: a pair of one kind by its own algorithm above, every
// other pair, and two elliptic arcs among which one is collapsed (which their own algorithm
// leaves unanswered), by the generic one. Never E_NOTIMPL.
HRESULT g_BreakSegmentOverlap(SegmentRef self, SegmentRef other, OverlapPieces& out);

}  // namespace KOVA
