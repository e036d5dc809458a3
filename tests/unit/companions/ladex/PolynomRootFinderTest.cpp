#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "ladex/PolynomRootFinder.h"

namespace {

using Ladex::EValue;
using Ladex::TPolynomRootFinder;

// A coefficient with the error bound of its own rounding, as the curve code passes them.
EValue Rounded(double v) { return EValue{v, std::fabs(v) * DBL_EPSILON}; }

// k (x - r0)(x - r1)(x - r2), each coefficient rounded as it is computed.
struct Cubic {
  EValue a, b, c, d;
};
Cubic FromRoots(double k, double r0, double r1, double r2) {
  return {Rounded(k), Rounded(-k * (r0 + r1 + r2)), Rounded(k * (r0 * r1 + r0 * r2 + r1 * r2)),
          Rounded(-k * r0 * r1 * r2)};
}

std::vector<double> Solve(const Cubic& p) {
  EValue roots[3];
  const int n = TPolynomRootFinder::CubicRealRoots(p.a, p.b, p.c, p.d, roots);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(roots[i].value);
  return out;
}

struct RootCase {
  const char* name;
  Cubic cubic;
  std::vector<double> roots;  // ascending, with multiplicity
  double relative;            // allowed error relative to max(|root|, scale)
  double scale;
};

}  // namespace

TEST(PolynomRootFinder, CubicRootsAgainstExactRoots) {
  const double h = std::ldexp(1.0, -27);  // about 7.5e-9, so the coefficients below stay exact
  const RootCase cases[] = {
      {"three simple", FromRoots(1, -1, 0.5, 3), {-1, 0.5, 3}, 1e-14, 1},
      {"tiny coefficients", FromRoots(1e-150, -1, 0.5, 3), {-1, 0.5, 3}, 1e-14, 1},
      {"huge coefficients", FromRoots(1e150, -1, 0.5, 3), {-1, 0.5, 3}, 1e-14, 1},
      {"negative leading", FromRoots(-2.5, -7, 1, 4), {-7, 1, 4}, 1e-14, 1},
      {"tiny roots", FromRoots(1, 1e-8, 2e-8, 5e-8), {1e-8, 2e-8, 5e-8}, 1e-12, 5e-8},
      {"huge roots", FromRoots(1, -3e90, 1e90, 2e90), {-3e90, 1e90, 2e90}, 1e-13, 3e90},
      // Roots so far apart that the coefficients span about 1e200: the quotient left after the
      // first root keeps every coefficient in range.
      {"roots 1e-200, 1, 1e200", FromRoots(1, 1e-200, 1, 1e200), {1e-200, 1, 1e200}, 1e-14, 0},
      {"tiny pair beside a huge root", FromRoots(1, 1e-100, 2e-100, 1e100), {1e-100, 2e-100, 1e100}, 1e-14, 0},
      {"tiny pair, huge root, negative leading", FromRoots(-3, -2e-120, 5e-121, 7e80), {-2e-120, 5e-121, 7e80},
       1e-14, 0},
      {"roots 1e-150, 1e-140, 1e50", FromRoots(1, 1e-150, 1e-140, 1e50), {1e-150, 1e-140, 1e50}, 1e-14, 0},
      {"roots 1e-8 apart", FromRoots(1, 1, 1 + h, 2), {1, 1 + h, 2}, 1e-7, 1},
      {"dyadic double root", FromRoots(1, 0.25, 0.25, 0.75), {0.25, 0.25, 0.75}, 1e-15, 1},
      {"rounded double root", FromRoots(3, 0.1, 0.1, 0.7), {0.1, 0.1, 0.7}, 1e-7, 1},
      {"double root tiny scale", FromRoots(1e-150, 0.1, 0.7, 0.7), {0.1, 0.7, 0.7}, 1e-7, 1},
      {"double root huge scale", FromRoots(1e150, -0.3, -0.3, 0.2), {-0.3, -0.3, 0.2}, 1e-7, 1},
      {"exact triple root", {Rounded(1), Rounded(-3), Rounded(3), Rounded(-1)}, {1, 1, 1}, 0, 1},
      {"rounded triple root", FromRoots(1, 1.0 / 3, 1.0 / 3, 1.0 / 3), {1.0 / 3, 1.0 / 3, 1.0 / 3}, 1e-4, 1},
      {"zero root", FromRoots(1, 0, 1, 2), {0, 1, 2}, 1e-15, 1},
      // (x - 2)(x^2 + 1): one real root.
      {"one real root", {Rounded(1), Rounded(-2), Rounded(1), Rounded(-2)}, {2}, 1e-15, 1},
      // A leading coefficient beyond its bound keeps its far root.
      {"far root", {EValue{1e-20, 0}, Rounded(1), Rounded(-3), Rounded(2)}, {-1e20, 1, 2}, 1e-12, 1},
      // Within its bound it is no coefficient: the quadratic's roots.
      {"quadratic fallback", {EValue{1e-20, 1e-19}, Rounded(1), Rounded(-3), Rounded(2)}, {1, 2}, 1e-15, 1},
      {"zero leading", {Rounded(0), Rounded(2), Rounded(-2), Rounded(-4)}, {-1, 2}, 1e-15, 1},
      // x^2 + 1: no real root.
      {"complex pair", {Rounded(0), Rounded(1), Rounded(0), Rounded(1)}, {}, 0, 1},
      {"tangent quadratic", {Rounded(0), Rounded(1), Rounded(-0.2), Rounded(0.01)}, {0.1, 0.1}, 1e-7, 1},
      {"linear", {Rounded(0), Rounded(0), Rounded(4), Rounded(-1)}, {0.25}, 0, 1},
      {"constant", {Rounded(0), Rounded(0), Rounded(0), Rounded(5)}, {}, 0, 1},
      {"zero polynomial", {Rounded(0), Rounded(0), Rounded(0), Rounded(0)}, {}, 0, 1},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> got = Solve(c.cubic);
    ASSERT_EQ(got.size(), c.roots.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.roots[i], c.relative * std::fmax(std::fabs(c.roots[i]), c.scale)) << "root " << i;
    for (size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1], got[i]);
  }
}

