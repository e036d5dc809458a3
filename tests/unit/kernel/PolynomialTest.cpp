// Root finders, integrators and the extreme-search probe, against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/Polynomial.h"

using KOVA::NumericConstants;

using KOVA::Integrators;
using KOVA::Optimizers;
using KOVA::RootFinders;

namespace {

// Feeds small polynomials and elementary functions with known answers to the solvers, the
// integrators and FindNextX, and compares return codes and output places as well as values. The
// polynomial solvers take coefficients, highest power first, and write roots into a caller's
// array; the iterative solvers and the integrators take a function pointer and a void* context
// that reaches the function. Counted travels through that context, so solver tests can bound the
// number of evaluations. Outputs are often preset to impossible values, which shows that a call
// really wrote its answer.
constexpr double kPi = NumericConstants::Pi;

TEST(RootFindersTest, LinearEquation) {
  double root = 0;
  // The return value is the number of roots: 2x - 3 = 0 gives one, 3 / 2 = 1.5. With both
  // coefficients zero any x solves the equation, reported as -1, while 0x + 1 = 0 has none,
  // reported as 0; the root is NaN in both cases.
  EXPECT_EQ(RootFinders::MonicRealRoots(2, -3, 1e-12, &root), 1);
  EXPECT_EQ(root, 1.5);
  EXPECT_EQ(RootFinders::MonicRealRoots(0, 0, 1e-12, &root), -1);
  EXPECT_TRUE(std::isnan(root));
  EXPECT_EQ(RootFinders::MonicRealRoots(0, 1, 1e-12, &root), 0);
  EXPECT_TRUE(std::isnan(root));
  EXPECT_EQ(RootFinders::MonicRealRoots(0, 1, 1e-12, nullptr), 0);
}

struct QuadraticCase {
  const char* name;
  double a, b, c, tol;
  int count;
  // Both places are compared whatever count says, because the second carries information without a
  // second root: for x^2 + 1 it holds 0 - 4 * 1 * 1 = -4.
  double roots[2];  // NaN: not compared
};

TEST(RootFindersTest, QuadraticRoots) {
  const double nan = NumericConstants::TheNaN;
  // The order of roots is checked too: x^2 - 3x + 2 gives 2 before 1, but without a constant term
  // the zero comes first. In the scaled rows an absolute test against tol would drop the slope
  // 1e-14, and squaring 3e200 would overflow a double, so the coefficients have to be judged
  // relative to one another.
  const QuadraticCase cases[] = {
      {"two roots, cancellation-free order", 1, -3, 2, 1e-12, 2, {2, 1}},
      {"double root", 1, 2, 1, 1e-12, 1, {-1, 0}},
      {"complex pair: the discriminant in place 1", 1, 0, 1, 1e-12, 0, {0, -4}},
      {"all zero", 0, 0, 0, 1e-12, 0, {nan, nan}},
      {"linear", 0, 2, -4, 1e-12, 1, {2, nan}},
      {"no constant term", 1, -5, 0, 1e-12, 2, {0, 5}},
      {"constant only", 0, 0, 3, 1e-12, 0, {nan, nan}},
      // Multiples of a polynomial have its roots, however small or large the factor.
      {"tiny coefficients", 1e-8, -3e-8, 2e-8, 1e-12, 2, {2, 1}},
      {"tiny linear", 0, 1e-14, -2e-14, 1e-12, 1, {2, nan}},
      {"tiny, no constant term", 1e-14, -5e-14, 0, 1e-12, 2, {0, 5}},
      {"huge coefficients", 1e200, -3e200, 2e200, 1e-12, 2, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double roots[2] = {-99, -99};
    EXPECT_EQ(RootFinders::QuadraticRealRoots(c.a, c.b, c.c, c.tol, roots), c.count);
    for (int i = 0; i < 2; ++i) {
      // A comparison with NaN never succeeds, so places with no defined content must be skipped
      // here.
      if (std::isnan(c.roots[i])) continue;
      EXPECT_NEAR(roots[i], c.roots[i], 1e-12 * std::max(1.0, std::fabs(c.roots[i])));
    }
  }
}

struct CubicCase {
  const char* name;
  double a, b, c, d, tol;
  int count;
  double roots[3];
};

TEST(RootFindersTest, CubicRoots) {
  // The merging rows have the roots 1, 2, 2.0001 and 1, 1.0001, 2. A pair closer than 1e-3 comes
  // back as its mean, 2.00005 or 1.00005, which the 1e-7 comparison below tells apart from either
  // member. Three distinct roots come in ascending order, except when x is factored out first:
  // then 0 leads and the rest keep the quadratic's order.
  const CubicCase cases[] = {
      {"three roots ascending", 1, -6, 11, -6, 1e-9, 3, {1, 2, 3}},
      {"scaled", -2, 12, -22, 12, 1e-9, 3, {1, 2, 3}},
      {"two larger roots within tolerance merge", 1, -5.0001, 8.0003, -4.0002, 1e-3, 2, {1, 2.00005}},
      {"two smaller roots within tolerance merge", 1, -4.0001, 5.0003, -2.0002, 1e-3, 2, {1.00005, 2}},
      {"double root exactly", 1, -6, 9, -4, 1e-9, 2, {1, 4}},
      {"triple root: Q = R = 0", 1, -6, 12, -8, 1e-9, 1, {2}},
      {"one real root", 1, -1, 1, -1, 1e-9, 1, {1}},
      {"no constant term: 0, then the quadratic's order", 1, -3, 2, 0, 1e-9, 3, {0, 2, 1}},
      {"leading zero: quadratic", 0, 1, -3, 2, 1e-9, 2, {2, 1}},
      {"huge coefficients", 1e150, -6e150, 11e150, -6e150, 1e-9, 3, {1, 2, 3}},
      {"negligible leading coefficient: the quadratic", 1e-12, 1, -3, 2, 1e-9, 2, {2, 1}},
      {"overflow guard", 1, 1e200, 1, 1, 0, 1, {-1e200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double roots[3] = {-99, -99, -99};
    // A wrong count ends the test here, before the loop compares places that may still hold -99.
    ASSERT_EQ(RootFinders::CubicRealRoots(c.a, c.b, c.c, c.d, c.tol, roots), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-7 * std::max(1.0, std::fabs(c.roots[i])));
  }
  // Without room for roots only the count comes back, in every branch.
  EXPECT_EQ(RootFinders::CubicRealRoots(0, 0, 0, 0, 1e-9, nullptr), 0);
  EXPECT_EQ(RootFinders::CubicRealRoots(1, -6, 11, -6, 1e-9, nullptr), 3);
  EXPECT_EQ(RootFinders::CubicRealRoots(1, -3, 2, 0, 1e-9, nullptr), 3);
  EXPECT_EQ(RootFinders::QuadraticRealRoots(0, 2, -4, 1e-12, nullptr), 1);
  EXPECT_EQ(RootFinders::QuadraticRealRoots(1, 2, 1, 1e-12, nullptr), 1);
}

// Double roots put the arccosine argument at +-1; whatever rounding does there, the roots
// come out finite and solve the polynomial.
TEST(RootFindersTest, CubicDoubleRootsStayFinite) {
  for (double r = -5; r <= 5; r += 0.37)
    for (double s : {-3.1, 0.7, 2.9}) {
      // These are the coefficients of (x - r)^2 (x - s). For r = -5 and s = 0.7 they are b = 9.3,
      // c = 18 and d = -17.5.
      const double b = -(2 * r + s), c = r * r + 2 * r * s, d = -r * r * s;
      double roots[3] = {};
      const int n = RootFinders::CubicRealRoots(1, b, c, d, 1e-6, roots);
      // The count is left open, since rounding decides whether the double root is found beside the
      // single one.
      ASSERT_GE(n, 1);
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(roots[i])) << r << " " << s;
        const double x = roots[i];
        // Horner's form gives the residual at x. The allowance grows with the constant term: for d
        // = -17.5 it is 1.85e-5.
        EXPECT_NEAR(((x + b) * x + c) * x + d, 0, 1e-6 * (1 + std::fabs(d))) << r << " " << s;
      }
    }
}

TEST(RootFindersTest, IthRoot) {
  // std::pow gives NaN for a negative base with a fractional exponent, so an odd index needs the
  // sign handled apart from the magnitude. An even root of a negative number stays NaN.
  EXPECT_DOUBLE_EQ(RootFinders::IthRoot(-8, 3), -2);
  EXPECT_TRUE(std::isnan(RootFinders::IthRoot(-8, 2)));
  EXPECT_EQ(RootFinders::IthRoot(0, 5), 0);
  EXPECT_DOUBLE_EQ(RootFinders::IthRoot(81, 4), 3);
}

struct Counted {
  int calls = 0;
};
double Square(double x, void* context) {
  ++static_cast<Counted*>(context)->calls;
  return x * x;
}
double CosMinusX(double x, void*) { return std::cos(x) - x; }
// The derivative is optional, so the pointer is tested before it is written.
double SquareWithDerivative(double x, void* context, double* derivative) {
  ++static_cast<Counted*>(context)->calls;
  if (derivative) *derivative = 2 * x;
  return x * x;
}

TEST(RootFindersTest, BracketingRootFinder) {
  Counted n;
  EXPECT_NEAR(RootFinders::FindRealRoot(0, 2, 2, &Square, 1e-12, 100, &n), std::sqrt(2.0), 1e-11);
  // Halving the interval of width 2 down to 1e-12 takes about 41 steps, so fewer than 30
  // evaluations rules out plain bisection.
  EXPECT_LT(n.calls, 30);
  EXPECT_NEAR(RootFinders::FindRealRoot(0, 1, 0, &CosMinusX, 1e-14, 100, nullptr), 0.7390851332151607, 1e-13);
  // On [2, 3] the square runs from 4 to 9 and never takes the value 2. Without a bracket this
  // overload answers NaN, unlike the one with a derivative, which returns an end.
  EXPECT_TRUE(std::isnan(RootFinders::FindRealRoot(2, 3, 2, &Square, 1e-12, 100, &n)));
  EXPECT_NEAR(RootFinders::FindRealRoot(1, 3, 1, &Square, 1e-12, 100, &n), 1, 1e-12);  // f(x1) = y
  EXPECT_EQ(RootFinders::FindRealRoot(0, 2, 2, &Square, 1e-12, 0, &n), 2);            // no iterations: x2
}

TEST(RootFindersTest, NewtonRootFinder) {
  Counted n;
  double residual = -1;
  EXPECT_NEAR(RootFinders::FindRealRoot(0, 2, 2, &SquareWithDerivative, 1e-13, 50, nullptr, &n, &residual),
              std::sqrt(2.0), 1e-12);
  EXPECT_LT(residual, 1e-13);
  // An end already within tolerance: returned without iterating.
  n.calls = 0;
  EXPECT_EQ(RootFinders::FindRealRoot(1, 3, 1 + 1e-9, &SquareWithDerivative, 1e-6, 50, nullptr, &n, &residual), 1);
  // Two evaluations are one for each end; the counter was reset above because the earlier search
  // shares it.
  EXPECT_EQ(n.calls, 2);
  EXPECT_NEAR(residual, 1e-9, 1e-15);
  // No bracket: the end with the smaller residual.
  EXPECT_EQ(RootFinders::FindRealRoot(2, 3, 1, &SquareWithDerivative, 1e-6, 50, nullptr, &n, &residual), 2);
  // The ends miss the target 1 by 4 - 1 = 3 and 9 - 1 = 8, so 2 is returned with the residual 3.
  EXPECT_EQ(residual, 3);
  // A start point; a zero derivative there falls back to bisection.
  double start = 0;
  EXPECT_NEAR(RootFinders::FindRealRoot(-1, 2, 2, &SquareWithDerivative, 1e-12, 100, &start, &n, nullptr),
              std::sqrt(2.0), 1e-11);
}

double Identity(double x, void*) { return x; }
// Square writes through its context, so the integrator tests, which pass null, need a version that
// ignores it.
double SquareOnly(double x, void*) { return x * x; }
double Sine(double x, void*) { return std::sin(x); }

TEST(IntegratorsTest, TrapezoidalStages) {
  double sum = 0;
  ULONG count = 0;
  // The first call starts the series, and sum and count carry it to the next, so the same
  // variables must be passed on in order. One interval gives 2 * (0 + 4) / 2 = 4; adding x = 1
  // gives 4 / 2 + 1 = 3; adding 0.5 and 1.5 gives 3 / 2 + 0.5 * 2.5 = 2.75.
  EXPECT_EQ(Integrators::TrapezoidalRule(0, 2, &SquareOnly, nullptr, true, sum, count), 4);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Integrators::TrapezoidalRule(0, 2, &SquareOnly, nullptr, false, sum, count), 3);  // h = 1
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Integrators::TrapezoidalRule(0, 2, &SquareOnly, nullptr, false, sum, count), 2.75);  // h = 1/2
  EXPECT_EQ(count, 4u);
}

