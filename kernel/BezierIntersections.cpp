// Where a Bezier curve meets a line segment (the real roots of one cubic), a circular arc and
// another Bezier curve (halving until a piece is straight within the tolerance, then one exact
// line intersection per piece), with the tangent rays of the extensions. Every operation
// stages its points on the stack, checking each append against the room, and copies the
// survivors out at the end.
#include <algorithm>
#include <atomic>
#include <cfloat>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "ladex/PolynomRootFinder.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Epsilon = 2.220446049250313e-16;
// Roots and line parameters this close to an end (in their own units) are that end.
constexpr double c_RootSnap = 1e-6;
constexpr double c_LineParameterSnap = 1e-6;
// A single root this close to the touching point's parameter repeats it.
constexpr double c_SingleRootRepeat = 0.001;
// Unit tangents closer than this (L1) run along each other: a touching point.
constexpr double c_TangentialUnitDistance = 1e-8;
constexpr double c_TwoPi = 2 * 3.14159265358979323846;

// No cap on the recursions' point limits unless a test puts one.
constexpr LONG c_NoPointCap = 0x7FFFFFFF;
std::atomic<LONG> s_pointCap{c_NoPointCap};

WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
// Coordinates that are not numbers meet nothing, whatever the kernels below would make of them.
bool Finite(const BezierCurveImpl& c) {
  const WKSPoint* P = c.m_controlPoints;
  return Finite(P[0]) && Finite(P[1]) && Finite(P[2]) && Finite(P[3]);
}

// Points with their parameters on the two geometries and the result word, staged on the
// stack. The room is what the count field holds: an append beyond it is refused, never
// written past the arrays.
struct Staged {
  static constexpr int c_Room = static_cast<int>(c_IntersectCountMask);
  WKSPoint points[c_Room];
  double first[c_Room];
  double second[c_Room];
  IntersectResult result = 0;

  int Count() const { return static_cast<int>(IntersectCount(result)); }
  bool Append(const WKSPoint& p, double t1, double t2, bool touching) {
    const int n = Count();
    if (n >= c_Room) return false;
    points[n] = p;
    first[n] = t1;
    second[n] = t2;
    result = IntersectWithCount(result | (touching ? IntersectPointFlagBit(n) : 0), static_cast<ULONG>(n + 1));
    return true;
  }
  // Every point another staging holds, with its flag.
  void AppendAll(const Staged& other) {
    for (int i = 0; i < other.Count(); ++i)
      Append(other.points[i], other.first[i], other.second[i], IntersectPointFlag(other.result, i));
  }
  void SelectUnique() { Vector2D::SelectUniqueWKSPoints(result, points, first, second); }
  // Copies at most room entries out (the room the operation documents for the caller's
  // arrays) and answers the result word for what was copied.
  IntersectResult Finish(int room, WKSPoint* outPoints, double* outFirst, double* outSecond) const {
    IntersectResult r = result;
    const int n = std::min(Count(), room);
    if (n < Count()) {
      for (int i = n; i < Count(); ++i) r &= ~IntersectPointFlagBit(i);
      r = IntersectWithCount(r, static_cast<ULONG>(n));
    }
    for (int i = 0; i < n; ++i) {
      if (outPoints) outPoints[i] = points[i];
      if (outFirst) outFirst[i] = first[i];
      if (outSecond) outSecond[i] = second[i];
    }
    return r;
  }
};

// The curve-line intersection into a staging of its own.
void StageLine(const BezierCurveImpl& curve, ULONG extension, const WKSPoint& a, const WKSPoint& b, ULONG lineExtension,
               bool asCurveParameter, Staged& s) {
  WKSPoint points[BezierCurveImpl::c_LineIntersectionRoom];
  double curveParams[BezierCurveImpl::c_LineIntersectionRoom], lineParams[BezierCurveImpl::c_LineIntersectionRoom];
  const IntersectResult r =
      curve.Intersection(extension, a, b, lineExtension, points, curveParams, lineParams, asCurveParameter);
  for (int i = 0; i < static_cast<int>(IntersectCount(r)); ++i)
    s.Append(points[i], curveParams[i], lineParams[i], IntersectPointFlag(r, i));
}

