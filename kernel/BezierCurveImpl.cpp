// The Bezier record: construction, classification, reversal, evaluation, derivatives, tangent
// directions and the envelope.
#include "kernel/BezierCurveImpl.h"

#include <algorithm>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/AffineMatrix.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

namespace {

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The snap width of tangent directions where no tolerance is in force: 1e-8 of the curve's
// size, times the hundred UOfDirection applies.
constexpr double c_DefaultDirectionSnap = 1e-6;

// A central chord stands in for a vanishing derivative. Its half-width starts at twice the
// snap width (at least this floor, so that a zero tolerance still widens it) and doubles per
// step: the count bounds the walk, and by its end the chord spans far more than the curve.
constexpr double c_TangentChordMinWidth = 1e-12;
constexpr int c_TangentChordSteps = 64;

}  // namespace

BezierCurveImpl::BezierCurveImpl()
    : m_controlPoints{},
      m_areaMoment{0, 0},
      m_envelope(EmptyEnvelope()),
      m_length(0),
      m_area(0),
      m_flags(FlagEmpty) {}

BezierCurveImpl::BezierCurveImpl(const BezierCurveImpl& other, const WKSPoint& offset) : BezierCurveImpl(other) {
  for (WKSPoint& p : m_controlPoints) p = Sub(p, offset);
  if (m_flags & FlagEnvelopeCached) Move(m_envelope, -offset.X, -offset.Y);
  // The area is translation-free; its moment moves with the centroid.
  if (m_flags & FlagAreaCached) m_areaMoment = Sub(m_areaMoment, Mul(m_area, offset));
}

double BezierCurveImpl::ParameterSnap() const {
  const double h = XYTolerance() / LengthControlPoints(0);
  return std::isfinite(h) ? h : 0;
}

void BezierCurveImpl::PutCoords(LONG count, const WKSPoint* points) {
  if (count < 1 || !points) return;
  const int n = count < 4 ? static_cast<int>(count) : 4;
  WKSPoint* P = m_controlPoints;
  if (n == 1) {
    P[0] = P[1] = P[2] = P[3] = points[0];
  } else {
    P[3] = points[n - 1];
    for (int k = 0; k <= n - 2; ++k) P[k] = points[k];
    const WKSPoint step = Mul(1.0 / (5 - n), Sub(P[3], P[n - 2]));
    for (int k = n - 1; k <= 2; ++k) P[k] = Add(P[k - 1], step);
  }
  m_flags &= ~FlagEmpty;
  UpdateIsPointClosedSimple(true);
}

void BezierCurveImpl::PutCoordsEx(const WKSPoint* from, const WKSPoint* to) {
  if (!from || !to) return;
  if (IsEmpty()) {
    const WKSPoint ends[2] = {*from, *to};
    PutCoords(2, ends);
    return;
  }
  WKSPoint* P = m_controlPoints;
  if (!IsClosed() && !Same(*from, *to)) {
    const WKSPoint oldEnds[2] = {P[0], P[3]};
    const WKSPoint newEnds[2] = {*from, *to};
    AffineMatrix similarity;
    // Old ends that coincide determine no similarity: the inner points then stay.
    if (similarity.DefineConformalFromControlPointsEx(2, oldEnds, newEnds) == AffineMatrix::FitStatus::Fitted) {
      P[1] = similarity.Transform(P[1]);
      P[2] = similarity.Transform(P[2]);
    }
  }
  P[0] = *from;
  P[3] = *to;
  UpdateIsPointClosedSimple(true);
}

