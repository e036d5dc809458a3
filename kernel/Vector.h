// The planar kernel for straight segments given by two WKSPoint end points. Every operation
// is a static function of its arguments and of the calling thread's XY tolerance; only
// ProperlyConvex allocates, and only beyond five points.
//
// Conventions shared by every operation:
// - A line is the directed segment a -> b, parameter t 0 at a and 1 at b.
// - Extension bits (kovaSegmentExtension): 1 or 2 let the line continue before a, 4 or 8
//   beyond b; 10 or 5 ask for the infinite line.
// - Metric 0 is the L1 length (compared with tolerances), 2 the Euclidean one (returned).
// - p lies right of a -> b when (b - a) x (p - a) < 0, left when > 0.
// - "Tolerance in force": the thread's XY tolerance when its in-force flag is set, else a
//   fallback relative to the input. "Raw tolerance": the stored value as it stands (NaN when
//   none is in force, so nothing is within it and nothing snaps).
//
// The operations are implemented in three sources: Vector.cpp (point-on-line operations and
// constructions), LineIntersection.cpp (line-line, line-envelope and triangle tests) and
// SegmentOrdering.cpp (sweep order, turn direction, point-set tests).
#pragma once

#include <cstdint>

#include "kernel/WKSOps.h"
#include "vexa/platform/windows.h"

namespace KOVA {

// The integer grid limits of the precision model: tolerances derived from an extent divide by
// them.
inline constexpr double c_SULimit = 2147483645.0;
inline constexpr double c_SULimit64 = 9007199254740990.0;

// The result word of every intersection kernel (lines, circles, arcs, curves):
//   bits 0-4   number of intersection points (0 to 31)
//   bits 5-25  one flag per point, bit 5 + i: point i is a touching point (for two collinear
//              lines, the single point where they meet end to end)
//   bit 26     overlap: the curves share a stretch (no points are counted for it)
//   bit 27     collinear: two lines lie on one line within tolerance
using IntersectResult = ULONG;

inline constexpr IntersectResult c_IntersectCountMask = 0x1F;
inline constexpr IntersectResult c_IntersectFlagMask = 0x03FFFFE0;
inline constexpr IntersectResult c_IntersectOverlap = 1u << 26;
inline constexpr IntersectResult c_IntersectCollinear = 1u << 27;
inline constexpr IntersectResult c_IntersectHighBits = 0xFC000000;
// What a caller that only asks "do they meet?" tests.
inline constexpr IntersectResult c_IntersectMeets = c_IntersectCountMask | c_IntersectOverlap;

inline constexpr ULONG IntersectCount(IntersectResult r) { return r & c_IntersectCountMask; }
// Only points 0 to 20 have a flag bit; later points have none.
inline constexpr int c_IntersectFlaggedPoints = 21;
inline constexpr bool IntersectPointFlag(IntersectResult r, int i) {
  return i >= 0 && i < c_IntersectFlaggedPoints && ((r >> (5 + i)) & 1u);
}
inline constexpr IntersectResult IntersectPointFlagBit(int i) {
  return i >= 0 && i < c_IntersectFlaggedPoints ? 1u << (5 + i) : 0u;
}
// Count n, flags and high bits kept.
inline constexpr IntersectResult IntersectWithCount(IntersectResult r, ULONG n) {
  return (r & ~c_IntersectCountMask) | (n & c_IntersectCountMask);
}

// What FindRelation reports.
enum RelationQueryEnum { RelationSideAndPosition = 0, RelationSideOnly = 1, RelationPositionOnly = 2 };

// Distance metrics of the kernel (the record operations' Norm).
enum DistanceMetricEnum : LONG { MetricL1 = 0, MetricEuclidean = 2 };

// Bits of FindRelation and of the location code of Distance.
inline constexpr ULONG RelationOnLine = 1;
inline constexpr ULONG RelationLeft = 2;
inline constexpr ULONG RelationRight = 4;
inline constexpr ULONG RelationWithin = 8;      // 0 <= t <= 1 after the end snaps
inline constexpr ULONG RelationAtStart = 16;    // with 8 in FindRelation, alone in Distance
inline constexpr ULONG RelationAtEnd = 32;      // with 8 in FindRelation, alone in Distance
inline constexpr ULONG RelationBeyondEnd = 64;  // t > 1
inline constexpr ULONG RelationBeforeStart = 128;
inline constexpr ULONG RelationDegenerate = 256;  // a equals b exactly

// The order of two segments across a sweep position.
enum SegmentOrderEnum : LONG {
  SegmentAbove = 1,
  SegmentBelow = -1,
  SegmentUndecided = 0,
  SegmentStartsAtEnd = -2  // the first starts where the second ends
};

// Turn codes at the middle of three points.
enum TurnDirectionEnum : LONG { TurnStraight = 1, TurnBack = 2, TurnLeft = 4, TurnRight = 8 };

struct WKSTriangle {
  WKSPoint corners[3];

