// The value record of one cubic Bezier curve and the home of the Bezier mathematics. A plain
// value: no virtual functions, no heap, no exceptions, no error codes. Four control points, a
// flag word that classifies the curve and three caches (envelope, length, area with its first
// moment). Const queries fill the caches, so one value must not be shared between threads
// without copying.
//
// u is the curve parameter: 0 at the from point, 1 at the to point; the curve is
// B(u) = (1-u)^3 P0 + 3u(1-u)^2 P1 + 3u^2(1-u) P2 + u^3 P3, or the chord run uniformly when the
// curve is flagged FlagLine. Sizes and tolerance comparisons use the L1 norm (metric 0).
//
// Tolerance: the calling thread's XY tolerance, read, never set: callers open a tolerance scope
// (KernelToleranceScope, sized by the control polygon) before they call. Where no tolerance is
// in force, snaps by the tolerance do not happen and tolerance tests fail.
//
// Every operation but the constructors, PutCoords, PutCoordsEx, LengthControlPoints and
// UpdateEnvelope expects a curve that is not empty; callers test IsEmpty first.
//
// Sources: BezierCurveImpl.cpp (record, classification, evaluation, derivatives, directions,
// envelope), BezierSubdivision.cpp (cuts, halves, curvature at a distance, inflections),
// BezierLength.cpp (length, parameter at a length, area), BezierQueries.cpp (points along the
// curve, nearest points, relation, distance, separation tests); the sections below name the rest.
#pragma once

#include <cmath>
#include <vector>

#include "kernel/DensePlaces.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

class ArcImpl;
class EllipticArcImpl;

class BezierCurveImpl {
 public:
  static constexpr ULONG FlagEmpty = 1;
  static constexpr ULONG FlagPoint = 2;  // all four control points are equal
  // Both inner control points on the chord, in order; evaluation runs uniformly along the chord.
  static constexpr ULONG FlagLine = 4;
  static constexpr ULONG FlagClosed = 8;  // the ends coincided within tolerance; P3 == P0
  static constexpr ULONG FlagSelfIntersecting = 16;
  // Owned by the curve class: that end carries a chord-length tangent setting.
  static constexpr ULONG FlagChordTangentFrom = 32;
  static constexpr ULONG FlagChordTangentTo = 64;
  static constexpr ULONG FlagLengthCached = 128;
  static constexpr ULONG FlagEnvelopeCached = 256;
  static constexpr ULONG FlagAreaCached = 512;

  // The record, in this order. The caches are valid while their bits are set.
  WKSPoint m_controlPoints[4];
  mutable WKSPoint m_areaMoment;  // area times the centroid of the region between curve and chord
  mutable WKSEnvelope m_envelope;
  mutable double m_length;
  mutable double m_area;  // signed: positive when curve and chord run clockwise
  mutable ULONG m_flags;

  // ---- record, classification, evaluation, directions (BezierCurveImpl.cpp) ----
  BezierCurveImpl();  // empty
  BezierCurveImpl(const BezierCurveImpl&) = default;
  BezierCurveImpl& operator=(const BezierCurveImpl&) = default;
  // A copy with every control point (and a cached envelope and area moment) moved by -offset,
  // so that kernels can compute near the origin.
  BezierCurveImpl(const BezierCurveImpl& other, const WKSPoint& offset);

  bool IsEmpty() const { return (m_flags & FlagEmpty) != 0; }
  bool IsPoint() const { return (m_flags & FlagPoint) != 0; }
  bool IsLine() const { return (m_flags & FlagLine) != 0; }
  bool IsClosed() const { return (m_flags & FlagClosed) != 0; }
  bool IsSelfIntersectingFlag() const { return (m_flags & FlagSelfIntersecting) != 0; }

