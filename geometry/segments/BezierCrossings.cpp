// The Bezier curve's crossing count, chord deviation and envelope crossings: argument checks,
// empty and point curves and the curve's tolerance around the value class.
#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "kernel/Vector.h"

namespace KOVA {

using namespace WKS;

namespace {

// Parameters this close to an end of the piece are that end.
constexpr double c_EndSnap = 1e-9;

// The relation code of the envelope crossings for a curve with no points.
constexpr LONG c_RelationOfEmpty = 15;

// How far along the curve on either side of a touching point its side of the ray is read.
constexpr double c_TouchProbe = 1e-3;

}  // namespace

HRESULT BezierCurve::HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onCurve, LONG* count) {
  if (!point || !count) return E_POINTER;
  *count = 0;
  if (onCurve) *onCurve = VARIANT_FALSE;
  if (m_curve.IsEmpty()) return S_OK;
  const WKSPoint* P = m_curve.m_controlPoints;
  if (m_curve.IsPoint()) {
    if (onCurve && point->X == P[0].X && point->Y == P[0].Y) *onCurve = VARIANT_TRUE;
    return S_OK;
  }
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    const double inForce = Vector2D::ToleranceInForce(0);
    const double t = std::isnan(inForce) ? 0 : inForce;
    auto within = [t](const WKSPoint& p, const WKSPoint& q) { return Norm(Sub(p, q), MetricL1) <= t; };
    const WKSPoint p = *point, end{p.X + m_curve.LengthControlPoints(MetricL1), p.Y};
    WKSPoint points[BezierCurveImpl::c_LineIntersectionRoom];
    double u[BezierCurveImpl::c_LineIntersectionRoom];
    const IntersectResult r = m_curve.Intersection(0, p, end, 4, points, u, nullptr, true);
    const LONG n = std::min<LONG>(static_cast<LONG>(IntersectCount(r)), BezierCurveImpl::c_LineIntersectionRoom);
    LONG crossings = n;
    bool on = false;
    // The side of the ray's line the curve is on at parameter v: 1 above, -1 below, 0 on it.
    auto side = [&](double v) {
      const double y = m_curve.QueryPointAtU(std::clamp(v, 0.0, 1.0)).Y - p.Y;
      return (y > 0) - (y < 0);
    };
    for (LONG i = 0; i < n; ++i) {
      const WKSPoint& q = points[i];
      if (within(q, p)) on = true;
      if (within(q, P[0])) {
        // A crossing at the start counts when the curve leaves upwards.
        const WKSPoint T = m_curve.Tangent(0, NumericConstants::TheNaN);
        if (T.Y < 0 || (T.Y == 0 && m_curve.SecondDerivative(0).Y < 0)) --crossings;
      } else if (within(q, P[3])) {
        // One at the end counts when the curve arrives from above.
        const WKSPoint T = m_curve.Tangent(1, NumericConstants::TheNaN);
        if (T.Y > 0 || (T.Y == 0 && m_curve.SecondDerivative(1).Y < 0)) --crossings;
      } else if (IntersectPointFlag(r, static_cast<int>(i))) {
        // A touch stays on one side and crosses nothing; a flagged point where the curve does
        // change sides (a horizontal inflection) is a crossing.
        const int before = side(u[i] - c_TouchProbe), after = side(u[i] + c_TouchProbe);
        if (before == after) --crossings;
      }
    }
    *count = crossings;
    if (onCurve && on) *onCurve = VARIANT_TRUE;
    return S_OK;
  });
}

