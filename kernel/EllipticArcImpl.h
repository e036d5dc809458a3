// The value record of one elliptic arc and the home of the elliptic-arc mathematics. A plain
// value: no virtual functions, no heap, no exceptions, no error codes; degenerate input shows in
// the flags (point, line, circular, ends at the center) and a refused edit answers false and
// leaves the value as it was. Const queries fill the caches under their flag bits, so one value
// must not be shared between threads without copying.
//
// Three angles, all radians: the rotation of the major axis against +X; the polar angle of a
// point seen from the center (standard: from the major axis; map: from +X); the parameter V, the
// point (a cos V, b sin V) in standard position. Standard position is the ellipse's own frame:
// origin at the center, +X along the major axis. The arc runs from V0 (m_fromV) over the signed
// sweep m_centralV: positive counter-clockwise, magnitude at most 2 pi. Operations taking
// inStandard read and answer points in standard position when it is set, in map coordinates
// otherwise.
//
// The defining data are m_from, m_to, m_center, m_rotation, m_axisRatio and the IsCCW and IsMinor
// flags (IsCCW and IsMinor choose which of the two arcs between the ends is meant; after the
// parameters are normalized they describe the result). Everything else is a cache.
//
// Tolerance: the calling thread's XY tolerance, read, never set: callers open a tolerance scope
// before they call. Coincidence is tested with the L1 norm, distances are Euclidean. With no
// tolerance in force nothing is within it: no end lies at the center, no snap happens, and only
// exactly degenerate axes (a = 0, b = 0, a = b) make a point, line or circular arc; spans and
// sides are still decided, exactly. Iterations never rely on it to end: their convergence bound
// falls back to the ellipse's size over c_SULimit when the tolerance is missing or zero, and
// every loop has a step limit.
//
// Operations on an empty arc other than equality, the order, IsEqual and Envelope compute from
// undefined fields; callers test IsEmpty first.
//
// Sources: EllipticArcImpl.cpp (record, caches, standard position, angle conversions, tests,
// edits), EllipticArcMeasures.cpp (length, points along the arc, curvature, area, centroid,
// radii, dense approximation), EllipticArcProximity.cpp (nearest points, distances, relation,
// span tests, envelope, tangents through a point, ray count), EllipticArcLineIntersection.cpp
// (the ellipse and the arc against a line); the sections below name the rest.
#pragma once

#include <cmath>

#include "kernel/EllipticArcFlags.h"
#include "kernel/Vector.h"

namespace KOVA {

class ArcImpl;

class EllipticArcImpl {
 public:
  // The record, in this order. Edits write the defining data and the caches they recompute; the
  // const cache updates fill the rest (normalization may snap m_to onto m_from, which is why the
  // to point is mutable as well).
  WKSPoint m_from;
  mutable WKSPoint m_to;
  WKSPoint m_center;
  mutable double m_rotation;
  double m_axisRatio;  // b / a in [0, 1]
  mutable double m_fromV;
  mutable double m_centralV;
  mutable WKSPoint m_stdFrom;
  mutable WKSPoint m_stdTo;
  mutable double m_sinRotation;
  mutable double m_cosRotation;
  mutable double m_length;
  mutable double m_area;
  mutable double m_semiMinor;  // 0 on a line arc
  mutable double m_semiMajor;
  mutable double m_semiMinorSquared;
  mutable double m_semiMajorSquared;
  mutable ULONG m_flags;

  // ---- record, caches, angles, tests and edits (EllipticArcImpl.cpp) ----
  EllipticArcImpl();  // empty
  EllipticArcImpl(const EllipticArcImpl&) = default;
  EllipticArcImpl& operator=(const EllipticArcImpl&) = default;
  // The arc of parameters fromV to fromV + centralV on the ellipse (center, a, ratio, rotation);
  // empty when PutCoordsByAngle refuses the arguments.
  EllipticArcImpl(const WKSPoint& center, double semiMajor, double axisRatio, double rotation, double fromV,
                  double centralV);

  bool Has(ULONG flag) const { return (m_flags & flag) != 0; }
  bool IsEmpty() const { return Has(EllipticArcFlags::Empty); }
  bool IsLine() const { return Has(EllipticArcFlags::IsLine); }
  bool IsPoint() const { return Has(EllipticArcFlags::IsPoint); }
  bool IsCircular() const { return Has(EllipticArcFlags::IsCircular); }
  bool IsCCW() const { return Has(EllipticArcFlags::IsCCW); }
  bool IsMinor() const { return Has(EllipticArcFlags::IsMinor); }
  bool IsClosed() const { return Has(EllipticArcFlags::IsClosed); }
  bool FromAtCenter() const { return Has(EllipticArcFlags::FromAtCenter); }
  bool ToAtCenter() const { return Has(EllipticArcFlags::ToAtCenter); }

