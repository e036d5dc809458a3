#include "geometry/engine/OffsetCurve.h"

#include <cmath>
#include <limits>

#include "geometry/segments/ConstructArcImpl.h"
#include "kernel/ArcImpl.h"
#include "kernel/Conic.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using PolyCore::EndAttributes;
using WKS::Add;
using WKS::Sub;

constexpr double c_NaN = std::numeric_limits<double>::quiet_NaN();
const WKSPoint c_Empty{c_NaN, c_NaN};
const EndAttributes c_NoValues{c_NaN, c_NaN, 0};

// Extension bits of the line intersections: before the start, beyond the end, both.
constexpr ULONG c_BeforeStart = 1;
constexpr ULONG c_BeyondEnd = 4;
constexpr ULONG c_BothWays = c_BeforeStart | c_BeyondEnd;
// Extension bits of the intersections with arcs: an arc along its circle before its start or
// beyond its end; a line before its first point, beyond its second, both ways.
constexpr ULONG c_ArcBefore = 2;
constexpr ULONG c_ArcBeyond = 8;
constexpr ULONG c_LineBefore = 2;
constexpr ULONG c_LineBeyond = 8;
constexpr ULONG c_LineBoth = 10;
// The circle-line crossings take the line both ways with these bits.
constexpr unsigned long c_ConicLineBoth = 5;

bool IsEmpty(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }
bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5}; }
double Dist(const WKSPoint& a, const WKSPoint& b) { return WKS::Norm(Sub(a, b), 2); }

bool IsLine(const OffsetSegment& s) { return KindOf(s.value) == SegKind::Line; }
const Ends& LineOf(const OffsetSegment& s) { return std::get<Ends>(s.value); }
// A source arc by value, its radius up to date.
ArcImpl ArcOf(const OffsetSegment& s) {
  ArcImpl a = std::get<ArcImpl>(s.value);
  a.UpdateRadius();
  return a;
}

// The index of the point nearest to ref among the first n.
ULONG NearestTo(const WKSPoint* points, ULONG n, const WKSPoint& ref) {
  ULONG best = 0;
  for (ULONG i = 1; i < n; ++i)
    if (Dist(points[i], ref) < Dist(points[best], ref)) best = i;
  return best;
}

// The minor arc about c from one point to another.
ArcImpl MinorArc(const WKSPoint& c, const WKSPoint& from, const WKSPoint& to) {
  return ArcImpl(c, from, to, WKS::Cross(Sub(from, c), Sub(to, c)) > 0, true);
}

// The point of the circle (c, r) in the direction of p.
WKSPoint Toward(const WKSPoint& c, double r, const WKSPoint& p) { return Add(c, WKS::Scale(Sub(p, c), r)); }

// The crossings of a line with an arc or circle; the arrays hold the arc's room.
struct Crossings {
  WKSPoint points[ArcImpl::c_ArcIntersectionRoom];
  double first[ArcImpl::c_ArcIntersectionRoom];
  double second[ArcImpl::c_ArcIntersectionRoom];
  ULONG n = 0;
  // Only finite points count.
  void Keep() {
    ULONG k = 0;
    for (ULONG i = 0; i < n && i < ArcImpl::c_ArcIntersectionRoom; ++i)
      if (Finite(points[i])) {
        points[k] = points[i];
        first[k] = first[i];
        second[k] = second[i];
        ++k;
      }
    n = k;
  }
};

Crossings ArcLine(ArcImpl arc, ULONG arcExt, const WKSPoint& a, const WKSPoint& b, ULONG lineExt) {
  Crossings c;
  c.n = IntersectCount(arc.Intersection(arcExt, a, b, lineExt, c.points, c.first, c.second));
  c.Keep();
  return c;
}

Crossings ArcArc(ArcImpl a1, ULONG ext1, ArcImpl a2, ULONG ext2) {
  Crossings c;
  c.n = IntersectCount(a1.Intersection(ext1, a2, ext2, c.points, c.first, c.second));
  c.Keep();
  return c;
}

// The turn from the first segment into the second, the arcs read by value.
LONG TurnOf(const OffsetSegment& s1, const OffsetSegment& s2) {
  if (IsLine(s1) && IsLine(s2)) return Vector2D::ReturnTurnDirection(LineOf(s1).from, LineOf(s1).to, LineOf(s2).to);
  if (IsLine(s1)) return ArcOf(s2).ReturnTurnDirection(LineOf(s1).from, LineOf(s1).to, false);
  if (IsLine(s2)) return ArcOf(s1).ReturnTurnDirection(LineOf(s2).from, LineOf(s2).to, true);
  ArcImpl other = ArcOf(s2);
  return ArcOf(s1).ReturnTurnDirection(other);
}

