#include "kernel/LeastSquares.h"

#include <cmath>
#include <utility>

namespace KOVA {

bool LinearSystem::Decompose(int n, const double* a) {
  m_n = 0;
  if (n < 1 || n > c_MaxOrder) return false;
  double columnScale[c_MaxOrder] = {};
  for (int r = 0; r < n; ++r) {
    m_row[r] = r;
    for (int c = 0; c < n; ++c) {
      const double v = a[r * n + c];
      if (!std::isfinite(v)) return false;
      m_lu[r][c] = v;
      columnScale[c] = std::fmax(columnScale[c], std::fabs(v));
    }
  }
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int r = k + 1; r < n; ++r)
      if (std::fabs(m_lu[r][k]) > std::fabs(m_lu[pivot][k])) pivot = r;
    // Relative to the column as given: the entries of normal equations span many magnitudes,
    // so one threshold for the whole matrix would refuse well-posed fits of large coordinates.
    if (!(std::fabs(m_lu[pivot][k]) > c_PivotEpsilon * columnScale[k])) return false;
    if (pivot != k) {
      for (int c = 0; c < n; ++c) std::swap(m_lu[k][c], m_lu[pivot][c]);
      std::swap(m_row[k], m_row[pivot]);
    }
    for (int r = k + 1; r < n; ++r) {
      const double f = m_lu[r][k] / m_lu[k][k];
      m_lu[r][k] = f;
      for (int c = k + 1; c < n; ++c) m_lu[r][c] -= f * m_lu[k][c];
    }
  }
  m_n = n;
  return true;
}

void LinearSystem::Solve(double* b) const {
  double y[c_MaxOrder];
  for (int r = 0; r < m_n; ++r) {
    double s = b[m_row[r]];
    for (int c = 0; c < r; ++c) s -= m_lu[r][c] * y[c];
    y[r] = s;
  }
  for (int r = m_n - 1; r >= 0; --r) {
    double s = y[r];
    for (int c = r + 1; c < m_n; ++c) s -= m_lu[r][c] * b[c];
    b[r] = s / m_lu[r][r];
  }
}

}  // namespace KOVA
