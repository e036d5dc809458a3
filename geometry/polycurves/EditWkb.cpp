// Well-known binary of the edit representation: written from its parts, read through a
// temporary shape representation into new parts. Curves reach here densified (the facade
// writes a densified copy), so every part is its vertices.
#include <cmath>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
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

// The rings' exterior flags in part order, and how many are exterior.
std::vector<uint8_t> ExteriorFlags(EditPolygon& polygon, size_t* exteriors) {
  const LONG n = polygon.PartCount();
  std::vector<uint8_t> exterior(static_cast<size_t>(n));
  *exteriors = 0;
  for (LONG i = 0; i < n; ++i) {
    exterior[static_cast<size_t>(i)] = polygon.IsExteriorPart(i);
    *exteriors += exterior[static_cast<size_t>(i)];
  }
  return exterior;
}

HRESULT NoExterior(EditPolyBase& e) { return e.Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon); }

// The polygon's rings are put in canonical order in the polygon itself, then written as they
// are stored.
HRESULT OrderedRingPlan(EditPolygon& polygon, PolyWkb::RingPlan* plan) {
  if (!polygon.UpdateRingOrdering()) return NoExterior(polygon);
  size_t exteriors = 0;
  const std::vector<uint8_t> exterior = ExteriorFlags(polygon, &exteriors);
  if (exteriors == 0 && !exterior.empty()) return NoExterior(polygon);
  PolyWkb::PlanStored(exterior, plan);
  return S_OK;
}

// The size of what the export writes once the order is established, without establishing it:
// every exterior ring opens a polygon of the canonical order.
HRESULT PolygonFormSize(EditPolygon& polygon, uint64_t points, uint64_t* need) {
  size_t exteriors = 0;
  const std::vector<uint8_t> exterior = ExteriorFlags(polygon, &exteriors);
  if (exteriors == 0 && !exterior.empty()) return NoExterior(polygon);
  if (polygon.m_flags & EditPolyBase::c_RingOrderValid) {
    PolyWkb::RingPlan plan;
    PolyWkb::PlanStored(exterior, &plan);
    *need = PolyWkb::PolygonSize(plan, points);
  } else {
    *need = PolyWkb::PolygonSize(exteriors, exterior.size(), points);
  }
  return S_OK;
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
  return e.Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
}

}  // namespace

HRESULT EditPolyBase::get_WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  if (HRESULT hr = RequireSimple(*this); FAILED(hr)) return hr;
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    uint64_t need = PolyWkb::PolylineSize(static_cast<uint64_t>(PartCount()), TotalPoints(*this));
    if (IsPolygonShape()) {
      if (HRESULT hr = PolygonFormSize(static_cast<EditPolygon&>(*this), TotalPoints(*this), &need); FAILED(hr))
        return hr;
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
      if (HRESULT hr = OrderedRingPlan(static_cast<EditPolygon&>(*this), &plan); FAILED(hr)) return hr;
    }
    if (HRESULT hr = ReadVertices(*this, vertices); FAILED(hr)) return hr;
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
