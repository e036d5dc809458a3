// The polyline's clipping family, through QueryClippedDenseEx, and its boundary.
#include "geometry/polycurves/Polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"

namespace KOVA {

// The window's pieces need the edit representation: the clip answers what its opening
// settles (a window that holds or misses the polyline, or a bad window).
HRESULT Polyline::QueryClippedDenseEx(IEnvelope* clipper, double, short, IGeometry* result, short) {
  return QueryClippedAnswered(clipper, result);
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
