// Plane circle constructions: tangent points, circle-circle and circle-line intersections,
// arc radii from two measures, and the equal-distance step of fillet construction. Every
// operation is static and allocation-free; tolerances come from the calling thread's record.
#pragma once

#include "kernel/Vector.h"
#include "obcore/wks.h"

namespace KOVA {

class Conic2D {
 public:
  // Tangent points from p to the circle (c, r): 0 for p inside or at the centre, 1 for p on
  // the circle (or r = 0), else 2. t1 and t2 may be null.
  static long ConstructTangent(const WKSPoint& c, double r, const WKSPoint& p, WKSPoint* t1, WKSPoint* t2);

  // Crossings of two circles; `points` has room for two.
  static IntersectResult Intersection(const WKSPoint& c1, double r1, const WKSPoint& c2, double r2, WKSPoint* points);

  // Crossings of the circle (c, r) with the line from a to b, limited by the extension bits
  // (mask 3 before a, mask 12 past b). points and ratios (room for two each) may be null.
  static IntersectResult Intersection(const WKSPoint& c, double r, const WKSPoint& a, const WKSPoint& b,
                                      unsigned long extension, WKSPoint* points, double* ratios);

  // Signed radius from signed measures; negative when exactly one measure is positive.
  static double RadiusFromArcAndChord(double arc, double chord);
  static double RadiusFromArcAndTangent(double arc, double tangent);
  static double RadiusFromChordAndTangent(double chord, double tangent);
  static double ArcFromRadiusAndChordheight(double r, double h);
  static double ChordheightFromRadiusAndChordSquared(double r, double chordSquared);

  // The point x on the line through a and b (past b when `beyond`, else between a and b) as
  // far from b as from the circle (c, r); `outside` tells whether b lies outside the circle.
  // Needs an XY tolerance in force: without one it answers false and x is empty.
  static bool EqualDistance(const WKSPoint& a, const WKSPoint& b, bool beyond, const WKSPoint& c, double r,
                            bool outside, WKSPoint& x);
  // The same against the unbounded line through c and d; the last flag has no effect.
  static bool EqualDistance(const WKSPoint& a, const WKSPoint& b, bool beyond, const WKSPoint& c,
                            const WKSPoint& d, bool unused, WKSPoint& x);
};

}  // namespace KOVA
