/*
 * Wraps a cubic curve, kept by value in m_curve, in COM-style members that read, write, compare,
 * snap and transform its four control points. Coordinates and flags live in that value, while end
 * point attributes and the spatial reference are handled through the base class, so an edit has to
 * keep the two in step. PutCoords, PutCoord, MoveEnd and Transform therefore change a copy called
 * next and assign it to m_curve last, after the steps that can fail. Classification as point or
 * closed depends on the tolerance in force, which a ToleranceScope sets up first. The SAFEARRAY
 * forms unpack their array and end in the IPoint forms.
 */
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

// Indices 0 and 3 are the ends of the curve, 1 and 2 the inner points. Several members write the 3
// out literally, so this constant cannot be changed alone.
constexpr LONG c_ControlPoints = 4;

// Fails for NaN as well as infinity, so it also catches the NaN pair CoordsOf gives for a point
// without coordinates.
bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The answer is taken from the HRESULT alone: S_OK means empty, and the VARIANT_BOOL is ignored. A
// query that fails counts as not empty, which is why the callers still test the coordinates with
// Finite before using them.
bool IsEmptyPoint(IPoint* p) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  return p->get_IsEmpty(&empty) == S_OK;
}

// The point's coordinates; NaN when it has none.
WKSPoint CoordsOf(IPoint* p) {
  // The result of QueryCoords is not looked at: if it writes nothing, these NaN values remain and
  // stand for a point without coordinates.
  WKSPoint w{NumericConstants::TheNaN, NumericConstants::TheNaN};
  ErrorRecordScope keep;
  p->QueryCoords(&w.X, &w.Y);
  return w;
}


// The thread's XY tolerance, 0 when none is in force.
double ToleranceOrZero() {
  // A NaN tolerance would make every "distance <= tolerance" test false, even for identical
  // points. With 0 instead, the comparison is exact.
  const double t = Vector2D::RawTolerance();
  return std::isnan(t) ? 0.0 : t;
}

// Classifies the value inside the curve's tolerance scope, sized by its control polygon.
void Classify(const BezierCurve& curve, BezierCurveImpl& value) {
  // The scope is sized by the value about to be stored, not by the one the curve still holds, and
  // has to be alive while the flags are computed. The spatial reference is read from the curve, so
  // a new one must be set before this is called.
  ToleranceScope scope(curve.SpatialReference(), value.LengthControlPoints(0), false, curve.Awareness());
  value.UpdateIsPointClosedSimple(true);
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

BezierCurve::BezierCurve(IUnknown* outer) : CurveSegment(outer) {}

BezierCurve::BezierCurve(ISpatialReference* sr) : CurveSegment(sr) {}

// Takes the value as it is, flags included, without classifying it again.
BezierCurve::BezierCurve(const BezierCurveImpl& value, ISpatialReference* sr) : CurveSegment(sr), m_curve(value) {}

// The unnamed count is ignored: four points are read whatever it says, so the array must hold at
// least four. Coordinates are not checked for being finite here.
BezierCurve::BezierCurve(LONG, const WKSPoint* controlPoints, ISpatialReference* sr) : CurveSegment(sr) {
  m_curve.PutCoords(4, controlPoints);
}

BezierCurve::BezierCurve(const BezierCurve& other) : CurveSegment(other), m_curve(other.m_curve) {}

BezierCurve::~BezierCurve() = default;

BezierCurve& BezierCurve::operator=(const BezierCurve& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_curve = other.m_curve;
  return *this;
}

// ---- Emptiness and degree -------------------------------------------------------------------

HRESULT BezierCurve::get_Degree(LONG* degree) {
  // An empty curve also answers 3, whereas get_IsLine fails for it.
  if (!degree) return E_POINTER;
  *degree = 3;
  return S_OK;
}

HRESULT BezierCurve::get_IsLine(VARIANT_BOOL* isLine) {
  if (!isLine) return E_POINTER;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve2);
  *isLine = m_curve.IsLine() ? VARIANT_TRUE : VARIANT_FALSE;
  // The HRESULT repeats the answer. S_FALSE is a success code, so a caller testing with SUCCEEDED
  // must read isLine to tell yes from no.
  return m_curve.IsLine() ? S_OK : S_FALSE;
}

