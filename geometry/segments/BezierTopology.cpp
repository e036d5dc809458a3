// What the planar segment graph and the area formulas ask of a Bezier curve: the area and
// centroid corrections over its chord, the short and turn tests, the y at an x, y-monotone
// pieces, the order of two y-monotone segments and the pieces into which two overlapping
// curves break. The recursion limit of the curve intersection and allocation failures end in
// E_FAIL and E_OUTOFMEMORY through the guard, with the curve as it was.
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using namespace WKS;

// The thread's XY tolerance, 0 when none is in force.
double ToleranceOrZero() {
  const double t = Vector2D::ToleranceInForce(0);
  return t >= 0 ? t : 0.0;
}

// The cached area and moment of the region between curve and chord; an empty curve has none.
void UpdateAreaAndCentroid(const BezierCurveImpl& value) {
  if (value.IsEmpty()) {
    value.m_area = 0;
    value.m_areaMoment = {0, 0};
    return;
  }
  value.AreaAndCentroid();
}

// The curve parameter of the point of the curve nearest p (no extension), with that point.
double ParameterOf(const BezierCurveImpl& curve, const WKSPoint& p, WKSPoint* nearest) {
  return curve.QueryPointAndDistance(0, p, false, nearest, nullptr, nullptr, nullptr);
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
    const BezierCurveImpl& A = m_curve;
    const BezierCurveImpl& B = that->m_curve;
    const WKSPoint a0 = A.m_controlPoints[0], a3 = A.m_controlPoints[3];
    const WKSPoint b0 = B.m_controlPoints[0], b3 = B.m_controlPoints[3];
    const double tol = ToleranceOrZero();
    const auto near = [tol](const WKSPoint& p, const WKSPoint& q) { return Norm(Sub(p, q), 0) <= tol; };
    const double la = A.Length(0, 1), lb = B.Length(0, 1);
    double s = NumericConstants::TheNaN;
    B.QueryPointAndDistance(0, a0, false, nullptr, nullptr, &s, nullptr);

    ComPtr<ITopologicalSegment2> made[3];
    int count = 0;
    // A new curve with the copy constructor from `from` (its end attributes and spatial
    // reference), its value the part of `value` before or after u (all of it for a NaN u),
    // the end at the cut moved exactly onto `end`.
    const auto piece = [&](BezierCurve& from, const BezierCurveImpl& value, double u, bool firstPart,
                           const WKSPoint* end, ISegment* attributes) {
      auto* p = new BezierCurve(from);
      made[count++].Attach(static_cast<ITopologicalSegment2*>(p));
      BezierCurveImpl& v = p->m_curve;
      if (!std::isnan(u)) value.SubDivide(u, firstPart, v);
      if (end) {
        v.m_controlPoints[firstPart ? 3 : 0] = *end;
        v.UpdateIsPointClosedSimple(true);
      }
      if (attributes) p->InterpolateAttributesBetweenSegments(attributes, attributes);
    };
    const double whole = NumericConstants::TheNaN;
    ISegment* const fromA = Self();
    ISegment* const fromB = that->Self();
    ISegment* const shared = source;
    LONG code = 0;
    if (near(a0, b0) && near(a3, b3)) {
      code = OverlapCoincide;
    } else {
      if (near(a0, b0)) s = 0;
      // Both start together and the shorter ends on the longer: a copy of the shorter, then
      // the longer beyond the shorter's end (none when that end is the longer's too).
      const auto commonStart = [&](BezierCurve& shorter, BezierCurve& longer, ISegment* longerSource, LONG common) -> LONG {
        const WKSPoint& end = shorter.m_curve.m_controlPoints[3];
        WKSPoint n{};
        const double u = ParameterOf(longer.m_curve, end, &n);
        if (near(n, longer.m_curve.m_controlPoints[3])) return OverlapCoincide;
        piece(shorter, shorter.m_curve, whole, true, nullptr, shared);
        piece(longer, longer.m_curve, u, false, &end, longerSource);
        return common;
      };
      if (s <= tol && lb > la) {
        code = commonStart(*this, *that, fromB, OverlapStartOtherLonger);
      } else if (s <= tol && la > lb) {
        code = commonStart(*that, *this, fromA, OverlapStartSelfLonger);
      } else {
        const double e = s + la;
        // Closed on both sides: A ending within the tolerance of B's end is the end case.
        if (lb - tol > e) {
          const double u1 = ParameterOf(B, a0, nullptr), u2 = ParameterOf(B, a3, nullptr);
          piece(*that, B, u1, true, &a0, fromB);
          piece(*this, A, whole, true, nullptr, shared);
          piece(*that, B, u2, false, &a3, fromB);
          code = OverlapSelfInside;
        } else if (std::fabs(lb - e) <= tol) {
          piece(*that, B, ParameterOf(B, a0, nullptr), true, &a0, fromB);
          piece(*this, A, whole, true, nullptr, shared);
          code = OverlapEnd;
        } else if (e > lb) {
          const double u2 = ParameterOf(A, b3, nullptr);
          piece(*that, B, ParameterOf(B, a0, nullptr), true, &a0, fromB);
          piece(*this, A, u2, true, &b3, shared);
          piece(*this, A, u2, false, &b3, fromA);
          code = OverlapStaggered;
        } else {
          return E_FAIL;  // a length or distance that is not a number
        }
      }
    }
    for (int i = 0; i < count; ++i) pieces[i] = made[i].Detach();
    *configuration = code;
    return S_OK;
  });
}

}  // namespace KOVA