// A crossing found on a chord lies within the recursion's tolerance of both curves; Newton's
// method on B1(u) - B2(w) = 0 brings it onto both. Taken only while the residual falls and the
// parameters stay close: a touch (a singular system) keeps the chord's answer.
constexpr int c_PolishSteps = 6;
constexpr double c_PolishWindow = 1e-3;

void Polish(const BezierCurveImpl& c1, const BezierCurveImpl& c2, WKSPoint& point, double& u, double& w) {
  double bu = u, bw = w;
  WKSPoint F = Sub(c1.QueryPointAtU(bu), c2.QueryPointAtU(bw));
  double residual = Norm(F, 0);
  for (int i = 0; i < c_PolishSteps && residual > 0; ++i) {
    const WKSPoint d1 = c1.Deriv(bu), d2 = c2.Deriv(bw);
    const double det = Cross(d2, d1);
    if (!(std::fabs(det) > 1e-12 * Norm(d1, 0) * Norm(d2, 0))) break;
    const double nu = bu + Cross(d2, F) / -det, nw = bw + Cross(d1, F) / -det;
    if (!(std::fabs(nu - u) <= c_PolishWindow && std::fabs(nw - w) <= c_PolishWindow)) break;
    if (!(nu >= 0 && nu <= 1 && nw >= 0 && nw <= 1)) break;
    const WKSPoint G = Sub(c1.QueryPointAtU(nu), c2.QueryPointAtU(nw));
    const double r = Norm(G, 0);
    if (!(r < residual)) break;
    bu = nu;
    bw = nw;
    F = G;
    residual = r;
  }
  if (bu == u && bw == w) return;
  u = bu;
  w = bw;
  point = Mid(c1.QueryPointAtU(u), c2.QueryPointAtU(w));
}

// Puts an XY tolerance in force for a scope and the thread's own back on every exit, the
// recursion's exception included.
class LocalToleranceScope {
 public:
  explicit LocalToleranceScope(double tol)
      : m_globals(GetGlobals()), m_saved(m_globals->xyTolerance), m_savedSet(m_globals->xyToleranceSet) {
    m_globals->xyTolerance = tol;
    m_globals->xyToleranceSet = true;
  }
  ~LocalToleranceScope() {
    m_globals->xyTolerance = m_saved;
    m_globals->xyToleranceSet = m_savedSet;
  }
  LocalToleranceScope(const LocalToleranceScope&) = delete;
  LocalToleranceScope& operator=(const LocalToleranceScope&) = delete;

 private:
  ThreadGlobals* m_globals;
  double m_saved;
  bool m_savedSet;
};

}  // namespace

