#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/EllipticArcImpl.h"
#include "vexa/circulararc.h"

namespace KOVA {

using namespace WKS;
namespace F = EllipticArcFlags;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr double c_HalfPi = 0.5 * c_Pi;
// A point arc's ratio within this of 0 or 1 is taken as exactly that.
constexpr double c_RatioSnap = 1e-6;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

void SetFlag(const EllipticArcImpl& arc, ULONG flag, bool on) {
  arc.m_flags = on ? (arc.m_flags | flag) : (arc.m_flags & ~flag);
}

// The parameter of x on the collapsed ellipse of semi-axis a. Within the tolerance of a vertex
// it is the vertex's, where the arccosine would lose half the digits; rounding may also carry
// |x| a last bit past a.
double Acos(double x, double a) {
  if (std::fabs(x) >= a - EllipticArcImpl::Tolerance()) return x < 0 ? c_Pi : 0;
  return std::acos(std::clamp(x / a, -1.0, 1.0));
}

// Within the tolerance, or exactly there when none is in force.
bool Near(const WKSPoint& p, const WKSPoint& q, double tol) {
  return Norm(Sub(p, q), 0) <= tol || Same(p, q);
}

// PutCoords on the arc itself; the caller hands it a scratch copy.
LONG PutCoordsOn(EllipticArcImpl& arc, bool inStandard, const WKSPoint& center, const WKSPoint& from,
                 const WKSPoint& to, double rotation, double axisRatio, LONG orientation, bool industrialStrength) {
  const bool wasEmpty = arc.IsEmpty();
  bool prevCCW = false, prevMinor = false;
  if (!wasEmpty) {
    arc.UpdateVs();
    prevCCW = arc.IsCCW();
    prevMinor = arc.IsMinor();
  }
  arc.m_flags = 0;
  arc.m_rotation = rotation;
  arc.m_center = center;
  arc.m_axisRatio = axisRatio;
  arc.m_from = arc.m_stdFrom = from;
  arc.m_to = arc.m_stdTo = to;
  if (inStandard) {
    arc.TransformFromEllipseStd(arc.m_from);
    arc.TransformFromEllipseStd(arc.m_to);
  } else {
    arc.TransformToEllipseStd(arc.m_stdFrom);
    arc.TransformToEllipseStd(arc.m_stdTo);
  }
  arc.m_flags |= F::StdEndsCached;

  const double tol = EllipticArcImpl::Tolerance();
  const WKSPoint origin = inStandard ? WKSPoint{0, 0} : center;
  SetFlag(arc, F::ToAtCenter, Near(to, origin, tol));
  SetFlag(arc, F::FromAtCenter, Near(from, origin, tol));
  SetFlag(arc, F::IsPoint, arc.ToAtCenter() && arc.FromAtCenter());

  if (arc.IsPoint()) {
    if (axisRatio <= c_RatioSnap) arc.m_axisRatio = 0;
    if (1 - axisRatio <= c_RatioSnap) arc.m_axisRatio = 1;
    SetFlag(arc, F::IsLine, arc.m_axisRatio == 0);
    SetFlag(arc, F::IsCircular, arc.m_axisRatio == 1);
    // Direction and size come from the request where it names them, else from the previous arc
    // (clockwise and major after an empty one); the sweep is a whole turn or, for a minor arc, a
    // quarter turn, so that the arc keeps its direction through later edits.
    const bool ccw = orientation == kovaArcCounterClockwise || (orientation != kovaArcClockwise && prevCCW);
    const bool minor = orientation == kovaArcMinor || (orientation != kovaArcMajor && prevMinor);
    arc.m_fromV = 0;
    arc.m_centralV = (minor ? c_HalfPi : c_TwoPi) * (ccw ? 1 : -1);
    SetFlag(arc, F::IsCCW, ccw);
    SetFlag(arc, F::IsMinor, minor);
    SetFlag(arc, F::IsClosed, !minor);
    arc.m_flags |= F::VsCached | F::VsNormalized;
    return EllipticArcImpl::c_Built;
  }

  if (axisRatio == 0)
    arc.m_flags |= F::IsLine;
  else if (industrialStrength)
    arc.UpdateAxesIndustrialStrength(0);
  else
    arc.UpdateAxesClassic();

  if (arc.IsLine()) {
    // The repair may have moved the center onto the chord's midpoint.
    const WKSPoint& c = arc.m_center;
    arc.m_semiMinor = arc.m_semiMinorSquared = 0;
    arc.m_semiMajorSquared = std::max(Dot(Sub(arc.m_from, c), Sub(arc.m_from, c)),
                                      Dot(Sub(arc.m_to, c), Sub(arc.m_to, c)));
    arc.m_semiMajor = std::sqrt(arc.m_semiMajorSquared);
    arc.m_flags |= F::AxesCached;
    if (orientation == kovaArcCounterClockwise) arc.m_flags |= F::IsCCW;
    const double m = std::max(std::fabs(arc.m_stdFrom.X), std::fabs(arc.m_stdTo.X));
    if (m > arc.m_semiMajor) {
      arc.m_semiMajor = m;
      arc.m_semiMajorSquared = m * m;
    }
    if (!(arc.m_semiMajor > 0)) return EllipticArcImpl::c_CenterMisfit;
    arc.m_fromV = Acos(arc.m_stdFrom.X, arc.m_semiMajor);
    const double toV = Acos(arc.m_stdTo.X, arc.m_semiMajor);
    arc.m_flags |= F::VsCached;
    arc.m_flags &= ~F::VsNormalized;
    arc.NormalizeVs(toV);
    // On the collapsed ellipse V and -V are one point: -toV picks the other arc between the ends.
    const bool flip = (orientation == kovaArcMajor && arc.IsMinor()) || (orientation == kovaArcMinor && !arc.IsMinor());
    if (flip) {
      SetFlag(arc, F::IsMinor, orientation == kovaArcMinor);
      arc.m_flags &= ~F::VsNormalized;
      arc.NormalizeVs(-toV);
    }
  }

  if (!arc.IsCenterValid()) return EllipticArcImpl::c_CenterMisfit;

  const WKSPoint off = Sub(Add(arc.m_from, arc.m_to), Mul(2, arc.m_center));
  const bool halfEllipse = Norm(off, 0) <= 2 * tol || (off.X == 0 && off.Y == 0);
  if (!arc.Has(F::VsNormalized)) {
    SetFlag(arc, F::IsCCW, prevCCW);
    SetFlag(arc, F::IsMinor, prevMinor);
  }
  switch (orientation) {
    case kovaArcCounterClockwise:
      arc.m_flags |= F::IsCCW;
      break;
    case kovaArcClockwise:
      arc.m_flags &= ~F::IsCCW;
      break;
    case kovaArcMinor:
      arc.m_flags |= F::IsMinor;
      if (!halfEllipse)
        SetFlag(arc, F::IsCCW, (Vector2D::FindRelation(arc.m_center, arc.m_from, arc.m_to, RelationSideOnly, false) &
                                RelationLeft) != 0);
      break;
    case kovaArcMajor:
      arc.m_flags &= ~F::IsMinor;
      if (!halfEllipse)
        SetFlag(arc, F::IsCCW, (Vector2D::FindRelation(arc.m_center, arc.m_from, arc.m_to, RelationSideOnly, false) &
                                RelationRight) != 0);
      break;
    default:
      break;
  }
  return EllipticArcImpl::c_Built;
}

}  // namespace

