// Intersections and differences of points and multipoints with polylines and polygons. The
// vertices are read once; a polygon answers each through its index (PolygonPlaces), a polyline
// walks its segments once, each meeting the vertices in its grown box. A vertex that becomes a
// boundary point takes the nearest point of its segment, with the attributes the segment has
// there, from the segment's value and its ends' record.
#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/PointSetOperations.h"
#include "geometry/operators/PointSets.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/path.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

constexpr double c_NaN = NumericConstants::TheNaN;

// Where a vertex meets the polycurve: not at all, in a polygon's interior, or on a segment
// (the first in part order that meets it); with the nearest points asked for, that segment's
// point nearest to the vertex, with the attributes the segment has there.
struct Meeting {
  bool meets = false;
  bool onSegment = false;
  _WKSPointVA nearest{};
};

WKSPoint XY(const _WKSPointVA& p) { return WKSPoint{p.m_x, p.m_y}; }

// The nearest point of a segment the values do not describe, asked of the segment object the
// walk delivered.
HRESULT NearestByObject(ISegment* segment, const _WKSPointVA& vertex, _WKSPointVA& out) {
  ComPtr<IPoint> in, nearest;
  in.Attach(PointCollectionImpl::NewPoint(XY(vertex), nullptr, 0));
  nearest.Attach(PointCollectionImpl::NewPoint(WKSPoint{c_NaN, c_NaN}, nullptr, 0));
  if (!in || !nearest) return E_OUTOFMEMORY;
  HRESULT hr = segment->QueryPointAndDistance(kovaNoExtension, in.Get(), VARIANT_TRUE, nearest.Get(), nullptr,
                                              nullptr, nullptr);
  if (FAILED(hr)) return hr;
  ComPtr<IGeometry> g;
  hr = g.QueryFrom(nearest.Get());
  PointOperand read;
  if (SUCCEEDED(hr)) hr = g_ReadPointOperand(g.Get(), read);
  if (SUCCEEDED(hr)) out = read.points.front();
  return hr;
}

// The segment's point nearest to the vertex as a record, from the segment's value and its ends'
// attributes.
HRESULT NearestOnSegment(const PolycurveSegment& s, const _WKSPointVA& vertex, _WKSPointVA& out) {
  if (s.object) return NearestByObject(s.object, vertex, out);
  const auto end = [&](const PolyCore::EndAttributes& e) {
    return PointAttributes{e.z, e.m, e.id, s.awareness};
  };
  const SegmentAttributes ends(end(s.from), end(s.to));
  PointAttributes at = PointAttributes::Empty();
  const WKSPoint p = g_SegmentNearestPlace(s.value, ends, XY(vertex), at);
  out = _WKSPointVA{p.X, p.Y, at.z, at.m, at.id};
  return S_OK;
}

// The vertices against a polyline: each segment once, against the vertices within its box
// grown by the tolerance; with nearest, each vertex on a segment also learns its nearest point
// there.
HRESULT MeetPolyline(IGeometry* polyline, const std::vector<_WKSPointVA>& points, bool nearest,
                     std::vector<Meeting>& out) {
  out.assign(points.size(), Meeting{});
  std::vector<WKSPointZ> xy(points.size());
  for (size_t i = 0; i < points.size(); ++i) xy[i] = {points[i].m_x, points[i].m_y, c_NaN};
  const PointsByX byX(xy);
  const double t = Vector2D::ToleranceOrZero();
  bool stopped = false;
  HRESULT failure = S_OK;
  auto visit = [&](const PolycurveSegment& s) {
    const WKSEnvelope box = g_SegmentReachBox(s.value, t);
    byX.AnyInX(box.XMin, box.XMax, [&](uint32_t i, const WKSPointZ& q) {
      if (out[i].meets || q.Y < box.YMin || q.Y > box.YMax) return false;
      if (g_DisjointPtSegValue(WKSPoint{q.X, q.Y}, s.value)) return false;
      out[i].meets = out[i].onSegment = true;
      if (nearest) failure = NearestOnSegment(s, points[i], out[i].nearest);
      return FAILED(failure);
    });
    return FAILED(failure);
  };
  const HRESULT hr = nearest ? PolycurveSegments::WalkWithAttributes(polyline, &stopped, visit)
                             : PolycurveSegments::Walk(polyline, false, &stopped, visit);
  return FAILED(hr) ? hr : failure;
}

