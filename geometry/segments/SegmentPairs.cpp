/*
 * Computes the order and the intersections of two segments given as plain values, choosing the
 * kernel by the pair of kinds. Two tables built at compile time share one key: the order table
 * lists a kernel for either order of a pair, while the intersection table holds each kernel once
 * and marks the opposite order as mirrored. Order kernels other than line against line first try a
 * cheap test of ends and heights and compare shapes only if it leaves the matter open.
 * Intersection kernels collect their results in a scratch buffer, and one routine checks the count
 * and copies them out. Comparisons read the tolerance in force, and kernels with an elliptic arc
 * open a scope from the pair's extent.
 */
#include "geometry/segments/SegmentPairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/WKSOps.h"
#include "vexa/geometry.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

using namespace WKS;

constexpr double c_NaN = NumericConstants::TheNaN;

double Tol() { return Vector2D::ToleranceOrZero(); }

// ---- value queries ------------------------------------------------------------------------

WKSEnvelope EnvelopeOf(SegmentRef s) {
  switch (s.kind) {
    case SegKind::Arc: {
      // A copy, here and in the queries below, so that the operand's own value stays untouched
      // whatever the arc's methods update in themselves.
      ArcImpl arc = s.AsArc();
      return arc.Envelope();
    }
    case SegKind::Bezier: return s.AsBezier().Envelope();
    case SegKind::Elliptic: return s.AsElliptic().Envelope(false);
    case SegKind::Line: break;
  }
  const Ends& e = s.AsLine();
  // The ends come in any order, so each side is sorted: from (5, 1) to (2, 4) gives the box 2, 1,
  // 5, 4. fmin and fmax pass over a single NaN, so a side is NaN only if both ends are.
  return {std::fmin(e.from.X, e.to.X), std::fmin(e.from.Y, e.to.Y), std::fmax(e.from.X, e.to.X),
          std::fmax(e.from.Y, e.to.Y)};
}

// ---- intersection outputs -----------------------------------------------------------------

// The value routines write into these, sized for the largest of them, and the answers are
// copied out only once the count is known to fit the routine's own room.
struct Scratch {
  WKSPoint points[c_SegmentPairRoom];
  double ratiosA[c_SegmentPairRoom];
  double ratiosB[c_SegmentPairRoom];
};

// Turns the packed result of a value routine into the caller's outputs, skipping null ones. The
// room is that of the routine that ran, which may be less than the scratch holds.
HRESULT Deliver(IntersectResult r, int room, const Scratch& s, const PairIntersection& out) {
  const ULONG n = IntersectCount(r);
  // Tested before the first write, so a result that does not fit leaves the caller's outputs as
  // they were.
  if (n > static_cast<ULONG>(room)) return c_PairRoomExceeded;
  if (out.count) *out.count = static_cast<short>(n);
  if (out.points) std::copy_n(s.points, n, out.points);
  if (out.ratiosA) std::copy_n(s.ratiosA, n, out.ratiosA);
  if (out.ratiosB) std::copy_n(s.ratiosB, n, out.ratiosB);
  // The flag bits lie from bit 5 upwards in the packed result and are moved down to start at bit
  // 0: a masked value of 0x40 is written as 2.
  if (out.flags) *out.flags = static_cast<LONG>((r & c_IntersectFlagMask) >> 5);
  if (out.overlap) *out.overlap = (r & c_IntersectOverlap) != 0;
  // Only the number of points decides the code; flags and overlap have been written in either
  // case.
  return n == 0 ? S_FALSE : S_OK;
}

// An empty operand meets nothing: the value routines are not asked, as some take NaN ends for
// coordinates and the curve routines expect a curve that is not empty.
bool Empty(const Ends& e) {
  // One NaN coordinate is enough to make a line empty.
  return std::isnan(e.from.X) || std::isnan(e.from.Y) || std::isnan(e.to.X) || std::isnan(e.to.Y);
}
template <class V>
bool Empty(const V& value) {
  return value.IsEmpty();
}
// A zero result in a room of zero passes the check, so count, flags and overlap are cleared,
// points and ratios stay unwritten and the answer is S_FALSE.
HRESULT Nothing(const PairIntersection& out) { return Deliver(0, 0, Scratch{}, out); }

// Extension along the curve itself: a Bezier curve stops at its ends.
bool CannotExtend(ULONG bezierCode) { return (bezierCode & kovaExtendEmbedded) != 0; }