// Where the two lines a-b and c-d cross under the extensions; false when they do not or lie on
// one line.
bool Cross(const WKSPoint& a, const WKSPoint& b, ULONG extAB, const WKSPoint& c, const WKSPoint& d, ULONG extCD,
           WKSPoint& at, bool* collinear = nullptr) {
  WKSPoint points[ArcImpl::c_LineIntersectionRoom];
  const IntersectResult r = Vector2D::Intersection(a, b, extAB, c, d, extCD, points, nullptr, nullptr);
  if (collinear) *collinear = (r & c_IntersectCollinear) != 0;
  if ((r & c_IntersectCollinear) || IntersectCount(r) == 0) return false;
  at = points[0];
  return Finite(at);
}

}  // namespace

double g_OffsetSegmentLength(const OffsetSegment& s) {
  if (IsLine(s)) return Dist(LineOf(s).from, LineOf(s).to);
  ArcImpl a = std::get<ArcImpl>(s.value);
  return a.Length();
}

double g_OffsetArcRadius(const ArcImpl& arc, double distance) {
  ArcImpl a = arc;
  a.UpdateRadius();
  return a.IsCCW() ? a.m_radius + distance : a.m_radius - distance;
}

OffsetCurve::OffsetCurve(double distance, double tolerance, OffsetJoin join, double limitDistance,
                         bool carryAttributes)
    : currentPoint(c_Empty),
      nextPoint(c_Empty),
      m_distance(distance),
      m_tolerance(tolerance),
      m_join(join),
      m_limit(limitDistance),
      m_carry(carryAttributes) {
  m_pieces.reserve(16);
}

// ---- emission ----

void OffsetCurve::EmitLine(const WKSPoint& from, const WKSPoint& to, const EndAttributes a[2]) {
  if (!Finite(from) || !Finite(to)) return;
  OffsetPiece p{Ends{from, to}, {c_NoValues, c_NoValues}};
  if (m_carry) {
    p.attributes[0] = a[0];
    p.attributes[1] = a[1];
  }
  m_pieces.push_back(p);
}

void OffsetCurve::EmitArc(const ArcImpl& arc, const EndAttributes a[2]) {
  if (!Finite(arc.m_from) || !Finite(arc.m_to) || !Finite(arc.m_center) || arc.IsEmpty()) return;
  OffsetPiece p{arc, {c_NoValues, c_NoValues}};
  if (m_carry) {
    p.attributes[0] = a[0];
    p.attributes[1] = a[1];
  }
  m_pieces.push_back(p);
}

void OffsetCurve::Bevel(const OffsetSegment& seg1, const OffsetSegment& seg2, EndAttributes out[2]) const {
  out[0] = seg1.attributes[1];
  out[1] = seg2.attributes[0];
}

// The unit normal to the right of the line's direction, at the signed distance.
WKSPoint OffsetCurve::OffsetVector(const Ends& line) const {
  return WKS::Scale(WKS::Perp(Sub(line.to, line.from), true), m_distance);
}

// ---- the line-line pair ----

void OffsetCurve::ConstructOffsetLiLi(const OffsetSegment& seg1, const OffsetSegment& seg2, bool densifiedPieces) {
  const Ends& a = LineOf(seg1);
  const Ends& b = LineOf(seg2);
  const WKSPoint o1 = OffsetVector(a), o2 = OffsetVector(b);
  if (IsEmpty(currentPoint)) currentPoint = Add(a.from, o1);
  const WKSPoint P = currentPoint;
  const double absD = std::fabs(m_distance);

  // The source vertex: the shared end, else where the two lines continued meet near both ends.
  WKSPoint V = a.to;
  bool gap = false;
  if (!Same(a.to, b.from)) {
    WKSPoint points[ArcImpl::c_LineIntersectionRoom];
    const IntersectResult r =
        Vector2D::Intersection(a.from, a.to, c_BeyondEnd, b.from, b.to, c_BeforeStart, points, nullptr, nullptr);
    if ((r & c_IntersectOverlap) && (r & c_IntersectCollinear)) {
      V = Mid(a.to, b.from);
    } else if (IntersectCount(r) == 0 || (r & c_IntersectCollinear) ||
               (Dist(points[0], a.to) > absD && Dist(points[0], b.from) > absD)) {
      gap = true;
    } else {
      V = points[0];
    }
  }
  if (gap) {
    const WKSPoint q1 = Add(a.to, o1), q2 = Add(b.from, o2);
    EmitLine(P, q1, seg1.attributes);
    EmitLine(q1, q2, seg1.attributes);
    nextPoint = q2;
    return;
  }

  const WKSPoint Q1 = Add(V, o1), Q2 = Add(V, o2), R2 = Add(b.to, o2);
  WKSPoint M;
  if (!Cross(P, Q1, c_BothWays, Q2, R2, c_BothWays, M)) M = Mid(Q1, Q2);
  LONG T = Vector2D::ReturnTurnDirection(P, M, R2);
  const LONG sourceTurn = Vector2D::ReturnTurnDirection(a.from, V, b.to);
  // The offset pieces alone turning back is a straight continuation; the source turning back
  // is a reversal whatever its offset pieces do (there is no mitre at a 180 degree corner).
  if (sourceTurn == TurnBack)
    T = TurnBack;
  else if (T == TurnBack)
    T = TurnStraight;

  if (T & TurnStraight) {
    if (m_carry || findingClosedStart || closingPair) {
      EmitLine(P, Q1, seg1.attributes);
      nextPoint = Q1;
    } else {
      nextPoint = P;  // collinear offset pieces merge into one line
    }
    return;
  }
  if (T & TurnBack) {
    ConstructReversalCap(P, Q1, Q2, R2, seg1, seg2);
    return;
  }
  const bool right = (T & TurnRight) != 0;
  if ((m_distance < 0) == !right) {
    // Inner side: trim the two offset pieces where they cross.
    WKSPoint X;
    if (Cross(P, Q1, 0, Q2, R2, 0, X)) {
      EmitLine(P, X, seg1.attributes);
      nextPoint = X;
    } else if (!densifiedPieces) {
      EmitLine(P, Q1, seg1.attributes);
      EmitLine(Q1, Q2, seg1.attributes);
      nextPoint = Q2;
    } else {
      EmitLine(P, Q2, seg1.attributes);
      nextPoint = Q2;
    }
    return;
  }
  // Outer side: the mitre, or the join past the limit.
  const double theta = Vector2D::Angle(a.from, V, b.to);
  const double L = std::fabs(m_distance / std::sin(theta * 0.5));
  mitreLength = L;
  const WKSPoint X = Vector2D::ConstructAngleBisector(a.from, V, b.to, std::copysign(L, m_distance), false);
  if (!std::isfinite(L) || !Finite(X)) {
    // A corner without a bisector (a vanishing segment): the pieces joined by a bevel.
    EndAttributes bevel[2];
    Bevel(seg1, seg2, bevel);
    EmitLine(P, Q1, seg1.attributes);
    EmitLine(Q1, Q2, bevel);
    nextPoint = Q2;
    return;
  }
  if (L <= m_tolerance + m_limit) {
    EmitLine(P, X, seg1.attributes);
    nextPoint = X;
  } else if (m_join == OffsetJoin::Bevel) {
    ConstructBevelledLiLi(V, X, seg1, seg2);
  } else {
    ConstructRoundedLiLi(P, Q1, Q2, R2, V, seg1, seg2);
  }
}