  // One to four points (more: the first four); missing inner control points are spread evenly
  // towards the to point. Clears FlagEmpty and classifies.
  void PutCoords(LONG count, const WKSPoint* points);
  // New ends; an open curve's inner control points follow them by the similarity that carries
  // the old ends onto the new ones.
  void PutCoordsEx(const WKSPoint* from, const WKSPoint* to);
  // One end moved to p and its inner neighbour with it, so the tangent there keeps its
  // direction and length; a one-point curve becomes the straight curve to its old position, an
  // empty one the point p.
  void MoveEnd(const WKSPoint& p, bool from);
  // Clears the whole flag word (caches and chord-tangent marks too) and classifies the curve as
  // point, line, closed or general; checkSelfIntersection sets FlagSelfIntersecting on a
  // general curve that loops or has a cusp.
  void UpdateIsPointClosedSimple(bool checkSelfIntersection);
  void ReverseOrientation();
  void ReverseOrientation(BezierCurveImpl& result) const;

  // Not clamped to [0, 1]: the polynomial (a line curve's chord line) extends. Inline: the
  // walks that evaluate many places (densification) evaluate each in one stretch of code.
  WKSPoint QueryPointAtU(double u) const {
    const WKSPoint* P = m_controlPoints;
    if (IsPoint()) return P[0];
    if (std::fabs(u) <= 1e-8) return P[0];
    if (std::fabs(u - 1) <= 1e-8) return P[3];
    if (IsLine()) return WKS::Add(P[0], WKS::Mul(u, WKS::Sub(P[3], P[0])));
    const double s = 1 - u;
    WKSPoint acc{0, 0};
    double c = 1;
    for (int k = 0; k < 3; ++k) {
      acc = WKS::Mul(s, WKS::Add(acc, WKS::Mul(c, P[k])));
      c = c * (3 - k) * u / (k + 1);
    }
    return WKS::Add(acc, WKS::Mul(c, P[3]));
  }
  // The first derivative that skips control points coinciding with an end (for directions).
  WKSPoint Derivative(double u) const;
  // The plain first derivative (integrated for lengths; 0 at an end whose next point coincides).
  WKSPoint Deriv(double u) const;
  WKSPoint SecondDerivative(double u) const;
  // A tangent vector at u scaled to the length (NaN: unnormalized); empty for a point curve.
  WKSPoint Tangent(double u, double length) const;
  double LengthControlPoints(LONG metric) const;
  // 1e-7 of the control polygon (of both polygons' geometric mean with another curve).
  double LocalTolerance(const BezierCurveImpl* other) const;
  // Parameters where the tangent is parallel to the direction, ascending, at most two; two
  // within the snap width merge into their mean. Extension bits 2 and 8 let them leave [0, 1].
  LONG UOfDirection(ULONG extension, const WKSPoint& direction, double* u, bool includeEnds) const;
  LONG PointsOfDirection(ULONG extension, const WKSPoint& direction, WKSPoint* points, bool includeEnds) const;
  // D1 x D2 at u; isZero (may be null) reports |cross| within the tolerance given (null: the
  // kernel's relative fudge of the two products).
  double Inflection(double u, bool* isZero, const double* tolerance) const;
  // Signed curvature at u, positive turning left; 0 exactly for a zero cross product, NaN where
  // the first derivative vanishes.
  double Curvature(double u, bool* isZero, const double* tolerance) const;
  // A loop (the tangent turns back against the chord) or a cusp. cusp and u may be null.
  bool IsSelfIntersecting(bool exact, bool* cusp, double* u) const;
  void UpdateEnvelope() const;
  const WKSEnvelope& Envelope() const {
    UpdateEnvelope();
    return m_envelope;
  }
  bool bIsAlmostLine() const;
  // Inner control points within the tolerance of the other's, paired in the order the ends
  // match (reverse order for a reversed curve; either where the ends match both ways).
  bool EqualControlPoints(const BezierCurveImpl& other) const;

