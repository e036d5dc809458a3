// Operations on the coordinate records that the geometry kernels rely on, beside the basic
// ones of the core framework (empty, union, intersection, containment).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "obcore/wks.h"
#include "vexa/platform/windows.h"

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
// Rotated counter-clockwise about the origin by the angle (radians).
inline WKSPoint Rotate(const WKSPoint& p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * p.X - s * p.Y, s * p.X + c * p.Y};
}
inline void QueryCoords(const WKSPoint& p, double* x, double* y) {
  if (x) *x = p.X;
  if (y) *y = p.Y;
}

// The same for points in space: metric 0 is |x| + |y| + |z| (compared with tolerances), any
// other the Euclidean length.
inline WKSPointZ Sub(const WKSPointZ& a, const WKSPointZ& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline WKSPointZ Add(const WKSPointZ& a, const WKSPointZ& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline WKSPointZ Mul(double f, const WKSPointZ& p) { return {f * p.X, f * p.Y, f * p.Z}; }
inline double Norm(const WKSPointZ& p, long metric) {
  return metric == 0 ? std::fabs(p.X) + std::fabs(p.Y) + std::fabs(p.Z) : std::hypot(p.X, p.Y, p.Z);
}

inline bool LexicographicLess(const WKSPoint& a, const WKSPoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); }
// -1, 0 or 1: by X, then by Y.
inline int LexicographicCompare(const WKSPoint& a, const WKSPoint& b) {
  return LexicographicLess(a, b) ? -1 : (LexicographicLess(b, a) ? 1 : 0);
}

// Convex hull of the non-empty points, exactly (no tolerance). The h hull vertices come
// first, clockwise from the lowest of the leftmost points, without repeated or collinear
// vertices; the other points follow in their earlier order. `indices` (may be null, else
// room for n) receives the earlier position of each point in its new order. Returns h: 0
// with no non-empty point, 1 when they are all one point, 2 when they lie on one line;
// -1 when no working memory could be had (the points are then unchanged).
LONG ConstructHullGraham(LONG n, WKSPoint* points, LONG* indices);
// The smallest distance between two parallel lines that hold the points between them; 0
// when the hull has no area.
double HullWidth(LONG n, const WKSPoint* points);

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
// The segment a-b misses the envelope (its boundary included); an empty record misses.
bool Disjoint(const WKSEnvelope& e, const WKSPoint& a, const WKSPoint& b);

// Corner k: 0 lower left, 1 upper left, 2 upper right, 3 lower right, 4 the first again;
// corners k and k + 1 end side k (left, top, right, bottom).
inline WKSPoint Corner(const WKSEnvelope& e, int k) {
  switch (k & 3) {
    case 0: return {e.XMin, e.YMin};
    case 1: return {e.XMin, e.YMax};
    case 2: return {e.XMax, e.YMax};
    default: return {e.XMax, e.YMin};
  }
}

// Position along the boundary from the lower-left corner: up the left side, along the top,
// down the right, back along the bottom. A point off the boundary is measured at the nearest
// boundary point. NaN for an empty record.
double BoundaryDistance(const WKSEnvelope& e, const WKSPoint& p);
// Puts a point lying next to the boundary onto it (the nearest side; left, top, right,
// bottom on ties). An empty record leaves it alone.
void ProjectToBoundary(const WKSEnvelope& e, WKSPoint& p);
// Relation bits of `self` to `other`: 1 they meet, 2 they cannot meet (disjoint, or either
// empty), 4 self contains other, 8 other contains self. Returns the bits and writes them
// when `relation` is given.
ULONG FindRelation(const WKSEnvelope& self, const WKSEnvelope& other, LONG* relation);

// 0 inside or on the boundary, else the Euclidean distance.
inline double Distance(const WKSEnvelope& e, const WKSPoint& p) {
  if (IsEmpty(e) || IsEmpty(p)) return std::numeric_limits<double>::quiet_NaN();
  double dx = p.X < e.XMin ? e.XMin - p.X : (p.X > e.XMax ? p.X - e.XMax : 0);
  double dy = p.Y < e.YMin ? e.YMin - p.Y : (p.Y > e.YMax ? p.Y - e.YMax : 0);
  return std::hypot(dx, dy);
}

// The gap between two boxes: 0 when they touch or overlap, NaN when either is empty.
inline double Distance(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (IsEmpty(a) || IsEmpty(b)) return std::numeric_limits<double>::quiet_NaN();
  const double dx = std::fmax(0.0, std::fmax(b.XMin - a.XMax, a.XMin - b.XMax));
  const double dy = std::fmax(0.0, std::fmax(b.YMin - a.YMax, a.YMin - b.YMax));
  return std::hypot(dx, dy);
}

// The side of c seen from a toward b, decided exactly: 1 left (counter-clockwise), -1 right,
// 0 on the line through a and b (or a equal to b). 0 when a coordinate is NaN.
int Orientation(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c);
// True when the closed segments a-b and c-d share a point, decided exactly (no tolerance):
// crossing, touching at an end, or overlapping on one line. A segment of no length is its
// point. Nothing meets a segment with a NaN coordinate.
bool Intersect(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c, const WKSPoint& d);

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