void OffsetCurve::ConstructReversalCap(const WKSPoint& P, const WKSPoint& Q1, const WKSPoint& Q2,
                                       const WKSPoint& R2, const OffsetSegment& seg1, const OffsetSegment& seg2) {
  const double reach = m_join == OffsetJoin::Bevel ? m_limit : m_limit - std::fabs(m_distance);
  const WKSPoint Q1x = Add(Q1, WKS::Scale(Sub(Q1, P), reach));
  const WKSPoint Q2x = Add(Q2, WKS::Scale(Sub(Q2, R2), reach));
  EmitLine(P, Q1x, seg1.attributes);
  if (m_join == OffsetJoin::Bevel) {
    EmitLine(Q1x, Q2x, seg1.attributes);
  } else {
    EndAttributes bevel[2];
    Bevel(seg1, seg2, bevel);
    EmitArc(ArcImpl(Mid(Q1x, Q2x), Q1x, Q2x, m_distance > 0, true), bevel);
  }
  nextPoint = Q2x;
}

// ---- joins ----

void OffsetCurve::EstimateBevelPoints(const WKSPoint& V, const WKSPoint& X, WKSPoint& b1, WKSPoint& b2) const {
  const WKSPoint u = Sub(X, V);
  const WKSPoint p = Add(V, WKS::Scale(u, m_limit));
  const double L = mitreLength;
  const double t = std::fabs(m_distance) * (L - m_limit) / std::sqrt(L * L - m_distance * m_distance);
  const WKSPoint w = WKS::Scale(WKS::Perp(u, m_distance > 0), t);
  b1 = Add(p, w);
  b2 = Sub(p, w);
}

double OffsetCurve::EstimateFilletRadius() const {
  const double absD = std::fabs(m_distance);
  const double L = mitreLength;
  if (absD >= L) return absD;
  return absD * (L - m_limit) / (L - absD);
}

void OffsetCurve::ConstructBevelledLiLi(const WKSPoint& V, const WKSPoint& X, const OffsetSegment& seg1,
                                        const OffsetSegment& seg2) {
  WKSPoint b1, b2;
  EstimateBevelPoints(V, X, b1, b2);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  EmitLine(currentPoint, b1, seg1.attributes);
  EmitLine(b1, b2, bevel);
  nextPoint = b2;
}

void OffsetCurve::ConstructRoundedLiLi(const WKSPoint& P, const WKSPoint& Q1, const WKSPoint& Q2, const WKSPoint& R2,
                                       const WKSPoint& V, const OffsetSegment& seg1, const OffsetSegment& seg2) {
  ArcImpl fillet;
  if (std::fabs(m_distance) == m_limit) {
    // The ordinary round join: the minor arc about the vertex.
    const bool ccw = WKS::Cross(Sub(Q1, V), Sub(Q2, V)) > 0;
    fillet = ArcImpl(V, Q1, Q2, ccw, true);
  } else {
    WKSPoint hint = V;
    if (!g_FilletRadiusLines(fillet, Ends{P, Q1}, Ends{Q2, R2}, hint, EstimateFilletRadius()) ||
        !Finite(fillet.m_from) || !Finite(fillet.m_to)) {
      nextPoint = currentPoint;
      return;
    }
  }
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  EmitLine(currentPoint, fillet.m_from, seg1.attributes);
  EmitArc(fillet, bevel);
  nextPoint = fillet.m_to;
}