  // ---- subdivision, curvature at a distance, inflections (BezierSubdivision.cpp) ----
  // Pieces are classified before they are handed back. Arrays of parameters hold the piece
  // boundaries: params[0] = 0 ... params[pieces] = 1; callers give room for three pieces and
  // four parameters.
  void SubDivide(double t, bool firstPart, BezierCurveImpl& result) const;
  // The part between the parameters u0 <= u1, classified: de Casteljau's cuts; a line curve's
  // stretch of its chord, with its inner control points at its thirds. The whole range is the
  // curve itself.
  BezierCurveImpl PartOf(double u0, double u1) const;
  void SubDivide(double t, bool firstPart);
  void SplitAtDistance(double distance, bool asRatio, BezierCurveImpl& first, BezierCurveImpl& second) const;
  // Cuts at increasing parameters in (0, 1), skipping those within the snap width of the one
  // before or of 1 (params is compacted in place); returns the cuts used, writes one piece more.
  int SubDivide(int count, double* params, BezierCurveImpl* pieces) const;
  void DivideHalves(BezierCurveImpl& first, BezierCurveImpl& second) const;
  // Cuts where the curve is farthest from its chord; returns the pieces written.
  int DivideAtMaxOffsets(BezierCurveImpl* pieces, double* params) const;
  double Curvature(double distance, bool asRatio, bool* isZero, const double* tolerance) const;
  // The one inflection of a piece with at most one, NaN when there is none inside.
  double InflectionPointForSimpleCurve() const;
  static double s_InflectionFun(double u, void* curve);
  // All inflection parameters (at most two; room for three).
  int InflectionPoints(double* u) const;

  // ---- length, parameter at a length, area (BezierLength.cpp) ----
  // Negative when u1 < u0; the whole length is cached.
  double Length(double u0, double u1) const;
  static double s_getRombergVals(double u, void* curve);
  double GetLengthRatio(double u) const;
  static double s_GetLengthRatioFun(double u, void* curve);
  // The parameter at a distance (or fraction of the length) along the curve: 0 before the
  // start, 1 beyond the end except on a line curve, whose parameter extends.
  double Parameter(double distance, bool asRatio) const;
  // Fills m_area and m_areaMoment from 200 chords of the curve closed by its chord.
  void AreaAndCentroid() const;

  // ---- densification places (BezierDensePlaces.cpp) ----
  // The deviation a deviation-bound densification retries with when count lines do not hold the
  // curve within the one asked for; 0 or NaN gives up (equal division).
  using DenseFallback = double (*)(const BezierCurveImpl& curve, LONG count, void* context);
  // The places of at most `most` lines (most >= 1), ends exactly the curve's: with maxDeviation
  // 0, `most` lines of equal length; else the places the generalization of the curve keeps
  // within maxDeviation, retried with fallback's deviation, doubled, when that needs more than
  // `most` lines; with byAngle, lines along which the tangent turns by at most maxDeviation
  // (wider when that asks for more). A point curve gives one line of no length. Under the
  // tolerance in force; throws std::bad_alloc.
  void DensifyPlaces(LONG most, double maxDeviation, bool byAngle, DenseFallback fallback, void* context,
                     std::vector<DensePlace>& places) const;
  // The n + 1 points of n lines of equal length (n >= 1), the same points DensifyPlaces gives
  // with maxDeviation 0, into points (room for n + 1). Throws std::bad_alloc.
  void EqualLengthPoints(LONG n, WKSPoint* points) const;
  // The same as the ends of the n lines, in pairs (from, to), into ends (room for 2 n): each
  // inner point twice, as consecutive lines share it.
  void EqualLengthEnds(LONG n, WKSPoint* ends) const;

  // ---- points along the curve, nearest points, relation (BezierQueries.cpp) ----
  // Extension bits: 1 / 4 continue before the from / after the to end along the tangent, 2 / 8
  // by the curve itself (which stops at the ends: only a line curve extends).
  WKSPoint QueryPoint(ULONG extension, double distance, bool asRatio) const;
  void QueryTangent(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from,
                    WKSPoint* to) const;
  // The normal turns the tangent clockwise: it points to the right of the direction of travel.
  void QueryNormal(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from,
                   WKSPoint* to) const;
  // The parameter of the point nearest to (farthest from) the point when its distance is below
  // (above) the threshold, else -1. distance (may be null) receives the distance found.
  double FindMinMaxDistanceU(const WKSPoint& point, bool nearest, double threshold, double* distance) const;
  // The nearest point, with the tangent rays of extension bits 1 and 4. Returns the position:
  // u on the curve (the length fraction on a line curve), -e / L before the start, 1 + e / L
  // after the end. Every output may be null.
  double QueryPointAndDistance(ULONG extension, const WKSPoint& point, bool asRatio, WKSPoint* nearest,
                               double* squaredDistance, double* along, bool* rightSide) const;
  // Relation bits of the planar kernel (RelationOnLine ... RelationDegenerate) for the curve.
  ULONG FindRelation(const WKSPoint& point, RelationQueryEnum query) const;
  // The distance with the metric given; where (may be null) receives the location code.
  double Distance(const WKSPoint& point, ULONG extension, LONG metric, LONG* where) const;
  // Conservative: true only when the two curves are at least the distance apart.
  bool DistanceIsGreater(const BezierCurveImpl& other, double distance) const;
  // True when the curve departs from the segment a-b by more than the distance somewhere.
  bool FarApart(const WKSPoint& a, const WKSPoint& b, double distance) const;

