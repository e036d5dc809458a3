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
constexpr double c_HalfPi = 0.5 * c_Pi;
// Corrections of the inscribed ellipse before the two points are given up.
constexpr int c_MaxCorrections = 10;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

bool ValidEnvelope(const WKSEnvelope& e) {
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax) &&
         e.XMax >= e.XMin && e.YMax >= e.YMin;
}

// "Above the tolerance" where none is in force counts it as 0.
double ToleranceOrZero() {
  const double t = EllipticArcImpl::Tolerance();
  return std::isnan(t) ? 0 : t;
}

LONG DirectionOf(const EllipticArcImpl& arc) { return arc.IsCCW() ? kovaArcCounterClockwise : kovaArcClockwise; }

// The correction along one axis, given the ends' coordinates v1, v2 and the moves d1, d2 onto
// the ellipse that they ask for (divisor scales the change of the squared coordinate to the
// major axis). The move both ends share becomes a shift of the center (offset); the rest a
// scale of the axis that keeps both points. False when the points have no spread along it.
bool AxisCorrection(double v1, double v2, double d1, double d2, double divisor, double tol, double& scale,
                    double& offset) {
  auto change = [divisor](double d, double v) { return std::fabs(d * d + 2 * v * d) / divisor; };
  double e1 = change(d1, v1), e2 = change(d2, v2);
  offset = 0;
  if (std::min(e1, e2) > tol) {
    const double s = e1 < e2 ? d1 : d2;
    d1 -= s;
    d2 -= s;
    offset = -s;
    e1 = change(d1, v1);
    e2 = change(d2, v2);
  }
  scale = 1;
  if (e1 > tol || e2 > tol) {
    const bool first = e1 > tol;
    const double q = first ? v1 - v2 : v2 - v1;
    const double den = q + (first ? d1 : d2);
    if (q == 0 || !(std::fabs(den) > tol)) return false;
    scale = std::fabs(q / den);
    offset += ((first ? v2 : v1) - offset) * (first ? d1 : d2) / den;
  }
  return true;
}

// Corrects the ellipse inscribed in the envelope until both points lie on it, in place. After a
// failure the arc is flagged empty but keeps the center, rotation and ratio last reached.
LONG FitInEnvelope(EllipticArcImpl& arc, const WKSPoint& from, const WKSPoint& to, const WKSEnvelope& envelope,
                   LONG orientation) {
  if (Same(from, to)) {
    arc.ConstructPointEnvelope(from, envelope, orientation == kovaArcCounterClockwise);
    return EllipticArcImpl::c_Built;
  }
  const double tol = ToleranceOrZero();
  const double w = envelope.XMax - envelope.XMin, h = envelope.YMax - envelope.YMin;
  arc.m_flags = 0;
  arc.m_center = {0.5 * (envelope.XMin + envelope.XMax), 0.5 * (envelope.YMin + envelope.YMax)};
  bool tall = w < h;
  arc.m_rotation = tall ? c_HalfPi : 0;
  double a = 0.5 * (tall ? h : w), b = 0.5 * (tall ? w : h);
  arc.m_flags |= F::AxesCached | F::SafetyCheckSuspended;
  for (int corrections = 0;; ++corrections) {
    arc.m_semiMajor = a;
    arc.m_semiMinor = b;
    arc.m_semiMajorSquared = a * a;
    arc.m_semiMinorSquared = b * b;
    const bool point = a <= tol;
    arc.m_axisRatio = point ? 1 : b / a;
    arc.m_flags &= ~(F::StdEndsCached | F::IsPoint);
    if (point) arc.m_flags |= F::IsPoint;
    arc.m_stdFrom = from;
    arc.m_stdTo = to;
    arc.TransformToEllipseStd(arc.m_stdFrom);
    arc.TransformToEllipseStd(arc.m_stdTo);
    arc.m_flags |= F::StdEndsCached;
    double e1 = 0, e2 = 0;
    const bool on1 = arc.StandardEllipseEquationHolds(arc.m_stdFrom, &e1);
    const bool on2 = arc.StandardEllipseEquationHolds(arc.m_stdTo, &e2);
    if (on1 && on2) {
      arc.m_flags = F::Empty;
      const double rotation = tall ? c_HalfPi : 0;
      return arc.PutCoords(false, arc.m_center, from, to, rotation, arc.m_axisRatio, orientation, true);
    }
    if (corrections >= c_MaxCorrections) {
      arc.m_flags = F::Empty;
      return EllipticArcImpl::c_CenterMisfit;
    }
    // The moves onto the whole ellipse each end asks for, in standard position.
    const WKSPoint p1 = arc.m_stdFrom, p2 = arc.m_stdTo;
    WKSPoint d1{0, 0}, d2{0, 0}, n;
    if (std::fabs(e1) > 0.2 * tol) {
      arc.EmbeddedQueryPointAndDistance(true, &p1, &n, nullptr, nullptr);
      d1 = Sub(n, p1);
    }
    if (std::fabs(e2) > 0.2 * tol) {
      arc.EmbeddedQueryPointAndDistance(true, &p2, &n, nullptr, nullptr);
      d2 = Sub(n, p2);
    }
    const double r = arc.m_axisRatio;
    WKSPoint c;
    double sX, sY;
    if (!AxisCorrection(p1.X, p2.X, d1.X, d2.X, 1, tol, sX, c.X) ||
        !AxisCorrection(p1.Y, p2.Y, d1.Y, d2.Y, r > 0 ? r * r : 1, tol, sY, c.Y)) {
      arc.m_flags = F::Empty;
      arc.Construct2Points(from, to, false);
      return EllipticArcImpl::c_Built;
    }
    arc.m_flags &= ~F::StdEndsCached;  // the center below is no stored end
    arc.TransformFromEllipseStd(c);
    arc.m_center = c;
    const double a1 = sX * a, b1 = sY * b;
    if (b1 <= a1) {
      a = a1;
      b = b1;
    } else {
      a = b1;
      b = a1;
      tall = !tall;
      arc.m_rotation = tall ? c_HalfPi : 0;
      arc.m_flags &= ~F::TrigCached;
    }
  }
}

}  // namespace

