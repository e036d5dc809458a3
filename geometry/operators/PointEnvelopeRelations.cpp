// Relations in which each operand is a point, an envelope or a single segment.
#include <cmath>
#include <optional>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/Vector3D.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// The XY tolerance in force; 0 when none is, so that only coincidence meets.
double XYTolerance() { return Vector2D::ToleranceOrZero(); }

// The Z tolerance a 3D test grows by: the thread's, 0 when it is none.
double ZTolerance() {
  const double t = GetGlobals()->zTolerance;
  // A negative or NaN tolerance fails this comparison and becomes 0, so DisjointEnvEnv neither
  // shrinks its boxes in Z nor grows them by NaN.
  return t >= 0 ? t : 0;
}

}  // namespace

// With no XY tolerance set the reach is 0, in 3D too, whatever the Z tolerance holds. Otherwise,
// in 3D, an XY tolerance of 0.5 with a Z tolerance of 0.2 gives 0.5, and 0.1 with 0.2 gives 0.2.
double g_PointMeetingReach(bool is3D) {
  const ThreadGlobals* g = GetGlobals();
  if (!g->xyToleranceSet) return 0;
  // The larger of the two; the Z tolerance when they are equal or cannot be compared.
  const double t = is3D ? (g->xyTolerance > g->zTolerance ? g->xyTolerance : g->zTolerance) : g->xyTolerance;
  // Ordered comparisons with NaN are false, so NaN is turned into infinity, which exceeds any
  // finite distance. In 3D a NaN Z tolerance arrives here, while a NaN XY tolerance has already
  // given way to the Z one.
  return std::isnan(t) ? NumericConstants::TheInfinity : t;
}

// Asks the pair intersection only for its count and its overlap flag, both of which start as
// "nothing found". The answer is written on success only; after E_FAIL the caller's bool is as it
// was.
HRESULT g_DisjointSegSegValue(SegmentRef a, SegmentRef b, bool* disjoint) {
  short count = 0;
  bool overlap = false;
  PairIntersection out;
  out.count = &count;
  out.overlap = &overlap;
  const HRESULT hr = g_IntersectSegmentPair(a, 0, b, 0, out);
  // The exceeded-room code is tested beside FAILED and also becomes E_FAIL, so no answer is drawn
  // from such a run.
  if (FAILED(hr) || hr == c_PairRoomExceeded) return E_FAIL;
  *disjoint = count == 0 && !overlap;
  return S_OK;
}

// The boxes touch when they meet but their open interiors do not. The comparisons are strict: X
// ranges 0 to 2 and 2 to 3 fail 2 < 2, so boxes that share only that edge touch.
bool g_TouchesEnvEnvValue(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (!WKS::Intersects(a, b)) return false;
  const bool interiors = a.XMin < b.XMax && b.XMin < a.XMax && a.YMin < b.YMax && b.YMin < a.YMax;
  return !interiors;
}

// Uses the same strict interior test as g_TouchesEnvEnvValue, then rules out containment either
// way. Squares from 0 to 2 and from 1 to 3 on both axes overlap; a box inside the other does not.
bool g_OverlapsEnvEnvValue(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (!WKS::Intersects(a, b)) return false;
  const bool interiors = a.XMin < b.XMax && b.XMin < a.XMax && a.YMin < b.YMax && b.YMin < a.YMax;
  return interiors && !WKS::Contains(a, b) && !WKS::Contains(b, a);
}

