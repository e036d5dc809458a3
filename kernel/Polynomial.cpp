// Root finders, integrators and the extreme-search probe.
#include "kernel/Polynomial.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "framework/NumericConstants.h"

namespace KOVA {

// The pattern encodes the factor and exponent directly: field 0x5FE minus the bias 1023 is 511,
// and the fraction bits are just under 0.4.
const double RootFinders::BIG = std::bit_cast<double>(UINT64_C(0x5FE6666666666665));

namespace {

// Scaling by a power of two is exact, so the scaled coefficients give the same roots as the
// given ones while keeping squares and products of huge or tiny coefficients finite.
inline double PowerOfTwoScale(double s) { return std::ldexp(1.0, -std::ilogb(s)); }

}  // namespace

int RootFinders::MonicRealRoots(double a, double b, double tol, double* root) {
  if (std::fabs(a) > tol) {
    if (root) *root = -b / a;
    return 1;
  }
  if (root) *root = NumericConstants::TheNaN;
  return std::fabs(b) <= tol ? -1 : 0;
}

int RootFinders::QuadraticRealRoots(double a, double b, double c, double tol, double* roots) {
  double local[2];
  if (!roots) roots = local;  // a caller that wants only the count
  const double s = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  if (s == 0 || std::isnan(s)) return 0;
  // The tolerance is relative to the largest coefficient; the linear solves and the
  // discriminant test below use the scaled coefficients so that a polynomial and a multiple
  // of it have the same roots.
  const double k = PowerOfTwoScale(s);
  // s * k lies in [1, 2): for s = 6, ilogb gives 2 and k is 0.25. Hence |as| stays above tol once
  // the test on a has passed, and the linear solve for the second root below cannot return -1 and
  // spoil the count.
  const double as = a * k, bs = b * k, cs = c * k;
  if (std::fabs(a / s) <= tol) {
    roots[1] = NumericConstants::TheNaN;
    return MonicRealRoots(bs, cs, tol, roots);
  }
  if (std::fabs(c / s) <= tol) {
    roots[0] = 0;
    return 1 + MonicRealRoots(as, bs, tol, roots + 1);
  }
  const double D = bs * bs - 4 * as * cs;
  if (D > tol) {
    // Giving the square root the sign of bs adds two magnitudes, so nothing cancels and q is not
    // zero. For x^2 - 5x + 6, as = 0.25, bs = -1.25, cs = 1.5 and D = 0.0625 give q = 0.75 and the
    // roots 3 and 2, in that order.
    const double q = -0.5 * (bs + std::copysign(std::sqrt(D), bs));
    roots[0] = q / as;
    roots[1] = cs / q;
    return 2;
  }
  roots[0] = -0.5 * b / a;
  roots[1] = b * b - 4 * a * c;
  return D < -tol ? 0 : 1;
}

int RootFinders::CubicRealRoots(double a, double b, double c, double d, double tol, double* roots) {
  double local[3];
  if (!roots) roots = local;  // a caller that wants only the count
  const double s = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
  if (s == 0 || std::isnan(s)) return 0;
  if (std::fabs(a / s) <= tol) return QuadraticRealRoots(b, c, d, tol, roots);
  if (std::fabs(d / s) <= tol) {
    roots[0] = 0;
    return 1 + QuadraticRealRoots(a, b, c, tol, roots + 1);
  }
  const double b1 = b / a, c1 = c / a, d1 = d / a;
  auto one = [roots](double r) {
    roots[0] = r;
    return 1;
  };
  // With a huge monic coefficient the powers below could overflow, so these exits estimate one
  // root from the dominating terms alone: x^3 + b1 x^2 gives -b1, and x^3 + d1 gives a cube root.
  if (std::fabs(b1) > BIG) return one(-b1);
  if (std::fabs(c1) > BIG) return one(c1 <= 0 ? -std::sqrt(-c1) : -d1 / c1);
  if (std::fabs(d1) > BIG) return one(-IthRoot(d1, 3));
  const double q = b1 / 3;
  if (q * q > BIG) return one(-b1);
  if (std::fabs((2 * q * q - c1) * q + d1) > BIG) return one(-b1);
  const double w = 2 * (c1 / 3 - q * q);
  if (std::fabs(w) > BIG || w * w > BIG) {
    if (b1 == 0) return one(c1 <= 0 ? -std::sqrt(-c1) : -d1 / c1);
    return one(-c1 / b1);
  }

  // Substituting x = t - b1 / 3 leaves t^3 - 3Qt + 2R = 0, which has three real roots, counted
  // with multiplicity, when R^2 <= Q^3.
  const double Q = (b1 * b1 - 3 * c1) / 9;
  const double R = (2 * b1 * b1 * b1 - 9 * b1 * c1 + 27 * d1) / 54;
  const double Q3 = Q * Q * Q;
  if (R * R - Q3 <= 0) {
    // Q = R = 0 is a triple root; dividing R by the root of Q^3 would be 0 / 0 there.
    if (!(Q3 > 0)) return one(-b1 / 3);
    // Rounding can push the ratio just past +-1, where the arccosine is NaN.
    const double ratio = std::clamp(R / std::sqrt(Q3), -1.0, 1.0);
    // The three angles do not give the roots in order, hence the sort. For x^3 - 6x^2 + 11x - 6, Q
    // = 1/3 and R = 0, so theta is Pi / 2 and k = 0, 1, 2 give 1, 3 and 2.
    const double theta = std::acos(ratio);
    const double twoPi = NumericConstants::Pi + NumericConstants::Pi;
    const double m = -2 * std::sqrt(Q);
    double r[3];
    for (int k = 0; k < 3; ++k) r[k] = m * std::cos((theta + twoPi * k) / 3) - b1 / 3;
    std::sort(r, r + 3);
    int count = 3;
    // Merging the upper pair first lets three roots within tol of each other collapse into one. If
    // only the lower pair merges, r[2] has to move down.
    if (r[2] - r[1] <= tol) {
      r[1] = 0.5 * (r[1] + r[2]);
      count = 2;
    }
    if (r[1] - r[0] <= tol) {
      r[0] = 0.5 * (r[0] + r[1]);
      if (count == 3) r[1] = r[2];
      --count;
    }
    for (int k = 0; k < count; ++k) roots[k] = r[k];
    return count;
  }
  // |R| and the square root are added, so A is positive and Q / A is defined; the sign of R is
  // applied afterwards. For x^3 - 8, Q = 0 and R = -4 give A = 2 and the root 2.
  const double A = std::pow(std::fabs(R) + std::sqrt(R * R - Q3), 1.0 / 3.0);
  return one(-std::copysign(A + Q / A, R) - b1 / 3);
}

double RootFinders::IthRoot(double x, unsigned int i) {
  if (x == 0) return x;
  if (i % 2 == 0 && x < 0) return NumericConstants::TheNaN;
  const double r = std::exp(std::log(std::fabs(x)) / i);
  return x < 0 ? -r : r;
}

double RootFinders::FindRealRoot(double x1, double x2, double y, Function f, double tol, ULONG maxIterations,
                                 void* context) {
  double a = x1, b = x2;
  double fa = f(a, context) - y;
  double fb = f(b, context) - y;
  if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) return NumericConstants::TheNaN;
  // b is the best estimate, c the end of the bracket across the root and a the previous b; d is
  // the last step and e the one before it. Starting with c = b makes the first pass move c to the
  // other end, unless b is already a root.
  double c = b, fc = fb, d = 0, e = 0;
  for (ULONG iteration = 1; iteration <= maxIterations; ++iteration) {
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2 * c_Fudge * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2 * xm * s;
        q = 1 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2 * xm * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      // The interpolated step is taken only if it covers less than about three quarters of the way
      // to c and less than half the step before last; otherwise the bracket is bisected.
      if (2 * p < std::min(3 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b, context) - y;
  }
  return b;
}

double RootFinders::FindRealRoot(double x1, double x2, double y, FunctionWithDerivative f, double tol,
                                 ULONG maxIterations, double* start, void* context, double* residual) {
  const double fl = f(x1, context, nullptr) - y;
  const double fh = f(x2, context, nullptr) - y;
  // Covers an end that already solves the equation as well as an interval without a sign change;
  // the better end is returned either way, and only the residual tells the two apart.
  if (std::fabs(fl) <= tol || std::fabs(fh) <= tol || fl * fh > 0) {
    const bool high = std::fabs(fh) <= std::fabs(fl);
    if (residual) *residual = std::fabs(high ? fh : fl);
    return high ? x2 : x1;
  }
  double xl = x1, xh = x2;
  // From here f - y is negative at xl and positive at xh, so xl may be the larger x; the halving
  // below works in either direction.
  if (fl >= 0) std::swap(xl, xh);
  double x = start ? *start : 0.5 * (x1 + x2);
  double dxOld = std::fabs(x2 - x1);
  double dx = dxOld;
  double df = 0;
  double fx = f(x, context, &df) - y;
  for (ULONG iteration = 0; std::fabs(fx) >= tol && iteration < maxIterations; ++iteration) {
    // True when the Newton step would land outside the bracket, tested without dividing by df. A
    // zero df makes both factors -fx, so the product is not negative and the halving branch avoids
    // the division.
    const bool leaves = ((x - xh) * df - fx) * ((x - xl) * df - fx) >= 0;
    if (leaves || std::fabs(2 * fx) > std::fabs(dxOld * df)) {
      dxOld = dx;
      dx = 0.5 * (xh - xl);
      x = xl + dx;
    } else {
      dxOld = dx;
      dx = fx / df;
      x -= dx;
    }
    fx = f(x, context, &df) - y;
    if (fx < 0)
      xl = x;
    else
      xh = x;
  }
  if (residual) *residual = std::fabs(fx);
  return x;
}

double Integrators::TrapezoidalRule(double a, double b, Function f, void* context, bool first, double& sum,
                                    ULONG& count) {
  if (first) {
    count = 1;
    sum = 0.5 * (b - a) * (f(a, context) + f(b, context));
    return sum;
  }
  // Only the new midpoints are evaluated, because sum already holds the coarser grid; sum and
  // count must be passed back unchanged from the previous call. For x^2 over [0, 2] the stages
  // give 4, 3 and 2.75.
  const double h = (b - a) / count;
  double x = a + 0.5 * h;
  double acc = 0;
  for (ULONG j = 0; j < count; ++j, x += h) acc += f(x, context);
  sum = 0.5 * (sum + (b - a) * acc / count);
  count *= 2;
  return sum;
}

int Integrators::PolynomialInterpolation(ULONG n, const WKSPoint* points, double x, double* y, double* dy) {
  double localY = 0, localDy = 0;
  double& value = y ? *y : localY;
  double& error = dy ? *dy : localDy;
  error = 0;
  // The tableaux have room for ten points.
  if (n == 0 || n > c_MaxOrder || !points) {
    value = NumericConstants::TheNaN;
    return 2;
  }
  double c[c_MaxOrder + 1], d[c_MaxOrder + 1];
  ULONG ns = 1;
  double dif = std::fabs(x - points[1].X);
  for (ULONG i = 1; i <= n; ++i) {
    const double dift = std::fabs(x - points[i].X);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = d[i] = points[i].Y;
  }
  // Starts from the sample nearest to x. Each pass then picks the correction that keeps the path
  // centred, and the last one serves as the error estimate.
  value = points[ns--].Y;
  for (ULONG m = 1; m < n; ++m) {
    for (ULONG i = 1; i <= n - m; ++i) {
      const double ho = points[i].X - x;
      const double hp = points[i + m].X - x;
      const double w = c[i + 1] - d[i];
      double den = ho - hp;
      if (den == 0) return 2;
      den = w / den;
      d[i] = hp * den;
      c[i] = ho * den;
    }
    error = 2 * ns < n - m ? c[ns + 1] : d[ns--];
    value += error;
  }
  return 0;
}

double Integrators::IntegrateByRomberg(double a, double b, ULONG order, ULONG maxSteps, Function f, double eps,
                                       void* context, RombergResultCodes* code) {
  RombergResultCodes localCode;
  RombergResultCodes& result = code ? *code : localCode;
  result = RombergConverged;
  // The stage table and Neville's tableaux are fixed arrays: larger requests are clamped
  // instead of writing past them.
  order = std::clamp<ULONG>(order, 1, c_MaxOrder);
  maxSteps = std::min<ULONG>(maxSteps, c_MaxSteps);

  WKSPoint stages[c_MaxSteps + 2];  // 1-based: stage j at j + 1
  double sum = 0, h = 1;
  ULONG count = 0;
  double last = NumericConstants::TheNaN;
  double estimate = NumericConstants::TheNaN;
  bool extrapolated = false;
  for (ULONG j = 0; j < maxSteps; ++j) {
    last = TrapezoidalRule(a, b, f, context, j == 0, sum, count);
    stages[j + 1] = {h, last};
    if (j + 1 >= order) {
      double error = 0;
      // Passes the latest stages, as many as order; the pointer is one before the first of them
      // because index 0 is not read. With order 5 at j = 4 the points are stages[1] to stages[5].
      const int r = PolynomialInterpolation(order, &stages[j + 1 - order], 0.0, &estimate, &error);
      extrapolated = true;
      if (r != 0) {
        result = RombergEqualAbscissas;
        return estimate;
      }
      if (std::fabs(error) <= eps * std::fabs(estimate)) return estimate;
    }
    // Halving the interval quarters the squared width, the variable in which the trapezoidal error
    // of a smooth f expands; extrapolating to 0 removes its leading terms.
    h *= 0.25;
  }
  result = RombergStepLimit;
  // Fewer stages than order leave the last trapezoidal sum, and zero stages leave NaN.
  return extrapolated ? estimate : last;
}

double Optimizers::FindNextX(const WKSPoint* points, double tol, LONG mode) {
  const WKSPoint& p0 = points[0];
  const WKSPoint& p1 = points[1];
  const WKSPoint& p2 = points[2];
  const double d1 = WKS::Distance(p0, p1);
  const double d2 = WKS::Distance(p1, p2);
  const double total = d1 + d2;
  const double F0 = p0.Y - p1.Y;
  const double F2 = p2.Y - p1.Y;
  if (mode & 1) {
    if (tol >= d1 || tol >= total) return 1;
    if (F0 < tol && F2 < tol) return 1;
    if (F0 < tol) return 0.5;
    if (F2 < tol) return 1.5;
    // The extreme of the parabola through (0, F0), (d1, 0), (total, F2).
    const double den = -d1 * F2 - d2 * F0;
    if (den != 0) {
      // s is the distance from p0, converted to a position on return. With d1 = d2 = 1, F0 = 1 and
      // F2 = 3, den is -4 and s is 0.75.
      const double s = -0.5 * (d2 * d2 * F0 - d1 * d1 * F2) / den + d1;
      if (0 < s && s < total) return s > d1 ? 1 + (s - d1) / d2 : s / d1;
    }
  }
  // Golden section in the longer part, 0.382 of its length away from p1.
  return d1 > total / 2 ? 0.618034 : 1.381966;
}

}  // namespace KOVA