// The error bound given back covers the distance to the true root.
TEST(PolynomRootFinder, RootErrorsCoverTheTrueRoots) {
  const Cubic cubics[] = {FromRoots(1, -1, 0.5, 3), FromRoots(3, 0.1, 0.1, 0.7), FromRoots(1e-150, 0.1, 0.7, 0.7)};
  const double exact[][3] = {{-1, 0.5, 3}, {0.1, 0.1, 0.7}, {0.1, 0.7, 0.7}};
  for (int k = 0; k < 3; ++k) {
    EValue roots[3];
    ASSERT_EQ(TPolynomRootFinder::CubicRealRoots(cubics[k].a, cubics[k].b, cubics[k].c, cubics[k].d, roots), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(roots[i].error, 0);
      EXPECT_LE(std::fabs(roots[i].value - exact[k][i]), 4 * roots[i].error + 1e-15) << k << " " << i;
    }
  }
}

// Lines through a cubic Bezier-like curve: the crossing polynomial of a tangent line has a
// double root at the touching parameter that must survive rounding at every coordinate scale.
TEST(PolynomRootFinder, TangencyStaysRealAtEveryScale) {
  for (double scale : {1e-100, 1e-8, 1.0, 1e8, 1e100}) {
    for (double touch : {0.1, 0.37, 0.5, 0.9}) {
      SCOPED_TRACE(testing::Message() << scale << " " << touch);
      // scale (u - touch)^2 (u - 2), expanded and rounded.
      const Cubic p = FromRoots(scale, touch, touch, 2);
      const std::vector<double> got = Solve(p);
      ASSERT_EQ(got.size(), 3u);
      EXPECT_NEAR(got[0], touch, 1e-7);
      EXPECT_NEAR(got[1], touch, 1e-7);
      EXPECT_NEAR(got[2], 2, 1e-14);
    }
  }
}

TEST(PolynomRootFinder, NonFiniteInputHasNoRoots) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int position = 0; position < 4; ++position) {
    for (double bad : {nan, inf, -inf}) {
      EValue c[4] = {Rounded(1), Rounded(-6), Rounded(11), Rounded(-6)};
      c[position].value = bad;
      EValue roots[3];
      EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(c[0], c[1], c[2], c[3], roots), 0) << position;
      c[position] = EValue{1, bad};
      EXPECT_EQ(TPolynomRootFinder::CubicRealRoots(c[0], c[1], c[2], c[3], roots), 0) << position;
    }
  }
  EValue roots[2];
  EXPECT_EQ(TPolynomRootFinder::QuadraticRealRoots(Rounded(1), Rounded(nan), Rounded(1), roots), 0);
}