// ---- the pairs with circular arcs ----

void OffsetCurve::EmitArcPiece(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw,
                               const EndAttributes a[2]) {
  if (Same(from, to)) return;
  EmitArc(ArcImpl(center, from, to, ccw, true), a);
}

void OffsetCurve::TieStart(ArcImpl& offsetArc) {
  if (IsEmpty(currentPoint))
    currentPoint = offsetArc.m_from;
  else if (!Same(offsetArc.m_from, currentPoint))
    offsetArc.UpdateCenterKeepTangent(currentPoint, true);
  offsetArc.UpdateRadius();
}

WKSPoint OffsetCurve::CollapsedApex(const ArcImpl& source) const {
  const WKSPoint chord = Sub(source.m_to, source.m_from);
  const double c = WKS::Norm(chord, 2);
  const WKSPoint mid = Mid(source.m_from, source.m_to);
  // Within the tolerance of a collapse the half chord may exceed |d|: the apex is then on it.
  const double h2 = m_distance * m_distance - 0.25 * c * c;
  if (!(h2 > 0) || !(c > 0)) return mid;
  return Add(mid, WKS::Scale(WKS::Perp(chord, m_distance > 0), std::sqrt(h2)));
}

namespace {

// Which side of a corner is the outer one, where the offset pieces part: for a reversal that of
// the arc whose orientation decides it.
bool OuterSide(LONG turn, double d, bool ccwOfReversal) {
  if (turn & TurnBack) return (d < 0) == ccwOfReversal;
  return ((turn & TurnRight) == 0) != (d < 0);
}

}  // namespace

bool OffsetCurve::ConstructOffsetArcLi(const OffsetSegment& seg1, const OffsetSegment& seg2) {
  ArcImpl a = ArcOf(seg1);
  const bool ccw = a.IsCCW();
  const Ends& b = LineOf(seg2);
  const double r = g_OffsetArcRadius(a, m_distance);
  const WKSPoint o2 = OffsetVector(b);
  const WKSPoint Q2 = Add(b.from, o2), R2 = Add(b.to, o2);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  if (!(r > m_tolerance)) {
    if (firstAttempt) return false;
    // The collapsed arc's place: a connecting line to where the line's offset starts.
    if (!IsEmpty(currentPoint)) EmitLine(currentPoint, Q2, bevel);
    nextPoint = Q2;
    return true;
  }
  const LONG T = a.ReturnTurnDirection(b.from, b.to, true);
  a.put_Radius(r);
  TieStart(a);
  if ((T & TurnStraight) && !(T & TurnBack)) {
    // Along a common tangent the arc's offset ends where the line's starts.
    EmitArc(a, seg1.attributes);
    nextPoint = a.m_to;
    return true;
  }
  const bool outer = OuterSide(T, m_distance, ccw);
  if ((T & TurnBack) && outer) {
    EmitArc(a, seg1.attributes);
    EmitArcPiece(b.from, a.m_to, Q2, m_distance > 0, bevel);
    nextPoint = Q2;
    return true;
  }
  if (!outer) {
    const Crossings x = ArcLine(a, 0, Q2, R2, 0);
    if (x.n > 0) {
      const WKSPoint X = x.points[NearestTo(x.points, x.n, b.from)];
      EmitArcPiece(a.m_center, currentPoint, X, ccw, seg1.attributes);
      nextPoint = X;
    } else {
      EmitArc(a, seg1.attributes);
      EmitLine(a.m_to, Q2, bevel);
      nextPoint = Q2;
    }
    return true;
  }
  const Crossings x = ArcLine(a, c_ArcBeyond, Q2, R2, c_LineBefore);
  if (x.n == 0) {
    EmitArc(a, seg1.attributes);
    EmitArcPiece(b.from, a.m_to, Q2, m_distance > 0, seg1.attributes);
    nextPoint = Q2;
    return true;
  }
  const WKSPoint X = x.points[NearestTo(x.points, x.n, Q2)];
  mitreLength = Dist(b.from, X);
  if (mitreLength <= m_tolerance + m_limit) {
    EmitArcPiece(a.m_center, currentPoint, X, ccw, seg1.attributes);
    nextPoint = X;
  } else if (m_join == OffsetJoin::Bevel) {
    ConstructBevelledArcLi(a, b.from, X, seg1, seg2);
  } else {
    ConstructRoundedArcLi(a, Q2, R2, b.from, seg1, seg2);
  }
  return true;
}

