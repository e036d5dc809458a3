// Length of a Bezier curve by adaptive Gauss-Legendre integration of its speed, the parameter
// at a length by Brent's method on the length ratio, and the area between curve and chord with
// its moment.
#include <algorithm>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

namespace {

// Halvings of a length panel at most.
constexpr int c_LengthPanelDepth = 30;

}  // namespace

double BezierCurveImpl::s_getRombergVals(double u, void* curve) {
  return Norm(static_cast<const BezierCurveImpl*>(curve)->Deriv(u), 2);
}

double BezierCurveImpl::Length(double u0, double u1) const {
  const bool whole = u0 == 0 && u1 == 1;
  if (whole && (m_flags & FlagLengthCached)) return m_length;
  if (u0 == u1 || IsPoint()) return 0;
  if (IsLine()) return Norm(Sub(m_controlPoints[3], m_controlPoints[0]), 2) * (u1 - u0);
  double sign = 1;
  if (u0 > u1) {
    std::swap(u0, u1);
    sign = -1;
  }
  // Where the speed dips to a minimum inside the span (a cusp: to zero, with a kink) Romberg's
  // extrapolation fails and runs all its levels; the span is integrated in pieces between the
  // minima instead, so each piece is smooth inside. The minima are roots of B'.B'', a cubic.
  const WKSPoint* P = m_controlPoints;
  const WKSPoint d0 = Sub(P[1], P[0]), d1 = Sub(P[2], P[1]), d2 = Sub(P[3], P[2]);
  // B'/3 = a u^2 + b u + c with a = d0 - 2 d1 + d2, b = 2 (d1 - d0), c = d0; B''/3 = 2 a u + b.
  const WKSPoint a = Add(Sub(d0, Mul(2, d1)), d2), b = Mul(2, Sub(d1, d0)), c = d0;
  double knots[5] = {u0};
  int count = 1;
  double roots[3];
  const int n = RootFinders::CubicRealRoots(2 * Dot(a, a), 3 * Dot(a, b), Dot(b, b) + 2 * Dot(a, c), Dot(b, c),
                                            1e-12, roots);
  std::sort(roots, roots + std::clamp(n, 0, 3));
  for (int i = 0; i < n && i < 3; ++i)
    if (roots[i] > knots[count - 1] && roots[i] < u1) knots[count++] = roots[i];
  knots[count++] = u1;
  // Adaptive 8-point Gauss-Legendre: a panel is taken when its two halves agree with it within
  // a part in 10^13 of the control polygon (the halves then are far closer still), else each
  // half is refined; a smooth piece takes one or two levels, Romberg's rule took hundreds of
  // points. The depth bound ends a panel whose speed has a kink the root finder placed a
  // rounding error off.
  const WKSPoint A = Mul(3, a), B = Mul(3, b), C = Mul(3, c);
  auto speed = [&](double u) {
    const double x = (A.X * u + B.X) * u + C.X, y = (A.Y * u + B.Y) * u + C.Y;
    return std::sqrt(x * x + y * y);
  };
  static constexpr double nodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
  static constexpr double weights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                        0.1012285362903763};
  auto panel = [&](double lo, double hi) {
    const double m = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += weights[k] * (speed(m - h * nodes[k]) + speed(m + h * nodes[k]));
    return h * sum;
  };
  const double eps = 1e-13 * LengthControlPoints(0);
  auto refine = [&](auto&& self, double lo, double hi, double estimate, int depth) -> double {
    const double m = 0.5 * (lo + hi);
    const double left = panel(lo, m), right = panel(m, hi);
    // A NaN difference ends the refinement too: it would not settle deeper.
    if (depth >= c_LengthPanelDepth || !(std::fabs(left + right - estimate) > eps)) return left + right;
    return self(self, lo, m, left, depth + 1) + self(self, m, hi, right, depth + 1);
  };
  double length = 0;
  for (int i = 0; i + 1 < count; ++i) length += refine(refine, knots[i], knots[i + 1], panel(knots[i], knots[i + 1]), 0);
  if (whole) {
    m_length = length;
    m_flags |= FlagLengthCached;
  }
  return sign * length;
}

double BezierCurveImpl::GetLengthRatio(double u) const { return Length(0, u) / Length(0, 1); }

double BezierCurveImpl::s_GetLengthRatioFun(double u, void* curve) {
  return static_cast<const BezierCurveImpl*>(curve)->GetLengthRatio(u);
}

double BezierCurveImpl::Parameter(double distance, bool asRatio) const {
  if (std::isnan(distance)) return NumericConstants::TheNaN;
  if (distance <= 0) return 0;
  if (asRatio && distance >= 1) return 1;
  if (IsPoint()) return 0;
  if (IsLine()) return asRatio ? distance : distance / Length(0, 1);
  const double h = ParameterSnap();
  const double r = asRatio ? distance : distance / Length(0, 1);
  if (std::fabs(r) < h) return 0;
  if (r > 1 - h) return 1;
  return RootFinders::FindRealRoot(0, 1, r, s_GetLengthRatioFun, 0.1 * h, 30, const_cast<BezierCurveImpl*>(this));
}

void BezierCurveImpl::AreaAndCentroid() const {
  if (m_flags & FlagAreaCached) return;
  if (IsPoint()) {
    m_area = 0;
    m_areaMoment = {0, 0};
    return;
  }
  // The fan of triangles from the from point over 200 chords of the curve; the chord from the
  // to point back closes it and adds nothing.
  constexpr int steps = 200;
  const WKSPoint F = m_controlPoints[0];
  double sum = 0;
  WKSPoint moment{0, 0};
  WKSPoint previous{0, 0};
  for (int i = 1; i <= steps; ++i) {
    const WKSPoint d = Sub(QueryPointAtU(static_cast<double>(i) / steps), F);
    const double c = d.X * previous.Y - d.Y * previous.X;
    sum += c;
    moment = Add(moment, Mul(c, Add(d, previous)));
    previous = d;
  }
  m_area = sum / 2;
  m_areaMoment = Add(Mul(m_area, F), Mul(1.0 / 6, moment));
  m_flags |= FlagAreaCached;
}

}  // namespace KOVA