  // ---- intersections with lines, arcs and curves (BezierIntersections.cpp) ----
  // Extension bits of the curve: 1 / 4 continue along its tangent before the from / after the
  // to end (2 and 8 are ignored); of a line: 1 or 2 before a, 4 or 8 beyond b. This curve's
  // parameters are length ratios, or curve parameters u with asCurveParameter; a point on a
  // tangent ray is at -d / L before the from end and 1 + d / L beyond the to end (d the
  // distance from that end, L the length). Every output array may be null; the caller reads
  // the first IntersectCount(result) entries. Coordinates that are not numbers meet nothing.
  //
  // Where the curve meets the segment a-b, by the real roots of one cubic: at most one touching
  // point (flagged, first) and the crossings, snapped to the ends, repeats dropped. A line
  // shorter than the tolerance counts as its midpoint (line parameter 0.5); a line curve
  // answers as the line kernel does, overlap and collinear bits included. Each given array
  // needs c_LineIntersectionRoom entries.
  static constexpr int c_LineIntersectionRoom = 5;
  IntersectResult Intersection(ULONG extension, const WKSPoint& a, const WKSPoint& b, ULONG lineExtension,
                               WKSPoint* points, double* curveParams, double* lineParams,
                               bool asCurveParameter) const;
  // Moves each of the first IntersectCount(result) points that lies within the tolerance of an
  // end of either geometry onto that end (onto the midpoint of two such ends) and sets that
  // geometry's parameter (the array may be null) to exactly 0 or 1.
  static void s_SnapToEndpoint(WKSPoint from1, WKSPoint to1, double* params1, WKSPoint from2, WKSPoint to2,
                               double* params2, WKSPoint* points, IntersectResult result);
  //
  // Thrown by a halving recursion that would record more points than its limit (curves that
  // run within the tolerance of each other without overlapping); nothing is written past the
  // limit. The one exception of the value class: the operations below that reach a recursion
  // let it pass, and their callers catch it.
  struct RecursiveIntersectionException {};
  // The point limits of the recursions against another curve, a circular and an elliptic arc.
  static constexpr LONG c_CurveRecursionLimit = 15;
  static constexpr LONG c_ArcRecursionLimit = 11;
  static constexpr LONG c_EllipticArcRecursionLimit = 10;
  // Test hook, process-wide: caps every recursion's point limit at this many (a negative value
  // lifts the cap) and answers the cap it replaces. Library code never calls it.
  static LONG s_SetRecursionPointLimitForTests(LONG limit);
  // Room of each given output array of the curve and arc intersections: what the count field
  // holds (without extensions the recursion limits bound the count).
  static constexpr int c_CurveIntersectionRoom = 31;
  // Two curves. A point curve meets the other where it passes within the tolerance. The whole
  // curves overlapping: bits 26 and 27, no points. Otherwise the crossings, found near this
  // curve's from point under the finer of the curves' LocalTolerance and the tolerance in force
  // (put in force for the recursion only, restored on every exit), brought onto both curves by
  // Newton steps, snapped to the ends, repeats dropped, flagged where the unit tangents agree;
  // then the tangent rays. asCurveParameter governs both curves' parameters.
  IntersectResult Intersection(ULONG extension, const BezierCurveImpl& other, ULONG otherExtension,
                               WKSPoint* points, double* params, double* otherParams,
                               bool asCurveParameter) const;
  // Curve and circular arc (kernel/ArcImpl.h). Arc parameters are length ratios along the arc;
  // arc extension 2 or 8 runs the search along its whole circle, 1 and 4 add its tangent rays.
  // An arc flagged as a line answers as the segment, one flagged as a point as that point.
  // Without a positive tolerance in force the search runs under the curve's LocalTolerance
  // (put in force for the search only, restored on every exit), so that it ends.
  IntersectResult Intersection(ULONG extension, const class ArcImpl& arc, ULONG arcExtension,
                               WKSPoint* points, double* params, double* arcParams,
                               bool asCurveParameter) const;
  // Curve and elliptic arc (kernel/EllipticArcImpl.h), in the same terms. A point curve meets
  // the arc (with all its extensions) where it lies within the tolerance of it, a point arc the
  // curve likewise; a line or flat arc is searched as any other. A point is flagged where a
  // chord touched the arc (not a line arc) or the unit tangents agree, never where the ends of
  // both meet. Without a positive tolerance in force the search runs under 1e-7 of the
  // geometric mean of the control polygon and the major axis (put in force for the search only,
  // restored on every exit), so that it ends.
  IntersectResult Intersection(ULONG extension, const EllipticArcImpl& arc, ULONG arcExtension, WKSPoint* points,
                               double* params, double* arcParams, bool asCurveParameter) const;
  // The halving recursions: add the crossings of this piece (u0 ... u1 of its whole curve)
  // with the other piece (w0 ... w1 of its own) or the arc to result, at the index of its count
  // and counting it up; parameters are curve parameters and arc length ratios. Each array needs
  // room for maximum entries: the point that would be one more throws
  // RecursiveIntersectionException unwritten. A piece at RecursionDepthLimit() counts as
  // straight. The arc forms halve this value in place (callers pass a copy) and record a
  // crossing at the joint of two pieces, which both find as the same point, once, and the
  // touches of a stretch along which the curve stays within the tolerance of the arc as one, at
  // the place (found or a piece end) that comes nearest the arc.
  void RecursiveIntersection(double u0, double u1, const BezierCurveImpl& other, double w0, double w1,
                             IntersectResult& result, WKSPoint* points, double* params, double* otherParams,
                             LONG maximum, int depth = 0) const;
  void RecursiveIntersection(double u0, double u1, class ArcImpl& arc, IntersectResult& result, WKSPoint* points,
                             double* params, double* arcParams, LONG maximum, int depth = 0);
  void RecursiveIntersection(double u0, double u1, const EllipticArcImpl& arc, IntersectResult& result,
                             WKSPoint* points, double* params, double* arcParams, LONG maximum, int depth = 0);
  // Appends one point found by a recursion, or throws at the limit.
  static void Record(IntersectResult& result, WKSPoint* points, double* params, double* otherParams,
                     LONG maximum, const WKSPoint& p, double u, double w, bool touching);