  // Cache updates; each returns at once when its flag is set.
  void NormalizeRotation() const;
  void UpdateTrig() const;
  // Without the center test the standard ends are filled but not marked valid.
  void UpdateEllipseEnd(bool skipCenterTest) const;
  // a and b from both ends (b the mean of their estimates); the circular and line states.
  void UpdateAxesClassic() const;
  // a and b from the from point alone, for the axis accessor; 0 and 0 for an empty arc.
  void UpdateAxesLite() const;
  // The extent of the tolerance scope the arc's queries open: twice its semi-major axis, the
  // axes refreshed (0 for an empty arc).
  double ScopeExtent() const {
    UpdateAxesLite();
    return 2 * m_semiMajor;
  }
  void UpdateVs() const;
  // Folds V0, sets the sweep to reach toV (NaN: keep the sweep) in the arc's orientation and
  // derives IsCCW, IsMinor and IsClosed; coincident ends of a major arc make the whole ellipse.
  void NormalizeVs(double toV) const;

  // Standard position and back, in place. The stored ends map onto each other bit for bit.
  void TransformToEllipseStd(WKSPoint& p) const;
  void TransformFromEllipseStd(WKSPoint& p) const;
  // Another arc into or out of this arc's frame (its own caches stay: they are frame-free).
  void TransformToEllipseStd(EllipticArcImpl& arc) const;
  void TransformFromEllipseStd(EllipticArcImpl& arc) const;

  // Angle conversions, standard position, results in [0, 2 pi) unless said otherwise.
  double GetVAtPoint(const WKSPoint& p) const;
  void GetPointAtV(double V, WKSPoint& p) const;
  double GetAngleAtV(double V) const;
  // Angles within the tolerance of an axis snap onto it.
  double GetVAtAngle(double angle) const;
  // The sweep from V0 to V in the arc's direction (its sign is the sweep's).
  double DeltaVFromStart(double V) const;
  // The two parameters where the tangent is parallel to the standard-position direction d.
  void GetVsAtDelta(const WKSPoint& d, double& V1, double& V2) const;
  static double s_GetAngleAtPoint(const WKSPoint& p);
  // Into [0, 2 pi) by one remainder step; NaN stays NaN.
  static double s_FoldAngle(double angle);
  static void s_RotateAboutOrigin(WKSPoint& p, double angle);

  bool IsCenterValid() const;
  // Whether the standard-position point satisfies the ellipse's equation within the tolerance
  // (ten tolerances radially); residual (may be null) receives the radial excess.
  bool StandardEllipseEquationHolds(const WKSPoint& p, double* residual) const;
  // Exact equality of the defining data after both values brought their caches up to date.
  bool operator==(const EllipticArcImpl& other) const;
  // A circular value of rotation 0 equal to the circular arc exactly.
  bool operator==(ArcImpl& arc) const;
  // A strict order for putting pairs in a canonical order; false where a compared value is NaN.
  bool operator>(const EllipticArcImpl& other) const;
  // Equality of the defining data under the XY tolerance (0 when none is in force): ends,
  // center, axes, orientation, minor and closed state, and the rotation modulo a half turn
  // unless circular. Cache bits never count, so a copy equals its source whatever either was
  // asked since.
  bool IsEqual(const EllipticArcImpl& other) const;

  // Edits. Each refuses arguments that are not numbers (or out of range) with false and leaves
  // the value unchanged.
  // New axes keeping the center, rotation and both parameters; the ends move onto the ellipse.
  bool PutAxes(double semiMajor, double axisRatio);
  // Whether the stored ratio fits both ends; on success the axes are cached.
  bool TryAxisRatio();
  void MakeComplete();
  void ReverseOrientation();
  // The to point moves to the polar angle (>= 0) from the from point in the arc's orientation.
  bool PutCentralAngle(double angle);
  // The from point moves along the ellipse to the parameter (isV) or polar angle (map angle
  // unless inStandard); the to point stays.
  bool PutFromAngle(bool inStandard, double angle, bool isV);
  // Replaces the whole value from center, axes and angles: parameters (isV) or polar angles
  // (map angles unless inStandard); counter-clockwise when the central angle is positive.
  bool PutCoordsByAngle(bool inStandard, const WKSPoint& center, double fromAngle, double centralAngle, double rotation,
                        double semiMajor, double axisRatio, bool isV);

