#include "kernel/EllipticArcImpl.h"

#include <cmath>
#include <type_traits>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"

namespace KOVA {

using namespace WKS;
namespace F = EllipticArcFlags;

// Kernels copy arcs freely and the curve record is written from the fields.
static_assert(std::is_trivially_copyable_v<EllipticArcImpl>);

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr double c_HalfPi = 0.5 * c_Pi;
constexpr double c_CircularRatio = 0.999999;
constexpr double c_DegenerateRatio = 1e-6;

bool Finite(double x) { return std::isfinite(x); }
bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

}  // namespace

EllipticArcImpl::EllipticArcImpl()
    : m_from{NumericConstants::TheNaN, NumericConstants::TheNaN},
      m_to(m_from),
      m_center(m_from),
      m_rotation(NumericConstants::TheNaN),
      m_axisRatio(NumericConstants::TheNaN),
      m_fromV(NumericConstants::TheNaN),
      m_centralV(NumericConstants::TheNaN),
      m_stdFrom(m_from),
      m_stdTo(m_from),
      m_sinRotation(NumericConstants::TheNaN),
      m_cosRotation(NumericConstants::TheNaN),
      m_length(NumericConstants::TheNaN),
      m_area(NumericConstants::TheNaN),
      m_semiMinor(NumericConstants::TheNaN),
      m_semiMajor(NumericConstants::TheNaN),
      m_semiMinorSquared(NumericConstants::TheNaN),
      m_semiMajorSquared(NumericConstants::TheNaN),
      m_flags(F::Empty) {}

EllipticArcImpl::EllipticArcImpl(const WKSPoint& center, double semiMajor, double axisRatio, double rotation,
                                 double fromV, double centralV)
    : EllipticArcImpl() {
  PutCoordsByAngle(true, center, fromV, centralV, rotation, semiMajor, axisRatio, true);
}

double EllipticArcImpl::AngularTolerance() const {
  const double tol = Tolerance();
  return IsPoint() ? tol : tol / m_semiMajor;
}

double EllipticArcImpl::IterationTolerance() const {
  const double t = AngularTolerance();
  return t > 0 && std::isfinite(t) ? t : 2 / c_SULimit;
}

// ---- caches ----

void EllipticArcImpl::NormalizeRotation() const {
  if (Has(F::RotationNormalized)) return;
  if (!(m_rotation >= 0 && m_rotation < c_TwoPi)) m_rotation = s_FoldAngle(m_rotation);
  m_flags |= F::RotationNormalized;
}

void EllipticArcImpl::UpdateTrig() const {
  if (Has(F::TrigCached)) return;
  m_sinRotation = std::sin(m_rotation);
  m_cosRotation = std::cos(m_rotation);
  m_flags |= F::TrigCached;
}

void EllipticArcImpl::UpdateEllipseEnd(bool skipCenterTest) const {
  if (Has(F::StdEndsCached)) return;
  m_stdFrom = MoveFrame(m_from, true);
  m_stdTo = MoveFrame(m_to, true);
  if (skipCenterTest) return;
  const double tol = Tolerance();
  Set(F::FromAtCenter, Norm(m_stdFrom, 0) <= tol);
  Set(F::ToAtCenter, Norm(m_stdTo, 0) <= tol);
  m_flags |= F::StdEndsCached;
}

