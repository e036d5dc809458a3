// From a position along the arc to a point or a tangent, from a point to the nearest point of
// the arc, and the relation of a point to the arc. f, c, r are the cached from angle, central
// angle and radius; L the length.
#include <cfloat>
#include <cmath>

#include "kernel/ArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

namespace {

// The comparison is inclusive, so a tolerance of 0 still accepts coincident points.
bool Near(const WKSPoint& a, const WKSPoint& b, double tolerance) { return Norm(Sub(a, b), 0) <= tolerance; }

// The tolerance a query's scope put in force (0 only when the magnitude was NaN).
double ScopeTolerance() { return Vector2D::ToleranceInForce(0); }

}  // namespace

// The derivative of (cos, sin) along the sweep, negated for a clockwise arc: at angle 0 it is (0,
// 1) counter-clockwise and (0, -1) clockwise.
WKSPoint ArcImpl::TravelDirection(double angle) const {
  const double s = std::sin(angle), c = std::cos(angle);
  return IsCCW() ? WKSPoint{-s, c} : WKSPoint{s, -c};
}

// Bits 1 and 4 continue along the tangent before the start and after the end, bits 2 and 8 along
// the circle. The tangent wins where both are set; with neither, the result stops at the end.
WKSPoint ArcImpl::QueryPoint(ULONG extension, double distance, bool asRatio) {
  if (IsLine()) return Vector2D::QueryPoint(m_from, m_to, extension, distance, asRatio);
  UpdateRadius();
  UpdateAngles();
  // With no radius a distance cannot become an angle, so only the tangent rays lead away from the
  // point.
  if (IsPoint()) {
    if (asRatio) return m_from;
    if (distance < 0 && (extension & 1)) return Add(m_from, Mul(distance, TravelDirection(m_fromAngle)));
    if (distance > 0 && (extension & 4))
      return Add(m_to, Mul(distance, TravelDirection(m_fromAngle + m_centralAngle)));
    return m_from;
  }
  KernelToleranceScope scope(m_radius);
  const double tol = ScopeTolerance();
  const double L = Length();
  const double d = asRatio ? distance * L : distance;
  // Both ends are matched before any trigonometry, so that a distance within tolerance of one
  // returns the stored point exactly.
  if (std::fabs(d) <= tol) return m_from;
  if (d < 0 && !(extension & 3)) return m_from;
  if (std::fabs(d - L) <= tol) return m_to;
  if (d > L && !(extension & 12)) return m_to;
  if (d < 0 && (extension & 1)) return Add(m_from, Mul(d, TravelDirection(m_fromAngle)));
  if (d > L && (extension & 4)) return Add(m_to, Mul(d - L, TravelDirection(m_fromAngle + m_centralAngle)));
  // Length over radius is the angle travelled: with f = 0, r = 2 and d = pi, a counter-clockwise
  // arc gives pi/2. A d below 0 or above L gets here only by the circle bits and runs on round it.
  const double a = IsCCW() ? m_fromAngle + d / m_radius : m_fromAngle - d / m_radius;
  return OnCircle(m_center, m_radius, a);
}

