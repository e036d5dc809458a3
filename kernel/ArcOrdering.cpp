// The order of an arc against a segment or another arc across the sweep, and the turn where a
// path passes from one segment to the next with an arc on either side.
#include <cmath>

#include "kernel/ArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

namespace {

// The tolerance the order tests compare with: 0 where none is in force.
double OrderTolerance() { return Vector2D::ToleranceInForce(0); }

// The unit direction of travel at j, a point of the arc's circle (atTo: its to end, which a
// point arc, having no radius, tells by its angles).
WKSPoint Forward(ArcImpl& arc, const WKSPoint& j, bool atTo) {
  if (arc.IsPoint()) return arc.TravelDirection(atTo ? arc.m_fromAngle + arc.m_centralAngle : arc.m_fromAngle);
  return Unit(Perp(Sub(arc.m_center, j), arc.IsCCW()), 2);
}

// The turn is judged on tangents as long as the larger of the radius and the line, so that it
// means a deviation of the tolerance at the scale of the segments, however small the arc.
double TangentLength(ArcImpl& arc, const WKSPoint& j, const WKSPoint& lineEnd) {
  arc.UpdateRadius();
  const double line = Norm(Sub(lineEnd, j), 2);
  return arc.IsPoint() || !(arc.m_radius > line) ? line : arc.m_radius;
}

// Along a common tangent the arc's bend sets the side bit: a line after an arc bends against
// it, an arc after a line with it.
LONG TurnArcThenLine(ArcImpl& arc, const WKSPoint& j, const WKSPoint& b) {
  if (arc.IsLine()) return Vector2D::ReturnTurnDirection(arc.m_from, j, b);
  const WKSPoint behind = Sub(j, Mul(TangentLength(arc, j, b), Forward(arc, j, true)));
  LONG c = Vector2D::ReturnTurnDirection(behind, j, b);
  if (c & (TurnStraight | TurnBack)) c |= arc.IsCCW() ? TurnRight : TurnLeft;
  return c;
}

LONG TurnLineThenArc(ArcImpl& arc, const WKSPoint& a, const WKSPoint& j) {
  if (arc.IsLine()) return Vector2D::ReturnTurnDirection(a, j, arc.m_to);
  const WKSPoint ahead = Add(j, Mul(TangentLength(arc, j, a), Forward(arc, j, false)));
  LONG c = Vector2D::ReturnTurnDirection(a, j, ahead);
  if (c & (TurnStraight | TurnBack)) c |= ((c & TurnStraight) != 0) == arc.IsCCW() ? TurnLeft : TurnRight;
  return c;
}

// Two proper arcs meeting at j; length is the scale the tangents are judged at.
LONG TurnArcThenArc(ArcImpl& first, ArcImpl& second, const WKSPoint& j, double length, double tol) {
  first.UpdateRadius();
  second.UpdateRadius();
  const WKSPoint t1 = Mul(-length, Forward(first, j, true));
  const WKSPoint t2 = Mul(length, Forward(second, j, false));
  LONG c = Vector2D::ReturnTurnDirection(t1, {0, 0}, t2);
  const double dc = WKS::Distance(first.m_center, second.m_center);
  const double r1 = first.m_radius, r2 = second.m_radius;
  if (c == TurnLeft || c == TurnRight) {
    // Nearly back on itself where the circles touch from outside: a cusp.
    if (Dot(t1, t2) > 0.9 * length * length && std::fabs((r1 + r2) - dc) < 1e-5 * dc) c = TurnBack;
  } else if (dc > std::fmax(r1, r2)) {
    c |= first.IsCCW() ? TurnRight : TurnLeft;  // touching from outside
  } else if (!(std::fabs(r1 - r2) <= tol)) {
    c |= first.IsCCW() == (r1 <= r2) ? TurnRight : TurnLeft;  // one inside the other
  }
  return c;
}

// Which of the n crossings found by continuing the first segment past its end is the
// junction: the nearest at or beyond that end (parameter >= 1), else, as for crossings on
// the first segment itself, the one of the smaller parameter of the two.
int Junction(ULONG n, const double* t) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(n); ++i)
    if (t[i] >= 1 && (best < 0 || t[i] < t[best])) best = i;
  if (best >= 0) return best;
  return n == 2 && t[1] < t[0] ? 1 : 0;
}

