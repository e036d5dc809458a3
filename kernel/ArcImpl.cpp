/*
 * Keeps a circular arc as two end points, a center and flag bits, and derives radius and signed
 * sweep from them on demand. Constructors and setters write the points and flags; UpdateRadius and
 * UpdateAngles then fill the caches at first use, so code that moves an end or the center must
 * drop the cache bits it makes stale. The sweep is positive counter-clockwise, and where the ends
 * coincide the minor bit alone tells no turn from a full one. An arc of radius 0 cannot rederive
 * its angles, so there they are real state. Input that describes no arc sets the empty flag
 * instead of raising an error.
 */
#include "kernel/ArcImpl.h"

#include <cmath>
#include <type_traits>

#include "framework/NumericConstants.h"
#include "kernel/AffineMatrix.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

// Kernels copy arcs freely in their loops and the segment class hands its arc out by reference.
static_assert(std::is_trivially_copyable_v<ArcImpl>);

namespace {

WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

}  // namespace

// Brings an angle into (-pi, pi]: 3pi/2 becomes -pi/2, and -pi becomes pi, so that each direction
// has one value. NaN fails both tests and comes back unchanged.
double ArcImpl::WrapAngle(double angle) {
  if (angle > c_Pi || angle <= -c_Pi) {
    angle = std::remainder(angle, c_TwoPi);  // [-pi, pi]; NaN for inf
    if (angle <= -c_Pi) angle += c_TwoPi;
    else if (angle > c_Pi) angle -= c_TwoPi;
  }
  return angle;
}

double ArcImpl::SnapAngle(double radius) {
  const double tolerance = Vector2D::ToleranceInForce(radius / c_SULimit);
  const double relative = tolerance / radius;
  // A NaN ratio (no radius) keeps the kernel epsilon; a zero tolerance snaps nothing.
  return relative < c_Fudge ? relative : c_Fudge;
}

ArcImpl::ArcImpl()
    : m_from{NumericConstants::TheNaN, NumericConstants::TheNaN},
      m_to(m_from),
      m_center(m_from),
      m_interior(m_from),
      m_fromAngle(NumericConstants::TheNaN),
      m_centralAngle(NumericConstants::TheNaN),
      m_radius(NumericConstants::TheNaN),
      m_flags(FlagEmpty) {}

// An empty center makes a line. For distinct ends UpdateAngles recomputes the minor bit from the
// sweep that ccw gives, so a contradicting argument is overruled. For equal ends the bit is left
// as passed, since it alone says whether this is a full circle.
ArcImpl::ArcImpl(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, bool minor) : ArcImpl() {
  m_center = center;
  m_from = from;
  m_to = to;
  m_flags = 0;
  if (WKS::IsEmpty(center)) {
    m_flags = FlagLine;
    return;
  }
  if (ccw) m_flags |= FlagCCW;
  if (minor) m_flags |= FlagMinor;
  if (!SamePoint(from, to)) UpdateAngles();
}

ArcImpl::ArcImpl(const WKSPoint& center, double radius, double fromAngle, double centralAngle) : ArcImpl() {
  if (!std::isfinite(fromAngle) || !std::isfinite(centralAngle)) return;  // no direction: empty
  // The radius is cached while the angles normalize, so that their snaps see it.
  m_flags = (centralAngle > 0 ? FlagCCW : 0) | FlagRadiusCached;
  m_center = center;
  m_fromAngle = fromAngle;
  m_centralAngle = centralAngle;
  m_radius = radius;
  // Only the end angle goes in, so surplus turns vanish: from 0 with a sweep of 3pi ends at pi and
  // sweeps pi. A sweep of 2pi ends where it began, and the unset minor bit makes the zero
  // difference a full turn again.
  NormalizeAngles(fromAngle + centralAngle);
  const double a = m_fromAngle;
  const double c = m_centralAngle;
  m_from = OnCircle(center, radius, a);
  m_to = OnCircle(center, radius, a + c);
  if (std::fabs(c) == c_TwoPi || c == 0) m_to = m_from;
  // The computed ends are rounded, so radius and angles are derived afresh from the stored points
  // at the next use.
  m_flags &= ~(FlagAnglesCached | FlagRadiusCached);
}

