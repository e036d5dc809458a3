/*
 * Solves overdetermined or square linear systems in the least-squares sense, over value storage
 * that keeps small counts inline and larger ones on the heap. The LeastSquareAdjustment overloads
 * check shapes and finiteness, then hand over to a helper that scales the columns, factors them by
 * pivoted QR and undoes the scaling. Helpers write their outputs only once every test has passed;
 * when one answers false, or the checks fail, the caller fills the outputs with NaN, so a failed
 * solve can't be mistaken for a result.
 */
#include "obcore/obmatrix.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

ObDenseValues::ObDenseValues(size_t count) : m_count(count) {
  // make_unique zeroes the heap values; counts up to c_InlineValues allocate nothing.
  if (count > c_InlineValues) m_heap = std::make_unique<double[]>(count);
}

ObDenseValues::ObDenseValues(const ObDenseValues& other) : ObDenseValues(other.m_count) { SetValues(other.Data()); }

ObDenseValues& ObDenseValues::operator=(const ObDenseValues& other) {
  if (this != &other) {
    // Copying first means an allocation that throws leaves this object as it was. Moving the
    // copy's m_heap in also frees the old buffer when the source is small and has none.
    ObDenseValues copy(other);
    m_count = copy.m_count;
    std::copy(copy.m_inline, copy.m_inline + c_InlineValues, m_inline);
    m_heap = std::move(copy.m_heap);
  }
  return *this;
}

void ObDenseValues::SetValues(const double* values) { std::copy(values, values + m_count, Data()); }

void ObDenseValues::Fill(double value) { std::fill(Data(), Data() + m_count, value); }

namespace {

bool AllFinite(const double* values, size_t count) {
  return std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

// Fixed upper sizes keep the small systems off the heap; larger ones take dynamic storage.
template <int MaxRows, int MaxColumns>
bool Adjust(const Matrix& a, const Vector& observations, Vector& solution, Matrix* byproduct) {
  using Design = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor, MaxRows, MaxColumns>;
  using Column = Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, MaxRows, 1>;
  const Eigen::Index m = static_cast<Eigen::Index>(a.Rows()), n = static_cast<Eigen::Index>(a.Columns());
  Design design = Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
      a.Data(), m, n);
  // Each column scaled to unit length first, so that rank is a matter of the columns'
  // directions and not of their units.
  using Scales = Eigen::Matrix<double, 1, Eigen::Dynamic, Eigen::RowMajor, 1, MaxColumns>;
  // A norm squares its entries, so finite input such as 1e200 can still overflow to infinity; a
  // zero column would divide by zero below. Both end the solve here.
  const Scales norms = design.colwise().norm();
  if (!norms.allFinite() || (norms.array() == 0).any()) return false;
  design.array().rowwise() /= norms.array();
  const Eigen::ColPivHouseholderQR<Design> qr(design);
  if (qr.rank() < n) return false;
  const Column b = Eigen::Map<const Eigen::VectorXd>(observations.Data(), m);
  // The QR solves for the scaled unknowns, so each is divided by its column's norm: for a column
  // (3, 4) and observations (6, 8), the norm is 5, the scaled column (0.6, 0.8), the scaled
  // solution 10 and x = 2. Without eval, auto would hold an expression referring to temporaries
  // already gone.
  const auto x = (qr.solve(b).array() / norms.transpose().array()).eval();
  if (!x.allFinite()) return false;
  if (byproduct) {
    using Identity = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, MaxRows, MaxRows>;
    // Solving against the identity gives the n by m pseudo-inverse, row j divided by norm j. The
    // column (3, 4) gives (0.12, 0.16), which times (6, 8) is again 2.
    const auto pseudoInverse =
        (qr.solve(Identity::Identity(m, m)).array().colwise() / norms.transpose().array()).eval();
    if (!pseudoInverse.allFinite()) return false;
    for (Eigen::Index j = 0; j < n; ++j)
      for (Eigen::Index i = 0; i < m; ++i)
        (*byproduct)(static_cast<size_t>(j), static_cast<size_t>(i)) = pseudoInverse(j, i);
  }
  for (Eigen::Index j = 0; j < n; ++j) solution[static_cast<size_t>(j)] = x(j);
  return true;
}

// One factorization serves all k observation columns; each is solved independently into the same
// column of the solution.
bool AdjustColumns(const Matrix& a, const Matrix& observations, Matrix& solution, double rankThreshold) {
  using Dense = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const Eigen::Index m = static_cast<Eigen::Index>(a.Rows()), n = static_cast<Eigen::Index>(a.Columns());
  const Eigen::Index k = static_cast<Eigen::Index>(observations.Columns());
  Dense design = Eigen::Map<const Dense>(a.Data(), m, n);
  const Eigen::RowVectorXd norms = design.colwise().norm();
  if (!norms.allFinite() || (norms.array() == 0).any()) return false;
  design.array().rowwise() /= norms.array();
  Eigen::ColPivHouseholderQR<Dense> qr(design);
  // Pivots not above this fraction of the largest count as zero; 0 or less keeps Eigen's default.
  if (rankThreshold > 0) qr.setThreshold(rankThreshold);
  if (qr.rank() < n) return false;
  const Dense b = Eigen::Map<const Dense>(observations.Data(), m, k);
  const Dense x = (qr.solve(b).array().colwise() / norms.transpose().array()).matrix();
  if (!x.allFinite()) return false;
  Eigen::Map<Dense>(solution.Data(), n, k) = x;
  return true;
}

}  // namespace