// The size an arc lends the turn's tolerance scope: its chord for a line arc, else its radius.
double Size(ArcImpl& arc) {
  if (arc.IsLine()) return Norm(Sub(arc.m_from, arc.m_to), 2);
  arc.UpdateRadius();
  return arc.m_radius;
}

}  // namespace

SegmentOrderEnum ArcImpl::CompareYMonotonicSegments(WKSPoint a, WKSPoint b, bool* touch) {
  if (IsLine()) return Vector2D::CompareYMonotonicSegments(m_from, m_to, a, b, touch);
  bool localTouch = false;
  bool& touched = touch ? *touch : localTouch;
  touched = false;
  UpdateRadius();
  const double r = m_radius;
  ArcImpl A(*this, m_from);
  a = Sub(a, m_from);
  b = Sub(b, m_from);
  const double tol = OrderTolerance();
  if (!(std::fabs(a.X - b.X) <= tol)) {
    // The points of the circle farthest to either side of the segment's direction.
    const WKSPoint n = Scale(Perp(Sub(a, b), true), r);
    const WKSPoint p1 = Add(A.m_center, n), p2 = Sub(A.m_center, n);
    WKSPoint foot;
    double t = 0;
    Vector2D::QueryPointAndDistance(10, A.m_center, a, b, true, &foot, nullptr, &t, nullptr);
    const bool in1 = (A.IsInAngle(p1, false) & 1) != 0;
    if ((in1 || (A.IsInAngle(p2, false) & 1)) && t >= 0 && t <= 1) {
      const WKSPoint& e = in1 ? p1 : p2;
      if (WKS::Distance(e, foot) > tol) return e.Y < foot.Y ? SegmentBelow : SegmentAbove;
      touched = true;  // the arc reaches the segment's line: the ends decide
    }
  }
  double d2 = 0;
  bool right = false;
  Vector2D::QueryPointAndDistance(0, A.m_to, a, b, true, nullptr, &d2, nullptr, &right);
  double d = std::sqrt(d2);
  if (d > tol) {
    A.QueryPointAndDistance(0, b, true, nullptr, &d2, nullptr, nullptr);
    d = std::sqrt(d2);
  }
  if (d > tol) return right ? SegmentBelow : SegmentAbove;
  touched = false;
  return SegmentUndecided;
}

SegmentOrderEnum ArcImpl::CompareYMonotonicSegments(ArcImpl& other, bool* touch) {
  if (IsLine() && other.IsLine())
    return Vector2D::CompareYMonotonicSegments(m_from, m_to, other.m_from, other.m_to, touch);
  if (other.IsLine()) return CompareYMonotonicSegments(other.m_from, other.m_to, touch);
  if (IsLine()) {
    const SegmentOrderEnum r = other.CompareYMonotonicSegments(m_from, m_to, touch);
    return r == SegmentAbove ? SegmentBelow : r == SegmentBelow ? SegmentAbove : r;
  }
  bool localTouch = false;
  bool& touched = touch ? *touch : localTouch;
  touched = false;
  UpdateRadius();
  other.UpdateRadius();
  ArcImpl A(*this, m_from);
  ArcImpl B(other, m_from);
  const double rA = m_radius, rB = other.m_radius;
  const double tol = OrderTolerance();
  const bool sameTurn = IsCCW() == other.IsCCW();
  const double dc = WKS::Distance(A.m_center, B.m_center);
  bool ends = false;  // only the ends can decide
  if (dc <= tol) {
    // One center: turning opposite ways, the counter-clockwise piece is the lower. Turning
    // the same way on circles of different size they are ordered by their ends, as arcs on
    // one circle cannot be.
    if (!sameTurn) return IsCCW() ? SegmentBelow : SegmentAbove;
    if (std::fabs(rA - rB) <= tol) return SegmentUndecided;
    ends = true;
  }
  if (!ends) {
    // The points of each circle on the line of centers.
    const WKSPoint u = Sub(A.m_center, B.m_center);
    const WKSPoint p1 = Add(A.m_center, Scale(u, rA)), p2 = Sub(A.m_center, Scale(u, rA));
    const WKSPoint q1 = Add(B.m_center, Scale(u, rB)), q2 = Sub(B.m_center, Scale(u, rB));
    const bool inP1 = (A.IsInAngle(p1, false) & 1) != 0;
    const bool inQ1 = (B.IsInAngle(q1, false) & 1) != 0;
    if ((inP1 || (A.IsInAngle(p2, false) & 1)) && (inQ1 || (B.IsInAngle(q2, false) & 1))) {
      const double g = sameTurn ? dc - std::fabs(rA - rB) : (rA + rB) - dc;
      if (g > tol) {
        const WKSPoint& e = inP1 ? p1 : p2;
        const WKSPoint& f = inQ1 ? q1 : q2;
        return e.Y < f.Y ? SegmentBelow : SegmentAbove;
      }
      if (g >= 0) touched = true;
    }
  }
  WKSPoint nearest;
  bool right = false;
  A.QueryPointAndDistance(0, B.m_to, true, &nearest, nullptr, nullptr, &right);
  double d = Norm(Sub(nearest, B.m_to), 0);
  if (d > tol) {
    B.QueryPointAndDistance(0, A.m_to, true, &nearest, nullptr, nullptr, nullptr);
    d = Norm(Sub(nearest, A.m_to), 0);
  }
  if (d <= tol) {
    touched = false;
    return SegmentUndecided;
  }
  return right ? SegmentAbove : SegmentBelow;
}