// A copy relative to origin. A shift changes neither radius nor angles, so the copied caches stay
// valid.
ArcImpl::ArcImpl(const ArcImpl& other, const WKSPoint& origin) : ArcImpl(other) {
  m_from = Sub(m_from, origin);
  m_to = Sub(m_to, origin);
  m_center = Sub(m_center, origin);
  if (m_flags & FlagInterior) m_interior = Sub(m_interior, origin);
}

void ArcImpl::UpdateRadius() {
  if (m_flags & (FlagRadiusCached | FlagLine)) return;
  // The ends need not be equally far from the center, so the mean counts: distances of 9.998 and
  // 10.002 give 10.
  m_radius = 0.5 * (Norm(Sub(m_center, m_from), 2) + Norm(Sub(m_center, m_to), 2));
  m_flags |= FlagRadiusCached;
}

void ArcImpl::UpdateAngles() {
  // A point arc has its ends on its center, which gives no direction; recomputing would destroy
  // the angles it stores.
  if (m_flags & (FlagAnglesCached | FlagLine | FlagPoint)) return;
  m_fromAngle = Angle(Sub(m_from, m_center));
  NormalizeAngles(Angle(Sub(m_to, m_center)));
}

// Turns the from angle and toAngle into a signed sweep in the direction of the orientation bit.
// From 170 to -170 degrees, counter-clockwise lifts the end to 190 and sweeps 20; clockwise sweeps
// -340. A NaN toAngle keeps the stored sweep.
void ArcImpl::NormalizeAngles(double toAngle) {
  const double f = WrapAngle(m_fromAngle);
  m_fromAngle = f;
  UpdateRadius();
  const double e = SnapAngle(m_radius);
  double c;
  if (std::isnan(toAngle)) {
    c = m_centralAngle;
  } else {
    double t = WrapAngle(toAngle);
    if (!IsCCW() && t > f) t -= c_TwoPi;
    else if (IsCCW() && t < f) t += c_TwoPi;
    c = t - f;
    // Equal or nearly equal ends: the minor bit tells a full turn from no turn.
    if (std::fabs(c) < e && !IsMinor()) c = IsCCW() ? c_TwoPi : -c_TwoPi;
    else if (std::fabs(c) > c_TwoPi - e && IsMinor()) c = 0;
  }
  // Within the snap angle of a full turn or of none, the sweep becomes exact and the to point is
  // overwritten with the from point. Merely asking for the angles can therefore change m_to.
  if (std::fabs(c) > c_TwoPi - e) {
    c = c >= 0 ? c_TwoPi : -c_TwoPi;
    m_to = m_from;
  }
  if (std::fabs(c) < e) {
    c = 0;
    m_to = m_from;
  }
  m_centralAngle = c;
  if (std::fabs(c) <= c_Pi) m_flags |= FlagMinor;
  else m_flags &= ~FlagMinor;
  // A zero or NaN sweep has no sign, so the orientation set before is kept.
  if (c != 0 && !std::isnan(c)) {
    if (c > 0) m_flags |= FlagCCW;
    else m_flags &= ~FlagCCW;
  }
  m_flags |= FlagAnglesCached;
}

void ArcImpl::UpdateCenterFromEndpoints(double chord) {
  if (m_flags & (FlagLine | FlagPoint)) return;
  // Must come before the center is overwritten: without a cached radius, it is measured from the
  // old center.
  UpdateRadius();
  const double r = m_radius;
  if (chord < 0) chord = Norm(Sub(m_from, m_to), 2);
  if (!(chord > 0)) return;
  m_center = Mid(m_from, m_to);
  // The center stands off the chord's midpoint by h: radius 5 and chord 6 give sqrt(8 * 2) = 4. It
  // lies left of the chord for a counter-clockwise minor or clockwise major arc, else right. If
  // the chord is about the diameter or longer, the midpoint stays the center and the radius
  // becomes half the chord.
  if (1.9999999999 * r > chord) {
    const double h = std::sqrt((r + chord / 2) * (r - chord / 2));
    m_center = Add(m_center, Mul(h / chord, Perp(Sub(m_to, m_from), IsCCW() != IsMinor())));
  }
  m_flags &= ~(FlagAnglesCached | FlagRadiusCached);
}

