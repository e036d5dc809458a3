#include "geometry/segments/BezierCurve.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

enum : unsigned short {
  c_msgBadParameter = 87,
  c_msgSpatialReferencesDiffer = 231,
  c_msgIndexOutOfRange = 239,
  c_msgNotFinite = 329,
};

constexpr LONG c_ControlPoints = 4;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

bool IsEmptyPoint(IPoint* p) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  return p->get_IsEmpty(&empty) == S_OK;
}

// The point's coordinates; NaN when it has none.
WKSPoint CoordsOf(IPoint* p) {
  WKSPoint w{NumericConstants::TheNaN, NumericConstants::TheNaN};
  ErrorRecordScope keep;
  p->QueryCoords(&w.X, &w.Y);
  return w;
}

// Classifies the value inside the curve's tolerance scope, sized by its control polygon.
void Classify(const BezierCurve& curve, BezierCurveImpl& value) {
  ToleranceScope scope(curve.SpatialReference(), value.LengthControlPoints(0), false, curve.Awareness());
  value.UpdateIsPointClosedSimple(true);
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

BezierCurve::BezierCurve(IUnknown* outer) : Segment(outer) {}

BezierCurve::BezierCurve(ISpatialReference* sr) : Segment(sr) {}

BezierCurve::BezierCurve(const BezierCurveImpl& value, ISpatialReference* sr) : Segment(sr), m_curve(value) {}

BezierCurve::BezierCurve(LONG, const WKSPoint* controlPoints, ISpatialReference* sr) : Segment(sr) {
  m_curve.PutCoords(4, controlPoints);
}

BezierCurve::BezierCurve(const BezierCurve& other) : Segment(other), m_curve(other.m_curve) {}

BezierCurve::~BezierCurve() = default;

BezierCurve& BezierCurve::operator=(const BezierCurve& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_curve = other.m_curve;
  return *this;
}

// ---- COM identity ---------------------------------------------------------------------------

HRESULT BezierCurve::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  static const std::array<InterfaceOffset, 23> table = [this] {
    auto at = [this](IUnknown* part) { return OffsetOf(this, part); };
    const std::ptrdiff_t segment = at(static_cast<ITopologicalSegment2*>(this));
    const std::ptrdiff_t record = at(static_cast<IKOVASegment2*>(this));
    const std::ptrdiff_t bezier = at(static_cast<IBezierCurve2*>(this));
    const std::ptrdiff_t curve3 = at(static_cast<ICurve3*>(this));
    return std::array<InterfaceOffset, 23>{{
        {&IID_IGeometry, segment},
        {&IID_ITopologicalSegment2, segment},
        {&IID_ITopologicalSegment, segment},
        {&IID_IKOVASegment, record},
        {&IID_IKOVASegment2, record},
        {&IID_IWin32Shape, at(static_cast<IWin32Shape*>(this))},
        {&IID_IBezierCurve, bezier},
        {&IID_IBezierCurve2, bezier},
        {&IID_ICurve, curve3},
        {&IID_ICurve2, curve3},
        {&IID_ICurve3, curve3},
        {&IID_ISegment, segment},
        {&IID_ITransform2D, at(static_cast<ITransform2D*>(this))},
        {&IID_IConstructBezierCurve, at(static_cast<IConstructBezierCurve*>(this))},
        {&IID_IProximityOperator, at(static_cast<IProximityOperator*>(this))},
        {&IID_IClone, at(static_cast<IClone*>(this))},
        {&IID_ISegmentM, at(static_cast<ISegmentM*>(this))},
        {&IID_ISegmentZ, at(static_cast<ISegmentZ*>(this))},
        {&IID_ISegmentID, at(static_cast<ISegmentID*>(this))},
        {&IID_IAttributeAwareness, at(static_cast<IAttributeAwareness*>(this))},
        {&IID_IWkbSegment, at(static_cast<IWkbSegment*>(this))},
        {&IID_IBezierCurveGEN, at(static_cast<IBezierCurveGEN*>(this))},
        {&IID_IKOVASegmentImpl, at(static_cast<IKOVASegmentImpl*>(this))},
    }};
  }();
  if (FindInterface(this, table, iid, out) == S_OK) return S_OK;
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT BezierCurve::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_BezierCurve;
  return S_OK;
}

HRESULT BezierCurve::QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) {
  if (!from || !to) return E_POINTER;
  *from = m_curve.m_controlPoints[0];
  *to = m_curve.m_controlPoints[3];
  return S_OK;
}

