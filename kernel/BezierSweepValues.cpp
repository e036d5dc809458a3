// What a plane sweep reads of a Bezier curve on its value: the Y at an X and the curvature.
// The curve class answers its get_YAtX and QueryCurvature with these, and the segment-pair
// kernels call them on values.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/BezierCurveImpl.h"

namespace KOVA {

double BezierCurveImpl::GetYAtX(const WKSPoint& point) const {
  const double tol = XYTolerance();
  const WKSPoint* P = m_controlPoints;
  if (std::fabs(point.X - P[0].X) <= tol) return P[0].Y;
  if (std::fabs(point.X - P[3].X) <= tol) return P[3].Y;
  // The vertical line through the x, unbounded both ways; its two points a control polygon's
  // length apart, so that a point curve has a line of its size.
  const WKSPoint a{point.X, P[0].Y}, b{point.X, P[0].Y + std::max(LengthControlPoints(0), 1.0)};
  WKSPoint points[c_LineIntersectionRoom];
  constexpr ULONG c_WholeLine = 10;  // along the line beyond both ends
  const IntersectResult r = Intersection(0, a, b, c_WholeLine, points, nullptr, nullptr, false);
  return IntersectCount(r) > 0 ? points[0].Y : std::numeric_limits<double>::infinity();
}

double BezierCurveImpl::QueryCurvature(double distance, bool asRatio) const {
  // The caller's tolerance, scaled to the curve, decides what counts as flat.
  const double xy = XYTolerance();
  const double flatness = LengthControlPoints(0) * xy;
  bool flat = false;
  const double k = Curvature(distance, asRatio, &flat, xy > 0 ? &flatness : nullptr);
  if (std::isnan(k)) return k;
  return flat ? 0.0 : k;
}

}  // namespace KOVA
