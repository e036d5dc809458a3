#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr int c_Room = EllipticArcImpl::c_LineIntersectionRoom;

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

bool Within(const WKSPoint& a, const WKSPoint& b, double tol) {
  const double n = Norm(Sub(a, b), 0);
  return n <= tol || n == 0;
}

// Keeps the points whose keep[i] is set, in order, with their parameters and flags.
IntersectResult Compact(IntersectResult result, const bool* keep, WKSPoint* points, double* vs, double* ts,
                        int* marks) {
  const ULONG n = IntersectCount(result);
  IntersectResult out = result & c_IntersectHighBits;
  ULONG k = 0;
  for (ULONG i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    if (IntersectPointFlag(result, static_cast<int>(i))) out |= IntersectPointFlagBit(static_cast<int>(k));
    points[k] = points[i];
    vs[k] = vs[i];
    ts[k] = ts[i];
    marks[k] = marks[i];
    ++k;
  }
  return IntersectWithCount(out, k);
}

// The caller's arrays, or room of our own for those not given.
struct Outputs {
  WKSPoint ownPoints[c_Room];
  double ownVs[c_Room], ownTs[c_Room];
  WKSPoint* points;
  double* vs;
  double* ts;
  Outputs(WKSPoint* p, double* v, double* t) : points(p ? p : ownPoints), vs(v ? v : ownVs), ts(t ? t : ownTs) {}
};

// Points found in standard position back to the map (unless the caller works there too); the
// line's own ends, q0 and q1 there, come back as the caller gave them, bit for bit.
void ToCallersFrame(const EllipticArcImpl& arc, bool inStandard, ULONG n, WKSPoint* points, const WKSPoint& q0,
                    const WKSPoint& q1, const WKSPoint& p0, const WKSPoint& p1) {
  for (ULONG i = 0; i < n; ++i) {
    const bool atP0 = Same(points[i], q0), atP1 = Same(points[i], q1);
    if (!inStandard) arc.TransformFromEllipseStd(points[i]);
    if (atP1) points[i] = p1;
    if (atP0) points[i] = p0;
  }
}

}  // namespace