namespace PairKernels {

HRESULT DisjointPtPt(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer) {
  // The scope lives until the return, so the points are both read and compared under it.
  ToleranceScope scope(a, b, is3D ? kovaAttrZ : 0, answer.first, answer.second);
  answer.holds =
      g_DisjointPtPtValue(g_ReadPairPoint(a, is3D, answer.first), g_ReadPairPoint(b, is3D, answer.second), is3D);
  return S_OK;
}

// Containment between points is the negation of DisjointPtPt, asked with is3D false so that a
// difference in Z does not separate them.
HRESULT ContainsPtPt(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  HRESULT hr = DisjointPtPt(a, b, false, answer);
  answer.holds = !answer.holds;
  return hr;
}

HRESULT DisjointPtEnv(IGeometry* point, IGeometry* envelope, bool is3D, PairAnswer& answer) {
  answer.holds = g_DisjointPtEnv(point, envelope, is3D);
  return S_OK;
}

HRESULT ContainsEnvPt(IGeometry* envelope, IGeometry* point, bool, PairAnswer& answer) {
  answer.holds = g_ContainsEnvPt(envelope, point);
  return S_OK;
}

HRESULT TouchesEnvPt(IGeometry* envelope, IGeometry* point, bool, PairAnswer& answer) {
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  const WKSPoint p = XYOf(g_ReadPairPoint(point, false));
  const double t = XYTolerance();
  // The boundary is a band between two boxes. For X and Y from 0 to 10 and a tolerance of 0.5, the
  // point (10.3, 5) lies in the grown box but outside the shrunk one and touches; (5, 5) lies in
  // both and does not.
  WKSEnvelope grown = e, shrunk = e;
  WKS::Expand(grown, t, t);
  WKS::Expand(shrunk, -t, -t);  // empty when narrower than two tolerances
  answer.holds = WKS::ContainsPoint(grown, p) && !WKS::ContainsPoint(shrunk, p);
  return S_OK;
}

// Only a line in 3D uses the Z values. A line in 2D and all other kinds of segment go through
// g_DisjointPtSegValue, the line under a scope made from the operands.
HRESULT DisjointPtSeg(IGeometry* point, IGeometry* segment, bool is3D, PairAnswer& answer) {
  PairSegment s;
  HRESULT hr = g_ReadPairSegment(segment, is3D, s);
  if (FAILED(hr)) return hr;
  if (s.value.ref.kind != SegKind::Line) {
    // Curves relate in the plane, under the caller's tolerance.
    answer.holds = g_DisjointPtSegValue(XYOf(g_ReadPairPoint(point, false)), s.value.ref);
    return S_OK;
  }
  ToleranceScope scope(point, segment, false, is3D ? kovaAttrZ : 0, false);
  const WKSPointZ p = g_ReadPairPoint(point, is3D);
  if (!is3D) {
    answer.holds = g_DisjointPtSegValue(XYOf(p), s.value.ref);
    return S_OK;
  }
  const Ends& e = s.value.ref.AsLine();
  LONG location = 0;
  // The returned distance is dropped; the call is made for the location bits, where RelationOnLine
  // says that the point meets the segment.
  Vector3DKernel::Distance(p, {e.from.X, e.from.Y, s.fromZ}, {e.to.X, e.to.Y, s.toZ}, 0, MetricL1, &location);
  answer.holds = (location & RelationOnLine) == 0;
  return S_OK;
}

HRESULT DisjointEnvEnv(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer) {
  ToleranceScope scope(a, b, is3D ? kovaAttrZ : 0, answer.first, answer.second);
  // Read after the scope is set up, since this is the tolerance then in force.
  const double t = XYTolerance();
  if (is3D) {
    WKSEnvelopeZ x = g_ReadPairEnvelope(a, true), y = g_ReadPairEnvelope(b, true);
    const double z = ZTolerance();
    // Both boxes grow, so a gap of up to two tolerances is bridged. With 0.5, edges at 1 and 1.8
    // move to 1.5 and 1.3 and meet; edges at 1 and 2.5 move to 1.5 and 2 and stay apart.
    WKS::Expand(x, t, t, z);
    WKS::Expand(y, t, t, z);
    answer.holds = !WKS::Intersects(x, y);
  } else {
    WKSEnvelope p = g_ReadPairEnvelopeXY(a, answer.first), q = g_ReadPairEnvelopeXY(b, answer.second);
    WKS::Expand(p, t, t);
    WKS::Expand(q, t, t);
    answer.holds = WKS::Disjoint(p, q);
  }
  return S_OK;
}

// The envelopes are compared as read, without the growth that DisjointEnvEnv gives them.
HRESULT TouchesEnvEnv(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  answer.holds = g_TouchesEnvEnvValue(g_ReadPairEnvelopeXY(a, answer.first), g_ReadPairEnvelopeXY(b, answer.second));
  return S_OK;
}

HRESULT OverlapsEnvEnv(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  answer.holds = g_OverlapsEnvEnvValue(g_ReadPairEnvelopeXY(a, answer.first), g_ReadPairEnvelopeXY(b, answer.second));
  return S_OK;
}

HRESULT ContainsEnvEnv(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  answer.holds = WKS::Contains(g_ReadPairEnvelopeXY(a, answer.first), g_ReadPairEnvelopeXY(b, answer.second));
  return S_OK;
}

// Compares the envelope with the polycurve's bounding box alone, which is enough because the
// envelope is itself an axis-parallel box.
HRESULT ContainsEnvPb(IGeometry* envelope, IGeometry* polycurve, bool, PairAnswer& answer) {
  WKSEnvelope box = WKS::EmptyEnvelope();
  ComPtr<IGeometry3> face;
  // A failed query may have written part of the box, so it is emptied again. The kernel still
  // returns S_OK, with the answer that WKS::Contains gives for an empty box.
  if (SUCCEEDED(face.QueryFrom(polycurve)) && FAILED(face->QueryWKSEnvelope(&box))) box = WKS::EmptyEnvelope();
  answer.holds = WKS::Contains(XYOf(g_ReadPairEnvelope(envelope, false)), box);
  return S_OK;
}

HRESULT DisjointEnvSeg(IGeometry* envelope, IGeometry* segment, bool, PairAnswer& answer) {
  PairSegment s;
  HRESULT hr = g_ReadPairSegment(segment, false, s);
  if (FAILED(hr)) return hr;
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  // The scope only where the kernel's arithmetic needs the tolerance of the operands.
  std::optional<ToleranceScope> scope;
  if (s.value.ref.kind == SegKind::Line) scope.emplace(envelope, segment, false, 0, false);
  // The optional keeps the scope alive up to this call; a scope declared inside the branch above
  // would have ended with it.
  answer.holds = g_DisjointEnvSegValue(e, s.value.ref);
  return S_OK;
}

HRESULT DisjointSegSeg(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  PairSegment x, y;
  HRESULT hr = g_ReadPairSegment(a, false, x);
  if (SUCCEEDED(hr)) hr = g_ReadPairSegment(b, false, y);
  if (FAILED(hr)) return hr;
  // Set up only after both segments have been read, so a failed read returns without changing the
  // tolerance.
  ToleranceScope scope(a, b, false, 0, false);
  return g_DisjointSegSegValue(x.value.ref, y.value.ref, &answer.holds);
}

HRESULT DisjointPtPo(IGeometry* point, IGeometry* polygon, bool, PairAnswer& answer) {
  // When the caller has facts on the polygon, their box is handed on together with the point's
  // coordinates; without them the overload that takes only the geometries is used.
  const PairFacts* area = g_FactsOf(answer.second, polygon);
  answer.holds = area ? g_DisjointPtPo(point, XYOf(g_ReadPairPoint(point, false, answer.first)), polygon, area->box,
                                       nullptr, nullptr)
                      : g_DisjointPtPo(point, polygon, nullptr, nullptr);
  return S_OK;
}

HRESULT ContainsPoPt(IGeometry* polygon, IGeometry* point, bool, PairAnswer& answer) {
  answer.holds = g_ContainsPoPt(polygon, point);
  return S_OK;
}

HRESULT ContainsRiPt(IGeometry* ring, IGeometry* point, bool, PairAnswer& answer) {
  answer.holds = g_ContainsRiPt(ring, point);
  return S_OK;
}

}  // namespace PairKernels
}  // namespace KOVA
