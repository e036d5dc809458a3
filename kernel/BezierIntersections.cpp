// Where a Bezier curve meets a line segment (the real roots of one cubic), a circular arc, an
// elliptic arc and another Bezier curve (halving until a piece is straight within the
// tolerance, then one exact line intersection per piece), with the tangent rays of the
// extensions. Every operation stages its points on the stack, checking each append against the
// room, and copies the survivors out at the end.
#include <algorithm>
#include <atomic>
#include <cfloat>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "ladex/PolynomRootFinder.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Epsilon = 2.220446049250313e-16;
// Roots and line parameters this close to an end (in their own units) are that end.
constexpr double c_RootSnap = 1e-6;
constexpr double c_LineParameterSnap = 1e-6;
// A single root this close to the touching point's parameter repeats it.
constexpr double c_SingleRootRepeat = 0.001;
// Unit tangents closer than this (L1) run along each other: a touching point.
constexpr double c_TangentialUnitDistance = 1e-8;
constexpr double c_TwoPi = 2 * 3.14159265358979323846;

// No cap on the recursions' point limits unless a test puts one.
constexpr LONG c_NoPointCap = 0x7FFFFFFF;
std::atomic<LONG> s_pointCap{c_NoPointCap};

WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }
// Coordinates that are not numbers meet nothing, whatever the kernels below would make of them.
bool Finite(const BezierCurveImpl& c) {
  const WKSPoint* P = c.m_controlPoints;
  return Finite(P[0]) && Finite(P[1]) && Finite(P[2]) && Finite(P[3]);
}
bool Finite(const EllipticArcImpl& arc) {
  return Finite(arc.m_from) && Finite(arc.m_to) && Finite(arc.m_center) && std::isfinite(arc.m_rotation) &&
         std::isfinite(arc.m_axisRatio);
}

// Points with their parameters on the two geometries and the result word, staged on the
// stack. The room is what the count field holds: an append beyond it is refused, never
// written past the arrays.
struct Staged {
  static constexpr int c_Room = static_cast<int>(c_IntersectCountMask);
  WKSPoint points[c_Room];
  double first[c_Room];
  double second[c_Room];
  IntersectResult result = 0;

  int Count() const { return static_cast<int>(IntersectCount(result)); }
  bool Append(const WKSPoint& p, double t1, double t2, bool touching) {
    const int n = Count();
    if (n >= c_Room) return false;
    points[n] = p;
    first[n] = t1;
    second[n] = t2;
    result = IntersectWithCount(result | (touching ? IntersectPointFlagBit(n) : 0), static_cast<ULONG>(n + 1));
    return true;
  }
  // Every point another staging holds, with its flag.
  void AppendAll(const Staged& other) {
    for (int i = 0; i < other.Count(); ++i)
      Append(other.points[i], other.first[i], other.second[i], IntersectPointFlag(other.result, i));
  }
  void SelectUnique() { Vector2D::SelectUniqueWKSPoints(result, points, first, second); }
  // Copies at most room entries out (the room the operation documents for the caller's
  // arrays) and answers the result word for what was copied.
  IntersectResult Finish(int room, WKSPoint* outPoints, double* outFirst, double* outSecond) const {
    IntersectResult r = result;
    const int n = std::min(Count(), room);
    if (n < Count()) {
      for (int i = n; i < Count(); ++i) r &= ~IntersectPointFlagBit(i);
      r = IntersectWithCount(r, static_cast<ULONG>(n));
    }
    for (int i = 0; i < n; ++i) {
      if (outPoints) outPoints[i] = points[i];
      if (outFirst) outFirst[i] = first[i];
      if (outSecond) outSecond[i] = second[i];
    }
    return r;
  }
};

// The curve-line intersection into a staging of its own.
void StageLine(const BezierCurveImpl& curve, ULONG extension, const WKSPoint& a, const WKSPoint& b, ULONG lineExtension,
               bool asCurveParameter, Staged& s) {
  WKSPoint points[BezierCurveImpl::c_LineIntersectionRoom];
  double curveParams[BezierCurveImpl::c_LineIntersectionRoom], lineParams[BezierCurveImpl::c_LineIntersectionRoom];
  const IntersectResult r =
      curve.Intersection(extension, a, b, lineExtension, points, curveParams, lineParams, asCurveParameter);
  for (int i = 0; i < static_cast<int>(IntersectCount(r)); ++i)
    s.Append(points[i], curveParams[i], lineParams[i], IntersectPointFlag(r, i));
}

// A crossing found on a chord lies within the recursion's tolerance of both curves; Newton's
// method on B1(u) - B2(w) = 0 brings it onto both. Taken only while the residual falls and the
// parameters stay close: a touch (a singular system) keeps the chord's answer.
constexpr int c_PolishSteps = 6;
constexpr double c_PolishWindow = 1e-3;