void EllipticArcImpl::UpdateAxesClassic() const {
  if (Has(F::AxesCached)) return;
  UpdateEllipseEnd(false);
  const double r = m_axisRatio;
  const double tol = Tolerance();
  auto minorOf = [r](const WKSPoint& p) { return std::sqrt(p.Y * p.Y + r * r * p.X * p.X); };
  const double b = 0.5 * (minorOf(m_stdFrom) + minorOf(m_stdTo));
  // A ratio of 0 has no b / r: the collapsed ellipse reaches the farther end.
  const double a = r > 0 ? b / r : std::fmax(std::fabs(m_stdFrom.X), std::fabs(m_stdTo.X));
  m_semiMinor = r > 0 ? b : 0;
  m_semiMajor = a;
  m_semiMinorSquared = m_semiMinor * m_semiMinor;
  m_semiMajorSquared = a * a;
  // Exact degeneracy needs no tolerance; the tolerance widens it.
  Set(F::IsCircular, (a - b <= tol || a == b) && r >= c_CircularRatio);
  m_flags |= F::AxesCached;
  if (m_semiMinor <= tol || m_semiMinor == 0) {
    UpdateVs();
    m_flags |= F::IsLine;
    m_semiMinor = 0;
    m_semiMinorSquared = 0;
  }
}

void EllipticArcImpl::UpdateAxesLite() const {
  if (IsEmpty()) {
    m_semiMajor = m_semiMinor = 0;
    return;
  }
  if (Has(F::AxesCached)) return;
  UpdateEllipseEnd(std::isnan(Tolerance()));
  const double r = m_axisRatio;
  const double b = std::sqrt(m_stdFrom.Y * m_stdFrom.Y + r * r * m_stdFrom.X * m_stdFrom.X);
  m_semiMinor = b;
  m_semiMajor = r > 0 ? b / r : std::fabs(m_stdFrom.X);
}

void EllipticArcImpl::UpdateVs() const {
  if (Has(F::VsCached)) {
    NormalizeVs(NumericConstants::TheNaN);
    return;
  }
  UpdateEllipseEnd(false);
  m_fromV = GetVAtPoint(m_stdFrom);
  m_flags |= F::VsCached;
  m_flags &= ~F::VsNormalized;
  NormalizeVs(GetVAtPoint(m_stdTo));
}

void EllipticArcImpl::NormalizeVs(double toV) const {
  if (Has(F::VsNormalized)) return;
  UpdateAxesClassic();
  const double a = m_semiMajor;
  const double tol = Tolerance();
  m_fromV = s_FoldAngle(m_fromV);
  if (!std::isnan(toV)) {
    toV = s_FoldAngle(toV);
    if (!IsCCW() && toV > m_fromV) toV -= c_TwoPi;
    if (IsCCW() && toV < m_fromV) toV += c_TwoPi;
    m_centralV = toV - m_fromV;
    if (IsMinor() && (c_TwoPi - std::fabs(m_centralV)) * a <= tol)
      m_centralV = 0;
    else if (!IsMinor() && (std::fabs(m_centralV) * a <= tol || m_centralV == 0))
      m_centralV = IsCCW() ? c_TwoPi : -c_TwoPi;  // coincident ends of a major arc: the whole ellipse
  }
  double c = m_centralV;
  bool snapTo = false;
  if ((c_TwoPi - std::fabs(c)) * a <= tol || std::fabs(c) == c_TwoPi) {
    c = c < 0 ? -c_TwoPi : c_TwoPi;
    snapTo = true;
  } else if (std::fabs(c) * a <= tol || c == 0) {
    c = 0;
    snapTo = true;
  }
  m_centralV = c;
  if (snapTo && !Same(m_to, m_from)) {
    m_to = m_from;
    if (Has(F::StdEndsCached)) {
      m_stdTo = m_stdFrom;
      Set(F::ToAtCenter, FromAtCenter());
    }
  }
  m_flags |= F::VsNormalized;
  Set(F::IsMinor, std::fabs(c) <= c_Pi);
  Set(F::IsCCW, c > 0);
  Set(F::IsClosed, std::fabs(c) == c_TwoPi);
}

// ---- standard position ----

WKSPoint EllipticArcImpl::MoveFrame(const WKSPoint& p, bool toStandard) const {
  UpdateTrig();
  const double c = m_cosRotation, s = m_sinRotation;
  if (toStandard) {
    const double dx = p.X - m_center.X, dy = p.Y - m_center.Y;
    return {dx * c + dy * s, dy * c - dx * s};
  }
  return {p.X * c - p.Y * s + m_center.X, p.Y * c + p.X * s + m_center.Y};
}