// A circular arc as an elliptic arc of ratio 1 and rotation 0, on its exact ends where they fit.
EllipticArcImpl AsElliptic(const ArcImpl& source) {
  ArcImpl arc = source;
  EllipticArcImpl e;
  if (arc.IsEmpty()) return e;
  if (arc.IsLine()) {
    e.Construct2Points(arc.m_from, arc.m_to, false);
    return e;
  }
  if (arc.IsPoint()) {
    e.ConstructPointEllipse(arc.m_center, arc.IsCCW());
    return e;
  }
  // Radius and angles are brought up to date on the copy before the sweep below reads them.
  arc.UpdateRadius();
  arc.UpdateAngles();
  EllipticArcImpl swept;
  if (!swept.PutCoordsByAngle(true, arc.m_center, arc.m_fromAngle, arc.m_centralAngle, 0, arc.m_radius, 1, true))
    return e;
  // Ends recomputed from angles can differ from the stored ones by rounding, so a second build
  // uses the stored ends. It works on its own copy, which leaves the swept arc intact as the
  // answer if that build does not succeed.
  EllipticArcImpl exact = swept;
  const bool fits = exact.PutCoords(false, arc.m_center, arc.m_from, arc.m_to, 0, 1, arc.IsCCW() ? 1 : 0, false) ==
                    EllipticArcImpl::c_Built;
  return fits ? exact : swept;
}

}  // namespace

WKSEnvelope g_SegmentValueEnvelope(SegmentRef segment) { return EnvelopeOf(segment); }

// ---- what the kernels read of any segment ---------------------------------------------------

double g_SegmentYAtX(SegmentRef s, const WKSPoint& point) {
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl arc = s.AsArc();
      return arc.GetYAtX(point);
    }
    case SegKind::Bezier: return s.AsBezier().GetYAtX(point);
    case SegKind::Elliptic: return s.AsElliptic().GetYAtX(point);
    case SegKind::Line: break;
  }
  return Vector2D::get_YAtX(s.AsLine().from, s.AsLine().to, point);
}

double g_SegmentNearestRatio(SegmentRef s, const WKSPoint& point, WKSPoint* nearest) {
  // Starts as NaN, so a query that writes nothing is seen by the caller as having no answer.
  double along = c_NaN;
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl arc = s.AsArc();
      arc.QueryPointAndDistance(0, point, true, nearest, nullptr, &along, nullptr);
      return along;
    }
    case SegKind::Bezier:
      s.AsBezier().QueryPointAndDistance(0, point, true, nearest, nullptr, &along, nullptr);
      return along;
    case SegKind::Elliptic:
      s.AsElliptic().QueryPointAndDistance(false, 0, &point, true, nearest, nullptr, &along, nullptr);
      return along;
    case SegKind::Line: break;
  }
  Vector2D::QueryPointAndDistance(0, point, s.AsLine().from, s.AsLine().to, true, nearest, nullptr, &along, nullptr);
  return along;
}

void g_SegmentTangent(SegmentRef s, double ratio, double length, WKSPoint& from, WKSPoint& to) {
  from = to = {c_NaN, c_NaN};
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl arc = s.AsArc();
      arc.QueryTangent(0, ratio, true, length, &from, &to);
      return;
    }
    case SegKind::Bezier: s.AsBezier().QueryTangent(0, ratio, true, length, &from, &to); return;
    case SegKind::Elliptic: {
      WKSPoint direction{c_NaN, c_NaN};
      s.AsElliptic().QueryTangent(false, 0, ratio, true, from, direction);
      // The elliptic routine yields a point and a direction instead of two ends, so the second end
      // is built here: point (2, 3), direction (0, 1) and length 1 give (2, 4).
      to = Add(from, Mul(length, direction));
      return;
    }
    case SegKind::Line: break;
  }
  Vector2D::QueryTangent(s.AsLine().from, s.AsLine().to, 0, ratio, true, length, &from, &to);
}

double g_SegmentCurvature(SegmentRef s, double ratio) {
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl arc = s.AsArc();
      // The ratio is not needed: a circle bends equally everywhere.
      return arc.Curvature();
    }
    case SegKind::Bezier: return s.AsBezier().QueryCurvature(ratio, true);
    case SegKind::Elliptic: {
      WKSPoint p, normal;
      return s.AsElliptic().QueryCurvature(ratio, true, p, normal);
    }
    case SegKind::Line: break;
  }
  // A line does not bend, whatever the ratio.
  return 0;
}

