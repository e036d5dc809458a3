#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr double c_HalfPi = 0.5 * c_Pi;
// The foot search samples the distance's derivative at this step: the ellipse has at most four
// feet of perpendiculars from a point, and two of them closer than this are a near-double foot
// whose distance the samples around it already carry.
constexpr double c_FootStep = c_Pi / 32;

double SquaredDistance(const WKSPoint& p, const WKSPoint& q) {
  const double dx = p.X - q.X, dy = p.Y - q.Y;
  return dx * dx + dy * dy;
}

// Nothing is within a missing tolerance, but a span or side is still decided exactly.
double SpanTolerance(double tol) { return tol >= 0 ? tol : 0; }

}  // namespace

double EllipticArcImpl::s_DistanceToPointEvaluator(double V, void* context, double* derivative) {
  const double* c = static_cast<const double*>(context);  // a, b, a^2 - b^2, p.x, p.y
  const double s = std::sin(V), k = std::cos(V);
  if (derivative) *derivative = c[0] * c[3] * k + c[1] * c[4] * s - c[2] * (1 - 2 * s * s);
  return c[0] * c[3] * s - c[1] * c[4] * k - c[2] * s * k;
}

double EllipticArcImpl::NearestFoot(const WKSPoint& p, double lo, double hi) const {
  UpdateAxesClassic();
  double context[5] = {m_semiMajor, m_semiMinor, m_semiMajorSquared - m_semiMinorSquared, p.X, p.Y};
  auto distance = [&](double V) {
    WKSPoint q;
    GetPointAtV(V, q);
    return SquaredDistance(p, q);
  };
  double best = lo, bestDistance = distance(lo);
  if (distance(hi) < bestDistance) {
    best = hi;
    bestDistance = distance(hi);
  }
  if (!(hi > lo)) return best;
  // A residual of the derivative is a parameter error times its scale.
  const double residual = IterationTolerance() * m_semiMajor * (m_semiMajor + Norm(p, 0));
  const int pieces = static_cast<int>(std::ceil((hi - lo) / c_FootStep));
  const double step = (hi - lo) / pieces;
  double x0 = lo, f0 = s_DistanceToPointEvaluator(lo, context, nullptr);
  for (int i = 1; i <= pieces; ++i) {
    const double x1 = i == pieces ? hi : lo + i * step;
    const double f1 = s_DistanceToPointEvaluator(x1, context, nullptr);
    // Half the squared distance falls, then rises: a nearest foot of this piece.
    if (f0 < 0 && f1 >= 0) {
      const double V =
          RootFinders::FindRealRoot(x0, x1, 0, &s_DistanceToPointEvaluator, residual, 100, nullptr, context, nullptr);
      const double d = distance(V);
      if (d < bestDistance) {
        best = V;
        bestDistance = d;
      }
    }
    x0 = x1;
    f0 = f1;
  }
  return best;
}

double EllipticArcImpl::EmbeddedFoot(const WKSPoint& p) const {
  // The nearest foot lies in the quadrant of the point.
  double lo = p.X >= 0 ? 0 : c_HalfPi;
  if (p.Y < 0) lo = p.X >= 0 ? 1.5 * c_Pi : c_Pi;
  return NearestFoot(p, lo, lo + c_HalfPi);
}

void EllipticArcImpl::EmbeddedQueryPointAndDistance(bool inStandard, const WKSPoint* p, WKSPoint* nearest,
                                                    double* distanceSquared, double* along) const {
  UpdateAxesClassic();
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  const double V = s_FoldAngle(EmbeddedFoot(q));
  WKSPoint foot;
  GetPointAtV(V, foot);
  if (distanceSquared) *distanceSquared = SquaredDistance(q, foot);
  if (along) *along = Length(NumericConstants::TheNaN, V, false);
  if (nearest) {
    *nearest = foot;
    if (!inStandard) TransformFromEllipseStd(*nearest);
  }
}

