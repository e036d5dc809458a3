// Arithmetic the 3D kernel's operations share: squared distances summed from their terms,
// tolerance comparisons that hold against rounding, and box sizes.
#pragma once

#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobalsInline.h"
#include "kernel/Vector3D.h"
#include "kernel/WKSOps.h"
#include "vexa/geometry.h"

namespace KOVA::vector3d {

// The terms of a squared distance summed smallest first, which keeps the cancellation of the
// large ones small, taken as a distance: 0 below their rounding or the squared tolerance; NaN
// stays NaN.
inline double RootOfTerms(double* terms, int n, double tol2) {
  std::sort(terms, terms + n, [](double x, double y) { return std::fabs(x) < std::fabs(y); });
  double q = 0, magnitude = 0;
  for (int i = 0; i < n; ++i) {
    q += terms[i];
    magnitude += std::fabs(terms[i]);
  }
  if (q < 0) return 0;
  if (q < std::max((1 + magnitude) * Vector3DKernel::c_Fudge, tol2)) return 0;
  return std::sqrt(q);
}

// The distance between the two nearest points (their difference r), measured directly: a sum
// of the squared distance's terms would lose the small distance of nearly meeting inputs to the
// cancellation of its large terms. It is exactly 0 below the terms' rounding (1e-14 of 1 plus
// their magnitudes) or below the squared tolerance; NaN stays NaN.
inline double SquaredDistanceOfTerms(const double* terms, int n, double tol2, const WKSPointZ& r) {
  double magnitude = 0;
  for (int i = 0; i < n; ++i) magnitude += std::fabs(terms[i]);
  const double q = r.X * r.X + r.Y * r.Y + r.Z * r.Z;
  if (q < std::max((1 + magnitude) * Vector3DKernel::c_Fudge, tol2)) return 0;
  return q;
}
inline double DistanceOfTerms(const double* terms, int n, double tol2, const WKSPointZ& r) {
  return std::sqrt(SquaredDistanceOfTerms(terms, n, tol2, r));
}



// The squares of the thread's tolerances in force (0 where none is), read once where an
// operation starts: a call made after its values fill the registers would have to save them
// all, which costs the small distances as much as their arithmetic.
struct TolerancesInForce {
  double xy, z, xy2, z2;
  bool xySet, zSet;

  TolerancesInForce() {
    const ThreadGlobals* g = GetGlobalsInline();
    xySet = g->xyToleranceSet;
    zSet = (g->attributeToleranceMask & kovaAttrZ) != 0;
    xy = xySet ? g->xyTolerance : 0;
    z = zSet ? g->zTolerance : 0;
    xy2 = xy * xy;
    z2 = z * z;
  }
  // Vector3DKernel::WorkingTolerance with the tolerances read.
  double Working(double s) const {
    const double e = s * Vector3DKernel::c_Fudge;
    const double x = xySet ? xy : e, y = zSet ? z : e;
    return x > y ? x : y;
  }
  // q (a squared distance) lies beyond the square of every working tolerance that can be
  // formed for a length scale whose square is at most scale2: the tolerances in force, and
  // scale * c_Fudge where none is. False when a tolerance is NaN, so the caller forms its own.
  bool Beyond(double q, double scale2) const {
    return PastThreads(q) && q > scale2 * (Vector3DKernel::c_Fudge * Vector3DKernel::c_Fudge);
  }
  // q lies beyond the squares of the thread's tolerances in force; false when one is NaN.
  bool PastThreads(double q) const { return q > xy2 && q > z2; }
  // The square of the largest working tolerance that can be formed for a length scale whose
  // square is at most scale2; NaN when a tolerance in force is NaN, so that no comparison with
  // it holds and the caller forms its own.
  double Bound2(double scale2) const {
    if (std::isnan(xy2) || std::isnan(z2)) return NumericConstants::TheNaN;
    return std::max({xy2, z2, scale2 * (Vector3DKernel::c_Fudge * Vector3DKernel::c_Fudge)});
  }
};

// The square of Vector3DKernel's distance between two segments (or rays), 0 where that is 0,
// under the tolerances read: a caller taking the least of several distances takes one root,
// of the least square, and reads the tolerances once.
double SquaredSegmentDistance(const WKSPointZ& from1, const WKSPointZ& to1, const WKSPointZ& from2,
                              const WKSPointZ& to2, WKSPointZ* nearest1, WKSPointZ* nearest2, bool ray1, bool ray2,
                              const TolerancesInForce& tolerances);

// The squared distance from p to the segment ab (nearest, when asked, its nearest point), ends
// within the working tolerance of the segment's length snapped to, under the tolerances read.
double SquaredPointSegmentDistance(const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b,
                                   const TolerancesInForce& tolerances, WKSPointZ* nearest);

// Vector3DKernel::CrossProduct inline, for the inner loops.
inline WKSPointZ Cross(const WKSPointZ& a, const WKSPointZ& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// x exceeds y by more than the tolerance k, or than the rounding of both.
inline bool Exceeds(double x, double y, double k) {
  return x - y > std::max(k, (std::fabs(x) + 1 + std::fabs(y)) * Vector3DKernel::c_Fudge);
}

inline double Diagonal(const WKSEnvelopeZ& box) {
  return WKS::Norm(WKSPointZ{box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin}, 2);
}

}  // namespace KOVA::vector3d
