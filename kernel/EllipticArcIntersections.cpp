#include <cmath>
#include <cstdlib>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/EllipticArcImpl.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr int c_Room = EllipticArcImpl::c_ArcIntersectionRoom;
// Each halving quarters the chord deviation: 60 levels take any finite size below any bound
// the doubles can tell, so the cap only ends runs that no tolerance would stop.
constexpr int c_MaxDepth = 60;

// Within the raw tolerance; with none in force only an exact zero is.
bool Near(double v, double tol) { return v <= tol || v == 0; }

bool Within(const WKSPoint& a, const WKSPoint& b, double bound) { return Near(Norm(Sub(a, b), 0), bound); }

// The distance the subdivision and its merges decide by: the tolerance when it is positive,
// else the grid resolution of the ellipse, so that they end without one.
double ChordBound(const EllipticArcImpl& arc) {
  const double tol = EllipticArcImpl::Tolerance();
  if (tol > 0 && std::isfinite(tol)) return tol;
  arc.UpdateAxesClassic();
  return 2 * arc.m_semiMajor / c_SULimit;
}

// The mean of two angles along the shorter way between them, in [0, 2 pi).
double MeanAngle(double a, double b) { return EllipticArcImpl::s_FoldAngle(a + 0.5 * std::remainder(b - a, c_TwoPi)); }

// The caller's arrays or room of our own, and the other arc in this arc's standard position
// (the caller's object itself when it is there already and stays as it is).
struct PairFrame {
  WKSPoint ownPoints[c_Room];
  double ownThis[c_Room], ownOther[c_Room];
  WKSPoint* points;
  double* vThis;
  double* vOther;
  EllipticArcImpl moved;
  const EllipticArcImpl* other;

  PairFrame(const EllipticArcImpl& self, bool inStandard, const EllipticArcImpl* given, bool complete,
            WKSPoint* p, double* vt, double* vo)
      : points(p ? p : ownPoints), vThis(vt ? vt : ownThis), vOther(vo ? vo : ownOther), other(given) {
    if (inStandard && !complete) return;
    moved = *given;
    if (!inStandard) self.TransformToEllipseStd(moved);
    if (complete) moved.MakeComplete();
    other = &moved;
  }
};

// The V of a point of this arc's standard position on the other arc's ellipse.
double VOnOther(const EllipticArcImpl& other, WKSPoint p) {
  other.TransformToEllipseStd(p);
  return other.GetVAtPoint(p);
}

}  // namespace

int EllipticArcImpl::s_CompareDoubles(const void* x, const void* y) {
  const double a = **static_cast<const double* const*>(x), b = **static_cast<const double* const*>(y);
  if (a == b) return 0;
  return a > b ? 1 : -1;
}

IntersectResult EllipticArcImpl::Intersection(bool inStandard, ULONG extThis, const EllipticArcImpl* other,
                                              ULONG extOther, WKSPoint* points, double* vThis,
                                              double* vOther) const {
  if (!other || IsEmpty() || other->IsEmpty()) return 0;
  PairFrame frame(*this, inStandard, other, (extOther & 10) != 0, points, vThis, vOther);
  points = frame.points;
  vThis = frame.vThis;
  vOther = frame.vOther;
  const EllipticArcImpl& B = *frame.other;

  IntersectResult result = 0;
  LONG code = 0;
  if (EmbeddedIdentical(true, &B, &code)) {
    // One ellipse: the answer comes from how the ends meet.
    result = c_IntersectCollinear;
    UpdateVs();
    other->UpdateVs();
    if (IsPoint()) {
      points[0] = inStandard ? WKSPoint{0, 0} : m_center;
      vThis[0] = m_fromV;
      vOther[0] = other->m_fromV;
      return IntersectWithCount(result, 1);
    }
    if (code & c_Overlap) return result | c_IntersectOverlap;
    UpdateEllipseEnd(false);
    ULONG n = 0;
    if (code & (c_FromMeetsFrom | c_FromMeetsTo)) {
      points[n] = inStandard ? m_stdFrom : m_from;
      vThis[n] = m_fromV;
      vOther[n] = other->m_fromV + ((code & c_FromMeetsFrom) ? 0 : other->m_centralV);
      result |= IntersectPointFlagBit(static_cast<int>(n++));
    }
    if ((code & (c_ToMeetsFrom | c_ToMeetsTo)) && !Within(m_from, m_to, Tolerance())) {
      points[n] = inStandard ? m_stdTo : m_to;
      vThis[n] = m_fromV + m_centralV;
      vOther[n] = other->m_fromV + ((code & c_ToMeetsFrom) ? 0 : other->m_centralV);
      result |= IntersectPointFlagBit(static_cast<int>(n++));
    }
    result = IntersectWithCount(result, n);
    Vector2D::SelectUniqueWKSPoints(result, points, vThis, vOther);
    return result;
  }

  // The subdivision shortens its copy; the merge needs the arc whole.
  EllipticArcImpl arc = *this;
  if (extThis & 10) arc.MakeComplete();
  EllipticArcImpl piece = arc;
  piece.IntersectionIterator(B, result, points);
  const ULONG n = IntersectCount(result);
  for (ULONG i = 0; i < n; ++i) {
    vThis[i] = GetVAtPoint(points[i]);
    vOther[i] = VOnOther(B, points[i]);
  }
  Vector2D::SelectUniqueWKSPoints(result, points, vThis, vOther);
  arc.SelectUniquePointsOnArc(B, result, points, vThis, vOther);
  if (!inStandard)
    for (ULONG i = 0; i < IntersectCount(result); ++i) TransformFromEllipseStd(points[i]);
  return result;
}

