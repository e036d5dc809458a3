// The raw offset of one path or ring at a signed distance (positive to the right of travel),
// built pair by pair on values: each pair of consecutive segments emits the offset of the first
// up to the corner, the join there and where the offset of the second starts. Lines are offset
// to parallel lines, full circles and circular arcs to concentric circles and arcs (radius r + d
// counter-clockwise, r - d clockwise); every other curve is densified into lines by its value
// class first. Joins on the outer side of a corner are mitres, bevelled or rounded past the
// limit distance; on the inner side the two offset pieces are trimmed where they cross. An arc
// whose offset reaches its center collapses: the first attempt at a part passes over it, the
// retry of a part that found no start joins its neighbours by connecting pieces through the
// apex at the distance from both of its ends. Loops the raw offset makes are left to the loop
// removal above.
//
// No COM: the source comes in as segment values with their ends' attributes, the offset goes out
// as records (lines and circular arcs). Every emitted point is finite: a piece that would carry a
// coordinate that is not is never written.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/polycurves/core/CoreTypes.h"
#include "kernel/SegmentValue.h"
#include "obcore/wks.h"

namespace KOVA {

// One segment of a source part as the offset reads it: a line or a circular arc (any other
// curve arrives densified), its ends' attributes, and the curve it was densified from (-1: none),
// so that consecutive pieces of one curve are paired as such.
struct OffsetSegment {
  SegmentValue value;  // Ends or ArcImpl only
  PolyCore::EndAttributes attributes[2];
  int32_t curve = -1;
};

// One emitted piece: a line or a circular arc with its ends' attributes.
struct OffsetPiece {
  SegmentValue value;
  PolyCore::EndAttributes attributes[2];
};

// The joins the driver asks for: mitres bevelled past the limit, or rounded past it.
enum class OffsetJoin : int32_t { Bevel = 4, Round = 8 };

class OffsetCurve {
 public:
  // carryAttributes: the source is aware of and defines Z, M or IDs, so every offset piece keeps
  // its segment's values (collinear pieces are then not merged).
  OffsetCurve(double distance, double tolerance, OffsetJoin join, double limitDistance, bool carryAttributes);

  // The raw offset of one part into Pieces() (emptied first). False for a part without
  // segments, for a closed part at which no start is found and for a circle whose offset radius
  // is 0; true otherwise, also when nothing is emitted (an open part of short segments only).
  // The search for a closed part's start is bounded by the segment count.
  bool ConstructOffsetPath(const std::vector<OffsetSegment>& part, bool closed);
  std::vector<OffsetPiece>& Pieces() noexcept { return m_pieces; }

  // The driver's retry of a part after a failure: cleared for the second attempt.
  bool firstAttempt = true;

  // ---- the pair and join operations, public for their own tests ----
  // The line-line pair: seg1's offset up to the corner, the join, and NextPoint().
  void ConstructOffsetLiLi(const OffsetSegment& seg1, const OffsetSegment& seg2, bool densifiedPieces);
  // The bevel points where the mitre X at mitre length L from the vertex V is cut at the limit.
  void EstimateBevelPoints(const WKSPoint& V, const WKSPoint& X, WKSPoint& b1, WKSPoint& b2) const;
  // The radius of a rounded join whose middle lies at the limit from the vertex.
  double EstimateFilletRadius() const;
  // The pairs with a circular arc: false only where the arc collapses on the first attempt
  // (the arc of ArcLi, the arc of LiArc, the second of ArcArc), nothing then emitted and
  // NextPoint() left as it was.
  bool ConstructOffsetArcLi(const OffsetSegment& seg1, const OffsetSegment& seg2);
  bool ConstructOffsetLiArc(const OffsetSegment& seg1, const OffsetSegment& seg2);
  bool ConstructOffsetArcArc(const OffsetSegment& seg1, const OffsetSegment& seg2);
  // The bevels past the limit of the pairs with an arc, given the offset arcs (the first tied
  // to the current point), the vertex V and the mitre X: where an offset circle misses the
  // bevel line, the bevel ends at its bevel point.
  void ConstructBevelledArcLi(const ArcImpl& a, const WKSPoint& V, const WKSPoint& X, const OffsetSegment& seg1,
                              const OffsetSegment& seg2);
  void ConstructBevelledLiArc(const WKSPoint& V, const WKSPoint& X, const ArcImpl& a, const OffsetSegment& seg1,
                              const OffsetSegment& seg2);
  void ConstructBevelledArcArc(const ArcImpl& a1, const ArcImpl& a2, const WKSPoint& V, const WKSPoint& X,
                               const OffsetSegment& seg1, const OffsetSegment& seg2);
  // The point at the distance from both ends of a collapsed arc, on the offset side of its chord
  // (the chord's midpoint where the half chord exceeds the distance).
  WKSPoint CollapsedApex(const ArcImpl& source) const;

