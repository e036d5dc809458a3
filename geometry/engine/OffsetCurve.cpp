#include "geometry/engine/OffsetCurve.h"

#include <cmath>
#include <limits>

#include "geometry/segments/ConstructArcImpl.h"
#include "kernel/ArcImpl.h"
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

bool IsEmpty(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }
bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5}; }
double Dist(const WKSPoint& a, const WKSPoint& b) { return WKS::Norm(Sub(a, b), 2); }

bool IsLine(const OffsetSegment& s) { return KindOf(s.value) == SegKind::Line; }
const Ends& LineOf(const OffsetSegment& s) { return std::get<Ends>(s.value); }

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

bool g_OffsetArcExactly(const std::vector<OffsetSegment>& part, size_t i, bool closed, double distance,
                        double tolerance) {
  const size_t n = part.size();
  if (i >= n || KindOf(part[i].value) != SegKind::Arc) return false;
  ArcImpl arc = std::get<ArcImpl>(part[i].value);
  if (arc.IsLine() || arc.IsPoint() || arc.IsEmpty()) return false;
  const double r = g_OffsetArcRadius(arc, distance);
  if (!(r > tolerance) || !std::isfinite(r)) return false;
  // The turn from one segment into the next along a common tangent carries the straight bit.
  auto tangent = [&](size_t first, size_t second) {
    const OffsetSegment& a = part[first];
    const OffsetSegment& b = part[second];
    LONG turn = 0;
    if (IsLine(a) && IsLine(b)) return true;
    if (IsLine(a)) {
      ArcImpl k = std::get<ArcImpl>(b.value);
      turn = k.ReturnTurnDirection(LineOf(a).from, LineOf(a).to, false);
    } else if (IsLine(b)) {
      ArcImpl k = std::get<ArcImpl>(a.value);
      turn = k.ReturnTurnDirection(LineOf(b).from, LineOf(b).to, true);
    } else {
      ArcImpl k = std::get<ArcImpl>(a.value), m = std::get<ArcImpl>(b.value);
      turn = k.ReturnTurnDirection(m);
    }
    return (turn & TurnStraight) != 0;
  };
  const bool atStart = i == 0 ? !closed || tangent(n - 1, 0) : tangent(i - 1, i);
  const bool atEnd = i + 1 == n ? !closed || tangent(n - 1, 0) : tangent(i, i + 1);
  return atStart && atEnd;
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

// ---- the walk over one part ----

void OffsetCurve::Pair(const OffsetSegment& current, const OffsetSegment& next, bool seekingStart) {
  if (!IsLine(current) || !IsLine(next)) {
    ConstructOffsetTangent(current);
    return;
  }
  const bool densified = seekingStart || (current.curve >= 0 && current.curve == next.curve);
  ConstructOffsetLiLi(current, next, densified);
}

WKSPoint OffsetCurve::OffsetEnd(const OffsetSegment& s, bool atTo) const {
  if (IsLine(s)) {
    const Ends& line = LineOf(s);
    return Add(atTo ? line.to : line.from, OffsetVector(line));
  }
  ArcImpl a = std::get<ArcImpl>(s.value);
  a.put_Radius(g_OffsetArcRadius(a, m_distance));
  return atTo ? a.m_to : a.m_from;
}

void OffsetCurve::EmitOffsetPiece(const OffsetSegment& s, const WKSPoint& from, const WKSPoint& to) {
  if (IsLine(s)) {
    EmitLine(from, to, s.attributes);
    return;
  }
  ArcImpl a = std::get<ArcImpl>(s.value);
  a.put_Radius(g_OffsetArcRadius(a, m_distance));
  // Its start tied to where the pending piece begins, its end to the shared end's offset.
  if (!Same(a.m_from, from)) a.UpdateCenterKeepTangent(from, true);
  if (!Same(a.m_to, to)) a.UpdateCenterKeepTangent(to, false);
  EmitArc(a, s.attributes);
}

void OffsetCurve::ConstructOffsetTangent(const OffsetSegment& seg1) {
  if (IsEmpty(currentPoint)) currentPoint = OffsetEnd(seg1, false);
  const WKSPoint end = OffsetEnd(seg1, true);
  EmitOffsetPiece(seg1, currentPoint, end);
  nextPoint = end;
}

void OffsetCurve::ConstructTerminatingOffsetSegment(const OffsetSegment& last) {
  const WKSPoint E = OffsetEnd(last, true);
  nextPoint = E;
  if (IsEmpty(currentPoint)) currentPoint = OffsetEnd(last, false);
  if (!(Dist(currentPoint, E) > m_tolerance)) return;
  if (!IsLine(last)) {
    EmitOffsetPiece(last, currentPoint, E);
    return;
  }
  const Ends& line = LineOf(last);
  if (WKS::Dot(Sub(E, currentPoint), Sub(line.to, line.from)) > 0) EmitLine(currentPoint, E, last.attributes);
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
    currentPoint = OffsetEnd(part[start], false);
  } else {
    if (n == 1 && KindOf(part[0].value) == SegKind::Arc) return CreateCircleOffset(part[0]);
    // The start: the first segment long enough whose pairing with the last long one before it
    // gives the point the closing pair will end at. Each step moves one of the two ends of the
    // search, which stops when either runs out.
    size_t previous = n - 1;
    findingClosedStart = true;
    for (;;) {
      if (start >= n || start >= previous) {
        findingClosedStart = false;
        return false;
      }
      if (!longEnough(start)) {
        ++start;
      } else if (!longEnough(previous)) {
        if (previous == 0) {
          findingClosedStart = false;
          return false;
        }
        --previous;
      } else {
        break;
      }
    }
    currentPoint = c_Empty;
    Pair(part[previous], part[start], true);
    m_pieces.clear();
    currentPoint = nextPoint;
    findingClosedStart = false;
  }

  size_t current = start;
  bool paired = false;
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
    Pair(part[current], part[next], false);
    currentPoint = nextPoint;
    current = next;
    paired = true;
    if (last) break;
  }
  (void)paired;
  if (!closed) ConstructTerminatingOffsetSegment(part[current]);
  return true;
}

}  // namespace KOVA