void ArcImpl::QueryTangent(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from,
                           WKSPoint* to) {
  if (IsLine()) {
    KernelToleranceScope scope(Norm(Sub(m_from, m_to), 2));
    Vector2D::QueryTangent(m_from, m_to, extension, distance, asRatio, length, from, to);
    return;
  }
  UpdateRadius();
  UpdateAngles();
  KernelToleranceScope scope(m_radius);
  const double tol = ScopeTolerance();
  const double f = m_fromAngle, c = m_centralAngle;
  WKSPoint p, u;
  if (IsPoint()) {
    if (asRatio) {
      double t = distance;
      if (t < 0 && !(extension & 2)) t = 0;
      if (t > 1 && !(extension & 8)) t = 1;
      p = m_from;
      // The position stays put while the direction still turns through the sweep: t = 0.5 with c =
      // pi/2 looks along the tangent at f + pi/4.
      u = TravelDirection(f + t * c);
    } else if (distance <= 0) {
      u = TravelDirection(f);
      p = Add(m_from, Mul((extension & 1) ? distance : 0, u));
    } else {
      u = TravelDirection(f + c);
      p = Add(m_to, Mul((extension & 4) ? distance : 0, u));
    }
  } else {
    const double L = Length();
    double t, d;
    if (asRatio) {
      t = distance;
      d = t * L;
    } else {
      t = L == 0 ? 0 : distance / L;
      d = distance;
    }
    if (t < 0 && (extension & 1)) {
      u = TravelDirection(f);
      p = Add(m_from, Mul(d, u));
      if (Near(p, m_from, tol)) p = m_from;
    } else if (t > 1 && (extension & 4)) {
      u = TravelDirection(f + c);
      p = Add(m_to, Mul(d - L, u));
      if (Near(p, m_to, tol)) p = m_to;
    } else {
      // With a circle bit set, t keeps its value outside 0..1 and the angle below runs past the
      // end.
      if (t < 0 && !(extension & 3)) t = 0;
      if (t > 1 && !(extension & 12)) t = 1;
      const double a = f + t * c;
      p = OnCircle(m_center, m_radius, a);
      // Only the position snaps to the stored end; the direction still comes from the unsnapped
      // angle.
      if (Near(p, m_from, tol)) p = m_from;
      else if (Near(p, m_to, tol)) p = m_to;
      u = TravelDirection(a);
    }
  }
  if (from) *from = p;
  if (to) *to = Add(p, Mul(length, u));
}

void ArcImpl::QueryNormal(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from,
                          WKSPoint* to) {
  WKSPoint local;
  // The tangent's start is needed to turn its end about, even when the caller passes no from.
  WKSPoint* p = from ? from : &local;
  QueryTangent(extension, distance, asRatio, length, p, to);
  if (to && !(std::isnan(p->X) || std::isnan(p->Y))) *to = Add(*p, Perp(Sub(*to, *p), true));
}

void ArcImpl::QueryPointAndDistance(ULONG extension, const WKSPoint& point, bool asRatio, WKSPoint* nearest,
                                    double* distanceSquared, double* along, bool* rightSide) {
  if (IsLine()) {
    KernelToleranceScope scope(Norm(Sub(m_from, m_to), 2));
    Vector2D::QueryPointAndDistance(extension, point, m_from, m_to, asRatio, nearest, distanceSquared, along,
                                    rightSide);
    return;
  }
  UpdateRadius();
  UpdateAngles();
  KernelToleranceScope scope(m_radius);
  const double tol = ScopeTolerance();
  const double r = m_radius;
  // Set ahead of the early return for the center, so that path fills it too. With a circle bit the
  // whole circle decides, and a point on it counts as inside.
  if (rightSide) {
    if (extension & 10) *rightSide = IsCCW() != (Norm(Sub(point, m_center), 2) <= r);
    else *rightSide = (FindRelation(point, RelationSideOnly) & RelationRight) != 0;
  }
  WKSPoint localNearest;
  double localD2, localAlong;
  WKSPoint& n = nearest ? *nearest : localNearest;
  double& d2 = distanceSquared ? *distanceSquared : localD2;
  double& s = along ? *along : localAlong;
  // Every point of the arc is equally far from here and no angle is defined, so the from end is
  // taken.
  if (Near(point, m_center, tol)) {
    n = m_from;
    d2 = r * r;
    s = 0;
    return;
  }
  // Forcing both circle bits gives a point off the sweep a t on its nearer side: with c = 90
  // degrees, a point 135 degrees on gets 1.5, one 315 degrees on gets -0.5 rather than 3.5.
  const double t = ReturnT(point, extension | 10);
  const double f = m_fromAngle, c = m_centralAngle;

  // A ray from an end, away from the arc along u; it replaces the result when nearer.
  auto ray = [&](const WKSPoint& end, const WKSPoint& u, double& rayAlong) {
    WKSPoint foot;
    double rd2, ra;
    Vector2D::QueryPointAndDistance(8, point, end, Add(end, u), false, &foot, &rd2, &ra, nullptr);
    // Strictly nearer, so a tie keeps the earlier result and leaves rayAlong unset.
    if (!(rd2 < d2)) return false;
    n = foot;
    d2 = rd2;
    rayAlong = ra;
    return true;
  };

  if (IsPoint()) {
    n = m_from;
    d2 = Dot(Sub(point, m_from), Sub(point, m_from));
    s = 0;
    double ra;
    // A ratio of no length has no finite value, so a foot on a ray reports the largest double,
    // signed by its side.
    if ((extension & 1) && ray(m_from, Mul(-1, TravelDirection(f)), ra)) s = asRatio ? -DBL_MAX : -ra;
    if ((extension & 4) && ray(m_to, TravelDirection(f + c), ra)) s = asRatio ? DBL_MAX : ra;
    return;
  }

  const double L = Length();
  // Tells which unit s holds: a ratio from the arc, a length from a ray. The last step converts
  // only when the caller wants the other.
  bool ratio = true;
  // When t is off the sweep on a side with its tangent bit and no circle bit is set, no branch
  // below sets n; this distance lets the ray take over.
  d2 = DBL_MAX;
  s = 0;
  if ((t >= 0 && t <= 1) || (extension & 10)) {
    double d = std::fabs(Norm(Sub(point, m_center), 2) - r);
    if ((t == 0 || t == 1) && d <= tol) d = 0;
    if (d > tol || (t != 0 && t != 1)) n = Add(m_center, Scale(Sub(point, m_center), r));
    else n = t == 0 ? m_from : m_to;
    s = t;
    d2 = d * d;
  } else if (t > 1 && !(extension & 4)) {
    n = m_to;
    d2 = Dot(Sub(point, m_to), Sub(point, m_to));
    s = 1;
  } else if (t < 0 && !(extension & 1)) {
    n = m_from;
    d2 = Dot(Sub(point, m_from), Sub(point, m_from));
    s = 0;
  }
  double ra;
  if ((extension & 1) && ray(m_from, Mul(-1, TravelDirection(f)), ra)) {
    s = -ra;
    ratio = false;
  }
  if ((extension & 4) && ray(m_to, TravelDirection(f + c), ra)) {
    // Rays measure from their own end, so the arc's length is added: L = 10 and a foot 5 beyond
    // give 15, or 1.5 as a ratio.
    s = L + ra;
    ratio = false;
  }
  if (!asRatio && ratio) s *= L;
  else if (asRatio && !ratio) s /= L;
}