void Polish(const BezierCurveImpl& c1, const BezierCurveImpl& c2, WKSPoint& point, double& u, double& w) {
  double bu = u, bw = w;
  WKSPoint F = Sub(c1.QueryPointAtU(bu), c2.QueryPointAtU(bw));
  double residual = Norm(F, 0);
  for (int i = 0; i < c_PolishSteps && residual > 0; ++i) {
    const WKSPoint d1 = c1.Deriv(bu), d2 = c2.Deriv(bw);
    const double det = Cross(d2, d1);
    if (!(std::fabs(det) > 1e-12 * Norm(d1, 0) * Norm(d2, 0))) break;
    const double nu = bu + Cross(d2, F) / -det, nw = bw + Cross(d1, F) / -det;
    if (!(std::fabs(nu - u) <= c_PolishWindow && std::fabs(nw - w) <= c_PolishWindow)) break;
    if (!(nu >= 0 && nu <= 1 && nw >= 0 && nw <= 1)) break;
    const WKSPoint G = Sub(c1.QueryPointAtU(nu), c2.QueryPointAtU(nw));
    const double r = Norm(G, 0);
    if (!(r < residual)) break;
    bu = nu;
    bw = nw;
    F = G;
    residual = r;
  }
  if (bu == u && bw == w) return;
  u = bu;
  w = bw;
  point = Mid(c1.QueryPointAtU(u), c2.QueryPointAtU(w));
}

// Puts an XY tolerance in force for a scope and the thread's own back on every exit, the
// recursion's exception included.
class LocalToleranceScope {
 public:
  explicit LocalToleranceScope(double tol)
      : m_globals(GetGlobals()), m_saved(m_globals->xyTolerance), m_savedSet(m_globals->xyToleranceSet) {
    m_globals->xyTolerance = tol;
    m_globals->xyToleranceSet = true;
  }
  ~LocalToleranceScope() {
    m_globals->xyTolerance = m_saved;
    m_globals->xyToleranceSet = m_savedSet;
  }
  LocalToleranceScope(const LocalToleranceScope&) = delete;
  LocalToleranceScope& operator=(const LocalToleranceScope&) = delete;

 private:
  ThreadGlobals* m_globals;
  double m_saved;
  bool m_savedSet;
};

// The halving against an arc, which stays whole: only the curve is cut. Side names what the
// arc offers: Misses(grown envelope) when no piece inside the envelope can meet it, and
// Chord(a, b, points, arcParams, chordParams) its crossings with the segment a-b, at most
// Side::c_Room, arc parameters as length ratios; Gap(point, &along) the distance of the point
// from it and the length ratio of its nearest point.
struct CircleSide {
  static constexpr int c_Room = ArcImpl::c_LineIntersectionRoom;
  ArcImpl& arc;
  bool Misses(const WKSEnvelope& grown) const {
    return !WKS::Intersects(grown, arc.Envelope()) || !(arc.Distance(grown) <= 0);
  }
  IntersectResult Chord(const WKSPoint& a, const WKSPoint& b, WKSPoint* p, double* ta, double* tl) const {
    return arc.Intersection(0, a, b, 0, p, ta, tl);
  }
  double Gap(const WKSPoint& p, double* along) const {
    double squared = 0;
    arc.QueryPointAndDistance(0, p, true, nullptr, &squared, along, nullptr);
    return std::sqrt(squared);
  }
};

struct EllipseSide {
  static constexpr int c_Room = EllipticArcImpl::c_LineIntersectionRoom;
  const EllipticArcImpl& arc;
  bool Misses(const WKSEnvelope& grown) const { return arc.Disjoint(grown, false, 0); }
  IntersectResult Chord(const WKSPoint& a, const WKSPoint& b, WKSPoint* p, double* ta, double* tl) const {
    return arc.Intersection(false, false, 0, &a, &b, 0, p, ta, tl);
  }
  double Gap(const WKSPoint& p, double* along) const {
    double squared = 0;
    arc.QueryPointAndDistance(false, 0, &p, true, nullptr, &squared, along, nullptr);
    return std::sqrt(squared);
  }
};