// The longer side of the box around both segments, as a measure for tolerance scopes. Boxes of X 0
// to 10, Y 0 to 4 and X 8 to 25, Y 1 to 3 join to 25 by 4, giving 25. A side that is NaN in one
// box is taken from the other.
double g_PairMagnitude(SegmentRef a, SegmentRef b) {
  const WKSEnvelope ea = EnvelopeOf(a), eb = EnvelopeOf(b);
  const double width = std::fmax(ea.XMax, eb.XMax) - std::fmin(ea.XMin, eb.XMin);
  const double height = std::fmax(ea.YMax, eb.YMax) - std::fmin(ea.YMin, eb.YMin);
  return std::fmax(width, height);
}

// ---- order across a sweep -------------------------------------------------------------------

namespace {

// Restates an order for swapped operands: above and below change places, every other answer is
// kept.
SegmentOrderEnum Turned(SegmentOrderEnum r) {
  return r == SegmentAbove ? SegmentBelow : r == SegmentBelow ? SegmentAbove : r;
}

SegmentOrderEnum AsOrder(int r) { return static_cast<SegmentOrderEnum>(r); }

}  // namespace

// Settles the pair from the start of first alone, by comparing it with the end of second and then
// with the height of second at that X. The test is not symmetric, so the operands must be passed
// in the caller's order. On false, order is unwritten and the shapes have to be compared.
bool g_OrderDisjointSegSeg(SegmentRef first, SegmentRef second, SegmentOrderEnum& order) {
  const double tol = Tol();
  const WKSPoint f = EndsOf(first).from;
  const WKSPoint t = EndsOf(second).to;
  // The L1 norm adds both offsets: with 0.6 of the tolerance in X and 0.6 in Y the sum is 1.2, and
  // the points count as apart.
  if (Norm(Sub(t, f), MetricL1) <= tol) {
    order = SegmentStartsAtEnd;
    return true;
  }
  const double y = g_SegmentYAtX(second, f);
  // Without a usable height nothing can be said here, and the decision passes to the caller's own
  // comparison.
  if (!std::isfinite(y)) return false;
  // With a tolerance of 0.001, a first that starts at (5, 2) under a second of height 3 at X = 5
  // is below. Heights within the tolerance of each other fall through both tests and give false.
  if (y > f.Y + tol) {
    order = SegmentBelow;
    return true;
  }
  if (f.Y - tol > y) {
    order = SegmentAbove;
    return true;
  }
  return false;
}

SegmentOrderEnum g_OrderYMonotonicLiLi(const Ends& first, const Ends& second) {
  return Vector2D::CompareYMonotonicSegments(first.from, first.to, second.from, second.to, nullptr);
}

SegmentOrderEnum g_OrderYMonotonicArcLi(SegmentRef first, SegmentRef second) {
  SegmentOrderEnum order = SegmentUndecided;
  if (g_OrderDisjointSegSeg(first, second, order)) return order;
  // The arc's comparison takes the arc as its subject, so the operands are sorted by kind, but
  // only after the asymmetric test above has seen them in their given order. The answer is turned
  // back at the end if the line came first.
  const bool arcFirst = first.kind == SegKind::Arc;
  ArcImpl arc = (arcFirst ? first : second).AsArc();
  const Ends& line = (arcFirst ? second : first).AsLine();
  bool undecided = false;
  const SegmentOrderEnum r = arc.CompareYMonotonicSegments(line.from, line.to, &undecided);
  // The flag outranks the returned order, which is not used once it is set.
  if (undecided) return SegmentUndecided;
  return arcFirst ? r : Turned(r);
}

SegmentOrderEnum g_OrderYMonotonicBezLi(SegmentRef first, SegmentRef second) {
  SegmentOrderEnum order = SegmentUndecided;
  if (g_OrderDisjointSegSeg(first, second, order)) return order;
  const bool curveFirst = first.kind == SegKind::Bezier;
  const BezierCurveImpl& curve = (curveFirst ? first : second).AsBezier();
  const Ends& line = (curveFirst ? second : first).AsLine();
  // No undecided flag is asked for, so the curve's return value alone is the answer, turned if the
  // line came first.
  const SegmentOrderEnum r = AsOrder(curve.CompareYMonotonicSegments(line.from, line.to, nullptr));
  return curveFirst ? r : Turned(r);
}