// ---- Control points -------------------------------------------------------------------------

HRESULT BezierCurve::QueryWKSCoords(WKSPoint* points) {
  if (!points) return E_POINTER;
  // An empty curve is an error here and the caller's array stays untouched, while QueryCoords
  // succeeds for it.
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
  for (LONG i = 0; i < c_ControlPoints; ++i) points[i] = m_curve.m_controlPoints[i];
  return S_OK;
}

HRESULT BezierCurve::PutWKSCoords(WKSPoint* points) {
  if (!points) return E_POINTER;
  // All four points are tested before the first is copied, so a bad last point cannot leave a
  // curve mixed from old and new points.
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
      // For an empty curve no coordinates are written; the points are only cleaned and the call
      // still succeeds.
      if (!m_curve.IsEmpty()) {
        const HRESULT hr = points[i]->PutCoords(m_curve.m_controlPoints[i].X, m_curve.m_controlPoints[i].Y);
        if (FAILED(hr)) return hr;
      }
    }
    // Attributes are kept for the two ends only, so the inner points receive nothing but
    // coordinates.
    GetFromPointAttributes(points[0]);
    GetToPointAttributes(points[3]);
    return S_OK;
  });
}

HRESULT BezierCurve::PutCoords(LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  if (count < 1) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
  // Elements beyond the fourth are neither checked nor read: a count of 7 gives n = 4. A smaller
  // count is accepted and the value class builds the curve from that many points, so a count of 2
  // gives n = 2 and points[1] supplies the end attributes.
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
      // The first point's spatial reference is the yardstick. Each later point has to match it,
      // and it becomes the curve's own reference below.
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
    // Only the first n entries of given were filled, so n must be passed on and not the size of
    // the array.
    next.PutCoords(n, given);
    PutEndPointAttributes(points[0], points[n - 1]);  // may allocate: before the value changes
    // Has to come before Classify, which reads the curve's spatial reference to find the
    // tolerance.
    SetSpatialReference(sr.Get());
    Classify(*this, next);
    m_curve = next;
    return S_OK;
  });
}

HRESULT BezierCurve::QueryCoord(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  // The cast lets one comparison refuse both sides of the range: an index of -1 becomes
  // 4294967295, which is not below 4.
  if (static_cast<ULONG>(index) >= static_cast<ULONG>(c_ControlPoints))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgIndexOutOfRange, 0, IID_IGeometryCollection);
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    CleanGeometry(point);
    if (!m_curve.IsEmpty()) {
      const HRESULT hr = point->PutCoords(m_curve.m_controlPoints[index].X, m_curve.m_controlPoints[index].Y);
      if (FAILED(hr)) return hr;
    }
    // Indices 1 and 2 match neither test, so an inner point is returned without attributes from
    // the curve.
    if (index == 0) GetFromPointAttributes(point);
    if (index == c_ControlPoints - 1) GetToPointAttributes(point);
    return S_OK;
  });
}

