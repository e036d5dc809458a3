// A planar affine map as a 3x3 matrix with its inverse cached.
//
// Points are row vectors: [x' y' 1] = [x y 1] * M, so
//   x' = x * m[0][0] + y * m[1][0] + m[2][0]
//   y' = x * m[0][1] + y * m[1][1] + m[2][1]
// The third column is always (0, 0, 1); every operation that writes the matrix keeps it so,
// even when NaN or infinities go into the other entries. M * P applies M first, then P.
//
// Steps append: Move, Scale and Rotate post-multiply, so a later step applies after an earlier
// one (Move(-c), Rotate(a), Move(c) rotates about c). Nothing is checked: NaN and infinities
// go into the matrix and come out in the points. The inverse is rebuilt on the first reverse
// use after a change and fails only for a determinant of exactly 0.
//
// The value is what the affine transformation object holds; that object adds the COM
// interfaces, the spatial reference and the residuals it keeps around it. Like every object
// of the library, one matrix is used by one thread at a time (the inverse cache is mutable).
#pragma once

#include "obcore/wks.h"
#include "vexa/platform/windows.h"

namespace KOVA {

class AffineMatrix {
 public:
  using Rows = double[3][3];

  AffineMatrix() { Reset(); }
  AffineMatrix(const AffineMatrix&) = default;
  AffineMatrix& operator=(const AffineMatrix&) = default;

  // The identity, with a valid inverse.
  void Reset();

  // ---- the matrix ----
  // Row r, column c of M; r and c are 0 to 2.
  double At(int r, int c) const { return m_m[r][c]; }
  const Rows& Forward() const { return m_m; }
  // Writes the first two columns of row r (the third stays 0, 0, 1).
  void SetRow(int r, double c0, double c1);
  // m00 m10 m20 m01 m11 m21: x' = c0 x + c1 y + c2, y' = c3 x + c4 y + c5.
  void SetLinearCoefficients(const double c[6]);
  // The forward coefficients, or the inverse's (false, nothing written, when M has none).
  bool QueryLinearCoefficients(bool reverse, double c[6]) const;
  // m00 m11 - m01 m10: negative for a map that reverses orientation.
  double Determinant() const { return m_m[0][0] * m_m[1][1] - m_m[0][1] * m_m[1][0]; }

  // ---- composition ----
  // M <- M * other: other applies after this map.
  void PostMultiply(const AffineMatrix& other);
  // M <- other * M: other applies before this map.
  void PreMultiply(const AffineMatrix& other);
  // Translation, scale about the coordinate origin, counter-clockwise rotation (radians)
  // about the coordinate origin; each applies after the steps before it.
  void Move(double dx, double dy);
  void Scale(double sx, double sy);
  void Rotate(double angle);

  // ---- fits to control points ----
  // What a fit answers; the transformation object turns TooFewPoints into its "too few control
  // points" result and the three refusals after it into "the points cannot be fitted".
  enum class FitStatus {
    Fitted,        // M holds the fit
    TooFewPoints,  // fewer pairs than half the model's parameters, or a null array
    NotFinite,     // a coordinate of the first n pairs is NaN or infinite, or the fit overflows
    Degenerate,    // the sources cannot determine the fit: all of them coincide
    NotExact,      // as many equations as parameters (two pairs), yet the fit misses a target
                   // by more than 1e-10 of the targets' extent (width + height)
  };
  // The similarity u = a x - b y + c, v = b x + a y + d that carries from[i] to to[i] in the
  // least-squares sense: a rotation, a uniform scale and a shift; at least two pairs. Targets
  // that are one uniform scale of the sources about the first pair (the same points included)
  // give that scale exactly; targets that all coincide give the map onto that point
  // (determinant 0), which is the least-squares answer. Every answer but Fitted leaves the
  // matrix as it was. The arrays are only read. Throws only std::bad_alloc, and only for more
  // than c_FitStackPairs pairs; the matrix is unchanged then.
  FitStatus DefineConformalFromControlPointsEx(LONG n, const WKSPoint* from, const WKSPoint* to);
  static constexpr LONG c_FitStackPairs = 16;
  // The affine map u = c0 x + c1 y + c2, v = c3 x + c4 y + c5 that carries from[i] to to[i] in
  // the least-squares sense; at least three pairs, exact through three. Sources that all lie on
  // one line are Degenerate; three pairs the fit misses are NotExact (as above). Every answer but
  // Fitted leaves the matrix as it was; nothing is allocated.
  FitStatus DefineFromControlPointsEx(LONG n, const WKSPoint* from, const WKSPoint* to);
  // Per pair the distance from the image of from[i] to to[i] (reverse: from the reverse image
  // of to[i] to from[i]) into residuals when it is not null; answers their root mean square,
  // 0 for n <= 0, NaN for a reverse without inverse (nothing written then).
  double Residuals(bool reverse, LONG n, const WKSPoint* from, const WKSPoint* to, double* residuals) const;

  // ---- the inverse ----
  // Brings the inverse up to date; false (and nothing changes) when the determinant is
  // exactly 0. A NaN determinant gives a NaN inverse, not a failure.
  bool UpdateInverse() const;
  // N, valid after UpdateInverse answered true.
  const Rows& Inverse() const { return m_n; }

  // ---- points ----
  // n points as x, y pairs; in may be out. Reverse applies N; without an inverse it answers
  // false and writes nothing. n <= 0 does nothing.
  bool TransformPoints(bool reverse, LONG n, const double* in, double* out) const;
  // The same, each coordinate rounded half away from zero to a 32-bit integer: 2.5 gives 3,
  // -2.5 gives -3, -0.4 gives 0. Coordinates beyond the range saturate; NaN gives 0.
  bool TransformPoints(bool reverse, LONG n, const double* in, LONG* out) const;
  // One point forward.
  WKSPoint Transform(const WKSPoint& p) const;
  // One coordinate as TransformPoints rounds it.
  static LONG RoundToDevice(double v);

 private:
  const Rows* Select(bool reverse) const;

  Rows m_m;
  mutable Rows m_n;
  mutable bool m_inverseValid = true;
};

}  // namespace KOVA
