#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/NumericConstants.h"
#include "kernel/EllipticArcImpl.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr int c_Room = EllipticArcImpl::c_EnvelopeIntersectionRoom;

// Within the raw tolerance; with none in force only coincident points are.
bool Within(const WKSPoint& a, const WKSPoint& b, double tol) {
  const double n = Norm(Sub(a, b), 0);
  return n <= tol || n == 0;
}

// The crossings into the caller's arrays in increasing t.
LONG Sorted(const EllipticArcImpl::IntersectionPoint* records, int count, double* t, double* v, double* boundary) {
  const EllipticArcImpl::IntersectionPoint* order[c_Room];
  for (int i = 0; i < count; ++i) order[i] = records + i;
  std::qsort(order, static_cast<size_t>(count), sizeof(order[0]), &EllipticArcImpl::s_CompareIntersectionPoints);
  for (int i = 0; i < count; ++i) {
    if (t) t[i] = order[i]->t;
    if (v) v[i] = order[i]->V;
    if (boundary) boundary[i] = order[i]->boundary;
  }
  return count;
}

}  // namespace

int EllipticArcImpl::s_CompareIntersectionPoints(const void* x, const void* y) {
  const double a = (*static_cast<const IntersectionPoint* const*>(x))->t;
  const double b = (*static_cast<const IntersectionPoint* const*>(y))->t;
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

LONG EllipticArcImpl::EnvelopeIntersection(bool inStandard, const WKSEnvelope& envelope, bool wantParameters,
                                           double* t, double* v, double* boundary, LONG* relation,
                                           bool fullRelation) const {
  if (IsEmpty()) return 0;
  UpdateAxesClassic();
  if (IsPoint()) return 0;
  const WKSEnvelope extent = Envelope(inStandard);
  WKS::FindRelation(extent, envelope, relation);
  if (WKS::Disjoint(envelope, extent)) return 0;
  const double tol = Tolerance();
  WKSEnvelope grown = extent;
  if (std::isfinite(tol)) Expand(grown, tol, tol);
  if (Contains(envelope, grown)) return 0;  // inside with the tolerance to spare

  if (IsLine()) {
    double ownT[c_Room], ownBoundary[c_Room];
    const LONG n = std::min<LONG>(Vector2D::EnvelopeIntersection(m_from, m_to, envelope, wantParameters, ownT,
                                                                 ownBoundary, relation, fullRelation),
                                  c_Room);
    // In order along the arc, as the curved case answers.
    IntersectionPoint records[c_Room];
    for (LONG i = 0; i < n; ++i) records[i] = {ownT[i], ownT[i], ownBoundary[i], {}};
    return Sorted(records, static_cast<int>(n), t, v, boundary);
  }

  // Corners clockwise, so that the rectangle lies right of every side.
  WKSPoint c[4];
  QueryCorners(envelope, 4, c);
  if (!inStandard)
    for (WKSPoint& corner : c) TransformToEllipseStd(corner);
  const WKSPoint O{0, 0};
  IntersectionPoint records[c_Room];
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    const WKSPoint& a = c[k];
    const WKSPoint& b = c[(k + 1) % 4];
    const WKSPoint& p = c[(k + 3) % 4];
    WKSPoint pts[c_LineIntersectionRoom];
    double vs[c_LineIntersectionRoom], ts[c_LineIntersectionRoom], tA[c_LineIntersectionRoom];
    const IntersectResult r = Intersection(true, true, 0, &a, &b, 0, pts, vs, ts);
    ULONG n = std::min<ULONG>(IntersectCount(r), 2);
    if (n == 0) continue;
    for (ULONG i = 0; i < n; ++i) tA[i] = GetTAtV(vs[i]);
    const double s = Cross(Sub(b, a), Sub(O, a));
    const bool touch = (r & c_IntersectFlagMask) != 0;
    if (touch) {
      if (s > 0) continue;  // touched from outside the rectangle
      if (ts[0] > 0 && ts[0] < 1 && ((tA[0] > 0 && tA[0] < 1) || IsClosed())) {
        // A touch from inside: in and out again at one place.
        pts[1] = pts[0];
        vs[1] = vs[0];
        ts[1] = ts[0];
        tA[1] = tA[0];
        if (IsClosed() && tA[0] <= 0) tA[1] = 1;
        if (IsClosed() && tA[0] >= 1) tA[1] = 0;
        n = 2;
      } else {
        if (ts[0] == 1) continue;
        if (ts[0] <= 0 && ((tA[0] <= 0 && IsCCW()) || (tA[0] >= 1 && !IsCCW()))) continue;
        if (ts[0] > 1 && ((tA[0] <= 0 && !IsCCW()) || (tA[0] >= 1 && IsCCW()))) continue;
      }
    }
    for (ULONG i = 0; i < n && count < c_Room; ++i) {
      const double ta = std::clamp(tA[i], 0.0, 1.0);
      if (ts[i] == 1) continue;  // the next side's start corner
      if (ts[i] == 0) {
        // At a corner the arc crosses only when the center is inside one of its sides' lines.
        const double sp = Cross(Sub(a, p), Sub(O, p));
        if ((s < 0) == (sp < 0)) continue;
      }
      if (!touch && (ta == 0 || ta == 1)) {
        // An end on the side counts where the arc goes on into the rectangle.
        const bool along = Dot(Sub(b, a), Sub(pts[i], O)) > 0;
        if (ta == 0 && along == IsCCW()) continue;
        if (ta == 1 && along != IsCCW()) continue;
      }
      WKSPoint map = pts[i];
      TransformFromEllipseStd(map);
      records[count++] = {ta, vs[i], WKS::BoundaryDistance(envelope, map), pts[i]};
    }
  }
  if (IsClosed())
    for (int i = 1; i < count; ++i)
      if (records[i].t == 0) records[i].t = 1;
  return Sorted(records, count, t, v, boundary);
}

