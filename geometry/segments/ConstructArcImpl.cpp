#include "geometry/segments/ConstructArcImpl.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "kernel/Conic.h"

namespace KOVA {

namespace {

using WKS::Add;
using WKS::Mul;
using WKS::Norm;
using WKS::Sub;

constexpr ULONG c_Segment = 0;
constexpr ULONG c_Infinite = 10;    // a line continued past both ends
constexpr ULONG c_WholeCircle = 8;  // an arc continued along its circle past its to end
constexpr ULONG c_PastEnd = 8;      // a line continued past its second point: a ray
const double c_Pi = NumericConstants::Pi;
const WKSPoint c_EmptyPoint{NumericConstants::TheNaN, NumericConstants::TheNaN};

// A line's two ends, as the pair functions read them.
Ends EndsOf(Line& line) { return {line.From(), line.To()}; }

// A copy of an arc's value with its radius up to date: the queries refresh caches, and the
// caller's segment is not ours to change.
ArcImpl ValueOf(Arc& arc) {
  ArcImpl k = arc.Value();
  k.UpdateRadius();
  return k;
}

WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5}; }
double Dist(const WKSPoint& a, const WKSPoint& b) { return Norm(Sub(a, b), MetricEuclidean); }
bool Outside(const WKSPoint& p, const WKSPoint& c, double r) { return Dist(p, c) > r; }
bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
// The point at `length` from c towards p.
WKSPoint Towards(const WKSPoint& c, const WKSPoint& p, double length) { return Add(c, WKS::Scale(Sub(p, c), length)); }

// The side bits of p against the line a -> b: RelationOnLine within the tolerance, else
// RelationLeft or RelationRight.
ULONG SideOf(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) {
  return Vector2D::FindRelation(p, a, b, RelationSideOnly, false);
}
bool RightOf(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b) { return (SideOf(p, a, b) & RelationRight) != 0; }
// p lies on the line a -> b or on the same side of it as the side bits given.
bool OnOrSameSide(const WKSPoint& p, const WKSPoint& a, const WKSPoint& b, ULONG side) {
  const ULONG r = SideOf(p, a, b);
  return (r & RelationOnLine) || (r & RelationRight) == (side & RelationRight);
}

// Of n (1 or 2) points the one nearer the hint; the second only when strictly nearer.
const WKSPoint& NearerHint(const WKSPoint* points, ULONG n, const WKSPoint& hint, int* index = nullptr) {
  const int i = n >= 2 && Dist(points[1], hint) < Dist(points[0], hint) ? 1 : 0;
  if (index) *index = i;
  return points[i];
}

// Writes the fillet: ends, center and the minor flag, the radius when one is given (the
// constructions by point leave it uncached), and the orientation from the center, else from
// the side point. A result that is not finite (a corner too flat or too sharp for the
// numbers) is no fillet.
bool Write(ArcImpl& f, const WKSPoint& from, const WKSPoint& to, const WKSPoint& center, double radius,
           const WKSPoint* side) {
  if (!Finite(from) || !Finite(to) || !Finite(center)) return false;
  f.m_from = from;
  f.m_to = to;
  f.m_center = center;
  f.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
  if (!std::isnan(radius)) {
    f.m_radius = std::fabs(radius);
    f.m_flags |= ArcImpl::FlagRadiusCached;
  }
  f.m_flags |= ArcImpl::FlagMinor;
  f.UpdateIsCCW(side);
  return true;
}

// ---- two lines ----

bool HintLiLi(const Ends& a, const Ends& b, WKSPoint& hint, WKSPoint& onA, WKSPoint& corner, WKSPoint& onB) {
  // A line of no length has no direction to bound an angle.
  if (ArcImpl::SamePoint(a.from, a.to) || ArcImpl::SamePoint(b.from, b.to)) return false;
  WKSPoint points[2] = {c_EmptyPoint, c_EmptyPoint};
  if (WKS::IsEmpty(hint)) {
    double tA[2] = {0, 0}, tB[2] = {0, 0};
    const IntersectResult r = Vector2D::Intersection(a.from, a.to, c_Infinite, b.from, b.to, c_Infinite, points, tA, tB);
    if ((r & c_IntersectCollinear) || IntersectCount(r) == 0) return false;
    // The corner must lie at or beyond an end of each line, never inside one.
    if ((0 < tA[0] && tA[0] < 1) || (0 < tB[0] && tB[0] < 1)) return false;
    const WKSPoint farA = std::fabs(tA[0] - 1) < std::fabs(tA[0]) ? a.from : a.to;
    const WKSPoint farB = std::fabs(tB[0] - 1) < std::fabs(tB[0]) ? b.from : b.to;
    hint = Mid(farA, farB);
  }
  IntersectResult r = Vector2D::Intersection(a.from, a.to, c_Infinite, b.from, b.to, c_Infinite, points, nullptr, nullptr);
  if ((r & c_IntersectOverlap) || IntersectCount(r) == 0) return false;
  corner = points[0];
  // The parallels through the hint meet the lines at the ends of the parallelogram that holds it.
  r = Vector2D::Intersection(hint, Add(hint, Sub(b.from, b.to)), c_Infinite, a.from, a.to, c_Infinite, points,
                             nullptr, nullptr);
  if (IntersectCount(r) == 0) return false;
  onA = points[0];
  r = Vector2D::Intersection(hint, Add(hint, Sub(a.from, a.to)), c_Infinite, b.from, b.to, c_Infinite, points,
                             nullptr, nullptr);
  if (IntersectCount(r) == 0) return false;
  onB = points[0];
  if (ArcImpl::SamePoint(onA, corner) || ArcImpl::SamePoint(onB, corner)) return false;
  onA = Add(corner, WKS::Unit(Sub(onA, corner), MetricEuclidean));
  onB = Add(corner, WKS::Unit(Sub(onB, corner), MetricEuclidean));
  return true;
}

