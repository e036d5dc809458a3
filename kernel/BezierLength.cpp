// Length of a Bezier curve by Gauss–Kronrod integration of its speed, the parameter at a length
// by Brent's method on the length ratio, and the area between curve and chord with its moment.
#include <algorithm>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/BezierSpeed.h"
#include "kernel/GaussKronrod.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

double BezierSpeed::Length(double u0, double u1) const {
  // Between the minima the speed is smooth (at a cusp it falls to 0 with a kink, which a rule
  // across it would meet). The tolerance is shared out by width; the Kronrod sum is far more
  // accurate than its difference from the Gauss sum, which is what is held to it.
  double knots[5] = {u0};
  const int n = Minima(u0, u1, knots + 1);
  knots[n + 1] = u1;
  const double tolerance = 1e-13 * m_scale;
  double length = 0;
  for (int i = 0; i <= n; ++i) {
    const double lo = knots[i], hi = knots[i + 1];
    if (hi > lo) length += GaussKronrod::Integrate(*this, lo, hi, tolerance * (hi - lo));
  }
  return length;
}

double BezierCurveImpl::s_getRombergVals(double u, void* curve) {
  return Norm(static_cast<const BezierCurveImpl*>(curve)->Deriv(u), 2);
}

double BezierCurveImpl::Length(double u0, double u1) const {
  const bool whole = u0 == 0 && u1 == 1;
  if (whole && (m_flags & FlagLengthCached)) return m_length;
  if (u0 == u1 || IsPoint()) return 0;
  if (IsLine()) return Norm(Sub(m_controlPoints[3], m_controlPoints[0]), 2) * (u1 - u0);
  double sign = 1;
  if (u0 > u1) {
    std::swap(u0, u1);
    sign = -1;
  }
  const double length = BezierSpeed(m_controlPoints).Length(u0, u1);
  if (whole) {
    m_length = length;
    m_flags |= FlagLengthCached;
  }
  return sign * length;
}

double BezierCurveImpl::GetLengthRatio(double u) const { return Length(0, u) / Length(0, 1); }

double BezierCurveImpl::s_GetLengthRatioFun(double u, void* curve) {
  return static_cast<const BezierCurveImpl*>(curve)->GetLengthRatio(u);
}

double BezierCurveImpl::Parameter(double distance, bool asRatio) const {
  if (std::isnan(distance)) return NumericConstants::TheNaN;
  if (distance <= 0) return 0;
  if (asRatio && distance >= 1) return 1;
  if (IsPoint()) return 0;
  if (IsLine()) return asRatio ? distance : distance / Length(0, 1);
  const double h = ParameterSnap();
  const double r = asRatio ? distance : distance / Length(0, 1);
  if (std::fabs(r) < h) return 0;
  if (r > 1 - h) return 1;
  return RootFinders::FindRealRoot(0, 1, r, s_GetLengthRatioFun, 0.1 * h, 30, const_cast<BezierCurveImpl*>(this));
}

void BezierCurveImpl::AreaAndCentroid() const {
  if (m_flags & FlagAreaCached) return;
  if (IsPoint()) {
    m_area = 0;
    m_areaMoment = {0, 0};
    return;
  }
  // The fan of triangles from the from point over 200 chords of the curve; the chord from the
  // to point back closes it and adds nothing.
  constexpr int steps = 200;
  const WKSPoint F = m_controlPoints[0];
  double sum = 0;
  WKSPoint moment{0, 0};
  WKSPoint previous{0, 0};
  for (int i = 1; i <= steps; ++i) {
    const WKSPoint d = Sub(QueryPointAtU(static_cast<double>(i) / steps), F);
    const double c = d.X * previous.Y - d.Y * previous.X;
    sum += c;
    moment = Add(moment, Mul(c, Add(d, previous)));
    previous = d;
  }
  m_area = sum / 2;
  m_areaMoment = Add(Mul(m_area, F), Mul(1.0 / 6, moment));
  m_flags |= FlagAreaCached;
}

}  // namespace KOVA