LONG EllipticArcImpl::PutCoords(bool inStandard, const WKSPoint& center, const WKSPoint& from, const WKSPoint& to,
                                double rotation, double axisRatio, LONG orientation, bool industrialStrength) {
  if (!Finite(center) || !Finite(from) || !Finite(to) || !std::isfinite(rotation) ||
      !(axisRatio >= 0 && axisRatio <= 1))
    return c_InvalidArgument;
  EllipticArcImpl work(*this);
  const LONG r = PutCoordsOn(work, inStandard, center, from, to, rotation, axisRatio, orientation, industrialStrength);
  if (r == c_Built) *this = work;
  return r;
}

bool EllipticArcImpl::UpdateAxesIndustrialStrength(LONG depth) {
  if (Has(F::AxesCached)) return true;
  UpdateEllipseEnd(false);
  const double r0 = m_axisRatio;
  if (TryAxisRatio()) return true;
  const double x1 = m_stdFrom.X, y1 = m_stdFrom.Y, x2 = m_stdTo.X, y2 = m_stdTo.Y;
  const double Y = y2 * y2 - y1 * y1, X = x1 * x1 - x2 * x2;
  if (X != 0) {
    // The ratio for which both ends lie on one ellipse of this center and rotation.
    const double q = Y / X;
    m_axisRatio = q >= 1 ? 1 : (q <= 0 ? 0 : std::sqrt(q));
    if (TryAxisRatio()) return true;
  }
  const double tol = Tolerance();
  if (std::fabs(Y) <= tol * tol && std::fabs(X) <= tol * tol && m_axisRatio != 0) {
    m_axisRatio = 1;
    if (TryAxisRatio()) return true;
  }
  if (depth % 2 == 0 && std::fabs(X) < std::fabs(Y)) {
    // The ends spread more across the major axis than along it: try the quarter-turned frame.
    EllipticArcImpl turned(*this);
    turned.m_axisRatio = r0;
    turned.m_rotation += c_HalfPi;
    turned.m_flags &= ~(F::TrigCached | F::StdEndsCached | F::RotationNormalized);
    turned.UpdateAxesIndustrialStrength(depth + 1);
    *this = turned;
    return true;
  }
  Construct2Points(m_from, m_to, false);
  return true;
}

