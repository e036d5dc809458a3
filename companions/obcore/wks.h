// Coordinate records and their plain arithmetic. Empty is NaN in every coordinate.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "vexa/wks.h"

// The library's NaN: a quiet NaN with a payload of 1, the empty value of every coordinate.
inline constexpr double c_WKSNaN = std::bit_cast<double>(0x7FF8000000000001ull);

namespace WKS {

// A record is empty when any of its coordinates is NaN; SetEmpty makes all of them NaN.
inline void SetEmpty(WKSPoint& p) { p.X = p.Y = c_WKSNaN; }
inline void SetEmpty(WKSPointZ& p) { p.X = p.Y = p.Z = c_WKSNaN; }
inline void SetEmpty(WKSEnvelope& e) { e.XMin = e.YMin = e.XMax = e.YMax = c_WKSNaN; }
inline void SetEmpty(WKSEnvelopeZ& e) { e.XMin = e.YMin = e.ZMin = e.XMax = e.YMax = e.ZMax = c_WKSNaN; }

inline bool IsEmpty(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }
inline bool IsEmpty(const WKSPointZ& p) { return std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z); }
inline bool IsEmpty(const WKSEnvelope& e) {
  return std::isnan(e.XMin) || std::isnan(e.YMin) || std::isnan(e.XMax) || std::isnan(e.YMax);
}
inline bool IsEmpty(const WKSEnvelopeZ& e) {
  return std::isnan(e.XMin) || std::isnan(e.YMin) || std::isnan(e.ZMin) || std::isnan(e.XMax) ||
         std::isnan(e.YMax) || std::isnan(e.ZMax);
}

inline WKSEnvelope EmptyEnvelope() { return {c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN}; }
inline WKSEnvelopeZ EmptyEnvelopeZ() { return {c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN}; }

// Sizes and centre of an empty envelope are NaN.
inline double Width(const WKSEnvelope& e) { return IsEmpty(e) ? c_WKSNaN : e.XMax - e.XMin; }
inline double Height(const WKSEnvelope& e) { return IsEmpty(e) ? c_WKSNaN : e.YMax - e.YMin; }
inline double Width(const WKSEnvelopeZ& e) { return IsEmpty(e) ? c_WKSNaN : e.XMax - e.XMin; }
inline double Height(const WKSEnvelopeZ& e) { return IsEmpty(e) ? c_WKSNaN : e.YMax - e.YMin; }
inline WKSPoint Center(const WKSEnvelope& e) {
  if (IsEmpty(e)) return {c_WKSNaN, c_WKSNaN};
  return {e.XMin + (e.XMax - e.XMin) / 2, e.YMin + (e.YMax - e.YMin) / 2};
}
// The larger of width and height.
inline double MaxDimension(const WKSEnvelope& e) {
  if (IsEmpty(e)) return c_WKSNaN;
  const double w = e.XMax - e.XMin, h = e.YMax - e.YMin;
  return w < h ? h : w;
}
inline WKSPointZ Center(const WKSEnvelopeZ& e) {
  if (IsEmpty(e)) return {c_WKSNaN, c_WKSNaN, c_WKSNaN};
  return {e.XMin + (e.XMax - e.XMin) / 2, e.YMin + (e.YMax - e.YMin) / 2, e.ZMin + (e.ZMax - e.ZMin) / 2};
}

// The box of two corners given in either order; empty when any coordinate is NaN (min and
// max would silently drop a NaN).
inline WKSEnvelope EnvelopeOf(double x1, double y1, double x2, double y2) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return EmptyEnvelope();
  return {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
}
inline WKSEnvelope EnvelopeOf(const WKSPoint& a, const WKSPoint& b) { return EnvelopeOf(a.X, a.Y, b.X, b.Y); }
inline void PutCoords(WKSEnvelope& e, double x1, double y1, double x2, double y2) { e = EnvelopeOf(x1, y1, x2, y2); }