// Derives the orientation from the minor bit and the side of the chord on which the center lies.
// Seen from (0,0), ends (1,0) and (0,1) give d = 1: counter-clockwise if minor, clockwise if not.
// A center on the chord, as in a half circle, decides nothing; then the hint is tried in its
// place, and without a decision the arc stays empty.
void ArcImpl::UpdateIsCCW(const WKSPoint* hint) {
  auto decide = [this](const WKSPoint& p) {
    const double a = (m_from.X - p.X) * (m_to.Y - p.Y);
    const double b = (m_to.X - p.X) * (m_from.Y - p.Y);
    const double d = a - b;
    if (!(std::fabs(d) > Vector2D::c_Fudge * (std::fabs(a) + std::fabs(b)))) return false;
    if ((d <= 0) != IsMinor()) m_flags |= FlagCCW;
    else m_flags &= ~FlagCCW;
    m_flags &= ~FlagEmpty;
    return true;
  };
  if (decide(m_center)) return;
  m_flags |= FlagEmpty;
  if (hint) decide(*hint);
}

bool ArcImpl::bIsCenterValid(double tolerance) const {
  return std::fabs(Norm(Sub(m_center, m_from), 2) - Norm(Sub(m_center, m_to), 2)) <= tolerance;
}

void ArcImpl::Move(double dx, double dy) {
  if (IsEmpty()) return;
  const WKSPoint v{dx, dy};
  m_from = Add(m_from, v);
  m_to = Add(m_to, v);
  if (m_flags & FlagInterior) m_interior = Add(m_interior, v);
  if (!IsLine()) m_center = Add(m_center, v);
}

void ArcImpl::ReverseOrientation() {
  // With coinciding ends there is nothing to swap, so the stored angles are reversed: from 0
  // sweeping pi/2 becomes from pi/2 sweeping -pi/2.
  if (IsPoint()) {
    m_fromAngle = WrapAngle(m_fromAngle + m_centralAngle);
    m_centralAngle = -m_centralAngle;
    m_flags ^= FlagCCW;
    return;
  }
  const WKSPoint from = m_from;
  m_from = m_to;
  m_to = from;
  m_flags &= ~FlagAnglesCached;
  m_flags ^= FlagCCW;
}

void ArcImpl::ConstructPointCircle(WKSPoint point, bool ccw) {
  m_flags = FlagAnglesCached | FlagRadiusCached | FlagPoint | (ccw ? FlagCCW : 0);
  m_radius = 0;
  m_center = m_from = m_to = point;
  m_fromAngle = 0;
  m_centralAngle = ccw ? c_TwoPi : -c_TwoPi;
}

// The points are taken by value, so a caller may pass the arc's own ends or center.
void ArcImpl::ConstructCircle(WKSPoint center, WKSPoint from, bool ccw) {
  if (SamePoint(center, from)) {
    ConstructPointCircle(center, ccw);
    return;
  }
  m_flags = FlagAnglesCached | FlagRadiusCached | (ccw ? FlagCCW : 0);
  m_from = m_to = from;
  m_center = center;
  m_radius = Norm(Sub(from, center), 2);
  m_fromAngle = Angle(Sub(from, center));
  m_centralAngle = ccw ? c_TwoPi : -c_TwoPi;
}

