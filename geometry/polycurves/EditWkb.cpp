// Well-known binary of the edit representation: written from its parts, read through a
// temporary shape representation into new parts. Curves reach here densified (the facade
// writes a densified copy), so every part is its vertices.
#include <cmath>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyWkbForm.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

namespace {

using Vertices = std::vector<std::vector<WKSPoint>>;

HRESULT ReadVertices(EditPolyBase& e, Vertices& vertices) {
  const LONG n = e.PartCount();
  vertices.resize(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i) {
    PathBase* part = e.PartImpl(i);
    LONG count = 0;
    HRESULT hr = part->get_PointCount(&count);
    if (FAILED(hr)) return hr;
    vertices[static_cast<size_t>(i)].resize(static_cast<size_t>(count));
    if (count > 0) hr = part->QueryWKSPoints(0, count, vertices[static_cast<size_t>(i)].data());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Which exterior ring holds each hole: the one before it when that holds its inner point (the
// stored order is then kept), else the first larger one in part order that does. Nothing is
// moved: the polygon's ring order stays for its first use to establish.
HRESULT PlaceHoles(EditPolyBase& e, const std::vector<double>& areas, const Vertices& vertices,
                   PolyWkb::RingPlan* plan) {
  const size_t n = areas.size();
  std::vector<int32_t> exteriorOf(n, -1);
  // Inner points lie a fraction of the polygon's XY tolerance inside their rings.
  ToleranceScope scope(static_cast<IGeometry*>(static_cast<IPolycurve*>(&e)), true, 0, false);
  ComPtr<IPoint> inner;
  inner.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  int32_t last = -1;
  for (size_t i = 0; i < n; ++i) {
    if (areas[i] > 0) {
      exteriorOf[i] = last = static_cast<int32_t>(i);
      continue;
    }
    Ring* ring = static_cast<Ring*>(e.PartImpl(static_cast<LONG>(i)));
    if (FAILED(ring->QueryInnerRingPoint(VARIANT_FALSE, inner.Get())))
      return e.Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
    WKSPoint p{};
    inner->QueryCoords(&p.X, &p.Y);
    if (std::isnan(p.X) || std::isnan(p.Y)) return e.Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
    const double a = std::fabs(areas[i]);
    auto holds = [&](int32_t x) {
      const auto& v = vertices[static_cast<size_t>(x)];
      return areas[static_cast<size_t>(x)] > a && PolyWkb::RingContains(v.data(), v.size(), p);
    };
    if (last >= 0 && holds(last)) {
      exteriorOf[i] = last;
      continue;
    }
    for (size_t x = 0; x < n && exteriorOf[i] < 0; ++x)
      if (areas[x] > 0 && static_cast<int32_t>(x) != last && holds(static_cast<int32_t>(x)))
        exteriorOf[i] = static_cast<int32_t>(x);
    if (exteriorOf[i] < 0) return e.Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
  }
  PolyWkb::PlanGroups(exteriorOf, plan);
  return S_OK;
}

// The polygon's ring plan; `vertices` is filled when holes had to be placed.
HRESULT RingPlan(EditPolyBase& e, PolyWkb::RingPlan* plan, Vertices& vertices) {
  const LONG n = e.PartCount();
  std::vector<double> areas(static_cast<size_t>(n));
  std::vector<uint8_t> exterior(static_cast<size_t>(n));
  for (LONG i = 0; i < n; ++i) {
    static_cast<Ring*>(e.PartImpl(i))->get_Area(&areas[static_cast<size_t>(i)]);
    exterior[static_cast<size_t>(i)] = areas[static_cast<size_t>(i)] > 0;
  }
  const bool known = (e.m_flags & EditPolyBase::c_RingOrderValid) != 0;
  switch (PolyWkb::PlanStored(exterior, known, plan)) {
    case PolyWkb::Plan::Ready: return S_OK;
    case PolyWkb::Plan::NoExterior: return e.Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
    case PolyWkb::Plan::NeedsPlacement: break;
  }
  HRESULT hr = ReadVertices(e, vertices);
  return FAILED(hr) ? hr : PlaceHoles(e, areas, vertices, plan);
}

uint64_t TotalPoints(EditPolyBase& e) {
  uint64_t total = 0;
  for (LONG i = 0; i < e.PartCount(); ++i) {
    LONG count = 0;
    e.PartImpl(i)->get_PointCount(&count);
    total += static_cast<uint64_t>(count);
  }
  return total;
}

HRESULT RequireSimple(EditPolyBase& e) {
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (e.get_IsKnownSimple(&simple) == S_OK) return S_OK;
  return e.Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
}

}  // namespace

HRESULT EditPolyBase::get_WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  if (HRESULT hr = RequireSimple(*this); FAILED(hr)) return hr;
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    uint64_t need = PolyWkb::PolylineSize(static_cast<uint64_t>(PartCount()), TotalPoints(*this));
    if (IsPolygonShape()) {
      PolyWkb::RingPlan plan;
      Vertices vertices;
      if (HRESULT hr = RingPlan(*this, &plan, vertices); FAILED(hr)) return hr;
      need = PolyWkb::PolygonSize(plan, TotalPoints(*this));
    }
    if (need > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_IWkb);
    *size = static_cast<LONG>(need);
    return S_OK;
  });
}