bool RangeLiLi(const Ends& a, const Ends& b, WKSPoint& hint, double* minRadius, double* maxRadius) {
  *minRadius = *maxRadius = -1.0;
  WKSPoint onA, corner, onB;
  if (!HintLiLi(a, b, hint, onA, corner, onB)) return false;
  // Distances from the corner along each ray (onA and onB lie one unit out), none behind it.
  auto along = [&](const WKSPoint& p, const WKSPoint& unit) {
    const double t = Vector2D::ReturnT(p, corner, unit, c_Infinite);
    return t < 0 ? 0.0 : t;
  };
  const double a0 = along(a.from, onA), a1 = along(a.to, onA);
  const double b0 = along(b.from, onB), b1 = along(b.to, onB);
  const double lo = std::fmax(std::fmin(a0, a1), std::fmin(b0, b1));
  const double hi = std::fmin(std::fmax(a0, a1), std::fmax(b0, b1));
  if (!(hi != 0) || !(lo <= hi)) return false;
  double theta = std::fabs(Vector2D::Angle(onA, corner, onB, true));
  if (theta > c_Pi) theta = (c_Pi + c_Pi) - theta;
  if (!(theta >= 1e-9 && theta <= c_Pi - 1e-9)) return false;
  // A circle tangent to both rays at distance d from the corner has radius d tan(theta / 2).
  const double t = std::tan(theta * 0.5);
  *minRadius = lo * t;
  *maxRadius = hi * t;
  return true;
}

bool PointLiLi(ArcImpl& f, const Ends& a, const Ends& b, WKSPoint& hint, const WKSPoint& from) {
  const double dA = Vector2D::Distance(from, a.from, a.to, c_Segment, MetricEuclidean, nullptr);
  const double dB = Vector2D::Distance(from, b.from, b.to, c_Segment, MetricEuclidean, nullptr);
  const Ends& n = dA < dB ? a : b;
  const Ends& o = dA < dB ? b : a;
  WKSPoint onN, corner, onO;
  if (!HintLiLi(n, o, hint, onN, corner, onO)) return false;
  // The from point must lie in the angle's half-plane of the hint, seen from the other ray.
  if ((SideOf(hint, onO, corner) & RelationRight) != (SideOf(from, onO, corner) & RelationRight)) return false;
  WKSPoint t1 = c_EmptyPoint;
  Vector2D::QueryPointAndDistance(c_Segment, from, n.from, n.to, false, &t1, nullptr, nullptr, nullptr);
  const WKSPoint t2 = Add(corner, Mul(Dist(t1, corner), Sub(onO, corner)));
  const WKSPoint normalN = WKS::Perp(WKS::Unit(Sub(n.to, n.from), MetricEuclidean), true);
  const WKSPoint normalO = WKS::Perp(WKS::Unit(Sub(o.to, o.from), MetricEuclidean), true);
  WKSPoint centers[2] = {c_EmptyPoint, c_EmptyPoint};
  const IntersectResult r =
      Vector2D::Intersection(t1, Add(t1, normalN), c_Infinite, t2, Add(t2, normalO), c_Infinite, centers, nullptr, nullptr);
  if (IntersectCount(r) == 0 || (r & c_IntersectOverlap)) return false;
  return Write(f, t1, t2, centers[0], NumericConstants::TheNaN, &hint);
}

bool RadiusLiLi(ArcImpl& f, const Ends& a, const Ends& b, WKSPoint& hint, double radius) {
  WKSPoint onA, corner, onB;
  if (!HintLiLi(a, b, hint, onA, corner, onB)) return false;
  const double theta = std::fabs(Vector2D::Angle(onA, corner, onB));
  const double d = radius / std::tan(theta * 0.5);
  const WKSPoint from = Add(corner, Mul(d, Sub(onA, corner)));
  const WKSPoint to = Add(corner, Mul(d, Sub(onB, corner)));
  // On the bisector, at the center's distance from the corner.
  const WKSPoint center =
      Add(corner, WKS::Scale(Add(Sub(from, corner), Sub(to, corner)), std::sqrt(d * d + radius * radius)));
  return Write(f, from, to, center, radius, nullptr);
}