void BezierCurveImpl::s_SnapToEndpoint(WKSPoint from1, WKSPoint to1, double* params1, WKSPoint from2, WKSPoint to2,
                                       double* params2, WKSPoint* points, IntersectResult result) {
  if (!points) return;
  const double tol = XYTolerance();
  const int n = static_cast<int>(IntersectCount(result));
  for (int i = 0; i < n; ++i) {
    const WKSPoint p = points[i];
    const double d1from = Norm(Sub(p, from1), 0), d1to = Norm(Sub(p, to1), 0);
    const double d2from = Norm(Sub(p, from2), 0), d2to = Norm(Sub(p, to2), 0);
    const bool at1To = d1to < d1from, at2To = d2to < d2from;
    const bool snap1 = (at1To ? d1to : d1from) <= tol;
    const bool snap2 = (at2To ? d2to : d2from) <= tol;
    if (snap1 && params1) params1[i] = at1To ? 1 : 0;
    if (snap2 && params2) params2[i] = at2To ? 1 : 0;
    const WKSPoint& end1 = at1To ? to1 : from1;
    const WKSPoint& end2 = at2To ? to2 : from2;
    if (snap1 && snap2)
      points[i] = Mid(end1, end2);
    else if (snap1)
      points[i] = end1;
    else if (snap2)
      points[i] = end2;
  }
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const WKSPoint& a, const WKSPoint& b,
                                              ULONG lineExtension, WKSPoint* points, double* curveParams,
                                              double* lineParams, bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const double tol = XYTolerance();
  Staged s;
  if (!Finite(*this) || !Finite(a) || !Finite(b)) return 0;

  if (IsPoint()) {
    if (Vector2D::Distance(P[0], a, b, lineExtension, MetricEuclidean, nullptr) <= tol)
      s.Append(P[0], 0, Vector2D::ReturnT(P[0], a, b, 10), false);
    return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
  }

  // A line this short has no direction: it counts as its midpoint, which the caller reads
  // with the curve's nearest parameter.
  if (Norm(Sub(a, b), 0) < tol || (a.X == b.X && a.Y == b.Y)) {
    const WKSPoint m = Mid(a, b);
    double squared = 0;
    const double u = QueryPointAndDistance(0, m, false, nullptr, &squared, nullptr, nullptr);
    if (squared <= tol * tol) s.Append(m, asCurveParameter ? u : GetLengthRatio(u), 0.5, false);
    return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
  }

  if (IsLine()) {
    // The curve runs uniformly along its chord, its tangent rays continue the chord: the line
    // kernel answers, overlap and collinear bits included.
    WKSPoint p;
    double tc = 0, tl = 0;
    const IntersectResult r = Vector2D::Intersection(P[0], P[3], extension & 5, a, b, lineExtension, &p, &tc, &tl);
    s.result = r & c_IntersectHighBits;
    if (IntersectCount(r)) s.Append(p, tc, tl, IntersectPointFlag(r, 0));
    s_SnapToEndpoint(P[0], P[3], s.first, a, b, s.second, s.points, s.result);
    return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
  }

  // The touching point: where the tangent runs parallel to the line and the line passes
  // within the tolerance, the nearest of at most two.
  double ut = NumericConstants::TheNaN;
  {
    double u[2];
    const LONG n = UOfDirection(0, Sub(a, b), u, true);
    double best = DBL_MAX;
    WKSPoint touch{};
    double touchRatio = 0;
    for (LONG k = 0; k < n; ++k) {
      const WKSPoint p = QueryPointAtU(u[k]);
      WKSPoint q;
      double ratio = 0;
      Vector2D::QueryPointAndDistance(0, p, a, b, true, &q, nullptr, &ratio, nullptr);
      const double e = Norm(Sub(q, p), 0);
      if (e <= tol && e < best) {
        best = e;
        ut = u[k];
        touch = Mid(p, q);
        touchRatio = ratio;
      }
    }
    if (!std::isnan(ut)) s.Append(touch, ut, touchRatio, true);
  }

  // The crossings: B(u) - a crossed with a - b is a cubic in u.
  const double dx = a.X - b.X, dy = a.Y - b.Y;
  double X[4], Y[4];
  for (int i = 0; i < 4; ++i) {
    X[i] = P[i].X - a.X;
    Y[i] = P[i].Y - a.Y;
  }
  const double c3 = (-X[0] + 3 * X[1] - 3 * X[2] + X[3]) * dy - (-Y[0] + 3 * Y[1] - 3 * Y[2] + Y[3]) * dx;
  const double c2 = 3 * ((X[0] - 2 * X[1] + X[2]) * dy - (Y[0] - 2 * Y[1] + Y[2]) * dx);
  const double c1 = 3 * ((X[1] - X[0]) * dy - (Y[1] - Y[0]) * dx);
  const double c0 = X[0] * dy - Y[0] * dx;
  auto coefficient = [](double c) { return Ladex::EValue{c, std::fabs(c) * c_Epsilon}; };
  Ladex::EValue found[3];
  int n = Ladex::TPolynomRootFinder::CubicRealRoots(coefficient(c3), coefficient(c2), coefficient(c1),
                                                     coefficient(c0), found);
  n = std::clamp(n, 0, 3);
  double roots[3];
  for (int i = 0; i < n; ++i) roots[i] = found[i].value;

  // The touching point is a double root of the cubic: the roots that repeat it go.
  if (!std::isnan(ut) && n > 0) {
    auto away = [ut](double r) { return std::fabs(r - ut); };
    if (n == 1) {
      if (away(roots[0]) < c_SingleRootRepeat) n = 0;
    } else {
      double far = roots[0];
      for (int i = 1; i < n; ++i)
        if (away(roots[i]) > away(far)) far = roots[i];
      const bool keep = n == 3 ? away(far) > c_RootSnap : !(away(roots[0]) < c_RootSnap && away(roots[1]) < c_RootSnap);
      roots[0] = far;
      n = keep ? 1 : 0;
    }
  }

  for (int i = 0; i < n; ++i) {
    double r = roots[i];
    if (std::fabs(r) <= c_RootSnap)
      r = 0;
    else if (std::fabs(1 - r) <= c_RootSnap)
      r = 1;
    if (!(r >= 0 && r <= 1)) continue;  // the curve's own extensions are its tangent rays
    const WKSPoint p = QueryPointAtU(r);
    double t = Vector2D::ReturnT(p, a, b, 10);
    if (std::fabs(t) < c_LineParameterSnap)
      t = 0;
    else if (std::fabs(1 - t) < c_LineParameterSnap)
      t = 1;
    if (std::isnan(t) || (t < 0 && !(lineExtension & 3)) || (t > 1 && !(lineExtension & 12))) continue;
    s.Append(p, r, t, false);
  }

  if (!asCurveParameter)
    for (int i = 0; i < s.Count(); ++i) s.first[i] = GetLengthRatio(s.first[i]);

  // The tangent rays: unit tangents, so that the ray parameter is the distance from the end.
  if (extension & 5) {
    const double L = Length(0, 1);
    auto ray = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      WKSPoint p;
      double tl = 0, tr = 0;
      if (IntersectCount(Vector2D::Intersection(a, b, lineExtension, end, through, 4, &p, &tl, &tr)))
        s.Append(p, base + sign * tr / L, tl, false);
    };
    if (extension & 1) ray(P[0], Sub(P[0], Tangent(0, 1.0)), 0, -1);
    if (extension & 4) ray(P[3], Add(P[3], Tangent(1, 1.0)), 1, 1);
  }

  s_SnapToEndpoint(P[0], P[3], s.first, a, b, s.second, s.points, s.result);
  s.SelectUnique();
  return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
}

