/*
 * Applies, composes, inverts, decomposes and fits 3D affine maps on row vectors, with the
 * translation in row 3 and (0, 0, 0, 1) as the fourth column. The forward matrix m_m is the source
 * of truth, and m_n caches its inverse under m_inverseValid. Every change to m_m has to drop that
 * flag, because reverse calls go through UpdateInverse, which trusts it. Moves, scales and
 * rotations append, so a later step acts on the result of the earlier ones. The fit tries a cheap
 * translation or uniform scale before least squares, then measures its misses in both directions.
 */
#include "kernel/AffineMatrix3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/AffineMatrix.h"
#include "obcore/obmatrix.h"

namespace KOVA {

namespace {

using Rows = AffineMatrix3D::Rows;

void Identity(Rows& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// a * b for affine matrices (fourth columns (0, 0, 0, 1)), written to out (may alias either).
void Multiply(const Rows& a, const Rows& b, Rows& out) {
  Rows p;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) p[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    // Only row 3 of a has a 1 in its fourth column, so only the translation row picks up b's
    // translation.
    if (r == 3)
      for (int c = 0; c < 3; ++c) p[r][c] += b[3][c];
    p[r][3] = r == 3 ? 1.0 : 0.0;
  }
  std::memcpy(out, p, sizeof(Rows));
}

// The input triple is copied to locals before any write, which lets TransformPoints run in place.
inline void Apply(const Rows& m, const double* in, double* out) {
  const double x = in[0], y = in[1], z = in[2];
  out[0] = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
  out[1] = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
  out[2] = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
}

// The rotation of Rotate(rx, ry, rz) as its upper-left 3x3.
void AngleRotation(double rx, double ry, double rz, double r[3][3]) {
  const double c1 = std::cos(rx), s1 = std::sin(rx), c2 = std::cos(ry), s2 = std::sin(ry), c3 = std::cos(rz),
               s3 = std::sin(rz);
  // For row vectors this is the turn about z, then y, then x. With rz = 90 degrees alone, (1, 0,
  // 0) goes to (0, 1, 0).
  const double rows[3][3] = {{c2 * c3, s1 * s2 * c3 + c1 * s3, s1 * s3 - c1 * s2 * c3},
                             {-c2 * s3, c1 * c3 - s1 * s2 * s3, c1 * s2 * s3 + s1 * c3},
                             {s2, -s1 * c2, c1 * c2}};
  std::memcpy(r, rows, sizeof(rows));
}

inline double Distance(const double* a, const WKSPointZ& b) {
  const double dx = a[0] - b.X, dy = a[1] - b.Y, dz = a[2] - b.Z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Root mean square of the distances; n must be positive because it divides the sum. For the
// reverse direction Fit passes the inverse and swaps the two point arrays.
double Residuals(const Rows& m, LONG n, const WKSPointZ* in, const WKSPointZ* target, double* residuals) {
  double sum = 0;
  for (LONG i = 0; i < n; ++i) {
    const double p[3] = {in[i].X, in[i].Y, in[i].Z};
    double q[3];
    Apply(m, p, q);
    const double d = Distance(q, target[i]);
    if (residuals) residuals[i] = d;
    sum += d * d;
  }
  return std::sqrt(sum / n);
}

// Serves both as a relative bound on differences and, in the scale test, as the absolute size
// below which a shifted coordinate counts as zero.
constexpr double c_shortcutEpsilon = 1e-13;
// Below this pivot, relative to the largest, the sources span no solid: the fit is singular.
constexpr double c_rankThreshold = 1e-12;

inline double Coordinate(const WKSPointZ& p, int axis) { return axis == 0 ? p.X : (axis == 1 ? p.Y : p.Z); }

// The diagonal of a short cut on the pairs shifted to their first (a pure translation gives 1,
// a uniform scale its factor); false when neither holds.
bool ShortCut(LONG n, const WKSPointZ* from, const WKSPointZ* to, double* k) {
  const WKSPointZ &s = from[0], &t = to[0];
  bool translation = true;
  for (LONG i = 1; i < n && translation; ++i)
    for (int a = 0; a < 3; ++a) {
      const double f = Coordinate(from[i], a) - Coordinate(s, a), g = Coordinate(to[i], a) - Coordinate(t, a);
      // The negated comparison makes a NaN fail the test. Equal offsets pass even at 0, so pairs
      // that all coincide on both sides count as a translation.
      if (!(std::fabs(g - f) <= c_shortcutEpsilon * std::fabs(std::max(f, g)))) {
        translation = false;
        break;
      }
    }
  if (translation) {
    *k = 1;
    return true;
  }
  // The scale is read from the source offset of largest magnitude, where the division loses least.
  // If that offset is 4 and its target offset 8, the scale is 2; a target offset of -8 gives -2, a
  // mirroring about the first point.
  double largest = 0, f0 = 0, g0 = 0;
  for (LONG i = 1; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      const double f = Coordinate(from[i], a) - Coordinate(s, a);
      if (std::fabs(f) > largest) {
        largest = std::fabs(f);
        f0 = f;
        g0 = Coordinate(to[i], a) - Coordinate(t, a);
      }
    }
  // All sources coincide while the targets do not, so no scale can carry them.
  if (!(largest > 0)) return false;
  const double scale = g0 / f0;
  for (LONG i = 1; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      const double f = Coordinate(from[i], a) - Coordinate(s, a), g = Coordinate(to[i], a) - Coordinate(t, a);
      const bool fSmall = std::fabs(f) <= c_shortcutEpsilon, gSmall = std::fabs(g) <= c_shortcutEpsilon;
      if (fSmall && gSmall) continue;
      // A coordinate that vanishes on one side only cannot come from a uniform scale.
      if (fSmall != gSmall) return false;
      if (!(std::fabs(f * scale - g) <= c_shortcutEpsilon * std::fabs(g))) return false;
    }
  *k = scale;
  return true;
}

}  // namespace

void AffineMatrix3D::Reset() {
  Identity(m_m);
  Identity(m_n);
  m_inverseValid = true;
}

double AffineMatrix3D::Determinant() const {
  const Rows& m = m_m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void AffineMatrix3D::PostMultiply(const AffineMatrix3D& other) {
  Multiply(m_m, other.m_m, m_m);
  Invalidate();
}

void AffineMatrix3D::PreMultiply(const AffineMatrix3D& other) {
  Multiply(other.m_m, m_m, m_m);
  Invalidate();
}

void AffineMatrix3D::Move(double dx, double dy, double dz) {
  m_m[3][0] += dx;
  m_m[3][1] += dy;
  m_m[3][2] += dz;
  Invalidate();
}

// Scaling the columns includes row 3, so the existing translation is scaled too: an x shift of 5
// becomes 10 for sx = 2.
void AffineMatrix3D::Scale(double sx, double sy, double sz) {
  const double s[3] = {sx, sy, sz};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m_m[r][c] *= s[c];
  Invalidate();
}

// Axis-angle rotation about a line through the origin. The axis need not have unit length but must
// not be zero, since it is divided by its length. About +z, 90 degrees takes (1, 0, 0) to (0, 1,
// 0).
void AffineMatrix3D::Rotate(double angle, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  const double ux = x / length, uy = y / length, uz = z / length;
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Rows n;
  Identity(n);
  n[0][0] = t * ux * ux + c, n[0][1] = t * ux * uy + s * uz, n[0][2] = t * ux * uz - s * uy;
  n[1][0] = t * ux * uy - s * uz, n[1][1] = t * uy * uy + c, n[1][2] = t * uy * uz + s * ux;
  n[2][0] = t * ux * uz + s * uy, n[2][1] = t * uy * uz - s * ux, n[2][2] = t * uz * uz + c;
  Multiply(m_m, n, m_m);
  Invalidate();
}

void AffineMatrix3D::Rotate(double xAngle, double yAngle, double zAngle) {
  double r[3][3];
  AngleRotation(xAngle, yAngle, zAngle, r);
  Rows n;
  Identity(n);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) n[i][j] = r[i][j];
  Multiply(m_m, n, m_m);
  Invalidate();
}

// Reads the matrix as row scales times an AngleRotation matrix.
void AffineMatrix3D::QueryRotations(double* rx, double* ry, double* rz) const {
  const Rows& m = m_m;
  // Row 2 is kz * (s2, -s1 c2, c1 c2).
  const double x = std::atan2(-m[2][1], m[2][2]);
  const double c1 = std::cos(x), s1 = std::sin(x);
  // q is kz * c2, taken through the larger of sine and cosine to keep the divisor away from 0. It
  // is never negative, so ry stays within plus or minus 90 degrees.
  const double q = std::fabs(s1) > std::fabs(c1) ? -m[2][1] / s1 : m[2][2] / c1;
  const double y = std::atan2(m[2][0], q);
  // Row 0 is kx * (c2 c3, s1 s2 c3 + c1 s3, s1 s3 - c1 s2 c3): c1 M01 + s1 M02 = kx s3, and
  // kx c3 comes from whichever of M00 / c2 and (s1 M01 - c1 M02) / s2 divides by the larger.
  const double c2 = std::cos(y), s2 = std::sin(y);
  const double kxs3 = c1 * m[0][1] + s1 * m[0][2];
  const double kxc3 = std::fabs(c2) >= std::fabs(s2) ? m[0][0] / c2 : (s1 * m[0][1] - c1 * m[0][2]) / s2;
  const double z = std::atan2(kxs3, kxc3);
  if (rx) *rx = x;
  if (ry) *ry = y;
  if (rz) *rz = z;
}

// Because the angles are chosen to make kx and kz positive, a mirroring shows up as a negative ky:
// diag(-1, 1, 1) gives rz = 180 degrees and scales 1, -1, 1.
void AffineMatrix3D::QueryScales(double* kx, double* ky, double* kz) const {
  double rx, ry, rz, r[3][3];
  QueryRotations(&rx, &ry, &rz);
  AngleRotation(rx, ry, rz, r);
  // Each row's scale from the rotation's entry of largest magnitude in that row.
  double k[3];
  for (int row = 0; row < 3; ++row) {
    int best = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(r[row][i]) > std::fabs(r[row][best])) best = i;
    k[row] = m_m[row][best] / r[row][best];
  }
  if (kx) *kx = k[0];
  if (ky) *ky = k[1];
  if (kz) *kz = k[2];
}

// Multiplying by the transposed rotation turns row 3 back, giving the shift as applied before the
// rotation. Move(1, 0, 0) followed by 90 degrees about z stores (0, 1, 0) and answers (1, 0, 0).
void AffineMatrix3D::QueryTranslations(double* tx, double* ty, double* tz) const {
  double rx, ry, rz, r[3][3];
  QueryRotations(&rx, &ry, &rz);
  AngleRotation(rx, ry, rz, r);
  const double* l = m_m[3];
  double t[3];
  for (int i = 0; i < 3; ++i) t[i] = l[0] * r[i][0] + l[1] * r[i][1] + l[2] * r[i][2];
  if (tx) *tx = t[0];
  if (ty) *ty = t[1];
  if (tz) *tz = t[2];
}

bool AffineMatrix3D::UpdateInverse() const {
  if (m_inverseValid) return true;
  const Rows& m = m_m;
  const double d = Determinant();
  // Only an exact 0 is refused, with m_n untouched; a NaN determinant passes and yields a NaN
  // inverse.
  if (d == 0) return false;
  Rows& n = m_n;
  n[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
  n[0][1] = (m[2][1] * m[0][2] - m[0][1] * m[2][2]) / d;
  n[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
  n[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
  n[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
  n[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
  n[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
  n[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
  n[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
  // Needs the 3x3 part of n finished first. A scale of 2 with shift 6 inverts to 0.5 with shift
  // -3.
  for (int c = 0; c < 3; ++c) n[3][c] = -(n[0][c] * m[3][0] + n[1][c] * m[3][1] + n[2][c] * m[3][2]);
  n[0][3] = n[1][3] = n[2][3] = 0;
  n[3][3] = 1;
  m_inverseValid = true;
  return true;
}

bool AffineMatrix3D::TransformPoints(bool reverse, LONG n, const double* in, double* out) const {
  if (reverse && !UpdateInverse()) return false;
  const Rows& m = reverse ? m_n : m_m;
  for (LONG i = 0; i < n; ++i) Apply(m, in + 3 * i, out + 3 * i);
  return true;
}

bool AffineMatrix3D::TransformPoints(bool reverse, LONG n, const double* in, LONG* out) const {
  if (reverse && !UpdateInverse()) return false;
  const Rows& m = reverse ? m_n : m_m;
  for (LONG i = 0; i < n; ++i) {
    double p[3];
    Apply(m, in + 3 * i, p);
    for (int c = 0; c < 3; ++c) out[3 * i + c] = AffineMatrix::RoundToDevice(p[c]);
  }
  return true;
}

WKSPointZ AffineMatrix3D::Transform(const WKSPointZ& p) const {
  const double in[3] = {p.X, p.Y, p.Z};
  double out[3];
  Apply(m_m, in, out);
  return {out[0], out[1], out[2]};
}

AffineMatrix3D::FitStatus AffineMatrix3D::Fit(LONG n, const WKSPointZ* from, const WKSPointZ* to, double* forward,
                                              double* reverse, double* forwardRms, double* reverseRms) {
  // An affine map has 12 unknowns and each pair gives 3 equations, hence at least four pairs. This
  // return alone leaves the matrix as it was.
  if (n < 4 || !from || !to) return FitStatus::TooFewPoints;
  // The short cut writes only the diagonal and relies on zeros elsewhere. A Singular answer leaves
  // this identity behind.
  Reset();
  const WKSPointZ s = from[0], t = to[0];
  double k = 1;
  if (ShortCut(n, from, to, &k)) {
    m_m[0][0] = m_m[1][1] = m_m[2][2] = k;
  } else {
    // (1, x, y, z) -> (X, Y, Z) over the pairs shifted to their first, which keeps the columns
    // of similar size however far from the origin the points lie.
    Matrix design(static_cast<size_t>(n), 4), observations(static_cast<size_t>(n), 3), solution(4, 3);
    for (LONG i = 0; i < n; ++i) {
      const size_t r = static_cast<size_t>(i);
      design(r, 0) = 1;
      design(r, 1) = from[i].X - s.X;
      design(r, 2) = from[i].Y - s.Y;
      design(r, 3) = from[i].Z - s.Z;
      observations(r, 0) = to[i].X - t.X;
      observations(r, 1) = to[i].Y - t.Y;
      observations(r, 2) = to[i].Z - t.Z;
    }
    if (!design.LeastSquareAdjustment(observations, solution, c_rankThreshold)) return FitStatus::Singular;
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) m_m[r][c] = solution(static_cast<size_t>(r + 1), static_cast<size_t>(c));
      // Solution row 0 belongs to the column of ones and is the shift; rows 1 to 3 are the x, y
      // and z coefficients.
      m_m[3][c] = solution(0, static_cast<size_t>(c));
    }
  }
  const double shift[3] = {t.X, t.Y, t.Z};
  // Undoes the shift to the first pair. With k = 2, s.X = 1 and t.X = 5 the x shift is 5 - 2 = 3,
  // so 1 maps to 5.
  for (int c = 0; c < 3; ++c) m_m[3][c] += shift[c] - (s.X * m_m[0][c] + s.Y * m_m[1][c] + s.Z * m_m[2][c]);
  // Reset marked the identity inverse valid; without this line UpdateInverse would keep it for the
  // new matrix.
  m_inverseValid = false;
  const double fr = Residuals(m_m, n, from, to, forward);
  if (forwardRms) *forwardRms = fr;
  // On NoInverse the forward fit and its residuals stand, while the reverse outputs are not
  // written.
  if (!UpdateInverse()) return FitStatus::NoInverse;
  const double rr = Residuals(m_n, n, to, from, reverse);
  if (reverseRms) *reverseRms = rr;
  return FitStatus::Fitted;
}

}  // namespace KOVA
