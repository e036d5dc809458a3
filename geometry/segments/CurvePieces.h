// The pieces the curve classes cut from their values, for callers that hold curves as values (the
// segment graph's edges): the same constructions the classes' own subcurves and splits use, so a
// value cut here and a segment cut by its object agree bit for bit. Plain values in and out: no
// tolerance scope is opened, the caller's is in force.
#pragma once

#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/EllipticArcImpl.h"

namespace KOVA {

// The arc of the host's circle and orientation between two of its points; the sweep it is meant
// to have tells a full turn from none where the ends (nearly) meet. A line host gives line arcs.
ArcImpl ArcPiece(const ArcImpl& host, const WKSPoint& from, const WKSPoint& to, double sweep);

// The part of the curve between the parameters u0 <= u1 (de Casteljau's cuts; a line curve's
// stretch of its chord).
BezierCurveImpl BezierPiece(const BezierCurveImpl& curve, double u0, double u1);

// The part of the host between the sweeps s0 and s1 from its from parameter, turning the way ccw
// says, moved onto the exact ends from and to (null: the sweep's own) where they fit the ellipse.
// False when the sweeps make no arc.
bool EllipticArcPiece(const EllipticArcImpl& host, double s0, double s1, const WKSPoint* from, const WKSPoint* to,
                      bool ccw, EllipticArcImpl& piece);

}  // namespace KOVA