bool SameBits(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// What the halving against an arc records, and the touch the last record is.
struct ArcHits {
  // The piece the search starts on, spanning spanFrom ... spanTo of its whole curve.
  const BezierCurveImpl curve;
  double spanFrom, spanTo;
  IntersectResult& result;
  WKSPoint* points;
  double* params;
  double* arcParams;
  LONG maximum;
  // The last record is a touch at a distance gap from the arc, found at curve parameter lastU.
  bool touch = false;
  double gap = 0, lastU = 0;

  WKSPoint At(double u) const { return curve.QueryPointAtU((u - spanFrom) / (spanTo - spanFrom)); }

  // One point found on the chord of the piece u0 ... u1.
  template <class Side>
  void Add(const Side& side, double tol, const WKSPoint& p, double u, double t, bool touching, double u0, double u1) {
    const int n = static_cast<int>(IntersectCount(result));
    // A crossing at the joint of two pieces comes back from both chords as their common end.
    for (int j = 0; j < n; ++j)
      if (SameBits(points[j], p)) return;
    // Touches along a stretch where the curve stays as near the arc as a touching piece lies
    // (its chord within twice the tolerance of the arc, itself within the tolerance of its
    // chord) are one touch.
    const bool run = touching && touch && side.Gap(At(0.5 * (lastU + u)), nullptr) <= 3 * tol;
    touch = touching;
    lastU = u;
    if (!touching) {
      BezierCurveImpl::Record(result, points, params, arcParams, maximum, p, u, t, false);
      return;
    }
    if (run) {
      Nearer(n - 1, p, u, t, side.Gap(p, nullptr));
    } else {
      BezierCurveImpl::Record(result, points, params, arcParams, maximum, p, u, t, true);
      gap = side.Gap(p, nullptr);
    }
    // The touch is where the curve comes nearest the arc: the point found, or a piece end.
    const int k = static_cast<int>(IntersectCount(result)) - 1;
    for (double v : {u0, u1}) {
      double along = 0;
      const WKSPoint q = At(v);
      Nearer(k, q, v, along, side.Gap(q, &along));
    }
  }

  void Nearer(int k, const WKSPoint& p, double u, double t, double g) {
    if (!(g < gap)) return;
    points[k] = p;
    params[k] = u;
    arcParams[k] = t;
    gap = g;
  }
};

template <class Side>
void HalvingSearch(BezierCurveImpl& piece, double u0, double u1, const Side& side, double tol, ArcHits& hits,
                   int depth) {
  piece.UpdateEnvelope();
  WKSEnvelope grown = piece.m_envelope;
  Expand(grown, tol, tol);
  if (side.Misses(grown)) return;
  const WKSPoint* P = piece.m_controlPoints;
  // A piece at the depth limit counts as straight.
  if (depth >= BezierCurveImpl::RecursionDepthLimit() || piece.bIsAlmostLine()) {
    WKSPoint p[Side::c_Room];
    double ta[Side::c_Room], tl[Side::c_Room];
    const IntersectResult r = side.Chord(P[0], P[3], p, ta, tl);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < Side::c_Room; ++i)
      hits.Add(side, tol, p[i], u0 + (u1 - u0) * tl[i], ta[i], IntersectPointFlag(r, i), u0, u1);
    return;
  }
  BezierCurveImpl second;
  piece.DivideHalves(piece, second);
  const double um = 0.5 * (u0 + u1);
  HalvingSearch(piece, u0, um, side, tol, hits, depth + 1);
  HalvingSearch(second, um, u1, side, tol, hits, depth + 1);
}

// An arc parameter found along the whole circle or ellipse (a length ratio there) as a length
// ratio along the arc, scale being their lengths' ratio: past the to point is also back from the
// from point (arc extension 2), the nearer way when the arc extends both ways (2 and 8).
double AlongArc(double along, double scale, double back, ULONG arcExtension) {
  double v = scale * along;
  if ((arcExtension & 2) && v > 1) {
    const double before = v - back;
    if (!(arcExtension & 8) || -before < v - 1) v = before;
  }
  return v;
}

// The curve's tangent rays (extension bits 1 and 4) against an arc: meets(end, through, points,
// arcParams, rayParams) answers at most Room crossings of the ray from end through the point one
// unit on, so that a ray parameter is the distance from the end.
template <int Room, class Meets>
void AppendCurveRays(const BezierCurveImpl& curve, ULONG extension, const Meets& meets, Staged& s) {
  if (!(extension & 5)) return;
  const WKSPoint* P = curve.m_controlPoints;
  const double L = curve.Length(0, 1);
  auto ray = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
    WKSPoint p[Room];
    double ta[Room], tl[Room];
    const IntersectResult r = meets(end, through, p, ta, tl);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < Room; ++i)
      s.Append(p[i], base + sign * tl[i] / L, ta[i], IntersectPointFlag(r, i));
  };
  if (extension & 1) ray(P[0], Sub(P[0], curve.Tangent(0, 1.0)), 0, -1);
  if (extension & 4) ray(P[3], Add(P[3], curve.Tangent(1, 1.0)), 1, 1);
}

// One tangent ray of an arc against the curve, as the segment from its end as long as the arc:
// its line parameter counts arc lengths, behind the from point (sign -1) or beyond the to point.
void AppendArcRay(const BezierCurveImpl& curve, const WKSPoint& end, const WKSPoint& far, double base, double sign,
                  bool asCurveParameter, Staged& s) {
  Staged r;
  StageLine(curve, 0, end, far, 4, asCurveParameter, r);
  for (int i = 0; i < r.Count(); ++i)
    s.Append(r.points[i], r.first[i], base + sign * r.second[i], IntersectPointFlag(r.result, i));
}

// Where no positive tolerance is in force the halving would never find a piece straight: 1e-7
// of the sizes of curve and ellipse (their geometric mean, or the one that is not 0) stands in.
double SearchFloor(const BezierCurveImpl& curve, const EllipticArcImpl& arc) {
  arc.UpdateAxesClassic();
  const double c = curve.LengthControlPoints(0), e = 2 * arc.m_semiMajor;
  return 1e-7 * (c > 0 && e > 0 ? std::sqrt(c * e) : std::max(c, e));
}

}  // namespace