void BezierCurveImpl::UpdateIsPointClosedSimple(bool checkSelfIntersection) {
  const double tol = XYTolerance();
  WKSPoint* P = m_controlPoints;
  m_flags = 0;

  bool point = tol >= LengthControlPoints(0);
  if (!point && tol != 0) {
    UpdateEnvelope();
    point = tol >= MaxDimension(m_envelope);
  }
  if (point) {
    const WKSPoint mid = Mul(0.5, Add(P[0], P[3]));
    P[0] = P[1] = P[2] = P[3] = mid;
    m_envelope = {mid.X, mid.Y, mid.X, mid.Y};
    m_flags = FlagPoint | FlagEnvelopeCached;
    return;
  }

  // The on-line tests need a tolerance: without one in force, the kernel's fallback for the
  // control polygon's size (exactly collinear points are then still on the line after rounding).
  const KernelToleranceScope scope(LengthControlPoints(0));
  bool collapse = false;
  if (tol >= Norm(Sub(P[0], P[3]), 0)) {
    // A collapse puts the point where the point test puts it, at the middle of the ends: the
    // record it then writes (inner points at that point) reads back between the same ends as
    // the same point.
    const WKSPoint mid = Mul(0.5, Add(P[0], P[3]));
    m_flags |= FlagClosed;
    P[3] = P[0];
    const bool far1 = Norm(Sub(P[1], P[0]), 0) > tol;
    const bool far2 = Norm(Sub(P[2], P[0]), 0) > tol;
    if (!far1 && !far2) {
      collapse = true;
    } else {
      const WKSPoint& m = far1 ? P[1] : P[2];
      const WKSPoint& other = far1 ? P[2] : P[1];
      collapse = (Vector2D::FindRelation(other, P[0], m, RelationSideOnly, false) & RelationOnLine) != 0;
    }
    if (!collapse) return;
    P[0] = P[1] = P[2] = P[3] = mid;
    m_envelope = {mid.X, mid.Y, mid.X, mid.Y};
    m_flags |= FlagPoint | FlagEnvelopeCached;
    return;
  }

  // On the chord's line the curve is a line curve only when it runs monotonely from P0 to P3,
  // which its inner points in order on the chord guarantee; otherwise it keeps its control
  // points (its length and points are not the chord's) and is a general curve, flagged as
  // self-intersecting where it turns back along the line (a cusp at each turn).
  double t[2];
  for (int k = 1; k <= 2; ++k) {
    if (!(Vector2D::FindRelation(P[k], P[0], P[3], RelationSideOnly, false) & RelationOnLine)) {
      if (checkSelfIntersection && IsSelfIntersecting(false, nullptr, nullptr)) m_flags |= FlagSelfIntersecting;
      return;
    }
    t[k - 1] = Vector2D::ReturnT(P[k], P[0], P[3], 10);
  }
  if (0 <= t[0] && t[0] <= t[1] && t[1] <= 1) {
    m_flags |= FlagLine;
    return;
  }
  // The speed along the chord is the quadratic with Bernstein coefficients b0, b1, b2; it turns
  // negative at an end or, with b1 < 0, where its discriminant is positive.
  const double b0 = t[0], b1 = t[1] - t[0], b2 = 1 - t[1];
  if (checkSelfIntersection && (b0 < 0 || b2 < 0 || (b1 < 0 && b1 * b1 > b0 * b2))) m_flags |= FlagSelfIntersecting;
}

void BezierCurveImpl::MoveEnd(const WKSPoint& p, bool from) {
  const int end = from ? 0 : 3, inner = from ? 1 : 2;
  if (IsEmpty()) {
    for (WKSPoint& c : m_controlPoints) c = p;
    m_flags = FlagPoint;
  } else if (IsPoint()) {
    const WKSPoint old = m_controlPoints[0];
    const WKSPoint two[2] = {from ? p : old, from ? old : p};
    PutCoords(2, two);
  } else {
    m_controlPoints[inner].X += p.X - m_controlPoints[end].X;
    m_controlPoints[inner].Y += p.Y - m_controlPoints[end].Y;
    m_controlPoints[end] = p;
    UpdateIsPointClosedSimple(true);
  }
}

void BezierCurveImpl::ReverseOrientation() {
  if (IsPoint()) return;
  WKSPoint* P = m_controlPoints;
  std::swap(P[0], P[3]);
  std::swap(P[1], P[2]);
  if (m_flags & FlagAreaCached) {
    m_area = -m_area;
    m_areaMoment = {-m_areaMoment.X, -m_areaMoment.Y};
  }
  const ULONG from = m_flags & FlagChordTangentFrom, to = m_flags & FlagChordTangentTo;
  m_flags &= ~(FlagChordTangentFrom | FlagChordTangentTo);
  if (from) m_flags |= FlagChordTangentTo;
  if (to) m_flags |= FlagChordTangentFrom;
}