void EllipticArcImpl::QueryPointAndDistance(bool inStandard, ULONG extension, const WKSPoint* p, bool asRatio,
                                            WKSPoint* nearest, double* distanceSquared, double* along,
                                            bool* rightSide) const {
  UpdateAxesClassic();
  UpdateVs();
  UpdateEllipseEnd(false);
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  if (rightSide) *rightSide = (FindRelation(true, &q, RelationSideOnly) & RelationRight) != 0;

  if (IsCircular() && !IsPoint() && !IsLine()) {
    ArcImpl circle({0, 0}, m_stdFrom, m_stdTo, IsCCW(), IsMinor() && !IsClosed());
    circle.QueryPointAndDistance(extension & 5, q, asRatio, nearest, distanceSquared, along, nullptr);
    if (nearest && !inStandard) TransformFromEllipseStd(*nearest);
    return;
  }

  const double toV = m_fromV + m_centralV;
  double V = NearestFoot(q, std::fmin(m_fromV, toV), std::fmax(m_fromV, toV));
  WKSPoint best;
  GetPointAtV(V, best);
  double bestDistance = SquaredDistance(q, best);
  double extra = 0;
  // The tangent rays beyond the ends, in the direction of travel.
  auto ray = [&](const WKSPoint& end, double endV, double sign) {
    const WKSPoint direction = Mul(sign, Unit(TravelDerivative(endV), 2));
    const double t = Dot(Sub(q, end), direction);
    if (!(t > 0)) return;
    const WKSPoint foot = Add(end, Mul(t, direction));
    const double d = SquaredDistance(q, foot);
    if (d < bestDistance) {
      best = foot;
      bestDistance = d;
      V = endV;
      extra = sign * t;
    }
  };
  if (extension & 1) ray(m_stdFrom, m_fromV, -1);
  if (extension & 4) ray(m_stdTo, toV, 1);
  const double tol = Tolerance();
  if (Norm(Sub(best, m_stdFrom), 0) <= tol) {
    best = m_stdFrom;
    V = m_fromV;
    extra = 0;
  } else if (Norm(Sub(best, m_stdTo), 0) <= tol) {
    best = m_stdTo;
    V = toV;
    extra = 0;
  }
  if (distanceSquared) *distanceSquared = SquaredDistance(q, best);
  if (along) {
    double s = (V == m_fromV ? 0 : Length(NumericConstants::TheNaN, V, false)) + extra;
    if (asRatio) {
      const double L = Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
      s = L > 0 ? s / L : NumericConstants::TheNaN;
    }
    *along = s;
  }
  if (nearest) {
    *nearest = best;
    if (!inStandard) TransformFromEllipseStd(*nearest);
  }
}

double EllipticArcImpl::Distance(bool inStandard, const WKSPoint& p) const {
  WKSPoint nearest;
  QueryPointAndDistance(inStandard, 0, &p, false, &nearest, nullptr, nullptr, nullptr);
  return WKS::Distance(p, nearest);
}

// ---- relation of a point ----

ULONG EllipticArcImpl::FindRelation(bool inStandard, const WKSPoint* p, RelationQueryEnum query) const {
  UpdateAxesClassic();
  UpdateVs();
  UpdateEllipseEnd(false);
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  const bool side = query < RelationPositionOnly;
  const double tol = Tolerance();
  if (Norm(q, 0) <= tol || (q.X == 0 && q.Y == 0)) {
    if (!side) return RelationWithin;
    if (IsPoint()) return RelationWithin | RelationOnLine;
    if (IsLine() && ((IsInAngle(true, c_HalfPi, false) & 1) || (IsInAngle(true, 1.5 * c_Pi, false) & 1)))
      return RelationWithin | RelationOnLine;
    return RelationWithin | (IsCCW() ? RelationLeft : RelationRight);
  }
  // The nearest point of the arc is the ellipse's own exactly when that foot lies in the span.
  const double V = s_FoldAngle(EmbeddedFoot(q));
  ULONG position;
  if (IsInAngle(V, false) & 1) {
    WKSPoint foot;
    GetPointAtV(V, foot);
    position = RelationWithin;
    if (Norm(Sub(foot, m_stdFrom), 0) <= tol) position |= RelationAtStart;
    if (Norm(Sub(foot, m_stdTo), 0) <= tol) position |= RelationAtEnd;
  } else {
    // The planar kernel's words: before the start nearer the from point (or as near), beyond
    // the end nearer the to point.
    position = SquaredDistance(q, m_stdFrom) <= SquaredDistance(q, m_stdTo) ? RelationBeforeStart : RelationBeyondEnd;
  }
  if (!side) return position;
  if (position & RelationWithin) {
    const double r = Radius(&q, nullptr);
    const double n = Norm(q, 2);
    if (std::fabs(n - r) <= tol) return position | RelationOnLine;
    return position | ((n < r) == IsCCW() ? RelationLeft : RelationRight);
  }
  // Beyond an end the side is the one against the arc's continuation there, its tangent.
  const bool atFrom = position == RelationBeforeStart;
  const WKSPoint& end = atFrom ? m_stdFrom : m_stdTo;
  const WKSPoint direction = Unit(TravelDerivative(atFrom ? m_fromV : m_fromV + m_centralV), 2);
  constexpr ULONG sideBits = RelationOnLine | RelationLeft | RelationRight;
  return position | (Vector2D::FindRelation(q, end, Add(end, direction), RelationSideOnly, false) & sideBits);
}

