// Real roots of low-degree polynomials whose coefficients carry an error bound. The bound
// decides what the rounding of the coefficients cannot: whether a leading coefficient is
// really there, and whether two close roots are a real pair or a complex one. A pair whose
// polynomial value is zero within the evaluation's error stays real (a tangency's double root
// is not lost to rounding).
#pragma once

namespace Ladex {

// A value and a bound on its absolute error.
struct EValue {
  double value = 0;
  double error = 0;
};

class TPolynomRootFinder {
 public:
  // a x^3 + b x^2 + c x + d = 0. Writes the real roots, ascending and with multiplicity (a
  // double root twice), into roots (room for three) and answers their count. A leading
  // coefficient within its error bound leaves the quadratic (0 or 2 roots), and so on down;
  // a polynomial that is zero within its bounds, or a coefficient or bound that is not
  // finite, answers 0. Each root's error is a bound estimated from the residual.
  static int CubicRealRoots(const EValue& a, const EValue& b, const EValue& c, const EValue& d, EValue* roots);
  // a x^2 + b x + c = 0, by the same rules; room for two roots.
  static int QuadraticRealRoots(const EValue& a, const EValue& b, const EValue& c, EValue* roots);
};

}  // namespace Ladex
