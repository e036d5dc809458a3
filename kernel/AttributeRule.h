// The rule of a Z or an M between two ends of a segment: one function for the segments'
// interpolation and for the operations that cut line records as values.
#pragma once

#include <cmath>

namespace KOVA {

// The value at ratio t from a to b: between them only when both are defined; a change from an
// end smaller than the tolerance (or none) keeps that end's value, an undefined end gives empty.
inline double AttributeBetween(double a, double b, bool aDefined, bool bDefined, double t, double tolerance,
                                   double empty) {
  const bool both = aDefined && bDefined;
  const double diff = both ? b - a : 1.0;
  const double base = both ? a : 0.0;
  const double d = diff * t;
  if (d == 0 || tolerance > std::fabs(d)) return aDefined ? a : empty;
  if (diff - d == 0 || tolerance > std::fabs(diff - d)) return bDefined ? b : empty;
  return both ? base + d : empty;
}

}  // namespace KOVA