void EllipticArcImpl::TransformToEllipseStd(WKSPoint& p) const {
  if (!EndShortcut(p, true)) p = MoveFrame(p, true);
}

void EllipticArcImpl::TransformFromEllipseStd(WKSPoint& p) const {
  if (!EndShortcut(p, false)) p = MoveFrame(p, false);
}

bool EllipticArcImpl::EndShortcut(WKSPoint& p, bool toStandard) const {
  if (!Has(F::StdEndsCached)) return false;
  const WKSPoint& from = toStandard ? m_from : m_stdFrom;
  const WKSPoint& to = toStandard ? m_to : m_stdTo;
  if (Same(p, from)) {
    p = toStandard ? m_stdFrom : m_from;
    return true;
  }
  if (Same(p, to)) {
    p = toStandard ? m_stdTo : m_to;
    return true;
  }
  return false;
}

void EllipticArcImpl::TransformToEllipseStd(EllipticArcImpl& arc) const { MoveArcFrame(arc, true); }

void EllipticArcImpl::TransformFromEllipseStd(EllipticArcImpl& arc) const { MoveArcFrame(arc, false); }

void EllipticArcImpl::MoveArcFrame(EllipticArcImpl& arc, bool toStandard) const {
  for (WKSPoint* p : {&arc.m_center, &arc.m_from, &arc.m_to})
    if (!EndShortcut(*p, toStandard)) *p = MoveFrame(*p, toStandard);
  arc.m_rotation += toStandard ? -m_rotation : m_rotation;
  arc.m_flags &= ~(F::TrigCached | F::RotationNormalized);
}

// ---- angle conversions ----

double EllipticArcImpl::GetVAtPoint(const WKSPoint& p) const {
  UpdateAxesClassic();
  const double a = m_semiMajor, b = m_semiMinor;
  const double tol = Tolerance();
  if (std::fabs(p.X) >= a - tol || std::fabs(p.X) >= a) return p.X <= 0 ? c_Pi : 0;
  // The affine angle is exact for points on the ellipse and well conditioned near the vertices,
  // where the arccosine of x / a loses half the digits; a collapsed ellipse has only x.
  if (b > 0 && !IsLine()) return s_FoldAngle(std::atan2(a * p.Y, b * p.X));
  const double V = std::acos(p.X / a);
  return s_FoldAngle(p.Y < 0 ? -V : V);
}

void EllipticArcImpl::GetPointAtV(double V, WKSPoint& p) const {
  if (Has(F::VsCached) && Has(F::StdEndsCached)) {
    if (V == m_fromV) {
      p = m_stdFrom;
      return;
    }
    if (V == m_fromV + m_centralV) {
      p = m_stdTo;
      return;
    }
  }
  UpdateAxesClassic();
  p = {m_semiMajor * std::cos(V), m_semiMinor * std::sin(V)};
}

double EllipticArcImpl::GetAngleAtV(double V) const {
  V = s_FoldAngle(V);
  const double t = std::atan(m_axisRatio * std::tan(V));
  double angle = V > 1.5 * c_Pi ? t + c_TwoPi : (V <= c_HalfPi ? t : t + c_Pi);
  return angle >= c_TwoPi ? angle - c_TwoPi : angle;
}

double EllipticArcImpl::GetVAtAngle(double angle) const {
  UpdateAxesClassic();
  const double a = m_semiMajor;
  const double tol = Tolerance();
  angle = s_FoldAngle(angle);
  const double q = std::fmod(angle, c_HalfPi);
  if (q * a <= tol || q == 0) return angle - q;
  if ((c_HalfPi - q) * a <= tol) return s_FoldAngle(angle - q + c_HalfPi);
  if (IsLine()) return angle > c_Pi ? 1.5 * c_Pi : c_HalfPi;
  const double t = std::atan(std::tan(angle) / m_axisRatio);
  const double V = angle > 1.5 * c_Pi ? t + c_TwoPi : (angle <= c_HalfPi ? t : t + c_Pi);
  return V >= c_TwoPi ? V - c_TwoPi : V;
}

