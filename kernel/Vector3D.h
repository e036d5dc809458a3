// The kernel for straight segments in space given by two WKSPointZ end points: the 3D
// counterpart of Vector2D, with its vocabulary (extension bits, metrics 0 and 2, the location
// bits of kernel/Vector.h). Named apart from the Vector3D geometry class.
//
// Tolerance: each operation forms a working tolerance from a length scale S of its input: the
// thread's XY tolerance when one is in force, else S * c_Fudge; the thread's Z tolerance when
// the Z bit of its mask is set, else S * c_Fudge; the larger of the two. NaN never lies within
// it. Nothing allocates, throws or records an error.
#pragma once

#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/platform/windows.h"

namespace KOVA {

class Vector3DKernel {
 public:
  // The kernel's relative epsilon.
  static constexpr double c_Fudge = 1e-14;

  // a . b; isZero (may be null) tells whether the sum vanishes against its terms.
  static double DotProduct(const WKSPointZ& a, const WKSPointZ& b, bool* isZero);

  // The working tolerance for the length scale s.
  static double WorkingTolerance(double s);

  // The point at a distance in space (or a ratio) along a -> b. Without extension bits 1 or 2
  // a negative value stops at a; without 4 or 8 a value past the end stops at b. A point
  // within the working tolerance of an end (measured along the segment) is that end exactly.
  // A non-zero distance along a segment of no length gives the empty point.
  static WKSPointZ QueryPoint(const WKSPointZ& a, const WKSPointZ& b, ULONG extension, double value, bool asRatio);

  // The nearest point of the segment (or its extension) to p, the squared distance in space
  // and the position along it (a ratio, or the 3D distance from a). A nearest point within
  // the working tolerance of an end snaps to it. Null outputs are not written.
  static void QueryPointAndDistance(ULONG extension, const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b,
                                    bool asRatio, WKSPointZ* nearest, double* squaredDistance, double* along);

  // Distance from p to the segment in the metric (0 or 2), exactly 0 within the working
  // tolerance. location (may be null): RelationOnLine when within the tolerance, plus one of
  // RelationAtStart, RelationAtEnd, RelationBeforeStart, RelationBeyondEnd, RelationWithin
  // (the end bits without RelationWithin); for a segment shorter than the tolerance,
  // RelationDegenerate, plus RelationOnLine when p lies within the tolerance of it.
  static double Distance(const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b, ULONG extension, LONG metric,
                         LONG* location);
};

}  // namespace KOVA