// ---- one shared end: the hint of the pairs with an arc ----

// The end of a tangent of length len from a segment's end (0 its from, 1 its to) into it.
WKSPoint IntoLine(const Ends& l, int end, double len) {
  WKSPoint base = c_EmptyPoint, tip = c_EmptyPoint;
  Vector2D::QueryTangent(l.from, l.to, c_Segment, end, true, end == 0 ? len : -len, &base, &tip);
  return tip;
}
WKSPoint IntoArc(ArcImpl& k, int end, double len) {
  WKSPoint base = c_EmptyPoint, tip = c_EmptyPoint;
  k.QueryTangent(c_Segment, end, true, end == 0 ? len : -len, &base, &tip);
  return tip;
}

// The ends (0 from, 1 to) of the one end the two segments share exactly; false for none or more.
bool OneSharedEnd(const Ends& x, const Ends& y, int& endX, int& endY) {
  const WKSPoint xs[2] = {x.from, x.to}, ys[2] = {y.from, y.to};
  int matches = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (ArcImpl::SamePoint(xs[i], ys[j])) {
        ++matches;
        endX = i;
        endY = j;
      }
  return matches == 1;
}


// ---- a line and an arc ----

bool HintLiArc(const Ends& l, ArcImpl k, WKSPoint& hint) {
  if (!WKS::IsEmpty(hint)) return true;
  int endL = 0, endK = 0;
  if (!OneSharedEnd(l, EndsOf(k), endL, endK)) return false;
  const double len = 0.1 * k.m_radius;
  hint = Mid(IntoLine(l, endL, len), IntoArc(k, endK, len));
  return !WKS::IsEmpty(hint);
}

bool PointLiArc(ArcImpl& f, const Ends& l, ArcImpl k, const WKSPoint& hint, const WKSPoint& from) {
  if (WKS::IsEmpty(hint)) return false;
  const WKSPoint c = k.m_center;
  const double rK = k.m_radius;
  const WKSPoint dir = Sub(l.to, l.from);
  // M: through the center, perpendicular to the line; the fillet stays on the hint's side of it.
  const WKSPoint m2 = Add(c, WKS::Perp(dir, true));
  const bool hintSide = RightOf(hint, l.from, l.to);
  const bool hintOut = Outside(hint, c, rK);
  const ULONG hintM = SideOf(hint, c, m2);
  if (hintM & RelationOnLine) return false;
  const double dL = Vector2D::Distance(from, l.from, l.to, c_Segment, MetricEuclidean, nullptr);
  const double dK = k.Distance(from, c_Segment, MetricEuclidean, nullptr);
  WKSPoint t1 = c_EmptyPoint, center = c_EmptyPoint, t2 = c_EmptyPoint;
  if (dL < dK) {
    Vector2D::QueryPointAndDistance(c_Segment, from, l.from, l.to, false, &t1, nullptr, nullptr, nullptr);
    if (Outside(t1, c, rK) != hintOut) return false;
    if (!OnOrSameSide(t1, c, m2, hintM)) return false;
    // Along the line's normal at t1, beyond it on the hint's side.
    const WKSPoint m = WKS::Perp(dir, hintSide);
    if (!Conic2D::EqualDistance(Sub(t1, m), t1, true, c, rK, hintOut, center)) return false;
    t2 = Towards(c, center, rK);
  } else {
    k.QueryPointAndDistance(c_Segment, from, false, &t1, nullptr, nullptr, nullptr);
    if (!OnOrSameSide(t1, c, m2, hintM)) return false;
    if (RightOf(from, l.from, l.to) != hintSide) return false;
    // Along the arc's radius through t1: beyond it when the hint is outside the circle.
    if (!Conic2D::EqualDistance(c, t1, hintOut, l.from, l.to, hintSide, center)) return false;
    Vector2D::QueryPointAndDistance(c_Infinite, center, l.from, l.to, false, &t2, nullptr, nullptr, nullptr);
  }
  if (!Write(f, t1, t2, center, NumericConstants::TheNaN, &hint)) return false;
  f.m_flags &= ~ArcImpl::FlagEmpty;
  return true;
}