TEST(IntegratorsTest, PolynomialInterpolation) {
  // Index 0 is not read.
  const WKSPoint pts[] = {{99, 99}, {1, 1}, {2, 4}, {3, 9}};
  double y = 0, dy = -1;
  EXPECT_EQ(Integrators::PolynomialInterpolation(3, pts, 2.5, &y, &dy), 0);
  EXPECT_DOUBLE_EQ(y, 6.25);
  EXPECT_EQ(Integrators::PolynomialInterpolation(1, pts, 7, &y, &dy), 0);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(dy, 0);
  // Two points with the same X make a divided difference divide by zero, which is reported as 2.
  const WKSPoint repeated[] = {{0, 0}, {1, 1}, {1, 2}};
  EXPECT_EQ(Integrators::PolynomialInterpolation(2, repeated, 0, &y, &dy), 2);
  // More points than the tableaux hold is refused, not written past them.
  WKSPoint many[13] = {};
  for (int i = 1; i < 13; ++i) many[i] = {static_cast<double>(i), 1};
  EXPECT_EQ(Integrators::PolynomialInterpolation(12, many, 0.5, &y, &dy), 2);
  EXPECT_EQ(Integrators::PolynomialInterpolation(10, many, 0.5, &y, &dy), 0);
  EXPECT_DOUBLE_EQ(y, 1);
}