  // ---- overlap of two curves (BezierOverlap.cpp) ----
  // The cutting and halving recursions of the overlap and intersection kernels go at most this
  // deep: a piece at the limit counts as straight (is compared as it stands), so that they end
  // without a positive tolerance and on coordinates that are not numbers.
  static constexpr int c_RecursionDepthLimit = 60;
  // The depth limit in force: c_RecursionDepthLimit unless a test lowered it.
  static int RecursionDepthLimit();
  // Test hook, process-wide: puts a lower depth limit in force (a value outside 0 ... 60 puts
  // the default back) and answers the one it replaces. Library code never calls it.
  static int s_SetRecursionDepthLimitForTests(int depth);
  // True when the two curves run along one stretch within the tolerance: the same curve, the
  // same reversed, or a common piece. Decided on control points (EqualControlPoints) after
  // cutting curves that close or loop into pieces that do not. A point curve shares no
  // stretch. depth counts the cuts made so far: at RecursionDepthLimit() the pieces are
  // compared as they stand.
  bool Overlap(const BezierCurveImpl& other, int depth = 0) const;
  // The same for two curves of which neither is closed nor self-intersecting.
  bool OverlapNotClosed(const BezierCurveImpl& other) const;

  // ---- disjointness, distances and envelope intersection (BezierDistances.cpp) ----
  // One crossing of EnvelopeIntersection: the point, the unnormalized tangent there, its length
  // ratio along the curve and position along the envelope's boundary, and the envelope corner
  // it was found at (0 ... 3, still to be decided) or -1 (an event to report).
  struct Intersect {
    WKSPoint point;
    WKSPoint tangent;
    double alongCurve;
    double alongBoundary;
    LONG corner;
    // qsort order by alongBoundary; a NaN position ties with everything.
    static int CompIntersect(const void* a, const void* b);
  };
  // Halving recursions stop here: a piece this deep counts as straight (a cubic's deviation
  // from its chord falls by about four per halving, so no decided case gets near it).
  static constexpr int c_MaxHalvingDepth = 60;
  // True when the curve and the envelope share no point.
  bool Disjoint(const WKSEnvelope& envelope) const;
  // Halves this value in place; corners are the envelope's four (QueryCorners).
  bool RecursiveDisjoint(const WKSEnvelope& envelope, const WKSPoint* corners, int depth = 0);
  // 0 the curve and the arc do not meet, 1 they meet, 2 undecided.
  int ArcIntersectionTest(ArcImpl& arc) const;
  // Halves this value in place until ArcIntersectionTest decides.
  bool RecursiveIntersects(ArcImpl& arc, int depth = 0);
  // Extension bits as for Intersection. Whether the curve meets the segment a-b.
  bool Intersects(ULONG extension, const WKSPoint& a, const WKSPoint& b, ULONG lineExtension) const;
  // Whether the curve lies in the envelope or meets one of its sides.
  bool Intersects(ULONG extension, const WKSEnvelope& envelope) const;
  // Shortest Euclidean distances to the segment a-b (to its midpoint when it is no longer than
  // the tolerance) and to the envelope's area; 0 where they meet.
  double Distance(const WKSPoint& a, const WKSPoint& b) const;
  double Distance(const WKSEnvelope& envelope) const;
  // Where the curve crosses the envelope's boundary: the length ratios along the curve and the
  // positions along the boundary (Envelope2D::BoundaryDistance) of the events, sorted by the
  // latter. A curve entering and leaving gives two; a touch from inside two at one place, from
  // outside none; an end on a side counts when the curve goes on inside from it; a corner counts
  // once, when the curve passes through it diagonally. relation (may be null) receives the
  // relation bits of the curve's extent to the envelope shrunk by half the tolerance. A line
  // curve answers Vector2D::EnvelopeIntersection, which alone reads option and flag. Each given
  // array needs c_EnvelopeCrossingRoom entries.
  // 0 the curves do not meet, 1 they meet, 2 undecided.
  int BezierIntersectionTest(const BezierCurveImpl& other) const;
  bool RecursiveIntersects(const BezierCurveImpl& other, int depth = 0) const;
  // The curves meet, or a tangent ray of an extended end (bits 1 and 4) meets the other.
  bool Intersects(ULONG extension, const BezierCurveImpl& other, ULONG otherExtension) const;
  // The shortest distance between the curves: 0 where they meet within the tolerance. Pairs of
  // pieces are pruned, and pieces taken as straight, within a margin of 100 times the tolerance
  // (a floor relative to the curves' size without one), so the answer is within that margin.
  double Distance(const BezierCurveImpl& other) const;
  // Lowers *best to the distances found between pieces of the two curves.
  void RecursiveDistance(const BezierCurveImpl& other, double* best, double margin, int depth = 0) const;
  // The curve meets the arc (its whole circle with arc extension 2 or 8), or a tangent ray of an
  // extended end of either (bits 1 and 4) meets the other.
  bool Intersects(ULONG extension, ArcImpl& arc, ULONG arcExtension) const;
  // Shortest distance to the arc: 0 where they meet; an arc flagged as a point or a line is
  // measured as its center or its chord.
  double Distance(ArcImpl& arc) const;
  static constexpr int c_EnvelopeCrossingRoom = 12;
  LONG EnvelopeIntersection(const WKSEnvelope& envelope, short option, double* alongCurve, double* alongBoundary,
                            LONG* relation, bool flag) const;

