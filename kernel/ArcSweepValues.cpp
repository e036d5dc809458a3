// What a plane sweep reads of a circular arc on its value: the Y at an X, the curvature and the
// y-monotone pieces. The arc class answers its get_YAtX, QueryCurvature and SplitYMonotonicEx
// with these, and the segment-pair kernels call them on values.
#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

double ArcImpl::GetYAtX(const WKSPoint& point) {
  if (IsLine()) return Vector2D::get_YAtX(m_from, m_to, point);
  const double tolerance = Vector2D::ToleranceInForce(0);
  if (std::fabs(point.X - m_from.X) <= tolerance) return m_from.Y;
  if (std::fabs(point.X - m_to.X) <= tolerance) return m_to.Y;
  WKSPoint nearest{NumericConstants::TheNaN, NumericConstants::TheNaN};
  QueryPointAndDistance(0, point, false, &nearest, nullptr, nullptr, nullptr);
  if (Norm(Sub(nearest, point), MetricL1) <= tolerance) return nearest.Y;
  UpdateRadius();
  const double dx = point.X - m_center.X;
  // Clamped: an x a rounding error beyond the circle's side gives its side, not NaN.
  double h = std::sqrt(std::fmax(0.0, m_radius * m_radius - dx * dx));
  if (QueryPoint(0, 0.5, true).Y < m_center.Y) h = -h;
  return m_center.Y + h;
}

double ArcImpl::Curvature() {
  if (IsEmpty() || IsPoint()) return NumericConstants::TheNaN;
  if (IsLine()) return 0;
  UpdateRadius();
  return (IsCCW() ? 1.0 : -1.0) / m_radius;
}

ArcImpl ArcImpl::Piece(const ArcImpl& host, const WKSPoint& from, const WKSPoint& to, double sweep) {
  const WKSPoint center = host.IsLine() ? WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN} : host.m_center;
  return ArcImpl(center, from, to, host.IsCCW(), !(std::fabs(sweep) > c_Pi));
}

int ArcImpl::SplitYMonotonic(ArcImpl* pieces, bool* reversed, double* bounds) {
  // The leftmost and rightmost points of the circle, where they lie strictly inside the arc.
  WKSPoint splits[2];
  double at[2];
  int n = 0;
  if (!IsLine() && !IsPoint() && !IsEmpty()) {
    UpdateRadius();
    UpdateAngles();
    KernelToleranceScope scope(m_radius);
    for (const double direction : {c_Pi, 0.0}) {
      const double t = ReturnT(direction, 8);  // along the circle beyond the to end
      if (!(t > 0 && t < 1)) continue;
      splits[n] = Add(m_center, WKSPoint{direction == 0 ? m_radius : -m_radius, 0});
      at[n++] = t;
    }
    if (n == 2 && at[1] < at[0]) {
      std::swap(splits[0], splits[1]);
      std::swap(at[0], at[1]);
    }
  }
  const auto leftToRight = [](ArcImpl& piece, bool& turned) {
    turned = piece.m_to.X < piece.m_from.X;
    if (turned) piece.ReverseOrientation();
  };
  if (n == 0) {
    pieces[0] = *this;
    leftToRight(pieces[0], reversed[0]);
    bounds[0] = 0;
    bounds[1] = 1;
    return 1;
  }
  // Each piece lies within a half turn.
  const WKSPoint ends[4] = {m_from, splits[0], n == 2 ? splits[1] : m_to, m_to};
  const double ratios[4] = {0, at[0], n == 2 ? at[1] : 1, 1};
  for (int i = 0; i <= n; ++i) {
    pieces[i] = Piece(*this, ends[i], ends[i + 1], 0);
    leftToRight(pieces[i], reversed[i]);
    bounds[i] = ratios[i];
  }
  bounds[n + 1] = 1;
  return n + 1;
}

}  // namespace KOVA