// Grows the box to hold the point; an empty point adds nothing, and an empty box becomes the
// point's.
inline void AddPoint(WKSEnvelope& e, const WKSPoint& p) {
  if (IsEmpty(p)) return;
  if (IsEmpty(e)) {
    e = {p.X, p.Y, p.X, p.Y};
    return;
  }
  if (p.X < e.XMin) e.XMin = p.X;
  if (p.X > e.XMax) e.XMax = p.X;
  if (p.Y < e.YMin) e.YMin = p.Y;
  if (p.Y > e.YMax) e.YMax = p.Y;
}
// The box of the non-empty points among n; empty when there is none.
inline WKSEnvelope EnvelopeOf(long n, const WKSPoint* points) {
  WKSEnvelope e = EmptyEnvelope();
  for (long i = 0; points && i < n; ++i) AddPoint(e, points[i]);
  return e;
}

inline void Move(WKSEnvelope& e, double dx, double dy) {
  e.XMin += dx;
  e.XMax += dx;
  e.YMin += dy;
  e.YMax += dy;
}

// Min and max of each axis in order.
inline void Normalize(WKSEnvelope& e) {
  if (e.XMin > e.XMax) std::swap(e.XMin, e.XMax);
  if (e.YMin > e.YMax) std::swap(e.YMin, e.YMax);
}
inline void Normalize(WKSEnvelopeZ& e) {
  if (e.XMin > e.XMax) std::swap(e.XMin, e.XMax);
  if (e.YMin > e.YMax) std::swap(e.YMin, e.YMax);
  if (e.ZMin > e.ZMax) std::swap(e.ZMin, e.ZMax);
}

// The smallest envelope holding both; an empty one adds nothing.
inline WKSEnvelope Union(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (IsEmpty(a)) return IsEmpty(b) ? EmptyEnvelope() : b;
  if (IsEmpty(b)) return a;
  return {std::fmin(a.XMin, b.XMin), std::fmin(a.YMin, b.YMin), std::fmax(a.XMax, b.XMax),
          std::fmax(a.YMax, b.YMax)};
}
inline WKSEnvelopeZ Union(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  if (IsEmpty(a)) return IsEmpty(b) ? EmptyEnvelopeZ() : b;
  if (IsEmpty(b)) return a;
  return {std::fmin(a.XMin, b.XMin), std::fmin(a.YMin, b.YMin), std::fmin(a.ZMin, b.ZMin),
          std::fmax(a.XMax, b.XMax), std::fmax(a.YMax, b.YMax), std::fmax(a.ZMax, b.ZMax)};
}

// Boundaries count: touching envelopes intersect, a point on the boundary is contained.
// Nothing intersects or contains an empty record, and an empty envelope contains nothing.
inline bool Intersects(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (IsEmpty(a) || IsEmpty(b)) return false;
  return a.XMin <= b.XMax && b.XMin <= a.XMax && a.YMin <= b.YMax && b.YMin <= a.YMax;
}
inline bool Intersects(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  if (IsEmpty(a) || IsEmpty(b)) return false;
  return a.XMin <= b.XMax && b.XMin <= a.XMax && a.YMin <= b.YMax && b.YMin <= a.YMax && a.ZMin <= b.ZMax &&
         b.ZMin <= a.ZMax;
}

// The common part; empty when they do not intersect.
inline WKSEnvelope Intersect(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (!Intersects(a, b)) return EmptyEnvelope();
  return {std::fmax(a.XMin, b.XMin), std::fmax(a.YMin, b.YMin), std::fmin(a.XMax, b.XMax),
          std::fmin(a.YMax, b.YMax)};
}
inline WKSEnvelopeZ Intersect(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  if (!Intersects(a, b)) return EmptyEnvelopeZ();
  return {std::fmax(a.XMin, b.XMin), std::fmax(a.YMin, b.YMin), std::fmax(a.ZMin, b.ZMin),
          std::fmin(a.XMax, b.XMax), std::fmin(a.YMax, b.YMax), std::fmin(a.ZMax, b.ZMax)};
}