HRESULT BezierCurve::PutCoord(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  if (static_cast<ULONG>(index) >= static_cast<ULONG>(c_ControlPoints))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgIndexOutOfRange, 0, IID_IGeometryCollection);
  // An empty point changes nothing and is not an error: S_FALSE still passes a SUCCEEDED test.
  if (IsEmptyPoint(point)) return S_FALSE;
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    const WKSPoint p = CoordsOf(point);
    if (!Finite(p)) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_IBezierCurve);
    ToleranceScope scope(static_cast<IGeometry*>(AsSegment()), false, 0, false);
    BezierCurveImpl next = m_curve;
    // The first point put into an empty curve makes a one-point curve.
    if (next.IsEmpty())
      for (WKSPoint& c : next.m_controlPoints) c = p;
    // Only this control point moves. Unlike MoveEnd, which shifts the inner neighbour along with
    // an end, putting index 0 or 3 here changes the tangent at that end.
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
  // On S_OK the array's data stays locked, and the caller has to release it with
  // SafeArrayUnaccessData once it has finished with the elements.
  if (!points || !*points) return E_POINTER;
  SAFEARRAY* array = *points;
  VARTYPE vt = VT_EMPTY;
  // VT_DISPATCH is accepted beside VT_UNKNOWN because IDispatch derives from IUnknown, so its
  // pointers can be read as IUnknown pointers. An array of variants is refused, since its elements
  // are not bare pointers.
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) ||
      (vt != VT_UNKNOWN && vt != VT_DISPATCH))
    return curve.Error(E_INVALIDARG, c_msgBadParameter, 0, IID_IBezierCurveGEN);
  // With one dimension established, bound 0 is the whole array. Its lower bound is not consulted:
  // the first four elements in memory are used, whatever index the array starts from, and further
  // ones are ignored.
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
    // These are borrowed pointers. The references are held by local, which therefore has to
    // outlive the inner call.
    IPoint* raw[c_ControlPoints] = {local[0].Get(), local[1].Get(), local[2].Get(), local[3].Get()};
    return QueryCoords(raw);
  });
  // The result is kept in hr and not returned at once, so that the array is unlocked after a
  // failure as well as after success.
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
    // The count is fixed at four here, so the shorter lists that the IPoint form accepts cannot be
    // given through an array.
    return PutCoords(c_ControlPoints, raw);
  });
  SafeArrayUnaccessData(*points);
  return hr;
}

// ---- IGeometry: envelopes, snapping -----------------------------------------------------------

namespace {

// Fills the envelope cache; the curve counts as a point when its extent is within the XY
// tolerance in force.
void UpdateEnvelopeAndPoint(BezierCurveImpl& value) {
  value.UpdateEnvelope();
  if (value.IsEmpty()) return;
  // The flag is both set and cleared, so an earlier answer does not survive a change of tolerance.
  // With a tolerance of 0.001, a curve whose larger extent is 0.0005 is a point; under 0.0001 the
  // same curve is not. The caller must have a ToleranceScope open.
  if (WKS::MaxDimension(value.m_envelope) <= Vector2D::RawTolerance())
    value.m_flags |= BezierCurveImpl::FlagPoint;
  else
    value.m_flags &= ~BezierCurveImpl::FlagPoint;
}

}  // namespace

HRESULT BezierCurve::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    CleanGeometry(envelope);
    // This query writes to the object: the cached envelope and the point flag in m_curve are
    // refreshed under the current tolerance.
    UpdateEnvelopeAndPoint(m_curve);
    if (m_curve.IsEmpty()) return S_OK;
    // PutWKSCoords takes a pointer to non-const, so it is given a copy and not the cached envelope
    // itself.
    WKSEnvelope box = m_curve.m_envelope;
    const HRESULT hr = envelope->PutWKSCoords(&box);
    if (FAILED(hr)) return hr;
    ApplyAttributeBounds(envelope);
    return S_OK;
  });
}

HRESULT BezierCurve::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    // There is no early exit for an empty curve: the caller gets S_OK and whatever envelope
    // UpdateEnvelope leaves for it.
    UpdateEnvelopeAndPoint(m_curve);
    *envelope = m_curve.m_envelope;
    return S_OK;
  });
}

HRESULT BezierCurve::SnapToSpatialReference() {
  ISpatialReference2* sr = SpatialReference();
  if (!sr || m_curve.IsEmpty()) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    // Points and attributes are snapped aside and taken together: a refusal changes nothing.
    BezierCurveImpl next = m_curve;
    // With explicitSnap set, or where UsesPrecision says no, the coordinates stay as they are; the
    // attributes below are snapped in either case.
    if (!GetGlobals()->explicitSnap && UsesPrecision(sr, false)) {
      // Only the ends are put on the grid. The inner control points keep their place, except in a
      // point curve.
      WKSPoint ends[2] = {next.m_controlPoints[0], next.m_controlPoints[3]};
      if (FAILED(sr->ApplyXYPrecision(2, ends))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
      const bool wasPoint = next.IsPoint();
      next.m_controlPoints[0] = ends[0];
      next.m_controlPoints[3] = ends[1];
      // In a point curve the inner points must follow, or they would stay at the unsnapped
      // position and give the curve an extent again.
      if (wasPoint) next.m_controlPoints[1] = next.m_controlPoints[2] = ends[0];
      // Moved ends can close, open or collapse the curve, so the flags are worked out again.
      Classify(*this, next);
    }
    if (Attributes()) {
      // Snapped as a copy, because SnapToGrid may fail after it has begun changing values.
      SegmentAttributes values(*Attributes());
      if (FAILED(values.SnapToGrid(sr))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
      *EditAttributes() = values;
    }
    m_curve = next;
    return S_OK;
  });
}

