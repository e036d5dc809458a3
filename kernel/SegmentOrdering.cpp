// Sweep order of two line segments, the Y of a line at an X, turn direction and the tests on
// point sets.
#include "kernel/SegmentOrdering.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"

namespace KOVA {

using WKS::Cross;
using WKS::Dot;
using WKS::Norm;
using WKS::Sub;

namespace {

// L1 distance of a point to a segment (no extension).
inline double SegDistance(const Vector2D::Tolerance& tol, const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) {
  return Vector2D::Distance(tol, p, a, b, 0, 0, nullptr);
}

// A segment whose ends share an X within tolerance; an exactly vertical one is vertical even
// when no tolerance is in force, so it never reaches a division by its zero width.
inline bool IsVertical(const WKSPoint& a, const WKSPoint& b, double tol) {
  const double dx = std::fabs(a.X - b.X);
  return dx == 0 || dx <= tol;
}

struct AnglePoint {
  double angle;
  const WKSPoint* point;
};

}  // namespace

// Unless both segments are vertical, an end of one that is clearly off the other decides the
// order, and contact at the tested ends can leave it undecided. One tolerance is read up front so
// that all the tests agree. flag is only ever cleared.
SegmentOrderEnum Vector2D::CompareYMonotonicSegments(WKSPoint P, WKSPoint Q, WKSPoint R, WKSPoint S, bool* flag) {
  if (flag) *flag = false;
  const Tolerance thread = ReadTolerance();
  const double tol = thread.value;
  const bool pAtS = Norm(Sub(P, S), 0) <= tol;
  const bool firstVertical = IsVertical(P, Q, tol);
  const bool secondVertical = IsVertical(R, S, tol);

  if (!firstVertical && !secondVertical) {
    if (pAtS) return SegmentStartsAtEnd;
    // P is judged only if it is off RS and R is off PQ; otherwise the segments touch near these
    // ends, and Q and S are tried instead.
    if (SegDistance(thread, P, R, S) > tol && SegDistance(thread, R, P, Q) > tol)
      return P.Y <= get_YAtX(thread, R, S, P) ? SegmentBelow : SegmentAbove;
    if (SegDistance(thread, Q, R, S) > tol && SegDistance(thread, S, P, Q) > tol) {
      const double y = get_YAtX(thread, R, S, Q);
      if (Q.Y > y) return SegmentAbove;
      if (Q.Y < y) return SegmentBelow;
    }
    return SegmentUndecided;
  }
  if (!firstVertical) {
    const double dP = SegDistance(thread, P, R, S);
    const double dQ = SegDistance(thread, Q, R, S);
    if (dP <= tol && dQ > tol && pAtS) return SegmentStartsAtEnd;
    if (dP > tol || dQ > tol) return SegmentBelow;
    return SegmentUndecided;
  }
  if (!secondVertical) {
    const double y = get_YAtX(thread, R, S, P);
    if (SegDistance(thread, P, R, S) > tol) return P.Y >= y ? SegmentAbove : SegmentBelow;
    const double dQ = SegDistance(thread, Q, R, S);
    const double dS = SegDistance(thread, S, P, Q);
    if (dS <= tol && dQ > tol && pAtS) return SegmentStartsAtEnd;
    if (dQ <= tol || dS <= tol) return SegmentUndecided;
    return Q.Y > y ? SegmentAbove : SegmentBelow;
  }
  // For two vertical segments Y alone decides, with Q read as the upper end of the first and R as
  // the lower end of the second. P.Y = 1, Q.Y = 4, R.Y = 0 and S.Y = 3 overlap and stay undecided.
  if (R.Y >= Q.Y) return SegmentBelow;
  if (P.Y < S.Y - tol) return SegmentUndecided;
  return pAtS ? SegmentStartsAtEnd : SegmentAbove;
}

double Vector2D::get_YAtX(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p) {
  return get_YAtX(ReadTolerance(), a, b, p);
}

double Vector2D::get_YAtX(const Tolerance& tolerance, const WKSPoint& a, const WKSPoint& b, const WKSPoint& p) {
  const double tol = tolerance.value;
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  // A vertical line has no single Y; exactly vertical counts even without a tolerance.
  if (dx == 0 || std::fabs(dx) <= tol) return NumericConstants::TheInfinity;
  if (std::fabs(p.X - a.X) <= tol) return a.Y;
  if (std::fabs(p.X - b.X) <= tol) return b.Y;
  const double y = a.Y + (p.X - a.X) * dy / dx;
  if (std::fabs(dx) <= 0.5 * std::fabs(dy) && Dot(Sub(b, a), Sub(p, a)) >= 0) {
    // On a steep line a small error in X is a large one in Y: snap to p when p is on it.
    if (std::fabs(y - p.Y) <= tol) return p.Y;
    // Tests the error along X instead. With a = (0, 0), b = (1, 100), p = (0.5, 50.05) and a
    // tolerance of 0.001, y is 50 and misses p.Y by 0.05, but the line reaches 50.05 at X 0.5005,
    // so p.Y is returned.
    if (std::fabs(a.X + dx * (p.Y - a.Y) / dy - p.X) <= tol) return p.Y;
  }
  return y;
}

LONG Vector2D::ReturnTurnDirection(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c) {
  const double s = Norm(Sub(a, b), 0) + Norm(Sub(c, b), 0);
  const ThreadGlobals* g = GetGlobals();
  // cross is twice the area of the triangle, so the limit has to be an area too: length times
  // tolerance or, without a tolerance, a fixed fraction of the squared length.
  const double limit = g->xyToleranceSet ? s * g->xyTolerance : s * s * 1e-10;
  const double cross = Cross(Sub(b, a), Sub(c, a));
  if (std::fabs(cross) > limit) return cross > 0 ? TurnLeft : TurnRight;
  // For collinear points, the legs from b point opposite ways when the path goes on. A leg of zero
  // length gives a dot product of 0 and so TurnBack.
  return Dot(Sub(a, b), Sub(c, b)) < 0 ? TurnStraight : TurnBack;
}

bool Vector2D::PointsOnBothSides(const WKSPoint& a, const WKSPoint& b, LONG n, const WKSPoint* points) {
  if (n <= 0 || !points) return false;
  const Tolerance tol = ReadTolerance();
  bool left = false, right = false;
  for (LONG i = 0; i < n; ++i) {
    const ULONG r = FindRelation(tol, points[i], a, b, RelationSideOnly, false);
    // One point on the line is enough, so true means the line is touched or has points on both
    // sides.
    if (r & RelationOnLine) return true;
    if (r & RelationLeft) left = true;
    if (r & RelationRight) right = true;
    if (left && right) return true;
  }
  return false;
}

bool Vector2D::PointsOnBothSides(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p, const WKSPoint& q) {
  const WKSPoint points[2] = {p, q};
  return PointsOnBothSides(a, b, 2, points);
}

void Vector2D::FindPointLineDeviation(const WKSPoint& a, const WKSPoint& b, LONG n, const WKSPoint* points,
                                      double* maxLeft, double* maxRight, double* minLeft, double* minRight) {
  const double inf = NumericConstants::TheInfinity;
  const Tolerance tol = ReadTolerance();
  double maxL = 0, maxR = 0, minL = inf, minR = inf;
  for (LONG i = 0; points && i < n; ++i) {
    double dSq = 0;
    QueryPointAndDistance(tol, 10, points[i], a, b, true, nullptr, &dSq, nullptr, nullptr);
    const ULONG side = FindRelation(tol, points[i], a, b, RelationSideOnly, false);
    if (side & RelationLeft) {
      if (dSq > maxL) maxL = dSq;
      if (dSq < minL) minL = dSq;
    } else if (side & RelationRight) {
      if (dSq > maxR) maxR = dSq;
      if (dSq < minR) minR = dSq;
    } else if (side & RelationOnLine) {
      // A point on the line sets both minima to 0, the lowest value possible, and leaves the
      // maxima alone.
      minL = minR = 0;
    }
  }
  if (maxLeft) *maxLeft = std::sqrt(maxL);
  if (maxRight) *maxRight = std::sqrt(maxR);
  // -1 marks a side without points, for which the maximum stays 0.
  if (minLeft) *minLeft = minL == inf ? -1 : std::sqrt(minL);
  if (minRight) *minRight = minR == inf ? -1 : std::sqrt(minR);
}

int Vector2D::s_CompareAnglePoints(const void* x, const void* y) {
  // qsort passes the address of an array slot, and the slot is itself a pointer, hence the double
  // indirection.
  const double a = (*static_cast<const AnglePoint* const*>(x))->angle;
  const double b = (*static_cast<const AnglePoint* const*>(y))->angle;
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// Judges the points as a set: they are sorted by angle around the lowest point, leftmost on a tie,
// so the order given does not matter. The set passes if the sorted ring turns left at each point.
bool Vector2D::ProperlyConvex(LONG n, const WKSPoint* const* points) {
  if (n < 4) return true;
  if (!points) return false;
  LONG pivot = 0;
  for (LONG i = 1; i < n; ++i) {
    const WKSPoint& p = *points[i];
    const WKSPoint& best = *points[pivot];
    if (p.Y < best.Y || (p.Y == best.Y && p.X < best.X)) pivot = i;
  }
  const WKSPoint& o = *points[pivot];

  constexpr LONG c_stack = 5;
  AnglePoint stackRecords[c_stack];
  AnglePoint* stackOrder[c_stack + 2];
  std::vector<AnglePoint> heapRecords;
  std::vector<AnglePoint*> heapOrder;
  AnglePoint* records = stackRecords;
  AnglePoint** order = stackOrder;
  if (n > c_stack) {
    heapRecords.resize(static_cast<size_t>(n));
    heapOrder.resize(static_cast<size_t>(n) + 2);
    records = heapRecords.data();
    order = heapOrder.data();
  }
  const double twoPi = NumericConstants::Pi + NumericConstants::Pi;
  for (LONG i = 0; i < n; ++i) {
    const WKSPoint& p = *points[i];
    double angle = -NumericConstants::TheInfinity;
    if (i != pivot) {
      angle = std::atan2(p.Y - o.Y, p.X - o.X);
      if (angle < 0) angle += twoPi;
    }
    records[i] = {angle, &p};
    order[i] = &records[i];
  }
  std::qsort(order, static_cast<size_t>(n), sizeof(order[0]), &s_CompareAnglePoints);
  // Repeating the first two entries lets the loop test the turns at the last point and at the
  // pivot without wrapping the index; order has two spare slots for this.
  order[n] = order[0];
  order[n + 1] = order[1];
  for (LONG i = 1; i <= n; ++i) {
    const WKSPoint e1 = Sub(*order[i]->point, *order[i - 1]->point);
    const WKSPoint e2 = Sub(*order[i + 1]->point, *order[i]->point);
    // Written so that a zero or NaN cross product fails too, which rejects straight runs. For the
    // square (0, 0), (2, 0), (2, 2), (0, 2) with an inner point (1, 0.5), the turn at that point
    // gives -2 and the answer is false.
    if (!(Cross(e1, e2) > 0)) return false;
  }
  return true;
}

WKSPoint& Vector2D::OriginShift(LONG n, WKSPoint* from, WKSPoint* to, WKSPoint& fromOrigin, WKSPoint& toOrigin) {
  if (n <= 0 || !from || !to) return toOrigin;
  // The origins are saved before the loop, which turns element 0 into (0, 0); OriginUnshift needs
  // these same origins to restore the arrays.
  fromOrigin = from[0];
  toOrigin = to[0];
  for (LONG i = 0; i < n; ++i) {
    from[i] = Sub(from[i], fromOrigin);
    to[i] = Sub(to[i], toOrigin);
  }
  return toOrigin;
}

void Vector2D::OriginUnshift(LONG n, WKSPoint* from, WKSPoint* to, WKSPoint& fromOrigin, WKSPoint& toOrigin) {
  for (LONG i = 0; from && to && i < n; ++i) {
    from[i] = WKS::Add(from[i], fromOrigin);
    to[i] = WKS::Add(to[i], toOrigin);
  }
}

// Expects arrays already moved by OriginShift, hence element 0 is skipped. Returns 1 for equal
// arrays, the common factor when to is from scaled evenly about the origin, and 0 otherwise.
double Vector2D::OriginTest(LONG n, const WKSPoint* from, const WKSPoint* to) {
  constexpr double e = 1e-13;
  if (!from || !to) return 0;
  auto coord = [](const WKSPoint& p, int k) { return k == 0 ? p.X : p.Y; };

  bool same = true;
  for (LONG i = 1; i < n && same; ++i)
    for (int k = 0; k < 2; ++k) {
      const double f = coord(from[i], k), g = coord(to[i], k);
      if (!(std::fabs(g - f) <= e * std::fmax(std::fabs(f), std::fabs(g)))) {
        same = false;
        break;
      }
    }
  if (same) return 1;

  double largest = 0;
  LONG at = 0;
  int atK = 0;
  for (LONG i = 1; i < n; ++i)
    for (int k = 0; k < 2; ++k)
      if (std::fabs(coord(from[i], k)) > largest) {
        largest = std::fabs(coord(from[i], k));
        at = i;
        atK = k;
      }
  if (largest == 0) return 0;
  // Dividing by the largest coordinate keeps near-zero values out of the quotient. from[1] = (2,
  // 1) and to[1] = (6, 3) give s = 3, and 1 * 3 = 3 confirms it.
  const double s = coord(to[at], atK) / coord(from[at], atK);

  for (LONG i = 1; i < n; ++i)
    for (int k = 0; k < 2; ++k) {
      const double f = coord(from[i], k), g = coord(to[i], k);
      const bool fSmall = std::fabs(f) <= e, gSmall = std::fabs(g) <= e;
      if (fSmall && gSmall) continue;
      // Scaling keeps zero at zero, so a near-zero coordinate must have a near-zero partner.
      if (fSmall != gSmall) return 0;
      if (std::fabs(f * s - g) > e * std::fabs(g)) return 0;
    }
  return s;
}

}  // namespace KOVA
