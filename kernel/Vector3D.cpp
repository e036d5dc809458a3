#include "kernel/Vector3D.h"

#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/Vector3DTerms.h"
#include "vexa/geometry.h"

namespace KOVA {

using WKS::Add;
using WKS::Mul;
using WKS::Norm;
using WKS::Sub;
using vector3d::Diagonal;
using vector3d::Exceeds;
using vector3d::RootOfTerms;

namespace {
inline bool Same(const WKSPointZ& a, const WKSPointZ& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
}  // namespace

namespace {
// DotProduct's sum without its zero flag, inline for the inner loops.
inline double PlainDot(const WKSPointZ& a, const WKSPointZ& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
}  // namespace

double Vector3DKernel::DotProduct(const WKSPointZ& a, const WKSPointZ& b, bool* isZero) {
  const double p1 = a.X * b.X, p2 = a.Y * b.Y, p3 = a.Z * b.Z;
  const double sum = p1 + p2 + p3;
  if (isZero) *isZero = std::fabs(sum) <= c_Fudge * (1 + std::fabs(p1) + std::fabs(p2) + std::fabs(p3));
  return sum;
}

double Vector3DKernel::WorkingTolerance(double s) { return vector3d::TolerancesInForce().Working(s); }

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

namespace {

// The nearest point with the working tolerance already read, so that Distance reads the
// thread's record once. length is |b - a|.
void Nearest(ULONG extension, const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b, double lenSq,
             double length, double tol, bool asRatio, WKSPointZ* nearest, double* squaredDistance, double* along) {
  const WKSPointZ v = Sub(b, a);
  const double dot = Vector3DKernel::DotProduct(Sub(p, a), v, nullptr);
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
    *squaredDistance = Vector3DKernel::DotProduct(d, d, nullptr);
  }
  if (along) *along = asRatio ? t : t * length;
}

}  // namespace

void Vector3DKernel::QueryPointAndDistance(ULONG extension, const WKSPointZ& p, const WKSPointZ& a,
                                           const WKSPointZ& b, bool asRatio, WKSPointZ* nearest,
                                           double* squaredDistance, double* along) {
  const WKSPointZ v = Sub(b, a);
  const double lenSq = DotProduct(v, v, nullptr);
  const double length = std::sqrt(lenSq);
  Nearest(extension, p, a, b, lenSq, length, WorkingTolerance(length), asRatio, nearest, squaredDistance, along);
}

double vector3d::SquaredPointSegmentDistance(const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b,
                                             const TolerancesInForce& tolerances, WKSPointZ* nearest) {
  const WKSPointZ v = Sub(b, a);
  const double lenSq = PlainDot(v, v);
  const double length = std::sqrt(lenSq);
  double q = 0;
  Nearest(0, p, a, b, lenSq, length, tolerances.Working(length), true, nearest, &q, nullptr);
  return q;
}

double Vector3DKernel::Distance(const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b, ULONG extension,
                                LONG metric, LONG* location) {
  const WKSPointZ v = Sub(b, a);
  const double lenSq = DotProduct(v, v, nullptr);
  const double length = std::sqrt(lenSq);
  const double tol = WorkingTolerance(length);
  WKSPointZ n;
  if (location) {
    double q = 0, t = 0;
    Nearest(extension, p, a, b, lenSq, length, tol, true, &n, &q, &t);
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
    Nearest(extension, p, a, b, lenSq, length, tol, true, &n, nullptr, nullptr);
  }
  const double d = Norm(Sub(n, p), metric);
  return d <= tol ? 0 : d;
}

// ---- vectors, boxes and segment pairs ----

WKSPointZ Vector3DKernel::CrossProduct(const WKSPointZ& a, const WKSPointZ& b) { return vector3d::Cross(a, b); }

void Vector3DKernel::QueryNearestPoint(const WKSPointZ& p, const WKSEnvelopeZ& box, WKSPointZ* nearest) {
  if (!nearest) return;
  WKSPointZ q = p;
  bool inside = true;
  auto clamp = [&inside](double& v, double lo, double hi) {
    if (v > hi) {
      v = hi;
      inside = false;
    } else if (v < lo) {
      v = lo;
      inside = false;
    }
  };
  clamp(q.Z, box.ZMin, box.ZMax);
  clamp(q.Y, box.YMin, box.YMax);
  clamp(q.X, box.XMin, box.XMax);
  if (inside) {
    // Onto the nearest face: only a strictly nearer face replaces the best so far.
    double* coordinate = &q.Z;
    double value = (box.ZMax - p.Z < p.Z - box.ZMin) ? box.ZMax : box.ZMin;
    double best = std::fabs(value - p.Z);
    auto consider = [&](double* c, double v, double lo, double hi) {
      const double face = (hi - v < v - lo) ? hi : lo;
      const double gap = std::fabs(face - v);
      if (gap < best) {
        best = gap;
        coordinate = c;
        value = face;
      }
    };
    consider(&q.Y, p.Y, box.YMin, box.YMax);
    consider(&q.X, p.X, box.XMin, box.XMax);
    *coordinate = value;
  }
  *nearest = q;
}

void Vector3DKernel::QueryNearestPoint(const WKSPointZ& p, LONG count, const WKSPointZ* points, WKSPointZ* nearest) {
  if (!nearest || !points) return;
  double best = NumericConstants::TheInfinity;
  for (LONG i = 0; i < count; ++i) {
    const WKSPointZ d = Sub(points[i], p);
    const double q = DotProduct(d, d, nullptr);
    if (q < best) {
      best = q;
      *nearest = points[i];
    }
  }
}

namespace {
// How far v lies outside [lo, hi]; NaN when any is NaN.
inline double Outside(double v, double lo, double hi) {
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return (v >= lo && v <= hi) ? 0 : NumericConstants::TheNaN;
}
}  // namespace

double Vector3DKernel::Distance(const WKSPointZ& p, const WKSEnvelopeZ& box) {
  if (WKS::IsEmpty(box)) return NumericConstants::TheNaN;
  return std::hypot(Outside(p.X, box.XMin, box.XMax), Outside(p.Y, box.YMin, box.YMax),
                    Outside(p.Z, box.ZMin, box.ZMax));
}

double Vector3DKernel::Distance(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  if (WKS::IsEmpty(a) || WKS::IsEmpty(b)) return NumericConstants::TheNaN;
  auto gap = [](double aMin, double aMax, double bMin, double bMax) {
    return aMax < bMin ? bMin - aMax : (bMax < aMin ? aMin - bMax : 0.0);
  };
  return std::hypot(gap(a.XMin, a.XMax, b.XMin, b.XMax), gap(a.YMin, a.YMax, b.YMin, b.YMax),
                    gap(a.ZMin, a.ZMax, b.ZMin, b.ZMax));
}


double vector3d::SquaredSegmentDistance(const WKSPointZ& from1, const WKSPointZ& to1, const WKSPointZ& from2,
                                        const WKSPointZ& to2, WKSPointZ* nearest1, WKSPointZ* nearest2, bool ray1,
                                        bool ray2, const TolerancesInForce& tolerances) {
  constexpr double c_Fudge = Vector3DKernel::c_Fudge;
  const WKSPointZ u = Sub(to1, from1), v = Sub(to2, from2), w = Sub(from1, from2);
  const double a = PlainDot(u, u), b = PlainDot(u, v), c = PlainDot(v, v);
  const double d = PlainDot(u, w), e = PlainDot(v, w), f = PlainDot(w, w);
  // The working tolerance of the summed lengths, formed only where a comparison comes near
  // the bound every such tolerance keeps below ((sqrt a + sqrt c)^2 <= 2 (a + c)).
  const double bound2 = tolerances.Bound2(2 * (a + c));
  double tol2 = -1;
  auto tolerance2 = [&] {
    if (tol2 < 0) {
      const double tol = tolerances.Working(std::sqrt(a) + std::sqrt(c));
      tol2 = tol * tol;
    }
    return tol2;
  };
  const double D = a * c - b * b;
  const double sN = b * e - c * d, tN = a * e - b * d;
  const bool bounded1 = !ray1, bounded2 = !ray2;
  double s = 0, t = 0;
  // The four edges of the parameter square; a ray's far edge does not exist.
  auto edgeT0 = [&] {
    t = 0;
    s = d >= 0 ? 0 : ((a <= -d && bounded1) ? 1 : -d / a);
  };
  auto edgeT1 = [&] {
    t = 1;
    s = b - d <= 0 ? 0 : ((a <= b - d && bounded1) ? 1 : (b - d) / a);
  };
  auto edgeS0 = [&] {
    s = 0;
    t = e <= 0 ? 0 : ((c <= e && bounded2) ? 1 : e / c);
  };
  auto edgeS1 = [&] {
    s = 1;
    t = b + e <= 0 ? 0 : ((c <= b + e && bounded2) ? 1 : (b + e) / c);
  };
  const double rounding = (std::fabs(a * c) + 1 + b * b) * c_Fudge;
  const bool parallel = !(D >= rounding && (D > bound2 || D >= tolerance2()));
  if (!parallel) {
    const bool tInside = tN >= 0 && (tN < D || !bounded2);
    const bool tAbove = tN >= D && bounded2;
    if (sN >= 0 && (sN < D || !bounded1)) {
      if (tInside) {
        s = sN * (1 / D);
        t = tN * (1 / D);
      } else if (tAbove) {
        edgeT1();
      } else {
        edgeT0();
      }
    } else if (sN >= D && bounded1) {
      if (tAbove) {
        if (c - b - e > 0)
          edgeS1();
        else
          edgeT1();
      } else if (tInside) {
        edgeS1();
      } else if (-b - e >= 0) {
        edgeT0();
      } else {
        edgeS1();
      }
    } else {
      if (tAbove) {
        if (d - b >= 0)
          edgeS0();
        else
          edgeT1();
      } else if (tInside) {
        edgeS0();
      } else if (d < 0) {
        edgeT0();
      } else {
        edgeS0();
      }
    }
  } else if (!(c > 0)) {
    // The second is a point (or both are): the first's nearest point to it.
    t = 0;
    edgeT0();
    if (!(a > 0)) s = 0;
  } else if (b <= 0) {
    if (e <= 0) {
      s = 0;
      t = 0;
    } else if (c < e && bounded2) {
      t = 1;
      s = (a <= b - d && bounded1) ? 1 : (a > 0 ? (b - d) / a : 0);
      if (s < 0) s = 0;
    } else {
      s = 0;
      t = e / c;
    }
  } else {
    if (c <= e && bounded2) {
      s = 0;
      t = 1;
    } else if (e < 0) {
      t = 0;
      s = (a <= -d && bounded1) ? 1 : -d / a;
    } else {
      s = 0;
      t = e / c;
    }
  }
  if (nearest1) *nearest1 = Add(from1, Mul(s, u));
  if (nearest2) *nearest2 = Add(from2, Mul(t, v));
  const WKSPointZ r = Add(w, Sub(Mul(s, u), Mul(t, v)));
  if (bounded1 && bounded2) {
    // With s and t in [0, 1] the terms weigh at most 1 + a + c + f + 2 (|b| + |d| + |e|), less
    // than 1 + 4 (a + c + f) (|b| <= (a + c) / 2, and so on): past its rounding and the
    // tolerance the distance needs no terms.
    const double q = PlainDot(r, r);
    if (q >= (1 + 4 * (a + c + f)) * c_Fudge && (q > bound2 || q > tolerance2())) return q;
  }
  double terms[6] = {a * s * s, -2 * b * s * t, c * t * t, 2 * d * s, -2 * e * t, f};
  return vector3d::SquaredDistanceOfTerms(terms, 6, tolerance2(), r);
}

double Vector3DKernel::Distance(const WKSPointZ& from1, const WKSPointZ& to1, const WKSPointZ& from2,
                                const WKSPointZ& to2, WKSPointZ* nearest1, WKSPointZ* nearest2, bool ray1,
                                bool ray2) {
  return std::sqrt(vector3d::SquaredSegmentDistance(from1, to1, from2, to2, nearest1, nearest2, ray1, ray2,
                                                    vector3d::TolerancesInForce()));
}

bool Vector3DKernel::Intersects(const WKSPointZ& from1, const WKSPointZ& to1, const WKSPointZ& from2,
                                const WKSPointZ& to2, WKSPointZ* nearest1, WKSPointZ* nearest2, bool ray1,
                                bool ray2) {
  return Distance(from1, to1, from2, to2, nearest1, nearest2, ray1, ray2) == 0;
}


bool Vector3DKernel::Intersects(const WKSPointZ& from, const WKSPointZ& to, const WKSEnvelopeZ& box,
                                WKSPointZ* points, int* count, bool ray) {
  if (count) *count = 0;
  if (WKS::IsEmpty(box)) return false;
  const double tEnd = ray ? NumericConstants::TheInfinity : 1;
  const WKSPointZ d = Sub(to, from);
  const double L = Norm(d, 2);
  // One reach on every axis, the larger of the XY and Z tolerances: a meeting in space is
  // within it in every direction.
  const double tol = WorkingTolerance(L + Diagonal(box));
  // p lies at most a tolerance (measured along the segment) past q.
  auto precedes = [&](double p, double q) {
    return p <= q || (p - q) * L <= std::max(tol, (std::fabs(p * L) + 1 + std::fabs(q * L)) * c_Fudge);
  };
  const double fromC[3] = {from.X, from.Y, from.Z}, toC[3] = {to.X, to.Y, to.Z}, dC[3] = {d.X, d.Y, d.Z};
  const double lo[3] = {box.XMin, box.YMin, box.ZMin}, hi[3] = {box.XMax, box.YMax, box.ZMax};
  double lower = 0, upper = 0;
  for (int axis = 0; axis < 3; ++axis) {
    double l, u;
    if (std::fabs(dC[axis]) <= tol) {
      const double c = toC[axis];
      if (Exceeds(lo[axis], c, tol) || Exceeds(c, hi[axis], tol)) return false;
      // No bound from this axis: a [0, tEnd] here would make a segment that starts inside
      // seem to enter at its start.
      l = -NumericConstants::TheInfinity;
      u = NumericConstants::TheInfinity;
    } else {
      l = (lo[axis] - fromC[axis]) / dC[axis];
      u = (hi[axis] - fromC[axis]) / dC[axis];
      if (dC[axis] < 0) std::swap(l, u);
    }
    if (axis == 0) {
      lower = l;
      upper = u;
    } else {
      if (!(precedes(lower, u) && precedes(l, upper))) return false;
      lower = std::max(lower, l);
      upper = std::min(upper, u);
    }
  }
  if (!(precedes(0, upper) && precedes(lower, tEnd))) return false;
  int n = 0;
  if (points) {
    if (precedes(0, lower)) points[n++] = Add(from, Mul(lower, d));
    if (precedes(upper, tEnd)) points[n++] = Add(from, Mul(upper, d));
  }
  if (count) *count = n;
  return true;
}

double Vector3DKernel::Distance(const WKSPointZ& from, const WKSPointZ& to, const WKSEnvelopeZ& box) {
  if (WKS::IsEmpty(box)) return NumericConstants::TheNaN;
  if (Intersects(from, to, box, nullptr, nullptr, false)) return 0;
  double best = std::min(Distance(from, box), Distance(to, box));
  if (best == 0) return 0;
  // Corner i has the upper X when bit 0 is set, the upper Y for bit 1, the upper Z for bit 2.
  auto corner = [&box](int i) {
    return WKSPointZ{(i & 1) ? box.XMax : box.XMin, (i & 2) ? box.YMax : box.YMin, (i & 4) ? box.ZMax : box.ZMin};
  };
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (i & bit) continue;
      const double e = Distance(from, to, corner(i), corner(i | bit), nullptr, nullptr, false, false);
      if (e < best) best = e;
    }
  return best;
}

bool Vector3DKernel::Intersects(const WKSPointZ& p, const WKSPointZ& from, const WKSPointZ& to, bool ray) {
  const WKSPointZ v = Sub(to, from), w = Sub(p, from);
  const double L = Norm(v, 2);
  const double tol = WorkingTolerance(L);
  // The foot of p on the line: a mean of per-axis ratios would miss points within the
  // tolerance of the line but off it.
  const double lenSq = DotProduct(v, v, nullptr);
  const double t = lenSq > 0 ? DotProduct(w, v, nullptr) / lenSq : 0;
  if (!(-t * L <= tol)) return false;
  if (!ray && !((t - 1) * L <= tol)) return false;
  const WKSPointZ gap = Sub(p, Add(from, Mul(t, v)));
  bool zero = false;
  const double q = DotProduct(gap, gap, &zero);
  return q <= tol * tol || zero;
}

}  // namespace KOVA