// ---- ICurve: end points, reversal, closedness -------------------------------------------------

namespace {

// One end moves to the point and its inner neighbour with it, so the tangent there keeps its
// direction and length; a one-point curve becomes the straight curve to its old position.
HRESULT MoveEnd(BezierCurve& curve, IPoint* point, bool from) {
  if (!point) return E_POINTER;
  if (IsEmptyPoint(point)) return S_FALSE;
  return vxGuard(&curve, IID_ICurve, [&]() -> HRESULT {
    const WKSPoint p = CoordsOf(point);
    if (!Finite(p)) return curve.Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ICurve);
    // A reference to the curve's own value, not a copy: it shows the old state until the
    // assignment at the end.
    const BezierCurveImpl& value = curve.Value();
    ToleranceScope scope(curve.SpatialReference(), value.LengthControlPoints(0), false, curve.Awareness());
    BezierCurveImpl next = value;
    ComPtr<ISpatialReference> sr;
    // Only an empty curve takes over the point's spatial reference. Otherwise sr stays null and is
    // not used.
    if (next.IsEmpty()) {
      ErrorRecordScope keep;
      point->get_SpatialReference(sr.Address());
    }
    next.MoveEnd(p, from);
    if (from)  // may allocate: before the value changes
      curve.PutFromPointAttributes(point);
    else
      curve.PutToPointAttributes(point);
    // Must stand before the assignment, because value refers to what is assigned and would no
    // longer be empty afterwards.
    if (value.IsEmpty()) curve.putref_SpatialReference(sr.Get());
    curve.Value() = next;
    return S_OK;
  });
}

// An end as QueryFromPoint and QueryToPoint give it.
HRESULT QueryEnd(BezierCurve& curve, IPoint* point, bool from) {
  if (!point) return E_POINTER;
  return vxGuard(&curve, IID_ICurve, [&]() -> HRESULT {
    curve.CleanGeometry(point);
    const BezierCurveImpl& value = curve.Value();
    // An empty curve leaves here with the point merely cleaned, before any coordinates or
    // attributes are written.
    if (value.IsEmpty()) return S_OK;
    const WKSPoint& p = value.m_controlPoints[from ? 0 : 3];
    const HRESULT hr = point->PutCoords(p.X, p.Y);
    if (FAILED(hr)) return hr;
    if (from)
      curve.GetFromPointAttributes(point);
    else
      curve.GetToPointAttributes(point);
    return S_OK;
  });
}

}  // namespace

HRESULT BezierCurve::put_FromPoint(IPoint* from) { return MoveEnd(*this, from, true); }
HRESULT BezierCurve::put_ToPoint(IPoint* to) { return MoveEnd(*this, to, false); }
HRESULT BezierCurve::QueryFromPoint(IPoint* from) { return QueryEnd(*this, from, true); }
HRESULT BezierCurve::QueryToPoint(IPoint* to) { return QueryEnd(*this, to, false); }

HRESULT BezierCurve::ReverseOrientation() {
  if (!m_curve.IsEmpty()) m_curve.ReverseOrientation();
  // Attributes belong to the ends by position. If only the control points were reversed, the
  // values of the old start would stay at the new start.
  ReverseAttributes();
  return S_OK;
}

