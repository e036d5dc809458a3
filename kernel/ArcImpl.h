// The value record of one circular arc and the home of the circular-arc mathematics. A plain
// value: no virtual functions, no heap, no exceptions, no error codes; failure shows as the
// empty or the line-arc flag. Reading queries refresh the cached angles and radius, so one
// value must not be shared between threads without copying.
//
// Angles are radians counter-clockwise from +X; 2 pi is formed as pi + pi. The from angle lies
// in (-pi, pi] once cached; the central angle is the signed sweep (positive counter-clockwise,
// magnitude at most 2 pi). Every angle is wrapped by one remainder step, so an angle of 1e300
// or inf costs no more than any other (a NaN stays NaN).
//
// Sources: ArcImpl.cpp (record, caches, constructions), ArcMeasures.cpp (extent, length, area,
// angle tests and parameters), ArcQueries.cpp (points along the arc, nearest points, relation),
// ArcDistances.cpp (distances and the horizontal ray count); the sections below name the rest.
#pragma once

#include <cmath>

#include "kernel/Vector.h"

namespace KOVA {

class ArcImpl {
 public:
  // The arc kernel's angular epsilon; snaps use at most this and never more than the XY
  // tolerance over the radius (see SnapAngle).
  static constexpr double c_Fudge = 1e-12;
  // How far a caller's sweep may pass (or fall short of) a full turn and still mean one.
  static constexpr double c_SweepSlack = 1e-9;

  static constexpr ULONG FlagEmpty = 1;
  static constexpr ULONG FlagAnglesCached = 2;
  static constexpr ULONG FlagRadiusCached = 4;
  static constexpr ULONG FlagCCW = 8;
  static constexpr ULONG FlagMinor = 16;  // |central angle| <= pi
  static constexpr ULONG FlagLine = 32;   // the straight segment between the ends
  static constexpr ULONG FlagPoint = 64;  // radius 0; the angles are primary data
  static constexpr ULONG FlagInterior = 128;

  // The record, in this order. The angles and the radius are caches while their bits are set.
  WKSPoint m_from;
  WKSPoint m_to;
  WKSPoint m_center;    // meaningless for a line arc
  WKSPoint m_interior;  // meaningful only with FlagInterior
  double m_fromAngle;
  double m_centralAngle;
  double m_radius;
  ULONG m_flags;

  // ---- record and constructions (ArcImpl.cpp) ----
  ArcImpl();  // empty
  ArcImpl(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, bool minor);
  ArcImpl(const WKSPoint& center, double radius, double fromAngle, double centralAngle);
  // A copy in local coordinates: the origin subtracted from the ends, the center and a stored
  // interior point.
  ArcImpl(const ArcImpl& other, const WKSPoint& origin);
  ArcImpl(const ArcImpl&) = default;
  ArcImpl& operator=(const ArcImpl&) = default;

  bool IsEmpty() const { return (m_flags & FlagEmpty) != 0; }
  bool IsLine() const { return (m_flags & FlagLine) != 0; }
  bool IsPoint() const { return (m_flags & FlagPoint) != 0; }
  bool IsCCW() const { return (m_flags & FlagCCW) != 0; }
  bool IsMinor() const { return (m_flags & FlagMinor) != 0; }

  void UpdateRadius();
  void UpdateAngles();
  // The from angle read from the record, toAngle the direction of the to point (NaN: keep the
  // stored central angle).
  void NormalizeAngles(double toAngle);
  void UpdateCenterFromEndpoints(double chord);  // chord < 0: measured from the ends
  void UpdateIsCCW(const WKSPoint* hint);
  bool bIsCenterValid(double tolerance) const;
  void Move(double dx, double dy);
  void ReverseOrientation();

  void ConstructPointCircle(WKSPoint point, bool ccw);
  void ConstructCircle(WKSPoint center, WKSPoint from, bool ccw);
  void PutCoordsByAngle(const WKSPoint& center, double fromAngle, double centralAngle, double radius);
  void ConstructEndPointsCentralAngle(const WKSPoint& from, const WKSPoint& to, bool ccw, double centralAngle);
  void ConstructEndPointsInscribedAngle(const WKSPoint& from, const WKSPoint& to, bool ccw, double inscribedAngle);
  void ConstructEndPointsRadius(const WKSPoint& from, const WKSPoint& to, bool ccw, double radius, bool minor);
  void ConstructThreePoints(const WKSPoint& from, const WKSPoint& middle, const WKSPoint& to, bool keepCenter);
  void PutCoordsEx(const WKSPoint* from, const WKSPoint* to);
  void put_Radius(double radius);

