#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "obcore/obmatrix.h"

namespace {

struct System {
  size_t rows, columns;
  std::vector<double> a;  // row by row
  std::vector<double> b;
};

struct Answer {
  bool solved;
  std::vector<double> x;
  std::vector<double> pseudoInverse;  // columns x rows, row by row
};

Answer Adjust(const System& s) {
  Matrix a(s.rows, s.columns);
  a.SetValues(s.a.data());
  Vector b(s.b.size());
  b.SetValues(s.b.data());
  Vector x(s.columns);
  Matrix byproduct(s.columns, s.rows);
  Answer r;
  r.solved = a.LeastSquareAdjustment(b, x, byproduct);
  for (size_t j = 0; j < s.columns; ++j) r.x.push_back(x[j]);
  for (size_t j = 0; j < s.columns; ++j)
    for (size_t i = 0; i < s.rows; ++i) r.pseudoInverse.push_back(byproduct(j, i));
  return r;
}

// A^T (A x - b): zero at the least-squares solution.
std::vector<double> NormalResidual(const System& s, const std::vector<double>& x) {
  std::vector<double> g(s.columns, 0.0);
  for (size_t i = 0; i < s.rows; ++i) {
    double r = -s.b[i];
    for (size_t j = 0; j < s.columns; ++j) r += s.a[i * s.columns + j] * x[j];
    for (size_t j = 0; j < s.columns; ++j) g[j] += s.a[i * s.columns + j] * r;
  }
  return g;
}

}  // namespace

TEST(ObMatrix, LeastSquaresSolutions) {
  struct Case {
    const char* name;
    System system;
    std::vector<double> x;
  };
  const Case cases[] = {
      {"square", {2, 2, {2, 1, 1, 3}, {3, 5}}, {0.8, 1.4}},
      {"consistent 3 x 2", {3, 2, {1, 0, 0, 1, 1, 1}, {2, -3, -1}}, {2, -3}},
      // y = m x + c through (0, 1), (1, 3), (2, 4), (3, 4): m = 1, c = 1.5.
      {"line fit", {4, 2, {0, 1, 1, 1, 2, 1, 3, 1}, {1, 3, 4, 4}}, {1, 1.5}},
      // The mean is the least-squares constant.
      {"mean", {3, 1, {1, 1, 1}, {1, 2, 6}}, {3}},
      // Exact quadratic data, beyond the inline sizes: 2 - x + x^2 / 2 at x = 0 .. 5.
      {"quadratic fit", {6, 3, {1, 0, 0, 1, 1, 1, 1, 2, 4, 1, 3, 9, 1, 4, 16, 1, 5, 25}, {2, 1.5, 2, 3.5, 6, 9.5}},
       {2, -1, 0.5}},
      // Columns of very different scales are still independent.
      {"scaled columns", {3, 2, {1e-150, 1e150, 2e-150, 0, 0, 1e150}, {3, 2, 2}}, {1e150, 2e-150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer r = Adjust(c.system);
    ASSERT_TRUE(r.solved);
    for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-12 * std::fmax(1, std::fabs(c.x[j])));
    // The by-product maps the observations to the solution.
    for (size_t j = 0; j < c.system.columns; ++j) {
      double y = 0;
      for (size_t i = 0; i < c.system.rows; ++i) y += r.pseudoInverse[j * c.system.rows + i] * c.system.b[i];
      EXPECT_NEAR(y, r.x[j], 1e-12 * std::fmax(1, std::fabs(r.x[j])));
    }
  }
}

// An inconsistent over-determined system: the residual is orthogonal to every column.
TEST(ObMatrix, OverdeterminedResidualIsOrthogonal) {
  const System small{3, 2, {1, 2, 3, -1, 0.5, 4}, {1, 0, 7}};
  System large{12, 3, {}, {}};
  for (int i = 0; i < 12; ++i) {
    const double t = i * 0.37;
    large.a.insert(large.a.end(), {1, std::sin(t), std::cos(3 * t)});
    large.b.push_back(std::exp(-t) + (i % 3 == 0 ? 0.25 : -0.125));
  }
  for (const System* s : std::vector<const System*>{&small, &large}) {
    const Answer r = Adjust(*s);
    ASSERT_TRUE(r.solved);
    for (double g : NormalResidual(*s, r.x)) EXPECT_NEAR(g, 0, 1e-12);
  }
}

TEST(ObMatrix, UnsolvableSystemsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const System cases[] = {
      {3, 2, {1, 2, 2, 4, 3, 6}, {1, 2, 3}},               // dependent columns
      {3, 2, {1, 0, 2, 0, 3, 0}, {1, 2, 3}},               // a zero column
      {3, 2, {0, 0, 0, 0, 0, 0}, {1, 2, 3}},               // nothing
      {6, 3, {1, 0, 0, 1, 1, 2, 1, 2, 4, 1, 3, 6, 1, 4, 8, 1, 5, 10}, {1, 2, 3, 4, 5, 6}},  // beyond inline
      {3, 2, {1, 0, nan, 1, 1, 1}, {1, 2, 3}},             // NaN in the design
      {3, 2, {1, 0, 0, 1, 1, 1}, {1, nan, 3}},             // NaN observation
      {3, 2, {1, 0, inf, 1, 1, 1}, {1, 2, 3}},             // infinite design
      {1, 2, {1, 1}, {1}},                                  // fewer rows than unknowns
  };
  for (const System& s : cases) {
    const Answer r = Adjust(s);
    EXPECT_FALSE(r.solved);
    for (double x : r.x) EXPECT_TRUE(std::isnan(x));
    for (double p : r.pseudoInverse) EXPECT_TRUE(std::isnan(p));
  }
  // Sizes that do not fit each other.
  Matrix a(3, 2);
  const double values[] = {1, 0, 0, 1, 1, 1};
  a.SetValues(values);
  Vector b(2), x(2);
  Matrix byproduct(2, 3);
  EXPECT_FALSE(a.LeastSquareAdjustment(b, x, byproduct));
  EXPECT_TRUE(std::isnan(x[0]));
}

TEST(ObMatrix, CopiesKeepTheirValues) {
  Matrix big(5, 4);
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = 0; j < 4; ++j) big(i, j) = double(i * 10 + j);
  Matrix copy = big;
  big(4, 3) = -1;
  EXPECT_EQ(copy(4, 3), 43);
  Matrix small(1, 1);
  small = copy;
  EXPECT_EQ(small.Rows(), 5u);
  EXPECT_EQ(small(2, 1), 21);
}