bool RadiusLiArc(ArcImpl& f, const Ends& l, const ArcImpl& k, WKSPoint& hint, double r) {
  if (!HintLiArc(l, k, hint)) return false;
  const WKSPoint c = k.m_center;
  const double rK = k.m_radius;
  const bool side = RightOf(hint, l.from, l.to);
  const bool out = Outside(hint, c, rK);
  // The center lies on the circle grown or shrunk by r and on the line moved r towards the hint.
  const double R = out ? rK + r : rK - r;
  if (!(R > 0)) return false;
  const WKSPoint m = WKS::Scale(WKS::Perp(Sub(l.to, l.from), side), r);
  WKSPoint points[2] = {c_EmptyPoint, c_EmptyPoint};
  double ratios[2] = {0, 0};
  const IntersectResult hits = Conic2D::Intersection(c, R, Add(l.from, m), Add(l.to, m), c_Infinite, points, ratios);
  const ULONG n = IntersectCount(hits);
  if (n == 0) return false;
  const WKSPoint center = NearerHint(points, n, hint);
  WKSPoint from = c_EmptyPoint;
  Vector2D::QueryPointAndDistance(c_Infinite, center, l.from, l.to, false, &from, nullptr, nullptr, nullptr);
  // One crossing is a tangency: the center alone cannot orient the arc.
  const WKSPoint reflected = Sub(Mul(2, center), hint);
  const WKSPoint* sidePoint = n >= 2 ? nullptr : (out ? &hint : &reflected);
  return Write(f, from, Towards(c, center, rK), center, r, sidePoint);
}

// The first crossing of the ray from c along dir with the arc, and where the line through c
// along dir crosses the segment; false when either is missing.
bool RayGap(ArcImpl& k, const WKSPoint& c, const WKSPoint& dir, const Ends& l, double* gap) {
  WKSPoint points[ArcImpl::c_LineIntersectionRoom];
  double arcT[ArcImpl::c_LineIntersectionRoom], rayT[ArcImpl::c_LineIntersectionRoom];
  const WKSPoint tip = Add(c, dir);
  const ULONG n = IntersectCount(k.Intersection(c_Segment, c, tip, c_PastEnd, points, arcT, rayT));
  if (n == 0) return false;
  ULONG first = 0;
  for (ULONG i = 1; i < n; ++i)
    if (rayT[i] < rayT[first]) first = i;
  WKSPoint x[2] = {c_EmptyPoint, c_EmptyPoint};
  if (IntersectCount(Vector2D::Intersection(l.from, l.to, c_Segment, c, tip, c_Infinite, x, nullptr, nullptr)) == 0)
    return false;
  *gap = 0.5 * Dist(points[first], x[0]);
  return true;
}

// Widens [lo, hi] by the trial fillet's radius.
void Widen(ArcImpl& trial, double& lo, double& hi) {
  trial.UpdateRadius();
  if (trial.m_radius < lo) lo = trial.m_radius;
  if (trial.m_radius > hi) hi = trial.m_radius;
}

bool RangeLiArc(const Ends& l, ArcImpl k, WKSPoint& hint, double* minRadius, double* maxRadius) {
  double lo = DBL_MAX, hi = -1.0;
  *minRadius = lo;
  *maxRadius = hi;
  if (!HintLiArc(l, k, hint)) {
    *minRadius = -1.0;
    return false;
  }
  const WKSPoint c = k.m_center;
  const double rK = k.m_radius;
  const bool side = RightOf(hint, l.from, l.to);
  const bool out = Outside(hint, c, rK);
  const WKSPoint dir = Sub(l.to, l.from);
  WKSPoint points[2] = {c_EmptyPoint, c_EmptyPoint};
  double ratios[2] = {0, 0};
  const ULONG n = IntersectCount(Conic2D::Intersection(c, rK, l.from, l.to, c_Infinite, points, ratios));
  if (out && n == 0) {
    if (RightOf(c, l.from, l.to) != side) {
      *minRadius = -1.0;
      return false;
    }
    // The smallest fillet fills the gap between the arc and the line.
    double gap = 0;
    if (RayGap(k, c, WKS::Perp(dir, !side), l, &gap)) lo = gap;
  }
  if (!out) {
    // The largest fits inside the circle, between the line and the far side of the arc.
    double gap = 0;
    if (RayGap(k, c, WKS::Perp(dir, side), l, &gap)) hi = gap;
  }
  if (n >= 1) {
    int i = 0;
    NearerHint(points, n, hint, &i);
    if (ratios[i] >= 0 && ratios[i] <= 1) lo = 0;
  }
  // The fillets that start at the four ends, where they end on the other segment.
  const WKSPoint trials[4] = {l.from, l.to, k.m_from, k.m_to};
  for (int t = 0; t < 4; ++t) {
    ArcImpl trial;
    if (!PointLiArc(trial, l, k, hint, trials[t])) continue;
    const bool fits = t < 2 ? k.ReturnT(trial.m_to, c_WholeCircle) <= 1 : [&] {
      const double s = Vector2D::ReturnT(trial.m_to, l.from, l.to, c_Infinite);
      return s >= 0 && s <= 1;
    }();
    if (fits) Widen(trial, lo, hi);
  }
  *minRadius = lo == DBL_MAX ? -1.0 : lo;
  *maxRadius = hi;
  return true;
}

// ---- two arcs ----

