// Cutting a Bezier curve by de Casteljau's construction: at one parameter, at several, in
// halves, at the points farthest from the chord; curvature at a distance; inflections.
#include <algorithm>

#include "framework/NumericConstants.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/WKSOps.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

namespace {

// The control points of the piece from 0 to t (firstPart) or from t to 1, in place. Parameters
// outside [0, 1] extrapolate.
void Cut(WKSPoint* P, double t, bool firstPart) {
  const double s = 1 - t;
  for (int i = 0; i < 3; ++i) {
    if (firstPart) {
      for (int k = 3; k >= i + 1; --k) P[k] = Add(Mul(t, P[k]), Mul(s, P[k - 1]));
    } else {
      for (int k = 0; k <= 2 - i; ++k) P[k] = Add(Mul(s, P[k]), Mul(t, P[k + 1]));
    }
  }
}

// A walk off an end where the curvature is undefined or zero moves by the snap width, at
// least this much, for at most this many steps.
constexpr double c_MinWalkStep = 1e-9;
constexpr int c_MaxWalkSteps = 64;

}  // namespace

void BezierCurveImpl::SubDivide(double t, bool firstPart, BezierCurveImpl& result) const {
  const bool checkSelf = IsSelfIntersectingFlag();
  if (&result != this) result = *this;
  if ((t == 1 && firstPart) || (t == 0 && !firstPart)) return;
  Cut(result.m_controlPoints, t, firstPart);
  result.UpdateIsPointClosedSimple(checkSelf);
}

// A line curve runs uniformly along its chord: its part is that stretch of the chord.
BezierCurveImpl BezierCurveImpl::PartOf(double u0, double u1) const {
  const BezierCurveImpl& c = *this;
  BezierCurveImpl part = c;
  if (c.IsLine()) {
    const WKSPoint& a = c.m_controlPoints[0];
    const WKSPoint d = WKS::Sub(c.m_controlPoints[3], a);
    const auto at = [&](double u) { return u <= 0 ? a : u >= 1 ? c.m_controlPoints[3] : WKS::Add(a, WKS::Mul(u, d)); };
    const WKSPoint from = at(u0), to = at(u1), step = WKS::Mul(1.0 / 3, WKS::Sub(to, from));
    const WKSPoint points[4] = {from, WKS::Add(from, step), WKS::Sub(to, step), to};
    if (u0 > 0 || u1 < 1) part.PutCoords(4, points);
    return part;
  }
  if (u1 < 1) c.SubDivide(u1, true, part);
  if (u0 > 0) part.SubDivide(u0 >= u1 ? 1 : u0 / u1, false);
  return part;
}

void BezierCurveImpl::SubDivide(double t, bool firstPart) { SubDivide(t, firstPart, *this); }

void BezierCurveImpl::SplitAtDistance(double distance, bool asRatio, BezierCurveImpl& first,
                                      BezierCurveImpl& second) const {
  const double u = Parameter(distance, asRatio);
  const ULONG chordFrom = m_flags & FlagChordTangentFrom, chordTo = m_flags & FlagChordTangentTo;
  // Built aside: first or second may be this value.
  BezierCurveImpl a(*this), b(*this);
  Cut(a.m_controlPoints, u, true);
  Cut(b.m_controlPoints, u, false);
  a.UpdateIsPointClosedSimple(true);
  b.UpdateIsPointClosedSimple(true);
  a.m_flags |= chordFrom;
  b.m_flags |= chordTo;
  first = a;
  second = b;
}

int BezierCurveImpl::SubDivide(int count, double* params, BezierCurveImpl* pieces) const {
  const double h = ParameterSnap();
  int used = 0;
  double prev = 0;
  for (int i = 0; params && i < count; ++i) {
    const double p = params[i];
    if (p - prev > h) {
      params[used++] = p;
      prev = p;
    }
  }
  if (used > 0 && 1 - params[used - 1] <= h) --used;
  if (used == 0) {
    pieces[0] = *this;
    return 0;
  }
  // The cuts run on bare control points and the pieces are classified at the end, so that no
  // intermediate classification moves the points of a piece still to be cut.
  WKSPoint rest[4];
  std::copy(m_controlPoints, m_controlPoints + 4, rest);
  double start = 0;
  for (int i = 0; i < used; ++i) {
    const double t = (params[i] - start) / (1 - start);
    pieces[i] = *this;
    std::copy(rest, rest + 4, pieces[i].m_controlPoints);
    Cut(pieces[i].m_controlPoints, t, true);
    Cut(rest, t, false);
    rest[0] = pieces[i].m_controlPoints[3];  // the joint is bit-identical
    start = params[i];
  }
  pieces[used] = *this;
  std::copy(rest, rest + 4, pieces[used].m_controlPoints);
  for (int i = 0; i <= used; ++i) pieces[i].UpdateIsPointClosedSimple(true);
  return used;
}