double EllipticArcImpl::DeltaVFromStart(double V) const {
  UpdateVs();
  double d = s_FoldAngle(V) - m_fromV;
  if (IsCCW() && d < 0) d += c_TwoPi;
  if (!IsCCW() && d > 0) d -= c_TwoPi;
  return d;
}

void EllipticArcImpl::GetVsAtDelta(const WKSPoint& d, double& V1, double& V2) const {
  UpdateAxesClassic();
  V1 = std::atan2(-m_axisRatio * d.X, d.Y);
  V2 = V1 < c_Pi ? V1 + c_Pi : V1 - c_Pi;
}

double EllipticArcImpl::s_FoldAngle(double x) {
  if (x >= 0 && x < c_TwoPi) return x;
  x = std::fmod(x, c_TwoPi);
  if (x < 0) x += c_TwoPi;
  return x >= c_TwoPi ? 0 : x;  // a remainder a rounding short of 2 pi
}

double EllipticArcImpl::s_GetAngleAtPoint(const WKSPoint& p) { return s_FoldAngle(std::atan2(p.Y, p.X)); }

void EllipticArcImpl::s_RotateAboutOrigin(WKSPoint& p, double angle) {
  if ((p.X == 0 && p.Y == 0) || angle == 0) return;
  const double length = std::hypot(p.X, p.Y);
  const double direction = std::atan2(p.Y, p.X) + angle;
  p = {length * std::cos(direction), length * std::sin(direction)};
}

// ---- tests ----

bool EllipticArcImpl::StandardEllipseEquationHolds(const WKSPoint& p, double* residual) const {
  UpdateAxesClassic();
  const double tol = Tolerance();
  const double a = m_semiMajor, r = m_axisRatio;
  if (IsLine() || !(r > 0)) {
    const double e = std::fmax(std::fabs(p.X) - a, std::fabs(p.Y));
    if (residual) *residual = e;
    return e <= tol;
  }
  const double e = std::sqrt(p.Y * p.Y + r * r * p.X * p.X) / r - a;
  if (residual) *residual = e;
  return std::fabs(e) <= 10 * tol;
}

bool EllipticArcImpl::IsCenterValid() const {
  UpdateEllipseEnd(false);
  return StandardEllipseEquationHolds(m_stdFrom, nullptr) && StandardEllipseEquationHolds(m_stdTo, nullptr);
}

bool EllipticArcImpl::operator==(const EllipticArcImpl& o) const {
  if (this == &o || (IsEmpty() && o.IsEmpty())) return true;
  if (IsEmpty() != o.IsEmpty()) return false;
  // Normalization may snap the to point, so both are brought up to date before comparing.
  for (const EllipticArcImpl* arc : {this, &o}) {
    arc->UpdateAxesClassic();
    arc->NormalizeRotation();
    arc->UpdateVs();
  }
  return Same(m_from, o.m_from) && Same(m_to, o.m_to) && Same(m_center, o.m_center) && m_axisRatio == o.m_axisRatio &&
         m_semiMajor == o.m_semiMajor && m_semiMinor == o.m_semiMinor && m_rotation == o.m_rotation &&
         IsCCW() == o.IsCCW() && IsMinor() == o.IsMinor();
}