  // ---- sub-curves without inflections or self-crossings, tangents through a point,
  //      y-monotone splitting and ordering (BezierMonotone.cpp) ----
  // Piece arrays hold three pieces and four boundary parameters (params[0] = 0, params[n] = 1)
  // unless said otherwise.
  // Pieces free of inflections, at most three. A loop or cusp cuts where the curve is
  // farthest from its chord.
  int InflectionFreeSubCurves(BezierCurveImpl* pieces, double* params) const;
  // The points of the curve whose tangent line passes through the point, with their
  // parameters; duplicates within the tolerance removed. Room for six.
  LONG ConstructTangent(const WKSPoint& point, WKSPoint* points, double* params) const;
  // The same on a piece without inflections: 0 to 2 (1 for a point on the curve).
  LONG ConstructTangentsForNiceCurve(const WKSPoint& point, WKSPoint* points, double* params) const;
  // context: a TangentThroughPoint.
  static double s_ConstructTangentFun(double u, void* context);
  struct TangentThroughPoint {
    const BezierCurveImpl* curve;
    WKSPoint point;
  };
  // Pieces toward increasing x (reversed[i] when piece i was turned), at most three.
  int SplitYMonotonicSimple(BezierCurveImpl* pieces, bool* reversed) const;
  // The side of the point: 1 right, -1 left, 0 on the curve exactly. distance receives the
  // distance to an interior nearest point, DBL_MAX when the nearest point is an end.
  int ProjectToInnerYMonotonic(const WKSPoint& point, double* distance, double* u) const;
  // The signed turn of the tangent from start to end; low and high (may be null) the range of
  // tangent angles it sweeps.
  double SimpleAngleRange(double* low, double* high) const;
  // Two inflection-free y-monotone pieces from a common start: 1 when this one lies above
  // (the other on its right) just after it, -1 below, 0 when no order can be told.
  int CompareSimpleYMonotonicSegments(const BezierCurveImpl& other) const;
  static int CompareSimpleYMonotonicSegments1(const BezierCurveImpl& a, const BezierCurveImpl& b,
                                              const WKSPoint& pa, const WKSPoint& pb, double cosine);
  // The cosine between pa - pb and the direction at the angle, pa and pb the points where a
  // and b run in that direction; 2 when undefined.
  static double InnerProductSimpleYMonotonic(const BezierCurveImpl& a, const BezierCurveImpl& b, double angle,
                                             WKSPoint& pa, WKSPoint& pb);
  // Cuts both to their common stretch; false when they have none.
  static bool TrimSimpleYMonotonicSegments(BezierCurveImpl& a, BezierCurveImpl& b);
  // A curve that crosses itself cut where it does into pieces that do not, at most three (the
  // loop among them closed, its ends exactly at the crossing); 0 for a curve that does not
  // cross itself. flag is neither read nor written; params may be null.
  int SimpleSubCurves(BezierCurveImpl* pieces, bool* flag, double* params) const;
  // y-monotone pieces of any curve (room for c_YMonotonicRoom), with the reversed flags and
  // each piece's source (-1 the whole curve); simpleParts receives the simple sub-curves.
  static constexpr int c_YMonotonicRoom = 5;
  int SplitYMonotonic(BezierCurveImpl* pieces, bool* reversed, int* sourceIndex, BezierCurveImpl* simpleParts) const;
  // Two y-monotone curves from a common start: 1 when this one lies above the other just after
  // it, -1 below, 0 when they overlap or no order can be told. noOrder (may be null) is set when
  // a stretch before a crossing could not be ordered. Crossings are searched by the halving
  // intersection, whose RecursiveIntersectionException passes.
  int CompareYMonotonicSegments(const BezierCurveImpl& other, bool* noOrder) const;
  // The same at a depth of nested stretches: at RecursionDepthLimit() a stretch is ordered by
  // its ends and its inflection-free pieces only.
  int CompareYMonotonicSegments(const BezierCurveImpl& other, bool& noOrder, int depth) const;
  // The comparison of two stretches that share their start, by their ends or, where an end
  // lies on the other curve, by their inflection-free pieces.
  static int CompareByEnds(const BezierCurveImpl& a, const BezierCurveImpl& b);
  // The order against the segment a-b from a common start, as the comparison of two pieces
  // tells it; noOrder (may be null) is set where the curve runs on the segment for a stretch.
  int CompareYMonotonicSegments(WKSPoint a, WKSPoint b, bool* noOrder) const;