IntersectResult EllipticArcImpl::EmbeddedIntersection(bool inStandard, const WKSPoint* p0, const WKSPoint* p1,
                                                      WKSPoint* points, double* vs, double* ts) const {
  Outputs out(points, vs, ts);
  points = out.points;
  vs = out.vs;
  ts = out.ts;
  if (IsEmpty()) return 0;
  UpdateAxesClassic();
  WKSPoint q0 = *p0, q1 = *p1;
  if (!inStandard) {
    TransformToEllipseStd(q0);
    TransformToEllipseStd(q1);
  }
  const double tol = Tolerance();
  const double a = m_semiMajor, a2 = m_semiMajorSquared, b2 = m_semiMinorSquared;
  const WKSPoint d = Sub(q1, q0);
  auto parameterOf = [this](const WKSPoint& p) { return IsPoint() ? NumericConstants::TheNaN : GetVAtPoint(p); };
  auto finish = [&](int n) -> IntersectResult {
    ToCallersFrame(*this, inStandard, static_cast<ULONG>(n), points, q0, q1, *p0, *p1);
    IntersectResult result = static_cast<IntersectResult>(n);
    if (n == 1) result |= IntersectPointFlagBit(0);  // a single point is a touch
    Vector2D::SelectUniqueWKSPoints(result, points, ts, vs);
    return result;
  };

  // A line of no length is its midpoint.
  if (Norm(d, 0) <= tol || (d.X == 0 && d.Y == 0)) {
    const WKSPoint mid = Mul(0.5, Add(q0, q1));
    int n;
    if (Norm(q0, 0) <= tol || (q0.X == 0 && q0.Y == 0)) {
      n = IsPoint() ? 1 : (IsLine() ? 2 : 0);
    } else {
      WKSPoint on;
      Radius(&q0, &on);
      n = Within(q0, on, tol) ? 1 : 0;
    }
    for (int i = 0; i < 2; ++i) {
      WKSPoint p = mid;
      vs[i] = parameterOf(p);
      if (!inStandard) TransformFromEllipseStd(p);
      points[i] = p;
    }
    ts[0] = 0;
    ts[1] = 1;
    IntersectResult result = static_cast<IntersectResult>(n);
    if (n == 1) result |= IntersectPointFlagBit(0);
    return result;
  }

  int n = 0;
  if (IsPoint()) {
    // The center, when the line passes through it.
    const double t = -Dot(q0, d) / Dot(d, d);
    const WKSPoint foot = Add(q0, Mul(t, d));
    if (!Within(foot, {0, 0}, tol)) return 0;
    points[0] = {0, 0};
    ts[0] = t;
    vs[0] = NumericConstants::TheNaN;
    return finish(1);
  }
  if (IsLine() && d.Y == 0) {
    // Along the collapsed ellipse: both vertices.
    if (q0.Y != 0) return 0;
    ts[0] = (-a - q0.X) / d.X;
    ts[1] = (a - q0.X) / d.X;
    n = 2;
  } else if (IsLine()) {
    // Across it: the axis point, when it lies between the vertices.
    const double t = -q0.Y / d.Y;
    const double x = q0.X + t * d.X;
    if (!(std::fabs(x) <= a || std::fabs(x) - a <= tol)) return 0;
    ts[0] = t;
    n = 1;
  } else {
    // b^2 x^2 + a^2 y^2 = a^2 b^2 along q0 + t d.
    const double A = a2 * d.Y * d.Y + b2 * d.X * d.X;
    const double B = 2 * (a2 * d.Y * q0.Y + b2 * d.X * q0.X);
    const double C = b2 * q0.X * q0.X + a2 * q0.Y * q0.Y - a2 * b2;
    double roots[2];
    n = RootFinders::QuadraticRealRoots(A, B, C, 0, roots);
    if (n < 0) n = 0;
    if (n == 0) {
      // The parabola's vertex is the line's nearest approach: a touch within first order.
      const double t = -B / (2 * A);
      const WKSPoint P = Add(q0, Mul(t, d));
      if (std::fabs(b2 * P.X * P.X + a2 * P.Y * P.Y - a2 * b2) <=
          2 * tol * (std::fabs(b2 * P.X) + std::fabs(a2 * P.Y))) {
        ts[0] = t;
        n = 1;
      }
    } else {
      ts[0] = roots[0];
      if (n == 2) ts[1] = roots[1];
    }
  }
  for (int i = 0; i < n; ++i) {
    points[i] = Add(q0, Mul(ts[i], d));
    if (IsLine()) points[i].Y = 0;
    vs[i] = parameterOf(points[i]);
  }
  if (n == 2 && !IsLine()) {
    // Two points that the ellipse joins within the tolerance of their chord are one touch.
    double v0 = vs[0], v1 = vs[1];
    if (std::fabs(v0 - v1) > c_Pi) (v0 < v1 ? v0 : v1) += c_TwoPi;
    const double Vm = 0.5 * (v0 + v1);
    WKSPoint Pm;
    GetPointAtV(Vm, Pm);
    double u = 0;
    const WKSPoint foot = ProjectedPoint(Pm, points[0], points[1], 0, &u, nullptr, nullptr);
    if (WKS::Distance(Pm, foot) <= tol) {
      n = 1;
      points[0] = Mul(0.5, Add(Pm, foot));
      ts[0] = ts[0] + u * (ts[1] - ts[0]);
      vs[0] = s_FoldAngle(Vm);
    }
  }
  if (Norm(d, 0) > tol) {
    for (int i = 0; i < n; ++i) {
      if (Within(points[i], q1, tol)) {
        points[i] = q1;
        ts[i] = 1;
      }
      if (Within(points[i], q0, tol)) {
        points[i] = q0;
        ts[i] = 0;
      }
    }
  }
  return finish(n);
}