SegmentOrderEnum g_OrderYMonotonicArcArc(const ArcImpl& first, const ArcImpl& second) {
  SegmentOrderEnum order = SegmentUndecided;
  if (g_OrderDisjointSegSeg({SegKind::Arc, &first}, {SegKind::Arc, &second}, order)) return order;
  ArcImpl a = first, b = second;
  return a.CompareYMonotonicSegments(b, nullptr);
}

SegmentOrderEnum g_OrderYMonotonicBezBez(const BezierCurveImpl& first, const BezierCurveImpl& second) {
  SegmentOrderEnum order = SegmentUndecided;
  if (g_OrderDisjointSegSeg({SegKind::Bezier, &first}, {SegKind::Bezier, &second}, order)) return order;
  return AsOrder(first.CompareYMonotonicSegments(second, nullptr));
}

// The order for pairs without a kernel of their own. It goes from start direction to bending to
// the height at the nearer end, and each step runs only if the one before found no clear
// difference. A NaN makes a comparison false and so moves on to the next step; if none decides,
// the pair is undecided.
SegmentOrderEnum g_OrderYMonotonicSegSeg(SegmentRef first, SegmentRef second) {
  SegmentOrderEnum order = SegmentUndecided;
  if (g_OrderDisjointSegSeg(first, second, order)) return order;
  const double tol = Tol();
  // Tangents of unit length, the first's moved to start where the second's does.
  const Ends a = EndsOf(first), b = EndsOf(second);
  // First may start somewhere along second, so the tangent of second is taken at the point nearest
  // to that start, not at its own beginning.
  const double t = g_SegmentNearestRatio(second, a.from);
  WKSPoint a0, a1, b0, b1;
  g_SegmentTangent(first, 0, 1.0, a0, a1);
  g_SegmentTangent(second, t, 1.0, b0, b1);
  a1 = Add(b0, Sub(a1, a0));
  // Both tangents now leave one point, so the gap between their tips measures the difference in
  // direction. For (1, 0) against (0.8, 0.6) it is 0.8, and the lower tip puts first below.
  // Between pieces running towards greater X, the higher tip belongs to the steeper one.
  if (Norm(Sub(a1, b1), MetricL1) > 10 * tol) return a1.Y >= b1.Y ? SegmentAbove : SegmentBelow;
  // One start direction: the piece that bends more to the left lies above.
  const double ka = g_SegmentCurvature(first, 0), kb = g_SegmentCurvature(second, 0);
  // The bound grows with the squared curvatures because a change of tol in a radius r alters 1/r
  // by about tol/r². Curvatures 0.1 and 0.08 differ by 0.02 against a bound of 0.0164 times the
  // tolerance. Two straight pieces give 0 > 0, which is false, and go on.
  if (std::fabs(ka - kb) > tol * (ka * ka + kb * kb)) return ka > kb ? SegmentAbove : SegmentBelow;
  // The Y of both at the end of the piece that ends first.
  const WKSPoint p = b.to.X > a.to.X ? a.to : b.to;
  const double ya = g_SegmentYAtX(first, p), yb = g_SegmentYAtX(second, p);
  if (std::fabs(ya - yb) > tol) return ya > yb ? SegmentAbove : SegmentBelow;
  return SegmentUndecided;
}