// ---- Emptiness and degree -------------------------------------------------------------------

HRESULT BezierCurve::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryBezier3Curve;
  return S_OK;
}

HRESULT BezierCurve::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = m_curve.IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
  return m_curve.IsEmpty() ? S_OK : S_FALSE;
}

// The control points keep their (now meaningless) values; the attribute values go, the
// awareness and the spatial reference stay.
HRESULT BezierCurve::SetEmpty() {
  m_curve.m_flags = BezierCurveImpl::FlagEmpty;
  SetAttributesEmpty();
  return S_OK;
}

HRESULT BezierCurve::get_Degree(LONG* degree) {
  if (!degree) return E_POINTER;
  *degree = 3;
  return S_OK;
}

HRESULT BezierCurve::get_IsLine(VARIANT_BOOL* isLine) {
  if (!isLine) return E_POINTER;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve2);
  *isLine = m_curve.IsLine() ? VARIANT_TRUE : VARIANT_FALSE;
  return m_curve.IsLine() ? S_OK : S_FALSE;
}

HRESULT BezierCurve::QueryWKSFromPoint(WKSPoint* from) {
  if (!from) return E_POINTER;
  *from = m_curve.m_controlPoints[0];
  return S_OK;
}

HRESULT BezierCurve::QueryWKSToPoint(WKSPoint* to) {
  if (!to) return E_POINTER;
  *to = m_curve.m_controlPoints[3];
  return S_OK;
}

// ---- Control points -------------------------------------------------------------------------

HRESULT BezierCurve::QueryWKSCoords(WKSPoint* points) {
  if (!points) return E_POINTER;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
  for (LONG i = 0; i < c_ControlPoints; ++i) points[i] = m_curve.m_controlPoints[i];
  return S_OK;
}

HRESULT BezierCurve::PutWKSCoords(WKSPoint* points) {
  if (!points) return E_POINTER;
  for (LONG i = 0; i < c_ControlPoints; ++i)
    if (!Finite(points[i])) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IBezierCurve);
  for (LONG i = 0; i < c_ControlPoints; ++i) m_curve.m_controlPoints[i] = points[i];
  m_curve.UpdateIsPointClosedSimple(true);
  return S_OK;
}

HRESULT BezierCurve::QueryCoords(IPoint** points) {
  if (!points) return E_POINTER;
  // Every element is checked before any is filled, so a refusal writes nothing.
  for (LONG i = 0; i < c_ControlPoints; ++i)
    if (!points[i]) return E_POINTER;
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    for (LONG i = 0; i < c_ControlPoints; ++i) {
      CleanGeometry(points[i]);
      if (!m_curve.IsEmpty()) {
        const HRESULT hr = points[i]->PutCoords(m_curve.m_controlPoints[i].X, m_curve.m_controlPoints[i].Y);
        if (FAILED(hr)) return hr;
      }
    }
    GetFromPointAttributes(points[0]);
    GetToPointAttributes(points[3]);
    return S_OK;
  });
}

HRESULT BezierCurve::PutCoords(LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  if (count < 1) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
  const LONG n = count < c_ControlPoints ? count : c_ControlPoints;
  for (LONG i = 0; i < n; ++i)
    if (!points[i]) return E_POINTER;
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    // Every point is checked before anything changes: a refused call leaves the curve as it was.
    ComPtr<ISpatialReference> sr;
    {
      ErrorRecordScope keep;
      points[0]->get_SpatialReference(sr.Address());
    }
    WKSPoint given[c_ControlPoints];
    for (LONG i = 0; i < n; ++i) {
      if (i > 0) {
        ComPtr<ISpatialReference> other;
        {
          ErrorRecordScope keep;
          points[i]->get_SpatialReference(other.Address());
        }
        if (!g_SpatialReferencesAreEqual(sr.Get(), other.Get(), false, false))
          return Error(VX_E_SPATIAL_REFERENCES_DIFFER, c_msgSpatialReferencesDiffer, 0, IID_IBezierCurve);
      }
      if (IsEmptyPoint(points[i])) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
      given[i] = CoordsOf(points[i]);
      if (!Finite(given[i])) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ICurve2);
    }
    BezierCurveImpl next = m_curve;
    next.PutCoords(n, given);
    PutEndPointAttributes(points[0], points[n - 1]);  // may allocate: before the value changes
    SetSpatialReference(sr.Get());
    Classify(*this, next);
    m_curve = next;
    return S_OK;
  });
}