IntersectResult EllipticArcImpl::EmbeddedIntersection(bool inStandard, const EllipticArcImpl* other,
                                                      WKSPoint* points, double* vThis, double* vOther) const {
  if (!other || IsEmpty() || other->IsEmpty()) return 0;
  PairFrame frame(*this, inStandard, other, false, points, vThis, vOther);
  points = frame.points;
  vThis = frame.vThis;
  vOther = frame.vOther;
  const EllipticArcImpl& B = *frame.other;
  B.UpdateVs();
  const double tol = Tolerance();

  IntersectResult result = 0;
  if (EmbeddedIdentical(true, &B, nullptr)) {
    result = c_IntersectCollinear;
    if (!IsPoint() && !Near(std::fabs(B.m_centralV), tol)) return result | c_IntersectOverlap;
    points[0] = B.m_from;
    vThis[0] = GetVAtPoint(points[0]);
    vOther[0] = B.m_fromV;
    if (!inStandard) TransformFromEllipseStd(points[0]);
    return IntersectWithCount(result, 1);
  }

  UpdateAxesClassic();
  EllipticArcImpl whole({0, 0}, m_semiMajor, m_axisRatio, 0, 0, -c_TwoPi);
  whole.IntersectionIterator(B, result, points);
  const ULONG n = IntersectCount(result);
  const bool open = !Within(B.m_from, B.m_to, tol);
  for (ULONG i = 0; i < n; ++i) {
    vOther[i] = VOnOther(B, points[i]);
    // The other arc's ends are answered as its ends, so that its own V values come back.
    if (open && Within(points[i], B.m_to, tol)) {
      points[i] = B.m_to;
      vOther[i] = s_FoldAngle(std::fmod(B.m_fromV + B.m_centralV, c_TwoPi) + c_TwoPi);
    }
    if (Within(points[i], B.m_from, tol)) {
      points[i] = B.m_from;
      vOther[i] = B.m_fromV;
    }
    vThis[i] = GetVAtPoint(points[i]);
    if (!inStandard) TransformFromEllipseStd(points[i]);
  }
  Vector2D::SelectUniqueWKSPoints(result, points, vThis, vOther);
  return result;
}

