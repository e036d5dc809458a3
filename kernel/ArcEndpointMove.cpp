// Moving one end of an arc while the tangent at the other end stays: the new center lies on
// the normal at the fixed end, as far from the new end as from the fixed one.
#include <cmath>

#include "kernel/ArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

namespace {

// A stored interior point goes to its nearest point of the rebuilt arc, and is dropped when
// that is no longer strictly between the ends.
void KeepInteriorOnArc(ArcImpl& arc) {
  if (!(arc.m_flags & ArcImpl::FlagInterior)) return;
  const WKSPoint interior = arc.m_interior;
  double t = 0;
  arc.QueryPointAndDistance(0, interior, true, &arc.m_interior, nullptr, &t, nullptr);
  if (!(t > 0 && t < 1)) arc.m_flags &= ~ArcImpl::FlagInterior;
}

}  // namespace

void ArcImpl::UpdateCenterKeepTangent(const WKSPoint& p, bool fromEnd) {
  if (IsEmpty()) return;
  WKSPoint& moving = fromEnd ? m_from : m_to;
  if (SamePoint(moving, p)) return;
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
    m_flags = FlagEmpty;
    return;
  }
  UpdateRadius();
  KernelToleranceScope scope(IsLine() ? Norm(Sub(m_from, m_to), 2) : m_radius);
  const double tol = Vector2D::RawTolerance();
  const WKSPoint fixed = fromEnd ? m_to : m_from;
  const double d = Norm(Sub(p, fixed), 0);

  if (SamePoint(m_from, m_to)) {
    if (IsLine()) {
      moving = p;  // a line without length has no direction to keep
      return;
    }
    if (IsPoint() && std::fabs(m_centralAngle) < c_TwoPi - c_Fudge) {
      // A collapsed arc kept as a point: its angles say where it was heading. It opens as a
      // unit circle through the fixed end, which then carries that direction.
      if (d <= tol) return;
      const double a = m_fromAngle + (fromEnd ? m_centralAngle : 0);
      m_center = Sub(m_from, {std::cos(a), std::sin(a)});
      m_flags &= ~(FlagPoint | FlagAnglesCached | FlagRadiusCached);
    } else {
      if (IsPoint()) m_center = m_from;
      UpdateRadius();
      const double r = m_radius;
      if (d <= tol) {
        // Both ends follow, so the circle stays closed; a point circle keeps its center on it.
        m_from = m_to = p;
        if (IsPoint()) m_center = p;
        else m_flags &= ~(FlagAnglesCached | FlagRadiusCached);
      } else {
        const double rp = Norm(Sub(p, m_center), 2);
        const double radius = r > rp ? r : (r + rp) * 0.5;
        const WKSPoint from = fromEnd ? p : m_from;
        const WKSPoint to = fromEnd ? m_to : p;
        ConstructEndPointsRadius(from, to, IsCCW(), radius, false);
      }
      KeepInteriorOnArc(*this);
      return;
    }
  }

  if (IsLine()) {
    if (Vector2D::FindRelation(p, m_from, m_to, RelationSideOnly, false) & RelationOnLine) {
      moving = p;
      return;
    }
    // The line's direction becomes the tangent at the fixed end of a counter-clockwise circle.
    m_center = Add(fixed, Perp(Sub(m_from, m_to), true));
    m_flags = (m_flags & ~(FlagLine | FlagAnglesCached | FlagRadiusCached)) | FlagCCW;
  }
  if (d <= tol) {
    moving = fixed;  // closes on its circle
    m_flags &= ~FlagAnglesCached;
    KeepInteriorOnArc(*this);
    return;
  }
  moving = p;
  // The center is fixed + k n, n from the fixed end to the old center, at equal distance from
  // the fixed end and p: k = |v|^2 / (2 v . n) with v = p - fixed. Solved in this form rather
  // than by crossing the normal with the chord's bisector, whose short direction vectors a
  // tolerance snap would bend when p lies near the fixed end.
  const WKSPoint n = Sub(m_center, fixed);
  const WKSPoint v = Sub(p, fixed);
  if (Vector2D::FindRelation(p, fixed, Add(fixed, Perp(n, true)), RelationSideOnly, false) & RelationOnLine) {
    // p lies on the tangent at the fixed end: no circle through both keeps it.
    m_flags = (m_flags | FlagLine) & ~FlagInterior;
    return;
  }
  const double vn = Dot(v, n);
  // A center across the tangent line reverses the turn, so that travel at the fixed end keeps
  // its direction.
  if (vn < 0) m_flags ^= FlagCCW;
  m_center = Add(fixed, Mul(Dot(v, v) / (2 * vn), n));
  m_flags &= ~(FlagAnglesCached | FlagRadiusCached);
  KeepInteriorOnArc(*this);
}

}  // namespace KOVA