bool EllipticArcImpl::operator==(ArcImpl& arc) const {
  if (IsEmpty() != arc.IsEmpty()) return false;
  if (IsEmpty()) return true;
  if (arc.IsLine() || !IsCircular() || IsPoint() != arc.IsPoint()) return false;
  if (!Same(m_from, arc.m_from) || !Same(m_to, arc.m_to) || !Same(m_center, arc.m_center)) return false;
  NormalizeRotation();
  if (m_rotation != 0) return false;
  UpdateVs();
  arc.UpdateAngles();
  return IsCCW() == arc.IsCCW() && IsMinor() == arc.IsMinor() && m_fromV == arc.m_fromAngle &&
         m_centralV == arc.m_centralAngle;
}

bool EllipticArcImpl::operator>(const EllipticArcImpl& o) const {
  if (this == &o || IsEmpty()) return false;
  if (o.IsEmpty()) return true;
  for (const EllipticArcImpl* arc : {this, &o}) {
    arc->UpdateAxesClassic();
    arc->NormalizeRotation();
  }
  const double mine[] = {m_center.X, m_center.Y,  m_from.X,    m_from.Y,    m_to.X,
                         m_to.Y,     m_axisRatio, m_semiMajor, m_semiMinor, m_rotation};
  const double theirs[] = {o.m_center.X, o.m_center.Y,  o.m_from.X,    o.m_from.Y,    o.m_to.X,
                           o.m_to.Y,     o.m_axisRatio, o.m_semiMajor, o.m_semiMinor, o.m_rotation};
  for (int i = 0; i < 10; ++i) {
    if (std::isnan(mine[i]) || std::isnan(theirs[i])) return false;
    if (mine[i] != theirs[i]) return mine[i] > theirs[i];
  }
  UpdateVs();
  o.UpdateVs();
  if (IsCCW() != o.IsCCW()) return IsCCW();
  if (IsMinor() != o.IsMinor()) return IsMinor();
  return false;
}

bool EllipticArcImpl::IsEqual(const EllipticArcImpl& o) const {
  if (this == &o || (IsEmpty() && o.IsEmpty())) return true;
  if (IsEmpty() != o.IsEmpty()) return false;
  const double raw = Tolerance();
  const double tol = std::isnan(raw) ? 0 : raw;
  for (const EllipticArcImpl* arc : {this, &o}) {
    arc->UpdateAxesClassic();
    arc->NormalizeRotation();
    arc->UpdateVs();
  }
  auto near = [tol](const WKSPoint& p, const WKSPoint& q) { return Norm(Sub(p, q), 0) <= tol; };
  if (!near(m_from, o.m_from) || !near(m_to, o.m_to) || !near(m_center, o.m_center)) return false;
  if (!(std::fabs(m_semiMajor - o.m_semiMajor) <= tol) || !(std::fabs(m_semiMinor - o.m_semiMinor) <= tol))
    return false;
  if (IsCCW() != o.IsCCW() || IsMinor() != o.IsMinor() || IsClosed() != o.IsClosed()) return false;
  if (IsCircular() && o.IsCircular()) return true;
  // An ellipse turned by a half turn is the same ellipse; the difference is measured at the
  // vertex, where it moves the curve most.
  double d = std::fmod(std::fabs(m_rotation - o.m_rotation), c_Pi);
  d = std::fmin(d, c_Pi - d);
  return d * std::fmax(m_semiMajor, o.m_semiMajor) <= tol;
}

// ---- edits ----

void EllipticArcImpl::ClassifyAxes(double& semiMajor, double& axisRatio) const {
  const double tol = Tolerance();
  const bool point = semiMajor <= tol || semiMajor == 0;
  bool line, circular;
  if (point) {
    semiMajor = 0;
    line = axisRatio <= c_DegenerateRatio;
    circular = 1 - axisRatio <= c_DegenerateRatio;
  } else {
    // Exact degeneracy needs no tolerance; the tolerance widens it.
    line = semiMajor * axisRatio <= tol || axisRatio == 0;
    circular = (1 - axisRatio) * semiMajor <= tol || axisRatio == 1;
  }
  if (line) axisRatio = 0;
  if (circular) axisRatio = 1;
  Set(F::IsPoint, point);
  Set(F::IsLine, line);
  Set(F::IsCircular, circular);
}