void BezierCurveImpl::s_SnapToEndpoint(WKSPoint from1, WKSPoint to1, double* params1, WKSPoint from2, WKSPoint to2,
                                       double* params2, WKSPoint* points, IntersectResult result) {
  if (!points) return;
  const double tol = XYTolerance();
  const int n = static_cast<int>(IntersectCount(result));
  for (int i = 0; i < n; ++i) {
    const WKSPoint p = points[i];
    const double d1from = Norm(Sub(p, from1), 0), d1to = Norm(Sub(p, to1), 0);
    const double d2from = Norm(Sub(p, from2), 0), d2to = Norm(Sub(p, to2), 0);
    const bool at1To = d1to < d1from, at2To = d2to < d2from;
    const bool snap1 = (at1To ? d1to : d1from) <= tol;
    const bool snap2 = (at2To ? d2to : d2from) <= tol;
    if (snap1 && params1) params1[i] = at1To ? 1 : 0;
    if (snap2 && params2) params2[i] = at2To ? 1 : 0;
    const WKSPoint& end1 = at1To ? to1 : from1;
    const WKSPoint& end2 = at2To ? to2 : from2;
    if (snap1 && snap2)
      points[i] = Mid(end1, end2);
    else if (snap1)
      points[i] = end1;
    else if (snap2)
      points[i] = end2;
  }
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const WKSPoint& a, const WKSPoint& b,
                                              ULONG lineExtension, WKSPoint* points, double* curveParams,
                                              double* lineParams, bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const double tol = XYTolerance();
  Staged s;
  if (!Finite(*this) || !Finite(a) || !Finite(b)) return 0;

  if (IsPoint()) {
    if (Vector2D::Distance(P[0], a, b, lineExtension, MetricEuclidean, nullptr) <= tol)
      s.Append(P[0], 0, Vector2D::ReturnT(P[0], a, b, 10), false);
    return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
  }

  // A line this short has no direction: it counts as its midpoint, which the caller reads
  // with the curve's nearest parameter.
  if (Norm(Sub(a, b), 0) < tol || (a.X == b.X && a.Y == b.Y)) {
    const WKSPoint m = Mid(a, b);
    double squared = 0;
    const double u = QueryPointAndDistance(0, m, false, nullptr, &squared, nullptr, nullptr);
    if (squared <= tol * tol) s.Append(m, asCurveParameter ? u : GetLengthRatio(u), 0.5, false);
    return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
  }

  if (IsLine()) {
    // The curve runs uniformly along its chord, its tangent rays continue the chord: the line
    // kernel answers, overlap and collinear bits included.
    WKSPoint p;
    double tc = 0, tl = 0;
    const IntersectResult r = Vector2D::Intersection(P[0], P[3], extension & 5, a, b, lineExtension, &p, &tc, &tl);
    s.result = r & c_IntersectHighBits;
    if (IntersectCount(r)) s.Append(p, tc, tl, IntersectPointFlag(r, 0));
    s_SnapToEndpoint(P[0], P[3], s.first, a, b, s.second, s.points, s.result);
    return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
  }

  // The touching point: where the tangent runs parallel to the line and the line passes
  // within the tolerance, the nearest of at most two.
  double ut = NumericConstants::TheNaN;
  {
    double u[2];
    const LONG n = UOfDirection(0, Sub(a, b), u, true);
    double best = DBL_MAX;
    WKSPoint touch{};
    double touchRatio = 0;
    for (LONG k = 0; k < n; ++k) {
      const WKSPoint p = QueryPointAtU(u[k]);
      WKSPoint q;
      double ratio = 0;
      Vector2D::QueryPointAndDistance(0, p, a, b, true, &q, nullptr, &ratio, nullptr);
      const double e = Norm(Sub(q, p), 0);
      if (e <= tol && e < best) {
        best = e;
        ut = u[k];
        touch = Mid(p, q);
        touchRatio = ratio;
      }
    }
    if (!std::isnan(ut)) s.Append(touch, ut, touchRatio, true);
  }

  // The crossings: B(u) - a crossed with a - b is a cubic in u.
  const double dx = a.X - b.X, dy = a.Y - b.Y;
  double X[4], Y[4];
  for (int i = 0; i < 4; ++i) {
    X[i] = P[i].X - a.X;
    Y[i] = P[i].Y - a.Y;
  }
  const double c3 = (-X[0] + 3 * X[1] - 3 * X[2] + X[3]) * dy - (-Y[0] + 3 * Y[1] - 3 * Y[2] + Y[3]) * dx;
  const double c2 = 3 * ((X[0] - 2 * X[1] + X[2]) * dy - (Y[0] - 2 * Y[1] + Y[2]) * dx);
  const double c1 = 3 * ((X[1] - X[0]) * dy - (Y[1] - Y[0]) * dx);
  const double c0 = X[0] * dy - Y[0] * dx;
  auto coefficient = [](double c) { return Ladex::EValue{c, std::fabs(c) * c_Epsilon}; };
  Ladex::EValue found[3];
  int n = Ladex::TPolynomRootFinder::CubicRealRoots(coefficient(c3), coefficient(c2), coefficient(c1),
                                                     coefficient(c0), found);
  n = std::clamp(n, 0, 3);
  double roots[3];
  for (int i = 0; i < n; ++i) roots[i] = found[i].value;

  // The touching point is a double root of the cubic: the roots that repeat it go.
  if (!std::isnan(ut) && n > 0) {
    auto away = [ut](double r) { return std::fabs(r - ut); };
    if (n == 1) {
      if (away(roots[0]) < c_SingleRootRepeat) n = 0;
    } else {
      double far = roots[0];
      for (int i = 1; i < n; ++i)
        if (away(roots[i]) > away(far)) far = roots[i];
      const bool keep = n == 3 ? away(far) > c_RootSnap : !(away(roots[0]) < c_RootSnap && away(roots[1]) < c_RootSnap);
      roots[0] = far;
      n = keep ? 1 : 0;
    }
  }

  for (int i = 0; i < n; ++i) {
    double r = roots[i];
    if (std::fabs(r) <= c_RootSnap)
      r = 0;
    else if (std::fabs(1 - r) <= c_RootSnap)
      r = 1;
    if (!(r >= 0 && r <= 1)) continue;  // the curve's own extensions are its tangent rays
    const WKSPoint p = QueryPointAtU(r);
    double t = Vector2D::ReturnT(p, a, b, 10);
    if (std::fabs(t) < c_LineParameterSnap)
      t = 0;
    else if (std::fabs(1 - t) < c_LineParameterSnap)
      t = 1;
    if (std::isnan(t) || (t < 0 && !(lineExtension & 3)) || (t > 1 && !(lineExtension & 12))) continue;
    s.Append(p, r, t, false);
  }

  if (!asCurveParameter)
    for (int i = 0; i < s.Count(); ++i) s.first[i] = GetLengthRatio(s.first[i]);

  // The tangent rays: unit tangents, so that the ray parameter is the distance from the end.
  if (extension & 5) {
    const double L = Length(0, 1);
    auto ray = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      WKSPoint p;
      double tl = 0, tr = 0;
      if (IntersectCount(Vector2D::Intersection(a, b, lineExtension, end, through, 4, &p, &tl, &tr)))
        s.Append(p, base + sign * tr / L, tl, false);
    };
    if (extension & 1) ray(P[0], Sub(P[0], Tangent(0, 1.0)), 0, -1);
    if (extension & 4) ray(P[3], Add(P[3], Tangent(1, 1.0)), 1, 1);
  }

  s_SnapToEndpoint(P[0], P[3], s.first, a, b, s.second, s.points, s.result);
  s.SelectUnique();
  return s.Finish(c_LineIntersectionRoom, points, curveParams, lineParams);
}