TEST(IntegratorsTest, Romberg) {
  // Starting from the opposite code shows that RombergConverged below was written by the call.
  Integrators::RombergResultCodes code = Integrators::RombergStepLimit;
  EXPECT_NEAR(Integrators::IntegrateByRomberg(0, 1, 3, 20, &SquareOnly, 1e-12, nullptr, &code), 1.0 / 3, 1e-14);
  EXPECT_EQ(code, Integrators::RombergConverged);
  EXPECT_NEAR(Integrators::IntegrateByRomberg(0, kPi, 4, 15, &Sine, 1e-12, nullptr, &code), 2, 1e-11);
  EXPECT_EQ(code, Integrators::RombergConverged);
  EXPECT_NEAR(Integrators::IntegrateByRomberg(2, 5, 3, 20, &Identity, 1e-12, nullptr, nullptr), 10.5, 1e-13);
  // Fewer steps than the order: the step limit, with the last trapezoid sum.
  EXPECT_EQ(Integrators::IntegrateByRomberg(0, 2, 3, 2, &SquareOnly, 1e-12, nullptr, &code), 3);
  EXPECT_EQ(code, Integrators::RombergStepLimit);
  // Requests beyond the fixed tables are clamped.
  EXPECT_NEAR(Integrators::IntegrateByRomberg(0, kPi, 50, 90, &Sine, 1e-12, nullptr, &code), 2, 1e-9);
  // An unreachable precision: the step limit with the last estimate.
  EXPECT_NEAR(Integrators::IntegrateByRomberg(0, kPi, 3, 5, &Sine, 0, nullptr, &code), 2, 1e-3);
  EXPECT_EQ(code, Integrators::RombergStepLimit);
}