HRESULT EditPolyBase::ExportToWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (HRESULT hr = RequireSimple(*this); FAILED(hr)) return hr;
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    const bool polygon = IsPolygonShape();
    PolyWkb::RingPlan plan;
    Vertices vertices;
    if (polygon) {
      if (HRESULT hr = RingPlan(*this, &plan, vertices); FAILED(hr)) return hr;
    }
    if (vertices.empty()) {
      if (HRESULT hr = ReadVertices(*this, vertices); FAILED(hr)) return hr;
    }
    uint64_t points = 0;
    for (const auto& v : vertices) points += v.size();
    const uint64_t need = polygon ? PolyWkb::PolygonSize(plan, points)
                                  : PolyWkb::PolylineSize(static_cast<uint64_t>(vertices.size()), points);
    if (LONG msg = PolyWkb::RoomMessage(need, *size)) return Error(E_INVALIDARG, msg, 0, IID_IWkb);
    auto part = [&](uint32_t i, const WKSPoint** p, uint32_t* count) {
      *p = vertices[i].data();
      *count = static_cast<uint32_t>(vertices[i].size());
    };
    Wkb::Writer w(buffer, static_cast<size_t>(need));
    if (polygon)
      PolyWkb::WritePolygon(w, plan, part);
    else
      PolyWkb::WritePolyline(w, static_cast<uint32_t>(vertices.size()), part);
    *size = static_cast<LONG>(need);
    return S_OK;
  });
}

// Read into a shape representation of the kind, then rebuilt as parts: a refused form leaves
// the parts as they were. The ring order is left for its first use to establish.
HRESULT EditPolyBase::ImportFromWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    ShapePolyBase* temporary = IsPolygonShape() ? static_cast<ShapePolyBase*>(new ShapePolygon(nullptr))
                                                : static_cast<ShapePolyBase*>(new ShapePolyline(nullptr));
    struct Release {
      ShapePolyBase* s;
      ~Release() { s->InternalRelease(); }
    } release{temporary};
    temporary->putref_SpatialReference(m_spatialReference);
    LONG read = *size;
    HRESULT hr = temporary->ImportWkb(m_awareness, &read, buffer);
    if (FAILED(hr)) return hr;
    hr = _Assign(*temporary);
    if (FAILED(hr)) return hr;
    m_flags = static_cast<uint16_t>((m_flags | c_KnownSimple) & ~c_RingOrderValid);
    *size = read;
    return S_OK;
  });
}

}  // namespace KOVA
