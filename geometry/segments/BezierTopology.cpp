// What the planar segment graph and the area formulas ask of a Bezier curve: the area and
// centroid corrections over its chord, the short and turn tests, the y at an x, y-monotone
// pieces, the order of two y-monotone segments and the pieces into which two overlapping
// curves break. The recursion limit of the curve intersection and allocation failures end in
// E_FAIL and E_OUTOFMEMORY through the guard, with the curve as it was.
#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/SegmentValues.h"
#include "geometry/segments/OverlapSegments.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using namespace WKS;

// The cached area and moment of the region between curve and chord; an empty curve has none.
void UpdateAreaAndCentroid(const BezierCurveImpl& value) {
  if (value.IsEmpty()) {
    value.m_area = 0;
    value.m_areaMoment = {0, 0};
    return;
  }
  value.AreaAndCentroid();
}


}  // namespace

HRESULT BezierCurve::QueryAreaCorrection(double* area) {
  if (!area) return E_POINTER;
  // The scope may allocate the attributes' part.
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    UpdateAreaAndCentroid(m_curve);
    *area = m_curve.m_area;
    return S_OK;
  });
}

HRESULT BezierCurve::QueryCentroidCorrection(double* x, double* y, double* area) {
  UpdateAreaAndCentroid(m_curve);
  if (x) *x = m_curve.m_areaMoment.X;
  if (y) *y = m_curve.m_areaMoment.Y;
  if (area) *area = m_curve.m_area;
  return S_OK;
}

HRESULT BezierCurve::get_IsShort(VARIANT_BOOL* isShort) {
  if (!isShort) return E_POINTER;
  const bool is = g_IsShort({SegKind::Bezier, &m_curve});
  *isShort = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

HRESULT BezierCurve::get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) {
  if (!counterClockwise) return E_POINTER;
  const WKSPoint* P = m_curve.m_controlPoints;
  // The turn of the control polygon at its first inner point; NaN is no turn.
  const bool is = !m_curve.IsEmpty() && Cross(Sub(P[1], P[0]), Sub(P[2], P[1])) > 0;
  *counterClockwise = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

HRESULT BezierCurve::get_YAtX(WKSPoint* point, double* y) {
  if (!point || !y) return E_POINTER;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITopologicalSegment);
  *y = m_curve.GetYAtX(*point);
  return S_OK;
}

HRESULT BezierCurve::SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) {
  return SplitYMonotonicEx(count, pieces, reversed, nullptr);
}

HRESULT BezierCurve::SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                                       ITopologicalSegment2** parents) {
  if (!count || !pieces || !reversed) return E_POINTER;
  *count = 0;
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    constexpr int room = BezierCurveImpl::c_YMonotonicRoom;
    BezierCurveImpl parts[room], simple[3];
    bool turned[room] = {};
    int source[room];
    const int n = m_curve.IsEmpty() ? 1 : m_curve.SplitYMonotonic(parts, turned, source, simple);
    if (n < 2) {
      // Already y-monotone: the curve itself, turned in place when it runs leftwards.
      if (turned[0]) ReverseOrientation();
      reversed[0] = turned[0] ? VARIANT_TRUE : VARIANT_FALSE;
      pieces[0] = static_cast<ITopologicalSegment2*>(this);
      AddRef();
      if (parents) parents[0] = nullptr;
      *count = 1;
      return S_OK;
    }
    // Everything is made before anything is handed out.
    ISpatialReference* sr = SpatialReference();
    ComPtr<ITopologicalSegment2> made[room], subCurves[3];
    for (int i = 0; i < n; ++i) {
      made[i].Attach(static_cast<ITopologicalSegment2*>(new BezierCurve(parts[i], sr)));
      const int k = source[i];
      if (parents && k >= 0 && !subCurves[k])
        subCurves[k].Attach(static_cast<ITopologicalSegment2*>(new BezierCurve(simple[k], sr)));
    }
    for (int i = 0; i < n; ++i) {
      reversed[i] = turned[i] ? VARIANT_TRUE : VARIANT_FALSE;
      pieces[i] = made[i].Detach();
      if (!parents) continue;
      ITopologicalSegment2* parent = source[i] == -1 ? static_cast<ITopologicalSegment2*>(this)
                                     : source[i] >= 0 ? subCurves[source[i]].Get()
                                                      : nullptr;
      if (parent) parent->AddRef();
      parents[i] = parent;
    }
    *count = n;
    return S_OK;
  });
}

HRESULT BezierCurve::CompareYMonotonicSegments(ISegment* other, short* noOrder, SegmentOrderEnum* order) {
  if (!other || !order) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (m_curve.IsEmpty() || other->get_IsEmpty(&empty) == S_OK) return VX_E_EMPTY;
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<IGeometry*>(AsSegment()), static_cast<IGeometry*>(other), false, 0, true);
    kovaGeometryType type = kovaGeometryNull;
    HRESULT hr = other->get_GeometryType(&type);
    if (FAILED(hr)) return hr;
    bool flag = false;
    int r = 0;
    BezierCurve* that = nullptr;
    if (type == kovaGeometryLine) {
      WKSPoint from, to;
      if (FAILED(hr = other->QueryWKSFromPoint(&from)) || FAILED(hr = other->QueryWKSToPoint(&to))) return hr;
      r = m_curve.CompareYMonotonicSegments(from, to, &flag);
    } else if (type == kovaGeometryBezier3Curve && (that = g_OwnSegment<BezierCurve>(other))) {
      // Computed on the curve that reaches higher; the other way round the sign turns.
      if (m_curve.Envelope().YMax > that->m_curve.Envelope().YMax)
        r = m_curve.CompareYMonotonicSegments(that->m_curve, &flag);
      else
        r = -that->m_curve.CompareYMonotonicSegments(m_curve, &flag);
    } else {
      return PendingAnswer(this, IID_ITopologicalSegment);
    }
    if (noOrder) *noOrder = flag ? VARIANT_TRUE : VARIANT_FALSE;
    *order = static_cast<SegmentOrderEnum>(r);
    return S_OK;
  });
}

HRESULT BezierCurve::BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                                  LONG* configuration) {
  if (!other || !pieces || !configuration) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  BezierCurve* that = nullptr;
  // Only our own Bezier curves hand over their values; any other segment goes the generic way.
  if (FAILED(other->get_GeometryType(&type)) || type != kovaGeometryBezier3Curve ||
      !(that = g_OwnSegment<BezierCurve>(other)))
    return Segment::BreakOverlap(other, source, pieces, configuration);
  for (int i = 0; i < 3; ++i) pieces[i] = nullptr;
  if (m_curve.IsEmpty() || that->m_curve.IsEmpty())
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITopologicalSegment);

  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    OverlapPieces cut;
    const HRESULT hr = g_BreakOverlapBezBez(m_curve, that->m_curve, cut);
    if (FAILED(hr)) return hr;
    // Each piece starts as a copy of the curve it is a part of (its end attributes and spatial
    // reference).
    OverlapSegmentSources sources;
    sources.attributes[0] = Self();
    sources.attributes[1] = that->Self();
    sources.attributes[2] = source;
    sources.hosts[0] = this;
    sources.hosts[1] = that;
    g_HandOutOverlapPieces(cut, sources, pieces, configuration);
    return S_OK;
  });
}

}  // namespace KOVA
