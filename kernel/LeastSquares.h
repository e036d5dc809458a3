// Small dense linear systems, as the normal equations of a least-squares fit give them: LU
// decomposition with partial pivoting, decomposed once and solved for any number of right-hand
// sides. Nothing allocates; the order is at most c_MaxOrder.
#pragma once

namespace KOVA {

class LinearSystem {
 public:
  static constexpr int c_MaxOrder = 6;

  // Decomposes the n x n matrix a, given row by row (n * n values). False, and the system
  // unusable, when n is out of range, an entry is not finite, or a pivot is 0 or below
  // c_PivotEpsilon times the largest entry of its column: the normal equations of points that
  // cannot determine the fit.
  bool Decompose(int n, const double* a);
  // Solves A x = b in place (n values); only after Decompose answered true.
  void Solve(double* b) const;

  static constexpr double c_PivotEpsilon = 1e-14;

 private:
  int m_n = 0;
  double m_lu[c_MaxOrder][c_MaxOrder] = {};
  int m_row[c_MaxOrder] = {};  // row of the original matrix at each position
};

}  // namespace KOVA