void BezierCurveImpl::ReverseOrientation(BezierCurveImpl& result) const {
  if (&result != this) result = *this;
  result.ReverseOrientation();
}

WKSPoint BezierCurveImpl::Deriv(double u) const {
  const WKSPoint* P = m_controlPoints;
  if (IsPoint()) return {0, 0};
  const WKSPoint d0 = Sub(P[1], P[0]), d1 = Sub(P[2], P[1]), d2 = Sub(P[3], P[2]);
  if (u == 0) return Mul(3, d0);
  if (u == 1) return Mul(3, d2);
  const double s = 1 - u;
  // 3 [d0 s^2 + 2 d1 u s + d2 u^2], nested in s as the point is.
  const WKSPoint inner = Add(Mul(s, d0), Mul(2 * u, d1));
  return Mul(3, Add(Mul(s, inner), Mul(u * u, d2)));
}

WKSPoint BezierCurveImpl::Derivative(double u) const {
  const WKSPoint* P = m_controlPoints;
  if (IsPoint()) return {0, 0};
  if (u == 0) {
    int k = 1;
    while (k < 3 && Same(P[k], P[0])) ++k;
    return Mul(3, Sub(P[k], P[0]));
  }
  if (u == 1) {
    int k = 2;
    while (k > 0 && Same(P[k], P[3])) --k;
    return Mul(3, Sub(P[3], P[k]));
  }
  return Deriv(u);
}

WKSPoint BezierCurveImpl::SecondDerivative(double u) const {
  const WKSPoint* P = m_controlPoints;
  if (IsPoint()) return {0, 0};
  int b = 1;
  while (b < 3 && Same(P[b], P[0])) ++b;
  int c = b < 3 ? b + 1 : 3;
  while (c < 3 && Same(P[c], P[b])) ++c;
  const WKSPoint A = Mul(6, Add(Sub(P[0], Mul(2, P[b])), P[c]));
  int e = 2;
  while (e > 0 && Same(P[e], P[3])) --e;
  int f = e > 0 ? e - 1 : 0;
  while (f > 0 && Same(P[f], P[e])) --f;
  const WKSPoint B = Mul(6, Add(Sub(P[3], Mul(2, P[e])), P[f]));
  if (u == 0) return A;
  if (u == 1) return B;
  return Add(Mul(1 - u, A), Mul(u, B));
}

WKSPoint BezierCurveImpl::Tangent(double u, double length) const {
  const WKSPoint* P = m_controlPoints;
  WKSPoint T;
  if (IsPoint()) {
    SetEmpty(T);
    return T;
  }
  if (IsLine()) {
    T = Sub(P[3], P[0]);
  } else {
    const double tol = XYTolerance();
    const double h = std::min(ParameterSnap(), 0.01);
    if (std::fabs(u) <= h) {
      int k = 1;
      while (k < 3 && Same(P[k], P[0])) ++k;
      T = Sub(P[k], P[0]);
    } else if (std::fabs(1 - u) <= h) {
      int k = 2;
      while (k > 0 && Same(P[k], P[3])) --k;
      T = Sub(P[3], P[k]);
    } else {
      T = Mul(1.0 / 3, Derivative(u));
      // Where the derivative vanishes (a cusp) a widening central chord gives the direction.
      double d = 2 * std::max(h, c_TangentChordMinWidth);
      for (int i = 0; i < c_TangentChordSteps && Norm(T, 0) <= 10 * tol; ++i, d *= 2)
        T = Sub(QueryPointAtU(u + d), QueryPointAtU(u - d));
    }
  }
  return std::isnan(length) ? T : Scale(T, length);
}