  // ---- length, points along the arc, curvature, area, radii, dense points
  //      (EllipticArcMeasures.cpp) ----
  // Extension bits (kovaSegmentExtension): 1 before the from point along its tangent, 2 before
  // it along the ellipse, 4 beyond the to point along its tangent, 8 beyond it along the
  // ellipse. Without a bit for the side a query falls off, it answers that end point.
  //
  // The polar direction's point on the ellipse.
  void GetPointAtAngle(double angle, WKSPoint& p) const;
  // The fraction of the arc's length from the from point to the point of parameter V, along the
  // arc's direction; not clamped (0 at the from point, 1 at the to point).
  double GetTAtV(double V) const;
  // Length from startV to end (isSweep: over the sweep end); NaN stands for the arc's own. Held
  // to about 1e-11 of itself whatever tolerance is in force: a measure, not a comparison.
  double Length(double startV, double end, bool isSweep) const;
  // The parameter reached after distance (a fraction of the length when asRatio) from startV in
  // the arc's direction, backwards for a negative distance; in [0, 2 pi). Its length from
  // startV meets the distance to 1e-12 of it (or the rounding of a), whatever the tolerance.
  double GetVAtDistance(double startV, double distance, bool asRatio) const;
  // Answers the point's V, or on a tangent extension the fraction distance / length.
  double QueryPoint(bool inStandard, ULONG extension, double distance, bool asRatio, WKSPoint& point) const;
  // The point as QueryPoint and the unit tangent in the arc's direction of travel.
  double QueryTangent(bool inStandard, ULONG extension, double distance, bool asRatio, WKSPoint& point,
                      WKSPoint& direction) const;
  // Signed curvature (positive turning left), both ends continued along the ellipse; point and
  // the unit normal (the tangent turned counter-clockwise) in map coordinates. DBL_MAX on a point
  // arc and at the turning ends of a line arc, 0 elsewhere on a line arc.
  double QueryCurvature(double distance, bool asRatio, WKSPoint& point, WKSPoint& normal) const;
  // Area between the piece and its chord: negative for a counter-clockwise sweep, positive for a
  // clockwise one, ab (|sweep| - sin |sweep|) / 2 in magnitude; null stands for the arc's own
  // (then cached). 0 for a line or point arc.
  double Area(const double* fromV, const double* centralV) const;
  // Centroid and signed area of the region between the arc and its chord; the from point for a
  // region of no area.
  void QueryCentroid(bool inStandard, WKSPoint& centroid, double& area) const;
  // Distance from the center to the point at V (point, when given, in standard position).
  double Radius(double V, WKSPoint* point) const;
  // Distance from the center to the ellipse in a polar direction (map angle unless inStandard).
  double Radius(bool inStandard, double angle, WKSPoint* point) const;
  // Distance from the center to the ellipse along the ray through the standard-position point;
  // NaN (point empty) for a direction within the tolerance of zero, or exactly zero.
  double Radius(const WKSPoint* direction, WKSPoint* point) const;
  // Points at equal parametric steps from startV over sweepV (endsGiven: entries 0 and count - 1
  // are the caller's), vs (may be null) their offsets from startV; weeded within weedTolerance
  // unless it is 0. Answers the points left; dropped ones are set empty in place.
  ULONG GenerateDenseApproximation(bool inStandard, double startV, double sweepV, double weedTolerance, bool endsGiven,
                                   ULONG count, WKSPoint* points, double* vs) const;
  // Drops the inner points of every run whose middle lies within the tolerance of its chord,
  // halving the others; remaining decreases by the points dropped.
  static void WeedDenseApproximation(double tolerance, ULONG count, ULONG& remaining, WKSPoint* points);

  // The length element over a at V, k (a double) = 1 - r^2.
  static double s_LengthEvaluator(double V, void* k);
  // The length over the sweep dV from the context's start and, into slope, its derivative.
  static double s_VAtDistanceEvaluator(double dV, void* context, double* slope);