namespace {

constexpr OrderKernel c_General = g_OrderYMonotonicSegSeg;

// Every pair of the four kinds has a kernel: those without one of their own take the general one.
constexpr std::array<OrderKernel, c_PairKeyCount> MakeOrderTable() {
  std::array<OrderKernel, c_PairKeyCount> t{};
  // Each slot of the four kinds is filled with the general kernel first, and the assignments below
  // replace some of them; run the other way round, the loop would wipe them out.
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) t[PairKey(SegKind(a), SegKind(b)) - c_FirstPairKey] = c_General;
  const auto at = [&](SegKind a, SegKind b) -> OrderKernel& { return t[PairKey(a, b) - c_FirstPairKey]; };
  at(SegKind::Line, SegKind::Line) = [](SegmentRef a, SegmentRef b) {
    return g_OrderYMonotonicLiLi(a.AsLine(), b.AsLine());
  };
  // One function serves both orders, since it finds out for itself which operand is the curve and
  // turns its answer. This table therefore needs no mirrored mark.
  at(SegKind::Line, SegKind::Arc) = at(SegKind::Arc, SegKind::Line) = g_OrderYMonotonicArcLi;
  at(SegKind::Line, SegKind::Bezier) = at(SegKind::Bezier, SegKind::Line) = g_OrderYMonotonicBezLi;
  at(SegKind::Arc, SegKind::Arc) = [](SegmentRef a, SegmentRef b) {
    return g_OrderYMonotonicArcArc(a.AsArc(), b.AsArc());
  };
  at(SegKind::Bezier, SegKind::Bezier) = [](SegmentRef a, SegmentRef b) {
    return g_OrderYMonotonicBezBez(a.AsBezier(), b.AsBezier());
  };
  return t;
}

constexpr std::array<OrderKernel, c_PairKeyCount> c_OrderTable = MakeOrderTable();

}  // namespace

OrderKernel g_OrderKernel(int key) {
  const int i = key - c_FirstPairKey;
  // Null for a key outside the table, which a caller with keys from reported types has to test.
  return i >= 0 && i < c_PairKeyCount ? c_OrderTable[static_cast<size_t>(i)] : nullptr;
}

SegmentOrderEnum g_OrderSegmentsYMonotonic(SegmentRef first, SegmentRef second) {
  // Called without a null test: a pair of the four kinds gives a key that the table was filled
  // for.
  return g_OrderKernel(PairKey(first.kind, second.kind))(first, second);
}

// ---- intersection ---------------------------------------------------------------------------

HRESULT g_IntersectLiLi(const Ends& a, ULONG extA, const Ends& b, ULONG extB, const PairIntersection& out) {
  if (Empty(a) || Empty(b)) return Nothing(out);
  Scratch s;
  const IntersectResult r =
      Vector2D::Intersection(a.from, a.to, extA, b.from, b.to, extB, s.points, s.ratiosA, s.ratiosB);
  return Deliver(r, 1, s, out);
}

HRESULT g_IntersectLiArc(const Ends& a, ULONG extA, const ArcImpl& b, ULONG extB, const PairIntersection& out) {
  if (Empty(a) || Empty(b)) return Nothing(out);
  Scratch s;
  ArcImpl arc = b;
  // The arc is the subject of this routine, so its extension and its ratios come first: ratiosB is
  // passed before ratiosA. Passing them in the kernel's own order would hand each segment the
  // other's fractions. The Bezier and elliptic kernels with a line do the same.
  const IntersectResult r = arc.Intersection(extB, a.from, a.to, extA, s.points, s.ratiosB, s.ratiosA);
  return Deliver(r, ArcImpl::c_LineIntersectionRoom, s, out);
}

HRESULT g_IntersectLiBez(const Ends& a, ULONG extA, const BezierCurveImpl& b, ULONG extB,
                         const PairIntersection& out) {
  // Comes before the emptiness test, so a forbidden extension is reported even if an operand is
  // empty.
  if (CannotExtend(extB)) return VX_E_CURVE_NOT_EXTENSIBLE;
  if (Empty(a) || Empty(b)) return Nothing(out);
  Scratch s;
  const IntersectResult r = b.Intersection(extB, a.from, a.to, extA, s.points, s.ratiosB, s.ratiosA, false);
  return Deliver(r, BezierCurveImpl::c_LineIntersectionRoom, s, out);
}

HRESULT g_IntersectLiElarc(const Ends& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                           const PairIntersection& out) {
  if (Empty(a) || Empty(b)) return Nothing(out);
  // Opened after the emptiness test, so the extent is not taken from an empty operand, and kept
  // open until the results are delivered.
  KernelToleranceScope scope(g_PairMagnitude({SegKind::Line, &a}, {SegKind::Elliptic, &b}));
  Scratch s;
  const IntersectResult r = b.Intersection(false, false, extB, &a.from, &a.to, extA, s.points, s.ratiosB, s.ratiosA);
  return Deliver(r, EllipticArcImpl::c_LineIntersectionRoom, s, out);
}

