// Point-on-line operations and constructions of the planar kernel.
#include "kernel/Vector.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"

namespace KOVA {

using WKS::Add;
using WKS::Cross;
using WKS::Dot;
using WKS::Mul;
using WKS::Norm;
using WKS::Perp;
using WKS::Sub;

namespace {
// Exact comparison without tolerance; a point with a NaN coordinate is not even the same as
// itself.
inline bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }
inline WKSPoint Empty() { return {NumericConstants::TheNaN, NumericConstants::TheNaN}; }
}  // namespace

double Vector2D::ToleranceInForce(double fallback) {
  const ThreadGlobals* g = GetGlobals();
  return g->xyToleranceSet ? g->xyTolerance : fallback;
}

double Vector2D::RawTolerance() { return GetGlobals()->xyTolerance; }

double Vector2D::ToleranceOrZero() {
  // The comparison is false for NaN as well as for negative values, so both become 0.
  const double t = RawTolerance();
  return t >= 0 ? t : 0;
}

Vector2D::Tolerance Vector2D::ReadTolerance() {
  const ThreadGlobals* g = GetGlobals();
  return {g->xyTolerance, g->xyToleranceSet};
}

void WKSTriangleZ::QueryWKSEnvelopeZ(WKSEnvelopeZ* e) const {
  if (!e) return;
  const WKSPointZ& a = corners[0];
  const WKSPointZ& b = corners[1];
  const WKSPointZ& c = corners[2];
  // fmin and fmax pass over a NaN operand, so a NaN ordinate in one corner does not spoil the
  // extent; a bound is NaN only when all three corners lack that ordinate.
  e->XMin = std::fmin(a.X, std::fmin(b.X, c.X));
  e->YMin = std::fmin(a.Y, std::fmin(b.Y, c.Y));
  e->ZMin = std::fmin(a.Z, std::fmin(b.Z, c.Z));
  e->XMax = std::fmax(a.X, std::fmax(b.X, c.X));
  e->YMax = std::fmax(a.Y, std::fmax(b.Y, c.Y));
  e->ZMax = std::fmax(a.Z, std::fmax(b.Z, c.Z));
}

void Vector2D::QueryPointAndDistance(ULONG extension, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                                     bool asRatio, WKSPoint* nearest, double* distanceSquared, double* along,
                                     bool* rightSide) {
  QueryPointAndDistance(ReadTolerance(), extension, p, a, b, asRatio, nearest, distanceSquared, along, rightSide);
}

// Projects p on a-b by comparing the dot product with 0 and the squared length, so held ends need
// no division. For a = (0,0), b = (10,0), p = (12,3): without extension dot 120 >= 100 holds the
// point at b, squared distance 4 + 9 = 13; with extension 4, t is 1.2, the point (12,0) and the
// squared distance 9.
void Vector2D::QueryPointAndDistance(const Tolerance& tolerance, ULONG extension, const WKSPoint& p,
                                     const WKSPoint& a, const WKSPoint& b, bool asRatio, WKSPoint* nearest,
                                     double* distanceSquared, double* along, bool* rightSide) {
  const WKSPoint ab = Sub(b, a);
  const double dot = Dot(Sub(p, a), ab);
  const double lenSq = Dot(ab, ab);
  WKSPoint local;
  WKSPoint& n = nearest ? *nearest : local;
  double t;
  // Must come first: the last branch divides by lenSq.
  if (lenSq == 0) {
    t = 0;
    n = a;
  } else if (dot <= 0 && (extension & 3) == 0) {
    t = 0;
    n = a;
  } else if (dot >= lenSq && (extension & 12) == 0) {
    t = 1;
    n = b;
  } else {
    const double tol = tolerance.inForce ? tolerance.value : std::sqrt(lenSq) / c_SULimit64;
    t = dot / lenSq;
    n = Add(Mul(1 - t, a), Mul(t, b));
    // Snap to an end within tolerance so callers can compare ends exactly.
    if (Norm(Sub(n, a), 0) <= tol) {
      n = a;
      t = 0;
    } else if (Norm(Sub(n, b), 0) <= tol) {
      n = b;
      t = 1;
    }
  }
  // Measured after the snap, so the distance, the nearest point and t describe the same place.
  if (distanceSquared) {
    const WKSPoint d = Sub(p, n);
    *distanceSquared = Dot(d, d);
  }
  if (along) *along = asRatio ? t : t * std::sqrt(lenSq);
  // Taken from the directed line itself, not from the held or snapped point. A point exactly on
  // the line, or a line of length 0, gives false.
  if (rightSide) *rightSide = Cross(ab, Sub(p, a)) < 0;
}