double BezierCurveImpl::LengthControlPoints(LONG metric) const {
  if (IsEmpty()) return 0;
  const WKSPoint* P = m_controlPoints;
  return Norm(Sub(P[1], P[0]), metric) + Norm(Sub(P[2], P[1]), metric) + Norm(Sub(P[3], P[2]), metric);
}

double BezierCurveImpl::LocalTolerance(const BezierCurveImpl* other) const {
  double x = LengthControlPoints(0);
  if (other) x = std::sqrt(x * other->LengthControlPoints(0));
  return x != 0 ? 1e-7 * x : 0.001 * XYTolerance();
}

LONG BezierCurveImpl::UOfDirection(ULONG extension, const WKSPoint& direction, double* u, bool includeEnds) const {
  const ThreadGlobals* g = GetGlobals();
  double snap = c_DefaultDirectionSnap;
  if (g->xyToleranceSet && !std::isnan(g->xyTolerance)) snap = 100 * g->xyTolerance / LengthControlPoints(0);
  return UOfDirectionSnap(extension, direction, u, includeEnds, snap);
}

LONG BezierCurveImpl::UOfDirectionSnap(ULONG extension, const WKSPoint& direction, double* u, bool includeEnds,
                                       double h) const {
  h = (h > 10 || std::isnan(h)) ? 0.1 : std::min(h, 0.01);
  u[0] = u[1] = NumericConstants::TheNaN;
  const WKSPoint* P = m_controlPoints;
  const WKSPoint n = Perp(Unit(direction, 2), true);
  const double a0 = Dot(Sub(P[1], P[0]), n), a1 = Dot(Sub(P[2], P[1]), n), a2 = Dot(Sub(P[3], P[2]), n);
  double roots[2];
  // The root finder's tolerance is relative to the largest coefficient.
  int count = RootFinders::QuadraticRealRoots(a0 - 2 * a1 + a2, 2 * (a1 - a0), a0, 1e-8, roots);
  count = std::clamp(count, 0, 2);
  LONG accepted = 0;
  for (int i = 0; i < count; ++i) {
    double r = roots[i];
    if (std::fabs(r) <= h)
      r = 0;
    else if (std::fabs(r - 1) <= h)
      r = 1;
    const bool take = (r > 0 && r < 1) || (r <= 0 && (extension & 2)) || (r >= 1 && (extension & 8)) ||
                      ((r == 0 || r == 1) && includeEnds);
    if (take) u[accepted++] = r;
  }
  if (accepted == 2) {
    if (std::fabs(u[0] - u[1]) <= h) {
      u[0] = 0.5 * (u[0] + u[1]);
      u[1] = NumericConstants::TheNaN;
      accepted = 1;
    } else if (u[1] < u[0]) {
      std::swap(u[0], u[1]);
    }
  }
  return accepted;
}

LONG BezierCurveImpl::PointsOfDirection(ULONG extension, const WKSPoint& direction, WKSPoint* points,
                                        bool includeEnds) const {
  double u[2];
  const LONG n = UOfDirection(extension, direction, u, includeEnds);
  for (LONG i = 0; i < n; ++i) points[i] = QueryPointAtU(u[i]);
  return n;
}

double BezierCurveImpl::Inflection(double u, bool* isZero, const double* tolerance) const {
  // A straight curve runs along its chord whatever its inner points' rounding.
  if (IsLine()) {
    if (isZero) *isZero = true;
    return 0;
  }
  const WKSPoint D1 = Derivative(u), D2 = SecondDerivative(u);
  const double a = D1.X * D2.Y, b = D1.Y * D2.X;
  const double c = a - b;
  if (isZero) *isZero = std::fabs(c) <= (tolerance ? *tolerance : Vector2D::c_Fudge * (std::fabs(a) + std::fabs(b)));
  return c;
}

double BezierCurveImpl::Curvature(double u, bool* isZero, const double* tolerance) const {
  const double c = Inflection(u, isZero, tolerance);
  if (c == 0) return 0;
  const WKSPoint D1 = Derivative(u);
  const double speed2 = Dot(D1, D1);
  if (speed2 == 0) return NumericConstants::TheNaN;
  return c / std::pow(speed2, 1.5);
}

