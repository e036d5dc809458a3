#include "kernel/AffineMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "kernel/LeastSquares.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

bool FinitePairs(LONG n, const WKSPoint* from, const WKSPoint* to) {
  for (LONG i = 0; i < n; ++i)
    if (!std::isfinite(from[i].X) || !std::isfinite(from[i].Y) || !std::isfinite(to[i].X) ||
        !std::isfinite(to[i].Y))
      return false;
  return true;
}

// How far a fit with as many equations as parameters may miss: 1e-10 of the targets' extent.
double ExactFitTolerance(LONG n, const WKSPoint* to) {
  WKSEnvelope extent = WKS::EmptyEnvelope();
  for (LONG i = 0; i < n; ++i) extent = WKS::Union(extent, {to[i].X, to[i].Y, to[i].X, to[i].Y});
  return (WKS::Width(extent) + WKS::Height(extent)) * 1e-10;
}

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

WKSPoint Map(const AffineMatrix::Rows& r, const WKSPoint& p) {
  return {p.X * r[0][0] + p.Y * r[1][0] + r[2][0], p.X * r[0][1] + p.Y * r[1][1] + r[2][1]};
}

// Each pair is read before its output pair is written, so in may be out.
template <class Out, class Convert>
bool Apply(const AffineMatrix::Rows* m, LONG n, const double* in, Out* out, Convert convert) {
  if (!m) return false;
  const AffineMatrix::Rows& r = *m;
  const size_t end = n > 0 ? 2 * static_cast<size_t>(n) : 0;
  for (size_t k = 0; k < end; k += 2) {
    const WKSPoint p = Map(r, {in[k], in[k + 1]});
    out[k] = convert(p.X);
    out[k + 1] = convert(p.Y);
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

WKSPoint AffineMatrix::Transform(const WKSPoint& p) const { return Map(m_m, p); }

double AffineMatrix::Residuals(bool reverse, LONG n, const WKSPoint* from, const WKSPoint* to,
                               double* residuals) const {
  const Rows* m = Select(reverse);
  if (!m) return std::numeric_limits<double>::quiet_NaN();
  if (n <= 0) return 0;
  const WKSPoint* source = reverse ? to : from;
  const WKSPoint* target = reverse ? from : to;
  // A distance from its squares where they neither overflow nor lose bits below the normal
  // range, else as hypot (several times slower) takes it.
  auto distance = [m, source, target](LONG i) {
    const WKSPoint image = Map(*m, source[i]);
    const double dx = image.X - target[i].X, dy = image.Y - target[i].Y, s = dx * dx + dy * dy;
    return s >= std::numeric_limits<double>::min() && s <= std::numeric_limits<double>::max() ? std::sqrt(s)
                                                                                              : std::hypot(dx, dy);
  };
  // Squares are summed in units of the largest distance, so that huge coordinates do not
  // overflow them.
  double largest = 0;
  for (LONG i = 0; i < n; ++i) {
    const double d = distance(i);
    if (residuals) residuals[i] = d;
    largest = std::isnan(d) || std::isnan(largest) ? d + largest : (d > largest ? d : largest);
  }
  if (!(largest > 0) || std::isinf(largest)) return largest;
  double sum = 0;
  for (LONG i = 0; i < n; ++i) {
    const double d = (residuals ? residuals[i] : distance(i)) / largest;
    sum += d * d;
  }
  return largest * std::sqrt(sum / n);
}

AffineMatrix::FitStatus AffineMatrix::DefineConformalFromControlPointsEx(LONG n, const WKSPoint* from,
                                                                         const WKSPoint* to) {
  constexpr LONG c_parameters = 4;
  if (!from || !to || n < c_parameters / 2) return FitStatus::TooFewPoints;
  if (!FinitePairs(n, from, to)) return FitStatus::NotFinite;

  // The sums are taken about the first pair, so that far-off coordinates keep their digits.
  // The caller's arrays stay as they are: shifting them back would not restore every bit.
  WKSPoint stack[2 * c_FitStackPairs];
  std::vector<WKSPoint> heap;
  WKSPoint* f = stack;
  if (n > c_FitStackPairs) {
    heap.resize(2 * static_cast<size_t>(n));
    f = heap.data();
  }
  WKSPoint* t = f + n;
  for (LONG i = 0; i < n; ++i) {
    f[i] = from[i];
    t[i] = to[i];
  }
  WKSPoint fromOrigin, toOrigin;
  Vector2D::OriginShift(n, f, t, fromOrigin, toOrigin);
  bool spread = false;
  for (LONG i = 1; i < n && !spread; ++i) spread = f[i].X != 0 || f[i].Y != 0;
  if (!spread) return FitStatus::Degenerate;

  // The shift that belongs to a linear part found about the first pair.
  auto similarity = [&](double a, double b, double c, double d) {
    AffineMatrix m;
    m.SetRow(0, a, b);
    m.SetRow(1, -b, a);
    m.SetRow(2, c - a * fromOrigin.X + b * fromOrigin.Y + toOrigin.X,
             d - b * fromOrigin.X - a * fromOrigin.Y + toOrigin.Y);
    return m;
  };
  const double tolerance = ExactFitTolerance(n, to);
  auto within = [&](const AffineMatrix& m) { return m.Residuals(false, n, from, to, nullptr) <= tolerance; };

  // The scale test counts coordinates below 1e-13 as zero, so its scale must still carry the
  // points before it stands for the fit.
  const double s = Vector2D::OriginTest(n, f, t);
  AffineMatrix fit = similarity(s, 0, 0, 0);
  if (s == 0 || !std::isfinite(s) || !within(fit)) {
    // The sources in units of their spread (a power of two, so no digit is lost): the normal
    // equations then hold entries of one size, however large or small the coordinates.
    double largest = 0;
    for (LONG i = 1; i < n; ++i) largest = std::fmax(largest, std::fmax(std::fabs(f[i].X), std::fabs(f[i].Y)));
    const double unit = std::ldexp(1.0, std::ilogb(largest));
    for (LONG i = 1; i < n; ++i) f[i] = {f[i].X / unit, f[i].Y / unit};
    double sx = 0, sy = 0, su = 0, sv = 0, sxx = 0, syy = 0, sux = 0, suy = 0, svx = 0, svy = 0;
    for (LONG i = 0; i < n; ++i) {
      const double x = f[i].X, y = f[i].Y, u = t[i].X, v = t[i].Y;
      sx += x;
      sy += y;
      su += u;
      sv += v;
      sxx += x * x;
      syy += y * y;
      sux += u * x;
      suy += u * y;
      svx += v * x;
      svy += v * y;
    }
    const double sq = sxx + syy, count = static_cast<double>(n);
    const double normal[16] = {sq, 0, sx, sy, 0, sq, -sy, sx, sx, -sy, count, 0, sy, sx, 0, count};
    double r[4] = {sux + svy, svx - suy, su, sv};
    LinearSystem system;
    if (!system.Decompose(4, normal)) return FitStatus::Degenerate;
    system.Solve(r);
    fit = similarity(r[0] / unit, r[1] / unit, r[2], r[3]);
    for (int row = 0; row < 3; ++row)
      if (!std::isfinite(fit.m_m[row][0]) || !std::isfinite(fit.m_m[row][1])) return FitStatus::NotFinite;
    if (2 * n == c_parameters && !within(fit)) return FitStatus::NotExact;
  }
  *this = fit;
  return FitStatus::Fitted;
}

AffineMatrix::FitStatus AffineMatrix::DefineFromControlPointsEx(LONG n, const WKSPoint* from, const WKSPoint* to) {
  constexpr LONG c_parameters = 6;
  if (!from || !to || n < c_parameters / 2) return FitStatus::TooFewPoints;
  if (!FinitePairs(n, from, to)) return FitStatus::NotFinite;

  // About the first pair and in units of the sources' spread, as the similarity fit does, so
  // that the normal equations hold entries of one size.
  const WKSPoint fromOrigin = from[0], toOrigin = to[0];
  double largest = 0;
  // The pairs are finite here, so the plain maximum (no library call) is fmax's.
  for (LONG i = 1; i < n; ++i)
    largest = std::max(largest, std::max(std::fabs(from[i].X - fromOrigin.X), std::fabs(from[i].Y - fromOrigin.Y)));
  if (!(largest > 0)) return FitStatus::Degenerate;
  const double unit = std::ldexp(1.0, std::ilogb(largest));
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, su = 0, sv = 0, sux = 0, suy = 0, svx = 0, svy = 0;
  for (LONG i = 0; i < n; ++i) {
    const double x = (from[i].X - fromOrigin.X) / unit, y = (from[i].Y - fromOrigin.Y) / unit;
    const double u = to[i].X - toOrigin.X, v = to[i].Y - toOrigin.Y;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
    su += u;
    sv += v;
    sux += u * x;
    suy += u * y;
    svx += v * x;
    svy += v * y;
  }
  // Sources on one line leave the map across that line open.
  const double count = static_cast<double>(n);
  const double cxx = sxx - sx * sx / count, cyy = syy - sy * sy / count, cxy = sxy - sx * sy / count;
  if (!(cxx * cyy - cxy * cxy > 1e-24 * (cxx + cyy) * (cxx + cyy))) return FitStatus::Degenerate;
  const double normal[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, count};
  LinearSystem system;
  if (!system.Decompose(3, normal)) return FitStatus::Degenerate;
  double u[3] = {sux, suy, su}, v[3] = {svx, svy, sv};
  system.Solve(u);
  system.Solve(v);
  // x' = u0 (x - x0) / unit + u1 (y - y0) / unit + u2 + x0', likewise y'.
  AffineMatrix fit;
  fit.SetRow(0, u[0] / unit, v[0] / unit);
  fit.SetRow(1, u[1] / unit, v[1] / unit);
  fit.SetRow(2, u[2] + toOrigin.X - (u[0] * fromOrigin.X + u[1] * fromOrigin.Y) / unit,
             v[2] + toOrigin.Y - (v[0] * fromOrigin.X + v[1] * fromOrigin.Y) / unit);
  for (int row = 0; row < 3; ++row)
    if (!std::isfinite(fit.m_m[row][0]) || !std::isfinite(fit.m_m[row][1])) return FitStatus::NotFinite;
  if (2 * n == c_parameters) {
    if (fit.Residuals(false, n, from, to, nullptr) > ExactFitTolerance(n, to)) return FitStatus::NotExact;
  }
  *this = fit;
  return FitStatus::Fitted;
}

// std::round is half away from zero without the error of adding 0.5 first, which turns
// 0.49999999999999994 into 1.
LONG AffineMatrix::RoundToDevice(double v) { return WKS::SaturatingInt32(std::round(v)); }

}  // namespace KOVA