TEST(OptimizersTest, FindNextX) {
  const WKSPoint even[3] = {{0, 5}, {1, 5}, {2, 5}};
  const WKSPoint longLeft[3] = {{0, 5}, {3, 5}, {4, 5}};
  // The integer part of the answer picks the piece and the fraction the place along it, 1 being
  // the middle point. The step goes 0.381966 into the longer piece, measured from the middle;
  // equal pieces choose the second, and a longer first piece gives 1 - 0.381966.
  EXPECT_EQ(Optimizers::FindNextX(even, 1e-9, 0), 1.381966);
  EXPECT_EQ(Optimizers::FindNextX(longLeft, 1e-9, 0), 0.618034);

  // Parabolic step: p1 the lowest of three, symmetric about it: already at the extreme.
  const WKSPoint symmetric[3] = {{-1, 1}, {0, 0}, {1, 1}};
  EXPECT_DOUBLE_EQ(Optimizers::FindNextX(symmetric, 1e-9, 1), 1);
  // Path coordinates -1, 0, 3 with values 0.8, 0, 3: the parabola 0.45 s^2 - 0.35 s has its
  // extreme at s = 7/18, a ninth of the way along the second piece plus a bit.
  const WKSPoint asymmetric[3] = {{-0.6, 0.8}, {0, 0}, {0, 3}};
  // The offset 7/18 is divided by the second piece's length, 3, to give 7/54. Lengths are
  // distances in the plane, as that piece is vertical and has no extent in X.
  EXPECT_NEAR(Optimizers::FindNextX(asymmetric, 1e-9, 1), 1 + 7.0 / 54, 1e-12);
  // Converged or one-sided.
  EXPECT_EQ(Optimizers::FindNextX(symmetric, 2, 1), 1);
  const WKSPoint peak[3] = {{-1, -1}, {0, 0}, {1, -1}};
  EXPECT_EQ(Optimizers::FindNextX(peak, 1e-9, 1), 1);
  const WKSPoint leftLower[3] = {{-1, -1}, {0, 0}, {1, 1}};
  // With values falling towards one end there is no extreme between, so the probe goes halfway
  // into the lower piece.
  EXPECT_EQ(Optimizers::FindNextX(leftLower, 1e-9, 1), 0.5);
  const WKSPoint rightLower[3] = {{-1, 1}, {0, 0}, {1, -1}};
  EXPECT_EQ(Optimizers::FindNextX(rightLower, 1e-9, 1), 1.5);
}

}  // namespace
