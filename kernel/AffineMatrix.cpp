#include "kernel/AffineMatrix.h"

#include <cmath>
#include <cstddef>

#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

void SetIdentity(AffineMatrix::Rows& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// r = a * b over the first two columns; the third is (0, 0, 1) by construction, so a NaN in
// the others never reaches it.
void Multiply(const AffineMatrix::Rows& a, const AffineMatrix::Rows& b, AffineMatrix::Rows& r) {
  for (int i = 0; i < 3; ++i) {
    const double c0 = a[i][0] * b[0][0] + a[i][1] * b[1][0] + (i == 2 ? b[2][0] : 0.0);
    const double c1 = a[i][0] * b[0][1] + a[i][1] * b[1][1] + (i == 2 ? b[2][1] : 0.0);
    r[i][0] = c0;
    r[i][1] = c1;
    r[i][2] = i == 2 ? 1.0 : 0.0;
  }
}

}  // namespace

void AffineMatrix::Reset() {
  SetIdentity(m_m);
  SetIdentity(m_n);
  m_inverseValid = true;
}

void AffineMatrix::SetRow(int r, double c0, double c1) {
  m_m[r][0] = c0;
  m_m[r][1] = c1;
  m_inverseValid = false;
}

void AffineMatrix::SetLinearCoefficients(const double c[6]) {
  SetRow(0, c[0], c[3]);
  SetRow(1, c[1], c[4]);
  SetRow(2, c[2], c[5]);
}

bool AffineMatrix::QueryLinearCoefficients(bool reverse, double c[6]) const {
  const Rows* m = Select(reverse);
  if (!m) return false;
  const double v[6] = {(*m)[0][0], (*m)[1][0], (*m)[2][0], (*m)[0][1], (*m)[1][1], (*m)[2][1]};
  for (int i = 0; i < 6; ++i) c[i] = v[i];
  return true;
}

void AffineMatrix::PostMultiply(const AffineMatrix& other) {
  Rows r;
  Multiply(m_m, other.m_m, r);
  for (int i = 0; i < 3; ++i) SetRow(i, r[i][0], r[i][1]);
}

void AffineMatrix::PreMultiply(const AffineMatrix& other) {
  Rows r;
  Multiply(other.m_m, m_m, r);
  for (int i = 0; i < 3; ++i) SetRow(i, r[i][0], r[i][1]);
}

void AffineMatrix::Move(double dx, double dy) {
  AffineMatrix step;
  step.SetRow(2, dx, dy);
  PostMultiply(step);
}

void AffineMatrix::Scale(double sx, double sy) {
  AffineMatrix step;
  step.SetRow(0, sx, 0);
  step.SetRow(1, 0, sy);
  PostMultiply(step);
}

void AffineMatrix::Rotate(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  AffineMatrix step;
  step.SetRow(0, c, s);
  step.SetRow(1, -s, c);
  PostMultiply(step);
}

bool AffineMatrix::UpdateInverse() const {
  if (m_inverseValid) return true;
  const double det = Determinant();
  if (det == 0) return false;
  const double i00 = m_m[1][1] / det, i01 = -m_m[0][1] / det;
  const double i10 = -m_m[1][0] / det, i11 = m_m[0][0] / det;
  m_n[0][0] = i00;
  m_n[0][1] = i01;
  m_n[1][0] = i10;
  m_n[1][1] = i11;
  m_n[2][0] = -(m_m[2][0] * i00 + m_m[2][1] * i10);
  m_n[2][1] = -(m_m[2][0] * i01 + m_m[2][1] * i11);
  m_n[0][2] = m_n[1][2] = 0;
  m_n[2][2] = 1;
  m_inverseValid = true;
  return true;
}

const AffineMatrix::Rows* AffineMatrix::Select(bool reverse) const {
  if (!reverse) return &m_m;
  return UpdateInverse() ? &m_n : nullptr;
}

namespace {

// Each pair is read before its output pair is written, so in may be out.
template <class Out, class Convert>
bool Apply(const AffineMatrix::Rows* m, LONG n, const double* in, Out* out, Convert convert) {
  if (!m) return false;
  const AffineMatrix::Rows& r = *m;
  const size_t end = n > 0 ? 2 * static_cast<size_t>(n) : 0;
  for (size_t k = 0; k < end; k += 2) {
    const double x = in[k], y = in[k + 1];
    const double u = x * r[0][0] + y * r[1][0] + r[2][0];
    const double v = x * r[0][1] + y * r[1][1] + r[2][1];
    out[k] = convert(u);
    out[k + 1] = convert(v);
  }
  return true;
}

}  // namespace

bool AffineMatrix::TransformPoints(bool reverse, LONG n, const double* in, double* out) const {
  return Apply(Select(reverse), n, in, out, [](double v) { return v; });
}

bool AffineMatrix::TransformPoints(bool reverse, LONG n, const double* in, LONG* out) const {
  return Apply(Select(reverse), n, in, out, RoundToDevice);
}

WKSPoint AffineMatrix::Transform(const WKSPoint& p) const {
  return {p.X * m_m[0][0] + p.Y * m_m[1][0] + m_m[2][0], p.X * m_m[0][1] + p.Y * m_m[1][1] + m_m[2][1]};
}

// std::round is half away from zero without the error of adding 0.5 first, which turns
// 0.49999999999999994 into 1.
LONG AffineMatrix::RoundToDevice(double v) { return WKS::SaturatingInt32(std::round(v)); }

}  // namespace KOVA
