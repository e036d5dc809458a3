#include "ladex/PolynomRootFinder.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

namespace Ladex {

namespace {

constexpr double c_Epsilon = DBL_EPSILON;
// A leading coefficient this far below the largest one moves no root below about 2^960: it is
// dropped, so that every bracket and every evaluation stays within the range of doubles.
constexpr int c_NegligibleExponent = -960;
// Roots whose magnitudes lie this many binary orders apart are found from separate parts of
// the polynomial: no one scaling holds both without losing the smallest coefficients.
constexpr double c_SplitOrders = 256;
// Plain bisection from 2^962 down to the smallest subnormal takes about 2100 halvings; Newton
// steps only shorten that.
constexpr int c_MaxIterations = 2200;
constexpr int c_PolishSteps = 3;

// Coefficients highest first, with their error bounds; degree at most 3.
struct Poly {
  int degree = 0;
  double c[4] = {};
  double e[4] = {};
};

struct Evaluation {
  double value = 0;
  double slope = 0;
  double curvature = 0;
  double bound = 0;  // on |value|: the coefficients' errors and the rounding of the evaluation
};

// Horner's rule with its running error bound: the rounding of a degree-n evaluation lies
// within 2n eps of the sum of |c_k||x|^k; twice that leaves room for the derivatives' share.
Evaluation Evaluate(const Poly& p, double x) {
  Evaluation r;
  const double ax = std::fabs(x);
  double magnitude = std::fabs(p.c[0]);
  double error = p.e[0];
  double v = p.c[0], d = 0, dd = 0;
  for (int k = 1; k <= p.degree; ++k) {
    dd = dd * x + d;
    d = d * x + v;
    v = v * x + p.c[k];
    magnitude = magnitude * ax + std::fabs(p.c[k]);
    error = error * ax + p.e[k];
  }
  r.value = v;
  r.slope = d;
  r.curvature = 2 * dd;
  r.bound = error + 4 * p.degree * c_Epsilon * magnitude;
  return r;
}

// A few Newton steps on the polynomial the root came from, each kept only when it lowers the
// residual: deflation and the quadratic formula lose what this wins back.
double Polish(const Poly& p, double x) {
  Evaluation ev = Evaluate(p, x);
  for (int i = 0; i < c_PolishSteps && ev.value != 0; ++i) {
    const double next = x - ev.value / ev.slope;
    if (!std::isfinite(next) || next == x) break;
    const Evaluation at = Evaluate(p, next);
    if (!(std::fabs(at.value) < std::fabs(ev.value))) break;
    x = next;
    ev = at;
  }
  return x;
}

EValue WithError(const Poly& p, double x) {
  const Evaluation ev = Evaluate(p, x);
  const double residual = std::fabs(ev.value) + ev.bound;
  // A simple root moves by residual / slope; where the slope vanishes (a double root) by the
  // square root of residual / half the curvature. The smaller estimate stands.
  double error = HUGE_VAL;
  if (ev.slope != 0) error = std::fmin(error, residual / std::fabs(ev.slope));
  if (ev.curvature != 0) error = std::fmin(error, std::sqrt(2 * residual / std::fabs(ev.curvature)));
  if (std::isnan(error)) error = HUGE_VAL;
  return EValue{x, error};
}

// Roots of a x^2 + b x + c (a not negligible), checked and polished against the polynomial
// `owner` they belong to: the quadratic itself, or the cubic it was deflated from.
int SolveQuadratic(double a, double b, double c, const Poly& owner, double* x) {
  const double discriminant = std::fma(b, b, -4 * a * c);
  if (discriminant >= 0) {
    // The root of larger magnitude from the formula without cancellation, the other from the
    // product of the roots.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    if (q == 0) {
      x[0] = x[1] = 0;  // b = c = 0
      return 2;
    }
    x[0] = Polish(owner, q / a);
    x[1] = Polish(owner, c / q);
    return 2;
  }
  // A pair that rounding made complex is a real double root when the polynomial vanishes at
  // its real part within its error.
  const double middle = -b / (2 * a);
  const Evaluation ev = Evaluate(owner, middle);
  if (!(std::fabs(ev.value) <= ev.bound)) return 0;
  x[0] = x[1] = middle;
  return 2;
}

// One real root of the cubic p by Newton steps kept inside a bracket, bisecting where a step
// would leave it or would not halve the bracket's progress.
double OneCubicRoot(const Poly& p) {
  const double a = p.c[0];
  // Fujiwara's bound: every root lies within it; slightly widened so the ends are no roots.
  const double bound = 2.125 * std::fmax(std::fmax(std::fabs(p.c[1] / a), std::sqrt(std::fabs(p.c[2] / a))),
                                         std::cbrt(std::fabs(p.c[3] / (2 * a)))) +
                       DBL_MIN;
  // s p(x) runs from negative at -bound to positive at +bound.
  const double s = a > 0 ? 1.0 : -1.0;
  double lo = -bound, hi = bound;
  // Start at the inflection point: from there the cubic bends one way on each side.
  double x = std::fmin(std::fmax(-p.c[1] / (3 * a), lo), hi);
  double stepBeforeLast = hi - lo, lastStep = stepBeforeLast;
  for (int i = 0; i < c_MaxIterations; ++i) {
    const Evaluation ev = Evaluate(p, x);
    const double g = s * ev.value;
    if (g == 0) return x;
    if (g < 0)
      lo = x;
    else
      hi = x;
    if (hi - lo <= 2 * c_Epsilon * std::fmax(std::fabs(lo), std::fabs(hi)) || hi - lo < DBL_MIN) break;
    double next = x - ev.value / ev.slope;
    const bool newtonInside = std::isfinite(next) && next > lo && next < hi;
    if (!newtonInside || 2 * std::fabs(next - x) > std::fabs(stepBeforeLast)) next = lo + (hi - lo) / 2;
    if (next == x) break;
    stepBeforeLast = lastStep;
    lastStep = next - x;
    x = next;
  }
  return x;
}

// Loads the coefficients highest first and scales them, answering the number of roots at 0
// (trailing zero coefficients) and, through xExponent, the power of two the roots come out in.
// Leading coefficients within their bound are dropped; so is one that stays below 2^-960 after
// scaling, which moves no root the scaled range can hold. False for a non-finite input.
bool Load(const EValue* coefficients, int count, Poly& p, int& zeroRoots, int& xExponent) {
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(coefficients[k].value) || !std::isfinite(coefficients[k].error)) return false;
  int first = 0, last = count - 1;
  while (first <= last && !(std::fabs(coefficients[first].value) > std::fabs(coefficients[first].error))) ++first;
  zeroRoots = 0;
  while (last > first && coefficients[last].value == 0) {
    --last;
    ++zeroRoots;
  }
  xExponent = 0;
  p.degree = 0;
  if (first >= last) return true;  // a constant, or nothing left
  const int degree = last - first;
  // x = 2^k y with k balancing the first and last coefficients, so that the roots come out near
  // 1 and products of coefficients neither overflow nor underflow.
  const int k = static_cast<int>(
      std::lround(double(std::ilogb(coefficients[last].value) - std::ilogb(coefficients[first].value)) / degree));
  int largest = INT_MIN;  // the first coefficient is not 0, so this is set
  for (int i = 0; i <= degree; ++i)
    if (coefficients[first + i].value != 0)
      largest = std::max(largest, std::ilogb(coefficients[first + i].value) + (degree - i) * k);
  int skip = 0;
  for (int i = 0; i <= degree; ++i) {
    const int shift = (degree - i) * k - largest;
    p.c[i] = std::ldexp(coefficients[first + i].value, shift);
    p.e[i] = std::ldexp(std::fabs(coefficients[first + i].error), shift);
  }
  while (skip < degree && (p.c[skip] == 0 || std::ilogb(p.c[skip]) < c_NegligibleExponent)) ++skip;
  p.degree = degree - skip;
  for (int i = 0; i <= p.degree; ++i) {
    p.c[i] = p.c[i + skip];
    p.e[i] = p.e[i + skip];
  }
  xExponent = k;
  return true;
}

