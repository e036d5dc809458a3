// The speed |B'(u)| of a cubic Bezier curve and its integral, the arc length, for the length
// of a curve and the length tables of equal division.
#pragma once

#include <algorithm>
#include <cmath>

#include "kernel/Polynomial.h"
#include "kernel/WKSOps.h"

namespace KOVA {

// From the coefficients of B'/3 = a u^2 + b u + c. The coefficients are scaled by a power of
// two (exactly) to unit size, so that no square overflows or underflows whatever the
// coordinates.
class BezierSpeed {
 public:
  explicit BezierSpeed(const WKSPoint* P) {
    using namespace WKS;
    const WKSPoint d0 = Sub(P[1], P[0]), d1 = Sub(P[2], P[1]), d2 = Sub(P[3], P[2]);
    m_a = Add(Sub(d0, Mul(2, d1)), d2);
    m_b = Mul(2, Sub(d1, d0));
    m_c = d0;
    double big = 0;
    for (const WKSPoint& p : {m_a, m_b, m_c}) big = std::max({big, std::fabs(p.X), std::fabs(p.Y)});
    if (big > 0 && std::isfinite(big)) {
      const int e = std::ilogb(big);
      m_scale = 3 * std::ldexp(1.0, e);
      for (WKSPoint* p : {&m_a, &m_b, &m_c}) *p = {std::ldexp(p->X, -e), std::ldexp(p->Y, -e)};
    }
  }
  double operator()(double u) const {
    const double x = (m_a.X * u + m_b.X) * u + m_c.X, y = (m_a.Y * u + m_b.Y) * u + m_c.Y;
    return m_scale * std::sqrt(x * x + y * y);
  }
  // Where the speed has its minima inside (lo, hi), ascending: roots of B'.B'', a cubic. A
  // cusp is one (the speed there is 0, with a kink); integration rules are applied between them.
  int Minima(double lo, double hi, double* u) const {
    using namespace WKS;
    double roots[3];
    const WKSPoint &a = m_a, &b = m_b, &c = m_c;
    const int found =
        RootFinders::CubicRealRoots(2 * Dot(a, a), 3 * Dot(a, b), Dot(b, b) + 2 * Dot(a, c), Dot(b, c), 1e-12, roots);
    int n = 0;
    for (int i = 0; i < std::min(found, 3); ++i) {
      if (!(roots[i] > lo && roots[i] < hi)) continue;
      int k = n++;
      for (; k > 0 && u[k - 1] > roots[i]; --k) u[k] = u[k - 1];
      u[k] = roots[i];
    }
    return n;
  }
  // The length from u0 to u1 (u0 < u1) to about 1e-13 of the control polygon's size: an adaptive
  // Gauss–Kronrod 7/15 rule on the spans between the minima of the speed.
  double Length(double u0, double u1) const;

 private:
  WKSPoint m_a, m_b, m_c;
  double m_scale = 3;
};

}  // namespace KOVA