IntersectResult EllipticArcImpl::Intersection(bool inStandard, bool keepV, ULONG extThis, const WKSPoint* p0,
                                              const WKSPoint* p1, ULONG extLine, WKSPoint* points, double* vs,
                                              double* ts) const {
  Outputs out(points, vs, ts);
  points = out.points;
  vs = out.vs;
  ts = out.ts;
  if (IsEmpty()) return 0;
  WKSPoint q0 = *p0, q1 = *p1;
  if (!inStandard) {
    TransformToEllipseStd(q0);
    TransformToEllipseStd(q1);
  }
  IntersectResult result = EmbeddedIntersection(true, &q0, &q1, points, vs, ts);
  ULONG n = IntersectCount(result);
  UpdateEllipseEnd(false);
  UpdateVs();
  const double tol = Tolerance();
  const double toV = m_fromV + m_centralV;
  // 1 at the from point, 2 at the to point: those answer exact ends and fractions.
  int marks[c_Room] = {};
  if (n > 0) {
    const bool closed = Within(m_from, m_to, tol);
    for (ULONG i = 0; i < n; ++i) {
      if (Within(points[i], m_stdFrom, tol)) {
        points[i] = m_stdFrom;
        vs[i] = m_fromV;
        marks[i] = 1;
      } else if (!closed && Within(points[i], m_stdTo, tol)) {
        points[i] = m_stdTo;
        vs[i] = s_FoldAngle(toV);
        marks[i] = 2;
      }
    }
    bool keep[c_Room];
    for (ULONG i = 0; i < n; ++i) {
      const double t = ts[i];
      keep[i] = !((t < 0 && !(extLine & 3)) || (t > 1 && !(extLine & 12)));
      if (keep[i] && !(extThis & 10)) keep[i] = (IsInAngle(true, &points[i], false) & 1) != 0;
    }
    result = Compact(result, keep, points, vs, ts, marks);
    n = IntersectCount(result);
  }
  const double L = Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
  if (!keepV) {
    for (ULONG i = 0; i < n; ++i) {
      if (marks[i]) {
        vs[i] = marks[i] == 1 ? 0 : 1;
        continue;
      }
      double T = GetTAtV(vs[i]);
      if ((extThis & 2) && T > 1) {
        // Behind the from point along the ellipse, when that is the way asked for (or shorter).
        const double R = Length(0, c_TwoPi, true) / L;
        if (!(extThis & 8) || T - 1 > R - T) T -= R;
      }
      vs[i] = T;
    }
  }
  // The tangent rays: behind the from point and beyond the to point, in the direction of travel.
  auto ray = [&](const WKSPoint& end, double endV, double sign, double base) {
    const WKSPoint direction = Mul(sign, Unit(TravelDerivative(endV), 2));
    WKSPoint hit;
    double along = 0, t = 0;
    const IntersectResult r = Vector2D::Intersection(end, Add(end, direction), 4, q0, q1, extLine, &hit, &along, &t);
    const ULONG k = IntersectCount(r);
    if (k == 0 || n + k > static_cast<ULONG>(c_Room)) return;
    if (IntersectPointFlag(r, 0)) result |= IntersectPointFlagBit(static_cast<int>(n));
    result |= r & (c_IntersectOverlap | c_IntersectCollinear);
    points[n] = hit;
    ts[n] = t;
    vs[n] = keepV ? endV : base + sign * along / L;
    marks[n] = 0;
    ++n;
    result = IntersectWithCount(result, n);
  };
  if (extThis & 1) ray(m_stdFrom, m_fromV, -1, 0);
  if (extThis & 4) ray(m_stdTo, toV, 1, 1);
  ToCallersFrame(*this, inStandard, n, points, q0, q1, *p0, *p1);
  Vector2D::SelectUniqueWKSPoints(result, points, ts, vs);
  return result;
}

}  // namespace KOVA