LONG BezierCurveImpl::s_SetRecursionPointLimitForTests(LONG limit) {
  if (limit < 0) limit = c_NoPointCap;
  return s_pointCap.exchange(limit, std::memory_order_relaxed);
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const BezierCurveImpl& other, ULONG otherExtension,
                                              WKSPoint* points, double* params, double* otherParams,
                                              bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  const double tol = XYTolerance();
  Staged s;
  if (!Finite(*this) || !Finite(other)) return 0;

  if (IsPoint() || other.IsPoint()) {
    // The point meets the other curve (or its rays) where that curve passes within the tolerance.
    const bool mine = IsPoint();
    const BezierCurveImpl& curve = mine ? other : *this;
    const WKSPoint& p = mine ? P[0] : Q[0];
    WKSPoint q;
    double along = 0;
    const double w = curve.QueryPointAndDistance(mine ? otherExtension : extension, p, true, &q, nullptr, &along, nullptr);
    if (Norm(Sub(p, q), 0) <= tol) {
      const double t = asCurveParameter ? w : along;
      if (mine)
        s.Append(p, 0, t, false);
      else
        s.Append(p, t, 0, false);
    }
    return s.Finish(c_CurveIntersectionRoom, points, params, otherParams);
  }

  UpdateEnvelope();
  other.UpdateEnvelope();
  WKSEnvelope grown = m_envelope;
  Expand(grown, tol, tol);
  if (WKS::Intersects(grown, other.m_envelope)) {
    // Near the origin, so that the local tolerance means the same wherever the curves lie.
    const BezierCurveImpl c1(*this, P[0]), c2(other, P[0]);
    if (c1.Overlap(c2)) return c_IntersectOverlap | c_IntersectCollinear;
    {
      // The curves' own tolerance keeps the search independent of where they lie; a finer
      // one in force wins, so that pieces count as straight, apart or overlapping only within it.
      const double local = LocalTolerance(&other);
      const LocalToleranceScope scope(tol > 0 ? std::min(local, tol) : local);
      IntersectResult r = 0;
      c1.RecursiveIntersection(0, 1, c2, 0, 1, r, s.points, s.first, s.second, c_CurveRecursionLimit);
      s.result = r;
    }
    for (int i = 0; i < s.Count(); ++i) {
      if (!IntersectPointFlag(s.result, i)) Polish(c1, c2, s.points[i], s.first[i], s.second[i]);
      s.points[i] = Add(s.points[i], P[0]);
    }
    s_SnapToEndpoint(P[0], P[3], s.first, Q[0], Q[3], s.second, s.points, s.result);
    s.SelectUnique();
    for (int i = 0; i < s.Count(); ++i) {
      const double u = s.first[i], w = s.second[i];
      if (!((u > 0 && u < 1) || (w > 0 && w < 1))) {
        // Where the ends of both meet the curves join: no touch, whatever the chords said.
        s.result &= ~IntersectPointFlagBit(i);
        continue;
      }
      const WKSPoint t1 = Scale(Tangent(u, NumericConstants::TheNaN), 1.0);
      const WKSPoint t2 = Scale(other.Tangent(w, NumericConstants::TheNaN), 1.0);
      if (Norm(Sub(t1, t2), 0) <= c_TangentialUnitDistance || Norm(Add(t1, t2), 0) <= c_TangentialUnitDistance)
        s.result |= IntersectPointFlagBit(i);
    }
    if (!asCurveParameter) {
      for (int i = 0; i < s.Count(); ++i) {
        s.first[i] = GetLengthRatio(s.first[i]);
        s.second[i] = other.GetLengthRatio(s.second[i]);
      }
    }
  }

  // The tangent rays; unit tangents, so that a ray parameter is the distance from its end.
  // Ray against ray is found once, from this curve's rays.
  if ((extension | otherExtension) & 5) {
    const double L = Length(0, 1), Lo = other.Length(0, 1);
    auto mine = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      Staged r;
      StageLine(other, otherExtension, end, through, 4, asCurveParameter, r);
      for (int i = 0; i < r.Count(); ++i)
        s.Append(r.points[i], base + sign * r.second[i] / L, r.first[i], IntersectPointFlag(r.result, i));
    };
    auto theirs = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      Staged r;
      StageLine(*this, 0, end, through, 4, asCurveParameter, r);
      for (int i = 0; i < r.Count(); ++i)
        s.Append(r.points[i], r.first[i], base + sign * r.second[i] / Lo, IntersectPointFlag(r.result, i));
    };
    if (extension & 1) mine(P[0], Sub(P[0], Tangent(0, 1.0)), 0, -1);
    if (extension & 4) mine(P[3], Add(P[3], Tangent(1, 1.0)), 1, 1);
    if (otherExtension & 1) theirs(Q[0], Sub(Q[0], other.Tangent(0, 1.0)), 0, -1);
    if (otherExtension & 4) theirs(Q[3], Add(Q[3], other.Tangent(1, 1.0)), 1, 1);
    s.SelectUnique();
  }
  return s.Finish(c_CurveIntersectionRoom, points, params, otherParams);
}