bool OffsetCurve::ConstructOffsetLiArc(const OffsetSegment& seg1, const OffsetSegment& seg2) {
  const Ends& l = LineOf(seg1);
  ArcImpl a = ArcOf(seg2);
  const ArcImpl source = a;
  const bool ccw = a.IsCCW();
  const double r = g_OffsetArcRadius(a, m_distance);
  const WKSPoint o1 = OffsetVector(l);
  const bool joined = Same(l.to, a.m_from);
  if (IsEmpty(currentPoint)) currentPoint = Add(l.from, o1);
  const WKSPoint P = currentPoint, Q1 = Add(l.to, o1);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  if (!(r > m_tolerance)) {
    if (firstAttempt) return false;
    EmitLine(P, Q1, seg1.attributes);
    nextPoint = Q1;
    if (r < -m_tolerance) {
      // Inverted: the next piece starts at the apex over the arc's chord.
      const WKSPoint Y = CollapsedApex(source);
      EmitLine(Q1, Y, bevel);
      nextPoint = Y;
    }
    return true;
  }
  const LONG T = a.ReturnTurnDirection(l.from, l.to, false);
  a.put_Radius(r);  // its from point is where its offset starts
  a.UpdateRadius();
  if ((T & TurnStraight) && !(T & TurnBack)) {
    EmitLine(P, Q1, seg1.attributes);
    nextPoint = Q1;
    return true;
  }
  const bool outer = OuterSide(T, m_distance, ccw);
  if ((T & TurnBack) && outer) {
    EmitLine(P, Q1, seg1.attributes);
    EmitArcPiece(l.to, Q1, a.m_from, m_distance > 0, bevel);
    nextPoint = a.m_from;
    return true;
  }
  if (!outer) {
    const Crossings x = ArcLine(a, joined ? 0 : c_ArcBefore, P, Q1, c_LineBeyond);
    if (x.n > 0) {
      const WKSPoint X = x.points[NearestTo(x.points, x.n, l.to)];
      EmitLine(P, X, seg1.attributes);
      nextPoint = X;
    } else {
      EmitLine(P, Q1, seg1.attributes);
      EmitLine(Q1, a.m_from, bevel);
      nextPoint = a.m_from;
    }
    return true;
  }
  const Crossings x = ArcLine(a, c_ArcBefore, P, Q1, c_LineBeyond);
  if (x.n == 0) {
    EmitLine(P, Q1, seg1.attributes);
    EmitArcPiece(l.to, Q1, a.m_from, !ccw, bevel);
    nextPoint = a.m_from;
    return true;
  }
  const WKSPoint X = x.points[NearestTo(x.points, x.n, l.to)];
  mitreLength = Dist(l.to, X);
  if (mitreLength <= m_tolerance + m_limit) {
    EmitLine(P, X, seg1.attributes);
    nextPoint = X;
  } else if (m_join == OffsetJoin::Bevel) {
    ConstructBevelledLiArc(l.to, X, a, seg1, seg2);
  } else {
    ConstructRoundedLiArc(P, Q1, a, l.to, seg1, seg2);
  }
  return true;
}

