// What the circular arc's and the Bezier curve's projections share: a handful of characteristic
// or control points moved between coordinate systems by the systems' own arithmetic (Forward,
// Inverse, InverseWithShift), and the half turn a geographic shift works with. The elliptic
// arc goes through the point-array projection instead (core/), and so does the line.
#pragma once

#include "framework/ProjectionScope.h"
#include "vexa/coordsys.h"

namespace KOVA {

enum class CurvePointMove {
  Moved,              // every point came back finite
  Lost,               // the engine refused, failed or lost a point: the points are not to be used
  NotProjected,       // neither side is a projected system
  NoGeographicSystem  // an unprojection whose target offers no longitude window
};

// The half turn of a geographic shift. ownFirst: sr's own, the thread's value only when sr
// has none; otherwise the thread's value when it is positive, else sr's. False when neither
// gives one. Nothing is written to the thread.
bool g_ShiftHalfTurn(ISpatialReference* sr, bool ownFirst, double* halfTurn);

// Moves count points in place from one spatial reference to another of which at least one is
// projected: into a projected system by its Forward, out of one by its Inverse, or, into a
// geographic system, by InverseWithShift at the thread's left longitude, which is first set
// from the target's window through scope when it is unset. Unprojected points more than a
// half turn apart lay on both sides of the window's edge: those of its western half move a
// turn east, so that one curve's points stay together.
CurvePointMove g_MoveCurvePoints(ISpatialReference* from, ISpatialReference* to, LONG count, WKSPoint* points,
                                 ProjectionValuesScope& scope);

}  // namespace KOVA