HRESULT BezierCurve::get_IsClosed(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  // An empty curve is reported as not closed, without asking the value class.
  const bool is = !m_curve.IsEmpty() && m_curve.IsClosed();
  *closed = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

// New ends keeping the shape: the inner control points follow the ends by the similarity that
// carries the old ends onto the new ones. An empty point leaves its end where it is.
HRESULT BezierCurve::PutCoordsEx(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  const bool hasFrom = !IsEmptyPoint(from), hasTo = !IsEmptyPoint(to);
  // With coordinates for one end only, there is no pair of ends to derive a similarity from. That
  // end is moved by MoveEnd instead, and the shape is not kept.
  if (hasFrom != hasTo) {
    const HRESULT hr = hasFrom ? put_FromPoint(from) : put_ToPoint(to);
    return FAILED(hr) ? hr : S_OK;
  }
  // Both points are empty: nothing changes, and the call succeeds.
  if (!hasFrom) return S_OK;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const WKSPoint f = CoordsOf(from), t = CoordsOf(to);
    if (!Finite(f) || !Finite(t)) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ICurve);
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    BezierCurveImpl next = m_curve;
    next.PutCoordsEx(&f, &t);
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    m_curve = next;
    return S_OK;
  });
}

// ---- IClone ---------------------------------------------------------------------------------

BezierCurve& BezierCurve::operator=(IClone* source) {
  return AssignRead<IBezierCurve, BezierCurveImpl>(source, [&](IBezierCurve* other, ISpatialReference* sr,
                                                               IPoint* from, IPoint* to, BezierCurveImpl& next) {
    // One scratch point serves both inner control points. The ends are read into the points handed
    // in by the caller, so those are filled when the lambda returns.
    ComPtr<IPoint> inner = Segment::NewPoint();
    WKSPoint points[c_ControlPoints];
    bool read = SUCCEEDED(other->QueryCoord(0, from)) && SUCCEEDED(other->QueryCoord(3, to));
    points[0] = CoordsOf(from);
    points[3] = CoordsOf(to);
    for (LONG i = 1; read && i < 3; ++i) {
      read = SUCCEEDED(other->QueryCoord(i, inner.Get()));
      points[i] = CoordsOf(inner.Get());
    }
    // Once read is false the && no longer evaluates Finite, so inner points that were never filled
    // are not examined. A source without coordinates ends as a failed read through its NaN values.
    for (const WKSPoint& p : points) read = read && Finite(p);
    // Leaving here keeps next exactly as it was handed in, since none of its fields has been
    // written yet.
    if (!read) return;
    for (LONG i = 0; i < c_ControlPoints; ++i) next.m_controlPoints[i] = points[i];
    // Drops the flags that described the former points, cached envelope and area among them. This
    // has to come before the classification and the chord flags, which set bits anew.
    next.m_flags = 0;
    ToleranceScope scope(sr, next.LengthControlPoints(0), false, Awareness());
    next.UpdateIsPointClosedSimple(true);
    VARIANT_BOOL chord = VARIANT_FALSE;
    if (SUCCEEDED(other->QueryChordLengthTangentAtFrom(nullptr, &chord)) && chord)
      next.m_flags |= BezierCurveImpl::FlagChordTangentFrom;
    // Reset so that the answer for the start cannot be taken for that of the end.
    chord = VARIANT_FALSE;
    if (SUCCEEDED(other->QueryChordLengthTangentAtTo(nullptr, &chord)) && chord)
      next.m_flags |= BezierCurveImpl::FlagChordTangentTo;
  });
}

HRESULT BezierCurve::Assign(IClone* source) {
  return AssignOfType(*this, source, kovaGeometryBezier3Curve, IID_IGeometry);
}