WKSPoint Vector2D::QueryPoint(const WKSPoint& a, const WKSPoint& b, ULONG extension, double value, bool asRatio) {
  return QueryPoint(ReadTolerance(), a, b, extension, value, asRatio);
}

WKSPoint Vector2D::QueryPoint(const Tolerance& tolerance, const WKSPoint& a, const WKSPoint& b, ULONG extension,
                              double value, bool asRatio) {
  if (value < 0 && (extension & 3) == 0) value = 0;
  const double len = Norm(Sub(b, a), 2);
  double t;
  if (asRatio) {
    if (value > 1 && (extension & 12) == 0) value = 1;
    t = value;
  } else if (value == 0) {
    // Distance 0 is settled before the length check, so it yields a even on a line of length 0,
    // where another distance gives an empty point.
    t = 0;
  } else {
    // Written as a negated comparison so that a NaN length is caught too.
    if (!(len > 0)) return Empty();
    t = (value > len && (extension & 12) == 0) ? 1 : value / len;
  }
  // The ends are returned as stored rather than computed, so callers can compare them exactly.
  if (t == 0) return a;
  if (t == 1) return b;
  // A point that close to an end is that end: within the kernel's relative epsilon of the
  // length, and never farther from it than the XY tolerance in force. The ratio alone would
  // move a long segment's points by far more than the tolerance: 1e-10 of 1e18 is 1e8.
  auto atEnd = [&](double ratio) { return ratio < c_Fudge && (!tolerance.inForce || ratio * len <= tolerance.value); };
  if (atEnd(std::fabs(t))) return a;
  if (atEnd(std::fabs(1 - t))) return b;
  return Add(a, Mul(t, Sub(b, a)));
}

double Vector2D::ReturnT(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, ULONG extension) {
  return ReturnT(ReadTolerance(), p, a, b, extension);
}

double Vector2D::ReturnT(const Tolerance& tolerance, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                         ULONG extension) {
  // This is the raw value: when it is NaN, the comparisons with it below are false and nothing
  // snaps.
  const double tol = tolerance.value;
  const double len = Norm(Sub(b, a), 0);
  // A degenerate line has no direction: without this guard a line of length 0 with no
  // tolerance in force would divide 0 by 0.
  if (tol >= len || len == 0) return 0;
  const double dA = Norm(Sub(p, a), 0);
  const double dB = Norm(Sub(p, b), 0);
  const double m = dB <= dA ? dB : dA;
  // With both ends within tolerance the nearer one wins, and a tie goes to a.
  if (m <= tol) return m == dA ? 0 : 1;
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  // Dividing by the larger component keeps the divisor away from 0. The ratio reads one coordinate
  // only and does not project p, so p is expected on the line: for a = (0,0), b = (10,2), p =
  // (5,9) it is 0.5, while the perpendicular projection lies near 0.65.
  double t = std::fabs(dx) > std::fabs(dy) ? (p.X - a.X) / dx : (p.Y - a.Y) / dy;
  if (t < 0 && (extension & 3) == 0) t = 0;
  if (t > 1 && (extension & 12) == 0) t = 1;
  return t;
}

void Vector2D::QueryTangent(const WKSPoint& a, const WKSPoint& b, ULONG extension, double value, bool asRatio,
                            double length, WKSPoint* from, WKSPoint* to) {
  const WKSPoint ab = Sub(b, a);
  const double len = Norm(ab, 2);
  // Checked before the divisions by len; the empty points are what QueryNormal tests for.
  if (len == 0) {
    if (from) *from = Empty();
    if (to) *to = Empty();
    return;
  }
  double t = asRatio ? value : value / len;
  const double k = length / len;
  if (t < 0 && (extension & 3) == 0) t = 0;
  if (t > 1 && (extension & 12) == 0) t = 1;
  if (from) *from = Add(a, Mul(t, ab));
  // Only the start is held to the segment. The tangent may run past b, and a negative length runs
  // it backwards.
  if (to) *to = Add(a, Mul(t + k, ab));
}