LONG ArcImpl::ReturnTurnDirection(const WKSPoint& a, const WKSPoint& b, bool arcFirst) {
  if (IsEmpty()) return 0;
  WKSPoint points[c_LineIntersectionRoom];
  double t[c_LineIntersectionRoom];
  // Ends that do not meet meet where the arc's circle continued after its end (before its
  // start) crosses the line continued before a (after b). The turn is computed at that
  // junction directly: an arc rebuilt to end there could snap its end away from it again.
  if (arcFirst) {
    if (SamePoint(a, m_to)) return TurnArcThenLine(*this, a, b);
    const ULONG n = IntersectCount(Intersection(8, a, b, 2, points, t, nullptr));
    if (n == 0) return TurnArcThenLine(*this, m_to, Add(b, Sub(m_to, a)));
    return TurnArcThenLine(*this, points[Junction(n, t)], b);
  }
  if (SamePoint(b, m_from)) return TurnLineThenArc(*this, a, b);
  const ULONG n = IntersectCount(Intersection(2, a, b, 8, points, nullptr, t));
  if (n == 0) return TurnLineThenArc(*this, Add(a, Sub(m_from, b)), m_from);
  return TurnLineThenArc(*this, a, points[Junction(n, t)]);
}

LONG ArcImpl::ReturnTurnDirection(ArcImpl& other) {
  if (IsEmpty() || other.IsEmpty()) return 0;
  const double m = Size(*this) + Size(other);
  KernelToleranceScope scope(m);
  if (IsLine()) return other.ReturnTurnDirection(m_from, m_to, false);
  if (other.IsLine()) return ReturnTurnDirection(other.m_from, other.m_to, true);
  const double tol = OrderTolerance();
  if (SamePoint(other.m_from, m_to)) return TurnArcThenArc(*this, other, m_to, m, tol);
  // This arc's circle continued after its end against the other's continued before its start.
  WKSPoint points[c_ArcIntersectionRoom];
  double t[c_ArcIntersectionRoom];
  const IntersectResult r = Intersection(8, other, 2, points, t, nullptr);
  if (r & c_IntersectCollinear) return IsCCW() == other.IsCCW() ? TurnStraight : TurnBack;  // one circle
  const ULONG n = IntersectCount(r);
  if (n != 0) return TurnArcThenArc(*this, other, points[Junction(n, t)], m, tol);
  // No crossing: the other moved to start where this arc ends.
  ArcImpl moved(other);
  moved.Move(m_to.X - other.m_from.X, m_to.Y - other.m_from.Y);
  moved.m_from = m_to;
  return TurnArcThenArc(*this, moved, m_to, m, tol);
}

}  // namespace KOVA