bool EllipticArcImpl::ConstructPointEnvelope(const WKSPoint& point, const WKSEnvelope& envelope, bool isCCW) {
  if (!Finite(point) || !ValidEnvelope(envelope)) return false;
  const double tol = ToleranceOrZero();
  const double w = envelope.XMax - envelope.XMin, h = envelope.YMax - envelope.YMin;
  EllipticArcImpl work(*this);
  work.m_flags = F::IsClosed | (isCCW ? F::IsCCW : 0);
  work.m_from = work.m_to = point;
  work.m_center = {0.5 * (envelope.XMin + envelope.XMax), 0.5 * (envelope.YMin + envelope.YMax)};
  if (w <= h) {
    if (h <= tol) return ConstructPointEllipse(point, isCCW);
    work.m_axisRatio = w / h;
    work.m_rotation = c_HalfPi;
  } else {
    work.m_axisRatio = h / w;
    work.m_rotation = 0;
  }
  work.m_flags |= F::RotationNormalized;
  if (std::min(w, h) > tol) {
    // The ellipse of this ratio, center and rotation through the point.
    work.UpdateAxesIndustrialStrength(0);
  } else {
    // A flat rectangle: the collapsed ellipse through the point and the nearer sides' middles.
    const WKSPoint c = work.m_center;
    const WKSPoint second{c.X <= point.X ? c.X - 0.5 * w : c.X + 0.5 * w, c.Y};
    const WKSPoint third{c.X, c.Y <= point.Y ? c.Y - 0.5 * h : c.Y + 0.5 * h};
    work.Construct3Points(point, second, third);
    work.MakeComplete();
    if (work.IsCCW() != isCCW) work.ReverseOrientation();
  }
  *this = work;
  return true;
}

LONG EllipticArcImpl::Construct2PointsEnvelope(const WKSPoint& from, const WKSPoint& to, const WKSEnvelope& envelope,
                                               LONG orientation) {
  if (!Finite(from) || !Finite(to) || !ValidEnvelope(envelope)) return c_InvalidArgument;
  EllipticArcImpl work(*this);
  const LONG r = FitInEnvelope(work, from, to, envelope, orientation);
  if (r == c_Built) *this = work;
  return r;
}

bool EllipticArcImpl::UpdateCenterFromEndpoints(const WKSPoint& from, const WKSPoint& to, bool allowShift) {
  if (IsEmpty() || !Finite(from) || !Finite(to)) return false;
  const double tol = Tolerance();
  const WKSPoint target = Norm(Sub(to, from), 0) <= tol ? from : to;
  if (Same(from, m_from) && Same(target, m_to)) return true;
  UpdateVs();
  if (allowShift && (IsClosed() || IsPoint() || std::fabs(m_semiMajor * m_centralV) <= tol)) {
    if (IsPoint())
      m_center = from;
    else
      m_center = Add(m_center, Sub(from, m_from));
    m_flags &= ~F::StdEndsCached;
    m_from = m_to = from;
    return true;
  }
  // Refitted in this arc's own frame, where its axes are the envelope's.
  UpdateAxesClassic();
  WKSPoint stdFrom = from, stdTo = target;
  TransformToEllipseStd(stdFrom);
  TransformToEllipseStd(stdTo);
  EllipticArcImpl fit;
  FitInEnvelope(fit, stdFrom, stdTo, {-m_semiMajor, -m_semiMinor, m_semiMajor, m_semiMinor}, DirectionOf(*this));
  TransformFromEllipseStd(fit);
  return PutCoords(false, fit.m_center, from, target, fit.m_rotation, fit.m_axisRatio, DirectionOf(*this), true) ==
         c_Built;
}