HRESULT BezierCurve::QueryCoord(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  if (static_cast<ULONG>(index) >= static_cast<ULONG>(c_ControlPoints))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgIndexOutOfRange, 0, IID_IGeometryCollection);
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    CleanGeometry(point);
    if (!m_curve.IsEmpty()) {
      const HRESULT hr = point->PutCoords(m_curve.m_controlPoints[index].X, m_curve.m_controlPoints[index].Y);
      if (FAILED(hr)) return hr;
    }
    if (index == 0) GetFromPointAttributes(point);
    if (index == c_ControlPoints - 1) GetToPointAttributes(point);
    return S_OK;
  });
}

HRESULT BezierCurve::PutCoord(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  if (static_cast<ULONG>(index) >= static_cast<ULONG>(c_ControlPoints))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgIndexOutOfRange, 0, IID_IGeometryCollection);
  if (IsEmptyPoint(point)) return S_FALSE;
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    const WKSPoint p = CoordsOf(point);
    if (!Finite(p)) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IBezierCurve);
    ToleranceScope scope(static_cast<IGeometry*>(AsSegment()), false, 0, false);
    BezierCurveImpl next = m_curve;
    // The first point put into an empty curve makes a one-point curve.
    if (next.IsEmpty())
      for (WKSPoint& c : next.m_controlPoints) c = p;
    next.m_controlPoints[index] = p;
    if (index == 0) PutFromPointAttributes(point);  // may allocate: before the value changes
    if (index == c_ControlPoints - 1) PutToPointAttributes(point);
    next.UpdateIsPointClosedSimple(true);
    m_curve = next;
    return S_OK;
  });
}

namespace {

// The one-dimensional array of interface pointers the automation forms take, its data accessed;
// E_INVALIDARG for any other array, E_POINTER for none or fewer than four elements.
HRESULT AutomationPoints(BezierCurve& curve, SAFEARRAY** points, IUnknown*** data) {
  if (!points || !*points) return E_POINTER;
  SAFEARRAY* array = *points;
  VARTYPE vt = VT_EMPTY;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) ||
      (vt != VT_UNKNOWN && vt != VT_DISPATCH))
    return curve.Error(E_INVALIDARG, c_msgBadParameter, 0, IID_IBezierCurveGEN);
  if (array->rgsabound[0].cElements < static_cast<ULONG>(c_ControlPoints)) return E_POINTER;
  void* raw = nullptr;
  if (FAILED(SafeArrayAccessData(array, &raw)) || !raw) return E_POINTER;
  *data = static_cast<IUnknown**>(raw);
  return S_OK;
}

// The first four elements asked for IPoint into references of our own; the caller's array is
// never written. An element that is no point stays null, which the point forms refuse.
void PointsOf(IUnknown** elements, ComPtr<IPoint>* points) {
  ErrorRecordScope keep;
  for (LONG i = 0; i < c_ControlPoints; ++i)
    if (elements[i]) points[i].QueryFrom(elements[i]);
}

}  // namespace

HRESULT BezierCurve::QueryCoords(SAFEARRAY** points) {
  IUnknown** elements = nullptr;
  if (HRESULT hr = AutomationPoints(*this, points, &elements); FAILED(hr)) return hr;
  HRESULT hr = vxGuard(this, IID_IBezierCurveGEN, [&]() -> HRESULT {
    ComPtr<IPoint> local[c_ControlPoints];
    PointsOf(elements, local);
    IPoint* raw[c_ControlPoints] = {local[0].Get(), local[1].Get(), local[2].Get(), local[3].Get()};
    return QueryCoords(raw);
  });
  SafeArrayUnaccessData(*points);
  return hr;
}

HRESULT BezierCurve::PutCoords(SAFEARRAY** points) {
  IUnknown** elements = nullptr;
  if (HRESULT hr = AutomationPoints(*this, points, &elements); FAILED(hr)) return hr;
  HRESULT hr = vxGuard(this, IID_IBezierCurveGEN, [&]() -> HRESULT {
    ComPtr<IPoint> local[c_ControlPoints];
    PointsOf(elements, local);
    IPoint* raw[c_ControlPoints] = {local[0].Get(), local[1].Get(), local[2].Get(), local[3].Get()};
    return PutCoords(c_ControlPoints, raw);
  });
  SafeArrayUnaccessData(*points);
  return hr;
}

}  // namespace KOVA