HRESULT g_IntersectArcArc(const ArcImpl& a, ULONG extA, const ArcImpl& b, ULONG extB, const PairIntersection& out) {
  if (Empty(a) || Empty(b)) return Nothing(out);
  Scratch s;
  ArcImpl first = a, second = b;
  const IntersectResult r = first.Intersection(extA, second, extB, s.points, s.ratiosA, s.ratiosB);
  return Deliver(r, ArcImpl::c_ArcIntersectionRoom, s, out);
}

HRESULT g_IntersectArcBez(const ArcImpl& a, ULONG extA, const BezierCurveImpl& b, ULONG extB,
                          const PairIntersection& out) {
  if (CannotExtend(extB)) return VX_E_CURVE_NOT_EXTENSIBLE;
  if (Empty(a) || Empty(b)) return Nothing(out);
  Scratch s;
  // Here the Bezier curve is the subject, hence the reversed ratio arrays.
  const IntersectResult r = b.Intersection(extB, a, extA, s.points, s.ratiosB, s.ratiosA, false);
  return Deliver(r, BezierCurveImpl::c_CurveIntersectionRoom, s, out);
}

HRESULT g_IntersectArcElarc(const ArcImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                            const PairIntersection& out) {
  if (Empty(a) || Empty(b)) return Nothing(out);
  KernelToleranceScope scope(g_PairMagnitude({SegKind::Arc, &a}, {SegKind::Elliptic, &b}));
  // Calls the inner routine because the scope is already open, measured on the circular arc
  // itself. With axis ratio 1, fractions along the converted arc hold for the circular arc too.
  return g_IntersectElarcElarcImpl(AsElliptic(a), extA, b, extB, out);
}

HRESULT g_IntersectBezBez(const BezierCurveImpl& a, ULONG extA, const BezierCurveImpl& b, ULONG extB,
                          const PairIntersection& out) {
  if (CannotExtend(extA) || CannotExtend(extB)) return VX_E_CURVE_NOT_EXTENSIBLE;
  if (Empty(a) || Empty(b)) return Nothing(out);
  Scratch s;
  const IntersectResult r = a.Intersection(extA, b, extB, s.points, s.ratiosA, s.ratiosB, false);
  return Deliver(r, BezierCurveImpl::c_CurveIntersectionRoom, s, out);
}

HRESULT g_IntersectBezElarc(const BezierCurveImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                            const PairIntersection& out) {
  if (CannotExtend(extA)) return VX_E_CURVE_NOT_EXTENSIBLE;
  if (Empty(a) || Empty(b)) return Nothing(out);
  KernelToleranceScope scope(g_PairMagnitude({SegKind::Bezier, &a}, {SegKind::Elliptic, &b}));
  Scratch s;
  // The Bezier curve is both subject and first operand, so the arrays keep their order.
  const IntersectResult r = a.Intersection(extA, b, extB, s.points, s.ratiosA, s.ratiosB, false);
  return Deliver(r, BezierCurveImpl::c_CurveIntersectionRoom, s, out);
}

HRESULT g_IntersectElarcElarc(const EllipticArcImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                              const PairIntersection& out) {
  if (Empty(a) || Empty(b)) return Nothing(out);
  KernelToleranceScope scope(g_PairMagnitude({SegKind::Elliptic, &a}, {SegKind::Elliptic, &b}));
  return g_IntersectElarcElarcImpl(a, extA, b, extB, out);
}

// The elliptic work without a scope of its own: the caller must have opened one.
HRESULT g_IntersectElarcElarcImpl(const EllipticArcImpl& a, ULONG extA, const EllipticArcImpl& b, ULONG extB,
                                  const PairIntersection& out) {
  const EllipticArcImpl* first = &a;
  const EllipticArcImpl* second = &b;
  PairIntersection o = out;
  // Puts the pair into one fixed order, so that it is computed alike whichever way it was passed.
  // Extensions and output pointers move along: if a is the greater, first is b and the scratch
  // ratiosA end up in the caller's ratiosB.
  if (a > b) {
    std::swap(first, second);
    std::swap(extA, extB);
    std::swap(o.ratiosA, o.ratiosB);
  }
  Scratch s;
  IntersectResult r = 0;
  // Checked again because the conversion of a circular arc can come out empty.
  if (!first->IsEmpty() && !second->IsEmpty())
    r = first->Intersection(false, extA, second, extB, s.points, s.ratiosA, s.ratiosB);
  // The routine reports parametric angles: each becomes the fraction along its own arc.
  const ULONG n = std::min<ULONG>(IntersectCount(r), c_SegmentPairRoom);
  for (ULONG i = 0; i < n; ++i) {
    s.ratiosA[i] = first->GetTAtV(s.ratiosA[i]);
    s.ratiosB[i] = second->GetTAtV(s.ratiosB[i]);
  }
  // Delivers through o, whose ratio pointers follow the swap, and not through out.
  return Deliver(r, EllipticArcImpl::c_ArcIntersectionRoom, s, o);
}