void ArcImpl::PutCoordsByAngle(const WKSPoint& center, double fromAngle, double centralAngle, double radius) {
  // Read before the flags are cleared; it decides the orientation only for a sweep of 0, which has
  // no sign.
  const bool ccw = IsEmpty() || IsCCW();
  m_flags = 0;
  // NaN inputs fail these tests too: they describe no arc.
  if (!(radius >= 0) || !(std::fabs(centralAngle) <= c_TwoPi + c_Fudge) || !std::isfinite(fromAngle)) {
    m_flags = FlagEmpty;
    return;
  }
  if (std::fabs(centralAngle) > c_TwoPi) centralAngle = std::copysign(c_TwoPi, centralAngle);
  if (radius == 0) m_flags |= FlagPoint;
  m_center = center;
  m_radius = radius;
  m_fromAngle = fromAngle;
  m_centralAngle = centralAngle;
  if (centralAngle != 0 ? centralAngle > 0 : ccw) m_flags |= FlagCCW;
  if (std::fabs(centralAngle) <= c_Pi) m_flags |= FlagMinor;
  // The angles are marked cached here so that the collapsed arc remembers its direction and sweep;
  // put_Radius can reopen it from them.
  if (radius == 0) {
    m_from = m_to = center;
    m_flags |= FlagAnglesCached;
    return;
  }
  m_from = OnCircle(center, radius, fromAngle);
  // A nearly full sweep closes exactly, with the minor bit clear, so that UpdateAngles reads the
  // equal ends as a full turn.
  if (std::fabs(std::fabs(centralAngle) - c_TwoPi) > SnapAngle(radius))
    m_to = OnCircle(center, radius, fromAngle + centralAngle);
  else
    m_to = m_from;
}

// The orientation comes from ccw alone; the sign of centralAngle is ignored.
void ArcImpl::ConstructEndPointsCentralAngle(const WKSPoint& from, const WKSPoint& to, bool ccw, double centralAngle) {
  const double a = std::fabs(centralAngle);
  m_flags = (ccw ? FlagCCW : 0) | (a <= c_Pi ? FlagMinor : 0);
  m_from = from;
  m_to = to;
  if (std::isnan(a)) {
    m_flags = FlagEmpty;
  } else if (SamePoint(from, to)) {
    m_fromAngle = 0;
    m_centralAngle = ccw ? a : -a;
    m_radius = 0;
    m_center = from;
    m_flags |= FlagAnglesCached | FlagRadiusCached | FlagPoint;
  } else if (a < c_Fudge) {
    m_flags |= FlagLine;
  } else if (a + c_Fudge > c_TwoPi) {
    m_flags |= FlagEmpty;  // no full circle passes through two distinct points
  } else {
    m_center = Mid(from, to);
    if (!(std::fabs(a - c_Pi) <= c_Fudge)) {
      // Signed distance of the center from the chord's midpoint. A chord of 2 with a = pi/2 gives
      // 1 / tan(pi/4) = 1. Above pi the tangent is negative, which puts the center across the
      // chord as a major arc needs.
      double d = (Norm(Sub(to, from), 2) * 0.5) / std::tan(a * 0.5);
      if (ccw) d = -d;
      m_center = Add(m_center, Scale(Perp(Sub(to, from), true), d));
    }
  }
}

void ArcImpl::ConstructEndPointsInscribedAngle(const WKSPoint& from, const WKSPoint& to, bool ccw,
                                               double inscribedAngle) {
  m_flags = 0;
  if (!(inscribedAngle >= 0 && inscribedAngle <= c_Pi)) {
    m_flags = FlagEmpty;
  } else if (inscribedAngle < c_Fudge || inscribedAngle > c_Pi - c_Fudge) {
    m_flags = FlagLine;
    m_from = from;
    m_to = to;
  } else {
    // The arc opposite an inscribed angle is twice that angle, and this arc is the rest of the
    // circle: pi/2 gives a half circle, 3pi/4 a sweep of pi/2.
    ConstructEndPointsCentralAngle(from, to, ccw, 2 * (c_Pi - inscribedAngle));
  }
}

