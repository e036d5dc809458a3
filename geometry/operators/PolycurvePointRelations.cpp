// Points against polylines and polygons, envelopes against polygons: the polycurve's segments
// are read as values (PolycurveSegments); the polygon tests go to the point-in-polygon kernels.
#include <cmath>
#include <optional>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/Vector3D.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

WKSEnvelope PolycurveBox(IGeometry* polycurve) {
  WKSEnvelope box = WKS::EmptyEnvelope();
  ComPtr<IGeometry3> face;
  if (SUCCEEDED(face.QueryFrom(polycurve)) && FAILED(face->QueryWKSEnvelope(&box))) box = WKS::EmptyEnvelope();
  return box;
}

// The first segment within the tolerance of the point, in part order, decides whether the
// point lies at an end of the polyline: at ratio 0 of a part's first segment or ratio 1 of its
// last. found tells whether any segment was within the tolerance.
HRESULT PolylineEndTest(IGeometry* polyline, IGeometry* point, bool* found, bool* atEnd) {
  ToleranceScope scope(polyline, point, false, 0, false);
  const WKSPoint p = XYOf(g_ReadPairPoint(point, false));
  const double t = Vector2D::ToleranceOrZero();
  *found = *atEnd = false;
  WKSEnvelope near = PolycurveBox(polyline);
  WKS::Expand(near, t, t);
  if (!WKS::ContainsPoint(near, p)) return S_OK;
  bool stopped = false;
  HRESULT hr = PolycurveSegments::Walk(polyline, false, &stopped, [&](const PolycurveSegment& s) {
    if (!(g_DistancePtSegValue(p, s.value) <= t)) return false;
    const double ratio = g_SegmentNearestRatio(s.value, p);
    *atEnd = (s.index == 0 && ratio == 0) || (s.lastInPart && ratio == 1);
    return true;
  });
  *found = stopped;
  return hr;
}

}  // namespace

namespace PairKernels {

HRESULT DisjointPtPl(IGeometry* point, IGeometry* polyline, bool is3D, PairAnswer& answer) {
  // No scope of its own unless none is in force: the tests below keep the caller's.
  std::optional<ToleranceScope> own;
  if (!GetGlobals()->xyToleranceSet) own.emplace(point, polyline, false, is3D ? kovaAttrZ : 0, false);
  const WKSPointZ p = g_ReadPairPoint(point, is3D);
  const double t = Vector2D::ToleranceOrZero();
  WKSEnvelope near = PolycurveBox(polyline);
  WKS::Expand(near, t, t);
  answer.holds = true;
  if (!WKS::ContainsPoint(near, XYOf(p))) return S_OK;
  bool stopped = false;
  HRESULT hr = PolycurveSegments::Walk(polyline, is3D, &stopped, [&](const PolycurveSegment& s) {
    if (is3D && s.value.kind == SegKind::Line) {
      const Ends& e = s.value.AsLine();
      LONG location = 0;
      Vector3DKernel::Distance(p, {e.from.X, e.from.Y, s.fromZ}, {e.to.X, e.to.Y, s.toZ}, 0, MetricL1, &location);
      return (location & RelationOnLine) != 0;
    }
    return !g_DisjointPtSegValue(XYOf(p), s.value);
  });
  if (FAILED(hr)) return hr;
  answer.holds = !stopped;
  return S_OK;
}

HRESULT TouchesPlPt(IGeometry* polyline, IGeometry* point, bool, PairAnswer& answer) {
  bool found = false, atEnd = false;
  HRESULT hr = PolylineEndTest(polyline, point, &found, &atEnd);
  answer.holds = found && atEnd;
  return hr;
}

HRESULT ContainsPlPt(IGeometry* polyline, IGeometry* point, bool, PairAnswer& answer) {
  bool found = false, atEnd = false;
  HRESULT hr = PolylineEndTest(polyline, point, &found, &atEnd);
  answer.holds = found && !atEnd;
  return hr;
}

HRESULT TouchesPoPt(IGeometry* polygon, IGeometry* point, bool, PairAnswer& answer) {
  ToleranceScope scope(polygon, point, false, 0, false);
  // On the boundary is what the crossing walk stops at: not disjoint, with a boundary segment
  // named (an interior point names none).
  LONG part = -1, segment = -1;
  answer.holds = !g_DisjointPtPo(point, polygon, &part, &segment) && part >= 0;
  return S_OK;
}

HRESULT ContainsPoEnv(IGeometry* polygon, IGeometry* envelope, bool, PairAnswer& answer) {
  answer.holds = false;
  return g_ContainsPoEnv(polygon, envelope, &answer.holds);
}

}  // namespace PairKernels
}  // namespace KOVA