bool EllipticArcImpl::UpdateCenterKeepTangent(const WKSPoint& point, bool isFrom) {
  if (IsEmpty() || !Finite(point)) return false;
  if (Same(point, m_from)) {
    if (!isFrom && !Same(m_from, m_to)) MakeComplete();
    return true;
  }
  if (Same(point, m_to)) {
    if (isFrom) {
      // The whole ellipse in the arc's own direction, starting at the to point.
      ReverseOrientation();
      MakeComplete();
      ReverseOrientation();
    }
    return true;
  }
  UpdateEllipseEnd(false);
  UpdateAxesClassic();
  UpdateVs();
  NormalizeRotation();
  const double tol = Tolerance();
  WKSPoint P = point;
  TransformToEllipseStd(P);
  const WKSPoint Q = isFrom ? m_stdTo : m_stdFrom;
  const WKSPoint& fixed = isFrom ? m_to : m_from;
  const WKSPoint newFrom = isFrom ? point : m_from;
  const WKSPoint newTo = isFrom ? m_to : point;
  const LONG direction = DirectionOf(*this);

  if (StandardEllipseEquationHolds(P, nullptr)) {
    (isFrom ? m_from : m_to) = point;
    m_flags &= ~(F::StdEndsCached | F::VsCached | F::VsNormalized | F::AreaCached | F::LengthCached);
    return true;
  }
  auto put = [&](const WKSPoint& center, double rotation, double ratio) {
    return PutCoords(false, center, newFrom, newTo, rotation, ratio, direction, true) == c_Built;
  };
  if (!IsLine()) {
    const double r2 = m_axisRatio * m_axisRatio;
    // From r^2 (px - t qx)^2 + (py - t qy)^2 = (1 - t)^2 (r^2 qx^2 + qy^2), the squares of t
    // cancelling.
    const double den = 2 * ((r2 * Q.X * Q.X - r2 * Q.X * P.X) + Q.Y * Q.Y - Q.Y * P.Y);
    if (den == 0) return put(Mid(fixed, point), m_rotation, m_axisRatio);
    // The image of the ellipse under the scaling about Q that reaches P: it keeps Q and the
    // tangent there.
    const double t = ((Q.Y * Q.Y + (Q.X * Q.X * r2 - r2 * P.X * P.X)) - P.Y * P.Y) / den;
    const WKSPoint c{t * Q.X, t * Q.Y};
    const double S = (1 - t) * (1 - t) * (Q.X * Q.X * r2 + Q.Y * Q.Y);
    const double b = std::sqrt(S), a = std::sqrt(S / r2);
    EllipticArcImpl fit;
    FitInEnvelope(fit, isFrom ? P : Q, isFrom ? Q : P, {c.X - a, c.Y - b, c.X + a, c.Y + b}, direction);
    WKSPoint center = fit.m_center;
    TransformFromEllipseStd(center);
    return put(center, m_rotation + fit.m_rotation, fit.m_axisRatio);
  }
  if (std::fabs(P.Y) <= tol) return put(m_center, m_rotation, 0);
  // Off the line: a quarter ellipse from the fixed end, whose tangent there runs along the
  // segment when the end is inside it and across it at a vertex.
  const bool inner = m_semiMajor - std::fabs(Q.X) > ToleranceOrZero();
  WKSPoint center = inner ? WKSPoint{Q.X, P.Y} : WKSPoint{P.X, Q.Y};
  const double hgt = std::fabs(P.Y), wid = std::fabs(P.X - Q.X);
  const double ratio = std::min(hgt, wid) / std::max(hgt, wid);
  TransformFromEllipseStd(center);
  return put(center, m_rotation + (wid < hgt ? c_HalfPi : 0), ratio);
}

bool EllipticArcImpl::UpdateCenterKeepAxes(const WKSPoint&, bool) const { return false; }

}  // namespace KOVA