  // ---- nearest points, distances, relation, span, envelope, tangents, ray count
  //      (EllipticArcProximity.cpp) ----
  // Relation bits as the planar kernel's: 1 on, 2 left, 4 right, 8 within the span, 16 at the
  // from point, 32 at the to point, 128 outside the span nearer the from point (or as near), 64
  // nearer the to point (as for lines and circular arcs). Left of a counter-clockwise arc is
  // inside its ellipse; outside the span the tangent at the nearer end decides the side.
  //
  // The nearest point of the arc (tangent rays of extension bits 1 and 4 included) and, each
  // optional, its squared distance, its distance along (a fraction with asRatio) and whether p
  // lies right of the direction of travel.
  void QueryPointAndDistance(bool inStandard, ULONG extension, const WKSPoint* p, bool asRatio, WKSPoint* nearest,
                             double* distanceSquared, double* along, bool* rightSide) const;
  // The same against the whole ellipse (along measured from V0 in the arc's direction).
  void EmbeddedQueryPointAndDistance(bool inStandard, const WKSPoint* p, WKSPoint* nearest, double* distanceSquared,
                                     double* along) const;
  double Distance(bool inStandard, const WKSPoint& p) const;
  // To the segment p0-p1; 0 when they meet.
  double Distance(bool inStandard, const WKSPoint* p0, const WKSPoint* p1) const;
  // To the envelope's area (map coordinates); 0 when the arc touches it.
  double Distance(bool inStandard, const WKSEnvelope& envelope) const;
  ULONG FindRelation(bool inStandard, const WKSPoint* p, RelationQueryEnum query) const;
  // 9 on the ellipse, else 10 or 12: left or right of the arc's whole ellipse.
  ULONG EmbeddedFindRelation(bool inStandard, const WKSPoint* p) const;
  // Bit 1: within the span; bit 2 (wantNearer): nearer the to end than the from end. Without a
  // tolerance in force the span is tested exactly.
  ULONG IsInAngle(double V, bool wantNearer) const;
  ULONG IsInAngle(bool inStandard, double angle, bool wantNearer) const;       // polar angle
  ULONG IsInAngle(bool inStandard, const WKSPoint* p, bool wantNearer) const;  // its direction
  // The arc's extent; all NaN for an empty arc.
  WKSEnvelope Envelope(bool inStandard) const;
  // True when the arc (extended by extension) and the map-coordinate envelope share no point.
  bool Disjoint(const WKSEnvelope& envelope, bool inStandard, ULONG extension) const;
  // The contact points of the tangents from p: bit 1 when t1 lies on the arc, bit 2 for t2.
  ULONG ConstructTangent(bool inStandard, const WKSPoint* p, WKSPoint* t1, WKSPoint* t2) const;
  // The same on the whole ellipse (standard position out); answers their count, 0 to 2.
  LONG EmbeddedConstructTangent(bool inStandard, const WKSPoint* p, WKSPoint* t1, WKSPoint* t2) const;
  // True when p lies on the arc (count 0); else false with count the parity of the arc's
  // crossings with the ray from p towards +X.
  bool HorizontalIntersectionCount(bool inStandard, const WKSPoint* p, LONG* count) const;
  // The derivative of half the squared distance from p to the point at V, and its own.
  static double s_DistanceToPointEvaluator(double V, void* context, double* derivative);

  // ---- the ellipse and the arc against a line (EllipticArcLineIntersection.cpp) ----
  // Each given array needs c_LineIntersectionRoom entries: two crossings of the ellipse and one
  // of each tangent ray; null arrays are replaced by own ones.
  static constexpr int c_LineIntersectionRoom = 4;
  // The whole ellipse against the infinite line through p0 and p1: vs their parameters V, ts the
  // line parameters (0 at p0, 1 at p1). A touching point is reported once and flagged.
  IntersectResult EmbeddedIntersection(bool inStandard, const WKSPoint* p0, const WKSPoint* p1, WKSPoint* points,
                                       double* vs, double* ts) const;
  // The arc (extended by extThis; bits 2 and 8 mean the whole ellipse) against the segment p0-p1
  // (extended by extLine). vs receives V values with keepV, else fractions of the arc's length
  // (0 at the from point, 1 at the to point; on a tangent ray -d / L before the from point and
  // 1 + d / L beyond the to point). Points within the tolerance of an end are that end exactly.
  IntersectResult Intersection(bool inStandard, bool keepV, ULONG extThis, const WKSPoint* p0, const WKSPoint* p1,
                               ULONG extLine, WKSPoint* points, double* vs, double* ts) const;