bool EllipticArcImpl::ConstructPointEllipse(const WKSPoint& point, bool isCCW) {
  if (!Finite(point)) return false;
  m_from = m_to = m_center = point;
  m_rotation = 0;
  m_axisRatio = 1;
  m_fromV = 0;
  m_semiMajor = m_semiMinor = m_semiMajorSquared = m_semiMinorSquared = 0;
  m_centralV = isCCW ? c_TwoPi : -c_TwoPi;
  m_flags = F::AxesCached | F::VsCached | F::VsNormalized | F::IsPoint | F::IsCircular | F::ToAtCenter |
            F::FromAtCenter | F::IsClosed | F::RotationNormalized | (isCCW ? F::IsCCW : 0);
  return true;
}

bool EllipticArcImpl::Construct2Points(const WKSPoint& from, const WKSPoint& to, bool toAtCenter) {
  if (!Finite(from) || !Finite(to)) return false;
  const bool wasCCW = !IsEmpty() && IsCCW();
  if (Same(from, to)) {
    ConstructPointEllipse(from, wasCCW);
    m_flags |= F::IsLine;
    m_axisRatio = 0;
    m_centralV *= toAtCenter ? 0.25 : 0.5;
    // Either sweep is at most a half turn: a minor arc, as its normalization would find.
    m_flags &= ~(F::IsCircular | F::IsClosed);
    m_flags |= F::IsMinor;
    return true;
  }
  m_from = from;
  m_to = to;
  m_flags = 0;
  m_center = toAtCenter ? to : Mid(from, to);
  // The major axis points from the to point toward the from point.
  m_rotation = std::atan2(from.Y - to.Y, from.X - to.X);
  m_flags |= F::SafetyCheckSuspended;
  UpdateEllipseEnd(false);
  m_flags &= ~F::SafetyCheckSuspended;
  if (toAtCenter) m_flags |= F::ToAtCenter;
  m_semiMinor = m_semiMinorSquared = m_axisRatio = 0;
  m_semiMajor = std::max(std::fabs(m_stdFrom.X), std::fabs(m_stdTo.X));
  m_semiMajorSquared = m_semiMajor * m_semiMajor;
  m_flags |= F::AxesCached | F::IsLine;
  SetFlag(*this, F::IsCCW, wasCCW);
  const double s = (m_stdTo.X > m_stdFrom.X) == IsCCW() ? -1.0 : 1.0;
  m_fromV = s * Acos(m_stdFrom.X, m_semiMajor);
  const double toV = s * Acos(m_stdTo.X, m_semiMajor);
  m_flags |= F::VsCached;
  m_flags &= ~F::VsNormalized;
  NormalizeVs(toV);
  return true;
}