void BezierCurveImpl::RecursiveIntersection(double u0, double u1, const BezierCurveImpl& other, double w0, double w1,
                                            IntersectResult& result, WKSPoint* points, double* params,
                                            double* otherParams, LONG maximum, int depth) const {
  if (IsPoint() || other.IsPoint() || (result & c_IntersectOverlap)) return;
  const double tol = XYTolerance();
  UpdateEnvelope();
  other.UpdateEnvelope();
  WKSEnvelope grown = m_envelope;
  Expand(grown, tol, tol);
  if (!WKS::Intersects(grown, other.m_envelope)) return;
  if (DistanceIsGreater(other, 0.01 * tol)) return;
  if (Overlap(other)) {
    result = (result & c_IntersectHighBits) | c_IntersectOverlap;
    return;
  }
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  WKSPoint p[c_LineIntersectionRoom];
  double t[c_LineIntersectionRoom], s[c_LineIntersectionRoom];
  // A piece at the depth limit counts as straight. Every point its chord's exact intersection
  // reports is a crossing: a straight piece may cross a curved one more than once.
  if (depth >= RecursionDepthLimit() || bIsAlmostLine()) {
    const IntersectResult r = other.Intersection(0, P[0], P[3], 0, p, t, s, true);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < c_LineIntersectionRoom; ++i)
      Record(result, points, params, otherParams, maximum, p[i], u0 + (u1 - u0) * s[i], w0 + (w1 - w0) * t[i],
             IntersectPointFlag(r, i));
    return;
  }
  if (other.bIsAlmostLine()) {
    const IntersectResult r = Intersection(0, Q[0], Q[3], 0, p, t, s, true);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < c_LineIntersectionRoom; ++i)
      Record(result, points, params, otherParams, maximum, p[i], u0 + (u1 - u0) * t[i], w0 + (w1 - w0) * s[i],
             IntersectPointFlag(r, i));
    return;
  }
  BezierCurveImpl a1, a2, b1, b2;
  DivideHalves(a1, a2);
  other.DivideHalves(b1, b2);
  const double um = 0.5 * (u0 + u1), wm = 0.5 * (w0 + w1);
  a1.RecursiveIntersection(u0, um, b1, w0, wm, result, points, params, otherParams, maximum, depth + 1);
  a1.RecursiveIntersection(u0, um, b2, wm, w1, result, points, params, otherParams, maximum, depth + 1);
  a2.RecursiveIntersection(um, u1, b1, w0, wm, result, points, params, otherParams, maximum, depth + 1);
  a2.RecursiveIntersection(um, u1, b2, wm, w1, result, points, params, otherParams, maximum, depth + 1);
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const ArcImpl& arcIn, ULONG arcExtension,
                                              WKSPoint* points, double* params, double* arcParams,
                                              bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const double tol = XYTolerance();
  ArcImpl arc(arcIn);
  Staged s;
  if (arc.IsEmpty() || !Finite(*this)) return 0;
  UpdateEnvelope();

  if (IsPoint()) {
    if (arc.Distance(P[0], arcExtension, MetricL1, nullptr) <= tol)
      s.Append(P[0], 0, arc.ReturnT(P[0], arcExtension), false);
    return s.Finish(c_CurveIntersectionRoom, points, params, arcParams);
  }
  if (arc.IsLine())
    return Intersection(extension, arc.m_from, arc.m_to, arcExtension, points, params, arcParams, asCurveParameter);

  if (arc.IsPoint()) {
    WKSPoint q;
    const double w = QueryPointAndDistance(0, arc.m_from, true, &q, nullptr, nullptr, nullptr);
    if (Norm(Sub(q, arc.m_from), 0) <= tol) s.Append(q, w, 0, false);
  } else {
    // With an embedded extension the recursion runs on the whole circle, whose length ratios
    // are scaled to the arc's.
    const double Larc = arc.Length();
    ArcImpl working(arc);
    double scale = 1;
    if (arcExtension & 10) {
      arc.UpdateRadius();
      working.ConstructCircle(arc.m_center, arc.m_from, arc.IsCCW());
      scale = Larc <= tol ? DBL_MAX : c_TwoPi * arc.m_radius / Larc;
    }
    if (!working.Disjoint(m_envelope, false)) {
      BezierCurveImpl copy(*this);
      IntersectResult r = 0;
      copy.RecursiveIntersection(0, 1, working, r, s.points, s.first, s.second, c_ArcRecursionLimit);
      s.result = r;
      arc.UpdateAngles();
      // Past the to point along the circle is also back from the from point: the nearer way.
      const double back = c_TwoPi / std::fabs(arc.m_centralAngle);
      for (int i = 0; i < s.Count(); ++i) {
        double v = scale * s.second[i];
        if ((arcExtension & 2) && v > 1) {
          const double before = v - back;
          if (!(arcExtension & 8) || -before < v - 1) v = before;
        }
        s.second[i] = v;
      }
    }
  }
  if (!asCurveParameter)
    for (int i = 0; i < s.Count(); ++i) s.first[i] = GetLengthRatio(s.first[i]);

  if (extension & 5) {
    const double L = Length(0, 1);
    auto ray = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      WKSPoint p[ArcImpl::c_LineIntersectionRoom];
      double ta[ArcImpl::c_LineIntersectionRoom], tl[ArcImpl::c_LineIntersectionRoom];
      const IntersectResult r = arc.Intersection(arcExtension, end, through, 4, p, ta, tl);
      for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < ArcImpl::c_LineIntersectionRoom; ++i)
        s.Append(p[i], base + sign * tl[i] / L, ta[i], IntersectPointFlag(r, i));
    };
    if (extension & 1) ray(P[0], Sub(P[0], Tangent(0, 1.0)), 0, -1);
    if (extension & 4) ray(P[3], Add(P[3], Tangent(1, 1.0)), 1, 1);
  }
  if ((arcExtension & 5) && !arc.IsPoint()) {
    // The arc's tangent rays as segments as long as the arc: their parameters count arc lengths.
    const double Larc = arc.Length();
    auto ray = [&](double at, double base, double sign) {
      WKSPoint from, to;
      arc.QueryTangent(0, at, true, Larc, &from, &to);
      if (sign < 0) to = Sub(from, Sub(to, from));
      Staged r;
      StageLine(*this, 0, from, to, 4, asCurveParameter, r);
      for (int i = 0; i < r.Count(); ++i)
        s.Append(r.points[i], r.first[i], base + sign * r.second[i], IntersectPointFlag(r.result, i));
    };
    if (arcExtension & 1) ray(0, 0, -1);
    if (arcExtension & 4) ray(1, 1, 1);
  }
  s.SelectUnique();
  return s.Finish(c_CurveIntersectionRoom, points, params, arcParams);
}

