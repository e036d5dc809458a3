// Curve forms and independent references shared by the Bezier value tests: the Bernstein
// polynomial and its derivative written out term by term, and a handful of named shapes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/BezierCurveImpl.h"

namespace vxtest::kernel {
inline namespace bezier_test_forms_h {

using KOVA::BezierCurveImpl;

inline BezierCurveImpl Make(WKSPoint p0, WKSPoint p1, WKSPoint p2, WKSPoint p3) {
  const WKSPoint points[4] = {p0, p1, p2, p3};
  BezierCurveImpl curve;
  curve.PutCoords(4, points);
  return curve;
}

// B(u) from the four control points, term by term.
inline WKSPoint Bernstein(const WKSPoint* P, double u) {
  const double s = 1 - u;
  const double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
  return {b0 * P[0].X + b1 * P[1].X + b2 * P[2].X + b3 * P[3].X, b0 * P[0].Y + b1 * P[1].Y + b2 * P[2].Y + b3 * P[3].Y};
}

// B'(u) from the four control points, term by term.
inline WKSPoint BernsteinDerivative(const WKSPoint* P, double u) {
  const double s = 1 - u;
  const double c0 = -3 * s * s, c1 = 3 * s * s - 6 * u * s, c2 = 6 * u * s - 3 * u * u, c3 = 3 * u * u;
  return {c0 * P[0].X + c1 * P[1].X + c2 * P[2].X + c3 * P[3].X, c0 * P[0].Y + c1 * P[1].Y + c2 * P[2].Y + c3 * P[3].Y};
}

// The curve at equal parameter steps, its chords within the deviation of it: the chords of n
// steps depart by at most max |B''| / (8 n^2).
inline std::vector<WKSPoint> Densified(const BezierCurveImpl& c, double deviation) {
  const WKSPoint* P = c.m_controlPoints;
  double bend = 0;
  for (int i = 0; i < 2; ++i)
    bend = std::max(bend, 6 * std::hypot(P[i].X - 2 * P[i + 1].X + P[i + 2].X, P[i].Y - 2 * P[i + 1].Y + P[i + 2].Y));
  const int n = std::max(2, static_cast<int>(std::ceil(std::sqrt(bend / (8 * deviation)))));
  std::vector<WKSPoint> points(n + 1);
  for (int i = 0; i <= n; ++i) points[i] = Bernstein(P, static_cast<double>(i) / n);
  return points;
}

// The index of the point nearest to p among the first count, -1 for none.
inline int NearestIndex(const WKSPoint* points, int count, const WKSPoint& p) {
  int best = -1;
  double bestD = INFINITY;
  for (int i = 0; i < count; ++i) {
    const double d = std::hypot(points[i].X - p.X, points[i].Y - p.Y);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Every field bit for bit (the record's padding aside).
inline bool SameBits(const BezierCurveImpl& a, const BezierCurveImpl& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return same(a.m_controlPoints, b.m_controlPoints) && same(a.m_areaMoment, b.m_areaMoment) &&
         same(a.m_envelope, b.m_envelope) && same(a.m_length, b.m_length) && same(a.m_area, b.m_area) &&
         a.m_flags == b.m_flags;
}

struct NamedCurve {
  const char* name;
  BezierCurveImpl curve;
};

// Named shapes.
inline BezierCurveImpl CShape() { return Make({0, 0}, {1, 2}, {3, 2}, {4, 0}); }
inline BezierCurveImpl SShape() { return Make({0, 0}, {1, 1}, {2, -2}, {3, 0}); }  // inflection at u = 4/9
inline BezierCurveImpl Loop() { return Make({0, 0}, {10, 10}, {-9, 10}, {1, 0}); }
// A cusp at u = 0.3: the derivative's Bernstein coefficients d0, d1, d2 vanish together there.
inline BezierCurveImpl Cusp() {
  const double u = 0.3, s = 0.7;
  const WKSPoint d0{1, 1}, d2{1, -1};
  const WKSPoint d1{-(d0.X * s * s + d2.X * u * u) / (2 * u * s), -(d0.Y * s * s + d2.Y * u * u) / (2 * u * s)};
  const WKSPoint p1{d0.X, d0.Y};
  const WKSPoint p2{p1.X + d1.X, p1.Y + d1.Y};
  return Make({0, 0}, p1, p2, {p2.X + d2.X, p2.Y + d2.Y});
}
// y = x^2 on [-1, 1], a quadratic raised to a cubic: x = 2u - 1 runs uniformly.
inline BezierCurveImpl Parabola() { return Make({-1, 1}, {-1.0 / 3, -1.0 / 3}, {1.0 / 3, -1.0 / 3}, {1, 1}); }

}  // namespace bezier_test_forms_h
}  // namespace vxtest::kernel
