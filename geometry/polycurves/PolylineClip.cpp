// The polyline's clipping family, through QueryClippedDenseEx, and its boundary.
#include "geometry/polycurves/Polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "kernel/Vector.h"

namespace KOVA {

// Clips without the topology engine: the segments are cut where they cross the window's
// boundary and the pieces inside become the result's parts (see ClipSegmentsToWindow). The
// tolerance is the caller's when one is in force, unless it is coarse against the window or
// the clip is for display: then the default grid's for the window.
HRESULT Polyline::QueryClippedDenseEx(IEnvelope* clipper, double, short forDisplay, IGeometry* result,
                                      short exactWindow) {
  if (!clipper || !result) return E_POINTER;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    WKSEnvelope window = WKS::EmptyEnvelope();
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (clipper->get_IsEmpty(&empty) != S_OK) clipper->QueryWKSCoords(&window);
    LONG awareness = 0;
    m_rep->get_AttributeAwareness(&awareness);
    std::optional<AttributeToleranceScope> attributes;
    std::optional<ToleranceScope> xy;
    const double t = BeginClipTolerances(clipper, window, forDisplay != 0,
                                         !forDisplay && (awareness & (kovaAttrZ | kovaAttrM)), attributes, xy);
    // A window without area is refused as such by the pretest, not as shrunk to nothing.
    WKSEnvelope pretest = window, inner = window;
    WKS::Expand(inner, -t, -t);
    if (!exactWindow && !WKS::IsEmpty(inner)) pretest = inner;
    ComPtr<IGeometryCollection> parts;
    HRESULT hr = QueryClippedIni(pretest, result, parts.Address());
    if (hr != S_FALSE) return hr;
    ComPtr<IEnumSegment> segments;
    if (FAILED(hr = get_EnumSegments(segments.Address()))) return hr;
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    return EditPolyBase::ClipSegmentsToWindow(segments.Get(), clipper, t, exactWindow != 0, sr.Get(), awareness,
                                              parts.Get());
  });
}

namespace {

template <class T>
void Put(std::vector<BYTE>& out, T v) {
  const size_t at = out.size();
  out.resize(at + sizeof v);
  std::memcpy(out.data() + at, &v, sizeof v);
}

// The range of the values that are not NaN (NaN, NaN when there is none).
void PutRange(std::vector<BYTE>& out, const std::vector<double>& values) {
  double lo = c_WKSNaN, hi = c_WKSNaN;
  for (double v : values) {
    if (std::isnan(v)) continue;
    if (!(v >= lo)) lo = v;
    if (!(v <= hi)) hi = v;
  }
  Put(out, lo);
  Put(out, hi);
}

}  // namespace

// Every distinct part end once, with its attributes: the ends go into a multipoint through
// its shape buffer, whose simplification sorts them and drops repeats within the tolerance.
HRESULT Polyline::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  ShapePolyBase* s = Shape();
  if (!s) return PendingAnswer(this, IID_ITopologicalOperator);
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (get_IsKnownSimple(&simple) != S_OK) return Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry> ends;
    ends.Attach(static_cast<IGeometry5*>(new Multipoint(static_cast<IUnknown*>(nullptr))));
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    ends->putref_SpatialReference(sr.Get());
    std::vector<int32_t> at;
    for (int32_t part = 0; part < s->m_partCount; ++part) {
      const int32_t first = s->m_partStarts[part];
      const int32_t last = (part + 1 < s->m_partCount ? s->m_partStarts[part + 1] : s->m_pointCount) - 1;
      if (first < 0 || last < first || last >= s->m_pointCount) continue;
      at.push_back(first);
      at.push_back(last);
    }
    // Repeated ends go now, sorted as the multipoint's simplification leaves them; that one
    // also merges ends within the tolerance.
    const WKSPoint* xy = s->m_points;
    auto before = [xy](int32_t a, int32_t b) { return xy[a].X < xy[b].X || (xy[a].X == xy[b].X && xy[a].Y < xy[b].Y); };
    auto same = [xy](int32_t a, int32_t b) { return xy[a].X == xy[b].X && xy[a].Y == xy[b].Y; };
    std::stable_sort(at.begin(), at.end(), before);
    at.erase(std::unique(at.begin(), at.end(), same), at.end());
    if (!at.empty()) {
      const uint32_t type = static_cast<uint32_t>(kovaShapeGeneralMultipoint) |
                            (s->m_zs ? ShapePolyBase::c_ZBit : 0u) | (s->m_ms ? ShapePolyBase::c_MBit : 0u) |
                            (s->m_ids ? ShapePolyBase::c_IDBit : 0u);
      std::vector<WKSPoint> points;
      for (int32_t i : at) points.push_back(s->m_points[i]);
      const WKSEnvelope box = WKS::EnvelopeOf(static_cast<long>(points.size()), points.data());
      std::vector<BYTE> buffer;
      Put(buffer, type);
      for (double v : {box.XMin, box.YMin, box.XMax, box.YMax}) Put(buffer, v);
      Put(buffer, static_cast<int32_t>(at.size()));
      for (const WKSPoint& p : points) Put(buffer, p.X), Put(buffer, p.Y);
      for (const double* values : {s->m_zs, s->m_ms}) {
        if (!values) continue;
        std::vector<double> picked;
        for (int32_t i : at) picked.push_back(values[i]);
        PutRange(buffer, picked);
        for (double v : picked) Put(buffer, v);
      }
      if (s->m_ids)
        for (int32_t i : at) Put(buffer, s->m_ids[i]);
      ComPtr<IKOVAShape2> shape;
      HRESULT hr = shape.QueryFrom(ends.Get());
      LONG size = static_cast<LONG>(buffer.size());
      if (SUCCEEDED(hr)) hr = shape->ImportFromKOVAShapeEx(0, &size, buffer.data());
      if (FAILED(hr)) return hr;
      ComPtr<ITopologicalOperator> topo;
      if (SUCCEEDED(hr = topo.QueryFrom(ends.Get()))) {
        ErrorRecordScope keep;  // a multipoint that cannot simplify yet holds the exact ends
        hr = topo->Simplify();
        if (hr != E_NOTIMPL) keep.Finish(hr);
      }
      if (FAILED(hr) && hr != E_NOTIMPL) return hr;
    }
    *boundary = ends.Detach();
    return S_OK;
  });
}

}  // namespace KOVA