bool EllipticArcImpl::Construct3Points(const WKSPoint& from, const WKSPoint& to, const WKSPoint& through) {
  if (!Finite(from) || !Finite(to) || !Finite(through)) return false;
  const bool wasCCW = !IsEmpty() && IsCCW();
  const ULONG rel = Vector2D::FindRelation(through, from, to, RelationSideAndPosition, false);
  if (rel & RelationDegenerate) {
    if (rel & RelationOnLine) return ConstructPointEllipse(through, wasCCW);
    m_from = from;
    m_to = to;
    m_flags = F::IsCircular | F::IsClosed | F::RotationNormalized | (wasCCW ? F::IsCCW : 0);
    m_axisRatio = 1;
    m_rotation = 0;
    m_center = Mid(from, through);
    return true;
  }
  WKSPoint center{NumericConstants::TheNaN, NumericConstants::TheNaN};
  if (!(rel & RelationOnLine)) {
    const WKSPoint m1 = Mid(from, through), m2 = Mid(to, through);
    const IntersectResult hit = Vector2D::Intersection(m1, Add(m1, Perp(Sub(through, from), true)), 5, m2,
                                                       Add(m2, Perp(Sub(through, to), true)), 5, &center, nullptr,
                                                       nullptr);
    // Bisectors too near parallel to meet: the points are collinear in all but rounding.
    if (IntersectCount(hit) == 0 || !Finite(center)) center.X = NumericConstants::TheNaN;
  }
  m_from = from;
  m_to = to;
  m_flags = 0;
  if (Finite(center)) {
    m_center = center;
    m_flags = F::IsCircular | F::RotationNormalized | ((rel & RelationRight) ? F::IsCCW : 0);
    m_rotation = 0;
    m_axisRatio = 1;
    return true;
  }
  // Collinear: the collapsed ellipse spans the three points' box along their line.
  WKSEnvelope box{std::min({from.X, to.X, through.X}), std::min({from.Y, to.Y, through.Y}),
                  std::max({from.X, to.X, through.X}), std::max({from.Y, to.Y, through.Y})};
  m_center = {0.5 * (box.XMin + box.XMax), 0.5 * (box.YMin + box.YMax)};
  const WKSPoint d = Sub(to, from);
  const bool falls = d.X * d.Y < 0;
  const WKSPoint corner{box.XMax, falls ? box.YMin : box.YMax};
  m_rotation = std::atan2(corner.Y - m_center.Y, corner.X - m_center.X);
  m_semiMinor = m_semiMinorSquared = m_axisRatio = 0;
  const WKSPoint half = Sub(WKSPoint{box.XMax, box.YMax}, m_center);
  m_semiMajorSquared = Dot(half, half);
  m_semiMajor = std::sqrt(m_semiMajorSquared);
  m_flags |= F::AxesCached | F::IsLine;
  SetFlag(*this, F::IsCCW, wasCCW);
  UpdateEllipseEnd(false);
  const bool within = (rel & RelationWithin) != 0;
  double s = within || (rel & RelationBeyondEnd) ? -1.0 : 1.0;
  if ((m_stdTo.X > m_stdFrom.X) != IsCCW()) s = -s;
  m_fromV = s * Acos(m_stdFrom.X, m_semiMajor);
  const double toV = Acos(m_stdTo.X, m_semiMajor) * (within ? s : -s);
  m_flags |= F::VsCached;
  m_flags &= ~F::VsNormalized;
  NormalizeVs(toV);
  return true;
}