namespace {

// A typed pair kernel as a table entry: each operand's value read as the type the kernel takes.
template <auto Kernel>
struct Typed;
// The operand types are deduced from the kernel's signature, which gives all kernels one common
// entry form.
template <class A, class B, HRESULT (*Kernel)(const A&, ULONG, const B&, ULONG, const PairIntersection&)>
struct Typed<Kernel> {
  static HRESULT Call(SegmentRef a, ULONG extA, SegmentRef b, ULONG extB, const PairIntersection& out) {
    // The cast relies on the table position: a kernel entered under kinds other than those of its
    // parameters would read a value as the wrong type.
    return Kernel(*static_cast<const A*>(a.value), extA, *static_cast<const B*>(b.value), extB, out);
  }
};

// The canonical order is line, circular arc, Bezier curve, elliptic arc: each kernel once, the
// other order of its pair mirrored.
constexpr std::array<PairEntry, c_PairKeyCount> MakeIntersectionTable() {
  std::array<PairEntry, c_PairKeyCount> t{};
  const auto put = [&](SegKind a, SegKind b, PairKernel k) {
    t[PairKey(a, b) - c_FirstPairKey] = {k, false};
    // Skipped for two of one kind, where both keys are the same slot and the mirrored entry would
    // overwrite the direct one.
    if (a != b) t[PairKey(b, a) - c_FirstPairKey] = {k, true};
  };
  using K = SegKind;
  put(K::Line, K::Line, Typed<g_IntersectLiLi>::Call);
  put(K::Line, K::Arc, Typed<g_IntersectLiArc>::Call);
  put(K::Line, K::Bezier, Typed<g_IntersectLiBez>::Call);
  put(K::Line, K::Elliptic, Typed<g_IntersectLiElarc>::Call);
  put(K::Arc, K::Arc, Typed<g_IntersectArcArc>::Call);
  put(K::Arc, K::Bezier, Typed<g_IntersectArcBez>::Call);
  put(K::Arc, K::Elliptic, Typed<g_IntersectArcElarc>::Call);
  put(K::Bezier, K::Bezier, Typed<g_IntersectBezBez>::Call);
  put(K::Bezier, K::Elliptic, Typed<g_IntersectBezElarc>::Call);
  put(K::Elliptic, K::Elliptic, Typed<g_IntersectElarcElarc>::Call);
  return t;
}

constexpr std::array<PairEntry, c_PairKeyCount> c_IntersectionTable = MakeIntersectionTable();

}  // namespace

PairEntry g_IntersectionEntry(int key) {
  const int i = key - c_FirstPairKey;
  return i >= 0 && i < c_PairKeyCount ? c_IntersectionTable[static_cast<size_t>(i)] : PairEntry{nullptr, false};
}

HRESULT g_IntersectByEntry(const PairEntry& entry, SegmentRef a, ULONG extA, SegmentRef b, ULONG extB,
                           const PairIntersection& out) {
  if (!entry.mirrored) return entry.kernel(a, extA, b, extB, out);
  PairIntersection mirrored = out;
  // Only the copy's ratio pointers change places; points, count, flags and overlap belong to the
  // pair as a whole. For an arc against a line the kernel runs with the line first, and the line's
  // fractions reach the caller's ratiosB.
  std::swap(mirrored.ratiosA, mirrored.ratiosB);
  return entry.kernel(b, extB, a, extA, mirrored);
}

HRESULT g_IntersectSegmentPair(SegmentRef a, ULONG extA, SegmentRef b, ULONG extB, const PairIntersection& out) {
  // Needs no null test: the ten entries, six of them mirrored, cover all sixteen ordered pairs of
  // kinds.
  return g_IntersectByEntry(g_IntersectionEntry(PairKey(a.kind, b.kind)), a, extA, b, extB, out);
}

}  // namespace KOVA
