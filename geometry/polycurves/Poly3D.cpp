// The polycurve facade's 3D queries and nearest points. They walk the segments in order and
// ask each for its own measures; only lines have 3D measures, so a curve ends a 3D query.
// What needs the parts (subcurves, 3D closure, densification, generalization, the 3D nearest
// point) waits for the edit representation.
#include <limits>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

namespace {
constexpr HRESULT c_hrWrongSegmentKind = static_cast<HRESULT>(0x80040257);

bool IsEmptyGeometry(PolyBase& g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return g.get_IsEmpty(&empty) == S_OK;
}
}  // namespace

HRESULT PolyBase::RequireZAware(REFIID iid) {
  VARIANT_BOOL aware = VARIANT_FALSE;
  if (get_ZAware(&aware) != S_OK) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
  return S_OK;
}

// A shape buffer's curve records are its only segments that are not lines.
HRESULT PolyBase::RequireLines3D(REFIID iid) {
  ShapePolyBase* s = Shape();
  if (s && s->m_curveCount > 0) return Error(c_hrWrongSegmentKind, c_msgWrongSegmentKind, 0, iid);
  return S_OK;
}

HRESULT PolyBase::get_Length3D(double* length) {
  if (!length) return E_POINTER;
  *length = 0.0;
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  hr = RequireLines3D(IID_ICurve3D);
  if (FAILED(hr) || IsEmptyGeometry(*this)) return hr;
  ComPtr<IEnumSegment> segments;
  hr = get_EnumSegments(segments.Address());
  if (FAILED(hr)) return hr;
  double sum = 0.0;
  for (;;) {
    ComPtr<ISegment> segment;
    LONG part = 0, index = 0;
    hr = segments->Next(segment.Address(), &part, &index);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || !segment) break;
    ComPtr<ICurve3D> curve;
    if (FAILED(curve.QueryFrom(segment.Get()))) return Error(c_hrWrongSegmentKind, c_msgWrongSegmentKind, 0, IID_ICurve3D);
    double piece = 0.0;
    hr = curve->get_Length3D(&piece);
    if (FAILED(hr)) return hr;
    sum += piece;
  }
  *length = sum;
  return S_OK;
}

// The first segment whose running 3D length reaches the distance answers; past the end, the
// last one (with the extension it applies beyond its own ends).
HRESULT PolyBase::QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  if (!point) return E_POINTER;
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  hr = RequireLines3D(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  if (IsEmptyGeometry(*this)) {
    point->SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve3D);
  }
  if (asRatio) {
    double total = 0.0;
    hr = get_Length3D(&total);
    if (FAILED(hr)) return hr;
    distance *= total;
  }
  ComPtr<IEnumSegment> segments;
  hr = get_EnumSegments(segments.Address());
  if (FAILED(hr)) return hr;
  ComPtr<ICurve3D> chosen;
  double sum = 0.0, start = 0.0;
  for (;;) {
    ComPtr<ISegment> segment;
    LONG part = 0, index = 0;
    hr = segments->Next(segment.Address(), &part, &index);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || !segment) break;
    ComPtr<ICurve3D> curve;
    if (FAILED(curve.QueryFrom(segment.Get()))) return Error(c_hrWrongSegmentKind, c_msgWrongSegmentKind, 0, IID_ICurve3D);
    double piece = 0.0;
    hr = curve->get_Length3D(&piece);
    if (FAILED(hr)) return hr;
    start = sum;
    sum += piece;
    chosen = curve;
    if (sum >= distance) break;
  }
  if (!chosen) {
    point->SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve3D);
  }
  return chosen->QueryPoint3D(extension, distance - start, VARIANT_FALSE, point);
}