void EllipticArcImpl::IntersectionIterator(const EllipticArcImpl& other, IntersectResult& result, WKSPoint* points,
                                           int depth) {
  const ULONG have = IntersectCount(result);
  if (IsEmpty() || have >= static_cast<ULONG>(c_Room)) return;
  if (other.Disjoint(Envelope(true), false, 0)) return;
  UpdateVs();
  UpdateAxesClassic();
  UpdateEllipseEnd(false);
  const double bound = ChordBound(*this);
  const double half = 0.5 * m_centralV;
  WKSPoint mid;
  GetPointAtV(m_fromV + half, mid);
  const WKSPoint oldFrom = m_stdFrom, oldTo = m_stdTo;

  bool flat = Vector2D::Distance(mid, m_stdFrom, m_stdTo, 0, MetricL1, nullptr) <= bound || depth >= c_MaxDepth;
  EllipticArcImpl first;
  if (!flat) {
    first = EllipticArcImpl({0, 0}, m_semiMajor, m_axisRatio, 0, m_fromV, half);
    // A piece that cannot be halved is taken as flat rather than left unvisited.
    flat = first.IsEmpty() || !PutFromAngle(true, m_fromV + half, true);
  }
  if (flat) {
    WKSPoint found[c_LineIntersectionRoom];
    double ts[c_LineIntersectionRoom];
    const IntersectResult r = other.Intersection(false, true, 0, &oldFrom, &oldTo, 0, found, nullptr, ts);
    ULONG n = IntersectCount(r);
    bool touch[c_LineIntersectionRoom];
    for (ULONG i = 0; i < n; ++i) touch[i] = IntersectPointFlag(r, static_cast<int>(i));
    // In order along the chord, so that the points come in order along this arc.
    for (ULONG i = 1; i < n; ++i)
      for (ULONG j = i; j > 0 && ts[j] < ts[j - 1]; --j) {
        std::swap(ts[j], ts[j - 1]);
        std::swap(found[j], found[j - 1]);
        std::swap(touch[j], touch[j - 1]);
      }
    // A crossing at the shared end of two pieces is found by both.
    for (ULONG j = 0; n > 0 && j < have; ++j) {
      if (!Within(found[0], points[j], bound)) continue;
      for (ULONG i = 1; i < n; ++i) {
        found[i - 1] = found[i];
        touch[i - 1] = touch[i];
      }
      --n;
      break;
    }
    ULONG count = have;
    for (ULONG i = 0; i < n && count < static_cast<ULONG>(c_Room); ++i, ++count) {
      points[count] = found[i];
      if (touch[i]) result |= IntersectPointFlagBit(static_cast<int>(count));
    }
    result = IntersectWithCount(result, count);
    return;
  }

  first.UpdateVs();
  first.UpdateAxesClassic();
  first.UpdateEllipseEnd(false);
  UpdateVs();
  UpdateAxesClassic();
  UpdateEllipseEnd(false);
  // The halves share their ends exactly, so no crossing falls between them.
  if (first.m_stdFrom.X != oldFrom.X || first.m_stdFrom.Y != oldFrom.Y) first.m_from = first.m_stdFrom = oldFrom;
  if (m_stdTo.X != oldTo.X || m_stdTo.Y != oldTo.Y) m_stdTo = oldTo;
  if (first.m_to.X != m_stdFrom.X || first.m_to.Y != m_stdFrom.Y) {
    const WKSPoint joint = Mul(0.5, Add(first.m_to, m_stdFrom));
    first.m_to = first.m_stdTo = m_stdFrom = joint;
  }
  first.IntersectionIterator(other, result, points, depth + 1);
  IntersectionIterator(other, result, points, depth + 1);
}

void EllipticArcImpl::SelectUniquePointsOnArc(const EllipticArcImpl& other, IntersectResult& result,
                                              WKSPoint* points, double* vThis, double* vOther) const {
  const ULONG n = IntersectCount(result);
  if (n < 2) return;
  const double* order[c_Room];
  for (ULONG i = 0; i < n; ++i) order[i] = vThis + i;
  std::qsort(order, n, sizeof(order[0]), &s_CompareDoubles);
  UpdateAxesClassic();
  const double bound = ChordBound(*this);

  bool merged = false;
  ULONG kept = static_cast<ULONG>(order[0] - vThis);
  for (ULONG j = 1; j < n; ++j) {
    const ULONG i = static_cast<ULONG>(order[j] - vThis);
    const WKSPoint mid = Mul(0.5, Add(points[kept], points[i]));
    WKSPoint onThis, onOther;
    QueryPointAndDistance(true, 0, &mid, true, &onThis, nullptr, nullptr, nullptr);
    other.QueryPointAndDistance(false, 0, &mid, true, &onOther, nullptr, nullptr, nullptr);
    if (!Within(onThis, mid, bound) || !Within(onOther, mid, bound)) {
      kept = i;
      continue;
    }
    // Two crossings of one chord pair that both arcs pass between are one touching point.
    points[kept] = mid;
    vThis[kept] = MeanAngle(vThis[kept], vThis[i]);
    vOther[kept] = MeanAngle(vOther[kept], vOther[i]);
    result |= IntersectPointFlagBit(static_cast<int>(kept));
    SetEmpty(points[i]);
    merged = true;
  }
  if (!merged) return;
  IntersectResult out = result & c_IntersectHighBits;
  ULONG k = 0;
  for (ULONG i = 0; i < n; ++i) {
    if (WKS::IsEmpty(points[i])) continue;
    if (IntersectPointFlag(result, static_cast<int>(i))) out |= IntersectPointFlagBit(static_cast<int>(k));
    points[k] = points[i];
    vThis[k] = vThis[i];
    vOther[k] = vOther[i];
    ++k;
  }
  result = IntersectWithCount(out, k);
}

