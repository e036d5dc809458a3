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
#include "geometry/polycurves/core/PolyView.h"

namespace KOVA {

namespace {

// The parts' vertices as their point collections answer them (the first segment's start, then
// every segment's end; a one-point part's vertex), read in place from the parts' stores: line
// records as they are, the specials' ends as the view resolved them. Another maker's part is
// read through its point collection.
class PartVertices {
 public:
  // Throws std::bad_alloc.
  explicit PartVertices(EditPolyBase& e) {
    const LONG n = e.PartCount();
    m_parts.resize(static_cast<size_t>(n));
    m_scratch.resize(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) {
      Part& p = m_parts[static_cast<size_t>(i)];
      if (PathBase* own = e.PartImpl(i)) {
        p.view = own->Store().View(m_scratch[static_cast<size_t>(i)]);
        if (p.view.segments > 0) {
          p.count = static_cast<uint32_t>(p.view.segments) + 1;
        } else if (own->IsOnePoint()) {
          p.count = 1;
          p.copy.resize(1);
          if (FAILED(own->QueryWKSPoints(0, 1, p.copy.data()))) p.count = 0;
        }
        continue;
      }
      ComPtr<IPointCollection> points;
      LONG count = 0;
      if (FAILED(points.QueryFrom(e.Part(i))) || FAILED(points->get_PointCount(&count)) || count <= 0) continue;
      p.copy.resize(static_cast<size_t>(count));
      if (SUCCEEDED(points->QueryWKSPoints(0, count, p.copy.data()))) p.count = static_cast<uint32_t>(count);
    }
  }

  uint32_t Parts() const { return static_cast<uint32_t>(m_parts.size()); }
  uint32_t Count(uint32_t i) const { return m_parts[i].count; }
  uint64_t Total() const {
    uint64_t total = 0;
    for (const Part& p : m_parts) total += p.count;
    return total;
  }
  void Write(Wkb::Writer& w, uint32_t i) const {
    const Part& p = m_parts[i];
    if (p.view.segments == 0) {
      w.WriteXYs(reinterpret_cast<const double*>(p.copy.data()), p.count);
      return;
    }
    const PolyCore::PartView& v = p.view;
    int32_t next = 0;
    auto end = [&](int32_t k, bool to) -> const WKSPoint& {
      while (next < v.specialCount && v.specials[next].index < k) ++next;
      if (next < v.specialCount && v.specials[next].index == k)
        return to ? v.specials[next].ends.to : v.specials[next].ends.from;
      return to ? v.To(static_cast<size_t>(k)) : v.From(static_cast<size_t>(k));
    };
    w.WriteXYs(&end(0, false).X, 1);
    for (int32_t k = 0; k < v.segments; ++k) w.WriteXYs(&end(k, true).X, 1);
  }

 private:
  struct Part {
    PolyCore::PartView view;
    std::vector<WKSPoint> copy;  // a one-point part's vertex, another maker's part's vertices
    uint32_t count = 0;
  };
  std::vector<Part> m_parts;
  std::vector<PolyCore::ViewScratch> m_scratch;
};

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
    const uint64_t points = PartVertices(*this).Total();
    uint64_t need = PolyWkb::PolylineSize(static_cast<uint64_t>(PartCount()), points);
    if (IsPolygonShape()) {
      if (HRESULT hr = PolygonFormSize(static_cast<EditPolygon&>(*this), points, &need); FAILED(hr)) return hr;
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
    if (polygon) {
      if (HRESULT hr = OrderedRingPlan(static_cast<EditPolygon&>(*this), &plan); FAILED(hr)) return hr;
    }
    const PartVertices vertices(*this);
    const uint64_t points = vertices.Total();
    const uint64_t need =
        polygon ? PolyWkb::PolygonSize(plan, points) : PolyWkb::PolylineSize(vertices.Parts(), points);
    if (LONG msg = PolyWkb::RoomMessage(need, *size)) return Error(E_INVALIDARG, msg, 0, IID_IWkb);
    auto count = [&](uint32_t i) { return vertices.Count(i); };
    auto write = [&](Wkb::Writer& out, uint32_t i) { vertices.Write(out, i); };
    Wkb::Writer w(buffer, static_cast<size_t>(need));
    if (polygon)
      PolyWkb::WritePolygonRuns(w, plan, count, write);
    else
      PolyWkb::WritePolylineRuns(w, vertices.Parts(), count, write);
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
