// Where a circular arc meets a segment or another arc. Ends that meet within the tolerance
// are reported once with exact parameters, circle crossings snap to nearby ends, and tangent
// extensions are straight rays from the arc's ends. Distances compared with the tolerance are
// L1 lengths, as in the line kernel.
#include <cfloat>
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/Conic.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr ULONG c_TangentBits = 1 | 4;

bool Near(const WKSPoint& a, const WKSPoint& b, double tol) { return Norm(Sub(a, b), 0) <= tol; }
WKSPoint Mid(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

// Points with their parameters on the two curves and their touching flags, staged on the
// stack. The counts of the operations stay below the room; an append beyond it is dropped
// rather than written past the arrays.
struct Staged {
  static constexpr int c_Room = ArcImpl::c_ArcIntersectionRoom;
  WKSPoint points[c_Room];
  double first[c_Room];
  double second[c_Room];
  IntersectResult bits = 0;  // touching flags, overlap and collinear bits
  int count = 0;

  void Append(const WKSPoint& p, double t1, double t2, bool touching) {
    if (count >= c_Room) return;
    points[count] = p;
    first[count] = t1;
    second[count] = t2;
    if (touching) bits |= IntersectPointFlagBit(count);
    ++count;
  }
  // The result word; repeats within the tolerance dropped when asked; the survivors copied
  // to the caller's arrays.
  IntersectResult Finish(bool unique, WKSPoint* outPoints, double* outFirst, double* outSecond) {
    IntersectResult r = IntersectWithCount(bits, static_cast<ULONG>(count));
    if (unique) Vector2D::SelectUniqueWKSPoints(r, points, first, second);
    const ULONG n = IntersectCount(r);
    for (ULONG i = 0; i < n; ++i) {
      if (outPoints) outPoints[i] = points[i];
      if (outFirst) outFirst[i] = first[i];
      if (outSecond) outSecond[i] = second[i];
    }
    return r;
  }
};

// The straight continuation of an arc beyond one end, pointing away from the arc and as long
// as the arc, so that its parameters count arc lengths. An arc no longer than the tolerance
// cannot measure a ray: it gets a unit one, and its points lie "infinitely far" along.
struct TangentRay {
  WKSPoint start, end;
  bool atTo;
  bool unit;

  TangentRay(ArcImpl& arc, bool beyondTo, double tol) : atTo(beyondTo) {
    const double L = arc.Length();
    unit = !(L > tol);
    const double length = unit ? 1.0 : L;
    arc.QueryTangent(0, atTo ? 1.0 : 0.0, true, atTo ? length : -length, &start, &end);
  }
  // A ray parameter (in ray lengths) as a parameter of the arc.
  double ArcParam(double p) const {
    if (unit) return atTo ? DBL_MAX : -DBL_MAX;
    return atTo ? 1 + p : -p;
  }
};

// Steps shared by the segment crossings of a proper arc: end-point coincidences, circle
// crossings snapped to the ends, and the crossings that repeat a coincidence dropped. Arc
// parameters go to `first`, line parameters to `second`.
void StageCircleCrossings(ArcImpl& arc, ULONG arcExt, const WKSPoint& a, const WKSPoint& b, ULONG lineExt,
                          double tol, Staged& s) {
  const WKSPoint& from = arc.m_from;
  const WKSPoint& to = arc.m_to;
  struct Entry {
    WKSPoint p;
    double ta, tl;
    bool touching;
  } e[2];
  int ne = 0;
  if (Near(a, from, tol)) e[ne++] = {Mid(a, from), 0, 0, false};
  else if (Near(a, to, tol)) e[ne++] = {Mid(a, to), 1, 0, false};
  // b repeats a's entry when the segment is shorter than the tolerance.
  auto addB = [&](const WKSPoint& end, double ta) {
    if (!(ne > 0 && Near(b, e[0].p, tol))) e[ne++] = {Mid(b, end), ta, 1, false};
  };
  if (Near(b, from, tol)) addB(from, 0);
  else if (Near(b, to, tol)) addB(to, 1);

  WKSPoint cp[2];
  double ct[2], ca[2];
  const IntersectResult circle = Conic2D::Intersection(arc.m_center, arc.m_radius, a, b, lineExt, cp, ct);
  const int nc = IntersectCount(circle) < 2 ? static_cast<int>(IntersectCount(circle)) : 2;
  for (int i = 0; i < nc; ++i) {
    // Each distance from the point where the snaps before it left it; the nearest end wins.
    double dmin = Norm(Sub(cp[i], a), 0);
    if (dmin <= tol) {
      cp[i] = a;
      ct[i] = 0;
    }
    double d = Norm(Sub(cp[i], b), 0);
    if (d <= tol && d < dmin) {
      cp[i] = b;
      ct[i] = 1;
      dmin = d;
    }
    bool atFrom = false;
    d = Norm(Sub(cp[i], from), 0);
    if (d <= tol && d < dmin) {
      cp[i] = from;
      ca[i] = 0;
      dmin = d;
      atFrom = true;
    }
    d = Norm(Sub(cp[i], to), 0);
    if (d <= tol && d < dmin) {
      cp[i] = to;
      ca[i] = 1;
    } else if (!atFrom) {
      ca[i] = arc.ReturnT(cp[i], arcExt);  // NaN off the sweep unless the code continues the circle
    }
  }
  bool touching[2] = {IntersectPointFlag(circle, 0), IntersectPointFlag(circle, 1)};
  // A crossing beside a coincidence is that coincidence; a tangent contact there makes it one.
  for (int j = 0; j < ne; ++j)
    for (int i = 0; i < nc; ++i)
      if (!std::isnan(ca[i]) && Norm(Sub(e[j].p, cp[i]), 0) <= 2 * tol) {
        ca[i] = NumericConstants::TheNaN;
        if (touching[i]) e[j].touching = true;
      }
  for (int j = 0; j < ne; ++j) s.Append(e[j].p, e[j].ta, e[j].tl, e[j].touching);
  for (int i = 0; i < nc; ++i)
    if (!std::isnan(ca[i])) s.Append(cp[i], ca[i], ct[i], touching[i]);
}

// The parameter on `arc` of a point snapped to an end of the other arc: exact at the arc's
// own ends, else ReturnT's; `fallback` (the parameter before the snap) where the snap left
// the sweep.
double SnappedParam(ArcImpl& arc, const WKSPoint& p, ULONG ext, double tol, double fallback) {
  if (Near(p, arc.m_from, tol)) return 0;
  if (Near(p, arc.m_to, tol)) return 1;
  const double t = arc.ReturnT(p, ext);
  return std::isnan(t) ? fallback : t;
}

// The crossings of two proper arcs' circles, or the joints of two arcs on one circle, each
// snapped to the nearest end within the tolerance. Parameters on `arc` go to `first`.
IntersectResult StageCircles(ArcImpl& arc, ULONG ext, ArcImpl& other, ULONG otherExt, double tol, Staged& s) {
  IntersectResult bits = 0;
  WKSPoint P[2];
  const IntersectResult circles = Conic2D::Intersection(arc.m_center, arc.m_radius, other.m_center, other.m_radius, P);
  int n = 0;
  if (circles & c_IntersectCollinear) {
    bits |= c_IntersectCollinear;
    double overlaps[2] = {0, 0};
    n = static_cast<int>(arc.AngleIntervals(other, P, overlaps));
    if (overlaps[0] > tol || overlaps[1] > tol) bits |= c_IntersectOverlap;
  } else {
    n = IntersectCount(circles) < 2 ? static_cast<int>(IntersectCount(circles)) : 2;
    // Ends that meet stand in for the circle crossings nearest to them.
    WKSPoint E[2];
    int ne = 0;
    auto meet = [&](const WKSPoint& p, const WKSPoint& q) {
      if (ne < n && Norm(Sub(p, q), 0) < tol) E[ne++] = Mid(p, q);
    };
    meet(arc.m_to, other.m_from);
    meet(arc.m_from, other.m_to);
    meet(arc.m_from, other.m_from);
    meet(arc.m_to, other.m_to);
    if (ne > 0) {
      const int nearer = n == 2 && Norm(Sub(P[1], E[0]), 2) < Norm(Sub(P[0], E[0]), 2) ? 1 : 0;
      P[nearer] = E[0];
      if (ne == 2) P[1 - nearer] = E[1];
    }
  }
  // Arcs of one circle never cross, and two circles that meet once touch.
  const bool touching = (bits & c_IntersectCollinear) || n == 1;
  const WKSPoint* ends[4] = {&arc.m_from, &arc.m_to, &other.m_from, &other.m_to};
  for (int i = 0; i < n; ++i) {
    double ta = arc.ReturnT(P[i], ext);
    double tb = other.ReturnT(P[i], otherExt);
    if (std::isnan(ta) || std::isnan(tb)) continue;
    int end = -1;
    double dEnd = 0;
    for (int j = 0; j < 4; ++j) {
      const double d = Norm(Sub(P[i], *ends[j]), 0);
      if (d <= tol && (end < 0 || d < dEnd)) {
        end = j;
        dEnd = d;
      }
    }
    WKSPoint p = P[i];
    if (end >= 0) {
      p = *ends[end];
      if (end < 2) {
        ta = end;
        tb = SnappedParam(other, p, otherExt, tol, tb);
      } else {
        tb = end - 2;
        ta = SnappedParam(arc, p, ext, tol, ta);
      }
    }
    s.Append(p, ta, tb, touching);
  }
  return bits;
}

// The tangent rays of `rayArc` that its code asks for, intersected with `hitArc` under its
// code. Parameters on `rayArc` go to `first` unless `swapped`.
void StageRays(ArcImpl& rayArc, ULONG rayExt, ArcImpl& hitArc, ULONG hitExt, double tol, bool swapped, Staged& s) {
  for (const bool atTo : {false, true}) {
    if (!(rayExt & (atTo ? 4u : 1u))) continue;
    const TangentRay ray(rayArc, atTo, tol);
    WKSPoint q[ArcImpl::c_LineIntersectionRoom];
    double tHit[ArcImpl::c_LineIntersectionRoom], tRay[ArcImpl::c_LineIntersectionRoom];
    const IntersectResult hit = hitArc.Intersection(hitExt, ray.start, ray.end, 4, q, tHit, tRay);
    s.bits |= hit & c_IntersectOverlap;
    const ULONG n = IntersectCount(hit);
    for (ULONG j = 0; j < n && j < ArcImpl::c_LineIntersectionRoom; ++j) {
      if (tRay[j] == 0) continue;  // the ray's start is the arc's own end, found before
      const double t = ray.ArcParam(tRay[j]);
      const bool touching = IntersectPointFlag(hit, static_cast<int>(j));
      if (swapped) s.Append(q[j], tHit[j], t, touching);
      else s.Append(q[j], t, tHit[j], touching);
    }
  }
}

}  // namespace