bool HintArcArc(ArcImpl a, ArcImpl b, WKSPoint& hint) {
  if (!WKS::IsEmpty(hint)) return true;
  int endA = 0, endB = 0;
  if (!OneSharedEnd(EndsOf(a), EndsOf(b), endA, endB)) return false;
  const double len = 0.01 * std::fmin(a.m_radius, b.m_radius);
  hint = Mid(IntoArc(a, endA, len), IntoArc(b, endB, len));
  return !WKS::IsEmpty(hint);
}

bool PointArcArc(ArcImpl& f, ArcImpl a, ArcImpl b, WKSPoint& hint, const WKSPoint& from) {
  const double dA = a.Distance(from, c_Segment, MetricEuclidean, nullptr);
  const double dB = b.Distance(from, c_Segment, MetricEuclidean, nullptr);
  ArcImpl& n = dA <= dB ? a : b;
  const ArcImpl& o = dA <= dB ? b : a;
  f.m_flags = ArcImpl::FlagEmpty;
  if (!HintArcArc(a, b, hint)) return false;
  const bool hintOutN = Outside(hint, n.m_center, n.m_radius);
  const bool hintOutO = Outside(hint, o.m_center, o.m_radius);
  WKSPoint t1 = c_EmptyPoint;
  n.QueryPointAndDistance(c_Segment, from, false, &t1, nullptr, nullptr, nullptr);
  // The fillet stays on the hint's side of the line through the two centers.
  const ULONG hintSide = SideOf(hint, a.m_center, b.m_center);
  if (hintSide & RelationOnLine) return false;
  if (!OnOrSameSide(t1, a.m_center, b.m_center, hintSide)) return false;
  const bool t1OutO = Outside(t1, o.m_center, o.m_radius);
  if (t1OutO != hintOutO) return false;
  WKSPoint center = c_EmptyPoint;
  if (!Conic2D::EqualDistance(n.m_center, t1, hintOutN, o.m_center, o.m_radius, t1OutO, center)) return false;
  if (!Write(f, t1, Towards(o.m_center, center, o.m_radius), center, NumericConstants::TheNaN, &hint)) return false;
  f.m_flags &= ~ArcImpl::FlagEmpty;
  return true;
}

bool RadiusArcArc(ArcImpl& f, const ArcImpl& a, const ArcImpl& b, WKSPoint& hint, double r) {
  if (!HintArcArc(a, b, hint)) return false;
  const bool outA = Outside(hint, a.m_center, a.m_radius);
  const bool outB = Outside(hint, b.m_center, b.m_radius);
  const double RA = outA ? a.m_radius + r : a.m_radius - r;
  const double RB = outB ? b.m_radius + r : b.m_radius - r;
  if (!(RA > 0) || !(RB > 0)) return false;
  WKSPoint points[2] = {c_EmptyPoint, c_EmptyPoint};
  const ULONG n = IntersectCount(Conic2D::Intersection(a.m_center, RA, b.m_center, RB, points));
  if (n == 0) return false;
  const WKSPoint center = NearerHint(points, n, hint);
  // One crossing is a tangency of the offset circles: orient by the hint, or by its mirror
  // through the center where the fillet bends away from it.
  const WKSPoint reflected = Sub(Mul(2, center), hint);
  const WKSPoint* sidePoint = nullptr;
  if (n == 1) {
    sidePoint = outA && outB ? &hint : &reflected;
    if (outA != outB) {
      const double gap = (std::fabs(b.m_radius - a.m_radius) - Dist(b.m_center, a.m_center)) * 0.5;
      WKSPoint own[2];
      const bool cross = IntersectCount(Conic2D::Intersection(a.m_center, a.m_radius, b.m_center, b.m_radius, own)) != 0;
      if (r <= gap + Vector2D::RawTolerance() && !cross) sidePoint = &hint;
    }
  }
  return Write(f, Towards(a.m_center, center, a.m_radius), Towards(b.m_center, center, b.m_radius), center, r,
               sidePoint);
}

bool InSpan(ArcImpl& k, const WKSPoint& p) { return k.ReturnT(p, c_WholeCircle) <= 1; }

