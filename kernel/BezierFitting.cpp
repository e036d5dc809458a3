// Fitting chains of cubic pieces to runs of points: centripetal parameters, blended tangents,
// and pieces grown greedily and shrunk by bisection, each fitted by least squares against its
// end tangents.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "kernel/BezierCurveImpl.h"
#include "obcore/obmatrix.h"

namespace KOVA {

using namespace WKS;

namespace {

// Pieces grow by this many points per trial and never cover more spans than the cap.
constexpr LONG c_FitGrowStep = 15;
constexpr LONG c_FitMaxSpans = 200;
// An S-shaped piece must turn parallel to its chord well inside and gently.
constexpr double c_FitInflectionLow = 0.2;
constexpr double c_FitInflectionHigh = 0.8;
constexpr double c_FitMaxCurvature = 1.0;

// A negative tolerance drops nothing, not even repeated points: count it as none.
double FitTolerance(double tolerance) { return tolerance > 0 ? tolerance : 0; }

bool IsFinite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

bool SamePoint(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The velocity of chord k with respect to the parameters.
WKSPoint ChordVelocity(const WKSPoint* points, const double* params, LONG k) {
  return Mul(1.0 / (params[k + 1] - params[k]), Sub(points[k + 1], points[k]));
}

}  // namespace

bool BezierCurveImpl::ConstructApproximationTangents(LONG count, const WKSPoint* points, const double* params,
                                                     bool closed, WKSPoint* tangents) {
  if (count < 2 || !points || !params || !tangents) return false;
  const double tol = FitTolerance(XYTolerance());
  // Two points leave both ends nothing to blend: each takes the chord's velocity.
  if (count == 2) {
    tangents[0] = tangents[1] = ChordVelocity(points, params, 0);
    return IsFinite(tangents[0]) && Norm(tangents[0], 0) > tol;
  }
  // A closed run blends its shared end point with the chord that arrives there.
  closed = closed && SamePoint(points[0], points[count - 1]);
  LONG i = 1;
  double previousSpan = params[1] - params[0];
  WKSPoint previousVelocity = ChordVelocity(points, params, 0);
  if (closed) {
    i = 0;
    previousSpan = params[count - 1] - params[count - 2];
    previousVelocity = Mul(1.0 / previousSpan, Sub(points[0], points[count - 2]));
  }
  for (; i <= count - 2; ++i) {
    const double span = params[i + 1] - params[i];
    const WKSPoint velocity = ChordVelocity(points, params, i);
    const double w = previousSpan / (span + previousSpan);
    tangents[i] = Add(Mul(1 - w, previousVelocity), Mul(w, velocity));
    if (!closed && i == 1) tangents[0] = Sub(Mul(2, ChordVelocity(points, params, 0)), tangents[1]);
    // Not longer than the tolerance, or NaN: the run turns back on itself here.
    if (!(Norm(tangents[i], 0) > tol)) return false;
    previousSpan = span;
    previousVelocity = velocity;
  }
  tangents[count - 1] =
      closed ? tangents[0] : Sub(Mul(2, ChordVelocity(points, params, count - 2)), tangents[count - 2]);
  return std::all_of(tangents, tangents + count, IsFinite);
}

bool BezierCurveImpl::ConstructApproximationSegment(LONG start, LONG end, LONG count, const WKSPoint* points,
                                                    const double* params, const WKSPoint* tangents,
                                                    double maxDeviation) {
  if (!points || !params || !tangents || start < 0 || end <= start || end >= count) return false;
  const double tol = FitTolerance(XYTolerance());
  const WKSPoint P0 = points[start], P3 = points[end];
  const WKSPoint& tS = tangents[start];
  const WKSPoint& tE = tangents[end];
  const double span = params[end] - params[start];

  // Sets the control points and classifies afresh; a classification that moves an end (ends
  // within the tolerance) would break the joint with the neighbouring piece, so it refuses.
  auto place = [&](const WKSPoint& P1, const WKSPoint& P2) {
    m_controlPoints[0] = P0;
    m_controlPoints[1] = P1;
    m_controlPoints[2] = P2;
    m_controlPoints[3] = P3;
    UpdateIsPointClosedSimple(true);
    return SamePoint(m_controlPoints[0], P0) && SamePoint(m_controlPoints[3], P3);
  };

  // Two points: the cubic Hermite piece of the end velocities over the span.
  if (end == start + 1) return place(Add(P0, Mul(span / 3, tS)), Sub(P3, Mul(span / 3, tE)));

  bool straight = true;
  for (LONG i = start + 1; i < end && straight; ++i)
    straight = Vector2D::Distance(points[i], P0, P3, 10, MetricEuclidean, nullptr) <= tol;
  if (straight) return place(Add(Mul(2.0 / 3, P0), Mul(1.0 / 3, P3)), Add(Mul(1.0 / 3, P0), Mul(2.0 / 3, P3)));

  // Only the lengths a and c along the end directions are sought: P1 = P0 + a uS, P2 = P3 + c uE.
  // Each inner point asks the piece to pass through it at its parameter, with a derivative
  // parallel to its tangent; its 3 x 2 system counts when it has full rank and puts P1 ahead
  // of P0 and P2 behind P3.
  const WKSPoint uS = Unit(tS, MetricEuclidean), uE = Unit(tE, MetricEuclidean);
  const WKSPoint d = Sub(P0, P3);
  Matrix design(3, 2), byproduct(2, 3);
  Vector observations(3), solution(2);
  double sumA = 0, sumC = 0;
  LONG solved = 0;
  double t = 0;
  for (LONG i = start + 1; i < end; ++i) {
    t += (params[i] - params[i - 1]) / span;
    const double s = 1 - t;
    const WKSPoint& p = points[i];
    const WKSPoint tau = Unit(tangents[i], MetricEuclidean);
    const double b1 = 3 * s * s * t, b2 = 3 * s * t * t;
    const double B01 = s * s * s + 3 * s * s * t, B23 = t * t * t + 3 * s * t * t;
    const double coefficients[6] = {b1 * uS.X,
                                    b2 * uE.X,
                                    b1 * uS.Y,
                                    b2 * uE.Y,
                                    Cross(tau, uS) * (s - 2 * t) * s,
                                    Cross(tau, uE) * (2 * s - t) * t};
    const double rhs[3] = {p.X - B01 * P0.X - B23 * P3.X, p.Y - B01 * P0.Y - B23 * P3.Y, 2 * s * t * Cross(tau, d)};
    design.SetValues(coefficients);
    observations.SetValues(rhs);
    if (design.LeastSquareAdjustment(observations, solution, byproduct) && solution[0] > 0 && solution[1] < 0) {
      sumA += solution[0];
      sumC += solution[1];
      ++solved;
    }
  }
  if (solved == 0) return false;
  if (!place(Add(P0, Mul(sumA / solved, uS)), Add(P3, Mul(sumC / solved, uE)))) return false;

  bool cusp = false;
  if (IsSelfIntersecting(false, &cusp, nullptr) || cusp) return false;
  if (SamePoint(P0, P3)) return false;
  double u[2];
  // Twice perpendicular to the chord: the piece hooks back.
  if (UOfDirection(0, Perp(d, true), u, false) == 2) return false;
  // Nothing lies within a NaN deviation.
  if (!(maxDeviation >= 0)) return false;
  for (LONG i = start; i < end; ++i)
    if (FarApart(points[i], points[i + 1], maxDeviation)) return false;
  // Twice parallel to the chord: an S, acceptable only when it turns inside and gently.
  if (UOfDirection(0, d, u, false) == 2) {
    for (double uk : u) {
      if (uk < c_FitInflectionLow || uk > c_FitInflectionHigh) return false;
      if (std::fabs(Curvature(uk, nullptr, nullptr)) > c_FitMaxCurvature) return false;
    }
  }
  return true;
}

LONG BezierCurveImpl::ConstructApproximation(LONG count, WKSPoint* points, double maxDeviation, bool closed,
                                             LONG maxCurves, BezierCurveImpl* curves) {
  if (count < 2 || !points || !curves || maxCurves < 1) return 0;
  if (!std::all_of(points, points + count, IsFinite)) return 0;

  double localParams[c_FitLocalPoints];
  WKSPoint localTangents[c_FitLocalPoints];
  std::unique_ptr<double[]> heapParams;
  std::unique_ptr<WKSPoint[]> heapTangents;
  double* params = localParams;
  WKSPoint* tangents = localTangents;
  if (count > c_FitLocalPoints) {
    heapParams.reset(new (std::nothrow) double[static_cast<size_t>(count)]);
    heapTangents.reset(new (std::nothrow) WKSPoint[static_cast<size_t>(count)]);
    if (!heapParams || !heapTangents) return 0;
    params = heapParams.get();
    tangents = heapTangents.get();
  }

  closed = closed && SamePoint(points[0], points[count - 1]);
  const double tol = FitTolerance(XYTolerance());

  // Repeated points go; parameters grow by the square root of each chord (centripetal).
  params[0] = 0;
  LONG m = 1;
  for (LONG i = 1; i < count; ++i) {
    if (m != i) points[m] = points[i];
    const double d = Norm(Sub(points[m], points[m - 1]), MetricEuclidean);
    if (d > tol) {
      params[m] = params[m - 1] + std::sqrt(d);
      ++m;
    } else if (i == count - 1) {
      // The run ends exactly at its last point: it replaces every kept point before it that
      // lies within the tolerance, so no piece is left with ends the classification would join.
      points[m - 1] = points[m];
      while (m >= 2 && !(Norm(Sub(points[m - 1], points[m - 2]), MetricEuclidean) > tol)) {
        points[m - 2] = points[m - 1];
        --m;
      }
      if (m < 2) return 0;
      params[m - 1] = params[m - 2] + std::sqrt(Norm(Sub(points[m - 1], points[m - 2]), MetricEuclidean));
    }
  }
  if (m < 2) return 0;
  const LONG last = m - 1;
  const double scale = last / params[last];
  if (!std::isfinite(scale) || !(scale > 0)) return 0;
  for (LONG k = 1; k < last; ++k) params[k] *= scale;
  params[last] = last;

  if (!ConstructApproximationTangents(m, points, params, closed, tangents)) return 0;

  BezierCurveImpl scratch;
  auto fits = [&](LONG start, LONG end) {
    return scratch.ConstructApproximationSegment(start, end, m, points, params, tangents, maxDeviation);
  };
  LONG pieces = 0;
  for (LONG start = 0; start < last;) {
    // Grow while the fit holds, then bisect between the longest fit and the first failure.
    LONG end = std::min(start + c_FitGrowStep, last);
    LONG lo = start, hi = start;
    for (;;) {
      if (!fits(start, end)) {
        hi = end;
        break;
      }
      curves[pieces] = scratch;
      lo = end;
      if (end == last || end - start == c_FitMaxSpans) break;
      end = std::min({end + c_FitGrowStep, last, start + c_FitMaxSpans});
    }
    while (hi > lo) {
      const LONG mid = lo + (hi - lo) / 2;
      if (mid == lo) break;
      if (fits(start, mid)) {
        curves[pieces] = scratch;
        lo = mid;
      } else {
        hi = mid;
      }
    }
    // A run of two points always fits; a piece that covers nothing would never advance.
    if (lo == start) return 0;
    ++pieces;
    if (lo < last && pieces >= maxCurves) return 0;
    start = lo;
  }
  return pieces;
}

}  // namespace KOVA