bool OffsetCurve::ConstructOffsetArcArc(const OffsetSegment& seg1, const OffsetSegment& seg2) {
  ArcImpl a1 = ArcOf(seg1), a2 = ArcOf(seg2);
  const ArcImpl s1 = a1, s2 = a2;
  const bool ccw1 = a1.IsCCW(), ccw2 = a2.IsCCW();
  const double r1 = g_OffsetArcRadius(a1, m_distance), r2 = g_OffsetArcRadius(a2, m_distance);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  // The source vertex: the shared end, else where the arcs continued meet near both ends.
  WKSPoint V = a1.m_to;
  if (!Same(a1.m_to, a2.m_from)) {
    const WKSPoint mid = Mid(a1.m_to, a2.m_from);
    const Crossings x = ArcArc(s1, c_ArcBeyond, s2, c_ArcBefore);
    V = x.n == 0 ? mid : x.points[NearestTo(x.points, x.n, mid)];
  }
  if (!(r1 > m_tolerance)) {
    if (firstAttempt) return true;
    // Round the source's end from the first arc's apex to where the second's offset starts.
    if (IsEmpty(currentPoint)) currentPoint = CollapsedApex(s1);
    const double absD = std::fabs(m_distance);
    nextPoint = Add(s1.m_to, WKS::Scale(Sub(s2.m_center, s1.m_to), ccw1 == ccw2 ? absD : -absD));
    // The round goes the short way about the vertex, both of its ends at the distance from it.
    if (!(r2 > m_tolerance)) {
      const WKSPoint Y = CollapsedApex(s2);
      ArcImpl around = MinorArc(s1.m_to, currentPoint, nextPoint);
      if (around.ReturnT(Y, c_ArcBeyond) < 1) nextPoint = Y;
    }
    if (!Same(currentPoint, nextPoint)) EmitArc(MinorArc(s1.m_to, currentPoint, nextPoint), bevel);
    return true;
  }
  const LONG T = TurnOf(seg1, seg2);
  a1.put_Radius(r1);
  TieStart(a1);
  if (!(r2 > m_tolerance)) {
    if (firstAttempt) return false;
    EmitArc(a1, seg1.attributes);
    const WKSPoint Y = CollapsedApex(s2);
    if (!Same(a1.m_to, Y)) EmitArc(MinorArc(s2.m_from, a1.m_to, Y), bevel);
    nextPoint = Y;
    return true;
  }
  a2.put_Radius(r2);
  a2.UpdateRadius();
  if ((T & TurnStraight) && !(T & TurnBack)) {
    if (T == TurnStraight && !m_carry && !findingClosedStart && !closingPair) {
      nextPoint = currentPoint;  // one circle: the arcs' offsets merge
      return true;
    }
    if (!Same(a1.m_to, a2.m_from)) a1.PutCoordsEx(&a1.m_from, &a2.m_from);
    EmitArc(a1, seg1.attributes);
    nextPoint = a2.m_from;
    return true;
  }
  const bool outer = OuterSide(T, m_distance, ccw1);
  if ((T & TurnBack) && outer) {
    EmitArc(a1, seg1.attributes);
    EmitArcPiece(V, a1.m_to, a2.m_from, m_distance > 0, bevel);
    nextPoint = a2.m_from;
    return true;
  }
  const Crossings x = ArcArc(a1, c_ArcBeyond, a2, c_ArcBefore);
  if (!outer) {
    if (x.n == 0) {
      EmitArc(a1, seg1.attributes);
      EmitLine(a1.m_to, a2.m_from, bevel);
      nextPoint = a2.m_from;
      return true;
    }
    ULONG k = 0;
    if (x.n > 1) {
      const bool past = x.first[0] > 1 || x.first[1] > 1;
      k = (x.first[1] < x.first[0]) == past ? 1 : 0;
    }
    EmitArcPiece(a1.m_center, a1.m_from, x.points[k], ccw1, seg1.attributes);
    nextPoint = x.points[k];
    return true;
  }
  if (x.n == 0) {
    EmitArc(a1, seg1.attributes);
    EmitArcPiece(V, a1.m_to, a2.m_from, m_distance > 0, bevel);
    nextPoint = a2.m_from;
    return true;
  }
  const WKSPoint X = x.points[NearestTo(x.points, x.n, Mid(a1.m_to, a2.m_from))];
  mitreLength = Dist(V, X);
  if (mitreLength <= m_tolerance + m_limit) {
    EmitArcPiece(a1.m_center, a1.m_from, X, ccw1, seg1.attributes);
    nextPoint = X;
  } else if (m_join == OffsetJoin::Bevel) {
    ConstructBevelledArcArc(a1, a2, V, X, seg1, seg2);
  } else {
    ConstructRoundedArcArc(a1, a2, V, seg1, seg2);
  }
  return true;
}

// ---- the joins of the pairs with arcs ----

void OffsetCurve::ConstructBevelledArcLi(const ArcImpl& a, const WKSPoint& V, const WKSPoint& X,
                                         const OffsetSegment& seg1, const OffsetSegment& seg2) {
  WKSPoint b1, b2;
  EstimateBevelPoints(V, X, b1, b2);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  WKSPoint points[2];
  const ULONG n = IntersectCount(Conic2D::Intersection(a.m_center, a.m_radius, b1, b2, c_ConicLineBoth, points, nullptr));
  WKSPoint c1 = b1;
  if (n > 0 && Finite(points[NearestTo(points, n, b1)])) {
    c1 = points[NearestTo(points, n, b1)];
    EmitArcPiece(a.m_center, currentPoint, c1, a.IsCCW(), seg1.attributes);
  } else {
    // The circle misses the bevel line: the arc bends to end at the bevel point itself.
    ArcImpl k = a;
    k.UpdateCenterKeepTangent(b1, false);
    EmitArc(k, seg1.attributes);
  }
  currentPoint = c1;
  EmitLine(c1, b2, bevel);
  nextPoint = b2;
}

void OffsetCurve::ConstructBevelledLiArc(const WKSPoint& V, const WKSPoint& X, const ArcImpl& a,
                                         const OffsetSegment& seg1, const OffsetSegment& seg2) {
  WKSPoint b1, b2;
  EstimateBevelPoints(V, X, b1, b2);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  EmitLine(currentPoint, b1, seg1.attributes);
  WKSPoint points[2];
  const ULONG n = IntersectCount(Conic2D::Intersection(a.m_center, a.m_radius, b1, b2, c_ConicLineBoth, points, nullptr));
  // Where the circle misses the bevel line the bevel ends at its own end; the arc starts there.
  WKSPoint c2 = b2;
  if (n > 0 && Finite(points[NearestTo(points, n, b2)])) c2 = points[NearestTo(points, n, b2)];
  EmitLine(b1, c2, bevel);
  nextPoint = c2;
}

