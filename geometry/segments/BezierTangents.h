// Chord-length tangents on the Bezier value: what the curve class's tangent setters do to its
// value, callable without a curve object, so that a path that holds its curves as records sets
// them the same way, bit for bit.
#pragma once

#include "kernel/BezierCurveImpl.h"

namespace KOVA {

// A third of the chord; 0 for a closed curve.
double ChordUnit(const BezierCurveImpl& curve);

enum class ChordTangentSet {
  Set,       // the inner control point moved
  Released,  // no tangent: only the end's mark went
  BadValue,  // a tangent that is not finite: only the end's mark went
};

// The inner control point next to one end (1 at the from end, 2 at the to end) moves to the end
// plus the tangent in chord units, and the curve is classified again (which clears both marks)
// under the caller's tolerance; the end keeps a mark when isChordLength. A null tangent (an
// empty point) only clears the end's mark. The curve must not be empty.
ChordTangentSet SetChordTangent(BezierCurveImpl& curve, const WKSPoint* tangent, bool isChordLength, bool atFrom);

// Puts back the mark of one end that a classification dropped, unless the curve is now a point.
void RestoreChordMark(BezierCurveImpl& curve, bool atFrom);

// A tangent that is not fixed, written as smoothing writes it: without a mark of its own, and
// keeping the mark of the other end, so that a tangent fixed there stays fixed. A tangent with a
// NaN coordinate is none, as the empty point that would carry it.
ChordTangentSet SetFreeChordTangent(BezierCurveImpl& curve, const WKSPoint& tangent, bool atFrom);

}  // namespace KOVA