bool RangeArcArc(ArcImpl a, ArcImpl b, WKSPoint& hint, double* minRadius, double* maxRadius) {
  double lo = DBL_MAX, hi = -1.0;
  *minRadius = lo;
  *maxRadius = hi;
  auto refuse = [&] {
    *minRadius = -1.0;
    *maxRadius = -1.0;
    return false;
  };
  if (!HintArcArc(a, b, hint)) return refuse();
  const double rA = a.m_radius, rB = b.m_radius;
  const WKSPoint cA = a.m_center, cB = b.m_center;
  const bool outA = Outside(hint, cA, rA), outB = Outside(hint, cB, rB);
  const WKSPoint u = WKS::Unit(Sub(cB, cA), MetricEuclidean);
  const double d = Dist(cB, cA);
  const WKSPoint pA = Add(cA, Mul(rA, u)), pB = Sub(cB, Mul(rB, u));
  const double tol = Vector2D::RawTolerance();
  // The whole circles' crossings, with their positions along each arc.
  WKSPoint crossings[2] = {c_EmptyPoint, c_EmptyPoint};
  const ULONG n = IntersectCount(Conic2D::Intersection(cA, rA, cB, rB, crossings));
  if (n < 2) {
    if (d < rA + rB - tol) {
      // One circle inside the other: the fillet lives in the ring between them.
      if ((rA <= rB && (!outA || outB)) || (rB <= rA && (!outB || outA))) return refuse();
      if (d <= tol) {
        if (InSpan(a, b.m_from) || InSpan(a, b.m_to)) lo = std::fabs(rA - rB) * 0.5;
      } else {
        const WKSPoint qA = Sub(cA, Mul(rA, u)), qB = Add(cB, Mul(rB, u));
        const double narrow = (std::fabs(rB - rA) - d) * 0.5, wide = (std::fabs(rB - rA) + d) * 0.5;
        const double s1 = WKS::Dot(Sub(qA, pB), Sub(qA, pB)), s2 = WKS::Dot(Sub(qB, pA), Sub(qB, pA));
        // The closer pair of facing points bounds the ring's narrow side, the other its wide one.
        const bool closer = s2 <= s1;
        if (InSpan(a, qA) && InSpan(b, pB)) {
          if (closer) hi = wide;
          else lo = narrow;
        }
        if (InSpan(b, qB) && InSpan(a, pA)) {
          if (closer) lo = narrow;
          else hi = wide;
        }
      }
    } else {
      if (!(outA && outB)) return refuse();
      if (InSpan(a, pA) && InSpan(b, pB)) lo = 0.5 * (d - rA - rB);
    }
  } else if (outA && !outB) {
    if (InSpan(a, pA) && InSpan(b, Add(cB, Mul(rB, u)))) hi = 0.5 * (d + rB - rA);
  } else if (!outA && outB) {
    if (InSpan(a, Sub(cA, Mul(rA, u))) && InSpan(b, pB)) hi = 0.5 * (d + rA - rB);
  } else if (!outA && !outB) {
    if (InSpan(a, pA) && InSpan(b, pB)) hi = 0.5 * (rA + rB - d);
  }
  if (n >= 1) {
    const WKSPoint& x = NearerHint(crossings, n, hint);
    const double tA = a.ReturnT(x, c_WholeCircle), tB = b.ReturnT(x, c_WholeCircle);
    if (tA >= 0 && tA <= 1 && tB >= 0 && tB <= 1) lo = 0;
  } else if (!outA && !outB) {
    return refuse();
  }
  // The fillets that start at the four ends, where they end on the other arc.
  const WKSPoint trials[4] = {a.m_from, a.m_to, b.m_from, b.m_to};
  for (int t = 0; t < 4; ++t) {
    ArcImpl trial;
    if (!PointArcArc(trial, a, b, hint, trials[t])) continue;
    if (InSpan(t < 2 ? b : a, trial.m_to)) Widen(trial, lo, hi);
  }
  *minRadius = lo == DBL_MAX ? -1.0 : lo;
  *maxRadius = hi;
  return true;
}

// ---- the dispatch ----

// Nothing to fillet: an empty segment, or an arc that has become a line or a point.
bool Bare(Line& l) { return l.IsEmptyLine(); }
bool Bare(Arc& a) {
  return (a.Value().m_flags & (ArcImpl::FlagEmpty | ArcImpl::FlagLine | ArcImpl::FlagPoint)) != 0;
}

// Two segments resolved to one of the three kinds of pair. A line-arc pair holds the line
// and the arc whichever came first; `swapped` tells that the arc did.
struct Pair {
  enum Kind { Lines, LineArc, Arcs } kind = Lines;
  bool swapped = false;
  Line* line[2] = {nullptr, nullptr};
  Arc* arc[2] = {nullptr, nullptr};
};

HRESULT Resolve(ISegment* first, ISegment* second, Pair& pair) {
  kovaGeometryType types[2] = {kovaGeometryNull, kovaGeometryNull};
  ISegment* const segments[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    const HRESULT hr = segments[i]->get_GeometryType(&types[i]);
    if (FAILED(hr)) return hr;
    if (types[i] != kovaGeometryLine && types[i] != kovaGeometryCircularArc) return E_NOTIMPL;
  }
  int lines = 0, arcs = 0;
  for (int i = 0; i < 2; ++i) {
    if (types[i] == kovaGeometryLine) {
      Line* l = g_OwnSegment<Line>(segments[i]);
      if (!l) return E_INVALIDARG;
      if (Bare(*l)) return VX_E_NO_FILLET;
      pair.line[lines++] = l;
    } else {
      Arc* a = g_OwnSegment<Arc>(segments[i]);
      if (!a) return E_INVALIDARG;
      if (Bare(*a)) return VX_E_NO_FILLET;
      pair.arc[arcs++] = a;
    }
  }
  pair.kind = lines == 2 ? Pair::Lines : (arcs == 2 ? Pair::Arcs : Pair::LineArc);
  pair.swapped = types[0] == kovaGeometryCircularArc && types[1] == kovaGeometryLine;
  return S_OK;
}