  // ---- what a sweep reads of a curve (BezierSweepValues.cpp) ----
  // The Y where the vertical line through the point meets the curve: an end's Y when the X
  // lies within the tolerance of that end's, else the first crossing's; +inf where there is
  // none. For y-monotone pieces, whose X range holds the point.
  double GetYAtX(const WKSPoint& point) const;
  // Signed curvature at a distance (or ratio) along the curve, positive turning left; 0 where
  // the curve is flat within the tolerance in force scaled by the control polygon (exactly 0
  // without a tolerance), NaN where it has no direction.
  double QueryCurvature(double distance, bool asRatio) const;

  // ---- fitting runs of points (BezierFitting.cpp) ----
  // Fits a chain of pieces to points[0 .. count - 1], none farther than maxDeviation from the
  // points it covers, into curves[0 ..] (room for maxCurves); consecutive pieces share their
  // joint and its tangent direction. Points within the XY tolerance of the one kept before them
  // are dropped and the array is compacted in place; the last point replaces its kept
  // predecessors within the tolerance, so the chain ends exactly there. closed holds only when
  // the first and last points are exactly equal: they then share one tangent. Returns the
  // pieces; 0 when fewer than two points remain, a coordinate is not finite, a tangent
  // degenerates, or maxCurves pieces do not reach the end (those pieces stay written). A NaN
  // or negative maxDeviation admits only two-point and straight pieces. Parameters and tangents
  // of up to c_FitLocalPoints points live on the stack; a longer run takes them from the heap
  // for the call, and answers 0 with its points untouched when none can be had.
  static constexpr LONG c_FitLocalPoints = 100;
  static LONG ConstructApproximation(LONG count, WKSPoint* points, double maxDeviation, bool closed, LONG maxCurves,
                                     BezierCurveImpl* curves);
  // The velocity at every point with respect to params (a vector, not a unit vector): each
  // point blends the velocities of its two chords, the shorter span weighing more; a closed
  // run (params ending at count - 1) blends across its shared end point. False when a blended
  // tangent is not longer than the tolerance or not finite.
  static bool ConstructApproximationTangents(LONG count, const WKSPoint* points, const double* params, bool closed,
                                             WKSPoint* tangents);
  // Makes this value the fit of points[start .. end] that leaves and reaches its ends along
  // their tangents (count: the arrays' length); true when the fit is acceptable. Two points
  // and straight runs are acceptable unless their ends lie within the tolerance (the
  // classification would join them); false without a change for indices out of order.
  bool ConstructApproximationSegment(LONG start, LONG end, LONG count, const WKSPoint* points, const double* params,
                                     const WKSPoint* tangents, double maxDeviation);

 private:
  // The thread's XY tolerance, 0 when none is in force (NaN counts as none).
  static double XYTolerance() {
    const double tol = Vector2D::ToleranceInForce(0);
    return std::isnan(tol) ? 0 : tol;
  }
  // UOfDirection with the snap width given.
  LONG UOfDirectionSnap(ULONG extension, const WKSPoint& direction, double* u, bool includeEnds, double snap) const;
  // The tolerance over the control polygon: the parameter width that snaps; 0 without a
  // tolerance in force or for a polygon of length 0.
  double ParameterSnap() const;
  // Overlap with the cuts counted over the whole search, not per branch: pieces that keep
  // reporting a loop (coordinates whose products overflow) would otherwise double the work at
  // every cut.
  bool OverlapCounted(const BezierCurveImpl& other, int& cuts) const;
};

}  // namespace KOVA