  // ---- two elliptic arcs (EllipticArcIntersections.cpp) ----
  // Result bits as the line intersection's; bit 27 (c_IntersectCollinear) says the arcs lie on
  // one ellipse, bit 26 that they then share a stretch (no points). Given arrays need
  // c_ArcIntersectionRoom entries; vThis and vOther are each point's V on either ellipse.
  static constexpr int c_ArcIntersectionRoom = 31;
  // Identity code bits of two arcs on one ellipse, this arc A and the other B.
  static constexpr LONG c_FromMeetsFrom = 1, c_FromMeetsTo = 2, c_ToMeetsFrom = 4, c_ToMeetsTo = 8, c_Overlap = 16;
  // This arc and other; extension bits 2 or 8 make that arc its whole ellipse.
  IntersectResult Intersection(bool inStandard, ULONG extThis, const EllipticArcImpl* other, ULONG extOther,
                               WKSPoint* points, double* vThis, double* vOther) const;
  // This arc's whole ellipse and the other arc.
  IntersectResult EmbeddedIntersection(bool inStandard, const EllipticArcImpl* other, WKSPoint* points,
                                       double* vThis, double* vOther) const;
  // One step of the subdivision on a scratch copy of a piece of an arc, other in its standard
  // position; found points (standard position) are appended, at most c_ArcIntersectionRoom.
  // The depth is capped so that a missing or zero tolerance still ends it.
  void IntersectionIterator(const EllipticArcImpl& other, IntersectResult& result, WKSPoint* points,
                            int depth = 0);
  // Merges neighbouring points (in the order of vThis) that are one touching point of both arcs.
  void SelectUniquePointsOnArc(const EllipticArcImpl& other, IntersectResult& result, WKSPoint* points,
                               double* vThis, double* vOther) const;
  // Whether both arcs lie on one ellipse (both empty, or both points at one place, count too);
  // code (may be null) receives the identity code, 0 when not.
  bool EmbeddedIdentical(bool inStandard, const EllipticArcImpl* other, LONG* code) const;
  // The identity code of two arcs on one ellipse, other in this arc's standard position.
  LONG EmbeddedIdenticalIntersection(const EllipticArcImpl& other) const;
  // Orders two pointers to doubles by their values; -1 where either is NaN.
  static int s_CompareDoubles(const void* x, const void* y);

  // ---- envelope crossings and y-monotone splitting (EllipticArcEnvelope.cpp) ----
  // One crossing of a rectangle's boundary: the fraction along the arc (clamped to [0, 1]), its
  // V, its position along the boundary (map coordinates) and the point in standard position.
  struct IntersectionPoint {
    double t;
    double V;
    double boundary;
    WKSPoint point;
  };
  // Two crossings per side at most.
  static constexpr int c_EnvelopeIntersectionRoom = 8;
  // The crossings of the rectangle's boundary in increasing t; each given array needs
  // c_EnvelopeIntersectionRoom entries. relation receives the envelopes' relation bits
  // (Envelope2D::FindRelation of the arc's envelope against the rectangle; not on a point arc).
  // wantParameters and fullRelation are handed to the segment form for a line arc.
  LONG EnvelopeIntersection(bool inStandard, const WKSEnvelope& envelope, bool wantParameters, double* t, double* v,
                            double* boundary, LONG* relation, bool fullRelation) const;
  // Orders two pointers to crossings by t; -1 where either is NaN.
  static int s_CompareIntersectionPoints(const void* x, const void* y);
  // The number of pieces (0 for an empty or point arc, else 1 to 3) on which x is monotone;
  // points (4 entries) receive the from point, the cuts in order and the to point (map).
  LONG SplitYMonotonic(WKSPoint* points) const;
  // The y-monotone pieces themselves, in order along the arc (0 for an empty or point arc, else
  // 1 to c_YMonotonicRoom): each the part between two of those points, turned where it runs
  // against the sweep (reversed[i]), which meets points in increasing x and, at one x within
  // the tolerance in force, in increasing y. One piece is the arc itself, so turned. Under the
  // tolerance in force, else the kernel's fallback of the arc's extent. -1 when a piece cannot
  // be made (sweeps that are not numbers).
  static constexpr int c_YMonotonicRoom = 3;
  LONG SplitYMonotonic(EllipticArcImpl* pieces, bool* reversed) const;
  // The part of this arc between the sweeps s0 and s1 from its from parameter, turning the way
  // ccw says, moved onto the exact ends from and to (null: the sweep's own) where they fit the
  // ellipse, so that neighbouring pieces share their joints bit for bit; the size (minor or
  // major) stays what the sweep made it. False when the sweeps make no arc.
  bool PartOf(double s0, double s1, const WKSPoint* from, const WKSPoint* to, bool ccw, EllipticArcImpl& part) const;
  // The sweep from the from parameter to p, a point of the ellipse (map coordinates).
  double SweepOf(WKSPoint p) const;
  // Whether a piece from `from` to `to` runs against the sweep (see SplitYMonotonic).
  static bool RunsBackward(const WKSPoint& from, const WKSPoint& to, double tol) {
    const double dx = from.X - to.X;
    return dx > tol || (std::fabs(dx) <= tol && from.Y > to.Y);
  }
  // The Y where the vertical line through point meets the arc (map); NaN where it does not.
  double GetYAtX(const WKSPoint& point) const;
  // The turning vertices of a line arc as a polyline (4 entries): the number written, 1 to 4.
  LONG QueryLinePoints(bool inStandard, WKSPoint* points) const;

