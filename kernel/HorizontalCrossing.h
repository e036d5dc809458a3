// The crossing rule of the point-in-polygon tests for one straight segment, written once for
// the line's HorizontalIntersectionCount and the spatial index's bands, which count lines from
// their raw ends.
#pragma once

#include <cmath>

#include "kernel/Vector.h"

namespace KOVA {

// The segment from a to b against the horizontal half-line from p towards increasing X, the
// line through p counted below p, under the XY tolerance t (NaN: none in force). Answers whether
// p lies on the segment: within t of an end (norm metric 0), within t of the carrier of a
// segment that crosses the line through p (|cross product| at most the length times t; with no
// tolerance, at most c_Fudge times the sum of its two products), or on a segment lying on that
// line; adds 1 to count for an end on the segment and for a crossing right of p.
inline bool g_LineHorizontalCrossing(double ax, double ay, double bx, double by, const WKSPoint& p, double t,
                                     LONG& count) {
  ax -= p.X, ay -= p.Y, bx -= p.X, by -= p.Y;
  if (std::fabs(bx) + std::fabs(by) <= t || std::fabs(ax) + std::fabs(ay) <= t) {
    ++count;
    return true;
  }
  double c;
  if (ay > 0 && by <= 0)
    c = ax * by - ay * bx;
  else if (ay <= 0 && by > 0)
    c = ay * bx - ax * by;
  else
    return ay == 0 && by == 0 && std::fmin(ax, bx) <= 0 && std::fmax(ax, bx) >= 0;
  bool boundary = false;
  const double m = std::fabs(c);
  if (std::isnan(t)) {
    boundary = m <= Vector2D::c_Fudge * (std::fabs(ax * by) + std::fabs(ay * bx));
  } else {
    // The first bound, never below the length, spares most hypot calls.
    boundary = m <= t * (std::fabs(bx - ax) + std::fabs(by - ay)) && m <= t * std::hypot(bx - ax, by - ay);
  }
  if (c <= 0) ++count;
  return boundary;
}

}  // namespace KOVA
