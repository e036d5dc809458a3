#include "kernel/Vector3D.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "vexa/geometry.h"

namespace KOVA {

using WKS::Add;
using WKS::Mul;
using WKS::Norm;
using WKS::Sub;

namespace {
inline bool Same(const WKSPointZ& a, const WKSPointZ& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
}  // namespace

double Vector3DKernel::DotProduct(const WKSPointZ& a, const WKSPointZ& b, bool* isZero) {
  const double p1 = a.X * b.X, p2 = a.Y * b.Y, p3 = a.Z * b.Z;
  const double sum = p1 + p2 + p3;
  if (isZero) *isZero = std::fabs(sum) <= c_Fudge * (1 + std::fabs(p1) + std::fabs(p2) + std::fabs(p3));
  return sum;
}

double Vector3DKernel::WorkingTolerance(double s) {
  const ThreadGlobals* g = GetGlobals();
  const double e = s * c_Fudge;
  const double xy = g->xyToleranceSet ? g->xyTolerance : e;
  const double z = (g->attributeToleranceMask & kovaAttrZ) ? g->zTolerance : e;
  return xy > z ? xy : z;
}

WKSPointZ Vector3DKernel::QueryPoint(const WKSPointZ& a, const WKSPointZ& b, ULONG extension, double value,
                                     bool asRatio) {
  const WKSPointZ v = Sub(b, a);
  const double length = Norm(v, 2);
  const double tol = WorkingTolerance(length);
  if (value < 0 && (extension & 3) == 0) value = 0;
  double t;
  if (asRatio) {
    if (value > 1 && (extension & 12) == 0) value = 1;
    t = value;
  } else if (value == 0) {
    t = 0;
  } else {
    if (!(length > 0)) return {NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN};
    t = (value > length && (extension & 12) == 0) ? 1 : value / length;
  }
  // The snap compares lengths along the segment: a ratio against a length tolerance would
  // snap a long segment's points from far off its ends.
  if (std::fabs(t) * length < tol) return a;
  if (std::fabs(1 - t) * length < tol) return b;
  return Add(a, Mul(t, v));
}

void Vector3DKernel::QueryPointAndDistance(ULONG extension, const WKSPointZ& p, const WKSPointZ& a,
                                           const WKSPointZ& b, bool asRatio, WKSPointZ* nearest,
                                           double* squaredDistance, double* along) {
  const WKSPointZ v = Sub(b, a);
  const double dot = DotProduct(Sub(p, a), v, nullptr);
  const double lenSq = DotProduct(v, v, nullptr);
  const double length = std::sqrt(lenSq);
  WKSPointZ local;
  WKSPointZ& n = nearest ? *nearest : local;
  double t;
  if (lenSq == 0) {
    t = 0;
    n = a;
  } else if (dot <= 0 && (extension & 3) == 0) {
    t = 0;
    n = a;
  } else if (dot >= lenSq && (extension & 12) == 0) {
    t = 1;
    n = b;
  } else {
    const double tol = WorkingTolerance(length);
    t = dot / lenSq;
    n = Add(Mul(1 - t, a), Mul(t, b));
    // Ends within tolerance are the ends exactly, so callers can compare them.
    if (Norm(Sub(n, a), 0) <= tol) {
      n = a;
      t = 0;
    } else if (Norm(Sub(n, b), 0) <= tol) {
      n = b;
      t = 1;
    }
  }
  if (squaredDistance) {
    const WKSPointZ d = Sub(p, n);
    *squaredDistance = DotProduct(d, d, nullptr);
  }
  if (along) *along = asRatio ? t : t * length;
}

double Vector3DKernel::Distance(const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b, ULONG extension,
                                LONG metric, LONG* location) {
  const double tol = WorkingTolerance(Norm(Sub(b, a), 2));
  WKSPointZ n;
  if (location) {
    double q = 0, t = 0;
    QueryPointAndDistance(extension, p, a, b, true, &n, &q, &t);
    const bool within = q <= tol * tol;
    if (Norm(Sub(a, b), metric) <= tol) {
      *location = within ? RelationDegenerate + RelationOnLine : RelationDegenerate;
    } else {
      LONG code = within ? RelationOnLine : 0;
      if (Same(n, a))
        code += RelationAtStart;
      else if (Same(n, b))
        code += RelationAtEnd;
      else if (t < 0)
        code += RelationBeforeStart;
      else if (t > 1)
        code += RelationBeyondEnd;
      else
        code += RelationWithin;
      *location = code;
    }
  } else {
    QueryPointAndDistance(extension, p, a, b, true, &n, nullptr, nullptr);
  }
  const double d = Norm(Sub(n, p), metric);
  return d <= tol ? 0 : d;
}

}  // namespace KOVA