bool Matrix::LeastSquareAdjustment(const Matrix& observations, Matrix& solution, double rankThreshold) const {
  // Shapes are tested before any values are read, since the scans and maps take their lengths from
  // them.
  const bool fits = m_columns > 0 && m_rows >= m_columns && observations.Rows() == m_rows &&
                    observations.Columns() > 0 && solution.Rows() == m_columns &&
                    solution.Columns() == observations.Columns();
  bool solved = false;
  if (fits && AllFinite(Data(), m_rows * m_columns) &&
      AllFinite(observations.Data(), observations.Rows() * observations.Columns()))
    solved = AdjustColumns(*this, observations, solution, rankThreshold);
  if (!solved)
    std::fill(solution.Data(), solution.Data() + solution.Rows() * solution.Columns(),
              std::numeric_limits<double>::quiet_NaN());
  return solved;
}

bool Matrix::LeastSquareAdjustment(const Vector& observations, Vector& solution, Matrix& byproduct) const {
  const bool fits = m_columns > 0 && m_rows >= m_columns && observations.Size() == m_rows &&
                    solution.Size() == m_columns && byproduct.Rows() == m_columns && byproduct.Columns() == m_rows;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  bool solved = false;
  if (fits && AllFinite(Data(), m_rows * m_columns) && AllFinite(observations.Data(), m_rows)) {
    // The 4 by 4 limits are storage capacity, so both dimensions must fit: 4 by 3 stays off the
    // heap, 5 by 2 goes dynamic.
    solved = m_rows <= 4 && m_columns <= 4 ? Adjust<4, 4>(*this, observations, solution, &byproduct)
                                            : Adjust<Eigen::Dynamic, Eigen::Dynamic>(*this, observations, solution, &byproduct);
  }
  if (!solved) {
    if (solution.Size() > 0) std::fill(solution.Data(), solution.Data() + solution.Size(), nan);
    std::fill(byproduct.Data(), byproduct.Data() + byproduct.Rows() * byproduct.Columns(), nan);
  }
  return solved;
}

bool Matrix::LeastSquareAdjustment(const Vector& observations, Vector& solution) const {
  const bool fits = m_columns > 0 && m_rows >= m_columns && observations.Size() == m_rows && solution.Size() == m_columns;
  bool solved = false;
  if (fits && AllFinite(Data(), m_rows * m_columns) && AllFinite(observations.Data(), m_rows)) {
    solved = m_rows <= 4 && m_columns <= 4 ? Adjust<4, 4>(*this, observations, solution, nullptr)
                                            : Adjust<Eigen::Dynamic, Eigen::Dynamic>(*this, observations, solution, nullptr);
  }
  // The fill uses the solution's own size, so it stays in bounds even when a shape mismatch caused
  // the failure.
  if (!solved && solution.Size() > 0)
    std::fill(solution.Data(), solution.Data() + solution.Size(), std::numeric_limits<double>::quiet_NaN());
  return solved;
}