void ArcImpl::ConstructEndPointsRadius(const WKSPoint& from, const WKSPoint& to, bool ccw, double radius, bool minor) {
  // Marking the radius cached makes UpdateCenterFromEndpoints use the given value instead of
  // measuring from the previous center.
  m_flags = FlagRadiusCached;
  radius = std::fabs(radius);
  m_radius = radius;
  if (!std::isfinite(radius)) {
    m_flags = FlagEmpty;
    return;
  }
  KernelToleranceScope scope(radius);
  const double chord = Norm(Sub(to, from), 2);
  // A chord may exceed the diameter by the tolerance; the arc is then a half circle whose radius
  // grows to half the chord.
  if (!(chord <= 2 * radius + Vector2D::ToleranceInForce(0))) {
    m_flags = FlagEmpty;
    return;
  }
  if (chord != 0) {
    m_from = from;
    m_to = to;
    if (ccw) m_flags |= FlagCCW;
    if (minor) m_flags |= FlagMinor;
    UpdateCenterFromEndpoints(chord);
  } else if (radius == 0) {
    ConstructPointCircle(from, ccw);
  } else {
    m_flags = FlagEmpty;  // one point fixes no circle of a given radius
  }
}

void ArcImpl::ConstructThreePoints(const WKSPoint& from, const WKSPoint& middle, const WKSPoint& to, bool keepCenter) {
  // Saved because the closed cases below take orientation and shape from the arc as it was before.
  const ULONG previous = m_flags;
  m_from = from;
  m_to = to;
  m_flags &= ~FlagInterior;
  KernelToleranceScope scope(Norm(Sub(from, middle), 0) + Norm(Sub(middle, to), 0));
  const ULONG rel = Vector2D::FindRelation(middle, from, to, RelationSideAndPosition, false);
  if (!(rel & RelationDegenerate)) {
    m_flags = 0;
    if (rel & RelationOnLine) {
      m_flags = FlagLine;
      return;
    }
    // A middle point right of the line from start to end means a counter-clockwise arc: (1,0),
    // (0,1), (-1,0) runs that way. The center is where the perpendicular bisectors of the two
    // partial chords cross.
    if (rel & RelationRight) m_flags |= FlagCCW;
    const WKSPoint m1 = Mid(from, middle);
    const WKSPoint m2 = Mid(middle, to);
    WKSPoint center;
    const IntersectResult r = Vector2D::Intersection(m1, Add(m1, Perp(Sub(middle, from), true)), 5, m2,
                                                     Add(m2, Perp(Sub(middle, to), true)), 5, &center, nullptr, nullptr);
    if (IntersectCount(r) == 0) {
      m_flags = FlagLine;
      return;
    }
    m_center = center;
    UpdateAngles();
    return;
  }
  if (rel & RelationOnLine) {
    ConstructPointCircle(middle, (previous & (FlagCCW | FlagEmpty)) != 0);
    return;
  }
  // The ends coincide and there is no earlier center to go by, so middle is taken as the point
  // diametrically opposite.
  if (previous & (FlagEmpty | FlagLine | FlagPoint)) {
    m_flags = 0;
    m_center = Mid(from, middle);
    return;
  }
  m_flags = previous & (FlagCCW | FlagMinor);
  const WKSPoint m1 = Mid(from, middle);
  if (keepCenter) {
    WKSPoint foot;
    Vector2D::QueryPointAndDistance(10, m_center, m1, Add(m1, Perp(Sub(middle, from), true)), false, &foot, nullptr,
                                    nullptr, nullptr);
    // The nearest point to the old center that is equally far from the ends and middle, so the
    // circle passes through them with the least shift.
    m_center = foot;
  } else {
    m_center = Vector2D::QueryPoint(Mid(from, to), middle, 0, 0.5, true);
  }
}

