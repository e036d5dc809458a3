// Operations on the coordinate records that the geometry kernels rely on, beside the basic
// ones of the core framework (empty, union, intersection, containment).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "obcore/wks.h"

namespace WKS {

// Metric 0: |x| + |y|; any other metric: the Euclidean length.
inline double Norm(const WKSPoint& p, long metric) {
  return metric == 0 ? std::fabs(p.X) + std::fabs(p.Y) : std::hypot(p.X, p.Y);
}
inline double Distance(const WKSPoint& a, const WKSPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }
inline WKSPoint Sub(const WKSPoint& a, const WKSPoint& b) { return {a.X - b.X, a.Y - b.Y}; }
inline WKSPoint Add(const WKSPoint& a, const WKSPoint& b) { return {a.X + b.X, a.Y + b.Y}; }
inline WKSPoint Mul(double f, const WKSPoint& p) { return {f * p.X, f * p.Y}; }
inline double Dot(const WKSPoint& a, const WKSPoint& b) { return a.X * b.X + a.Y * b.Y; }
inline double Cross(const WKSPoint& a, const WKSPoint& b) { return a.X * b.Y - a.Y * b.X; }
// Clockwise quarter turn when true, counter-clockwise otherwise.
inline WKSPoint Perp(const WKSPoint& p, bool clockwise) {
  return clockwise ? WKSPoint{p.Y, -p.X} : WKSPoint{-p.Y, p.X};
}
inline double Angle(const WKSPoint& p) { return std::atan2(p.Y, p.X); }
// Same direction, the given length (a negative one reverses); the zero vector stays.
inline WKSPoint Scale(const WKSPoint& p, double length) {
  double n = Norm(p, 2);
  return n == 0 ? p : Mul(length / n, p);
}
inline WKSPoint Unit(const WKSPoint& p, long metric) {
  double n = Norm(p, metric);
  return n == 0 ? p : Mul(1.0 / n, p);
}
inline bool LexicographicLess(const WKSPoint& a, const WKSPoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); }

// Foot of p on the line a-b: t is 0 at a and 1 at b; with extension 3 t may leave [0, 1].
// side is true right of a to b.
inline WKSPoint ProjectedPoint(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, long extension, double* t,
                               bool* side, double* distance) {
  WKSPoint ab = Sub(b, a);
  double len2 = Dot(ab, ab);
  double r = len2 > 0 ? Dot(Sub(p, a), ab) / len2 : 0.0;
  if (extension != 3) r = r < 0 ? 0 : (r > 1 ? 1 : r);
  WKSPoint foot = Add(a, Mul(r, ab));
  if (t) *t = r;
  if (side) *side = Cross(ab, Sub(p, a)) < 0;
  if (distance) *distance = Distance(p, foot);
  return foot;
}

// Corners from the lower left, clockwise; a count of 5 repeats the first.
inline void QueryCorners(const WKSEnvelope& e, int count, WKSPoint* corners) {
  const WKSPoint c[5] = {{e.XMin, e.YMin}, {e.XMin, e.YMax}, {e.XMax, e.YMax}, {e.XMax, e.YMin}, {e.XMin, e.YMin}};
  for (int i = 0; i < count && i < 5; ++i) corners[i] = c[i];
}

inline bool Disjoint(const WKSEnvelope& a, const WKSEnvelope& b) { return !Intersects(a, b); }

// 0 inside or on the boundary, else the Euclidean distance.
inline double Distance(const WKSEnvelope& e, const WKSPoint& p) {
  if (IsEmpty(e) || IsEmpty(p)) return std::numeric_limits<double>::quiet_NaN();
  double dx = p.X < e.XMin ? e.XMin - p.X : (p.X > e.XMax ? p.X - e.XMax : 0);
  double dy = p.Y < e.YMin ? e.YMin - p.Y : (p.Y > e.YMax ? p.Y - e.YMax : 0);
  return std::hypot(dx, dy);
}

// Truncation toward zero into 32 bits that saturates at the ends of the range; NaN gives 0.
inline int32_t SaturatingInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Reverse the bytes of n values in place.
inline void SwapDouble(double* values, long n) {
  for (long i = 0; i < n; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], 8);
    bits = __builtin_bswap64(bits);
    std::memcpy(&values[i], &bits, 8);
  }
}
inline void SwapInt(int32_t* values, long n) {
  for (long i = 0; i < n; ++i) values[i] = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(values[i])));
}

}  // namespace WKS
