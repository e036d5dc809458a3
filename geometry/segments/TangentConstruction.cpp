/*
 * Finds where tangents from a given point touch a curve and delivers the points to a COM
 * collection. g_ConstructTangent checks its arguments, reads the segment into a plain kernel
 * value, empties the collection and only then computes. g_TangentPoints dispatches on the kind of
 * curve: arcs answer with a bit mask, while each Bezier point is refined by Polished before it is
 * kept. Points gather in a local vector and reach the collection in one call.
 */
#include "geometry/segments/TangentConstruction.h"

#include <cmath>

#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/SegmentPairDispatch.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// The tangency condition at u: the cross product of the curve's direction with the vector to p.
double Tangency(const BezierCurveImpl& bezier, const WKSPoint& p, double u) {
  const WKSPoint q = bezier.QueryPointAtU(u), d = bezier.Derivative(u);
  return d.X * (p.Y - q.Y) - d.Y * (p.X - q.X);
}

// The kernel's search stops within its own tolerance of the root; Newton steps on the parameter
// take the point onto the tangency condition, each kept only while it improves on the last.
WKSPoint Polished(const BezierCurveImpl& bezier, const WKSPoint& p, double u, const WKSPoint& found) {
  // Written as a negated range test so that a NaN parameter also falls back to the kernel's point.
  if (!(u >= 0 && u <= 1)) return found;
  double g = Tangency(bezier, p, u);
  for (int step = 0; step < 8 && g != 0; ++step) {
    const WKSPoint q = bezier.QueryPointAtU(u), d2 = bezier.SecondDerivative(u);
    // This is the derivative of g: the product rule's other term is the direction crossed with
    // itself, which is zero.
    const double slope = d2.X * (p.Y - q.Y) - d2.Y * (p.X - q.X);
    if (!(slope != 0) || !std::isfinite(slope)) break;
    const double next = u - g / slope;
    if (!(next >= 0 && next <= 1)) break;
    const double h = Tangency(bezier, p, next);
    // A step that fails to shrink the residual, or yields NaN, is dropped, so u still holds the
    // best parameter so far.
    if (!(std::fabs(h) < std::fabs(g))) break;
    u = next;
    g = h;
  }
  const WKSPoint q = bezier.QueryPointAtU(u);
  return std::isfinite(q.X) && std::isfinite(q.Y) ? q : found;
}

}  // namespace

void g_TangentPoints(const SegmentValue& curve, const WKSPoint& p, std::vector<WKSPoint>& out) {
  WKSPoint t[6];
  switch (KindOf(curve)) {
    case SegKind::Line: return;
    case SegKind::Arc: {
      ArcImpl arc = std::get<ArcImpl>(curve);
      const ULONG found = arc.ConstructTangent(p, &t[0], &t[1]);
      // The mask is not a count: each bit stands for its own slot, so a result of 2 means only
      // t[1] is taken.
      if (found & 1) out.push_back(t[0]);
      if (found & 2) out.push_back(t[1]);
      return;
    }
    case SegKind::Elliptic: {
      const ULONG found = std::get<EllipticArcImpl>(curve).ConstructTangent(false, &p, &t[0], &t[1]);
      if (found & 1) out.push_back(t[0]);
      if (found & 2) out.push_back(t[1]);
      return;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& bezier = std::get<BezierCurveImpl>(curve);
      double params[6];
      const LONG n = bezier.ConstructTangent(p, t, params);
      for (LONG i = 0; i < n && i < 6; ++i) out.push_back(Polished(bezier, p, params[i], t[i]));
      return;
    }
  }
}

HRESULT g_ConstructTangent(IGeometryCollection* collection, IGeometry* curve, IPoint* point) {
  if (!collection || !curve || !point) return E_POINTER;
  ComPtr<IMultipoint> multipoint;
  ComPtr<IPointCollection> points;
  if (FAILED(multipoint.QueryFrom(collection)) || FAILED(points.QueryFrom(collection))) return E_INVALIDARG;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = curve->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  ComPtr<ISegment> segment;
  const bool isSegment = type >= kovaGeometryLine && type <= kovaGeometryEllipticArc &&
                         SUCCEEDED(segment.QueryFrom(curve));
  // The curve is read before anything changes: another maker's curve is refused untouched.
  SegmentOperand operand;
  if (isSegment && FAILED(hr = g_ReadSegmentOperand(segment.Get(), type, operand))) return hr;
  if (FAILED(hr = multipoint->SetEmpty())) return hr;
  if (!isSegment) return VX_E_WRONG_TYPE;
  VARIANT_BOOL empty = VARIANT_TRUE;
  // A failed emptiness query counts as not empty, and the work goes on to the calls that follow.
  if (curve->get_IsEmpty(&empty) == S_OK && empty) return S_FALSE;
  if (point->get_IsEmpty(&empty) == S_OK && empty) return S_FALSE;
  WKSPoint p{};
  if (FAILED(hr = point->QueryCoords(&p.X, &p.Y))) return hr;
  // The end points serve as the initial value; each curved kind replaces them below, and a line
  // leaves with the collection empty.
  SegmentValue value = operand.ends;
  switch (operand.ref.kind) {
    case SegKind::Line: return S_OK;
    case SegKind::Arc: value = operand.ref.AsArc(); break;
    case SegKind::Bezier: value = operand.ref.AsBezier(); break;
    case SegKind::Elliptic: value = operand.ref.AsElliptic(); break;
  }
  std::vector<WKSPoint> found;
  {
    // The inner block ends the scope before the collection is called, so AddWKSPoints runs outside
    // it.
    ToleranceScope scope(curve, false, 0, true);
    g_TangentPoints(value, p, found);
  }
  if (found.empty()) return S_OK;
  return points->AddWKSPoints(static_cast<LONG>(found.size()), found.data());
}

}  // namespace KOVA