  WKSTriangle() = default;  // corners unset
  // Copies points[first .. first + 2]; leaves the corners unset for a null array.
  WKSTriangle(const WKSPoint* points, int first) {
    if (points)
      for (int i = 0; i < 3; ++i) corners[i] = points[first + i];
  }
  const WKSPoint& operator[](int i) const { return corners[i]; }
  WKSPoint& operator[](int i) { return corners[i]; }
};

struct WKSTriangleZ {
  WKSPointZ corners[3];

  WKSTriangleZ() = default;  // corners unset
  WKSTriangleZ(const WKSPointZ* points, LONG first) {
    if (points)
      for (int i = 0; i < 3; ++i) corners[i] = points[first + i];
  }
  WKSTriangleZ(const WKSTriangleZ&) = default;
  WKSTriangleZ& operator=(const WKSTriangleZ&) = default;

  void Set(const WKSPointZ& p0, const WKSPointZ& p1, const WKSPointZ& p2) {
    corners[0] = p0;
    corners[1] = p1;
    corners[2] = p2;
  }
  // The extent of the three corners; nothing for a null pointer.
  void QueryWKSEnvelopeZ(WKSEnvelopeZ* e) const;
  const WKSPointZ& operator[](int i) const { return corners[i]; }
};

// Coordinate-record helpers the kernel needs beyond WKSOps.h; they follow the record
// operations' definitions.
namespace Envelope2D {
// Position along the boundary walked clockwise from the lower-left corner: up the left side,
// along the top, down the right, back along the bottom. A point off the boundary is measured
// at the nearest side (left, top, right, bottom on ties, so the lower-left corner is 0).
double BoundaryDistance(const WKSEnvelope& e, const WKSPoint& p);
// Moves a point that lies next to the boundary onto it: clamped into the envelope, then the
// coordinate nearest a side set to that side.
void ProjectToBoundary(const WKSEnvelope& e, WKSPoint& p);
// True when the segment a-b misses the envelope (boundary included in the envelope).
bool SegmentDisjoint(const WKSEnvelope& e, const WKSPoint& a, const WKSPoint& b);
// Relation bits of `self` to `other`: 1 they meet, 2 they cannot meet (disjoint or either
// empty), 4 self contains other, 8 other contains self. Returns the bits and writes them.
ULONG FindRelation(const WKSEnvelope& self, const WKSEnvelope& other, LONG* relation);
// Corner k (0 to 4, 4 being 0 again): lower left, upper left, upper right, lower right.
WKSPoint Corner(const WKSEnvelope& e, int k);
}  // namespace Envelope2D

class Vector2D {
 public:
  // The kernel's published relative epsilon.
  static constexpr double c_Fudge = 1e-10;

  // ---- point on a line (Vector.cpp) ----
  static void QueryPointAndDistance(ULONG extension, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                                    bool asRatio, WKSPoint* nearest, double* distanceSquared, double* along,
                                    bool* rightSide);
  // The point at a distance (or ratio) along a-b, held at the ends without the extension
  // bits of that side. A point within c_Fudge of the length from an end, and not farther
  // from it than the XY tolerance in force, is that end exactly.
  static WKSPoint QueryPoint(const WKSPoint& a, const WKSPoint& b, ULONG extension, double value, bool asRatio);
  static double ReturnT(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, ULONG extension);
  static void QueryTangent(const WKSPoint& a, const WKSPoint& b, ULONG extension, double value, bool asRatio,
                           double length, WKSPoint* from, WKSPoint* to);
  static void QueryNormal(const WKSPoint& a, const WKSPoint& b, ULONG extension, double value, bool asRatio,
                          double length, WKSPoint* from, WKSPoint* to);
  static double Distance(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, ULONG extension, LONG metric,
                         LONG* location);
  static ULONG FindRelation(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, RelationQueryEnum query,
                            bool onLine);
  static WKSPoint OffsetNormalFromPoint(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p, double distance,
                                        bool keepSign);
  static WKSPoint ConstructAngleBisector(const WKSPoint& a, const WKSPoint& vertex, const WKSPoint& b, double length,
                                         bool flag);
  // Equal a and b have no bisector: both given outputs come back empty.
  static void ConstructPerpBisector(const WKSPoint& a, const WKSPoint& b, double length, bool centered,
                                    WKSPoint* from, WKSPoint* to);
  static void ConstructPerpBisector(const WKSPoint& a, const WKSPoint& b, double* A, double* B, double* C);
  static void ConstructReflection(const WKSPoint& a, const WKSPoint& b, WKSPoint& p);
  static WKSPoint ConstructDeflection(const WKSPoint& a, const WKSPoint& b, double distance, double angle);
  static IntersectResult ConstructIntersection(double A1, double B1, double C1, double A2, double B2, double C2,
                                               WKSPoint* point);
  static double Angle(const WKSPoint& a, const WKSPoint& vertex, const WKSPoint& b);
  static double Angle(const WKSPoint& a, const WKSPoint& vertex, const WKSPoint& b, bool counterClockwise);