ULONG EllipticArcImpl::EmbeddedFindRelation(bool inStandard, const WKSPoint* p) const {
  UpdateAxesClassic();
  UpdateVs();
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  double e = 0;
  if (StandardEllipseEquationHolds(q, &e)) return RelationWithin | RelationOnLine;
  const bool inside = e <= 0;
  return RelationWithin | (inside == IsCCW() ? RelationLeft : RelationRight);
}

// ---- span tests ----

ULONG EllipticArcImpl::IsInAngle(double V, bool wantNearer) const {
  UpdateVs();
  UpdateAxesClassic();
  const double t = SpanTolerance(Tolerance());
  const double a = m_semiMajor;
  double d = s_FoldAngle(V) - m_fromV;
  double e;
  ULONG bits = 0;
  if (IsCCW()) {
    if (d * a < -t) d += c_TwoPi;
    e = d - m_centralV;
    if (a * e <= t) bits |= 1;
  } else {
    if (d * a > t) d -= c_TwoPi;
    e = d - m_centralV;
    if (a * e >= -t) bits |= 1;
  }
  if (wantNearer) {
    auto halfTurn = [](double x) {
      x = std::fabs(x);
      return x > c_Pi ? c_TwoPi - x : x;
    };
    if (halfTurn(d) > halfTurn(e)) bits |= 2;
  }
  return bits;
}

ULONG EllipticArcImpl::IsInAngle(bool inStandard, double angle, bool wantNearer) const {
  UpdateVs();
  NormalizeRotation();
  UpdateEllipseEnd(false);
  if (!inStandard) angle -= m_rotation;
  WKSPoint P;
  GetPointAtAngle(angle, P);
  const double tol = Tolerance();
  ULONG bits = 0;
  if (Norm(Sub(P, m_stdFrom), 0) <= tol || Norm(Sub(P, m_stdTo), 0) <= tol) {
    if (!wantNearer) return 1;
    bits = 1;
  }
  // The polar angle and the parameter run together, so the span is tested on the parameter.
  return bits | IsInAngle(GetVAtAngle(angle), wantNearer);
}

ULONG EllipticArcImpl::IsInAngle(bool inStandard, const WKSPoint* p, bool wantNearer) const {
  UpdateEllipseEnd(false);
  const double tol = Tolerance();
  const WKSPoint& from = inStandard ? m_stdFrom : m_from;
  const WKSPoint& to = inStandard ? m_stdTo : m_to;
  if (Norm(Sub(*p, from), 0) <= tol || Norm(Sub(*p, to), 0) <= tol) return 1;
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  if (q.X == 0 && q.Y == 0) return 1;
  return IsInAngle(true, std::atan2(q.Y, q.X), wantNearer);
}

// ---- extent ----

WKSEnvelope EllipticArcImpl::Envelope(bool inStandard) const {
  if (IsEmpty()) return EmptyEnvelope();
  UpdateEllipseEnd(false);
  WKSEnvelope e = inStandard ? EnvelopeOf(m_stdFrom, m_stdTo) : EnvelopeOf(m_from, m_to);
  UpdateVs();
  if (IsPoint() || m_centralV == 0) return e;
  UpdateAxesClassic();
  NormalizeRotation();
  UpdateTrig();
  const double a = m_semiMajor, b = m_semiMinor;
  const double tol = Tolerance();
  double candidates[4] = {0, c_HalfPi, c_Pi, 1.5 * c_Pi};  // the vertices
  if (!inStandard) {
    const double ac = a * m_cosRotation, as = a * m_sinRotation;
    // Near a multiple of a quarter turn the vertices are the extreme points exactly.
    if (!(std::fabs(ac) <= tol || std::fabs(as) <= tol)) {
      const double vx = std::atan2(-b * m_sinRotation, ac);  // vertical tangent: extreme X
      const double vy = std::atan2(b * m_cosRotation, as);   // horizontal tangent: extreme Y
      candidates[0] = vx;
      candidates[1] = vx + c_Pi;
      candidates[2] = vy;
      candidates[3] = vy + c_Pi;
    }
  }
  for (double V : candidates) {
    if (!(IsInAngle(V, false) & 1)) continue;
    WKSPoint p{a * std::cos(V), b * std::sin(V)};
    if (!inStandard) TransformFromEllipseStd(p);
    AddPoint(e, p);
  }
  return e;
}