// Extreme but finite coefficients: no overflow turns into a wrong count, and every root is
// finite.
TEST(PolynomRootFinder, ExtremeRatiosStayFinite) {
  const Cubic cubics[] = {
      {Rounded(DBL_MIN), Rounded(1), Rounded(-3), Rounded(2)},
      {Rounded(1), Rounded(DBL_MAX), Rounded(-DBL_MAX), Rounded(0)},
      {Rounded(DBL_MAX), Rounded(0), Rounded(0), Rounded(-DBL_MAX)},
      {Rounded(DBL_TRUE_MIN), Rounded(0), Rounded(0), Rounded(-DBL_TRUE_MIN)},
  };
  for (const Cubic& p : cubics) {
    const std::vector<double> got = Solve(p);
    EXPECT_GE(got.size(), 1u);
    for (double r : got) EXPECT_TRUE(std::isfinite(r));
  }
  // x^3 = 1 at the ends of the range of doubles.
  EXPECT_EQ(Solve(cubics[2]), std::vector<double>{1});
  EXPECT_EQ(Solve(cubics[3]), std::vector<double>{1});
}

// Roots whose magnitudes lie more binary orders apart than one scaling of the coefficients can
// hold: a root beyond the range of doubles came out infinite, and the smallest coefficients
// fell below the range, taking the roots within it with them.
TEST(PolynomRootFinder, RootsFarApartAreEachFound) {
  const struct {
    const char* name;
    Cubic cubic;
    std::vector<double> roots;
  } cases[] = {
      {"a third root beyond the range", {Rounded(DBL_MIN), Rounded(4), Rounded(-12), Rounded(8)}, {1, 2}},
      {"a pair below a root beyond the range",
       {Rounded(4 * DBL_MIN), Rounded(-DBL_MAX), Rounded(1), Rounded(1)},
       {-std::ldexp(1.0, -512), std::ldexp(1.0, -512)}},
      {"roots 2^-1000, 2^-200 and 2^1000",
       {Rounded(1), Rounded(-std::ldexp(1.0, 1000)), Rounded(std::ldexp(1.0, 800)), Rounded(-std::ldexp(1.0, -200))},
       {std::ldexp(1.0, -1000), std::ldexp(1.0, -200), std::ldexp(1.0, 1000)}},
      {"roots -1, 2^-900 and 2^900",
       {Rounded(1), Rounded(-std::ldexp(1.0, 900)), Rounded(-std::ldexp(1.0, 900)), Rounded(1)},
       {-1, std::ldexp(1.0, -900), std::ldexp(1.0, 900)}},
      {"a root near -2^-197 beside a complex pair near 2^175",
       {Rounded(-0x1.6fb54da9c013cp-266), Rounded(0x1.69634fc84e0ccp-237), Rounded(-0x1.1da67c1f5ee5ep+84),
        Rounded(-0x1.215bd13ac8f8cp-113)},
       {-0x1.215bd13ac8f8cp-113 / 0x1.1da67c1f5ee5ep+84}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EValue roots[3];
    const int n = TPolynomRootFinder::CubicRealRoots(c.cubic.a, c.cubic.b, c.cubic.c, c.cubic.d, roots);
    ASSERT_EQ(n, static_cast<int>(c.roots.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(roots[i].value, c.roots[i], std::fabs(c.roots[i]) * 1e-12) << i;
      EXPECT_TRUE(std::isfinite(roots[i].error)) << i;
    }
  }
}

// A cubic of one real root and a complex pair: dividing out the real root from the leading end
// rounds the quotient's constant away, and the quotient's "roots" (a double root at 0, or a pair
// where the cubic is far from 0) were reported as the cubic's.
TEST(PolynomRootFinder, AQuotientsRoundingMakesNoRoots) {
  const struct {
    const char* name;
    Cubic cubic;
    double root;
  } cases[] = {
      {"x^3 - 1e6 x^2 - 1", {Rounded(1), Rounded(-1e6), Rounded(0), Rounded(-1)}, 1e6},
      {"a pair near +-0.0026i", {Rounded(0.0045), Rounded(-3.9e6), Rounded(0.0063), Rounded(-25.4)}, 3.9e6 / 0.0045},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> got = Solve(c.cubic);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0], c.root, c.root * 1e-9);
  }
}

// Roots at 0 come from trailing zero coefficients exactly.
TEST(PolynomRootFinder, ZeroRootsAreExact) {
  EXPECT_EQ(Solve({Rounded(2), Rounded(0), Rounded(0), Rounded(0)}), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Solve({Rounded(1), Rounded(-1), Rounded(0), Rounded(0)}), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(Solve({Rounded(0), Rounded(1), Rounded(1), Rounded(0)}), (std::vector<double>{-1, 0}));
}