// Grows each side by the distance (shrinks for a negative one); an envelope shrunk past
// nothing, or an empty one, is empty.
inline void Expand(WKSEnvelope& e, double dx, double dy) {
  if (IsEmpty(e)) return;
  e = {e.XMin - dx, e.YMin - dy, e.XMax + dx, e.YMax + dy};
  if (!(e.XMin <= e.XMax && e.YMin <= e.YMax)) SetEmpty(e);
}
inline void Expand(WKSEnvelopeZ& e, double dx, double dy, double dz) {
  if (IsEmpty(e)) return;
  e = {e.XMin - dx, e.YMin - dy, e.ZMin - dz, e.XMax + dx, e.YMax + dy, e.ZMax + dz};
  if (!(e.XMin <= e.XMax && e.YMin <= e.YMax && e.ZMin <= e.ZMax)) SetEmpty(e);
}

inline bool ContainsPoint(const WKSEnvelope& e, const WKSPoint& p) {
  if (IsEmpty(e) || IsEmpty(p)) return false;
  return e.XMin <= p.X && p.X <= e.XMax && e.YMin <= p.Y && p.Y <= e.YMax;
}
inline bool ContainsPoint(const WKSEnvelopeZ& e, const WKSPointZ& p) {
  if (IsEmpty(e) || IsEmpty(p)) return false;
  return e.XMin <= p.X && p.X <= e.XMax && e.YMin <= p.Y && p.Y <= e.YMax && e.ZMin <= p.Z && p.Z <= e.ZMax;
}

// ContainsPoint of e grown by t (Expand(e, t, t)), and Intersects of a and b each grown by t,
// in one chain of comparisons for hot loops: a NaN bound or coordinate fails every comparison,
// and a box still inside out once grown holds or meets nothing. t must not be NaN.
inline bool ContainsPointGrown(const WKSEnvelope& e, const WKSPoint& p, double t) {
  return e.XMin - t <= p.X && p.X <= e.XMax + t && e.YMin - t <= p.Y && p.Y <= e.YMax + t;
}
inline bool IntersectsGrown(const WKSEnvelope& a, const WKSEnvelope& b, double t) {
  const double ax0 = a.XMin - t, ay0 = a.YMin - t, ax1 = a.XMax + t, ay1 = a.YMax + t;
  const double bx0 = b.XMin - t, by0 = b.YMin - t, bx1 = b.XMax + t, by1 = b.YMax + t;
  return ax0 <= ax1 && ay0 <= ay1 && bx0 <= bx1 && by0 <= by1 && ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

// `inner` lies within `outer` (boundaries included).
inline bool Contains(const WKSEnvelope& outer, const WKSEnvelope& inner) {
  if (IsEmpty(outer) || IsEmpty(inner)) return false;
  return outer.XMin <= inner.XMin && inner.XMax <= outer.XMax && outer.YMin <= inner.YMin &&
         inner.YMax <= outer.YMax;
}
inline bool Contains(const WKSEnvelopeZ& outer, const WKSEnvelopeZ& inner) {
  if (IsEmpty(outer) || IsEmpty(inner)) return false;
  return outer.XMin <= inner.XMin && inner.XMax <= outer.XMax && outer.YMin <= inner.YMin &&
         inner.YMax <= outer.YMax && outer.ZMin <= inner.ZMin && inner.ZMax <= outer.ZMax;
}

// Orders points by X, then Y, with NaN after every number: a strict order for sorts, where
// the plain comparison would take NaN as equal to everything.
inline bool LessNaNLast(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }
inline bool LessXYNaNLast(const WKSPoint& a, const WKSPoint& b) {
  const bool sameX = a.X == b.X || (std::isnan(a.X) && std::isnan(b.X));
  return sameX ? LessNaNLast(a.Y, b.Y) : LessNaNLast(a.X, b.X);
}

}  // namespace WKS