bool EllipticArcImpl::EmbeddedIdentical(bool inStandard, const EllipticArcImpl* other, LONG* code) const {
  if (code) *code = 0;
  if (!other || IsEmpty() != other->IsEmpty()) return false;
  if (IsEmpty()) return true;
  EllipticArcImpl moved;
  if (!inStandard) {
    moved = *other;
    TransformToEllipseStd(moved);
    other = &moved;
  }
  const double tol = Tolerance();
  if (!Near(std::fabs(other->m_center.X), tol) || !Near(std::fabs(other->m_center.Y), tol)) return false;
  UpdateAxesClassic();
  other->UpdateAxesClassic();
  if (IsPoint()) {
    if (!other->IsPoint()) return false;
    if (code) *code = c_FromMeetsFrom;
    return true;
  }
  if (!Near(std::fabs(m_semiMajor - other->m_semiMajor), tol) || !Near(std::fabs(m_semiMinor - other->m_semiMinor), tol))
    return false;
  if (!IsCircular()) {
    // The other rotation is relative to ours here: the major axes agree up to a half turn.
    UpdateTrig();
    other->UpdateTrig();
    if (!Near(std::fabs(other->m_sinRotation * other->m_semiMajor), tol)) return false;
  }
  if (code) *code = EmbeddedIdenticalIntersection(*other);
  return true;
}

LONG EllipticArcImpl::EmbeddedIdenticalIntersection(const EllipticArcImpl& other) const {
  UpdateVs();
  other.UpdateVs();
  UpdateEllipseEnd(false);
  enum Place { AtFrom, AtTo, Inside, Outside };
  auto placeOf = [this](const WKSPoint& p) {
    const ULONG r = FindRelation(true, &p, RelationSideAndPosition);
    return (r & RelationAtStart) ? AtFrom : (r & RelationAtEnd) ? AtTo : (r & RelationWithin) ? Inside : Outside;
  };
  const Place from = placeOf(other.m_from), to = placeOf(other.m_to);
  const double p = m_centralV * other.m_centralV;
  switch (from) {
    case AtFrom:
      switch (to) {
        case Outside: return p > 0 ? 17 : 1;
        case Inside: return 17;
        case AtFrom: return 0;
        case AtTo: return p > 0 ? 25 : 9;
      }
      break;
    case AtTo:
      switch (to) {
        case Outside: return p < 0 ? 20 : 4;
        case Inside: return 20;
        case AtFrom: return p < 0 ? 22 : 6;
        case AtTo: return 0;
      }
      break;
    case Inside:
      switch (to) {
        case Outside:
        case Inside: return 16;
        case AtFrom: return 18;
        case AtTo: return 24;
      }
      break;
    case Outside:
      switch (to) {
        // The other arc may hold ours whole: our from point is then within its span. Its
        // coordinates are in our frame, so our standard point is a map point to it.
        case Outside: return (other.FindRelation(false, &m_stdFrom, RelationSideAndPosition) & RelationWithin) ? 16 : 0;
        case Inside: return 16;
        case AtFrom: return p < 0 ? 18 : 2;
        case AtTo: return p > 0 ? 24 : 8;
      }
      break;
  }
  return 0;
}

}  // namespace KOVA