  // ---- conic through five points (EllipticArcConic.cpp) ----
  // Conic coefficients [A, B, C, D, E, F] of A x^2 + 2B xy + C y^2 + 2D x + 2E y + F = 0; the
  // solver answers A = 1, or A = 0 for no conic.
  struct IndexPoint {
    const WKSPoint* point;
    LONG index;
  };
  // Fit status: the kind in the low four bits, c_FitAux when the auxiliary point stood in for
  // the fourth.
  static constexpr LONG c_FitFivePoints = 1;
  static constexpr LONG c_FitGeneratedFifth = 2;
  static constexpr LONG c_FitAxisParallel = 3;
  static constexpr LONG c_FitAux = 0x80;
  // Result mask of Construct5Points: bit i the arc passes through input point i, bit 5 + i
  // input point i coincides exactly with another, c_MaskAxisParallel the ellipse was fitted
  // through four points with axes parallel to the turned frame. 0: no arc results (no points,
  // a point not a number, or no ellipse) and this arc is unchanged.
  static constexpr LONG c_MaskAxisParallel = 0x8000;
  // The arc from points[0] to points[1] through points[2] on an ellipse through points[3] and
  // points[4] where one exists; fewer usable points give the point, line and three-point
  // constructions. closed (or coincident first two points) gives the whole ellipse.
  LONG Construct5Points(bool closed, LONG count, const WKSPoint* points);
  // Screens the points in place: exact duplicates dropped (used[dup] aliased to used[kept],
  // both marked in mask), the rest closed up (order[] their input indices), then points that
  // spoil convexity dropped or, with swapFourth, the fifth to stand in for the fourth. True
  // when input points 0 and 1 coincide.
  static bool s_HullTestPoints(LONG& count, WKSPoint* points, LONG* order, bool** used, bool& swapFourth,
                               LONG& mask);
  // qsort order of IndexPoint pointers: X, then Y ascending; equal points the larger index first.
  static int s_CompareIndexPoints(const void* x, const void* y);
  // Fits the conic through points[0..4] (four-point mode, B = 0, when points[4] is empty or
  // *count is 4). count given: plain mode, one solve; null: search mode, trying an axis-parallel
  // fit, the auxiliary point and a generated fifth point in turn. Answers the points used (5 or
  // 4), 0 when no real ellipse results.
  static LONG s_CalculateQuadCurveCoefficients(LONG* count, bool allowAux, WKSPoint* aux, WKSPoint* points,
                                               double* coeffs, LONG& status);
  // A fifth point on a plausible ellipse through the first four.
  static void s_GenerateFifthPoint(const WKSPoint* points, WKSPoint& fifth);
  // The angle by which the conic's axes are turned against the coordinate axes.
  static double s_CalculateRotationFromQuadCurveCoefficients(const double* coeffs);
  // Center, ratio, rotation (0 or pi / 2) and axes from coefficients whose cross term is taken
  // as 0.
  void GenerateNonRotatedEllipseFromCoeffs(const double* coeffs);
  // The arc from points[0] to points[1] through points[2] on the ellipse of this arc's center
  // and ratio; false (this arc empty) when the ends do not fit it.
  bool GenerateArcOnEllipse(const WKSPoint* points, double rotation, bool closed);