// ---- tangents through a point ----

LONG EllipticArcImpl::EmbeddedConstructTangent(bool inStandard, const WKSPoint* p, WKSPoint* t1, WKSPoint* t2) const {
  UpdateAxesClassic();
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  const double a = m_semiMajor, a2 = m_semiMajorSquared, b2 = m_semiMinorSquared;
  const double x = q.X, y = q.Y;
  // The polar line of p, x X / a^2 + y Y / b^2 = 1, against the ellipse.
  double roots[2];
  int n = RootFinders::QuadraticRealRoots(a2 * y * y + b2 * x * x, -2 * a2 * b2 * x, a2 * a2 * (b2 - y * y), 0, roots);
  if (n < 0) n = 0;
  const double r = m_axisRatio;
  auto contact = [&](double X, double sign) -> WKSPoint {
    X = std::fmax(-a, std::fmin(a, X));
    const double height = IsLine() ? 0 : r * std::sqrt(a2 - X * X);
    return {X, std::copysign(height, sign)};
  };
  // The sign of Y follows from the polar line: Y = b^2 (1 - x X / a^2) / y.
  auto side = [&](double X) { return (1 - x * X / a2) * y; };
  WKSPoint points[2];
  if (n == 1 && y == 0 && std::fabs(x) > a) {
    // On the major axis the two contact points mirror each other.
    points[0] = contact(roots[0], 1);
    points[1] = contact(roots[0], -1);
    n = 2;
  } else {
    for (int i = 0; i < n; ++i) points[i] = contact(roots[i], side(roots[i]));
  }
  if (n > 0 && t1) *t1 = points[0];
  if (n > 1 && t2) *t2 = points[1];
  return n;
}

ULONG EllipticArcImpl::ConstructTangent(bool inStandard, const WKSPoint* p, WKSPoint* t1, WKSPoint* t2) const {
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  WKSPoint u[2];
  const LONG n = EmbeddedConstructTangent(true, &q, &u[0], &u[1]);
  ULONG bits = 0;
  for (LONG i = 0; i < n; ++i) {
    if (IsInAngle(true, &u[i], false) & 1) bits |= 1u << i;
    if (!inStandard) TransformFromEllipseStd(u[i]);
  }
  if (n > 0 && t1) *t1 = u[0];
  if (n > 1 && t2) *t2 = u[1];
  return bits;
}

// ---- distances and tests that meet lines ----

double EllipticArcImpl::Distance(bool inStandard, const WKSPoint* p0, const WKSPoint* p1) const {
  WKSPoint q0 = *p0, q1 = *p1;
  if (!inStandard) {
    TransformToEllipseStd(q0);
    TransformToEllipseStd(q1);
  }
  if (IntersectCount(Intersection(true, true, 0, &q0, &q1, 0, nullptr, nullptr, nullptr)) > 0) return 0;
  UpdateVs();
  UpdateEllipseEnd(false);
  double best = std::fmin(Distance(true, q0), Distance(true, q1));
  auto toSegment = [&](const WKSPoint& p) {
    best = std::fmin(best, Vector2D::Distance(p, q0, q1, 0, MetricEuclidean, nullptr));
  };
  toSegment(m_stdFrom);
  toSegment(m_stdTo);
  // Where the ellipse runs parallel to the segment it may come nearest to its inside.
  double V[2];
  GetVsAtDelta(Sub(q1, q0), V[0], V[1]);
  for (double v : V) {
    if (!(IsInAngle(v, false) & 1)) continue;
    WKSPoint p;
    GetPointAtV(v, p);
    toSegment(p);
  }
  return best;
}

double EllipticArcImpl::Distance(bool inStandard, const WKSEnvelope& envelope) const {
  if (!Disjoint(envelope, false, 0)) return 0;
  WKSPoint corners[5];
  QueryCorners(envelope, 5, corners);
  if (!inStandard)
    for (WKSPoint& c : corners) TransformToEllipseStd(c);
  double best = INFINITY;
  for (int i = 0; i < 4; ++i) {
    const double d = Distance(true, &corners[i], &corners[i + 1]);
    if (d < best) best = d;
  }
  return best;
}