void Vector2D::QueryNormal(const WKSPoint& a, const WKSPoint& b, ULONG extension, double value, bool asRatio,
                           double length, WKSPoint* from, WKSPoint* to) {
  WKSPoint local;
  // The start is needed as the centre of the turn even when the caller does not ask for it.
  WKSPoint* f = from ? from : &local;
  QueryTangent(a, b, extension, value, asRatio, length, f, to);
  if (!to || WKS::IsEmpty(*to)) return;
  *to = Add(*f, Perp(Sub(*to, *f), true));
}

double Vector2D::Distance(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, ULONG extension, LONG metric,
                          LONG* location) {
  return Distance(ReadTolerance(), p, a, b, extension, metric, location);
}

double Vector2D::Distance(const Tolerance& tolerance, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                          ULONG extension, LONG metric, LONG* location) {
  const double tol = tolerance.InForce(0);
  WKSPoint n;
  double dSq = 0, t = 0;
  bool right = false;
  if (location) {
    QueryPointAndDistance(tolerance, extension, p, a, b, true, &n, &dSq, &t, &right);
    // A line no longer than the tolerance has no usable direction, so its location code carries no
    // side or position. A NaN length still takes the full branch.
    const double len = Norm(Sub(a, b), metric);
    if (len > tol || std::isnan(len)) {
      // Squares are compared to spare a root. The side and position bits are distinct, so adding
      // them equals or-ing them: p = (12,3) against (0,0)-(10,0), not extended and with a small
      // tolerance, gives Left + AtEnd = 2 + 32 = 34.
      LONG code = tol * tol >= dSq ? RelationOnLine : (right ? RelationRight : RelationLeft);
      if (Same(n, a))
        code += RelationAtStart;
      else if (Same(n, b))
        code += RelationAtEnd;
      else if (t < 0)
        code += RelationBeforeStart;
      else if (t > 1)
        code += RelationBeyondEnd;
      else
        code += RelationWithin;
      *location = code;
    } else {
      *location = tol * tol >= dSq ? RelationDegenerate + RelationOnLine : RelationDegenerate;
    }
  } else {
    QueryPointAndDistance(tolerance, extension, p, a, b, true, &n, nullptr, nullptr, nullptr);
  }
  // The metric measures the gap to the Euclidean nearest point; it does not choose that point. In
  // the example above metric 2 gives about 3.61 and metric 0 gives 2 + 3 = 5.
  return Norm(Sub(n, p), metric);
}

ULONG Vector2D::FindRelation(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, RelationQueryEnum query,
                             bool onLine) {
  return FindRelation(ReadTolerance(), p, a, b, query, onLine);
}

ULONG Vector2D::FindRelation(const Tolerance& tolerance, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b,
                             RelationQueryEnum query, bool onLine) {
  // With onLine the caller vouches that p is on the line: the bit is preset and no side is worked
  // out.
  ULONG r = onLine ? RelationOnLine : 0;
  const bool wantSide = !onLine && (query == RelationSideAndPosition || query == RelationSideOnly);
  const bool wantPosition = query == RelationSideAndPosition || query == RelationPositionOnly;
  // Only exactly equal ends count as degenerate here, unlike the location code of Distance, which
  // uses the tolerance.
  if (Same(a, b)) {
    r += RelationDegenerate;
    if (Same(p, a)) r = RelationDegenerate + RelationWithin + RelationOnLine;
    return r;
  }
  double t = 0, dist = 0;
  bool side = false;
  const WKSPoint q = WKS::ProjectedPoint(p, a, b, 3, &t, &side, &dist);
  const double tol = tolerance.value;
  // With a NaN tolerance this comparison fails, so a side is reported even at distance 0.
  if (wantSide) r |= dist <= tol ? RelationOnLine : (side ? RelationRight : RelationLeft);
  if (wantPosition) {
    // Position is judged from q, the projection, so a point far off to the side can still be at an
    // end.
    const double dA = Norm(Sub(q, a), 0);
    const double dB = Norm(Sub(q, b), 0);
    const double m = dB <= dA ? dB : dA;
    double s;
    // The snap to an end comes before the position bits are chosen. With tolerance 0.001 and q
    // 0.0005 past b, s becomes 1 and the result has Within and AtEnd (8 + 32 = 40) instead of
    // BeyondEnd.
    if (tol < m || std::isnan(tol))
      s = t;
    else
      s = m == dA ? 0 : 1;
    if (s < 0)
      r |= RelationBeforeStart;
    else if (s > 1)
      r |= RelationBeyondEnd;
    else
      r |= RelationWithin;
    if (s == 0) r |= RelationAtStart;
    if (s == 1) r |= RelationAtEnd;
  }
  return r;
}