// The vertices against a polygon; with nearest, a vertex on the boundary also learns its
// nearest point on the segment it lies on.
HRESULT MeetPolygon(IGeometry* polygon, const std::vector<_WKSPointVA>& points, bool nearest,
                    std::vector<Meeting>& out) {
  out.assign(points.size(), Meeting{});
  std::vector<_WKSPointVA> onBoundary;
  std::vector<size_t> where;
  {
    const PolygonPlaces places(polygon);
    for (size_t i = 0; i < points.size(); ++i) {
      if (g_IsEmptyRecord(points[i])) continue;
      const PolygonPlace place = places.At(XY(points[i]));
      out[i].meets = place != PolygonPlace::Outside;
      if (nearest && place == PolygonPlace::Boundary) onBoundary.push_back(points[i]), where.push_back(i);
    }
  }
  if (onBoundary.empty()) return S_OK;
  std::vector<Meeting> found;
  HRESULT hr = MeetPolyline(polygon, onBoundary, true, found);
  if (FAILED(hr)) return hr;
  for (size_t k = 0; k < where.size(); ++k)
    if (found[k].meets) out[where[k]] = found[k];
  return S_OK;
}

HRESULT Meet(IGeometry* polycurve, bool polygon, const std::vector<_WKSPointVA>& points, bool nearest,
             std::vector<Meeting>& out) {
  return polygon ? MeetPolygon(polycurve, points, nearest, out) : MeetPolyline(polycurve, points, nearest, out);
}

LONG AwarenessOf(IGeometry* g) {
  LONG awareness = 0;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(g))) aware->get_AttributeAwareness(&awareness);
  return awareness;
}

HRESULT NewPoint(const _WKSPointVA& r, LONG awareness, IGeometry** result) {
  const double z = r.m_z, m = r.m_m;
  const LONG id = r.m_id;
  IPoint* p = PointCollectionImpl::NewPoint(XY(r), nullptr, awareness);
  if (!p) return E_OUTOFMEMORY;
  if (awareness) PointCollectionImpl::PutAttributes(p, &z, &m, &id);
  const HRESULT hr = p->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(result));
  p->Release();
  return hr;
}

const _WKSPointVA c_Empty{c_NaN, c_NaN, c_NaN, c_NaN, 0};

Multipoint* NewMultipoint(LONG awareness, ComPtr<IGeometry>& held) {
  Multipoint* mp = new (std::nothrow) Multipoint(static_cast<IUnknown*>(nullptr));
  if (!mp) return nullptr;
  held.Attach(static_cast<IGeometry5*>(mp));
  mp->Points().put_AttributeAwareness(awareness);
  return mp;
}

// The point minus the polycurve: a copy when it meets nothing, else an empty point aware of
// nothing.
HRESULT DifferenceOfPoint(IGeometry* point, IGeometry* polycurve, bool polygon, IGeometry** result) {
  PointOperand p;
  HRESULT hr = g_ReadPointOperand(point, p);
  if (FAILED(hr)) return hr;
  std::vector<Meeting> meets;
  hr = Meet(polycurve, polygon, p.points, false, meets);
  if (FAILED(hr)) return hr;
  return meets.front().meets ? NewPoint(c_Empty, 0, result) : NewPoint(p.points.front(), p.awareness, result);
}

// The vertices that meet nothing, appended as they are: each keeps the multipoint's awareness
// and its values in a result aware of nothing.
HRESULT DifferenceOfMultipoint(IGeometry* multipoint, IGeometry* polycurve, bool polygon, IGeometry** result) {
  PointOperand mp;
  HRESULT hr = g_ReadPointOperand(multipoint, mp);
  if (FAILED(hr)) return hr;
  std::vector<Meeting> meets;
  hr = Meet(polycurve, polygon, mp.points, false, meets);
  if (FAILED(hr)) return hr;
  PointBatch kept;
  for (size_t i = 0; i < mp.points.size(); ++i) {
    if (meets[i].meets) continue;
    const _WKSPointVA& r = mp.points[i];
    const double z = r.m_z, m = r.m_m;
    const LONG id = r.m_id;
    hr = kept.Add(PointCollectionImpl::NewPoint(XY(r), nullptr, mp.awareness));
    if (FAILED(hr)) return hr;
    PointCollectionImpl::PutAttributes(kept[kept.Count() - 1], &z, &m, &id);
  }
  ComPtr<IGeometry> held;
  Multipoint* out = NewMultipoint(0, held);
  if (!out) return E_OUTOFMEMORY;
  hr = out->Points().Adopt(kept);
  if (FAILED(hr)) return hr;
  out->GeometriesChanged();
  *result = held.Detach();
  return S_OK;
}