// The pieces of a subcurve are built into parts, which the edit representation owns.
HRESULT PolyBase::GetSubcurve3D(double, double, VARIANT_BOOL, ICurve3D** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  if (IsEmptyGeometry(*this)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  hr = RequireLines3D(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  return PendingAnswer(this, IID_ICurve3D);
}

HRESULT PolyBase::QueryPointAndDistance3D(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*) {
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  hr = SwitchRepresentation();
  return FAILED(hr) ? hr : PendingAnswer(this, IID_ICurve3D);
}

HRESULT PolyBase::get_IsClosed3D(VARIANT_BOOL*) {
  HRESULT hr = RequireZAware(IID_ICurve3D);
  if (FAILED(hr)) return hr;
  hr = SwitchRepresentation();
  return FAILED(hr) ? hr : PendingAnswer(this, IID_ICurve3D);
}

HRESULT PolyBase::Densify3D(double, double) {
  HRESULT hr = RequireZAware(IID_IPolycurve3D);
  if (FAILED(hr)) return hr;
  hr = SwitchRepresentation();
  return FAILED(hr) ? hr : PendingAnswer(this, IID_IPolycurve3D);
}

HRESULT PolyBase::Generalize3D(double) {
  HRESULT hr = RequireZAware(IID_IPolycurve3D);
  if (FAILED(hr)) return hr;
  hr = SwitchRepresentation();
  return FAILED(hr) ? hr : PendingAnswer(this, IID_IPolycurve3D);
}

HRESULT PolyBase::Weed3D(double) {
  HRESULT hr = RequireZAware(IID_IPolycurve3D);
  if (FAILED(hr)) return hr;
  hr = SwitchRepresentation();
  return FAILED(hr) ? hr : PendingAnswer(this, IID_IPolycurve3D);
}

// ---- Nearest points -------------------------------------------------------------------------------

// Whether a part ends where it starts, as a part object would answer.
bool PolyBase::PartIsClosed(LONG part) {
  ShapePolyBase* s = Shape();
  if (!s) {
    ComPtr<IGeometry> geometry;
    ComPtr<ICurve> curve;
    VARIANT_BOOL closed = VARIANT_FALSE;
    return SUCCEEDED(get_Geometry(part, geometry.Address())) && SUCCEEDED(curve.QueryFrom(geometry.Get())) &&
           curve->get_IsClosed(&closed) == S_OK;
  }
  if (part < 0 || part >= s->m_partCount) return false;
  const int32_t first = s->m_partStarts[part];
  const int32_t end = part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount;
  if (first < 0 || end <= first || end > s->m_pointCount) return false;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point a(none), b(none);
  a.putref_SpatialReference(s->m_spatialReference);
  b.putref_SpatialReference(s->m_spatialReference);
  a.PutCoords(s->m_points[first].X, s->m_points[first].Y);
  b.PutCoords(s->m_points[end - 1].X, s->m_points[end - 1].Y);
  VARIANT_BOOL equal = VARIANT_FALSE;
  return a.Equals(static_cast<IPoint*>(&b), &equal) == S_OK && equal;
}

// Every segment is asked; the first smallest distance wins. Only the open ends of open parts
// are extended: the first segment of a part with the from-end bits, the last with the to-end
// bits, a part of one segment with both.
HRESULT PolyBase::BasicQueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest, bool threeD) {
  if (!p || !nearest) return E_POINTER;
  if (IsEmptyGeometry(*this)) {
    nearest->SetEmpty();
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    nearest->putref_SpatialReference(sr.Get());
    return S_OK;
  }
  if (threeD) return PendingAnswer(this, IID_IProximityOperator3D);  // the 3D kernels run on parts
  ComPtr<IEnumSegment> segments;
  HRESULT hr = get_EnumSegments(segments.Address());
  if (FAILED(hr)) return hr;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point candidate(none);
  double best = std::numeric_limits<double>::infinity();
  LONG openPart = -1;
  bool open = false;
  for (;;) {
    _kovaSegmentInfo info{};
    hr = segments->NextEx(&info);
    ComPtr<ISegment> segment;
    segment.Attach(info.segment);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || !segment) break;
    LONG own = 0;
    if (extension != 0) {
      if (info.partIndex != openPart) {
        openPart = info.partIndex;
        open = !PartIsClosed(info.partIndex);
      }
      if (open) {
        if (info.segmentIndex == 0) own |= extension & 3;
        if (info.lastInPart) own |= extension & 12;
      }
    }
    double distance = std::numeric_limits<double>::quiet_NaN();
    hr = segment->QueryPointAndDistance(static_cast<kovaSegmentExtension>(own), p, VARIANT_FALSE, &candidate, nullptr,
                                        &distance, nullptr);
    if (FAILED(hr)) return hr;
    if (distance < best) {
      best = distance;
      double x = 0, y = 0;
      candidate.QueryCoords(&x, &y);
      hr = nearest->PutCoords(x, y);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT PolyBase::QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  return BasicQueryNearestPoint(p, extension, nearest, false);
}

HRESULT PolyBase::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  HRESULT hr = SwitchRepresentation();
  return FAILED(hr) ? hr : BasicQueryNearestPoint(p, extension, nearest, true);
}

namespace {
// A Return form: a new point filled by query, handed out with its one reference.
template <class Query>
HRESULT ReturnNew(PolyBase* self, IPoint* p, IPoint** nearest, REFIID iid, Query query) {
  if (!p || !nearest) return E_POINTER;
  *nearest = nullptr;
  return vxGuard(self, iid, [&]() -> HRESULT {
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = query(made.Get());
    if (SUCCEEDED(hr)) *nearest = made.Detach();
    return hr;
  });
}
}  // namespace

HRESULT PolyBase::ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  return ReturnNew(this, p, nearest, IID_IProximityOperator,
                   [&](IPoint* out) { return QueryNearestPoint(p, extension, out); });
}

HRESULT PolyBase::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  return ReturnNew(this, p, nearest, IID_IProximityOperator3D,
                   [&](IPoint* out) { return QueryNearestPoint3D(p, extension, out); });
}

}  // namespace KOVA