WKSPoint Vector2D::OffsetNormalFromPoint(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p, double distance,
                                         bool keepSign) {
  if (Same(a, b)) {
    if (Same(p, a)) return a;
    // Without a direction of its own, the line from p towards a is used; 10 opens both ends, so
    // the distance may pass a or be negative.
    return QueryPoint(p, a, 10, distance, false);
  }
  // Unless the caller keeps the sign, it is made relative to the side p lies on. A point within
  // tolerance of the line has no Right bit and keeps the sign.
  if (!keepSign && (FindRelation(p, a, b, RelationSideOnly, false) & RelationRight)) distance = -distance;
  return Add(p, Perp(WKS::Scale(Sub(b, a), distance), true));
}

WKSPoint Vector2D::ConstructAngleBisector(const WKSPoint& a, const WKSPoint& vertex, const WKSPoint& b,
                                          double length, bool flag) {
  const WKSPoint u = Sub(a, vertex);
  const WKSPoint w = Sub(b, vertex);
  const double lu = Norm(u, 2);
  const double lw = Norm(w, 2);
  // Without a tolerance in force the limit is relative to the arms: two arms of length 1 give
  // 2e-15. Shorter arms have no dependable direction.
  const double tol = ToleranceInForce((lu + lw) * 1e-15);
  if (lu <= tol || lw <= tol) return Empty();
  const WKSPoint u1 = Mul(1 / lu, u);
  const WKSPoint w1 = Mul(1 / lw, w);
  const double cross = Cross(u1, w1);
  const double dot = Dot(u1, w1);
  // Beyond a right angle the unit arms begin to cancel, and at 180 degrees their sum is 0. Their
  // difference is then long and stands perpendicular to the bisector, so it is turned instead of
  // using the sum.
  if (dot < 0) {
    if (flag && cross < 0) length = -length;
    return Add(vertex, Perp(WKS::Scale(Sub(w1, u1), length), true));
  }
  // The sum of the arms points into the smaller angle; the negation moves the result to the
  // opposite side of the vertex when b's arm lies clockwise of a's and flag is not set.
  if (!flag && cross < 0) length = -length;
  return Add(vertex, WKS::Scale(Add(u1, w1), length));
}

void Vector2D::ConstructPerpBisector(const WKSPoint& a, const WKSPoint& b, double length, bool centered,
                                     WKSPoint* from, WKSPoint* to) {
  const WKSPoint d = Sub(b, a);
  const double len = std::hypot(d.X, d.Y);
  // Coincident points have no bisector; dividing by their zero distance would hand out
  // infinities or NaNs as if they were coordinates.
  if (!(len > 0) || !std::isfinite(len)) {
    if (from) *from = Empty();
    if (to) *to = Empty();
    return;
  }
  const WKSPoint m = Mul(0.5, Add(a, b));
  // This is a -> b turned clockwise and still of length len, hence the division by len below. For
  // a = (0,0), b = (4,0), length 6 the middle is (2,0) and r is (0,-4): uncentred, the result runs
  // from (2,0) to (2,-6); centred, from (2,-3) to (2,3).
  const WKSPoint r{d.Y, -d.X};
  if (!centered) {
    if (from) *from = m;
    if (to) *to = Add(m, Mul(length / len, r));
  } else {
    const double k = length / (2 * len);
    if (from) *from = Add(m, Mul(k, r));
    if (to) *to = Sub(m, Mul(k, r));
  }
}