// A hint that is missing or empty is the empty point.
WKSPoint HintOf(IPoint* hint) {
  WKSPoint p = c_EmptyPoint;
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (hint && SUCCEEDED(hint->get_IsEmpty(&empty)) && !empty && FAILED(hint->QueryCoords(&p.X, &p.Y)))
    p = c_EmptyPoint;
  return p;
}

// Without an XY tolerance in force the kernels would find no centers: the spatial
// reference's (the fillet's), else the default grid's for the extent of the two segments.
class FilletToleranceScope {
 public:
  FilletToleranceScope(ISpatialReference* sr, ISegment* first, ISegment* second) : m_scope(sr, false, 0) {
    if (GetGlobals()->xyToleranceSet) return;
    WKSEnvelope extent = g_FilletExtent(first, second);
    m_scope.SetByEnvelope(extent);
  }

 private:
  ToleranceScope m_scope;
};

// Runs a dispatcher's body; the default grid the tolerance may need can fail to allocate.
template <class F>
HRESULT Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// The fillet and the pair made ready for a construction: the fillet ours, not one of the two
// segments (it is emptied before they are read), and empty whatever the pair.
HRESULT Prepare(ICircularArc* fillet, ISegment* first, ISegment* second, Arc*& arc, Pair& pair) {
  if (!fillet || !first || !second) return E_POINTER;
  arc = g_OwnSegment<Arc>(fillet);
  if (!arc) return E_INVALIDARG;
  const HRESULT hr = Resolve(first, second, pair);
  if (SUCCEEDED(hr) && (pair.arc[0] == arc || pair.arc[1] == arc)) return E_INVALIDARG;
  arc->SetEmpty();
  return hr;
}

HRESULT Finish(Arc& fillet, bool made) {
  if (made) return S_OK;
  fillet.SetEmpty();  // never partly written points
  return VX_E_NO_FILLET;
}

}  // namespace

// ---- the pair functions on the classes ----

bool g_GetFilletHintPointLiLi(Line& a, Line& b, WKSPoint& hint, WKSPoint& onA, WKSPoint& corner, WKSPoint& onB) {
  return HintLiLi(EndsOf(a), EndsOf(b), hint, onA, corner, onB);
}
bool g_FilletRadiusRangeLiLi(Line& a, Line& b, WKSPoint& hint, double* minRadius, double* maxRadius) {
  return RangeLiLi(EndsOf(a), EndsOf(b), hint, minRadius, maxRadius);
}
bool g_ConstructFilletPointLiLi(Arc& fillet, Line& a, Line& b, WKSPoint& hint, const WKSPoint& from) {
  return PointLiLi(fillet.Value(), EndsOf(a), EndsOf(b), hint, from);
}
bool g_FilletRadiusLines(ArcImpl& fillet, const Ends& a, const Ends& b, WKSPoint& hint, double radius) {
  return RadiusLiLi(fillet, a, b, hint, radius);
}
bool g_FilletRadiusLineArc(ArcImpl& fillet, const Ends& line, const ArcImpl& arc, WKSPoint& hint, double radius) {
  return RadiusLiArc(fillet, line, arc, hint, radius);
}
bool g_FilletRadiusArcs(ArcImpl& fillet, const ArcImpl& a, const ArcImpl& b, WKSPoint& hint, double radius) {
  return RadiusArcArc(fillet, a, b, hint, radius);
}

bool g_ConstructFilletRadiusLiLi(Arc& fillet, Line& a, Line& b, WKSPoint& hint, double radius) {
  return g_FilletRadiusLines(fillet.Value(), EndsOf(a), EndsOf(b), hint, radius);
}

bool g_GetFilletHintPointLiArc(Line& line, Arc& arc, WKSPoint& hint) { return HintLiArc(EndsOf(line), ValueOf(arc), hint); }
bool g_ConstructFilletPointLiArc(Arc& fillet, Line& line, Arc& arc, WKSPoint& hint, const WKSPoint& from) {
  return PointLiArc(fillet.Value(), EndsOf(line), ValueOf(arc), hint, from);
}
bool g_ConstructFilletRadiusLiArc(Arc& fillet, Line& line, Arc& arc, WKSPoint& hint, double radius) {
  return g_FilletRadiusLineArc(fillet.Value(), EndsOf(line), ValueOf(arc), hint, radius);
}
bool g_FilletRadiusRangeLiArc(Line& line, Arc& arc, WKSPoint& hint, double* minRadius, double* maxRadius) {
  return RangeLiArc(EndsOf(line), ValueOf(arc), hint, minRadius, maxRadius);
}

