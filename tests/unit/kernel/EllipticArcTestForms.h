// Elliptic arcs shared by the elliptic-arc kernel tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/EllipticArcImpl.h"

namespace vxtest::kernel {
inline namespace elliptic_arc_test_forms_h {

inline constexpr double kPi = 3.14159265358979323846;

// The arc of parameters fromV to fromV + sweep on the ellipse (center, a, ratio, rotation).
inline KOVA::EllipticArcImpl ArcByV(WKSPoint center, double a, double ratio, double rotation, double fromV,
                                    double sweep) {
  KOVA::EllipticArcImpl arc;
  arc.PutCoordsByAngle(true, center, fromV, sweep, rotation, a, ratio, true);
  return arc;
}

// An arc given as a curve record gives it: ends, center, rotation, ratio and orientation, with
// every cache left to be derived.
inline KOVA::EllipticArcImpl ArcByEnds(WKSPoint center, WKSPoint from, WKSPoint to, double rotation, double ratio,
                                       bool ccw, bool minor) {
  KOVA::EllipticArcImpl arc;
  arc.m_center = center;
  arc.m_from = from;
  arc.m_to = to;
  arc.m_rotation = rotation;
  arc.m_axisRatio = ratio;
  arc.m_flags = (ccw ? KOVA::EllipticArcFlags::IsCCW : 0) | (minor ? KOVA::EllipticArcFlags::IsMinor : 0);
  return arc;
}

// The degenerate shapes about a center, for the tests that loops end without a positive
// tolerance: a point, the collapsed half turn (2, 0) to (-2, 0) and that half turn with
// b = 2e-14, too flat to tell from a line but not exactly one.
struct DegenerateArcs {
  KOVA::EllipticArcImpl point, line, flat;
};
inline DegenerateArcs MakeDegenerateArcs(WKSPoint center) {
  return {ArcByV(center, 0, 0.5, 0, 0, 1), ArcByV(center, 2, 0, 0, 0, kPi), ArcByV(center, 2, 1e-14, 0, 0, kPi)};
}

// The map point of parameter V on the ellipse.
inline WKSPoint EllipsePoint(WKSPoint center, double a, double b, double rotation, double V) {
  const double x = a * std::cos(V), y = b * std::sin(V);
  const double c = std::cos(rotation), s = std::sin(rotation);
  return {center.X + x * c - y * s, center.Y + x * s + y * c};
}

// The ellipse at equal parameter steps from fromV over sweep, its chords within the deviation
// of it: a step dV departs by at most a dV^2 / 8.
inline std::vector<WKSPoint> DensifiedEllipse(WKSPoint center, double a, double ratio, double rotation, double fromV,
                                              double sweep, double deviation) {
  const double dV = std::sqrt(8 * deviation / a);
  const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / dV)));
  std::vector<WKSPoint> points(n + 1);
  for (int i = 0; i <= n; ++i) points[i] = EllipsePoint(center, a, a * ratio, rotation, fromV + sweep * i / n);
  return points;
}

}  // namespace elliptic_arc_test_forms_h
}  // namespace vxtest::kernel