void OffsetCurve::ConstructBevelledArcArc(const ArcImpl& a1, const ArcImpl& a2, const WKSPoint& V, const WKSPoint& X,
                                          const OffsetSegment& seg1, const OffsetSegment& seg2) {
  WKSPoint b1, b2;
  EstimateBevelPoints(V, X, b1, b2);
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  // On the first arc continued: of two crossings the nearer one past its end.
  const Crossings x1 = ArcLine(a1, c_ArcBeyond, b1, b2, c_LineBoth);
  WKSPoint c1 = b1;
  if (x1.n > 0) {
    ULONG k = 0;
    if (x1.n > 1) {
      const bool past0 = x1.first[0] >= 1, past1 = x1.first[1] >= 1;
      if (past0 && past1) k = x1.first[1] < x1.first[0] ? 1 : 0;
      else if (past1) k = 1;
    }
    c1 = x1.points[k];
    EmitArcPiece(a1.m_center, currentPoint, c1, a1.IsCCW(), seg1.attributes);
  } else {
    ArcImpl k = a1;
    k.UpdateCenterKeepTangent(b1, false);
    EmitArc(k, seg1.attributes);
  }
  // On the second continued back: of two crossings the nearer one before its start.
  const Crossings x2 = ArcLine(a2, c_ArcBefore, c1, b2, c_LineBoth);
  WKSPoint c2 = b2;
  if (x2.n > 0) {
    ULONG k = 0;
    if (x2.n > 1) {
      const bool before0 = x2.first[0] <= 0, before1 = x2.first[1] <= 0;
      if (before0 && before1) k = x2.first[1] > x2.first[0] ? 1 : 0;
      else if (before1) k = 1;
    }
    c2 = x2.points[k];
  }
  EmitLine(c1, c2, bevel);
  nextPoint = c2;
}

void OffsetCurve::ConstructRoundedArcLi(const ArcImpl& a, const WKSPoint& Q2, const WKSPoint& R2, const WKSPoint& V,
                                        const OffsetSegment& seg1, const OffsetSegment& seg2) {
  ArcImpl fillet;
  if (std::fabs(m_distance) == m_limit) {
    fillet = MinorArc(V, Toward(a.m_center, a.m_radius, V), Q2);
  } else {
    WKSPoint hint = V;
    if (!g_FilletRadiusLineArc(fillet, Ends{Q2, R2}, a, hint, EstimateFilletRadius()) || !Finite(fillet.m_from) ||
        !Finite(fillet.m_to)) {
      nextPoint = currentPoint;
      return;
    }
    fillet.ReverseOrientation();  // from the arc to the line
  }
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  EmitArcPiece(a.m_center, currentPoint, fillet.m_from, a.IsCCW(), seg1.attributes);
  EmitArc(fillet, bevel);
  nextPoint = fillet.m_to;
}

void OffsetCurve::ConstructRoundedLiArc(const WKSPoint& P, const WKSPoint& Q1, const ArcImpl& a, const WKSPoint& V,
                                        const OffsetSegment& seg1, const OffsetSegment& seg2) {
  ArcImpl fillet;
  if (std::fabs(m_distance) == m_limit) {
    fillet = MinorArc(V, Q1, Toward(a.m_center, a.m_radius, V));
  } else {
    WKSPoint hint = V;
    if (!g_FilletRadiusLineArc(fillet, Ends{P, Q1}, a, hint, EstimateFilletRadius()) || !Finite(fillet.m_from) ||
        !Finite(fillet.m_to)) {
      nextPoint = currentPoint;
      return;
    }
  }
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  EmitLine(currentPoint, fillet.m_from, seg1.attributes);
  EmitArc(fillet, bevel);
  nextPoint = fillet.m_to;
}

void OffsetCurve::ConstructRoundedArcArc(const ArcImpl& a1, const ArcImpl& a2, const WKSPoint& V,
                                         const OffsetSegment& seg1, const OffsetSegment& seg2) {
  ArcImpl fillet;
  if (std::fabs(m_distance) == m_limit) {
    fillet = MinorArc(V, Toward(a1.m_center, a1.m_radius, V), Toward(a2.m_center, a2.m_radius, V));
  } else {
    WKSPoint hint = V;
    if (!g_FilletRadiusArcs(fillet, a1, a2, hint, EstimateFilletRadius()) || !Finite(fillet.m_from) ||
        !Finite(fillet.m_to)) {
      nextPoint = currentPoint;
      return;
    }
  }
  EndAttributes bevel[2];
  Bevel(seg1, seg2, bevel);
  EmitArcPiece(a1.m_center, currentPoint, fillet.m_from, a1.IsCCW(), seg1.attributes);
  EmitArc(fillet, bevel);
  nextPoint = fillet.m_to;
}

// ---- the walk over one part ----

bool OffsetCurve::Pair(const OffsetSegment& current, const OffsetSegment& next, bool seekingStart) {
  if (IsLine(current) && IsLine(next)) {
    const bool densified = seekingStart || (current.curve >= 0 && current.curve == next.curve);
    ConstructOffsetLiLi(current, next, densified);
    return true;
  }
  if (IsLine(current)) return ConstructOffsetLiArc(current, next);
  if (IsLine(next)) return ConstructOffsetArcLi(current, next);
  return ConstructOffsetArcArc(current, next);
}

WKSPoint OffsetCurve::InitialPoint(const OffsetSegment& s) const {
  if (IsLine(s)) return Add(LineOf(s).from, OffsetVector(LineOf(s)));
  ArcImpl a = ArcOf(s);
  const double r = g_OffsetArcRadius(a, m_distance);
  if (!(r > m_tolerance)) return c_Empty;
  return Toward(a.m_center, r, a.m_from);
}