  // The angular snap threshold at a radius: c_Fudge, lowered to the XY tolerance in force over
  // the radius (no tolerance in force: the kernel's fallback radius / c_SULimit), so that no
  // snap moves a point by more than the tolerance.
  static double SnapAngle(double radius);
  // Into (-pi, pi] by one remainder step; NaN and infinities give NaN.
  static double WrapAngle(double angle);
  // Points are equal when both coordinates compare equal: no tolerance, NaN equals nothing.
  static bool SamePoint(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
  // The point of the circle (center, radius) at an angle.
  static WKSPoint OnCircle(const WKSPoint& center, double radius, double angle) {
    return {center.X + radius * std::cos(angle), center.Y + radius * std::sin(angle)};
  }

  // ---- measures and angle tests (ArcMeasures.cpp) ----
  WKSEnvelope Envelope();
  double Length();
  // A whole circle: the ends coincide within the XY tolerance in force (a KernelToleranceScope of
  // magnitude the radius) and the sweep is a full turn, less at most c_SweepSlack.
  bool IsClosed();
  // The signed area between chord and arc: positive for a clockwise arc.
  double Area();
  // theta - sin(theta) for theta in [0, pi], by its series for small sweeps where the
  // difference would cancel: the circular segment over a chord is r^2 / 2 times this.
  static double SegmentAngleExcess(double theta);
  // For the circular segment of sweep theta in [0, pi] on a unit circle: the distance from the
  // chord's midpoint to the segment's centroid, c^3 / (12 A) - cos(theta / 2) with c the chord
  // and A the segment's area. Both terms tend to 1 as theta shrinks, so small sweeps take the
  // series (theta^2 / 20 - 13 theta^4 / 16800 + ...); scale by the radius.
  static double SegmentCentroidHeight(double theta);
  // The centroid of the circular segment between chord and arc, whose signed area Area() just
  // gave (so radius and angles are cached); false when it has no area or no finite centroid.
  bool SegmentCentroid(double area, WKSPoint* centroid) const;
  // Bit 1: the direction lies in the sweep; bit 2 (asked for): strictly nearer the from end.
  ULONG IsInAngle(double angle, bool wantNearerEnd);
  ULONG IsInAngle(const WKSPoint& point, bool wantNearerEnd);
  double AngleFromFrom(double angle);
  double AngleFromFrom(const WKSPoint& point);
  // 0 at the from point, 1 at the to point. Off the sweep: NaN unless extension bit 2 (before
  // the from end, negative) or 8 (beyond the to end, above 1) lets it continue along the circle;
  // a collapsed sweep answers +-DBL_MAX for "infinitely far along".
  double ReturnT(double angle, ULONG extension);
  double ReturnT(const WKSPoint& point, ULONG extension);
  void FindArcLineDeviation(const WKSPoint& a, const WKSPoint& b, double* maxLeft, double* maxRight, double* minLeft,
                            double* minRight);
  ULONG ConstructTangent(const WKSPoint& point, WKSPoint* tangent1, WKSPoint* tangent2);
  LONG AngleIntervals(ArcImpl& other, WKSPoint* points, double* overlaps);

  // ---- points along the arc, nearest points and relation (ArcQueries.cpp) ----
  // Extension bits: 1 / 4 continue before the from / after the to end along the tangent, 2 / 8
  // along the circle; the tangent wins when both bits of one end are set. Each query runs in a
  // KernelToleranceScope of magnitude the radius (the chord for a line arc).
  WKSPoint QueryPoint(ULONG extension, double distance, bool asRatio);
  void QueryTangent(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from, WKSPoint* to);
  // The normal points to the right of the direction of travel.
  void QueryNormal(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from, WKSPoint* to);
  // distanceSquared receives the squared distance, along the position from the from point;
  // every output may be null.
  void QueryPointAndDistance(ULONG extension, const WKSPoint& point, bool asRatio, WKSPoint* nearest,
                             double* distanceSquared, double* along, bool* rightSide);
  // The relation bits of the planar kernel (RelationOnLine ... RelationDegenerate), for the arc.
  ULONG FindRelation(const WKSPoint& point, RelationQueryEnum query);
  // The unit direction of travel at an angle of the circle.
  WKSPoint TravelDirection(double angle) const;

  // ---- distances and the ray count (ArcDistances.cpp) ----
  // Metric MetricL1 or MetricEuclidean; location (may be null) receives the relation bits.
  double Distance(const WKSPoint& point, ULONG extension, LONG metric, LONG* location);
  // Shortest distance to the segment a-b (0 when they meet).
  double Distance(const WKSPoint& a, const WKSPoint& b);
  // Shortest distance to the envelope's area (0 for an empty envelope).
  double Distance(const WKSEnvelope& envelope);
  // Shortest distance between two arcs (0 when they meet, NaN when either is empty). Re-derives
  // both centers from their ends, as the arc-arc Intersection does.
  double Distance(ArcImpl& other);
  // Crossings of the ray from the point towards +X with a proper arc, counted so that a ring's
  // sum has the parity of containment; true when the point lies on the arc.
  bool HorizontalIntersectionCount(const WKSPoint& point, LONG* count);

  // ---- intersections with lines and arcs (ArcIntersections.cpp) ----
  // Extension codes as above, for the arc and for the line alike (a line continues before a
  // with 1 or 2, beyond b with 4 or 8). A parameter on the arc's circle is ReturnT's; on a
  // tangent ray it is the distance from the arc's end in arc lengths (-p before the from
  // point, 1 + p beyond the to point), and -DBL_MAX / DBL_MAX for an arc no longer than the
  // tolerance, whose rays are of unit length. Ends that meet within the tolerance are
  // reported once, with exact parameters 0 or 1. Every output may be null; the caller reads
  // the first IntersectCount(result) entries.
  static constexpr int c_LineIntersectionRoom = 6;
  static constexpr int c_ArcIntersectionRoom = 16;
  // Where the arc meets the segment a-b: each given array needs c_LineIntersectionRoom
  // entries. An empty arc meets nothing; a line arc answers Vector2D::Intersection of its
  // ends; a proper arc sets the collinear and overlap bits only for a tangent ray on the
  // segment's line. Runs in a KernelToleranceScope of magnitude |a - b|_1 + r.
  IntersectResult Intersection(ULONG arcExtension, const WKSPoint& a, const WKSPoint& b, ULONG lineExtension,
                               WKSPoint* points, double* arcParams, double* lineParams);
  // Where two arcs meet: each given array needs c_ArcIntersectionRoom entries (with tangent
  // rays on both arcs up to 14 points can be reported). Bit 27: one circle; bit 26: a shared
  // stretch of it, or a tangent ray along the other arc. Every point on two coincident
  // circles, and the single point of two circles, is a touching point. Both arcs' centers are
  // first re-derived from their ends. Without a tolerance in force, (sum of the lengths) x
  // 1e-10 is used.
  IntersectResult Intersection(ULONG extension, ArcImpl& other, ULONG otherExtension, WKSPoint* points,
                               double* params, double* otherParams);

  // ---- ordering and turn direction (ArcOrdering.cpp) ----
  // For segments that do not cross. The order of this arc against the segment a-b or another
  // arc across the sweep: SegmentBelow, SegmentAbove, or SegmentUndecided where they meet at
  // an end. The extreme points of the circles decide first; where they do not, the ends do
  // (below: right of the other's direction of travel). touch (may be null) is set when the
  // two touch away from their ends while the ends still give the order returned. A line arc
  // is compared as Vector2D::CompareYMonotonicSegments compares lines (which may also answer
  // SegmentStartsAtEnd). Work is done in coordinates shifted to this arc's from point; a
  // tolerance missing counts as 0.
  SegmentOrderEnum CompareYMonotonicSegments(WKSPoint a, WKSPoint b, bool* touch);
  SegmentOrderEnum CompareYMonotonicSegments(ArcImpl& other, bool* touch);
  // The turn where the path leaves one segment for the next, as TurnDirectionEnum bits: this
  // arc then the segment a-b (arcFirst; the junction is the arc's to point and a) or the
  // segment then this arc (the junction b and the from point); this arc then the other. Along
  // a common tangent, 4 (left) or 8 (right) is added to 1 (straight) or 2 (back) for the way
  // the second segment bends against the first. Ends that do not meet exactly meet where the
  // arc's circle or the segment continued crosses the other; with no crossing the second is
  // moved to start at the first's end. 0 for an empty arc: no corner.
  LONG ReturnTurnDirection(const WKSPoint& a, const WKSPoint& b, bool arcFirst);
  LONG ReturnTurnDirection(ArcImpl& other);

  // ---- what a sweep reads of an arc (ArcSweepValues.cpp) ----
  // The Y where the vertical line through the point meets the arc: an end's Y when the X lies
  // within the tolerance of that end's, the nearest point's where the point lies on the arc,
  // else the circle's Y on the side the arc bulges to (a line arc: its line's). For y-monotone
  // pieces, whose X range holds the point.
  double GetYAtX(const WKSPoint& point);
  // Signed curvature, positive turning left: 0 for a line arc, NaN for an empty or point arc.
  double Curvature();
  // The arc of the host's circle and orientation between two of its points; the sweep it is
  // meant to have tells a full turn from none where the ends (nearly) meet. A line host gives
  // line arcs.
  static ArcImpl Piece(const ArcImpl& host, const WKSPoint& from, const WKSPoint& to, double sweep);
  // The pieces on which the arc is y-monotone: cut where the circle's leftmost and rightmost
  // points lie strictly inside the sweep (ReturnT under the tolerance in force, at least the
  // kernel's fallback of the radius), in order along the arc, each turned to run left to right
  // (reversed[i] when piece i was turned). bounds (count + 1 entries) receives the pieces'
  // limits as ratios along the arc before any turn. An empty, point or line arc, and one that
  // needs no cut, gives one piece: itself, turned where it runs right to left.
  static constexpr int c_YMonotonicRoom = 3;
  int SplitYMonotonic(ArcImpl* pieces, bool* reversed, double* bounds);

  // ---- envelope crossings (ArcEnvelope.cpp) ----
  // True when the arc and the envelope share no point; with boundaryOnly, when the arc neither
  // crosses nor touches the envelope's boundary.
  bool Disjoint(const WKSEnvelope& envelope, bool boundaryOnly);
  // Where the arc crosses the envelope's boundary, for clipping: the arc parameter and the
  // position along the boundary (Envelope2D::BoundaryDistance) of each crossing, in the order
  // of the edges from the lower-left corner clockwise. A touch from inside counts twice (the
  // arc leaves and comes back), a touch from outside not at all, a corner once. relation
  // receives the relation bits of the arc's extent to the envelope. A line arc answers
  // Vector2D::EnvelopeIntersection, which alone reads wantParameters and fullRelation; a point
  // or empty arc answers 0 and writes nothing. Crossings are taken within a band of half the
  // tolerance about the boundary (at most a fifth of the envelope's smaller side), in a
  // KernelToleranceScope of magnitude the radius. Each given array needs
  // c_EnvelopeCrossingRoom entries.
  static constexpr int c_EnvelopeCrossingRoom = 8;
  LONG EnvelopeIntersection(const WKSEnvelope& envelope, short wantParameters, double* params,
                            double* boundaryDistances, LONG* relation, bool fullRelation);

  // ---- end-point move keeping the tangent (ArcEndpointMove.cpp) ----
  // Moves one end to p (fromEnd: the from point, else the to point) and re-derives the circle
  // so that the arc still leaves its fixed end in the same direction; radius and sweep follow.
  // Runs in a KernelToleranceScope of magnitude the radius (the chord for a line arc). A move
  // onto the tangent line at the fixed end gives a line arc, onto the fixed end (within the
  // tolerance) a closed arc on the old circle; a point that is not a number empties the arc.
  void UpdateCenterKeepTangent(const WKSPoint& p, bool fromEnd);

  // ---- densification places (ArcDensePlaces.cpp) ----
  // How many chords a densification makes, in doubles (may be huge, never NaN), before any is
  // made: capacity with maxDeviation 0 (equal pieces); else as many as keep every chord within
  // maxDeviation of the arc (with byAngle, within a turn of maxDeviation), each also within a
  // turn of angularTolerance unless that is no positive angle, and none so short that it would
  // collapse on the grid (2 sqrt 2 tolerances), at most capacity; one for a line arc. Brings
  // the angles up to date first; under the tolerance in force.
  double DenseChordCount(LONG capacity, double maxDeviation, bool byAngle, double angularTolerance);
  // The pieces + 1 ends of pieces equal chords (pieces >= 1) into points: the ends exactly the
  // arc's; a proper arc's vertices turn the from vector by one rotation a step. Angles up to
  // date (DenseChordCount).
  void DensePoints(LONG pieces, WKSPoint* points) const;

 private:
  static constexpr double c_Pi = 3.14159265358979323846;
  static constexpr double c_TwoPi = c_Pi + c_Pi;
};

}  // namespace KOVA