LONG BezierCurveImpl::s_SetRecursionPointLimitForTests(LONG limit) {
  if (limit < 0) limit = c_NoPointCap;
  return s_pointCap.exchange(limit, std::memory_order_relaxed);
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const BezierCurveImpl& other, ULONG otherExtension,
                                              WKSPoint* points, double* params, double* otherParams,
                                              bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  const double tol = XYTolerance();
  Staged s;
  if (!Finite(*this) || !Finite(other)) return 0;

  if (IsPoint() || other.IsPoint()) {
    // The point meets the other curve (or its rays) where that curve passes within the tolerance.
    const bool mine = IsPoint();
    const BezierCurveImpl& curve = mine ? other : *this;
    const WKSPoint& p = mine ? P[0] : Q[0];
    WKSPoint q;
    double along = 0;
    const double w = curve.QueryPointAndDistance(mine ? otherExtension : extension, p, true, &q, nullptr, &along, nullptr);
    if (Norm(Sub(p, q), 0) <= tol) {
      const double t = asCurveParameter ? w : along;
      if (mine)
        s.Append(p, 0, t, false);
      else
        s.Append(p, t, 0, false);
    }
    return s.Finish(c_CurveIntersectionRoom, points, params, otherParams);
  }

  UpdateEnvelope();
  other.UpdateEnvelope();
  WKSEnvelope grown = m_envelope;
  Expand(grown, tol, tol);
  if (WKS::Intersects(grown, other.m_envelope)) {
    // Near the origin, so that the local tolerance means the same wherever the curves lie.
    const BezierCurveImpl c1(*this, P[0]), c2(other, P[0]);
    if (c1.Overlap(c2)) return c_IntersectOverlap | c_IntersectCollinear;
    {
      // The curves' own tolerance keeps the search independent of where they lie; a finer
      // one in force wins, so that pieces count as straight, apart or overlapping only within it.
      const double local = LocalTolerance(&other);
      const LocalToleranceScope scope(tol > 0 ? std::min(local, tol) : local);
      IntersectResult r = 0;
      c1.RecursiveIntersection(0, 1, c2, 0, 1, r, s.points, s.first, s.second, c_CurveRecursionLimit);
      s.result = r;
    }
    for (int i = 0; i < s.Count(); ++i) {
      if (!IntersectPointFlag(s.result, i)) Polish(c1, c2, s.points[i], s.first[i], s.second[i]);
      s.points[i] = Add(s.points[i], P[0]);
    }
    s_SnapToEndpoint(P[0], P[3], s.first, Q[0], Q[3], s.second, s.points, s.result);
    s.SelectUnique();
    for (int i = 0; i < s.Count(); ++i) {
      const double u = s.first[i], w = s.second[i];
      if (!((u > 0 && u < 1) || (w > 0 && w < 1))) {
        // Where the ends of both meet the curves join: no touch, whatever the chords said.
        s.result &= ~IntersectPointFlagBit(i);
        continue;
      }
      const WKSPoint t1 = Scale(Tangent(u, NumericConstants::TheNaN), 1.0);
      const WKSPoint t2 = Scale(other.Tangent(w, NumericConstants::TheNaN), 1.0);
      if (Norm(Sub(t1, t2), 0) <= c_TangentialUnitDistance || Norm(Add(t1, t2), 0) <= c_TangentialUnitDistance)
        s.result |= IntersectPointFlagBit(i);
    }
    if (!asCurveParameter) {
      for (int i = 0; i < s.Count(); ++i) {
        s.first[i] = GetLengthRatio(s.first[i]);
        s.second[i] = other.GetLengthRatio(s.second[i]);
      }
    }
  }

  // The tangent rays; unit tangents, so that a ray parameter is the distance from its end.
  // Ray against ray is found once, from this curve's rays.
  if ((extension | otherExtension) & 5) {
    const double L = Length(0, 1), Lo = other.Length(0, 1);
    auto mine = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      Staged r;
      StageLine(other, otherExtension, end, through, 4, asCurveParameter, r);
      for (int i = 0; i < r.Count(); ++i)
        s.Append(r.points[i], base + sign * r.second[i] / L, r.first[i], IntersectPointFlag(r.result, i));
    };
    auto theirs = [&](const WKSPoint& end, const WKSPoint& through, double base, double sign) {
      Staged r;
      StageLine(*this, 0, end, through, 4, asCurveParameter, r);
      for (int i = 0; i < r.Count(); ++i)
        s.Append(r.points[i], r.first[i], base + sign * r.second[i] / Lo, IntersectPointFlag(r.result, i));
    };
    if (extension & 1) mine(P[0], Sub(P[0], Tangent(0, 1.0)), 0, -1);
    if (extension & 4) mine(P[3], Add(P[3], Tangent(1, 1.0)), 1, 1);
    if (otherExtension & 1) theirs(Q[0], Sub(Q[0], other.Tangent(0, 1.0)), 0, -1);
    if (otherExtension & 4) theirs(Q[3], Add(Q[3], other.Tangent(1, 1.0)), 1, 1);
    s.SelectUnique();
  }
  return s.Finish(c_CurveIntersectionRoom, points, params, otherParams);
}

