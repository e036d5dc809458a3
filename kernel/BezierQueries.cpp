// Points and tangent lines along a Bezier curve with the segment extensions, the nearest (or
// farthest) curve point, the relation of a point, the distance with a location code, and two
// quick separation tests.
#include <cfloat>

#include "framework/NumericConstants.h"
#include "kernel/BezierCurveImpl.h"

namespace KOVA {

using namespace WKS;

namespace {

// Sampling and Newton refinement of the nearest point.
constexpr int c_NearestSamples = 32;
// Bisection alone narrows a bracket of 1/32 to the spacing of doubles in 48 steps.
constexpr int c_NearestRefineSteps = 64;

}  // namespace

// Bits 1 and 4 of extension carry a position before the start or past the end along that end's
// tangent. Without them, bits 2 and 8 leave the position to Parameter, and with neither bit of its
// side set it is held at P[0] or P[3]. The ends are returned as stored, not evaluated, so they
// match the control points exactly.
WKSPoint BezierCurveImpl::QueryPoint(ULONG extension, double distance, bool asRatio) const {
  const WKSPoint* P = m_controlPoints;
  if (IsPoint() || distance == 0 || (distance < 0 && !(extension & 3))) return P[0];
  if (asRatio && (distance == 1 || (distance > 1 && !(extension & 12)))) return P[3];
  const double L = Length(0, 1);
  const double d = asRatio ? distance * L : distance;
  // The ray runs backwards from P[0], so the negative distance is passed with its sign turned.
  // Past the end the excess over L is used: ratio 1.2 on a curve of length 10 gives d = 12, a
  // point 2 beyond P[3].
  if (d < 0 && (extension & 1)) return Vector2D::QueryPoint(P[0], Sub(P[0], Tangent(0, NumericConstants::TheNaN)), 8, -d, false);
  if (d >= L && (extension & 4)) return Vector2D::QueryPoint(P[3], Add(P[3], Tangent(1, NumericConstants::TheNaN)), 8, d - L, false);
  if (d >= L && !(extension & 8)) return P[3];
  return QueryPointAtU(Parameter(d, false));
}

void BezierCurveImpl::QueryTangent(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from,
                                   WKSPoint* to) const {
  const WKSPoint* P = m_controlPoints;
  WKSPoint f, t;
  if (IsPoint()) {
    SetEmpty(f);
    SetEmpty(t);
  } else if (IsLine()) {
    // On a line the ratio along the chord is also the parameter, so no length has to be inverted.
    // Distance 15 on a length of 10 gives r = 1.5, which stays on the chord's extension if bit 4
    // is set and becomes 1 if not.
    double r = asRatio ? distance : distance / Length(0, 1);
    if (!(extension & 1) && r < 0) r = 0;
    if (!(extension & 4) && r > 1) r = 1;
    f = Add(P[0], Mul(r, Sub(P[3], P[0])));
    t = Add(f, Tangent(r, length));
  } else {
    const double tol = XYTolerance();
    enum { Start, End, Along } where = Along;
    double s = 0;
    const double L = Length(0, 1);
    // Positions within the tolerance of an end take that end itself, so that the answer starts at
    // the stored control point and uses the tangent there. The length is multiplied in only after
    // the cases that need no conversion.
    if ((!asRatio && std::fabs(distance) <= tol) || (distance <= 0 && !(extension & 1))) {
      where = Start;
    } else if (asRatio && !(extension & 4) && distance >= 1) {
      where = End;
    } else {
      s = asRatio ? distance * L : distance;
      if (std::fabs(s) <= tol)
        where = Start;
      else if (std::fabs(s - L) <= tol || (s >= L && !(extension & 4)))
        where = End;
    }
    if (where == Start) {
      f = P[0];
      t = Add(P[0], Tangent(0, length));
    } else if (where == End) {
      f = P[3];
      t = Add(P[3], Tangent(1, length));
    } else if (s < 0) {
      // Both points are measured from P[0] on the same tangent line, so a tangent that starts
      // before the curve may reach past its start: s = -3 with length 5 gives from 3 behind P[0]
      // and to 2 ahead of it.
      const WKSPoint T = Tangent(0, 1);
      f = Add(P[0], Mul(s, T));
      t = Add(P[0], Mul(s + length, T));
    } else if (s < L) {
      f = QueryPointAtU(Parameter(s, false));
      t = Add(f, Tangent(Parameter(s, false), length));
    } else {
      const double e = s - L;
      const WKSPoint T = Tangent(1, 1);
      f = Add(P[3], Mul(e, T));
      t = Add(P[3], Mul(e + length, T));
    }
  }
  if (from) *from = f;
  if (to) *to = t;
}

// Turns the tangent from QueryTangent by a right angle about its first point, so extension,
// clamping and length follow the same rules. The locals are needed because from and to may each be
// null.
void BezierCurveImpl::QueryNormal(ULONG extension, double distance, bool asRatio, double length, WKSPoint* from,
                                  WKSPoint* to) const {
  WKSPoint f, t;
  QueryTangent(extension, distance, asRatio, length, &f, &t);
  // A curve that is a point has no tangent and comes back with empty points; these are handed on
  // without arithmetic.
  if (!WKS::IsEmpty(f)) t = Add(f, Perp(Sub(t, f), true));
  if (from) *from = f;
  if (to) *to = t;
}

// Returns the parameter of the nearest or farthest point, or -1 if that point does not beat the
// threshold: for the nearest the distance must be below it. Callers test for u >= 0 before they
// use the result, since on the general path the distance is written even when -1 is returned.
double BezierCurveImpl::FindMinMaxDistanceU(const WKSPoint& point, bool nearest, double threshold,
                                            double* distance) const {
  const WKSPoint* P = m_controlPoints;
  const double thr2 = threshold * threshold;
  auto accepted = [&](double d2) { return nearest ? d2 < thr2 : d2 > thr2; };
  auto squared = [&](const WKSPoint& q) {
    const WKSPoint d = Sub(q, point);
    return Dot(d, d);
  };

  if (IsPoint()) {
    const double d2 = squared(P[0]);
    if (!accepted(d2)) return -1;
    if (distance) *distance = std::sqrt(d2);
    return 0;
  }
  if (IsLine()) {
    if (nearest) {
      double t = 0, dist = 0;
      ProjectedPoint(point, P[0], P[3], 0, &t, nullptr, &dist);
      if (!accepted(dist * dist)) return -1;
      if (distance) *distance = dist;
      return t;
    }
    // The distance to a point is convex along a segment, so its maximum lies at an end; no
    // interior search is needed. Equal ends give 0.
    const double d0 = squared(P[0]), d3 = squared(P[3]);
    const double d2 = d3 > d0 ? d3 : d0;
    if (!(d2 >= thr2)) return -1;
    if (distance) *distance = std::sqrt(d2);
    return d3 > d0 ? 1 : 0;
  }

  // The extremes of the squared distance f are the ends and the roots of g = f'/2 = D.B'. The
  // samples find the roots' brackets; each bracket is refined by Newton steps kept inside it,
  // bisecting where a step leaves it or its denominator (g') is zero, NaN or of the wrong sign,
  // so that every refinement converges to the parameter's precision, never stalls short of it.
  // The sign of g turns from - to + at a minimum, from + to - at a maximum.
  const double turn = nearest ? 1 : -1;
  // The plain second derivative (SecondDerivative skips coincident control points, which suits
  // directions, not Newton steps).
  const WKSPoint A = Mul(6, Add(Sub(P[0], Mul(2, P[1])), P[2])), B = Mul(6, Add(Sub(P[1], Mul(2, P[2])), P[3]));
  // The comparison in offer is strict, so the first of several equal candidates stays: on a closed
  // curve whose joint is nearest, the answer is 0, not 1. A NaN distance loses either comparison
  // and is never taken over.
  double bestU = 0, best = squared(P[0]);
  auto offer = [&](double u, double d2) {
    if (nearest ? d2 < best : d2 > best) {
      best = d2;
      bestU = u;
    }
  };
  offer(1, squared(P[3]));
  double a = 0, fa = best, ga = turn * Dot(Sub(P[0], point), Deriv(0));
  for (int k = 1; k <= c_NearestSamples; ++k) {
    const double b = static_cast<double>(k) / c_NearestSamples;
    const WKSPoint Db = Sub(QueryPointAtU(b), point);
    const double fb = Dot(Db, Db), gb = turn * Dot(Db, Deriv(b));
    // A root that falls exactly on a sample gives no change from negative to positive in either
    // neighbouring interval, so it is offered here. The last sample is u = 1, which has been
    // offered already.
    if (gb == 0 && k < c_NearestSamples) offer(b, fb);
    // The factor turn makes a maximum look like a minimum, so one sign test serves both searches.
    // With k = 9 the bracket is 0.25 to 0.28125.
    if (ga < 0 && gb > 0) {
      double lo = a, hi = b, u = (nearest ? fa < fb : fa > fb) ? a : b;
      for (int i = 0; i < c_NearestRefineSteps; ++i) {
        const WKSPoint D = Sub(QueryPointAtU(u), point), D1 = Deriv(u);
        const double g = turn * Dot(D, D1);
        if (g == 0 || std::isnan(g)) break;
        (g < 0 ? lo : hi) = u;
        // This is g' = B'.B' + D.B''. The second derivative of a cubic is linear in u, so it is
        // blended from its end values A and B.
        const double den = turn * (Dot(D1, D1) + Dot(D, Add(Mul(1 - u, A), Mul(u, B))));
        // NaN fails both comparisons of the next test, which therefore takes the midpoint; no
        // separate branch is needed for an unusable denominator.
        double next = den > 0 ? u - g / den : NumericConstants::TheNaN;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        const bool done = std::fabs(next - u) <= 2 * DBL_EPSILON || hi - lo <= 4 * DBL_EPSILON;
        u = next;
        if (done) break;
      }
      // The loop may end just after u has moved, so the distance is evaluated again at the final
      // u.
      const WKSPoint D = Sub(QueryPointAtU(u), point);
      offer(u, Dot(D, D));
    }
    a = b;
    fa = fb;
    ga = gb;
  }

  if (!accepted(best)) {
    if (distance) *distance = std::sqrt(best);
    return -1;
  }
  if (bestU < 0) {
    bestU = 0;
    best = squared(P[0]);
  } else if (bestU > 1) {
    bestU = 1;
    best = squared(P[3]);
  }
  if (distance) *distance = std::sqrt(best);
  return bestU;
}

// The return value is the curve parameter u where the nearest point lies on the curve, but
// position divided by length on a tangent ray: below 0 before the start, above 1 past the end.
// FindRelation relies on these ranges. The position in along is a length, or a ratio if asked for,
// and differs from u on a curve of uneven speed.
double BezierCurveImpl::QueryPointAndDistance(ULONG extension, const WKSPoint& point, bool asRatio,
                                              WKSPoint* nearest, double* squaredDistance, double* along,
                                              bool* rightSide) const {
  const WKSPoint* P = m_controlPoints;
  WKSPoint best = P[0];
  double bestSquared = 0, bestAlong = 0;
  bool right = true;
  double fraction = 0;
  auto hand = [&]() {
    if (nearest) *nearest = best;
    if (squaredDistance) *squaredDistance = bestSquared;
    if (along) *along = bestAlong;
    if (rightSide) *rightSide = right;
  };

  if (IsPoint()) {
    const WKSPoint d = Sub(point, P[0]);
    bestSquared = Dot(d, d);
    hand();
    return 0;
  }
  const double L = Length(0, 1);
  if (IsLine()) {
    Vector2D::QueryPointAndDistance(extension, point, P[0], P[3], asRatio, &best, &bestSquared, &bestAlong, &right);
    hand();
    return asRatio ? bestAlong : bestAlong / L;
  }
  const double tol = XYTolerance();
  // A point within tolerance of an end is taken as that end: squared distance 0 and right side
  // true, both as initialised above. The start is tested first and so wins on a closed curve.
  if (Norm(Sub(point, P[0]), 0) < tol) {
    hand();
    return 0;
  }
  if (Norm(Sub(point, P[3]), 0) < tol) {
    best = P[3];
    bestAlong = asRatio ? 1 : L;
    hand();
    return 1;
  }

  bestSquared = DBL_MAX;
  // The tangent ray at one end, pointing away from the curve (sign -1 at the start, +1 at the
  // end); positions on it run from that end's position.
  auto ray = [&](const WKSPoint& end, const WKSPoint& tangent, double sign, double base) {
    WKSPoint q;
    double d2 = 0, ae = 0;
    // The distance ae grows away from the curve, and sign turns it into a position: ae = 3 at the
    // start gives -3, ae = 2 past a length of 10 gives 12 and the fraction 1.2.
    Vector2D::QueryPointAndDistance(8, point, end, Add(end, Mul(sign, tangent)), false, &q, &d2, &ae, nullptr);
    if (d2 < bestSquared) {
      bestSquared = d2;
      best = q;
      bestAlong = base + sign * ae;
      // The side is taken against the tangent without sign, so left and right keep the curve's
      // direction on both rays.
      right = Vector2D::FindRelation(point, end, Add(end, tangent), RelationSideOnly, false) == RelationRight;
      fraction = bestAlong / L;
    }
  };
  if (extension & 1) ray(P[0], Tangent(0, 1), -1, 0);
  if (extension & 4) ray(P[3], Tangent(1, 1), 1, L);
  double dist = 0;
  // The best ray distance is the threshold, so a curve point replaces the ray's answer if it is
  // strictly closer. With no ray, DBL_MAX leaves the search practically unbounded.
  double u = FindMinMaxDistanceU(point, true, std::sqrt(bestSquared), &dist);
  if (u >= 0) {
    // The tolerance as a parameter width: 0.001 on a length of 10 gives 0.0001, and u = 0.00005
    // becomes 0, so that the position is exactly that of the end.
    const double h = tol / L;
    if (u <= h)
      u = 0;
    else if (1 - u <= h)
      u = 1;
    best = QueryPointAtU(u);
    bestSquared = dist * dist;
    bestAlong = Length(0, u);
    right = Vector2D::FindRelation(point, best, Add(best, Tangent(u, NumericConstants::TheNaN)), RelationSideOnly, false) ==
            RelationRight;
    fraction = u;
  }
  if (asRatio) bestAlong /= L;
  hand();
  return fraction;
}

ULONG BezierCurveImpl::FindRelation(const WKSPoint& point, RelationQueryEnum query) const {
  const WKSPoint* P = m_controlPoints;
  const double e = 1e-8 * LengthControlPoints(0);
  // A control polygon of zero length has no direction, hence no side; the point is on it if its
  // coordinates are equal.
  if (e == 0) return RelationDegenerate | (point.X == P[0].X && point.Y == P[0].Y ? RelationOnLine : 0);
  WKSPoint nearest;
  double squared = 0;
  // Extension 5 is bits 1 and 4, both tangent rays. Without them r could not leave 0 to 1 and the
  // before and beyond answers would not arise.
  const double r = QueryPointAndDistance(5, point, false, &nearest, &squared, nullptr, nullptr);
  ULONG bits = r < 0 ? RelationBeforeStart : r > 1 ? RelationBeyondEnd : RelationWithin;
  if (!(bits & (RelationBeforeStart | RelationBeyondEnd)) && squared < e * e) bits |= RelationOnLine;
  if (query == RelationPositionOnly) return bits;
  const double u = r < 0 ? 0 : r > 1 ? 1 : r;
  // Off the ends, nearest lies on a tangent ray, so the derivative at the clamped parameter still
  // gives the direction there.
  const ULONG side = Vector2D::FindRelation(point, nearest, Add(nearest, Derivative(u)), RelationSideOnly, false);
  if (side & RelationLeft)
    bits |= RelationLeft;
  else if (side & RelationRight)
    bits |= RelationRight;
  return bits;
}

double BezierCurveImpl::Distance(const WKSPoint& point, ULONG extension, LONG metric, LONG* where) const {
  WKSPoint nearest;
  double squared = 0, along = 0;
  bool right = false;
  // The position is asked for as a ratio, so that below 0 and below 1 separate before, within and
  // beyond in the code further down.
  QueryPointAndDistance(extension, point, true, &nearest, &squared, where ? &along : nullptr,
                        where ? &right : nullptr);
  if (where) {
    const double tol = XYTolerance();
    const bool on = squared <= tol * tol;
    const WKSPoint* P = m_controlPoints;
    if (IsPoint()) {
      *where = static_cast<LONG>(RelationDegenerate | (on ? RelationOnLine : 0));
    } else {
      ULONG code = on ? RelationOnLine : right ? RelationRight : RelationLeft;
      // Closeness to an end goes before the position, so a nearest point within tolerance of P[0]
      // is reported as at the start even if along is slightly negative.
      if (Norm(Sub(nearest, P[0]), 0) <= tol)
        code |= RelationAtStart;
      else if (Norm(Sub(nearest, P[3]), 0) <= tol)
        code |= RelationAtEnd;
      else
        code |= along < 0 ? RelationBeforeStart : along < 1 ? RelationWithin : RelationBeyondEnd;
      *where = static_cast<LONG>(code);
    }
  }
  // The nearest point is found by Euclidean distance; metric merely measures the vector to it.
  return Norm(Sub(nearest, point), metric);
}

// True as soon as one point proves the separation: an end of the segment too far from the curve,
// or a curve point too far from the segment. False means that none of the points tried has shown
// it.
bool BezierCurveImpl::FarApart(const WKSPoint& a, const WKSPoint& b, double distance) const {
  if (Distance(a, 0, MetricEuclidean, nullptr) > distance || Distance(b, 0, MetricEuclidean, nullptr) > distance)
    return true;
  if (Norm(Sub(b, a), 2) <= XYTolerance()) return false;
  WKSPoint points[2];
  // Where the curve runs parallel to the segment, its offset from the segment's line can be
  // extreme. Such a point counts if it projects within the segment.
  const LONG n = PointsOfDirection(0, Sub(b, a), points, false);
  for (LONG i = 0; i < n; ++i) {
    LONG where = 0;
    const double d = Vector2D::Distance(points[i], a, b, 10, MetricEuclidean, &where);
    if ((where & RelationWithin) && d > distance) return true;
  }
  return false;
}

// True means at least distance apart. If one curve is a point the test is direct; otherwise false
// proves nothing, since two curves lying end to end along one line have no gap across the chord.
bool BezierCurveImpl::DistanceIsGreater(const BezierCurveImpl& other, double distance) const {
  if (IsPoint() || other.IsPoint()) {
    const BezierCurveImpl& point = IsPoint() ? *this : other;
    const BezierCurveImpl& curve = IsPoint() ? other : *this;
    double squared = 0;
    curve.QueryPointAndDistance(0, point.m_controlPoints[0], false, nullptr, &squared, nullptr, nullptr);
    return squared >= distance * distance;
  }
  const BezierCurveImpl* pair[2][2] = {{this, &other}, {&other, this}};
  for (const auto& [c, o] : pair) {
    const WKSPoint& a = c->m_controlPoints[0];
    const WKSPoint& b = c->m_controlPoints[3];
    // A closed curve has no chord line to measure against.
    if (a.X == b.X && a.Y == b.Y) continue;
    const WKSPoint chord = Sub(b, a);
    WKSPoint extremes[2];
    const LONG n = c->PointsOfDirection(0, chord, extremes, false);
    double left = 0, right = 0;
    Vector2D::FindPointLineDeviation(a, b, n, extremes, &left, &right, nullptr, nullptr);
    WKSPoint probes[4] = {o->m_controlPoints[0], o->m_controlPoints[3]};
    // The offset from the chord's line is extreme at the other curve's ends or where it runs
    // parallel to the chord, so these two to four probes bound the whole curve.
    const LONG m = 2 + o->PointsOfDirection(0, chord, probes + 2, false);
    double minLeft = 0, minRight = 0;
    Vector2D::FindPointLineDeviation(a, b, m, probes, nullptr, nullptr, &minLeft, &minRight);
    // The other curve lies wholly to the right, and the gap is its least offset less this curve's
    // greatest: 5 - 2 = 3 meets a distance of 3. The next line mirrors this for the left.
    if (minLeft < 0 && minRight - right >= distance) return true;
    if (minLeft >= 0 && minRight < 0 && minLeft - left >= distance) return true;
  }
  return false;
}

}  // namespace KOVA