bool EllipticArcImpl::PutAxes(double semiMajor, double axisRatio) {
  if (IsEmpty() || !Finite(semiMajor) || semiMajor < 0 || !(axisRatio >= 0 && axisRatio <= 1)) return false;
  UpdateVs();
  UpdateAxesClassic();
  m_flags &= ~F::AreaCached;
  if (axisRatio == m_axisRatio && !IsPoint() && Has(F::LengthCached) && m_semiMajor > 0)
    m_length *= semiMajor / m_semiMajor;
  else
    m_flags &= ~F::LengthCached;
  const double tol = Tolerance();
  ClassifyAxes(semiMajor, axisRatio);
  m_semiMajor = semiMajor;
  m_semiMajorSquared = semiMajor * semiMajor;
  m_axisRatio = axisRatio;
  m_semiMinor = semiMajor * axisRatio;
  m_semiMinorSquared = m_semiMinor * m_semiMinor;
  m_flags |= F::AxesCached;
  m_stdFrom = {m_semiMajor * std::cos(m_fromV), m_semiMinor * std::sin(m_fromV)};
  const double toV = m_fromV + m_centralV;
  m_stdTo = IsClosed() ? m_stdFrom : WKSPoint{m_semiMajor * std::cos(toV), m_semiMinor * std::sin(toV)};
  // The shortcut of the transform must not see the old standard ends.
  m_flags &= ~F::StdEndsCached;
  m_from = m_stdFrom;
  m_to = m_stdTo;
  TransformFromEllipseStd(m_from);
  TransformFromEllipseStd(m_to);
  if (IsClosed()) m_to = m_from;
  Set(F::FromAtCenter, Norm(m_stdFrom, 0) <= tol);
  Set(F::ToAtCenter, Norm(m_stdTo, 0) <= tol);
  m_flags |= F::StdEndsCached;
  return true;
}

bool EllipticArcImpl::TryAxisRatio() {
  const double r = m_axisRatio;
  const double tol = Tolerance();
  Set(F::IsLine, r == 0);
  Set(F::IsCircular, r == 1);
  auto minorOf = [r](const WKSPoint& p) { return std::sqrt(p.Y * p.Y + r * r * p.X * p.X); };
  const double b = 0.5 * (minorOf(m_stdFrom) + minorOf(m_stdTo));
  m_semiMinor = r > 0 ? b : 0;
  m_semiMajor = r > 0 ? b / r : std::fmax(std::fabs(m_stdFrom.X), std::fabs(m_stdTo.X));
  m_flags |= F::AxesCached | F::SafetyCheckSuspended;
  double eFrom = 0, eTo = 0;
  StandardEllipseEquationHolds(m_stdFrom, &eFrom);
  StandardEllipseEquationHolds(m_stdTo, &eTo);
  m_flags &= ~F::SafetyCheckSuspended;
  // Both ends must lie on the ellipse: an end far inside has a large negative residual.
  if (!(std::fabs(eFrom) <= tol && std::fabs(eTo) <= tol)) {
    m_flags &= ~F::AxesCached;
    return false;
  }
  m_semiMajorSquared = m_semiMajor * m_semiMajor;
  m_semiMinorSquared = m_semiMinor * m_semiMinor;
  Set(F::IsCircular, m_semiMajor - m_semiMinor <= tol && r >= c_CircularRatio);
  if (m_semiMinor <= tol && r <= c_DegenerateRatio) {
    UpdateVs();
    m_flags |= F::IsLine;
    m_semiMinor = m_semiMinorSquared = m_axisRatio = 0;
  }
  return true;
}