void BezierCurveImpl::DivideHalves(BezierCurveImpl& first, BezierCurveImpl& second) const {
  const bool checkSelf = IsSelfIntersectingFlag();
  const WKSPoint* P = m_controlPoints;
  const WKSPoint m01 = Mul(0.5, Add(P[0], P[1])), m12 = Mul(0.5, Add(P[1], P[2])), m23 = Mul(0.5, Add(P[2], P[3]));
  const WKSPoint m012 = Mul(0.5, Add(m01, m12)), m123 = Mul(0.5, Add(m12, m23));
  const WKSPoint m = Mul(0.5, Add(m012, m123));
  const WKSPoint p0 = P[0], p3 = P[3];
  if (&second != this) second = *this;
  if (&first != this) first = *this;
  first.m_controlPoints[0] = p0;
  first.m_controlPoints[1] = m01;
  first.m_controlPoints[2] = m012;
  first.m_controlPoints[3] = m;
  second.m_controlPoints[0] = m;
  second.m_controlPoints[1] = m123;
  second.m_controlPoints[2] = m23;
  second.m_controlPoints[3] = p3;
  first.UpdateIsPointClosedSimple(checkSelf);
  second.UpdateIsPointClosedSimple(checkSelf);
}

int BezierCurveImpl::DivideAtMaxOffsets(BezierCurveImpl* pieces, double* params) const {
  if (IsPoint()) return 0;
  if (IsLine()) {
    pieces[0] = *this;
    params[0] = 0;
    params[1] = 1;
    return 1;
  }
  if (IsClosed()) {
    DivideHalves(pieces[0], pieces[1]);
    params[0] = 0;
    params[1] = 0.5;
    params[2] = 1;
    return 2;
  }
  double u[2];
  const int n = static_cast<int>(UOfDirection(0, Sub(m_controlPoints[3], m_controlPoints[0]), u, false));
  const int cuts = SubDivide(n, u, pieces);
  params[0] = 0;
  for (int i = 0; i < cuts; ++i) params[i + 1] = u[i];
  params[cuts + 1] = 1;
  return cuts + 1;
}

double BezierCurveImpl::Curvature(double distance, bool asRatio, bool* isZero, const double* tolerance) const {
  return Curvature(Parameter(distance, asRatio), isZero, tolerance);
}

double BezierCurveImpl::s_InflectionFun(double u, void* curve) {
  return static_cast<const BezierCurveImpl*>(curve)->Inflection(u, nullptr, nullptr);
}

double BezierCurveImpl::InflectionPointForSimpleCurve() const {
  const double nan = NumericConstants::TheNaN;
  const double h = ParameterSnap();
  const double zero = 0.01 * XYTolerance() * LengthControlPoints(0);
  const double step = std::max(h, c_MinWalkStep);
  double t0 = 0, t1 = 1;
  bool isZero = false;
  double k0 = Curvature(t0, &isZero, &zero);
  for (int i = 0; i < c_MaxWalkSteps && (std::isnan(k0) || isZero) && t1 > t0; ++i) {
    t0 += step;
    k0 = Curvature(t0, &isZero, &zero);
  }
  double k1 = Curvature(t1, &isZero, &zero);
  for (int i = 0; i < c_MaxWalkSteps && (std::isnan(k1) || isZero) && t1 > t0; ++i) {
    t1 -= step;
    k1 = Curvature(t1, &isZero, &zero);
  }
  if (!(t1 > t0) || std::isnan(k0) || std::isnan(k1) || (k0 > 0) == (k1 > 0)) return nan;
  const double u = RootFinders::FindRealRoot(t0, t1, 0, s_InflectionFun, 0.1 * h, 30,
                                             const_cast<BezierCurveImpl*>(this));
  if (u < h || 1 - u < h) return nan;
  return u;
}

int BezierCurveImpl::InflectionPoints(double* u) const {
  if (IsEmpty() || IsPoint()) return 0;
  // A cubic with a loop or a cusp has no inflection.
  if (IsSelfIntersecting(false, nullptr, nullptr)) return 0;
  BezierCurveImpl pieces[3];
  double params[4];
  const int n = DivideAtMaxOffsets(pieces, params);
  int found = 0;
  // A cubic bends at most twice; on a curve straight to within rounding each of the three
  // pieces can show a sign change of its own, and a third cut would leave the callers' room.
  for (int i = 0; i < n && found < 2; ++i) {
    if (pieces[i].IsPoint() || pieces[i].IsLine()) continue;
    const double v = pieces[i].InflectionPointForSimpleCurve();
    if (!std::isnan(v)) u[found++] = v * params[i + 1] + (1 - v) * params[i];
  }
  return found;
}

}  // namespace KOVA