void BezierCurveImpl::RecursiveIntersection(double u0, double u1, const BezierCurveImpl& other, double w0, double w1,
                                            IntersectResult& result, WKSPoint* points, double* params,
                                            double* otherParams, LONG maximum, int depth) const {
  if (IsPoint() || other.IsPoint() || (result & c_IntersectOverlap)) return;
  const double tol = XYTolerance();
  UpdateEnvelope();
  other.UpdateEnvelope();
  WKSEnvelope grown = m_envelope;
  Expand(grown, tol, tol);
  if (!WKS::Intersects(grown, other.m_envelope)) return;
  if (DistanceIsGreater(other, 0.01 * tol)) return;
  if (Overlap(other)) {
    result = (result & c_IntersectHighBits) | c_IntersectOverlap;
    return;
  }
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  WKSPoint p[c_LineIntersectionRoom];
  double t[c_LineIntersectionRoom], s[c_LineIntersectionRoom];
  // A piece at the depth limit counts as straight. Every point its chord's exact intersection
  // reports is a crossing: a straight piece may cross a curved one more than once.
  if (depth >= RecursionDepthLimit() || bIsAlmostLine()) {
    const IntersectResult r = other.Intersection(0, P[0], P[3], 0, p, t, s, true);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < c_LineIntersectionRoom; ++i)
      Record(result, points, params, otherParams, maximum, p[i], u0 + (u1 - u0) * s[i], w0 + (w1 - w0) * t[i],
             IntersectPointFlag(r, i));
    return;
  }
  if (other.bIsAlmostLine()) {
    const IntersectResult r = Intersection(0, Q[0], Q[3], 0, p, t, s, true);
    for (int i = 0; i < static_cast<int>(IntersectCount(r)) && i < c_LineIntersectionRoom; ++i)
      Record(result, points, params, otherParams, maximum, p[i], u0 + (u1 - u0) * t[i], w0 + (w1 - w0) * s[i],
             IntersectPointFlag(r, i));
    return;
  }
  BezierCurveImpl a1, a2, b1, b2;
  DivideHalves(a1, a2);
  other.DivideHalves(b1, b2);
  const double um = 0.5 * (u0 + u1), wm = 0.5 * (w0 + w1);
  a1.RecursiveIntersection(u0, um, b1, w0, wm, result, points, params, otherParams, maximum, depth + 1);
  a1.RecursiveIntersection(u0, um, b2, wm, w1, result, points, params, otherParams, maximum, depth + 1);
  a2.RecursiveIntersection(um, u1, b1, w0, wm, result, points, params, otherParams, maximum, depth + 1);
  a2.RecursiveIntersection(um, u1, b2, wm, w1, result, points, params, otherParams, maximum, depth + 1);
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const ArcImpl& arcIn, ULONG arcExtension,
                                              WKSPoint* points, double* params, double* arcParams,
                                              bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const double tol = XYTolerance();
  ArcImpl arc(arcIn);
  Staged s;
  if (arc.IsEmpty() || !Finite(*this)) return 0;
  UpdateEnvelope();

  if (IsPoint()) {
    if (arc.Distance(P[0], arcExtension, MetricL1, nullptr) <= tol)
      s.Append(P[0], 0, arc.ReturnT(P[0], arcExtension), false);
    return s.Finish(c_CurveIntersectionRoom, points, params, arcParams);
  }
  if (arc.IsLine())
    return Intersection(extension, arc.m_from, arc.m_to, arcExtension, points, params, arcParams, asCurveParameter);

  if (arc.IsPoint()) {
    WKSPoint q;
    const double w = QueryPointAndDistance(0, arc.m_from, true, &q, nullptr, nullptr, nullptr);
    if (Norm(Sub(q, arc.m_from), 0) <= tol) s.Append(q, w, 0, false);
  } else {
    // With an embedded extension the recursion runs on the whole circle, whose length ratios
    // are scaled to the arc's.
    const double Larc = arc.Length();
    ArcImpl working(arc);
    double scale = 1;
    if (arcExtension & 10) {
      arc.UpdateRadius();
      working.ConstructCircle(arc.m_center, arc.m_from, arc.IsCCW());
      scale = Larc <= tol ? DBL_MAX : c_TwoPi * arc.m_radius / Larc;
    }
    if (!working.Disjoint(m_envelope, false)) {
      BezierCurveImpl copy(*this);
      IntersectResult r = 0;
      {
        // Without a positive tolerance no piece but an exactly straight one would end the
        // halving, and near a large circle, whose distances round to 0 along a band of it,
        // every piece there would be cut down to the depth limit: the curve's own tolerance
        // stands in.
        const LocalToleranceScope scope(tol > 0 ? tol : LocalTolerance(nullptr));
        copy.RecursiveIntersection(0, 1, working, r, s.points, s.first, s.second, c_ArcRecursionLimit);
      }
      s.result = r;
      arc.UpdateAngles();
      const double back = c_TwoPi / std::fabs(arc.m_centralAngle);
      for (int i = 0; i < s.Count(); ++i) s.second[i] = AlongArc(s.second[i], scale, back, arcExtension);
    }
  }
  if (!asCurveParameter)
    for (int i = 0; i < s.Count(); ++i) s.first[i] = GetLengthRatio(s.first[i]);

  AppendCurveRays<ArcImpl::c_LineIntersectionRoom>(
      *this, extension,
      [&](const WKSPoint& end, const WKSPoint& through, WKSPoint* p, double* ta, double* tl) {
        return arc.Intersection(arcExtension, end, through, 4, p, ta, tl);
      },
      s);
  if ((arcExtension & 5) && !arc.IsPoint()) {
    const double Larc = arc.Length();
    auto ray = [&](double at, double base, double sign) {
      WKSPoint from, to;
      arc.QueryTangent(0, at, true, Larc, &from, &to);
      if (sign < 0) to = Sub(from, Sub(to, from));
      AppendArcRay(*this, from, to, base, sign, asCurveParameter, s);
    };
    if (arcExtension & 1) ray(0, 0, -1);
    if (arcExtension & 4) ray(1, 1, 1);
  }
  s.SelectUnique();
  return s.Finish(c_CurveIntersectionRoom, points, params, arcParams);
}