void EllipticArcImpl::MakeComplete() {
  UpdateVs();
  if (IsClosed()) return;
  const bool ccw = m_centralV != 0 ? m_centralV > 0 : IsCCW();
  m_to = m_from;
  m_centralV = ccw ? c_TwoPi : -c_TwoPi;
  m_stdTo = m_stdFrom;
  Set(F::ToAtCenter, FromAtCenter());
  Set(F::IsCCW, ccw);
  m_flags &= ~(F::AreaCached | F::IsMinor | F::LengthCached);
  m_flags |= F::IsClosed;
}

void EllipticArcImpl::ReverseOrientation() {
  std::swap(m_from, m_to);
  if (Has(F::VsCached)) {
    m_fromV += m_centralV;
    m_centralV = -m_centralV;
    m_flags &= ~F::VsNormalized;
  }
  if (Has(F::StdEndsCached)) std::swap(m_stdFrom, m_stdTo);
  const bool fromAtCenter = FromAtCenter();
  Set(F::FromAtCenter, ToAtCenter());
  Set(F::ToAtCenter, fromAtCenter);
  m_flags ^= F::IsCCW;
  m_flags &= ~F::AreaCached;
}

bool EllipticArcImpl::PutCentralAngle(double angle) {
  if (IsEmpty() || !Finite(angle) || angle < 0) return false;
  UpdateVs();
  const double theta0 = GetAngleAtV(m_fromV);
  const double theta1 = IsCCW() ? theta0 + angle : theta0 - angle;
  double d = GetVAtAngle(theta1) - m_fromV;
  if (IsCCW() && d < 0) d += c_TwoPi;
  if (!IsCCW() && d > 0) d -= c_TwoPi;
  m_centralV = d;
  const bool minor = angle < c_Pi;
  Set(F::IsMinor, minor);
  const double tol = Tolerance();
  const double t = IsPoint() ? tol : tol / m_semiMajor;
  const double c = std::fabs(m_centralV);
  // The target direction of a whole turn is the from direction: the sweep found is 0 (or a
  // rounding short of 2 pi) and the request decides which it is.
  if (minor && c > 1.5 * c_Pi) {
    m_centralV = 0;
    m_flags &= ~F::IsClosed;
  } else if (!minor && c < c_HalfPi) {
    m_centralV = IsCCW() ? c_TwoPi : -c_TwoPi;
    m_flags |= F::IsClosed;
  } else {
    const bool closed = c >= c_TwoPi - t;
    if (closed) m_centralV = m_centralV < 0 ? -c_TwoPi : c_TwoPi;
    if (c <= t) m_centralV = 0;  // the from direction again, a rounding away
    Set(F::IsClosed, closed);
  }
  if (!IsPoint()) {
    const bool closed = IsClosed() || m_centralV == 0;
    if (!Has(F::StdEndsCached)) UpdateEllipseEnd(false);
    const double toV = m_fromV + m_centralV;
    m_stdTo = closed ? m_stdFrom : WKSPoint{m_semiMajor * std::cos(toV), m_semiMinor * std::sin(toV)};
    m_flags &= ~F::StdEndsCached;
    m_to = m_stdTo;
    TransformFromEllipseStd(m_to);
    if (closed) m_to = m_from;
    Set(F::FromAtCenter, Norm(m_stdFrom, 0) <= tol);
    Set(F::ToAtCenter, Norm(m_stdTo, 0) <= tol);
    m_flags |= F::StdEndsCached;
    m_flags &= ~(F::AreaCached | F::LengthCached);
  }
  return true;
}

bool EllipticArcImpl::PutFromAngle(bool inStandard, double angle, bool isV) {
  if (IsEmpty() || !Finite(angle)) return false;
  UpdateAxesClassic();
  UpdateVs();
  NormalizeRotation();
  const double toV = m_fromV + m_centralV;
  m_fromV = isV ? angle : GetVAtAngle(inStandard ? angle : angle - m_rotation);
  if (!IsPoint()) {
    const bool cached = Has(F::StdEndsCached);
    m_stdFrom = {m_semiMajor * std::cos(m_fromV), m_semiMinor * std::sin(m_fromV)};
    m_flags &= ~F::StdEndsCached;
    m_from = m_stdFrom;
    TransformFromEllipseStd(m_from);
    if (cached) {
      Set(F::FromAtCenter, Norm(m_stdFrom, 0) <= Tolerance());
      m_flags |= F::StdEndsCached;
    }
  }
  m_flags &= ~(F::AreaCached | F::LengthCached | F::VsNormalized);
  NormalizeVs(toV);
  return true;
}