LONG EllipticArcImpl::SplitYMonotonic(WKSPoint* points) const {
  if (IsEmpty()) return 0;
  UpdateTrig();
  UpdateAxesClassic();
  if (IsPoint()) return 0;
  UpdateVs();
  // Where dX/dV = -a sin V cos R - b cos V sin R vanishes.
  double V1 = s_FoldAngle(std::atan2(-m_semiMinor * m_sinRotation, m_semiMajor * m_cosRotation));
  double V2 = s_FoldAngle(V1 + c_Pi);
  const bool in1 = (IsInAngle(V1, false) & 1) != 0, in2 = (IsInAngle(V2, false) & 1) != 0;
  if (in1 && in2 && std::fabs(DeltaVFromStart(V1)) > std::fabs(DeltaVFromStart(V2))) std::swap(V1, V2);
  const double tol = Tolerance();
  auto pointAt = [this](double V) {
    WKSPoint p;
    GetPointAtV(V, p);
    TransformFromEllipseStd(p);
    return p;
  };
  points[0] = m_from;
  LONG count = 1;
  for (const auto& [in, V] : {std::pair{in1, V1}, std::pair{in2, V2}}) {
    if (!in) continue;
    points[count] = pointAt(V);
    if (!Within(points[count], points[count - 1], tol)) ++count;
  }
  if (count > 1 && Within(points[count - 1], m_to, tol)) --count;
  points[count] = m_to;
  return count;
}

double EllipticArcImpl::GetYAtX(const WKSPoint& point) const {
  if (IsEmpty()) return NumericConstants::TheNaN;
  const WKSPoint p0{point.X, 0}, p1{point.X, 1};
  WKSPoint found[c_LineIntersectionRoom];
  const IntersectResult r = Intersection(false, true, 0, &p0, &p1, 10, found, nullptr, nullptr);
  return IntersectCount(r) > 0 ? found[0].Y : NumericConstants::TheNaN;
}

LONG EllipticArcImpl::QueryLinePoints(bool inStandard, WKSPoint* points) const {
  if (IsEmpty()) return 0;
  UpdateAxesClassic();
  UpdateVs();
  UpdateEllipseEnd(false);
  const double tol = Tolerance();
  const double a = m_semiMajor;
  auto out = [&](WKSPoint p) {
    if (!inStandard) TransformFromEllipseStd(p);
    return p;
  };
  points[0] = inStandard ? m_stdFrom : m_from;
  const WKSPoint to = inStandard ? m_stdTo : m_to;
  // x = a cos V turns where V passes a multiple of pi: the first turn is the parametric sweep
  // to the next one in the arc's direction, at -a after V in [0, pi) counter-clockwise.
  double V0 = m_fromV;
  if (!IsCCW() && V0 == 0) V0 = c_TwoPi;
  const double reach = IsCCW() ? (V0 < c_Pi ? c_Pi - V0 : c_TwoPi - V0) : (V0 <= c_Pi ? V0 : V0 - c_Pi);
  double vertexX = IsCCW() ? (V0 < c_Pi ? -a : a) : (V0 <= c_Pi ? a : -a);
  const double sweep = std::fabs(m_centralV);
  LONG count = 1;
  if (sweep < reach) {
    if (Within(m_stdTo, m_stdFrom, tol)) return 1;
    points[1] = to;
    return 2;
  }
  points[count++] = out({vertexX, 0});
  if (sweep >= reach + c_Pi) {
    vertexX = -vertexX;
    points[count++] = out({vertexX, 0});
  }
  WKSPoint last{vertexX, 0};
  if (Within(m_stdTo, last, tol)) --count;
  points[count] = to;
  return count + 1;
}

}  // namespace KOVA