void OffsetCurve::ConstructTerminatingOffsetSegment(const OffsetSegment* previous, const OffsetSegment& last) {
  if (IsLine(last)) {
    const Ends& line = LineOf(last);
    const WKSPoint E = Add(line.to, OffsetVector(line));
    nextPoint = E;
    if (IsEmpty(currentPoint)) currentPoint = Add(line.from, OffsetVector(line));
    if (Dist(currentPoint, E) > m_tolerance && WKS::Dot(Sub(E, currentPoint), Sub(line.to, line.from)) > 0)
      EmitLine(currentPoint, E, last.attributes);
    return;
  }
  ArcImpl a = ArcOf(last);
  const double r = g_OffsetArcRadius(a, m_distance);
  if (!(r > 0)) return;
  a.put_Radius(r);
  a.UpdateRadius();
  nextPoint = a.m_to;
  if (IsEmpty(currentPoint)) currentPoint = a.m_from;
  if (!(Dist(currentPoint, a.m_to) > m_tolerance)) return;
  TieStart(a);
  if (previous && !m_pieces.empty()) {
    // On the inner side of the corner before it, the arc's offset counts only where it meets
    // the piece before.
    const LONG T = TurnOf(*previous, last);
    if (!(T & TurnStraight) && ((T & TurnRight) == 0) == (m_distance < 0)) {
      const OffsetPiece& before = m_pieces.back();
      Crossings x;
      if (KindOf(before.value) == SegKind::Line)
        x = ArcLine(a, 0, std::get<Ends>(before.value).from, std::get<Ends>(before.value).to, 0);
      else
        x = ArcArc(a, 0, std::get<ArcImpl>(before.value), 0);
      if (x.n == 0) return;
    }
  }
  EmitArc(a, last.attributes);
}

bool OffsetCurve::CreateCircleOffset(const OffsetSegment& circle) {
  ArcImpl a = std::get<ArcImpl>(circle.value);
  a.UpdateRadius();
  const double r = a.IsCCW() ? a.m_radius + m_distance : a.m_radius - m_distance;
  if (r == 0) return false;
  // A radius through the center turns the circle inside out; it is still the offset's circle.
  a.put_Radius(r);
  EmitArc(a, circle.attributes);
  return true;
}

bool OffsetCurve::ConstructOffsetPath(const std::vector<OffsetSegment>& part, bool closed) {
  m_pieces.clear();
  const size_t n = part.size();
  if (n == 0) return false;
  currentPoint = nextPoint = c_Empty;
  auto longEnough = [&](size_t i) { return g_OffsetSegmentLength(part[i]) > m_tolerance; };

  size_t start = 0;
  if (!closed) {
    while (start < n && !longEnough(start)) ++start;
    if (start == n) return true;
    currentPoint = InitialPoint(part[start]);
  } else {
    if (n == 1 && KindOf(part[0].value) == SegKind::Arc) return CreateCircleOffset(part[0]);
    // The start: the first segment long enough whose pairing with the last long one before it
    // gives the point the closing pair will end at. A pair refused for a collapsing arc moves
    // the start past a line's arc, or the segment before it back past an arc. Each step moves
    // one of the two ends of the search, which stops when either runs out.
    size_t previous = n - 1;
    findingClosedStart = true;
    for (;;) {
      if (start >= n || start >= previous) {
        findingClosedStart = false;
        return false;
      }
      bool advanceStart = !longEnough(start);
      bool advancePrevious = !advanceStart && !longEnough(previous);
      if (!advanceStart && !advancePrevious) {
        currentPoint = nextPoint = c_Empty;
        const bool paired = Pair(part[previous], part[start], true);
        m_pieces.clear();
        if (paired) break;
        advanceStart = IsLine(part[previous]);
        advancePrevious = !advanceStart;
      }
      if (advanceStart) {
        ++start;
      } else {
        if (previous == 0) {
          findingClosedStart = false;
          return false;
        }
        --previous;
      }
    }
    currentPoint = nextPoint;
    findingClosedStart = false;
  }
  nextPoint = currentPoint;

  size_t current = start;
  size_t previous = n;  // none yet
  for (size_t k = start + 1;; ++k) {
    size_t next = k;
    bool last = false;
    if (k >= n) {
      if (!closed) break;
      next = start;
      closingPair = true;
      last = true;
    }
    if (!longEnough(next)) {
      if (last) break;
      continue;
    }
    // A refused next arc is passed over, the pending piece kept; a refused first arc of an
    // arc-line pair leaves its place to the line's offset.
    if (!Pair(part[current], part[next], false) && !IsLine(part[next])) {
      if (last) break;
      continue;
    }
    currentPoint = nextPoint;
    previous = current;
    current = next;
    if (last) break;
  }
  if (!closed) ConstructTerminatingOffsetSegment(previous < n ? &part[previous] : nullptr, part[current]);
  return true;
}

}  // namespace KOVA
