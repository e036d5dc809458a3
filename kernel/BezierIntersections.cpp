// Where a Bezier curve meets a line segment (the real roots of one cubic), a circular arc and
// another Bezier curve (halving until a piece is straight within the tolerance, then one exact
// line intersection per piece), with the tangent rays of the extensions. Every operation
// stages its points on the stack, checking each append against the room, and copies the
// survivors out at the end.
#include <algorithm>
#include <cfloat>

#include "framework/NumericConstants.h"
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

WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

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
  IntersectResult Finish(WKSPoint* outPoints, double* outFirst, double* outSecond) const {
    for (int i = 0; i < Count(); ++i) {
      if (outPoints) outPoints[i] = points[i];
      if (outFirst) outFirst[i] = first[i];
      if (outSecond) outSecond[i] = second[i];
    }
    return result;
  }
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
  // A line without a place meets nothing (the line kernel would still answer rays).
  if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) return 0;

  if (IsPoint()) {
    if (Vector2D::Distance(P[0], a, b, lineExtension, MetricEuclidean, nullptr) <= tol)
      s.Append(P[0], 0, Vector2D::ReturnT(P[0], a, b, 10), false);
    return s.Finish(points, curveParams, lineParams);
  }

  // A line this short has no direction: it counts as its midpoint, which the caller reads
  // with the curve's nearest parameter.
  if (Norm(Sub(a, b), 0) < tol || (a.X == b.X && a.Y == b.Y)) {
    const WKSPoint m = Mid(a, b);
    double squared = 0;
    const double u = QueryPointAndDistance(0, m, false, nullptr, &squared, nullptr, nullptr);
    if (squared <= tol * tol) s.Append(m, asCurveParameter ? u : GetLengthRatio(u), 0.5, false);
    return s.Finish(points, curveParams, lineParams);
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
    return s.Finish(points, curveParams, lineParams);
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
  return s.Finish(points, curveParams, lineParams);
}

}  // namespace KOVA
