// Stateless numeric routines for the curve mathematics where no closed form is at hand: real
// roots of low-degree polynomials and bracketing root finders, Romberg integration, and the
// probe position of a one-dimensional extreme search. Callbacks are plain functions with an
// opaque context; nothing allocates; failures show in the results (NaN, counts, codes).
#pragma once

#include "kernel/WKSOps.h"
#include "vexa/platform/windows.h"

namespace KOVA {

class RootFinders {
 public:
  using Function = double (*)(double x, void* context);
  // Stores f'(x) through derivative when it is not null.
  using FunctionWithDerivative = double (*)(double x, void* context, double* derivative);

  // Guards the cubic solver against overflow: about 1.4 * 2^511, whose square stays finite.
  static const double BIG;
  static constexpr double c_Fudge = 1e-10;

  // a x + b = 0: 1 with the root, 0 without one, -1 when every x solves it (root NaN).
  static int MonicRealRoots(double a, double b, double tol, double* root);
  // a x^2 + b x + c = 0; room for two roots (null: the count only). Count 0 to 2; with count
  // 0 or 1 from the discriminant test, roots[1] holds the discriminant.
  static int QuadraticRealRoots(double a, double b, double c, double tol, double* roots);
  // a x^3 + b x^2 + c x + d = 0; room for three roots, ascending when there are three.
  static int CubicRealRoots(double a, double b, double c, double d, double tol, double* roots);
  // The real i-th root; NaN for an even root of a negative number.
  static double IthRoot(double x, unsigned int i);
  // f(x) = y in [x1, x2] by inverse quadratic interpolation safeguarded by bisection; NaN when
  // the interval does not bracket a root.
  static double FindRealRoot(double x1, double x2, double y, Function f, double tol, ULONG maxIterations,
                             void* context);
  // f(x) = y by Newton steps safeguarded by bisection; tol bounds the residual |f(x) - y|.
  static double FindRealRoot(double x1, double x2, double y, FunctionWithDerivative f, double tol,
                             ULONG maxIterations, double* start, void* context, double* residual);
};

class Integrators {
 public:
  enum RombergResultCodes { RombergConverged = 0, RombergStepLimit = 1, RombergEqualAbscissas = 2 };
  using Function = RootFinders::Function;

  static constexpr ULONG c_MaxOrder = 10;
  static constexpr ULONG c_MaxSteps = 20;

  // One refinement stage of the extended trapezoidal rule; returns the new sum.
  static double TrapezoidalRule(double a, double b, Function f, void* context, bool first, double& sum,
                                ULONG& count);
  // Neville's algorithm through points[1 .. n] (index 0 is not read; n at most 10): 0, or 2
  // when two abscissas are equal (y then holds the partial sum) or n is out of range.
  static int PolynomialInterpolation(ULONG n, const WKSPoint* points, double x, double* y, double* dy);
  // Romberg integration of f over [a, b]; order is clamped to 1 .. 10 and maxSteps to 20.
  static double IntegrateByRomberg(double a, double b, ULONG order, ULONG maxSteps, Function f, double eps,
                                   void* context, RombergResultCodes* code);
};

class Optimizers {
 public:
  // The next position to probe along p0, p1, p2 (0 at p0, 1 at p1, 2 at p2) in a search for
  // the extreme Y, p1 being the best so far; 1 means converged.
  static double FindNextX(const WKSPoint* points, double tol, LONG mode);
};

}  // namespace KOVA