  // ---- constructions (EllipticArcConstructions.cpp) ----
  // Orientation requests (kovaArcOrientation): 0 clockwise, 1 counter-clockwise, 2 the minor
  // and 3 the major arc between the ends; any other value forces neither direction nor size.
  // Answers of PutCoords and the constructions that end in it; on a refusal nothing changes.
  static constexpr LONG c_Built = 0;
  static constexpr LONG c_CenterMisfit = 1;     // the ends lie on no ellipse of that center
  static constexpr LONG c_InvalidArgument = 2;  // a coordinate, angle or ratio not a finite number
  // The general setter: from and to in the standard position of the ellipse of center and
  // rotation with inStandard, else in map coordinates (the center always in map coordinates).
  // An orientation that leaves direction or size open keeps the previous arc's. With
  // industrialStrength a ratio that does not fit the ends is repaired (another ratio, a
  // quarter-turned frame, or the line arc between the ends).
  LONG PutCoords(bool inStandard, const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
                 double axisRatio, LONG orientation, bool industrialStrength);
  // Fits the semi-axes to the ends, changing the ratio, the rotation or the whole arc when the
  // stored ratio does not fit; never fails. Callers pass depth 0.
  bool UpdateAxesIndustrialStrength(LONG depth);
  // The arc collapsed to one point; false (unchanged) for a point that is not a number.
  bool ConstructPointEllipse(const WKSPoint& point, bool isCCW);
  // The line arc from from to to on the collapsed ellipse centered at their midpoint (at to with
  // toAtCenter): a sweep of pi, or pi / 2 from the vertex to the center, in the previous
  // direction (clockwise after an empty arc).
  bool Construct2Points(const WKSPoint& from, const WKSPoint& to, bool toAtCenter);
  // The circular arc from from to to through the third point; the line arc that runs through
  // it when the three are collinear; the whole circle of diameter from-through when the ends
  // coincide.
  bool Construct3Points(const WKSPoint& from, const WKSPoint& to, const WKSPoint& through);
  // A quarter of the axis-parallel ellipse whose center is a corner of the points' box, turning
  // the requested way; the line arc to the center when the box is flat.
  LONG ConstructQuarterEllipse(const WKSPoint& from, const WKSPoint& to, bool isCCW);
  // Whether the fields and flags agree; true for an empty arc or while suspended. A NaN field
  // breaks no rule.
  bool SafetyCheck() const;
  // A positive XY tolerance is in force.
  static bool s_ToleranceCheck();

  // ---- curve records and circular arcs (EllipticArcRecords.cpp) ----
  // The five doubles of the type-5 curve record, in three forms chosen by the flag word: an end
  // at the center (V0, sweep, rotation, a, ratio), a line arc (center X and Y, V0, a, sweep) and
  // the general form (center X and Y, rotation, a, ratio). The flag word is stored unchanged.
  static constexpr int c_RecordDoubles = 5;
  // Answers of PutRecord.
  static constexpr LONG c_RecordRead = 0;
  static constexpr LONG c_RecordInconsistent = 1;  // the values make no arc: this arc is empty
  static constexpr LONG c_RecordRefused = 2;       // not numbers or undefined flag bits: unchanged
  // The record's doubles and flag word, the parameters and orientation brought up to date first
  // (so every form carries current values); an empty arc writes zeros and the empty flag.
  // Bits of caches the record does not carry (length, area) are not written. Without an XY
  // tolerance in force it writes under one of 2a / c_SULimit, as the import reads.
  void QueryRecord(double* values, ULONG& flags) const;
  // This arc from a record: its end points (from the vertex array), doubles and flag word.
  // Refuses, before anything changes, a flag word with bits outside EllipticArcFlags::All, an
  // empty word that also names the line or an end-at-center form and, on a non-empty record,
  // values or ends that are not finite numbers (c_RecordRefused). The
  // value is taken only once the record it writes reads back to the same value and bytes (a few
  // readings at most): one that writes no numbers or does not settle is c_RecordInconsistent.
  LONG PutRecord(const WKSPoint& from, const WKSPoint& to, const double* values, ULONG flags);
  // The record a reader given these ends takes and writes again as the same bytes: this arc's
  // record as PutRecord settles it. False when it does not settle (nothing of this arc can be
  // written so that it reads back).
  bool QuerySettledRecord(const WKSPoint& from, const WKSPoint& to, double* values, ULONG& flags) const;
  // Completes an arc whose record values were placed in the fields (center X and Y, rotation,
  // semi-major axis and ratio slots): interprets the form, repairs the axes and checks the
  // result; false leaves the arc empty. Without an XY tolerance in force it reads under one of
  // 2a / c_SULimit, put back when it ends.
  bool ConstructFromKOVAImport();
  // The circular arc as an elliptic one: ratio 1, rotation 0; a line arc becomes the half sweep
  // of the collapsed ellipse from the from point (V = 0) to the to point.
  EllipticArcImpl& operator=(const ArcImpl& arc);
  explicit EllipticArcImpl(const ArcImpl* arc);  // empty for null
  explicit EllipticArcImpl(const ArcImpl& arc);
  explicit EllipticArcImpl(const EllipticArcImpl* arc);  // empty for null, else a copy
  // PutCoords in map coordinates; empty when it refuses.
  EllipticArcImpl(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
                  double axisRatio, LONG orientation, bool industrialStrength);