void BezierCurveImpl::RecursiveIntersection(double u0, double u1, ArcImpl& arc, IntersectResult& result,
                                            WKSPoint* points, double* params, double* arcParams, LONG maximum,
                                            int depth) {
  const double tol = XYTolerance();
  UpdateEnvelope();
  WKSEnvelope grown = m_envelope;
  Expand(grown, tol, tol);
  if (!WKS::Intersects(grown, arc.Envelope()) || !(arc.Distance(grown) <= 0)) return;
  const WKSPoint* P = m_controlPoints;
  // A piece at the depth limit counts as straight.
  if (depth >= RecursionDepthLimit() || bIsAlmostLine()) {
    WKSPoint p[ArcImpl::c_LineIntersectionRoom];
    double ta[ArcImpl::c_LineIntersectionRoom], tl[ArcImpl::c_LineIntersectionRoom];
    const IntersectResult r = arc.Intersection(0, P[0], P[3], 0, p, ta, tl);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < ArcImpl::c_LineIntersectionRoom; ++i)
      Record(result, points, params, arcParams, maximum, p[i], u0 + (u1 - u0) * tl[i], ta[i], IntersectPointFlag(r, i));
    return;
  }
  BezierCurveImpl second;
  DivideHalves(*this, second);
  const double um = 0.5 * (u0 + u1);
  RecursiveIntersection(u0, um, arc, result, points, params, arcParams, maximum, depth + 1);
  second.RecursiveIntersection(um, u1, arc, result, points, params, arcParams, maximum, depth + 1);
}

void BezierCurveImpl::Record(IntersectResult& result, WKSPoint* points, double* params, double* otherParams,
                             LONG maximum, const WKSPoint& p, double u, double w, bool touching) {
  const LONG cap = s_pointCap.load(std::memory_order_relaxed);
  const LONG limit = std::min(maximum, cap);
  const LONG n = static_cast<LONG>(IntersectCount(result));
  if (n >= limit) throw RecursiveIntersectionException();
  points[n] = p;
  params[n] = u;
  otherParams[n] = w;
  result = IntersectWithCount(result | (touching ? IntersectPointFlagBit(static_cast<int>(n)) : 0),
                              static_cast<ULONG>(n + 1));
}

}  // namespace KOVA
