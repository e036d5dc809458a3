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

  // ---- vectors, boxes and segment pairs ----
  static WKSPointZ CrossProduct(const WKSPointZ& a, const WKSPointZ& b);

  // The nearest point of the box's surface: a point outside is clamped onto it, a point
  // inside moves to the nearest face (Z, then Y, then X on ties; the lower face of an axis
  // wins its tie). Nothing is written for a null nearest.
  static void QueryNearestPoint(const WKSPointZ& p, const WKSEnvelopeZ& box, WKSPointZ* nearest);
  // The first of the nearest among count (>= 1) points; nothing is written without one.
  static void QueryNearestPoint(const WKSPointZ& p, LONG count, const WKSPointZ* points, WKSPointZ* nearest);
  // Distance in space from p to the solid box (0 inside or on it); NaN for an empty box.
  static double Distance(const WKSPointZ& p, const WKSEnvelopeZ& box);
  // Distance between two solid boxes (0 when they meet); NaN when either is empty.
  static double Distance(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b);

  // The smallest distance between two segments, exactly 0 within the working tolerance of
  // their summed lengths; a ray runs on past its end without limit. nearest1 and nearest2
  // (may be null) receive the closest pair.
  static double Distance(const WKSPointZ& from1, const WKSPointZ& to1, const WKSPointZ& from2, const WKSPointZ& to2,
                         WKSPointZ* nearest1, WKSPointZ* nearest2, bool ray1, bool ray2);
  // The segments (or rays) meet: their distance is 0.
  static bool Intersects(const WKSPointZ& from1, const WKSPointZ& to1, const WKSPointZ& from2, const WKSPointZ& to2,
                         WKSPointZ* nearest1, WKSPointZ* nearest2, bool ray1, bool ray2);
  // The segment (or ray) meets the box within the working tolerance, across every axis. points (room for two, may be null) receives the entry point when it
  // lies on the segment, then the exit point likewise; count (may be null) their number. A
  // segment wholly inside gives true with count 0.
  static bool Intersects(const WKSPointZ& from, const WKSPointZ& to, const WKSEnvelopeZ& box, WKSPointZ* points,
                         int* count, bool ray);
  // Distance between a segment and the solid box: 0 when they meet; NaN for an empty box, which
  // has no place to measure to.
  static double Distance(const WKSPointZ& from, const WKSPointZ& to, const WKSEnvelopeZ& box);
  // p lies on the segment (or ray) within the working tolerance.
  static bool Intersects(const WKSPointZ& p, const WKSPointZ& from, const WKSPointZ& to, bool ray);

  // ---- triangles (Vector3DTriangles.cpp) ----
  // Drops the coordinate along which the normal is largest (X on ties, then Y).
  static void ProjectToCoordinatePlane(const WKSPointZ& p, const WKSPointZ& normal, WKSPoint* out);
  static void ProjectToCoordinatePlane(const WKSTriangleZ& triangle, const WKSPointZ& normal, WKSTriangle* out);

  // Distance from p to the triangle (its interior included), exactly 0 within the working
  // tolerance of its edge lengths; nearest (may be null) receives the nearest point. A
  // triangle with no area is measured as its edges.
  static double Distance(const WKSPointZ& p, const WKSTriangleZ& triangle, WKSPointZ* nearest);
  static bool Intersects(const WKSPointZ& p, const WKSTriangleZ& triangle);
  // Distance between a segment and a triangle: 0 when the segment meets it anywhere, its
  // interior included. withEnds false leaves out the ends' distances to the triangle, for
  // callers that measure the ends (the corners of a triangle pair) themselves.
  static double Distance(const WKSPointZ& from, const WKSPointZ& to, const WKSTriangleZ& triangle, bool withEnds);
  // Distance between two triangles: 0 when they meet anywhere.
  static double Distance(const WKSTriangleZ& t1, const WKSTriangleZ& t2);
  // The segment (or ray) crosses the triangle: it reaches the plane within the working
  // tolerance there, inside the triangle by the planar test (under the XY tolerance). A
  // meeting within the tolerance in every direction, near misses of the edges included, is
  // Distance == 0. points (room for two, may be null) receives the crossing point, or for a
  // segment in the triangle's plane the ends of the common part, lesser parameter first;
  // count (may be null) their number. A triangle with no area meets the segment when one of
  // its edges does (no points are written then).
  static bool Intersects(const WKSPointZ& from, const WKSPointZ& to, const WKSTriangleZ& triangle, WKSPointZ* points,
                         int* count, bool ray);
  // The two triangles cross or touch, by the intervals they cut from their planes' common
  // line, within the working tolerance of their edge lengths (a meeting in every direction
  // within it is Distance == 0).
  static bool Intersects(const WKSTriangleZ& t1, const WKSTriangleZ& t2);

  // ---- triangles and boxes (Vector3DTriangles.cpp) ----
  // Distance between a triangle and the solid box: 0 when they meet; NaN for an empty box.
  static double Distance(const WKSTriangleZ& triangle, const WKSEnvelopeZ& box);
  // The plane through the three points cuts the box, within the working tolerance.
  static bool Intersects(const WKSPointZ& p0, const WKSPointZ& p1, const WKSPointZ& p2, const WKSEnvelopeZ& box);
  // The triangle meets the solid box (separating axes, within the tolerances).
  static bool Intersects(const WKSTriangleZ& triangle, const WKSEnvelopeZ& box);
};

}  // namespace KOVA