IntersectResult ArcImpl::Intersection(ULONG arcExt, const WKSPoint& a, const WKSPoint& b, ULONG lineExt,
                                      WKSPoint* points, double* arcParams, double* lineParams) {
  if (IsEmpty()) return 0;
  if (IsLine()) return Vector2D::Intersection(m_from, m_to, arcExt, a, b, lineExt, points, arcParams, lineParams);
  UpdateRadius();
  KernelToleranceScope scope(Norm(Sub(a, b), 0) + m_radius);
  const double tol = Vector2D::RawTolerance();
  Staged s;
  if (IsPoint()) {
    WKSPoint q;
    double d2 = NumericConstants::TheNaN, t = 0;
    Vector2D::QueryPointAndDistance(lineExt, m_from, a, b, true, &q, &d2, &t, nullptr);
    if (d2 <= tol * tol) s.Append(q, 0, t, false);
  } else {
    StageCircleCrossings(*this, arcExt, a, b, lineExt, tol, s);
  }
  if (!(arcExt & c_TangentBits)) return s.Finish(true, points, arcParams, lineParams);

  for (const bool atTo : {false, true}) {
    if (!(arcExt & (atTo ? 4u : 1u))) continue;
    const TangentRay ray(*this, atTo, tol);
    WKSPoint p;
    double tl = 0, tr = 0;
    const IntersectResult hit = Vector2D::Intersection(a, b, lineExt, ray.start, ray.end, 4, &p, &tl, &tr);
    if (hit & c_IntersectCollinear) {
      s.bits |= hit & (c_IntersectCollinear | c_IntersectOverlap);
      continue;
    }
    // A crossing at the ray's start is the arc's own end, found above.
    if (IntersectCount(hit) && !Near(p, ray.start, tol)) s.Append(p, ray.ArcParam(tr), tl, false);
  }
  return s.Finish(false, points, arcParams, lineParams);
}

