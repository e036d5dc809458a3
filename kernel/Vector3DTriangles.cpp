// The triangle operations of the 3D kernel: a point, a segment, a triangle or a box against a
// triangle. Planar cases drop the coordinate along which the normal is largest and go to the
// 2D kernel's triangle tests.
#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/Vector3D.h"
#include "kernel/Vector3DTerms.h"

namespace KOVA {

using WKS::Add;
using WKS::Mul;
using WKS::Norm;
using WKS::Sub;
using vector3d::Diagonal;
using vector3d::Exceeds;
using vector3d::RootOfTerms;

namespace {

// The Euclidean length without hypot's guard against overflow, which coordinates that square
// to less than 1e308 never need.
inline double Length(const WKSPointZ& v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

// Below this ratio of det to a c (the squared sine of the triangle's angle at V0) the triangle
// is a sliver whose interior solution carries too much rounding to stand alone.
constexpr double c_sliver = 1e-2;

inline bool Sliver(const WKSPointZ& normal, const WKSPointZ& e0, const WKSPointZ& e1) {
  const double nn = normal.X * normal.X + normal.Y * normal.Y + normal.Z * normal.Z;
  const double a = e0.X * e0.X + e0.Y * e0.Y + e0.Z * e0.Z, c = e1.X * e1.X + e1.Y * e1.Y + e1.Z * e1.Z;
  return nn < a * c * c_sliver;
}

inline double Dot(const WKSPointZ& a, const WKSPointZ& b, bool* zero = nullptr) {
  // The same sum as DotProduct; only the zero flag needs its call.
  if (!zero) return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
  return Vector3DKernel::DotProduct(a, b, zero);
}

inline double LongestEdge(const WKSTriangleZ& t) {
  return std::max({Length(Sub(t[1], t[0])), Length(Sub(t[2], t[1])), Length(Sub(t[0], t[2]))});
}

// The triangle has no area worth the name: its height over the longest edge is within tol.
inline bool Flat(const WKSPointZ& normal, const WKSTriangleZ& t, double tol) {
  return !(Length(normal) > tol * LongestEdge(t));
}

// The signed distances (times |n|) of the corners from the plane through `ref` with normal n,
// exactly 0 within the tolerance. A corner at `ref` itself measures from `alt` instead, which
// keeps the difference from vanishing into rounding.
void PlaneDistances(const WKSTriangleZ& t, const WKSPointZ& n, const WKSPointZ& ref, const WKSPointZ& alt,
                    double tol, double tol2, double* d) {
  const double limit = tol * Length(n);
  for (int i = 0; i < 3; ++i) {
    WKSPointZ r = Sub(t[i], ref);
    bool zero = false;
    const double q = Dot(r, r, &zero);
    if (q <= tol2 || zero) r = Sub(t[i], alt);
    zero = false;
    d[i] = Dot(n, r, &zero);
    if (std::fabs(d[i]) <= limit || zero) d[i] = 0;
  }
}

// The interval along the two planes' common line cut out by the triangle whose corner p0 lies
// alone on its side; isect0 <= isect1 with their points.
void MakeInterval(const WKSPointZ& p0, const WKSPointZ& p1, const WKSPointZ& p2, double vp0, double vp1, double vp2,
                  double d0, double d1, double d2, double* isect0, double* isect1, WKSPointZ* pt0, WKSPointZ* pt1) {
  const double ta = d0 / (d0 - d1), tb = d0 / (d0 - d2);
  const double i0 = vp0 + (vp1 - vp0) * ta, i1 = vp0 + (vp2 - vp0) * tb;
  const WKSPointZ q0 = Add(p0, Mul(ta, Sub(p1, p0))), q1 = Add(p0, Mul(tb, Sub(p2, p0)));
  if (i0 <= i1) {
    *isect0 = i0, *isect1 = i1, *pt0 = q0, *pt1 = q1;
  } else {
    *isect0 = i1, *isect1 = i0, *pt0 = q1, *pt1 = q0;
  }
}

// False when every distance is 0 (the triangle lies in the plane): no interval.
bool ComputeInterval(const WKSTriangleZ& t, const double* vp, const double* d, double* i0, double* i1, WKSPointZ* q0,
                     WKSPointZ* q1) {
  if (d[0] * d[1] > 0)
    MakeInterval(t[2], t[0], t[1], vp[2], vp[0], vp[1], d[2], d[0], d[1], i0, i1, q0, q1);
  else if (d[0] * d[2] > 0)
    MakeInterval(t[1], t[0], t[2], vp[1], vp[0], vp[2], d[1], d[0], d[2], i0, i1, q0, q1);
  else if (d[1] * d[2] > 0 || d[0] != 0)
    MakeInterval(t[0], t[1], t[2], vp[0], vp[1], vp[2], d[0], d[1], d[2], i0, i1, q0, q1);
  else if (d[1] != 0)
    MakeInterval(t[1], t[0], t[2], vp[1], vp[0], vp[2], d[1], d[0], d[2], i0, i1, q0, q1);
  else if (d[2] != 0)
    MakeInterval(t[2], t[0], t[1], vp[2], vp[0], vp[1], d[2], d[0], d[1], i0, i1, q0, q1);
  else
    return false;
  return true;
}

inline bool AllSameSide(const double* d) {
  return (d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0);
}

bool CoplanarIntersects(const WKSTriangleZ& t1, const WKSTriangleZ& t2, const WKSPointZ& normal) {
  WKSTriangle a, b;
  Vector3DKernel::ProjectToCoordinatePlane(t1, normal, &a);
  Vector3DKernel::ProjectToCoordinatePlane(t2, normal, &b);
  return Vector2D::Intersects(a, b);
}

// A triangle without area meets what one of its edges meets.
bool FlatIntersects(const WKSTriangleZ& flat, const WKSTriangleZ& other) {
  for (int i = 0; i < 3; ++i)
    if (Vector3DKernel::Intersects(flat[i], flat[(i + 1) % 3], other, nullptr, nullptr, false)) return true;
  return false;
}

// Both ends of the segment lie on one side of the triangle's plane, each more than twice any
// working tolerance the crossing test can form away from it and clear of the rounding of the
// plane distances: the crossing test then finds no crossing of the plane, and what else it
// could find (a meeting with an edge of a sliver or of a triangle without area) the distance
// to the edges finds as well. A cheap look that spares the test's lengths on most segments;
// false whenever it cannot tell, NaN included.
bool ClearOfPlane(const WKSPointZ& from, const WKSPointZ& to, const WKSTriangleZ& t,
                  const vector3d::TolerancesInForce& tolerances) {
  const WKSPointZ e0 = Sub(t[1], t[0]), e1 = Sub(t[2], t[0]);
  const WKSPointZ n{e0.Y * e1.Z - e0.Z * e1.Y, e0.Z * e1.X - e0.X * e1.Z, e0.X * e1.Y - e0.Y * e1.X};
  const WKSPointZ r0 = Sub(from, t[0]), r1 = Sub(to, t[0]);
  const double s0 = Dot(n, r0), s1 = Dot(n, r1);
  if (!(s0 * s1 > 0)) return false;
  // The zero verdict of the test's dot products, by their terms.
  auto magnitude = [&n](const WKSPointZ& r) {
    return 1 + std::fabs(n.X * r.X) + std::fabs(n.Y * r.Y) + std::fabs(n.Z * r.Z);
  };
  constexpr double k = 4 * Vector3DKernel::c_Fudge;
  if (!(std::fabs(s0) > k * magnitude(r0) && std::fabs(s1) > k * magnitude(r1))) return false;
  const double nn = Dot(n, n);
  const double h2 = std::min(s0 * s0, s1 * s1) / nn;
  const WKSPointZ dir = Sub(to, from);
  const double a = Dot(e0, e0), c = Dot(e1, e1), l = Dot(dir, dir);
  // The test's length scale |e0| + |e1| + |dir| squares to at most 3 (a + c + l).
  if (!tolerances.Beyond(h2 / 4, 3 * (a + c + l))) return false;
  return h2 > 1e-20 * (a + c + l + Dot(r0, r0) + Dot(r1, r1));
}

}  // namespace

void Vector3DKernel::ProjectToCoordinatePlane(const WKSPointZ& p, const WKSPointZ& normal, WKSPoint* out) {
  if (!out) return;
  const double ax = std::fabs(normal.X), ay = std::fabs(normal.Y), az = std::fabs(normal.Z);
  const double m = std::max({ax, ay, az});
  if (m == ax)
    *out = {p.Y, p.Z};
  else if (m == ay)
    *out = {p.X, p.Z};
  else
    *out = {p.X, p.Y};
}

void Vector3DKernel::ProjectToCoordinatePlane(const WKSTriangleZ& triangle, const WKSPointZ& normal,
                                              WKSTriangle* out) {
  if (!out) return;
  for (int i = 0; i < 3; ++i) ProjectToCoordinatePlane(triangle[i], normal, &out->corners[i]);
}

namespace {

// The point-triangle distance's rare cases apart, so that the common one keeps its values in
// registers. A triangle without area (or NaN) is the nearest of its edges, a point triangle
// included.
[[gnu::noinline]] double FlatPointDistance(const WKSPointZ& p, const WKSTriangleZ& triangle, double tol,
                                           WKSPointZ* nearest) {
  double best = NumericConstants::TheInfinity;
  WKSPointZ bestPoint = triangle[0];
  for (int i = 0; i < 3; ++i) {
    WKSPointZ n;
    double q = 0;
    Vector3DKernel::QueryPointAndDistance(0, p, triangle[i], triangle[(i + 1) % 3], true, &n, &q, nullptr);
    if (q < best) {
      best = q;
      bestPoint = n;
    }
  }
  if (nearest) *nearest = bestPoint;
  if (std::isnan(best) || std::isinf(best)) return NumericConstants::TheNaN;
  const double dist = std::sqrt(best);
  return dist <= tol ? 0 : dist;
}

// A sliver measured through its normal, whose cross products lose far less than a c - b b,
// and through its edges; foot becomes the nearest point.
[[gnu::noinline]] double SliverPointDistance(const WKSPointZ& p, const WKSTriangleZ& triangle, double tol,
                                             const vector3d::TolerancesInForce& tolerances, WKSPointZ& foot) {
  using vector3d::Cross;
  const WKSPointZ& v0 = triangle[0];
  const WKSPointZ e0 = Sub(triangle[1], v0), e1 = Sub(triangle[2], v0);
  const WKSPointZ n = Cross(e0, e1), r = Sub(p, v0);
  const double nn = Dot(n, n), h = Dot(n, r);
  const double si = Dot(Cross(r, e1), n) / nn, ti = Dot(Cross(e0, r), n) / nn;
  double dist = NumericConstants::TheInfinity;
  if (si >= 0 && ti >= 0 && si + ti <= 1) {
    foot = Sub(p, Mul(h / nn, n));
    dist = std::fabs(h) / std::sqrt(nn);
  }
  // The edges' least square, one root.
  double best2 = NumericConstants::TheInfinity;
  WKSPointZ edgeFoot = foot;
  for (int i = 0; i < 3; ++i) {
    WKSPointZ m;
    const double q = vector3d::SquaredPointSegmentDistance(p, triangle[i], triangle[(i + 1) % 3], tolerances, &m);
    if (q < best2) best2 = q, edgeFoot = m;
  }
  const double edge = std::sqrt(best2);
  if (edge < dist) dist = edge, foot = edgeFoot;
  return dist <= tol ? 0 : dist;
}

// The thread's tolerances read only where they are asked for: a lone point-triangle distance
// asks once, past its arithmetic, and values read up front would hold registers through it.
struct TolerancesOnDemand {
  bool PastThreads(double q) const { return vector3d::TolerancesInForce().PastThreads(q); }
  double Working(double s) const { return vector3d::TolerancesInForce().Working(s); }
  operator vector3d::TolerancesInForce() const { return {}; }
};

// The point-triangle distance under the tolerances given: read (a caller measuring several
// reads them once) or on demand.
template <class Tolerances>
[[gnu::always_inline]] inline double PointTriangleDistance(const WKSPointZ& p, const WKSTriangleZ& triangle,
                                                          WKSPointZ* nearest, const Tolerances& tolerances) {
  constexpr double c_Fudge = Vector3DKernel::c_Fudge;
  const WKSPointZ& v0 = triangle[0];
  const WKSPointZ e0 = Sub(triangle[1], v0), e1 = Sub(triangle[2], v0), D = Sub(v0, p);
  const double a = Dot(e0, e0), b = Dot(e0, e1), c = Dot(e1, e1), d = Dot(e0, D), e = Dot(e1, D), f = Dot(D, D);
  // The working tolerance, formed only where a distance comes near it.
  auto tolerance = [&] { return tolerances.Working(std::sqrt(a) + std::sqrt(c)); };
  const double det = a * c - b * b;
  if (!(det > std::fabs(a * c) * c_Fudge)) return FlatPointDistance(p, triangle, tolerance(), nearest);
  const double sN = b * e - c * d, tN = b * d - a * e;
  double s = 0, t = 0;
  auto edge01 = [&] {
    t = 0;
    s = d >= 0 ? 0 : (-d < a ? -d / a : 1);
  };
  auto edge02 = [&] {
    s = 0;
    t = e >= 0 ? 0 : (-e < c ? -e / c : 1);
  };
  auto edge12 = [&] {
    const double numer = (c + e) - (b + d);
    if (numer < 0) {
      s = 0;
      t = 1;
    } else {
      const double denom = (a + c) - 2 * b;
      if (numer < denom) {
        s = numer / denom;
        t = 1 - s;
      } else {
        s = 1;
        t = 0;
      }
    }
  };
  if (sN + tN <= det) {
    if (sN >= 0 && tN >= 0) {
      s = sN * (1 / det);
      t = tN * (1 / det);
    } else if (sN >= 0) {
      edge01();
    } else if (tN >= 0 || d >= 0) {
      edge02();
    } else {
      edge01();
    }
  } else if (sN < 0) {
    if ((d + b) - (c + e) >= 0)
      edge02();
    else
      edge12();
  } else if (tN < 0 && (e + b) - (a + d) >= 0) {
    edge01();
  } else {
    edge12();
  }
  // The foot less v0; the foot itself only where it is asked for, which keeps p and v0 out of
  // the registers.
  const WKSPointZ w = Add(Mul(s, e0), Mul(t, e1));
  double dist = 0;
  {
    const WKSPointZ r = Add(D, w);
    const double q = r.X * r.X + r.Y * r.Y + r.Z * r.Z;
    // With s and t in [0, 1] the terms of the squared distance weigh at most 1 + a + c + f +
    // 2 (|b| + |d| + |e|), which is less than 1 + 4 (a + c + f) (|b| <= (a + c) / 2, and so on);
    // past its rounding, and past the thread's tolerances (the working tolerance of the edges,
    // 2 (a + c) c_Fudge^2 when squared, lies far below that rounding), the distance needs neither.
    if (q >= (1 + 4 * (a + c + f)) * c_Fudge && tolerances.PastThreads(q)) {
      dist = std::sqrt(q);
    } else {
      const double terms[6] = {a * s * s, 2 * b * s * t, c * t * t, 2 * d * s, 2 * e * t, f};
      const double tol = tolerance();
      dist = vector3d::DistanceOfTerms(terms, 6, tol * tol, r);
    }
  }
  // A sliver's det is mostly rounding, and so is the foot found through it: its edges measure
  // the distance as well as the interior does, and a foot that rounding put outside the
  // triangle is none of its points.
  if (dist > 0 && det < std::fabs(a * c) * c_sliver) {
    WKSPointZ foot = Add(v0, w);
    dist = SliverPointDistance(p, triangle, tolerance(), tolerances, foot);
    if (nearest) *nearest = foot;
  } else if (nearest) {
    *nearest = Add(v0, w);
  }
  return dist;
}

}  // namespace

double Vector3DKernel::Distance(const WKSPointZ& p, const WKSTriangleZ& triangle, WKSPointZ* nearest) {
  return PointTriangleDistance(p, triangle, nearest, TolerancesOnDemand());
}

bool Vector3DKernel::Intersects(const WKSPointZ& p, const WKSTriangleZ& triangle) {
  return Distance(p, triangle, nullptr) == 0;
}

double Vector3DKernel::Distance(const WKSTriangleZ& t1, const WKSTriangleZ& t2) {
  if (Intersects(t1, t2)) return 0;
  double best = NumericConstants::TheInfinity;
  for (int i = 0; i < 3; ++i) {
    best = std::fmin(best, Distance(t1[i], t2, nullptr));
    best = std::fmin(best, Distance(t2[i], t1, nullptr));
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double d =
          Distance(t1[i], t1[(i + 1) % 3], t2[j], t2[(j + 1) % 3], nullptr, nullptr, false, false);
      if (d < best) best = d;
    }
  return best;
}

namespace {

// The segment-triangle meeting under the tolerances read (those in force).
bool SegmentMeetsTriangle(const WKSPointZ& from, const WKSPointZ& to, const WKSTriangleZ& triangle,
                          WKSPointZ* points, int* count, bool ray, const vector3d::TolerancesInForce& tolerances) {
  using V = Vector3DKernel;
  if (count) *count = 0;
  const WKSPointZ e0 = Sub(triangle[1], triangle[0]), e1 = Sub(triangle[2], triangle[0]);
  const WKSPointZ n = V::CrossProduct(e0, e1);
  const WKSPointZ dir = Sub(to, from);
  const double L = Length(dir);
  const double tol = tolerances.Working(Length(e0) + Length(e1) + L);
  const double tol2 = tol * tol;
  if (Flat(n, triangle, tol)) {
    // A sliver still has its edges: the segment meets it when it meets one of them.
    for (int i = 0; i < 3; ++i)
      if (V::Intersects(from, to, triangle[i], triangle[(i + 1) % 3], nullptr, nullptr, ray, false)) return true;
    return false;
  }
  // A sliver's plane, and so the crossing found through it, is mostly rounding: a miss there
  // still meets the segment when one of its edges does.
  const bool sliver = Sliver(n, e0, e1);
  auto missed = [&] {
    if (!sliver) return false;
    for (int i = 0; i < 3; ++i)
      if (V::Intersects(from, to, triangle[i], triangle[(i + 1) % 3], nullptr, nullptr, ray, false)) return true;
    return false;
  };
  WKSPointZ r = Sub(triangle[0], from);
  bool zero = false;
  const double rr = Dot(r, r, &zero);
  if (rr <= tol2 || zero) r = Sub(triangle[1], from);
  const double limit = tol * Length(n);
  zero = false;
  double num = Dot(n, r, &zero);
  if (std::fabs(num) <= limit || zero) num = 0;
  zero = false;
  double den = Dot(n, dir, &zero);
  if (std::fabs(den) <= limit || zero) den = 0;
  if (den == 0 && num != 0) return missed();
  WKSTriangle flat;
  V::ProjectToCoordinatePlane(triangle, n, &flat);
  if (den == 0) {
    WKSPoint a, b;
    V::ProjectToCoordinatePlane(from, n, &a);
    V::ProjectToCoordinatePlane(to, n, &b);
    if (!points) return Vector2D::Intersects(a, b, flat, nullptr, count, ray) || missed();
    double t[2] = {0, 0};
    int m = 0;
    if (!Vector2D::Intersects(a, b, flat, t, &m, ray)) return missed();
    points[0] = Add(from, Mul(t[0], dir));
    if (m == 2) points[1] = Add(from, Mul(t[1], dir));
    if (count) *count = m;
    return true;
  }
  const double t = num / den;
  if (-t * L > tol) return missed();
  if (!ray && (t - 1) * L > tol) return missed();
  WKSPointZ p = Add(from, Mul(t, dir));
  WKSPointZ g = Sub(p, from);
  zero = false;
  double q = Dot(g, g, &zero);
  if (q <= tol2 || zero) {
    p = from;
  } else if (!ray) {
    g = Sub(p, to);
    zero = false;
    q = Dot(g, g, &zero);
    if (q <= tol2 || zero) p = to;
  }
  WKSPoint p2;
  V::ProjectToCoordinatePlane(p, n, &p2);
  if (!Vector2D::Intersects(p2, flat)) return missed();
  if (points) points[0] = p;
  if (count) *count = 1;
  return true;
}

}  // namespace

bool Vector3DKernel::Intersects(const WKSPointZ& from, const WKSPointZ& to, const WKSTriangleZ& triangle,
                                WKSPointZ* points, int* count, bool ray) {
  return SegmentMeetsTriangle(from, to, triangle, points, count, ray, vector3d::TolerancesInForce());
}

double Vector3DKernel::Distance(const WKSPointZ& from, const WKSPointZ& to, const WKSTriangleZ& triangle,
                                bool withEnds) {
  const vector3d::TolerancesInForce tolerances;
  if (!ClearOfPlane(from, to, triangle, tolerances) &&
      SegmentMeetsTriangle(from, to, triangle, nullptr, nullptr, false, tolerances))
    return 0;
  // The edges' least square, one root: the root of the least square is the least root.
  double best2 = NumericConstants::TheInfinity;
  for (int i = 0; i < 3; ++i) {
    const double q =
        vector3d::SquaredSegmentDistance(from, to, triangle[i], triangle[(i + 1) % 3], nullptr, nullptr, false, false,
                                         tolerances);
    if (q < best2) best2 = q;
  }
  double best = std::sqrt(best2);
  if (!withEnds) return best;
  // An end lies no nearer the triangle than its plane. Where the plane is sound (no sliver),
  // an end whose plane distance is clearly past the best so far, past every tolerance its
  // distance could snap to 0 with and past the rounding of that plane distance cannot lower
  // the best, and is not measured. Both ends NaN: NaN, as the ends' distances give it.
  const WKSPointZ e0 = Sub(triangle[1], triangle[0]), e1 = Sub(triangle[2], triangle[0]);
  const WKSPointZ n{e0.Y * e1.Z - e0.Z * e1.Y, e0.Z * e1.X - e0.X * e1.Z, e0.X * e1.Y - e0.Y * e1.X};
  const double tolerance2 = 4 * tolerances.Bound2(2 * (Dot(e0, e0) + Dot(e1, e1)));
  const bool sound = !std::isnan(tolerance2) && !Sliver(n, e0, e1);
  const double nn = Dot(n, n);
  const double floor2 = std::max(best2 * (1 + 1e-9), tolerance2);
  bool allNaN = true;
  for (const WKSPointZ* end : {&from, &to}) {
    const WKSPointZ r = Sub(*end, triangle[0]);
    const double s = Dot(n, r);
    if (sound && s * s > nn * (floor2 + 1e-20 * Dot(r, r))) {
      allNaN = false;
      continue;
    }
    const double d = PointTriangleDistance(*end, triangle, nullptr, tolerances);
    if (!std::isnan(d)) allNaN = false;
    if (d < best) best = d;
  }
  return allNaN ? NumericConstants::TheNaN : best;
}

bool Vector3DKernel::Intersects(const WKSTriangleZ& t1, const WKSTriangleZ& t2) {
  const double tol = WorkingTolerance(Length(Sub(t1[1], t1[0])) + Length(Sub(t1[2], t1[0])) +
                                      Length(Sub(t2[1], t2[0])) + Length(Sub(t2[2], t2[0])));
  const double tol2 = tol * tol;
  const WKSPointZ n2 = CrossProduct(Sub(t2[1], t2[0]), Sub(t2[2], t2[0]));
  const WKSPointZ n1 = CrossProduct(Sub(t1[1], t1[0]), Sub(t1[2], t1[0]));
  if (Flat(n2, t2, tol)) return FlatIntersects(t2, t1);
  if (Flat(n1, t1, tol)) return FlatIntersects(t1, t2);
  double dv[3], du[3];
  PlaneDistances(t1, n2, t2[0], t2[1], tol, tol2, dv);
  if (dv[0] == 0 && dv[1] == 0 && dv[2] == 0) return CoplanarIntersects(t1, t2, n2);
  if (AllSameSide(dv)) return false;
  PlaneDistances(t2, n1, t1[0], t1[1], tol, tol2, du);
  // t2 within the tolerance of t1's plane although t1 is not of t2's: planar all the same.
  if (du[0] == 0 && du[1] == 0 && du[2] == 0) return CoplanarIntersects(t1, t2, n1);
  if (AllSameSide(du)) return false;
  const WKSPointZ line = CrossProduct(n1, n2);
  int axis = 0;
  double largest = std::fabs(line.X);
  if (std::fabs(line.Y) > largest) axis = 1, largest = std::fabs(line.Y);
  if (std::fabs(line.Z) > largest) axis = 2;
  auto coordinate = [axis](const WKSPointZ& p) { return axis == 0 ? p.X : (axis == 1 ? p.Y : p.Z); };
  const double vp[3] = {coordinate(t1[0]), coordinate(t1[1]), coordinate(t1[2])};
  const double up[3] = {coordinate(t2[0]), coordinate(t2[1]), coordinate(t2[2])};
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  WKSPointZ pa0, pa1, qb0, qb1;
  ComputeInterval(t1, vp, dv, &a0, &a1, &pa0, &pa1);
  ComputeInterval(t2, up, du, &b0, &b1, &qb0, &qb1);
  // Intervals that miss by no more than the tolerance, measured in space between their near
  // ends, meet.
  auto apart = [tol2](const WKSPointZ& p, const WKSPointZ& q) {
    const WKSPointZ g = Sub(p, q);
    bool zero = false;
    const double d = Dot(g, g, &zero);
    return d > tol2 && !zero;
  };
  if (a1 < b0) return !apart(pa1, qb0);
  if (a0 <= b1) return true;
  return !apart(qb1, pa0);
}

// ---- triangles and boxes ----

double Vector3DKernel::Distance(const WKSTriangleZ& triangle, const WKSEnvelopeZ& box) {
  if (WKS::IsEmpty(box)) return NumericConstants::TheNaN;
  if (Intersects(triangle, box)) return 0;
  double best = NumericConstants::TheInfinity;
  for (int i = 0; i < 8; ++i) {
    const WKSPointZ corner{(i & 1) ? box.XMax : box.XMin, (i & 2) ? box.YMax : box.YMin,
                           (i & 4) ? box.ZMax : box.ZMin};
    best = std::fmin(best, Distance(corner, triangle, nullptr));
  }
  for (int i = 0; i < 3; ++i) best = std::fmin(best, Distance(triangle[i], box));
  for (int i = 0; i < 3; ++i) best = std::fmin(best, Distance(triangle[i], triangle[(i + 1) % 3], box));
  return best;
}

bool Vector3DKernel::Intersects(const WKSPointZ& p0, const WKSPointZ& p1, const WKSPointZ& p2,
                                const WKSEnvelopeZ& box) {
  if (WKS::IsEmpty(box)) return false;
  const WKSPointZ n = CrossProduct(Sub(p1, p0), Sub(p2, p0));
  const WKSPointZ low{n.X > 0 ? box.XMin : box.XMax, n.Y > 0 ? box.YMin : box.YMax, n.Z > 0 ? box.ZMin : box.ZMax};
  const WKSPointZ high{n.X > 0 ? box.XMax : box.XMin, n.Y > 0 ? box.YMax : box.YMin,
                       n.Z > 0 ? box.ZMax : box.ZMin};
  const double tol = WorkingTolerance(Diagonal(box));
  const double limit = Length(n) * tol;
  bool zeroLow = false, zeroHigh = false;
  const double below = Dot(n, Sub(low, p0), &zeroLow);
  const double above = Dot(n, Sub(high, p0), &zeroHigh);
  return (below <= limit || zeroLow) && (above >= -limit || zeroHigh);
}

bool Vector3DKernel::Intersects(const WKSTriangleZ& triangle, const WKSEnvelopeZ& box) {
  if (WKS::IsEmpty(box)) return false;
  const double tol =
      WorkingTolerance(Length(Sub(triangle[1], triangle[0])) + Length(Sub(triangle[2], triangle[0])) + Diagonal(box));
  const WKSPointZ h{(box.XMax - box.XMin) / 2, (box.YMax - box.YMin) / 2, (box.ZMax - box.ZMin) / 2};
  const WKSPointZ c{box.XMax - h.X, box.YMax - h.Y, box.ZMax - h.Z};
  const WKSPointZ w[3] = {Sub(triangle[0], c), Sub(triangle[1], c), Sub(triangle[2], c)};
  // The cheapest rejections first: extents, then the plane, then the nine edge axes.
  WKSEnvelopeZ extent;
  WKSTriangleZ(w, 0).QueryWKSEnvelopeZ(&extent);
  WKSEnvelopeZ centered{-h.X, -h.Y, -h.Z, h.X, h.Y, h.Z};
  WKS::Expand(extent, tol, tol, tol);
  WKS::Expand(centered, tol, tol, tol);
  if (!WKS::Intersects(extent, centered)) return false;
  if (!Intersects(w[0], w[1], w[2], centered)) return false;
  const WKSPointZ edges[3] = {Sub(w[1], w[0]), Sub(w[2], w[1]), Sub(w[0], w[2])};
  for (const WKSPointZ& e : edges) {
    const double k = Length(e) * tol;
    // The axes e x X, e x Y, e x Z (up to sign) and the box's radius along each.
    const WKSPointZ axes[3] = {{0, -e.Z, e.Y}, {e.Z, 0, -e.X}, {-e.Y, e.X, 0}};
    for (const WKSPointZ& axis : axes) {
      const double r = h.X * std::fabs(axis.X) + h.Y * std::fabs(axis.Y) + h.Z * std::fabs(axis.Z);
      double lo = Dot(axis, w[0]), hi = lo;
      for (int i = 1; i < 3; ++i) {
        const double p = Dot(axis, w[i]);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
      }
      if (Exceeds(lo, r, k) || Exceeds(-hi, r, k)) return false;
    }
  }
  return true;
}

}  // namespace KOVA