bool EllipticArcImpl::Disjoint(const WKSEnvelope& envelope, bool inStandard, ULONG extension) const {
  if (IsEmpty() || WKS::IsEmpty(envelope)) return true;
  UpdateAxesClassic();
  const double tol = SpanTolerance(Tolerance());
  // The bounding circle and the extent bound the arc only where no tangent ray runs off.
  if (!(extension & 5)) {
    const WKSPoint mid = Center(envelope);
    const double halfDiagonal = 0.5 * std::hypot(envelope.XMax - envelope.XMin, envelope.YMax - envelope.YMin);
    if (WKS::Distance(mid, m_center) - (halfDiagonal + m_semiMajor) > tol) return true;
  }
  if (extension == 0 && WKS::Disjoint(envelope, Envelope(false))) return true;
  if (!inStandard && (ContainsPoint(envelope, m_from) || ContainsPoint(envelope, m_to))) return false;
  WKSPoint corners[5];
  QueryCorners(envelope, 5, corners);
  for (WKSPoint& c : corners) TransformToEllipseStd(c);
  for (int i = 0; i < 4; ++i)
    if (IntersectCount(
            Intersection(true, true, extension, &corners[i], &corners[i + 1], 0, nullptr, nullptr, nullptr)) > 0)
      return false;
  return true;
}

bool EllipticArcImpl::HorizontalIntersectionCount(bool inStandard, const WKSPoint* p, LONG* count) const {
  if (count) *count = 0;
  if (IsEmpty()) return false;
  UpdateAxesClassic();
  UpdateVs();
  UpdateEllipseEnd(false);
  WKSPoint q = *p;
  if (!inStandard) TransformToEllipseStd(q);
  const double tol = Tolerance();
  const double n = Norm(q, 2);
  if ((std::fabs(n - Radius(&q, nullptr)) <= tol || (IsPoint() && n <= tol)) && (IsInAngle(true, &q, false) & 1))
    return true;
  // The ray's frame: the map, or standard position when the point is given there.
  double rho = 0;
  WKSPoint c{0, 0};
  if (!inStandard) {
    NormalizeRotation();
    rho = m_rotation;
    c = m_center;
  }
  const double a = m_semiMajor, b = m_semiMinor, sr = std::sin(rho), cr = std::cos(rho);
  auto at = [&](double V) {
    return WKSPoint{c.X + a * std::cos(V) * cr - b * std::sin(V) * sr,
                    c.Y + a * std::cos(V) * sr + b * std::sin(V) * cr};
  };
  // y-monotone pieces, cut where the tangent runs along the ray; each piece counts as a
  // polygon edge does, half-open in y, so that pieces meeting at a point (of this arc or of the
  // next segment of a ring) count a crossing there once and a touch not at all.
  const double v0 = m_fromV, v1 = m_fromV + m_centralV;
  const double lo = std::fmin(v0, v1), hi = std::fmax(v0, v1);
  double cuts[8];
  int k = 0;
  cuts[k++] = lo;
  const double turn = std::atan2(b * cr, a * sr);
  double inner[4];
  int m = 0;
  for (double base : {turn, turn + c_Pi}) {
    for (double x = base + c_TwoPi * std::ceil((lo - base) / c_TwoPi); x < hi && m < 4; x += c_TwoPi)
      if (x > lo) inner[m++] = x;
  }
  for (int i = 1; i < m; ++i)  // at most four: insertion
    for (int j = i; j > 0 && inner[j] < inner[j - 1]; --j) std::swap(inner[j], inner[j - 1]);
  for (int i = 0; i < m; ++i) cuts[k++] = inner[i];
  cuts[k++] = hi;
  const WKSPoint& first = inStandard ? m_stdFrom : m_from;
  const WKSPoint& last = inStandard ? m_stdTo : m_to;
  auto point = [&](int i) {
    // The stored ends, exactly: a ring's next segment starts there.
    if (i == 0) return v0 <= v1 ? first : last;
    if (i == k - 1) return v0 <= v1 ? last : first;
    return at(cuts[i]);
  };
  LONG crossings = 0;
  for (int i = 0; i + 1 < k; ++i) {
    const WKSPoint s = point(i), e = point(i + 1);
    if (!(std::fmin(s.Y, e.Y) <= p->Y && p->Y < std::fmax(s.Y, e.Y))) continue;
    // Bisection on the monotone piece: no tolerance needed, a fixed number of steps.
    double u0 = cuts[i], u1 = cuts[i + 1];
    const bool rising = s.Y < e.Y;
    for (int step = 0; step < 60; ++step) {
      const double mid = 0.5 * (u0 + u1);
      ((at(mid).Y < p->Y) == rising ? u0 : u1) = mid;
    }
    if (at(0.5 * (u0 + u1)).X > p->X) ++crossings;
  }
  if (count) *count = crossings % 2;
  return false;
}

}  // namespace KOVA