IntersectResult ArcImpl::Intersection(ULONG ext, ArcImpl& other, ULONG otherExt, WKSPoint* points, double* params,
                                      double* otherParams) {
  if (IsEmpty() || other.IsEmpty()) return 0;
  // Without a tolerance in force: (L1 + L2) x 1e-10, put as the scope's magnitude over the
  // grid limit it divides by.
  KernelToleranceScope scope((Length() + other.Length()) * (1e-10 * c_SULimit));
  if (IsLine()) return other.Intersection(otherExt, m_from, m_to, ext, points, otherParams, params);
  if (other.IsLine()) return Intersection(ext, other.m_from, other.m_to, otherExt, points, params, otherParams);
  UpdateCenterFromEndpoints(-1.0);
  other.UpdateCenterFromEndpoints(-1.0);
  UpdateRadius();
  other.UpdateRadius();
  const double tol = Vector2D::RawTolerance();
  Staged s;
  if (IsPoint() || other.IsPoint()) {
    ArcImpl& point = IsPoint() ? *this : other;
    ArcImpl& curve = IsPoint() ? other : *this;
    WKSPoint q;
    double d2 = NumericConstants::TheNaN, t = 0;
    curve.QueryPointAndDistance(IsPoint() ? otherExt : ext, point.m_from, true, &q, &d2, &t, nullptr);
    if (d2 <= tol * tol) {
      if (IsPoint()) {
        s.Append(q, 0, t, true);
      } else {
        s.Append(q, t, 0, true);
        ext = 0;  // the point lies on this arc: its own rays cannot meet it again
      }
    }
  } else {
    s.bits |= StageCircles(*this, ext, other, otherExt, tol, s);
  }
  if ((ext | otherExt) & c_TangentBits) {
    StageRays(*this, ext, other, otherExt, tol, false, s);
    // Two rays that cross were found above; the other arc's rays meet this arc's circle only.
    ext &= ~c_TangentBits;
    StageRays(other, otherExt, *this, ext, tol, true, s);
  }
  return s.Finish(true, points, params, otherParams);
}

}  // namespace KOVA