bool EllipticArcImpl::PutCoordsByAngle(bool inStandard, const WKSPoint& center, double fromAngle, double centralAngle,
                                       double rotation, double semiMajor, double axisRatio, bool isV) {
  if (!Finite(center) || !Finite(fromAngle) || !Finite(centralAngle) || !Finite(rotation) || !Finite(semiMajor) ||
      semiMajor < 0 || !(axisRatio >= 0 && axisRatio <= 1))
    return false;
  const double tol = Tolerance();
  m_flags = 0;
  ClassifyAxes(semiMajor, axisRatio);
  m_center = center;
  m_semiMajor = semiMajor;
  m_semiMajorSquared = semiMajor * semiMajor;
  m_axisRatio = axisRatio;
  m_semiMinor = semiMajor * axisRatio;
  m_semiMinorSquared = m_semiMinor * m_semiMinor;
  m_rotation = rotation;
  m_flags |= F::AxesCached;

  if (!inStandard) fromAngle -= rotation;
  double fromV = fromAngle, toV = fromAngle + centralAngle;
  if (!isV) {
    // Whole turns and the sign are kept; only the remainder is converted.
    auto toParameter = [this](double x) {
      const double s = x < 0 ? -1.0 : 1.0;
      const double q = std::fmod(std::fabs(x), c_TwoPi);
      return s * (GetVAtAngle(q) + std::fabs(x) - q);
    };
    fromV = toParameter(fromV);
    toV = toParameter(toV);
  }
  m_fromV = fromV;
  m_centralV = toV - fromV;
  Set(F::IsCCW, centralAngle > 0);
  m_flags |= F::VsCached;
  const double scale = IsPoint() ? 1.0 : semiMajor;
  const bool beyondTurn = std::fabs(centralAngle) > c_TwoPi && !((std::fabs(centralAngle) - c_TwoPi) * scale <= tol);
  if (beyondTurn) {
    m_centralV = centralAngle < 0 ? -c_TwoPi : c_TwoPi;
  } else {
    if (m_centralV > 0 && centralAngle < 0) m_centralV -= c_TwoPi;
    if (m_centralV < 0 && centralAngle > 0) m_centralV += c_TwoPi;
    if (std::fabs(m_centralV) > c_TwoPi) m_centralV = m_centralV < 0 ? -c_TwoPi : c_TwoPi;
  }
  Set(F::IsMinor, std::fabs(m_centralV) < c_Pi);
  if (IsPoint()) {
    m_from = m_to = center;
  } else {
    const double endV = m_fromV + m_centralV;
    m_stdFrom = {m_semiMajor * std::cos(m_fromV), m_semiMinor * std::sin(m_fromV)};
    m_stdTo = std::fabs(m_centralV) == c_TwoPi ? m_stdFrom
                                               : WKSPoint{m_semiMajor * std::cos(endV), m_semiMinor * std::sin(endV)};
    m_from = m_stdFrom;
    m_to = m_stdTo;
    TransformFromEllipseStd(m_from);
    TransformFromEllipseStd(m_to);
    if (std::fabs(m_centralV) == c_TwoPi) m_to = m_from;
    m_flags |= F::StdEndsCached;
  }
  Set(F::ToAtCenter, Norm(Sub(center, m_to), 0) <= tol);
  Set(F::FromAtCenter, Norm(Sub(center, m_from), 0) <= tol);
  return true;
}

}  // namespace KOVA