// The polycurve's intersection with the point: inCallerOrder when the polycurve is the
// caller's first operand.
HRESULT IntersectionWithPoint(IGeometry* polycurve, bool polygon, IGeometry* point, bool inCallerOrder,
                              IGeometry** result) {
  PointOperand p;
  HRESULT hr = g_ReadPointOperand(point, p);
  if (FAILED(hr)) return hr;
  const LONG aw = inCallerOrder ? AwarenessOf(polycurve) : p.awareness;
  const bool boundaryCase = inCallerOrder && aw != 0;
  std::vector<Meeting> meets;
  hr = Meet(polycurve, polygon, p.points, boundaryCase, meets);
  if (FAILED(hr)) return hr;
  const Meeting& m = meets.front();
  if (!m.meets) return NewPoint(c_Empty, aw, result);
  if (boundaryCase && m.onSegment) return NewPoint(m.nearest, aw, result);
  // A copy; with the polycurve first it takes the polycurve's awareness (none clears it).
  return NewPoint(p.points.front(), inCallerOrder ? aw : p.awareness, result);
}

HRESULT IntersectionWithMultipoint(IGeometry* polycurve, bool polygon, IGeometry* multipoint, bool inCallerOrder,
                                   IGeometry** result) {
  PointOperand mp;
  HRESULT hr = g_ReadPointOperand(multipoint, mp);
  if (FAILED(hr)) return hr;
  const LONG aw = inCallerOrder ? AwarenessOf(polycurve) : mp.awareness;
  const bool boundaryCase = inCallerOrder && aw != 0;
  ComPtr<IGeometry> held;
  Multipoint* out = NewMultipoint(aw, held);
  if (!out) return E_OUTOFMEMORY;
  WKSEnvelope points = WKS::EmptyEnvelope();
  for (const _WKSPointVA& r : mp.points)
    if (!g_IsEmptyRecord(r)) {
      const WKSEnvelope e{r.m_x, r.m_y, r.m_x, r.m_y};
      points = WKS::IsEmpty(points) ? e : WKS::Union(points, e);
    }
  WKSEnvelope box = PairDispatch::BoxOf(polycurve);
  const double t = Vector2D::ToleranceOrZero();
  if (!WKS::IsEmpty(box)) WKS::Expand(box, t, t);
  if (WKS::IsEmpty(points) || WKS::IsEmpty(box) || !WKS::Intersects(points, box)) {
    *result = held.Detach();  // apart: empty, not marked known simple
    return S_OK;
  }
  std::vector<Meeting> meets;
  hr = Meet(polycurve, polygon, mp.points, boundaryCase, meets);
  if (FAILED(hr)) return hr;
  std::vector<_WKSPointVA> kept;
  for (size_t i = 0; i < mp.points.size(); ++i) {
    const Meeting& m = meets[i];
    if (!m.meets) continue;
    kept.push_back(boundaryCase && m.onSegment ? m.nearest : mp.points[i]);
  }
  _WKSPointVA none{};  // the setter wants records even for none
  hr = out->SetWKSPointVA(static_cast<LONG>(kept.size()), kept.empty() ? &none : kept.data());
  if (FAILED(hr)) return hr;
  out->put_IsKnownSimple(VARIANT_TRUE);
  *result = held.Detach();
  return S_OK;
}

}  // namespace

namespace SetKernels {

HRESULT DifferencePtPl(IGeometry* point, IGeometry* polyline, bool, IGeometry** result) {
  return DifferenceOfPoint(point, polyline, false, result);
}
HRESULT DifferencePtPo(IGeometry* point, IGeometry* polygon, bool, IGeometry** result) {
  return DifferenceOfPoint(point, polygon, true, result);
}
HRESULT DifferenceMptPl(IGeometry* multipoint, IGeometry* polyline, bool, IGeometry** result) {
  return DifferenceOfMultipoint(multipoint, polyline, false, result);
}
HRESULT DifferenceMptPo(IGeometry* multipoint, IGeometry* polygon, bool, IGeometry** result) {
  return DifferenceOfMultipoint(multipoint, polygon, true, result);
}
HRESULT IntersectPlPt(IGeometry* polyline, IGeometry* point, bool inCallerOrder, IGeometry** result) {
  return IntersectionWithPoint(polyline, false, point, inCallerOrder, result);
}
HRESULT IntersectPoPt(IGeometry* polygon, IGeometry* point, bool inCallerOrder, IGeometry** result) {
  return IntersectionWithPoint(polygon, true, point, inCallerOrder, result);
}
HRESULT IntersectPlMpt(IGeometry* polyline, IGeometry* multipoint, bool inCallerOrder, IGeometry** result) {
  return IntersectionWithMultipoint(polyline, false, multipoint, inCallerOrder, result);
}
HRESULT IntersectPoMpt(IGeometry* polygon, IGeometry* multipoint, bool inCallerOrder, IGeometry** result) {
  return IntersectionWithMultipoint(polygon, true, multipoint, inCallerOrder, result);
}

}  // namespace SetKernels

}  // namespace KOVA