ULONG ArcImpl::FindRelation(const WKSPoint& point, RelationQueryEnum query) {
  if (IsLine()) return Vector2D::FindRelation(point, m_from, m_to, query, false);
  // Relies on the numeric order of the enumerators: those up to RelationSideOnly ask for a side.
  const bool side = query <= RelationSideOnly;
  UpdateRadius();
  UpdateAngles();
  KernelToleranceScope scope(m_radius);
  const double tol = ScopeTolerance();
  const double r = m_radius, f = m_fromAngle, c = m_centralAngle;
  if (SamePoint(point, m_center)) {
    if (!side) return RelationWithin;
    if (r <= 0) return RelationWithin | RelationOnLine;
    return RelationWithin | (c <= 0 ? RelationRight : RelationLeft);
  }
  const ULONG angle = IsInAngle(point, true);
  // Off the sweep the nearer end by angle decides, and a tie counts as beyond the end.
  ULONG bits = (angle & 1) ? RelationWithin : (angle & 2) ? RelationBeforeStart : RelationBeyondEnd;
  if (!side) return bits;
  constexpr ULONG sideBits = RelationOnLine | RelationLeft | RelationRight;
  if (bits & RelationWithin) {
    const WKSPoint v = Sub(point, m_center);
    if (std::fabs(Norm(v, 2) - r) < tol) return bits | RelationOnLine;
    const bool inside = Dot(v, v) < r * r;
    // The inside is to the right of a clockwise arc and to the left of a counter-clockwise one.
    return bits | (inside == !IsCCW() ? RelationRight : RelationLeft);
  }
  // Off the sweep: the side of the tangent line at the nearer end, taken in the direction of
  // travel, so that the side flows on from the arc's own across each end.
  const bool atTo = (bits & RelationBeyondEnd) != 0;
  const double a = atTo ? f + c : f;
  const WKSPoint u = IsPoint() ? WKSPoint{std::cos(a), std::sin(a)} : TravelDirection(a);
  const WKSPoint& end = atTo ? m_to : m_from;
  // The mask drops the position bits relative to the tangent segment, which would mix with those
  // already found from the sweep.
  return bits | (Vector2D::FindRelation(point, end, Add(end, u), RelationSideOnly, false) & sideBits);
}

}  // namespace KOVA