// Gives the bisector as Ax + By + C = 0, found by equating the squared distances to a and b. For
// (0,0) and (4,0) the raw values -4, 0, 8 are flipped to 4x - 8 = 0, that is x = 2.
void Vector2D::ConstructPerpBisector(const WKSPoint& a, const WKSPoint& b, double* A, double* B, double* C) {
  double va = a.X - b.X;
  double vb = a.Y - b.Y;
  double vc = (Dot(b, b) - Dot(a, a)) / 2;
  // Fixing the sign makes the coefficients independent of the order of a and b.
  if (va < 0) {
    va = -va;
    vb = -vb;
    vc = -vc;
  } else if (va == 0 && vb < 0) {
    vb = -vb;
    vc = -vc;
  }
  if (A) *A = va;
  if (B) *B = vb;
  if (C) *C = vc;
}

void Vector2D::ConstructReflection(const WKSPoint& a, const WKSPoint& b, WKSPoint& p) {
  // With no line to mirror in, p is reflected through the point a.
  if (Same(a, b)) {
    p = Sub(Mul(2, a), p);
    return;
  }
  // This normal points to the left of a -> b, which decides the signs in the last step.
  const WKSPoint n{a.Y - b.Y, b.X - a.X};
  LONG location = 0;
  // The extension 5 measures to the infinite line. The distance has no sign, so the location code
  // supplies the side: for (0,0)-(10,0) and p = (3,-2), d is 2, p is on the right, v is (0,4) and
  // p becomes (3,2).
  const double d = Distance(p, a, b, 5, 2, &location);
  const WKSPoint v = Mul(2 * d, WKS::Unit(n, 2));
  p = (location & RelationRight) ? Add(p, v) : Sub(p, v);
}

WKSPoint Vector2D::ConstructDeflection(const WKSPoint& a, const WKSPoint& b, double distance, double angle) {
  WKSPoint to = Empty();
  // The cosine part is walked along the line from a and the sine part across it, so the result
  // lies at the given distance from a. Extension 10 is required because the cosine part may be
  // negative or exceed the line's length. Equal a and b give an empty point.
  QueryNormal(a, b, 10, distance * std::cos(angle), false, -distance * std::sin(angle), nullptr, &to);
  return to;
}

IntersectResult Vector2D::ConstructIntersection(double A1, double B1, double C1, double A2, double B2, double C2,
                                                WKSPoint* point) {
  // The lines are Ax + By + C = 0, the form the second ConstructPerpBisector yields. For x - 2 = 0
  // and y - 3 = 0 det is -1 and the point is (-2 / -1, -3 / -1) = (2, 3).
  const double det = A2 * B1 - A1 * B2;
  // The limit is absolute, so it depends on how the coefficients are scaled. The negated form also
  // rejects a NaN determinant; in both cases the point is left unwritten.
  if (!(std::fabs(det) >= 1e-10)) return 0;
  if (point) *point = {(B2 * C1 - B1 * C2) / det, (C2 * A1 - A2 * C1) / det};
  return 1;
}

double Vector2D::Angle(const WKSPoint& a, const WKSPoint& vertex, const WKSPoint& b) {
  const WKSPoint u = Sub(a, vertex);
  const WKSPoint w = Sub(b, vertex);
  // Signed, counter-clockwise from a's arm to b's, between -Pi and Pi. The arms need no
  // normalising since atan2 depends only on the ratio and signs; an arm of length 0 gives an angle
  // of zero size.
  return std::atan2(Cross(u, w), Dot(u, w));
}

double Vector2D::Angle(const WKSPoint& a, const WKSPoint& vertex, const WKSPoint& b, bool counterClockwise) {
  double angle = Angle(a, vertex, b);
  // Lifts a negative angle by a full turn: arms to (1,0) and (0,-1) give -Pi/2, which becomes
  // 3Pi/2.
  if (angle < 0) angle += NumericConstants::Pi + NumericConstants::Pi;
  return counterClockwise ? angle : -angle;
}

}  // namespace KOVA