// The interface names the arguments from, to and tolerance; here they are the running
// maximum (the threshold) and the range of curve parameters searched.
HRESULT BezierCurve::MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double threshold, double u0, double u1,
                                         double* maxDistance, double* atParameter, WKSPoint* farPoint) {
  if (!a || !b || !maxDistance) return E_POINTER;
  *maxDistance = 0;
  if (m_curve.IsEmpty()) return S_OK;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    const double inForce = Vector2D::ToleranceInForce(0);
    const double t = std::isnan(inForce) ? 0 : inForce;
    auto chord = [&](const WKSPoint& p) { return Vector2D::Distance(p, *a, *b, 0, MetricEuclidean, nullptr); };
    auto within = [t](const WKSPoint& p, const WKSPoint& q) { return Norm(Sub(p, q), MetricL1) <= t; };
    if (u0 == u1) {
      const WKSPoint p = m_curve.QueryPointAtU(u0);
      if (atParameter) *atParameter = u0;
      if (farPoint) *farPoint = p;
      const double d = chord(p);
      *maxDistance = d > threshold ? d : 0;
      return S_OK;
    }
    // The range within the curve, in ascending order.
    const double lo = std::fmax(0.0, std::fmin(u0, u1)), hi = std::fmin(1.0, std::fmax(u0, u1));
    if (!(lo < hi)) return S_OK;
    BezierCurveImpl piece(m_curve);
    if (hi < 1) piece.SubDivide(hi, true);
    if (lo > 0) piece.SubDivide(lo / hi, false);
    const WKSPoint* P = piece.m_controlPoints;
    const bool nearA = within(*a, P[0]), nearB = within(*b, P[3]);
    double best = threshold, bestW = 0;
    auto take = [&](double w, const WKSPoint& p, double d) {
      if (!(d > best)) return;
      best = d;
      bestW = w;
      if (farPoint) *farPoint = p;
    };
    // The point farthest from a chord end counts where it lies beyond that end, so that its
    // distance to the chord is its distance to the end.
    auto fromEnd = [&](const WKSPoint& end, double limit, bool interiorOnly) {
      double d = 0;
      double w = piece.FindMinMaxDistanceU(end, false, limit, &d);
      if (std::fabs(w) < c_EndSnap)
        w = 0;
      else if (std::fabs(w - 1) < c_EndSnap)
        w = 1;
      if (interiorOnly ? !(w > 0 && w < 1) : !(w >= 0 && w <= 1)) return;
      const WKSPoint q = piece.QueryPointAtU(w);
      if (std::fabs(chord(q) - d) <= t) take(w, q, d);
    };
    // A chord no longer than the tolerance is its end a: every point lies beyond it, so the
    // search from a answers even where a is the piece's start (a closed piece).
    const bool proper = Norm(Sub(*a, *b), MetricEuclidean) > t;
    if (!nearA || !proper) fromEnd(*a, threshold, false);
    if (proper) {
      if (!nearB) fromEnd(*b, best, true);
      if (!nearA) take(0, P[0], chord(P[0]));
      if (!nearB) take(1, P[3], chord(P[3]));
      double w[2];
      const LONG n = piece.UOfDirection(0, Sub(*b, *a), w, false);
      for (LONG i = n - 1; i >= 0; --i) {
        const WKSPoint q = piece.QueryPointAtU(w[i]);
        take(w[i], q, chord(q));
      }
    }
    if (best > threshold) {
      if (atParameter) *atParameter = lo + (hi - lo) * bestW;
      *maxDistance = best;
    }
    return S_OK;
  });
}

HRESULT BezierCurve::BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongCurve,
                                               double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) {
  if (!envelope) return E_POINTER;
  if (m_curve.IsEmpty()) {
    if (count) *count = 0;
    if (relation) *relation = c_RelationOfEmpty;
    return S_OK;
  }
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    WKSEnvelope box{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN,
                    NumericConstants::TheNaN};
    HRESULT hr = envelope->QueryWKSCoords(&box);
    if (FAILED(hr)) return hr;
    const LONG n = m_curve.EnvelopeIntersection(box, option, alongCurve, alongBoundary, relation, flag != 0);
    if (count) *count = n;
    return S_OK;
  });
}

}  // namespace KOVA