HRESULT BezierCurve::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return CompareCurve(other, equal, [&]() -> HRESULT {
    // The tolerance comes from this curve, not from the other one.
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    if (!IsSegmentEqualTol(other)) return S_FALSE;
    ComPtr<IGeometry> g;
    if (FAILED(g.QueryFrom(other))) return S_FALSE;
    kovaGeometryType type = kovaGeometryNull;
    VARIANT_BOOL otherEmpty = VARIANT_FALSE;
    if (FAILED(g->get_GeometryType(&type)) || type != kovaGeometryBezier3Curve) return S_FALSE;
    g->get_IsEmpty(&otherEmpty);
    // Past this test both curves are empty or neither is, so checking m_curve alone below settles
    // the empty case.
    if ((otherEmpty != 0) != m_curve.IsEmpty()) return S_FALSE;
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    if (!g_SpatialReferencesAreEqual(SpatialReference(), sr.Get(), false, false)) return S_FALSE;
    if (m_curve.IsEmpty()) {
      *equal = VARIANT_TRUE;
      return S_OK;
    }
    ComPtr<IBezierCurve> curve;
    if (FAILED(curve.QueryFrom(other))) return S_FALSE;
    LONG degree = 0;
    if (FAILED(curve->get_Degree(&degree)) || degree != 3) return S_FALSE;
    // In order: a curve and its reverse are not equal.
    const double tolerance = ToleranceOrZero();
    ComPtr<IPoint> p = Segment::NewPoint();
    for (LONG i = 0; i < c_ControlPoints; ++i) {
      if (FAILED(curve->QueryCoord(i, p.Get()))) return S_FALSE;
      // Written as a negated <= so that a NaN distance, from a point without coordinates, counts
      // as different; a plain > would let it pass. Each point is judged alone: with a tolerance of
      // 0.001, four points each off by 0.0005 are still equal.
      if (!(WKS::Norm(WKS::Sub(CoordsOf(p.Get()), m_curve.m_controlPoints[i]), 0) <= tolerance)) return S_FALSE;
    }
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

// ---- ITransform2D ---------------------------------------------------------------------------

// The caches stay valid: the envelope moves along, the area does not change and its moment
// grows by area times the offset.
HRESULT BezierCurve::Move(double dx, double dy) {
  if (m_curve.IsEmpty()) return S_OK;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return Error(E_INVALIDARG, c_msgNotFinite, 0, IID_ITransform2D);
  for (WKSPoint& c : m_curve.m_controlPoints) {
    c.X += dx;
    c.Y += dy;
  }
  // Only a filled cache is moved; without its flag the stored envelope has no meaning.
  if (m_curve.m_flags & BezierCurveImpl::FlagEnvelopeCached) WKS::Move(m_curve.m_envelope, dx, dy);
  if (m_curve.m_flags & BezierCurveImpl::FlagAreaCached) {
    // For example, with area 6 and moment (12, 9), a move by (2, -1) gives (12 + 6 * 2, 9 - 6 * 1)
    // = (24, 3). The area itself is left alone.
    m_curve.m_areaMoment.X += m_curve.m_area * dx;
    m_curve.m_areaMoment.Y += m_curve.m_area * dy;
  }
  return S_OK;
}

HRESULT BezierCurve::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  if (m_curve.IsEmpty()) return S_OK;
  return vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    // The curve changes only once the transformation has answered: a failure leaves it as it was.
    WKSPoint points[c_ControlPoints];
    for (LONG i = 0; i < c_ControlPoints; ++i) points[i] = m_curve.m_controlPoints[i];
    // Input and output are the same buffer. The call sees the four points as eight doubles in the
    // order X, Y, which relies on WKSPoint being just those two members.
    const HRESULT hr = transformation->TransformPointsFF(direction, c_ControlPoints, &points[0].X, &points[0].X);
    if (FAILED(hr)) return hr;
    BezierCurveImpl next = m_curve;
    bool finite = true;
    for (LONG i = 0; i < c_ControlPoints; ++i) {
      next.m_controlPoints[i] = points[i];
      finite = finite && Finite(points[i]);
    }
    // A transformation that succeeds but yields NaN or infinity empties the curve, whereas one
    // that fails leaves it as it was.
    if (!finite) return SetEmpty();  // no image: nothing is left of the curve
    // A transformation may scale, so the tolerance scope is sized again from the new points before
    // the flags are set.
    Classify(*this, next);
    m_curve = next;
    return S_OK;
  });
}

}  // namespace KOVA