void BezierCurveImpl::RecursiveIntersection(double u0, double u1, ArcImpl& arc, IntersectResult& result,
                                            WKSPoint* points, double* params, double* arcParams, LONG maximum,
                                            int depth) {
  ArcHits hits{*this, u0, u1, result, points, params, arcParams, maximum};
  HalvingSearch(*this, u0, u1, CircleSide{arc}, XYTolerance(), hits, depth);
}

IntersectResult BezierCurveImpl::Intersection(ULONG extension, const EllipticArcImpl& arcIn, ULONG arcExtension,
                                              WKSPoint* points, double* params, double* arcParams,
                                              bool asCurveParameter) const {
  const WKSPoint* P = m_controlPoints;
  const double tol = XYTolerance();
  const double nan = NumericConstants::TheNaN;
  // The arc's caches fill under this call's tolerances only: it works on a copy.
  const EllipticArcImpl arc(arcIn);
  Staged s;
  if (arc.IsEmpty() || !Finite(*this) || !Finite(arc)) return 0;
  UpdateEnvelope();

  if (IsPoint()) {
    // A segment of no length from the point: the arc's line intersection answers with every
    // extension of the arc, the whole ellipse and the tangent rays included.
    WKSPoint p[EllipticArcImpl::c_LineIntersectionRoom];
    double ta[EllipticArcImpl::c_LineIntersectionRoom], tl[EllipticArcImpl::c_LineIntersectionRoom];
    if (IntersectCount(arc.Intersection(false, false, arcExtension, &P[0], &P[0], 0, p, ta, tl)))
      s.Append(P[0], 0, ta[0], false);
    return s.Finish(c_CurveIntersectionRoom, points, params, arcParams);
  }

  const double Larc = arc.Length(nan, nan, false);
  if (arc.IsPoint()) {
    WKSPoint q;
    const double w = QueryPointAndDistance(0, arc.m_from, true, &q, nullptr, nullptr, nullptr);
    if (Norm(Sub(q, arc.m_from), 0) <= tol) s.Append(q, w, 0, false);
  } else {
    // With an embedded extension the search runs along the whole ellipse from the from point,
    // whose length ratios are scaled to the arc's.
    EllipticArcImpl working(arc);
    double scale = 1;
    if (arcExtension & 10) {
      working.MakeComplete();
      scale = Larc <= tol ? DBL_MAX : working.Length(nan, nan, false) / Larc;
    }
    if (!working.Disjoint(m_envelope, false, 0)) {
      BezierCurveImpl copy(*this);
      IntersectResult r = 0;
      {
        const LocalToleranceScope scope(tol > 0 ? tol : SearchFloor(*this, working));
        copy.RecursiveIntersection(0, 1, working, r, s.points, s.first, s.second, c_EllipticArcRecursionLimit);
      }
      s.result = r;
      for (int i = 0; i < s.Count(); ++i) {
        // A crossing where the curve runs along the ellipse is a touch, though a chord found
        // it (at a joint of two pieces, say); a line arc is crossed wherever a chord meets it
        // once, touched only where the curve runs along it; where the ends of both meet they join.
        const double u = s.first[i], t = s.second[i];
        bool touch = IntersectPointFlag(s.result, i) && !working.IsLine();
        if ((u > 0 && u < 1) || (t > 0 && t < 1)) {
          WKSPoint at, along;
          working.QueryTangent(false, 0, t, true, at, along);
          const WKSPoint own = Scale(Tangent(u, nan), 1.0);
          touch = touch || Norm(Sub(own, along), 0) <= c_TangentialUnitDistance ||
                  Norm(Add(own, along), 0) <= c_TangentialUnitDistance;
        } else {
          touch = false;
        }
        s.result = touch ? (s.result | IntersectPointFlagBit(i)) : (s.result & ~IntersectPointFlagBit(i));
        s.second[i] = AlongArc(t, scale, scale, arcExtension);
      }
    }
  }
  if (!asCurveParameter)
    for (int i = 0; i < s.Count(); ++i) s.first[i] = GetLengthRatio(s.first[i]);

  AppendCurveRays<EllipticArcImpl::c_LineIntersectionRoom>(
      *this, extension,
      [&](const WKSPoint& end, const WKSPoint& through, WKSPoint* p, double* ta, double* tl) {
        return arc.Intersection(false, false, arcExtension, &end, &through, 4, p, ta, tl);
      },
      s);
  if ((arcExtension & 5) && !arc.IsPoint() && Larc > 0) {
    auto ray = [&](double at, double base, double sign) {
      WKSPoint end, direction;
      arc.QueryTangent(false, 0, at, true, end, direction);
      // A line arc turns at its vertices: there it has no direction and no ray.
      if (!(Norm(direction, 0) > 0.5)) return;
      AppendArcRay(*this, end, Add(end, Mul(sign * Larc, direction)), base, sign, asCurveParameter, s);
    };
    if (arcExtension & 1) ray(0, 0, -1);
    if (arcExtension & 4) ray(1, 1, 1);
  }
  s.SelectUnique();
  return s.Finish(c_CurveIntersectionRoom, points, params, arcParams);
}

void BezierCurveImpl::RecursiveIntersection(double u0, double u1, const EllipticArcImpl& arc, IntersectResult& result,
                                            WKSPoint* points, double* params, double* arcParams, LONG maximum,
                                            int depth) {
  ArcHits hits{*this, u0, u1, result, points, params, arcParams, maximum};
  HalvingSearch(*this, u0, u1, EllipseSide{arc}, XYTolerance(), hits, depth);
}

void BezierCurveImpl::Record(IntersectResult& result, WKSPoint* points, double* params, double* otherParams,
                             LONG maximum, const WKSPoint& p, double u, double w, bool touching) {
  const LONG cap = s_pointCap.load(std::memory_order_relaxed);
  const LONG limit = std::min(maximum, cap);
  const LONG n = static_cast<LONG>(IntersectCount(result));
  if (n >= limit) throw RecursiveIntersectionException();
  points[n] = p;
  params[n] = u;
  otherParams[n] = w;
  result = IntersectWithCount(result | (touching ? IntersectPointFlagBit(static_cast<int>(n)) : 0),
                              static_cast<ULONG>(n + 1));
}

}  // namespace KOVA