bool g_GetFilletHintPointArcArc(Arc& a, Arc& b, WKSPoint& hint) { return HintArcArc(ValueOf(a), ValueOf(b), hint); }
bool g_ConstructFilletPointArcArc(Arc& fillet, Arc& a, Arc& b, WKSPoint& hint, const WKSPoint& from) {
  return PointArcArc(fillet.Value(), ValueOf(a), ValueOf(b), hint, from);
}
bool g_ConstructFilletRadiusArcArc(Arc& fillet, Arc& a, Arc& b, WKSPoint& hint, double radius) {
  return g_FilletRadiusArcs(fillet.Value(), ValueOf(a), ValueOf(b), hint, radius);
}
bool g_FilletRadiusRangeArcArc(Arc& a, Arc& b, WKSPoint& hint, double* minRadius, double* maxRadius) {
  return RangeArcArc(ValueOf(a), ValueOf(b), hint, minRadius, maxRadius);
}

// ---- the dispatchers ----

WKSEnvelope g_FilletExtent(ISegment* first, ISegment* second) {
  WKSEnvelope extent = WKS::EmptyEnvelope();
  for (ISegment* s : {first, second}) {
    WKSEnvelope e = WKS::EmptyEnvelope();
    if (Line* l = g_OwnSegment<Line>(s))
      e = WKS::EnvelopeOf(l->From(), l->To());
    else if (Arc* a = g_OwnSegment<Arc>(s))
      e = ArcImpl(a->Value()).Envelope();
    else if (s)
      s->QueryWKSEnvelope(&e);
    extent = WKS::Union(extent, e);
  }
  return extent;
}

HRESULT g_FilletConstructPoint(ICircularArc* fillet, ISegment* first, ISegment* second, IPoint* from, IPoint* hint) {
  return Guarded([&]() -> HRESULT {
    if (!from) return E_POINTER;
    Arc* arc = nullptr;
    Pair pair;
    const HRESULT hr = Prepare(fillet, first, second, arc, pair);
    if (FAILED(hr)) return hr;
    WKSPoint start = HintOf(from);
    if (WKS::IsEmpty(start)) return VX_E_EMPTY;
    FilletToleranceScope scope(arc->SpatialReference(), first, second);
    WKSPoint h = HintOf(hint);
    bool made = false;
    switch (pair.kind) {
      case Pair::Lines: made = g_ConstructFilletPointLiLi(*arc, *pair.line[0], *pair.line[1], h, start); break;
      case Pair::LineArc: made = g_ConstructFilletPointLiArc(*arc, *pair.line[0], *pair.arc[0], h, start); break;
      case Pair::Arcs: made = g_ConstructFilletPointArcArc(*arc, *pair.arc[0], *pair.arc[1], h, start); break;
    }
    return Finish(*arc, made);
  });
}

HRESULT g_FilletConstructRadius(ICircularArc* fillet, ISegment* first, ISegment* second, double radius,
                                IPoint* hint) {
  return Guarded([&]() -> HRESULT {
    Arc* arc = nullptr;
    Pair pair;
    const HRESULT hr = Prepare(fillet, first, second, arc, pair);
    if (FAILED(hr)) return hr;
    FilletToleranceScope scope(arc->SpatialReference(), first, second);
    WKSPoint h = HintOf(hint);
    bool made = false;
    switch (pair.kind) {
      case Pair::Lines: made = g_ConstructFilletRadiusLiLi(*arc, *pair.line[0], *pair.line[1], h, radius); break;
      case Pair::LineArc:
        made = g_ConstructFilletRadiusLiArc(*arc, *pair.line[0], *pair.arc[0], h, radius);
        // Built from the line to the arc: turned to run from the first segment to the second.
        if (made && pair.swapped) {
          arc->Value().ReverseOrientation();
          arc->ReverseAttributes();
        }
        break;
      case Pair::Arcs: made = g_ConstructFilletRadiusArcArc(*arc, *pair.arc[0], *pair.arc[1], h, radius); break;
    }
    return Finish(*arc, made);
  });
}

HRESULT g_FilletQueryRadiusRange(ISegment* first, ISegment* second, IPoint* hint, double* minRadius,
                                 double* maxRadius) {
  if (!first || !second || !minRadius || !maxRadius) return E_POINTER;
  *minRadius = *maxRadius = -1.0;
  return Guarded([&]() -> HRESULT {
    Pair pair;
    HRESULT hr = Resolve(first, second, pair);
    if (FAILED(hr)) return hr;
    FilletToleranceScope scope(nullptr, first, second);
    WKSPoint h = HintOf(hint);
    bool found = false;
    switch (pair.kind) {
      case Pair::Lines: found = g_FilletRadiusRangeLiLi(*pair.line[0], *pair.line[1], h, minRadius, maxRadius); break;
      case Pair::LineArc: found = g_FilletRadiusRangeLiArc(*pair.line[0], *pair.arc[0], h, minRadius, maxRadius); break;
      case Pair::Arcs: found = g_FilletRadiusRangeArcArc(*pair.arc[0], *pair.arc[1], h, minRadius, maxRadius); break;
    }
    return found ? S_OK : VX_E_NO_FILLET;
  });
}

}  // namespace KOVA
