// An affine map of space as a 4x4 matrix with its inverse cached: the 3D counterpart of
// AffineMatrix, held by the 3D affine transformation object and built on the stack by the
// geometries that move, scale and rotate themselves in space.
//
// Points are row vectors: [x' y' z' 1] = [x y z 1] * M, so the translation is the fourth row
// and the fourth column stays (0, 0, 0, 1) under every operation. Move, Scale and Rotate
// post-multiply: a later step applies after an earlier one. Nothing is checked: NaN and
// infinities go into the matrix and come out in the points. The inverse is rebuilt on the first
// reverse use after a change and fails only for a determinant of exactly 0. One matrix is used
// by one thread at a time (the inverse cache is mutable).
#pragma once

#include <vector>

#include "obcore/wks.h"
#include "vexa/platform/windows.h"

namespace KOVA {

class AffineMatrix3D {
 public:
  using Rows = double[4][4];

  AffineMatrix3D() { Reset(); }
  AffineMatrix3D(const AffineMatrix3D&) = default;
  AffineMatrix3D& operator=(const AffineMatrix3D&) = default;

  // The identity, with a valid inverse.
  void Reset();

  double At(int r, int c) const { return m_m[r][c]; }
  const Rows& Forward() const { return m_m; }
  // The upper-left 3x3's determinant: negative for a map that reverses orientation.
  double Determinant() const;

  // ---- composition ----
  // M <- M * other: other applies after this map.
  void PostMultiply(const AffineMatrix3D& other);
  // M <- other * M: other applies before this map.
  void PreMultiply(const AffineMatrix3D& other);
  void Move(double dx, double dy, double dz);
  // Scale about the coordinate origin.
  void Scale(double sx, double sy, double sz);
  // Rotation by angle about the axis (x, y, z) through the origin, counter-clockwise seen from
  // the axis's tip; the axis is made unit here and must not be of length 0.
  void Rotate(double angle, double x, double y, double z);
  // About Z by zAngle, then about Y by yAngle, then about X by xAngle, each right-handed.
  void Rotate(double xAngle, double yAngle, double zAngle);

  // ---- read-outs ----
  // Taken as M = diag(kx, ky, kz) * R(rx, ry, rz) with translation row t * R: a scale about
  // the origin, a move by t, then the rotation Rotate(rx, ry, rz). For positive scales and
  // |ry| < pi/2 they give back the values composed.
  void QueryRotations(double* rx, double* ry, double* rz) const;
  void QueryScales(double* kx, double* ky, double* kz) const;
  void QueryTranslations(double* tx, double* ty, double* tz) const;

  // ---- fit to control points ----
  enum class FitStatus {
    Fitted,       // M holds the fit and has an inverse
    TooFewPoints, // fewer than 4 pairs
    Singular,     // the sources determine no affine map (M is the identity)
    NoInverse,    // M holds the fit, but its determinant is 0 (coplanar targets)
  };
  // The affine map that carries from[i] to to[i] in the least-squares sense over n >= 4 pairs.
  // A pure translation or a uniform scale about the first pair is taken exactly, even from
  // coplanar sources. The arrays are only read. forward and reverse (n entries each, may be
  // null) receive the residuals, the distances of from[i] * M to to[i] and of to[i] * inverse
  // to from[i]; the RMS values the root mean square of each (reverse only when there is an
  // inverse).
  FitStatus Fit(LONG n, const WKSPointZ* from, const WKSPointZ* to, double* forward, double* reverse,
                double* forwardRms, double* reverseRms);

  // ---- the inverse ----
  bool UpdateInverse() const;
  const Rows& Inverse() const { return m_n; }

  // ---- points ----
  // n points as x, y, z triples; in may be out. Reverse applies the inverse; without one it
  // answers false and writes nothing. n <= 0 does nothing.
  bool TransformPoints(bool reverse, LONG n, const double* in, double* out) const;
  // The same, each coordinate rounded half away from zero to a 32-bit integer.
  bool TransformPoints(bool reverse, LONG n, const double* in, LONG* out) const;
  WKSPointZ Transform(const WKSPointZ& p) const;

 private:
  void Invalidate() { m_inverseValid = false; }

  Rows m_m;
  mutable Rows m_n;
  mutable bool m_inverseValid = true;
};

}  // namespace KOVA