void ArcImpl::PutCoordsEx(const WKSPoint* newFrom, const WKSPoint* newTo) {
  // Copied first, because the pointers may refer to this arc's own ends, which are overwritten
  // below.
  const WKSPoint nf = *newFrom;
  const WKSPoint nt = *newTo;
  if (!IsLine() && !IsEmpty() && !SamePoint(m_from, m_to) && !SamePoint(nf, nt)) {
    // The similarity taking the old ends onto the new ones carries the center along; the
    // orientation, the minor bit and the sweep stay. Ends that are not finite fit nothing:
    // the arc is empty rather than centered on NaN.
    const WKSPoint sources[2] = {m_from, m_to};
    const WKSPoint targets[2] = {nf, nt};
    AffineMatrix similarity;
    if (similarity.DefineConformalFromControlPointsEx(2, sources, targets) != AffineMatrix::FitStatus::Fitted) {
      m_flags = FlagEmpty;
      return;
    }
    m_center = similarity.Transform(m_center);
    m_from = nf;
    m_to = nt;
    m_flags &= ~(FlagAnglesCached | FlagRadiusCached | FlagInterior);
    return;
  }
  // Measured while the old ends are still in place.
  UpdateRadius();
  const double r = m_radius;
  const bool wasClosed = SamePoint(m_from, m_to);
  m_from = nf;
  m_to = nt;
  m_flags &= ~FlagInterior;
  if (IsLine()) return;
  if (IsEmpty()) {
    m_flags = (m_flags & ~FlagEmpty) | FlagLine;
    return;
  }
  if (SamePoint(nf, nt)) {
    if (IsPoint()) {
      m_center = nf;
      return;
    }
    const WKSPoint u = Sub(m_center, nf);
    // Averages the old center with the one that would keep the radius. With center (0,0), radius 5
    // and new end (7,0), the candidates are (0,0) and (2,0), giving center (1,0) and radius 6.
    // Clearing the minor bit makes the result a full circle.
    m_center = Mul(0.5, Add(Add(nf, m_center), Scale(u, r)));
    m_flags &= ~(FlagAnglesCached | FlagRadiusCached | FlagMinor);
    return;
  }
  // An opened circle moves its center to the nearest point on the new chord's bisector, so both
  // ends are equally far from it.
  if (wasClosed) {
    const WKSPoint m = Mid(nf, nt);
    WKSPoint foot;
    Vector2D::QueryPointAndDistance(10, m_center, m, Add(m, Perp(Sub(nt, nf), true)), false, &foot, nullptr, nullptr,
                                    nullptr);
    m_center = foot;
    m_flags &= ~(FlagAnglesCached | FlagRadiusCached);
    UpdateAngles();
  }
}

void ArcImpl::put_Radius(double radius) {
  if (IsEmpty() || IsLine() || !(radius >= 0)) {
    m_flags |= FlagEmpty;
    return;
  }
  if (radius == 0) {
    // Has to precede the point flag, with which UpdateAngles returns at once and the direction
    // would be lost.
    UpdateAngles();
    m_flags |= FlagPoint;
  } else {
    m_flags &= ~FlagPoint;
  }
  UpdateRadius();
  const double r = m_radius;
  // Collapsing and reopening go through the angles, as scaling by a ratio cannot. A quarter arc
  // set to radius 0 and then to 3 returns as a quarter arc about the same center; without stored
  // angles it opens as a full circle.
  if (!(r > 0) || radius <= 0) {
    if (!(m_flags & FlagAnglesCached)) {
      m_fromAngle = 0;
      m_centralAngle = c_TwoPi;
      m_flags |= FlagAnglesCached;
    }
    PutCoordsByAngle(m_center, m_fromAngle, m_centralAngle, radius);
    return;
  }
  const double k = radius / r;
  m_from = Add(m_center, Mul(k, Sub(m_from, m_center)));
  m_to = Add(m_center, Mul(k, Sub(m_to, m_center)));
  if (m_flags & FlagInterior) m_interior = Add(m_center, Mul(k, Sub(m_interior, m_center)));
  // Measured from the rounded ends, so the cached value equals what UpdateRadius would compute.
  m_radius = 0.5 * (Norm(Sub(m_from, m_center), 2) + Norm(Sub(m_to, m_center), 2));
  m_flags &= ~FlagAnglesCached;
}

}  // namespace KOVA