LONG EllipticArcImpl::ConstructQuarterEllipse(const WKSPoint& from, const WKSPoint& to, bool isCCW) {
  if (!Finite(from) || !Finite(to)) return c_InvalidArgument;
  const WKSPoint d = Sub(to, from);
  const double dx = std::fabs(d.X), dy = std::fabs(d.Y);
  const double small = std::min(dx, dy);
  if (small <= Tolerance() || small == 0) {
    Construct2Points(from, to, true);
    return c_Built;
  }
  // The corner of the points' box from which the turn from from to to is a quarter turn the
  // requested way.
  const WKSPoint center = ((d.X * d.Y >= 0) == isCCW) ? WKSPoint{from.X, to.Y} : WKSPoint{to.X, from.Y};
  const bool wide = dy <= dx;
  return PutCoords(false, center, from, to, wide ? 0 : c_HalfPi, wide ? dy / dx : dx / dy,
                   isCCW ? kovaArcCounterClockwise : kovaArcClockwise, true);
}

bool EllipticArcImpl::SafetyCheck() const {
  if (Has(F::Empty) || Has(F::SafetyCheckSuspended)) return true;
  const double r = m_axisRatio;
  const double tol = Tolerance();
  const bool tolInForce = !std::isnan(tol);
  const double a = m_semiMajor, b = m_semiMinor;
  // Each rule is broken only by an ordered comparison that holds, so a NaN field breaks none.
  if (r < 0 || r > 1 || (r > 0.5 && IsLine()) || (r == 0 && !IsLine())) return false;
  if (Has(F::AxesCached)) {
    if (tolInForce && WKS::Distance(m_from, m_to) - tol > 2 * a) return false;
    if (b > a || b < 0 || a < 0 || m_semiMinorSquared > m_semiMajorSquared) return false;
    if ((r == 1 && !IsCircular()) || (r < 0.5 && IsCircular())) return false;
    if (Has(F::StdEndsCached) && tolInForce) {
      m_flags |= F::SafetyCheckSuspended;
      const bool valid = IsCenterValid();
      m_flags &= ~F::SafetyCheckSuspended;
      if (!valid) return false;
      if (std::fabs(m_stdFrom.X) - tol > a || std::fabs(m_stdTo.X) - tol > a) return false;
      if (std::fabs(m_stdFrom.Y) - tol > b || std::fabs(m_stdTo.Y) - tol > b) return false;
      if (WKS::Distance(m_stdFrom, m_stdTo) - tol > 2 * a) return false;
    }
  }
  if (Has(F::VsNormalized)) {
    if (tolInForce && Norm(Sub(m_from, m_to), 0) <= tol && !IsMinor() && !IsClosed()) return false;
    if (!Has(F::VsCached)) return false;
    const double c = m_centralV;
    if (m_fromV < 0 || m_fromV > c_TwoPi || std::fabs(c) > c_TwoPi) return false;
    if ((c > 0 && !IsCCW()) || (c < 0 && IsCCW())) return false;
    if ((std::fabs(c) > c_Pi && IsMinor()) || (std::fabs(c) < c_Pi && !IsMinor())) return false;
    // Either direction of a whole turn is the closed ellipse.
    if (std::fabs(c) == c_TwoPi && !IsClosed()) return false;
    if (IsMinor() && IsClosed()) return false;
  }
  if (Has(F::RotationNormalized) && (m_rotation < 0 || m_rotation > c_TwoPi)) return false;
  if (Has(F::TrigCached) && (std::fabs(m_sinRotation) > 1 || std::fabs(m_cosRotation) > 1)) return false;
  if (Has(F::LengthCached) && (m_length < 0 || (Has(F::AxesCached) && m_length > 4 * (a + b)))) return false;
  if ((ToAtCenter() || FromAtCenter()) && !IsLine() && !IsPoint()) return false;
  return true;
}

bool EllipticArcImpl::s_ToleranceCheck() {
  const Vector2D::Tolerance t = Vector2D::ReadTolerance();
  return t.inForce && t.value > 0;
}

}  // namespace KOVA