  // ---- envelope constructions and end-point edits (EllipticArcEdits.cpp) ----
  // Each refuses arguments that are not numbers (and an envelope with a negative side) and
  // changes nothing when it cannot build the arc.
  //
  // The whole ellipse through the point with the rectangle's proportions, centered in it.
  bool ConstructPointEnvelope(const WKSPoint& point, const WKSEnvelope& envelope, bool isCCW);
  // An arc between the points on an axis-parallel ellipse found by correcting the ellipse
  // inscribed in the rectangle (at most ten corrections); c_Built, c_CenterMisfit or
  // c_InvalidArgument. Points with no spread along an axis give the line arc between them.
  LONG Construct2PointsEnvelope(const WKSPoint& from, const WKSPoint& to, const WKSEnvelope& envelope,
                                LONG orientation);
  // New end points, the ellipse refitted in its own frame; with allowShift a closed, point or
  // vanishing arc is only moved so that it starts at from (to is ignored then).
  bool UpdateCenterFromEndpoints(const WKSPoint& from, const WKSPoint& to, bool allowShift);
  // One new end point (the from point with isFrom); the ellipse is scaled about the other end
  // so that its tangent there stays. A line arc bends into a quarter ellipse.
  bool UpdateCenterKeepTangent(const WKSPoint& point, bool isFrom);
  // An edit this value does not make: changes nothing and answers false.
  bool UpdateCenterKeepAxes(const WKSPoint& point, bool isFrom) const;

  // ---- densification places (EllipticArcDensePlaces.cpp) ----
  // How many chords a densification of a proper arc (neither point nor line) makes, in doubles
  // (never NaN, at least 1), before any is made: capacity with maxDeviation 0 (equal lengths);
  // else as many equal parameter steps as keep every chord within maxDeviation (with byAngle,
  // steps of at most maxDeviation), at most capacity. The parameters up to date (UpdateVs).
  double DenseChordCount(LONG capacity, double maxDeviation, bool byAngle) const;
  // The count ends of count - 1 chords (count >= 2) into points, the ends exactly the arc's:
  // at equal lengths with equalLengths, else at equal parameter steps, not weeded. vs (may be
  // null) receives each point's ratio of the length with equalLengths, else its parameter's
  // offset from the from parameter. A point that could not be computed is empty: the caller
  // leaves it out. Parameters and the ellipse's end up to date (UpdateVs, UpdateEllipseEnd).
  void DensePoints(ULONG count, bool equalLengths, WKSPoint* points, double* vs) const;

  // The raw XY tolerance: NaN when none is in force, so that nothing is within it.
  static double Tolerance() {
    const Vector2D::Tolerance t = Vector2D::ReadTolerance();
    return t.inForce ? t.value : std::nan("");
  }

 private:
  // One reading of a record into this value, which starts empty: ConstructFromKOVAImport's answer.
  bool ReadRecord(const WKSPoint& from, const WKSPoint& to, const double* values, ULONG flags);
  // Whether the record's a (and parameters) of an at-center or line form reach the ends; a line
  // record whose parameters count from the other vertex takes that vertex's direction.
  bool EndsFitCollapsedRecord();
  void Set(ULONG flag, bool on) const { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  // The rotation and shift between the map and standard position, without the ends' shortcut.
  WKSPoint MoveFrame(const WKSPoint& p, bool toStandard) const;
  // While the standard ends are valid, each stored end maps onto its image bit for bit.
  bool EndShortcut(WKSPoint& p, bool toStandard) const;
  void MoveArcFrame(EllipticArcImpl& arc, bool toStandard) const;
  // The point, line and circular states of new axes; a point has a = 0, a line ratio 0 and a
  // circle ratio 1.
  void ClassifyAxes(double& semiMajor, double& axisRatio) const;
  // The angular tolerance XY tolerance / a (the XY tolerance itself on a point arc); NaN when
  // none is in force.
  double AngularTolerance() const;
  // The convergence bound of the numeric iterations, in parameter radians: the angular
  // tolerance when it is positive, else 2 / c_SULimit (the grid resolution of the ellipse).
  double IterationTolerance() const;
  // The derivative of the point at V, (-a sin V, b cos V), in the arc's direction of travel.
  WKSPoint TravelDerivative(double V) const;
  // QueryPoint in standard position; onTangent reports a tangent extension and its end.
  double QueryPointStd(ULONG extension, double distance, bool asRatio, WKSPoint& point, int* onTangent) const;
  // The parameter in [lo, hi] of the point nearest to the standard point p: a range end or a
  // foot of a perpendicular, every foot in the range examined.
  double NearestFoot(const WKSPoint& p, double lo, double hi) const;
  // The nearest foot on the whole ellipse, in p's quadrant.
  double EmbeddedFoot(const WKSPoint& p) const;
};

}  // namespace KOVA
