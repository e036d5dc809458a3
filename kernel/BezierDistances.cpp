// Whether a Bezier curve meets an envelope or a circular arc, and the order of envelope
// crossings. Every test runs the cheap exclusions first (envelopes, the band the curve sweeps
// about its chord), then halves the curve until a piece is decided or straight.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"

namespace KOVA {

using namespace WKS;

namespace {

// The band of a curve about its chord: its largest distances on the chord's left (h1) and
// right (h2), found at the points where its tangent is parallel to the chord. A closed piece
// has no chord to measure against: its band is unbounded, so that only halving decides it.
void Band(const BezierCurveImpl& curve, double* h1, double* h2) {
  const WKSPoint* P = curve.m_controlPoints;
  if (!curve.IsPoint() && P[0].X == P[3].X && P[0].Y == P[3].Y) {
    *h1 = *h2 = NumericConstants::TheInfinity;
    return;
  }
  WKSPoint points[2];
  const LONG n = curve.PointsOfDirection(0, Sub(P[3], P[0]), points, false);
  Vector2D::FindPointLineDeviation(P[0], P[3], n, points, h1, h2, nullptr, nullptr);
}

// Whether the arc meets the segment a-b: the exact test of a straight piece.
bool MeetsChord(ArcImpl& arc, const WKSPoint& a, const WKSPoint& b) {
  WKSPoint points[ArcImpl::c_LineIntersectionRoom];
  return IntersectCount(arc.Intersection(0, a, b, 0, points, nullptr, nullptr)) > 0;
}

}  // namespace

int BezierCurveImpl::Intersect::CompIntersect(const void* a, const void* b) {
  const double x = static_cast<const Intersect*>(a)->alongBoundary;
  const double y = static_cast<const Intersect*>(b)->alongBoundary;
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

bool BezierCurveImpl::Disjoint(const WKSEnvelope& envelope) const {
  WKSPoint corners[4];
  QueryCorners(envelope, 4, corners);
  BezierCurveImpl piece(*this);
  return piece.RecursiveDisjoint(envelope, corners, 0);
}

bool BezierCurveImpl::RecursiveDisjoint(const WKSEnvelope& envelope, const WKSPoint* corners, int depth) {
  const WKSPoint* P = m_controlPoints;
  if (WKS::Disjoint(Envelope(), envelope)) return true;
  if (ContainsPoint(envelope, P[0]) || ContainsPoint(envelope, P[3])) return false;
  // A piece at the depth limit is its chord.
  const bool straight = depth >= c_MaxHalvingDepth;
  if (Vector2D::Disjoint(P[0], P[3], envelope)) {
    if (straight) return true;
  } else {
    if (straight) return false;
    double h1 = 0, h2 = 0, e1 = 0, e2 = 0, m1 = 0, m2 = 0;
    Band(*this, &h1, &h2);
    Vector2D::FindPointLineDeviation(P[0], P[3], 4, corners, &e1, &e2, &m1, &m2);
    // The envelope reaches beyond the band on both sides while the chord crosses it: the
    // piece cannot get round it.
    if (e1 >= h1 && e2 >= h2) return false;
    if (m2 == -1 && m1 > h1) return true;
    if (m1 == -1 && m2 > h2) return true;
    if (h1 + h2 < XYTolerance()) return false;
  }
  BezierCurveImpl second;
  DivideHalves(*this, second);
  return RecursiveDisjoint(envelope, corners, depth + 1) && second.RecursiveDisjoint(envelope, corners, depth + 1);
}

int BezierCurveImpl::ArcIntersectionTest(ArcImpl& arc) const {
  const WKSPoint* P = m_controlPoints;
  if (arc.Disjoint(Envelope(), false)) return 0;
  double h1 = 0, h2 = 0;
  Band(*this, &h1, &h2);
  // Straight within the tolerance: the chord decides, for good (the caller halves no further).
  if (h1 + h2 <= XYTolerance()) return MeetsChord(arc, P[0], P[3]) ? 1 : 0;
  // An arc that crosses the chord and reaches beyond the band on both sides need not meet the
  // piece, as a box would: it is no solid, and the piece may pass through its gap or round its
  // end. Only halving decides.
  return 2;
}

bool BezierCurveImpl::RecursiveIntersects(ArcImpl& arc, int depth) {
  const int test = ArcIntersectionTest(arc);
  if (test != 2) return test == 1;
  // A piece at the depth limit is its chord.
  if (depth >= c_MaxHalvingDepth) return MeetsChord(arc, m_controlPoints[0], m_controlPoints[3]);
  BezierCurveImpl second;
  DivideHalves(*this, second);
  return RecursiveIntersects(arc, depth + 1) || second.RecursiveIntersects(arc, depth + 1);
}

bool BezierCurveImpl::Intersects(ULONG extension, const WKSPoint& a, const WKSPoint& b, ULONG lineExtension) const {
  if (extension == 0 && lineExtension == 0) {
    const double tol = XYTolerance();
    WKSEnvelope box = EnvelopeOf(a, b);
    Expand(box, tol, tol);
    if (WKS::Disjoint(box, Envelope())) return false;
  }
  return (Intersection(extension, a, b, lineExtension, nullptr, nullptr, nullptr, false) & c_IntersectMeets) != 0;
}

bool BezierCurveImpl::Intersects(ULONG extension, const WKSEnvelope& envelope) const {
  if (Contains(envelope, Envelope())) return true;
  for (int i = 0; i < 4; ++i)
    if (Intersects(extension, Corner(envelope, i), Corner(envelope, i + 1), 0)) return true;
  return false;
}

double BezierCurveImpl::Distance(const WKSPoint& a, const WKSPoint& b) const {
  if (Norm(Sub(a, b), MetricL1) <= XYTolerance()) return Distance(Mul(0.5, Add(a, b)), 0, MetricEuclidean, nullptr);
  if (Intersects(0, a, b, 0)) return 0;
  // Apart, the nearest points are an end of one and a point of the other, or a point of the
  // curve whose tangent is parallel to the segment and the segment's point across from it.
  WKSPoint points[4] = {m_controlPoints[0], m_controlPoints[3]};
  const LONG n = 2 + PointsOfDirection(0, Sub(b, a), points + 2, false);
  double best = std::fmin(Distance(a, 0, MetricEuclidean, nullptr), Distance(b, 0, MetricEuclidean, nullptr));
  for (LONG i = 0; i < n; ++i) best = std::fmin(best, Vector2D::Distance(points[i], a, b, 0, MetricEuclidean, nullptr));
  return best;
}

double BezierCurveImpl::Distance(const WKSEnvelope& envelope) const {
  if (Contains(envelope, Envelope())) return 0;
  double best = NumericConstants::TheInfinity;
  for (int i = 0; i < 4 && best > 0; ++i) best = std::fmin(best, Distance(Corner(envelope, i), Corner(envelope, i + 1)));
  return best;
}

LONG BezierCurveImpl::EnvelopeIntersection(const WKSEnvelope& envelope, short option, double* alongCurve,
                                           double* alongBoundary, LONG* relation, bool flag) const {
  const WKSPoint* P = m_controlPoints;
  if (IsPoint()) return 0;
  if (IsLine())
    return Vector2D::EnvelopeIntersection(P[0], P[3], envelope, option, alongCurve, alongBoundary, relation, flag);
  const double tol = XYTolerance();
  WKSEnvelope inner = envelope;
  Expand(inner, -tol / 2, -tol / 2);
  LONG bits = 0;
  if (Envelope2D::FindRelation(Envelope(), inner, relation ? relation : &bits) & 2) return 0;
  if (!Intersects(0, inner) || WKS::Disjoint(envelope, Envelope())) return 0;
  WKSEnvelope grown = Envelope();
  Expand(grown, tol, tol);
  if (Contains(envelope, grown)) return 0;

  const double uTol = tol / LengthControlPoints(0);
  const double crossTol = 0.5 * (Width(Envelope()) + Height(Envelope())) * tol;
  // A cubic meets a side's line at most three times, and a touch is recorded at most twice.
  constexpr int room = 12;
  static_assert(room <= c_EnvelopeCrossingRoom);
  Intersect records[room];
  int count = 0;
  auto record = [&](const WKSPoint& point, const WKSPoint& tangent, double r, LONG corner) {
    if (count >= room) return;
    records[count++] = {point, tangent, r, Envelope2D::BoundaryDistance(envelope, point), corner};
  };
  for (int i = 0; i < 4; ++i) {
    const WKSPoint from = Corner(envelope, i), to = Corner(envelope, i + 1), D = Sub(to, from);
    // Side parameters within the tolerance of a corner are that corner.
    const double sTol = tol / Norm(D, MetricEuclidean);
    WKSPoint points[c_LineIntersectionRoom];
    double u[c_LineIntersectionRoom], s[c_LineIntersectionRoom];
    const IntersectResult result = Intersection(0, from, to, 0, points, u, s, true);
    const int n = std::min(static_cast<int>(IntersectCount(result)), c_LineIntersectionRoom);
    for (int k = 0; k < n; ++k) {
      const double r = GetLengthRatio(u[k]);
      const WKSPoint T = Tangent(u[k], NumericConstants::TheNaN);
      if (std::fabs(s[k]) < sTol) {
        record(points[k], T, r, i);
      } else if (std::fabs(1 - s[k]) < sTol) {
        record(points[k], T, r, (i + 1) & 3);
      } else if (!IntersectPointFlag(result, k)) {
        // Positive when the curve heads out: the inside lies right of every side.
        const double c = Cross(D, T);
        if ((r <= uTol && c > 0) || (r >= 1 - uTol && c < 0)) continue;
        record(points[k], T, r, -1);
      } else {
        bool inflection = false;
        const double v = Inflection(u[k], &inflection, &crossTol), g = Dot(T, D);
        // Bending away to the outside: the curve only grazes the side.
        if (!inflection && (v > 0) == (g > 0)) continue;
        if (uTol < r && r < 1 - uTol) {
          record(points[k], T, r, -1);
          // From inside a touch leaves and re-enters at one point.
          if (sTol < s[k] && s[k] < 1 - sTol && !inflection) record(points[k], T, r, -1);
        } else if (!inflection || (Inflection(r <= uTol ? 0.1 : 0.9, nullptr, nullptr) > 0) != (g > 0)) {
          record(points[k], T, r, -1);
        }
      }
    }
  }
  // A corner ends two sides: its first record alone is weighed, and reported when the curve
  // passes diagonally through it.
  bool cornerSeen[4] = {false, false, false, false};
  for (int k = 0; k < count; ++k) {
    Intersect& x = records[k];
    if (x.corner < 0) continue;
    const bool first = !cornerSeen[x.corner];
    cornerSeen[x.corner] = true;
    const bool sameSigns = (x.tangent.X > 0) == (x.tangent.Y > 0);
    const bool diagonal = std::fabs(x.tangent.X) >= tol && std::fabs(x.tangent.Y) >= tol &&
                          sameSigns == (x.corner == 0 || x.corner == 2);
    x.corner = first && diagonal ? -1 : 4;
  }
  std::qsort(records, static_cast<size_t>(count), sizeof(Intersect), Intersect::CompIntersect);
  LONG events = 0;
  for (int k = 0; k < count; ++k) {
    if (records[k].corner != -1) continue;
    if (alongCurve) alongCurve[events] = records[k].alongCurve;
    if (alongBoundary) alongBoundary[events] = records[k].alongBoundary;
    ++events;
  }
  return events;
}

int BezierCurveImpl::BezierIntersectionTest(const BezierCurveImpl& other) const {
  const double tol = XYTolerance();
  WKSEnvelope grown = Envelope();
  Expand(grown, tol, tol);
  if (WKS::Disjoint(grown, other.Envelope())) return 0;
  // Each curve's band about its chord, and the other's ends and chord-parallel points measured
  // against that chord: largest (b) and smallest (c, -1 when none) distances on either side.
  struct Measure {
    double h1 = 0, h2 = 0, b1 = 0, b2 = 0, c1 = -1, c2 = -1;
  };
  auto measure = [](const BezierCurveImpl& A, const BezierCurveImpl& B) {
    Measure m;
    const WKSPoint* P = A.m_controlPoints;
    Band(A, &m.h1, &m.h2);
    WKSPoint probes[4] = {B.m_controlPoints[0], B.m_controlPoints[3]};
    const LONG n = 2 + B.PointsOfDirection(0, Sub(P[3], P[0]), probes + 2, false);
    Vector2D::FindPointLineDeviation(P[0], P[3], n, probes, &m.b1, &m.b2, &m.c1, &m.c2);
    return m;
  };
  const Measure a = measure(*this, other), b = measure(other, *this);
  if ((a.c2 == -1 && a.c1 > a.h1 + tol) || (a.c1 == -1 && a.c2 > a.h2 + tol)) return 0;
  if ((b.c2 == -1 && b.c1 > b.h1 + tol) || (b.c1 == -1 && b.c2 > b.h2 + tol)) return 0;
  if (a.c1 >= 0 && a.c2 >= 0 && a.b1 >= a.h1 && a.b2 >= a.h2 && b.c1 >= 0 && b.c2 >= 0 && b.b1 >= b.h1 &&
      b.b2 >= b.h2)
    return 1;
  if (a.h1 + a.h2 <= tol) return other.Intersects(0, m_controlPoints[0], m_controlPoints[3], 0) ? 1 : 0;
  if (b.h1 + b.h2 <= tol) return Intersects(0, other.m_controlPoints[0], other.m_controlPoints[3], 0) ? 1 : 0;
  return 2;
}

bool BezierCurveImpl::RecursiveIntersects(const BezierCurveImpl& other, int depth) const {
  const int test = BezierIntersectionTest(other);
  if (test != 2) return test == 1;
  // A piece at the depth limit is its chord.
  if (depth >= c_MaxHalvingDepth) return other.Intersects(0, m_controlPoints[0], m_controlPoints[3], 0);
  BezierCurveImpl a[2], b[2];
  DivideHalves(a[0], a[1]);
  other.DivideHalves(b[0], b[1]);
  for (const BezierCurveImpl& x : a)
    for (const BezierCurveImpl& y : b)
      if (x.RecursiveIntersects(y, depth + 1)) return true;
  return false;
}

bool BezierCurveImpl::Intersects(ULONG extension, const BezierCurveImpl& other, ULONG otherExtension) const {
  if (RecursiveIntersects(other)) return true;
  // The tangent rays: from an end away from the curve, extended beyond their far end.
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  const double nan = NumericConstants::TheNaN;
  if ((extension & 1) && other.Intersects(otherExtension, P[0], Sub(P[0], Tangent(0, nan)), 4)) return true;
  if ((extension & 4) && other.Intersects(otherExtension, P[3], Add(P[3], Tangent(1, nan)), 4)) return true;
  if ((otherExtension & 1) && Intersects(extension, Q[0], Sub(Q[0], other.Tangent(0, nan)), 4)) return true;
  if ((otherExtension & 4) && Intersects(extension, Q[3], Add(Q[3], other.Tangent(1, nan)), 4)) return true;
  return false;
}

double BezierCurveImpl::Distance(const BezierCurveImpl& other) const {
  if (Intersects(0, other, 0)) return 0;
  double best = NumericConstants::TheInfinity;
  const BezierCurveImpl* pair[2][2] = {{this, &other}, {&other, this}};
  for (const auto& [c, o] : pair)
    for (int k : {0, 3}) {
      double squared = 0;
      c->QueryPointAndDistance(0, o->m_controlPoints[k], false, nullptr, &squared, nullptr, nullptr);
      best = std::fmin(best, std::sqrt(squared));
    }
  // The coarse tolerance prunes and stops the halving; the thread's stays as it is.
  const double tol = XYTolerance();
  const double margin = tol > 0 ? 100 * tol : 1e-9 * std::sqrt(LengthControlPoints(0) * other.LengthControlPoints(0));
  RecursiveDistance(other, &best, margin, 0);
  return best;
}

void BezierCurveImpl::RecursiveDistance(const BezierCurveImpl& other, double* best, double margin, int depth) const {
  // Nothing here can improve the best by more than the margin.
  const double bound = *best - margin;
  if (!(WKS::Distance(Envelope(), other.Envelope()) < bound)) return;
  if (DistanceIsGreater(other, bound)) return;
  auto straight = [margin](const BezierCurveImpl& c) {
    if (c.IsPoint() || c.IsLine()) return true;
    double h1 = 0, h2 = 0;
    Band(c, &h1, &h2);
    return h1 + h2 <= margin;
  };
  const WKSPoint* P = m_controlPoints;
  const WKSPoint* Q = other.m_controlPoints;
  // A piece at the depth limit is its chord.
  if (straight(*this) || depth >= c_MaxHalvingDepth) {
    *best = std::fmin(*best, other.Distance(P[0], P[3]));
    return;
  }
  if (straight(other)) {
    *best = std::fmin(*best, Distance(Q[0], Q[3]));
    return;
  }
  BezierCurveImpl a[2], b[2];
  DivideHalves(a[0], a[1]);
  other.DivideHalves(b[0], b[1]);
  for (const BezierCurveImpl& x : a)
    for (const BezierCurveImpl& y : b) x.RecursiveDistance(y, best, margin, depth + 1);
}

bool BezierCurveImpl::Intersects(ULONG extension, ArcImpl& arc, ULONG arcExtension) const {
  const WKSPoint* P = m_controlPoints;
  ArcImpl working(arc);
  if (arcExtension & 10) working.ConstructCircle(arc.m_center, arc.m_from, arc.IsCCW());
  BezierCurveImpl piece(*this);
  if (!working.Disjoint(Envelope(), false) && piece.RecursiveIntersects(working)) return true;
  const double nan = NumericConstants::TheNaN;
  WKSPoint points[ArcImpl::c_LineIntersectionRoom];
  auto rayMeetsArc = [&](const WKSPoint& end, const WKSPoint& through) {
    return IntersectCount(arc.Intersection(arcExtension, end, through, 4, points, nullptr, nullptr)) > 0;
  };
  if ((extension & 1) && rayMeetsArc(P[0], Sub(P[0], Tangent(0, nan)))) return true;
  if ((extension & 4) && rayMeetsArc(P[3], Add(P[3], Tangent(1, nan)))) return true;
  WKSPoint p, q;
  if (arcExtension & 1) {
    arc.QueryTangent(0, 0.0, true, -1.0, &p, &q);
    if (Intersects(0, p, q, 4)) return true;
  }
  if (arcExtension & 4) {
    arc.QueryTangent(0, 1.0, true, 1.0, &p, &q);
    if (Intersects(0, p, q, 4)) return true;
  }
  return false;
}

double BezierCurveImpl::Distance(ArcImpl& arc) const {
  const WKSPoint* P = m_controlPoints;
  if (arc.IsPoint()) return Distance(arc.m_center, 0, MetricEuclidean, nullptr);
  if (arc.IsLine()) return Distance(arc.m_from, arc.m_to);
  if (Intersects(0, arc, 0)) return 0;
  double d = std::fmin(arc.Distance(P[0], 0, MetricEuclidean, nullptr), arc.Distance(P[3], 0, MetricEuclidean, nullptr));
  d = std::fmin(d, std::fmin(Distance(arc.m_from, 0, MetricEuclidean, nullptr), Distance(arc.m_to, 0, MetricEuclidean, nullptr)));
  // Inside both, the nearest points lie on a line through the arc's center: the curve's point
  // nearest the center, towards or away from it, and (for a curve inside the circle, which the
  // nearest point does not measure) its point farthest from the center.
  arc.UpdateRadius();
  const double R = arc.m_radius;
  for (bool nearest : {true, false}) {
    double e = 0;
    const double u = FindMinMaxDistanceU(arc.m_center, nearest, nearest ? NumericConstants::TheInfinity : 0, &e);
    if (!(u > 0 && u < 1)) continue;
    const WKSPoint q = QueryPointAtU(u);
    if (arc.IsInAngle(q, false) & 1)
      d = std::fmin(d, std::fabs(e - R));
    else if (nearest && (arc.IsInAngle(Sub(Mul(2, arc.m_center), q), false) & 1))
      d = std::fmin(d, e + R);
  }
  return d;
}

}  // namespace KOVA