  // ---- lines against lines, envelopes and triangles (LineIntersection.cpp) ----
  static IntersectResult Intersection(const WKSPoint& a, const WKSPoint& b, ULONG extensionAB, const WKSPoint& c,
                                      const WKSPoint& d, ULONG extensionCD, WKSPoint* point, double* tAB,
                                      double* tCD);
  static void SelectUniqueWKSPoints(IntersectResult& result, WKSPoint* points, double* t1, double* t2);
  static int s_CompareWKSPoints(const void* x, const void* y);
  static double Distance(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c, const WKSPoint& d);
  static double Distance(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& envelope);
  static bool Disjoint(LONG n, const WKSPoint* ring, const WKSEnvelope& envelope);
  static bool Disjoint(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& envelope);
  static bool ClipLine(WKSPoint& a, WKSPoint& b, ULONG extension, const WKSEnvelope& envelope, double* t0,
                       double* t1);
  static bool ClipLineAuxiliary(double p, double q, double& t0, double& t1);
  static LONG EnvelopeIntersection(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& envelope,
                                   short wantParameters, double* t, double* boundaryDistance, LONG* relation,
                                   bool fullRelation);
  static bool EnvelopeBoundaryOverlap(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& envelope, LONG* count,
                                      double* t, double* boundaryDistance);
  static double IntervalsOverlap(double a0, double a1, double b0, double b1, double* low, double* high);
  static bool Intersects(const WKSPoint& p, const WKSTriangle& triangle);
  static bool Intersects(const WKSPoint& a, const WKSPoint& b, const WKSTriangle& triangle, double* t, int* count,
                         bool ray);
  static bool Intersects(const WKSTriangle& triangle1, const WKSTriangle& triangle2);

  // ---- sweep order, turns and point sets (SegmentOrdering.cpp) ----
  static SegmentOrderEnum CompareYMonotonicSegments(WKSPoint a1, WKSPoint b1, WKSPoint a2, WKSPoint b2, bool* flag);
  static double get_YAtX(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p);
  static LONG ReturnTurnDirection(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c);
  static bool PointsOnBothSides(const WKSPoint& a, const WKSPoint& b, LONG n, const WKSPoint* points);
  static bool PointsOnBothSides(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p, const WKSPoint& q);
  static void FindPointLineDeviation(const WKSPoint& a, const WKSPoint& b, LONG n, const WKSPoint* points,
                                     double* maxLeft, double* maxRight, double* minLeft, double* minRight);
  static bool ProperlyConvex(LONG n, const WKSPoint* const* points);
  static int s_CompareAnglePoints(const void* x, const void* y);
  static WKSPoint& OriginShift(LONG n, WKSPoint* from, WKSPoint* to, WKSPoint& fromOrigin, WKSPoint& toOrigin);
  static void OriginUnshift(LONG n, WKSPoint* from, WKSPoint* to, WKSPoint& fromOrigin, WKSPoint& toOrigin);
  static double OriginTest(LONG n, const WKSPoint* from, const WKSPoint* to);

  // The thread's XY tolerance read the two ways the kernel uses.
  static double ToleranceInForce(double fallback);
  static double RawTolerance();
  // The XY tolerance in force, none counted as 0, so that only exact coincidence is within it.
  static double ToleranceOrZero();

  // The thread's XY tolerance read once. Kernels that make many inner calls (intersection,
  // sweep order) pass it down to the overloads below instead of reading the thread's record
  // in every one of them; the overloads answer exactly as the plain forms do.
  struct Tolerance {
    double value;  // the raw tolerance
    bool inForce;
    double InForce(double fallback) const { return inForce ? value : fallback; }
  };
  static Tolerance ReadTolerance();

  static void QueryPointAndDistance(const Tolerance& tol, ULONG extension, const WKSPoint& p, const WKSPoint& a,
                                    const WKSPoint& b, bool asRatio, WKSPoint* nearest, double* distanceSquared,
                                    double* along, bool* rightSide);
  static WKSPoint QueryPoint(const Tolerance& tol, const WKSPoint& a, const WKSPoint& b, ULONG extension,
                             double value, bool asRatio);
  static double ReturnT(const Tolerance& tol, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                        ULONG extension);
  static double Distance(const Tolerance& tol, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                         ULONG extension, LONG metric, LONG* location);
  static ULONG FindRelation(const Tolerance& tol, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                            RelationQueryEnum query, bool onLine);
  static double get_YAtX(const Tolerance& tol, const WKSPoint& a, const WKSPoint& b, const WKSPoint& p);
};

}  // namespace KOVA