// The binary exponent of v, far below every double's for 0.
int Exponent(double v) { return v == 0 ? -4 * DBL_MAX_EXP : std::ilogb(v); }

// The quadratic left by dividing the cubic by (x - r), from the leading end or from the
// constant end; the one whose roots fit the cubic better is kept (dividing from the leading
// end is stable for a small root, from the constant end for a large one). Each quotient is
// worked out on the cubic times the power of two that brings its largest coefficient near 1:
// with roots far apart the quotient's coefficients can lie far from the cubic's, and would
// underflow or overflow unscaled. A power of two changes no bit in the normal range.
int DeflatedRoots(const Poly& p, double r, double* x) {
  const int er = Exponent(r);
  const int e1 = std::max(Exponent(p.c[1]), Exponent(p.c[0]) + er);
  const int lead = -std::max({Exponent(p.c[0]), e1, std::max(Exponent(p.c[2]), e1 + er)});
  const double a = std::ldexp(p.c[0], lead);
  const double q1 = std::ldexp(p.c[1], lead) + a * r;
  const double q2 = std::ldexp(p.c[2], lead) + q1 * r;
  int n = SolveQuadratic(a, q1, q2, p, x);
  if (r == 0) return n;
  const int e2 = Exponent(p.c[3]) - er;
  const int back = -std::max({Exponent(p.c[0]), e2, std::max(e2, Exponent(p.c[2])) - er});
  const double b2 = -std::ldexp(p.c[3], back) / r;
  const double b1 = (b2 - std::ldexp(p.c[2], back)) / r;
  double y[2];
  int m = SolveQuadratic(std::ldexp(p.c[0], back), b1, b2, p, y);
  auto worst = [&](const double* roots, int count) {
    double w = 0;
    for (int i = 0; i < count; ++i) w = std::fmax(w, std::fabs(Evaluate(p, roots[i]).value));
    return std::isnan(w) ? HUGE_VAL : w;
  };
  // A quotient's coefficients carry the rounding of the division: a pair that is no pair of the
  // cubic's roots (the cubic far from 0 there) goes, whichever end it came from.
  auto fit = [&](const double* roots, int count) {
    for (int i = 0; i < count; ++i) {
      const Evaluation ev = Evaluate(p, roots[i]);
      if (!(std::fabs(ev.value) <= ev.bound)) return false;
    }
    return true;
  };
  if (!fit(x, n)) n = 0;
  if (!fit(y, m)) m = 0;
  if (m > n || (m == n && worst(y, m) < worst(x, n))) {
    for (int i = 0; i < m; ++i) x[i] = y[i];
    n = m;
  }
  return n;
}

