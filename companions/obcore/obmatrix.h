// Small dense matrices and vectors for least-squares adjustments. Values are kept row by row
// inline up to c_InlineValues (a 3 x 2 fit allocates nothing) and on the heap beyond.
#pragma once

#include <cstddef>
#include <memory>

class ObDenseValues {
 public:
  static constexpr size_t c_InlineValues = 16;

  explicit ObDenseValues(size_t count);
  ObDenseValues(const ObDenseValues& other);
  ObDenseValues& operator=(const ObDenseValues& other);

  size_t Count() const { return m_count; }
  double* Data() { return m_heap ? m_heap.get() : m_inline; }
  const double* Data() const { return m_heap ? m_heap.get() : m_inline; }
  // Copies Count() values.
  void SetValues(const double* values);
  void Fill(double value);

 private:
  size_t m_count;
  double m_inline[c_InlineValues] = {};
  std::unique_ptr<double[]> m_heap;
};

class Vector {
 public:
  explicit Vector(size_t size) : m_values(size) {}
  size_t Size() const { return m_values.Count(); }
  void SetValues(const double* values) { m_values.SetValues(values); }
  double& operator[](size_t i) { return m_values.Data()[i]; }
  double operator[](size_t i) const { return m_values.Data()[i]; }
  const double* Data() const { return m_values.Data(); }
  double* Data() { return m_values.Data(); }

 private:
  ObDenseValues m_values;
};

class Matrix {
 public:
  Matrix(size_t rows, size_t columns) : m_rows(rows), m_columns(columns), m_values(rows * columns) {}
  size_t Rows() const { return m_rows; }
  size_t Columns() const { return m_columns; }
  // Row by row: Rows() x Columns() values.
  void SetValues(const double* values) { m_values.SetValues(values); }
  double& operator()(size_t row, size_t column) { return m_values.Data()[row * m_columns + column]; }
  double operator()(size_t row, size_t column) const { return m_values.Data()[row * m_columns + column]; }
  const double* Data() const { return m_values.Data(); }
  double* Data() { return m_values.Data(); }

  // The least-squares solution x of this (m x n) x = observations (m values, m >= n), by a
  // rank-revealing QR decomposition, and in byproduct (n x m) the pseudo-inverse that maps
  // observations to the solution. False, with solution and byproduct all NaN, when the sizes
  // do not fit, a value is not finite, or the columns are dependent (rank below n): such a
  // system has no unique solution and none is handed out.
  bool LeastSquareAdjustment(const Vector& observations, Vector& solution, Matrix& byproduct) const;
  // The same solution without the pseudo-inverse, whose m x m work a tall system (a fit of many
  // points) cannot afford.
  bool LeastSquareAdjustment(const Vector& observations, Vector& solution) const;
  // The same for several right-hand sides at once (observations m x k, solution n x k), without
  // the pseudo-inverse, so that a system of many rows costs no m x m work. The columns count as
  // dependent when a pivot of the decomposition falls below rankThreshold times the largest
  // (after each column is scaled to unit length); a threshold of 0 or less takes the
  // decomposition's own. False, with the solution all NaN, as above.
  bool LeastSquareAdjustment(const Matrix& observations, Matrix& solution, double rankThreshold) const;

 private:
  size_t m_rows;
  size_t m_columns;
  ObDenseValues m_values;
};
