// Distances from the arc to points, segments, envelopes and other arcs, and the horizontal ray count of
// point-in-ring tests.
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/Conic.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

double ArcImpl::Distance(const WKSPoint& point, ULONG extension, LONG metric, LONG* location) {
  if (IsLine()) return Vector2D::Distance(point, m_from, m_to, extension, metric, location);
  const double t0 = Vector2D::ToleranceInForce(0);
  WKSPoint nearest;
  double d2 = 0, along = 0;
  bool right = false;
  QueryPointAndDistance(extension, point, true, &nearest, location ? &d2 : nullptr, location ? &along : nullptr,
                        location ? &right : nullptr);
  if (location) {
    const bool on = d2 <= t0 * t0;
    if (Length() <= t0) {
      *location = RelationDegenerate | (on ? RelationOnLine : 0);
    } else {
      ULONG bits = on ? RelationOnLine : right ? RelationRight : RelationLeft;
      if (SamePoint(nearest, m_from)) bits |= RelationAtStart;
      else if (SamePoint(nearest, m_to)) bits |= RelationAtEnd;
      else if (along < 0) bits |= RelationBeforeStart;
      else if (along > 1) bits |= RelationBeyondEnd;
      else bits |= RelationWithin;
      *location = static_cast<LONG>(bits);
    }
  }
  return Norm(Sub(nearest, point), metric);
}

double ArcImpl::Distance(const WKSPoint& a, const WKSPoint& b) {
  if (IsLine()) return Vector2D::Distance(m_from, m_to, a, b);
  UpdateRadius();
  UpdateAngles();
  // They meet when a crossing of the segment with the circle lies in the sweep.
  WKSPoint crossings[2];
  const ULONG n = IntersectCount(Conic2D::Intersection(m_center, m_radius, a, b, 0, crossings, nullptr));
  for (ULONG i = 0; i < n && i < 2; ++i)
    if (IsInAngle(crossings[i], false) & 1) return 0;
  WKSPoint q;
  double s;
  Vector2D::QueryPointAndDistance(0, m_center, a, b, false, &q, &s, nullptr, nullptr);
  if (IsInAngle(q, true) & 1) {
    const double d = std::sqrt(s) - m_radius;
    if (d >= 0) return d;  // the segment passes outside the circle, facing the arc
  }
  double sf, st;
  Vector2D::QueryPointAndDistance(0, m_from, a, b, false, nullptr, &sf, nullptr, nullptr);
  Vector2D::QueryPointAndDistance(0, m_to, a, b, false, nullptr, &st, nullptr, nullptr);
  double best = std::sqrt(std::fmin(sf, st));
  best = std::fmin(best, Distance(a, 0, MetricEuclidean, nullptr));
  return std::fmin(best, Distance(b, 0, MetricEuclidean, nullptr));
}

double ArcImpl::Distance(const WKSEnvelope& envelope) {
  if (WKS::IsEmpty(envelope)) return 0;
  double d = std::fmin(WKS::Distance(envelope, m_from), WKS::Distance(envelope, m_to));
  if (d == 0) return 0;  // an end lies in the box
  for (int i = 0; i < 4 && d > 0; ++i) {
    const double e = Distance(Envelope2D::Corner(envelope, i + 1), Envelope2D::Corner(envelope, i));
    if (e < d) {
      if (e == 0) return 0;
      d = e;
    }
  }
  return d;
}

double ArcImpl::Distance(ArcImpl& other) {
  if (IsEmpty() || other.IsEmpty()) return NumericConstants::TheNaN;
  if (other.IsLine()) return Distance(other.m_from, other.m_to);
  if (IsLine()) return other.Distance(m_from, m_to);
  if (Intersection(0, other, 0, nullptr, nullptr, nullptr) & c_IntersectMeets) return 0;
  // Two interior points nearest to each other lie on the line through both centers; any other
  // nearest pair has an end point in it.
  double best = NumericConstants::TheInfinity;
  const WKSPoint c1 = m_center, c2 = other.m_center;
  WKSPoint p[c_LineIntersectionRoom], q[c_LineIntersectionRoom];
  const ULONG np = IntersectCount(Intersection(0, c1, c2, 5, p, nullptr, nullptr));
  if (np) {
    const ULONG nq = IntersectCount(other.Intersection(0, c1, c2, 5, q, nullptr, nullptr));
    for (ULONG i = 0; i < np; ++i)
      for (ULONG j = 0; j < nq; ++j) best = std::fmin(best, Norm(Sub(p[i], q[j]), MetricEuclidean));
  }
  for (const WKSPoint* end : {&other.m_from, &other.m_to})
    best = std::fmin(best, Distance(*end, 0, MetricEuclidean, nullptr));
  for (const WKSPoint* end : {&m_from, &m_to})
    best = std::fmin(best, other.Distance(*end, 0, MetricEuclidean, nullptr));
  return best;
}

bool ArcImpl::HorizontalIntersectionCount(const WKSPoint& point, LONG* count) {
  *count = 0;
  UpdateRadius();
  UpdateAngles();
  const double r = m_radius;
  const double dist = Norm(Sub(point, m_center), 2);
  KernelToleranceScope scope(r);
  const double tol = Vector2D::ToleranceInForce(0);
  const double dy = point.Y - m_center.Y;
  // A touch at the top of the circle cuts it, one at the bottom does not: half-open in y.
  if (!(dy <= r) || dy <= -r) return false;
  if (point.X > m_center.X + r || (point.X > m_center.X && dist > r)) return false;
  if (SamePoint(m_from, m_to)) {
    if (IsMinor()) return false;  // collapsed
    if (dist < r) *count = 1;
    else if (dist > r) *count = 2;
    else {
      *count = point.X >= m_center.X ? 1 : 2;
      return true;
    }
    return false;
  }
  if (std::fabs(dist - r) <= tol && (IsInAngle(point, false) & 1)) return true;

  const double h = std::sqrt(r * r - dy * dy);
  WKSPoint lft{m_center.X - h, point.Y}, rgt{m_center.X + h, point.Y};
  bool skipLft = false, skipRgt = false;
  // An end on the line stands in for the crossing on its side; the crossing is skipped when
  // the arc leaves the end to the far side, so that two arcs meeting there count it once.
  auto end = [&](const WKSPoint& p, double ratio, bool atFrom) {
    if (!(std::fabs(p.Y - point.Y) <= tol)) return;
    WKSPoint tangentFrom, tangentTo;
    QueryTangent(0, ratio, true, 1, &tangentFrom, &tangentTo);
    const double uy = tangentTo.Y - tangentFrom.Y;
    const bool skip = atFrom ? ((p.Y > point.Y && uy > 0) || (p.Y <= point.Y && p.Y + uy < point.Y))
                             : ((p.Y > point.Y && uy < 0) || (p.Y <= point.Y && p.Y + uy > point.Y));
    if (m_center.X > p.X) {
      lft = p;
      skipLft = skip;
    } else {
      rgt = p;
      skipRgt = skip;
    }
  };
  end(m_from, 0, true);
  end(m_to, 1, false);
  if (point.X > rgt.X) return false;
  if (lft.X > point.X) {
    if ((m_from.Y > point.Y + tol && m_to.Y > point.Y + tol) ||
        (point.Y - tol >= m_from.Y && point.Y - tol >= m_to.Y))
      return false;
  }
  LONG n = 0;
  if (!skipRgt && (IsInAngle(rgt, false) & 1)) ++n;
  if (point.X <= lft.X && !skipLft && (IsInAngle(lft, false) & 1)) ++n;
  *count = n;
  return false;
}

}  // namespace KOVA