bool BezierCurveImpl::IsSelfIntersecting(bool exact, bool* cusp, double* u) const {
  if (cusp) *cusp = false;
  if (u) *u = -1;
  const WKSPoint* P = m_controlPoints;
  const double tol = XYTolerance();
  const WKSPoint chord = Sub(P[3], P[0]);
  if (IsLine() || Norm(chord, 0) <= tol) return false;
  double params[2];
  const LONG n = UOfDirection(0, chord, params, false);
  for (LONG i = 0; i < n; ++i) {
    const double k = Curvature(params[i], nullptr, nullptr);
    const bool isCusp = std::isnan(k) || std::fabs(1 / k) < tol;
    if (isCusp || Dot(chord, Derivative(params[i])) < 0) {
      // A tangent turned back against the chord makes a hook or a loop: only a loop has the
      // two parts on either side of it meet anywhere but at their joint.
      if (exact && !isCusp) {
        BezierCurveImpl first, second;
        SubDivide(params[i], true, first);
        SubDivide(params[i], false, second);
        if (IntersectCount(first.Intersection(0, second, 0, nullptr, nullptr, nullptr, false)) <= 1) return false;
      }
      if (u) *u = params[i];
      if (cusp) *cusp = isCusp;
      return true;
    }
  }
  return false;
}

void BezierCurveImpl::UpdateEnvelope() const {
  if (m_flags & FlagEnvelopeCached) return;
  m_flags |= FlagEnvelopeCached;
  if (IsEmpty()) {
    SetEmpty(m_envelope);
    return;
  }
  const WKSPoint* P = m_controlPoints;
  WKS::PutCoords(m_envelope, P[0].X, P[0].Y, P[3].X, P[3].Y);
  if (IsPoint() || IsLine()) return;
  // The extremes are where the tangent is vertical or horizontal, found with the snap width
  // of a curve-relative tolerance whatever tolerance is in force.
  for (const WKSPoint direction : {WKSPoint{0, 100}, WKSPoint{100, 0}}) {
    double u[2];
    const LONG n = UOfDirectionSnap(0, direction, u, false, c_DefaultDirectionSnap);
    for (LONG i = 0; i < n; ++i) AddPoint(m_envelope, QueryPointAtU(u[i]));
  }
}

bool BezierCurveImpl::bIsAlmostLine() const {
  if (IsPoint()) return true;
  const WKSPoint* P = m_controlPoints;
  if (Same(P[0], P[3])) return false;
  WKSPoint points[2];
  const LONG n = PointsOfDirection(0, Sub(P[3], P[0]), points, false);
  double maxLeft = 0, maxRight = 0;
  Vector2D::FindPointLineDeviation(P[0], P[3], n, points, &maxLeft, &maxRight, nullptr, nullptr);
  return maxLeft + maxRight <= XYTolerance();
}

bool BezierCurveImpl::EqualControlPoints(const BezierCurveImpl& other) const {
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  const double tol = XYTolerance();
  auto near = [tol](const WKSPoint& a, const WKSPoint& b) { return Norm(Sub(a, b), 0) <= tol; };
  // The inner points pair up in the order the ends do: crosswise only for a reversed curve,
  // so that two curves through the same ends with exchanged inner points stay different. Ends
  // that match both ways (closed curves, pieces within the tolerance) allow either order; ends
  // that match neither way pair up as they lie nearer.
  bool forward = near(P[0], Q[0]) && near(P[3], Q[3]);
  bool reversed = near(P[0], Q[3]) && near(P[3], Q[0]);
  if (!forward && !reversed) {
    reversed = Norm(Sub(P[0], Q[3]), 0) + Norm(Sub(P[3], Q[0]), 0) <
               Norm(Sub(P[0], Q[0]), 0) + Norm(Sub(P[3], Q[3]), 0);
    forward = !reversed;
  }
  return (forward && near(P[1], Q[1]) && near(P[2], Q[2])) || (reversed && near(P[1], Q[2]) && near(P[2], Q[1]));
}

}  // namespace KOVA