int SolveScaled(const EValue* coefficients, int count, EValue* roots);

// The index of the coefficient that divides the roots into a group of large and a group of small
// magnitudes at least c_SplitOrders binary orders apart, or 0 when they are not so far apart. The
// magnitudes come from the upper hull of the points (i, log2 |c_i|): between hull neighbours i < j
// lie j - i roots of magnitude about 2^((log2 |c_j| - log2 |c_i|) / (j - i)).
int SplitIndex(const EValue* coefficients, int count) {
  int hull[4];
  double level[4];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (coefficients[i].value == 0) continue;
    const double e = std::log2(std::fabs(coefficients[i].value));
    // The middle point goes when it lies on or below the line from its left neighbour to i.
    while (n >= 2 && (level[n - 1] - level[n - 2]) * (i - hull[n - 1]) <= (e - level[n - 1]) * (hull[n - 1] - hull[n - 2]))
      --n;
    hull[n] = i;
    level[n++] = e;
  }
  int split = 0;
  double widest = c_SplitOrders;
  for (int k = 1; k + 1 < n; ++k) {
    const double before = (level[k] - level[k - 1]) / (hull[k] - hull[k - 1]);
    const double after = (level[k + 1] - level[k]) / (hull[k + 1] - hull[k]);
    if (before - after >= widest) {
      widest = before - after;
      split = hull[k];
    }
  }
  return split;
}

// Large roots come from the leading part up to the dividing coefficient, small ones from the
// part from it on; what each part leaves out moves its roots by about 2^-c_SplitOrders.
int Solve(const EValue* coefficients, int count, EValue* roots) {
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(coefficients[k].value) || !std::isfinite(coefficients[k].error)) return 0;
  const int split = SplitIndex(coefficients, count);
  if (split == 0) return SolveScaled(coefficients, count, roots);
  EValue large[3], small[3];
  const int m = Solve(coefficients, split + 1, large);
  const int n = Solve(coefficients + split, count - split, small);
  int kept = 0;
  for (int i = 0; i < m; ++i) roots[kept++] = large[i];
  for (int i = 0; i < n; ++i) roots[kept++] = small[i];
  for (int i = 1; i < kept; ++i)
    for (int j = i; j > 0 && roots[j].value < roots[j - 1].value; --j) std::swap(roots[j], roots[j - 1]);
  return kept;
}

int SolveScaled(const EValue* coefficients, int count, EValue* roots) {
  Poly p;
  int zeroRoots = 0, xExponent = 0;
  if (!Load(coefficients, count, p, zeroRoots, xExponent)) return 0;
  double x[3];
  int n = 0;
  switch (p.degree) {
    case 1:
      x[0] = -p.c[1] / p.c[0];
      n = 1;
      break;
    case 2:
      n = SolveQuadratic(p.c[0], p.c[1], p.c[2], p, x);
      break;
    case 3: {
      const double r = OneCubicRoot(p);
      n = DeflatedRoots(p, r, x);
      x[n++] = r;
      break;
    }
    default:
      break;
  }
  // A root is kept only when it is finite also in the caller's scale.
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) continue;
    EValue root = WithError(p, x[i]);
    root.value = std::ldexp(root.value, xExponent);
    root.error = std::ldexp(root.error, xExponent);
    if (std::isfinite(root.value)) roots[kept++] = root;
  }
  for (int i = 0; i < zeroRoots; ++i) roots[kept++] = EValue{0, 0};
  for (int i = 1; i < kept; ++i)
    for (int j = i; j > 0 && roots[j].value < roots[j - 1].value; --j) std::swap(roots[j], roots[j - 1]);
  return kept;
}

}  // namespace

int TPolynomRootFinder::CubicRealRoots(const EValue& a, const EValue& b, const EValue& c, const EValue& d,
                                       EValue* roots) {
  const EValue coefficients[4] = {a, b, c, d};
  return Solve(coefficients, 4, roots);
}

int TPolynomRootFinder::QuadraticRealRoots(const EValue& a, const EValue& b, const EValue& c, EValue* roots) {
  const EValue coefficients[3] = {a, b, c};
  return Solve(coefficients, 3, roots);
}

}  // namespace Ladex