  WKSPoint currentPoint;
  WKSPoint nextPoint;
  double mitreLength = 0;
  bool findingClosedStart = false;
  // Set by the first closed part whose walk wraps to its start; kept for the later parts of one
  // offset object's life, as their straight-on pieces are then emitted one per segment.
  bool closingPair = false;

 private:
  void EmitLine(const WKSPoint& from, const WKSPoint& to, const PolyCore::EndAttributes a[2]);
  void EmitArc(const ArcImpl& arc, const PolyCore::EndAttributes a[2]);
  // The bridge attributes of a piece between two segments: seg1's end, seg2's start.
  void Bevel(const OffsetSegment& seg1, const OffsetSegment& seg2, PolyCore::EndAttributes out[2]) const;
  WKSPoint OffsetVector(const Ends& line) const;

  void ConstructBevelledLiLi(const WKSPoint& V, const WKSPoint& X, const OffsetSegment& seg1,
                             const OffsetSegment& seg2);
  void ConstructRoundedLiLi(const WKSPoint& P, const WKSPoint& Q1, const WKSPoint& Q2, const WKSPoint& R2,
                            const WKSPoint& V, const OffsetSegment& seg1, const OffsetSegment& seg2);
  // The reversal cap at a vertex where the path turns back on itself.
  void ConstructReversalCap(const WKSPoint& P, const WKSPoint& Q1, const WKSPoint& Q2, const WKSPoint& R2,
                            const OffsetSegment& seg1, const OffsetSegment& seg2);
  void ConstructRoundedArcLi(const ArcImpl& a, const WKSPoint& Q2, const WKSPoint& R2, const WKSPoint& V,
                             const OffsetSegment& seg1, const OffsetSegment& seg2);
  void ConstructRoundedLiArc(const WKSPoint& P, const WKSPoint& Q1, const ArcImpl& a, const WKSPoint& V,
                             const OffsetSegment& seg1, const OffsetSegment& seg2);
  void ConstructRoundedArcArc(const ArcImpl& a1, const ArcImpl& a2, const WKSPoint& V, const OffsetSegment& seg1,
                              const OffsetSegment& seg2);
  // The piece of the circle about `center` from `from` to `to` in the given orientation; none
  // where the two ends are one point.
  void EmitArcPiece(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw,
                    const PolyCore::EndAttributes a[2]);
  // The offset arc's start moved onto the current point (which an empty one takes from it),
  // keeping its tangent at the end.
  void TieStart(ArcImpl& offsetArc);
  // Where the offset of the first segment of an open part starts: empty for a collapsing arc.
  WKSPoint InitialPoint(const OffsetSegment& s) const;
  void ConstructTerminatingOffsetSegment(const OffsetSegment* previous, const OffsetSegment& last);
  bool CreateCircleOffset(const OffsetSegment& circle);
  // The pair operation the two kinds ask for; false as the arc pairs answer it.
  bool Pair(const OffsetSegment& current, const OffsetSegment& next, bool seekingStart);

  double m_distance;
  double m_tolerance;
  OffsetJoin m_join;
  double m_limit;
  bool m_carry;
  std::vector<OffsetPiece> m_pieces;
};

// Whether a segment is longer than the tolerance (a circular arc by its length, a line by its
// Euclidean length).
double g_OffsetSegmentLength(const OffsetSegment& s);

// The radius of a circular arc's offset at distance d: r + d counter-clockwise, r - d clockwise.
double g_OffsetArcRadius(const ArcImpl& arc, double distance);

}  // namespace KOVA
