// Whether two Bezier curves run along one stretch: decided on control points once the curves
// are cut into pieces that neither close nor loop, and once the common stretch is cut out of
// both by projecting each curve's ends onto the other.
#include <atomic>
#include <utility>

#include "kernel/BezierCurveImpl.h"

namespace KOVA {

using namespace WKS;

namespace {

std::atomic<int> s_depthLimit{BezierCurveImpl::c_RecursionDepthLimit};

bool Near(const WKSPoint& a, const WKSPoint& b, double tol) { return Norm(Sub(a, b), 0) <= tol; }

// The matching places of the two curves: a parameter on each.
struct Pairs {
  static constexpr int c_Room = 4;
  double a[c_Room];
  double b[c_Room];
  int count = 0;

  void Add(double ta, double tb) {
    if (count >= c_Room) return;
    a[count] = ta;
    b[count] = tb;
    ++count;
  }
};

// The piece of the curve between two parameters, taken in increasing order, so that the
// piece keeps the curve's direction.
BezierCurveImpl Between(const BezierCurveImpl& curve, double t0, double t1) {
  if (t1 < t0) std::swap(t0, t1);
  BezierCurveImpl piece(curve);
  if (t0 > 0) piece.SubDivide(t0, false);
  if (t1 < 1 && 1 - t0 > 0) piece.SubDivide((t1 - t0) / (1 - t0), true);
  return piece;
}

// Two stretches that lie on one line are the same once their ends agree: a line curve runs
// along its chord whatever its inner control points.
bool SameStretch(const BezierCurveImpl& a, const BezierCurveImpl& b) {
  return (a.IsLine() && b.IsLine()) || a.EqualControlPoints(b);
}

}  // namespace

int BezierCurveImpl::RecursionDepthLimit() { return s_depthLimit.load(std::memory_order_relaxed); }

int BezierCurveImpl::s_SetRecursionDepthLimitForTests(int depth) {
  if (depth < 0 || depth > c_RecursionDepthLimit) depth = c_RecursionDepthLimit;
  return s_depthLimit.exchange(depth, std::memory_order_relaxed);
}

bool BezierCurveImpl::Overlap(const BezierCurveImpl& other, int depth) const {
  int cuts = depth;
  return OverlapCounted(other, cuts);
}

bool BezierCurveImpl::OverlapCounted(const BezierCurveImpl& other, int& cuts) const {
  const BezierCurveImpl& A = *this;
  const BezierCurveImpl& B = other;
  if (A.IsEmpty() || B.IsEmpty() || A.IsPoint() || B.IsPoint()) return false;
  if (cuts >= RecursionDepthLimit()) return A.OverlapNotClosed(B);

  // A curve that turns back is cut where it turns; the flag may not be confirmed under the
  // tolerance in force now, and then the curve is taken whole.
  double uA = -1, uB = -1;
  const bool loopA = A.IsSelfIntersectingFlag() && A.IsSelfIntersecting(false, nullptr, &uA) && uA > 0 && uA < 1;
  const bool loopB = B.IsSelfIntersectingFlag() && B.IsSelfIntersecting(false, nullptr, &uB) && uB > 0 && uB < 1;
  BezierCurveImpl A1, A2, B1, B2;
  if (loopA) {
    A.SubDivide(uA, true, A1);
    A.SubDivide(uA, false, A2);
  }
  if (loopB) {
    B.SubDivide(uB, true, B1);
    B.SubDivide(uB, false, B2);
  }
  if (loopA && loopB)
    return A1.OverlapNotClosed(B1) || A1.OverlapNotClosed(B2) || A2.OverlapNotClosed(B1) || A2.OverlapNotClosed(B2);
  if (loopA || loopB) ++cuts;
  if (loopA) return A1.OverlapCounted(B, cuts) || A2.OverlapCounted(B, cuts);
  if (loopB) return A.OverlapCounted(B1, cuts) || A.OverlapCounted(B2, cuts);

  const double tol = XYTolerance();
  if (A.IsClosed() && B.IsClosed())
    return Near(A.m_controlPoints[0], B.m_controlPoints[0], tol) && A.EqualControlPoints(B);
  if (A.IsClosed()) {
    A.DivideHalves(A1, A2);
    return A1.OverlapNotClosed(B) || A2.OverlapNotClosed(B);
  }
  if (B.IsClosed()) {
    B.DivideHalves(B1, B2);
    return A.OverlapNotClosed(B1) || A.OverlapNotClosed(B2);
  }
  return A.OverlapNotClosed(B);
}

bool BezierCurveImpl::OverlapNotClosed(const BezierCurveImpl& other) const {
  const BezierCurveImpl& A = *this;
  const BezierCurveImpl& B = other;
  if (A.IsEmpty() || B.IsEmpty() || A.IsPoint() || B.IsPoint()) return false;
  const WKSPoint* P = A.m_controlPoints;
  const WKSPoint* Q = B.m_controlPoints;
  const double tol = XYTolerance();

  Pairs pairs;
  const bool s00 = Near(P[0], Q[0], tol), s03 = Near(P[0], Q[3], tol);
  const bool s30 = Near(P[3], Q[0], tol), s33 = Near(P[3], Q[3], tol);
  if (s00) pairs.Add(0, 0);
  if (s03) pairs.Add(0, 1);
  if (s30) pairs.Add(1, 0);
  if (s33) pairs.Add(1, 1);
  if (pairs.count >= 2) return SameStretch(A, B);

  // A projection finds only an end within the tolerance of the other curve, so within its
  // envelope grown by the tolerance: pieces that merely cross have none.
  WKSEnvelope nearA = A.Envelope(), nearB = B.Envelope();
  Expand(nearA, tol, tol);
  Expand(nearB, tol, tol);
  const bool q0 = ContainsPoint(nearA, Q[0]), q3 = ContainsPoint(nearA, Q[3]);
  const bool p0 = ContainsPoint(nearB, P[0]), p3 = ContainsPoint(nearB, P[3]);
  if (pairs.count + q0 + q3 + p0 + p3 < 2) return false;

  // Parameter widths of ten tolerances: a projection that close to an end that already
  // matched gives that match again.
  const double hA = 10 * tol / A.LengthControlPoints(0);
  const double hB = 10 * tol / B.LengthControlPoints(0);
  double u = q0 ? A.FindMinMaxDistanceU(Q[0], true, tol, nullptr) : -1;
  if (u >= 0 && (u > 10 * hA || !s00) && (1 - u > hA || !s30)) pairs.Add(u, 0);
  u = p0 ? B.FindMinMaxDistanceU(P[0], true, tol, nullptr) : -1;
  if (u >= 0 && (u > 10 * hB || !s00) && (1 - u > hB || !s03)) pairs.Add(0, u);
  u = q3 ? A.FindMinMaxDistanceU(Q[3], true, tol, nullptr) : -1;
  if (u >= 0 && (u > hA || !s03) && (1 - u > hA || !s33)) pairs.Add(u, 1);
  if (pairs.count == 0) return false;
  u = p3 ? B.FindMinMaxDistanceU(P[3], true, tol, nullptr) : -1;
  if (u >= 0 && (u > hB || !s30) && (1 - u > hB || !s33)) pairs.Add(1, u);
  if (pairs.count < 2) return false;

  if (pairs.count == 3) {
    // An end match and two projections: the projections inside a curve mark the stretch.
    Pairs inner;
    for (int i = 0; i < pairs.count; ++i)
      if ((pairs.a[i] > 0 && pairs.a[i] < 1) || (pairs.b[i] > 0 && pairs.b[i] < 1)) inner.Add(pairs.a[i], pairs.b[i]);
    if (inner.count < 2) return false;
    pairs = inner;
  }
  return SameStretch(Between(A, pairs.a[0], pairs.a[1]), Between(B, pairs.b[0], pairs.b[1]));
}

}  // namespace KOVA
