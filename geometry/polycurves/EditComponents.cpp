// The polygon split into components: connected (each exterior ring with the interior rings it
// holds) or outermost (an exterior ring inside a hole of a larger one joins that one's
// component), as new polygons or as bags of them. Both read the canonical ring order.
#include <algorithm>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditRingWork.h"
#include "vexa/multipoint.h"

namespace KOVA {

namespace {

struct ExteriorRecord {
  double area;
  LONG index;
};

// The components of a simple polygon in canonical order are simple themselves; a failed call
// hands none of them out.
class Components {
 public:
  Components(IPolygon** slots, LONG count) : m_slots(slots), m_count(count) {
    for (LONG k = 0; k < count; ++k) m_slots[k] = nullptr;
  }
  ~Components() {
    if (m_kept) return;
    for (LONG k = 0; k < m_made; ++k) {
      m_slots[k]->Release();
      m_slots[k] = nullptr;
    }
  }
  Components(const Components&) = delete;
  Components& operator=(const Components&) = delete;
  IPolygon** Next() { return &m_slots[m_made]; }
  void Made() { ++m_made; }
  LONG MadeCount() const { return m_made; }
  IPolygon* At(LONG k) const { return m_slots[k]; }
  LONG Room() const { return m_count; }
  HRESULT Keep() {
    for (LONG k = 0; k < m_made; ++k) {
      ComPtr<ITopologicalOperator2> topology;
      if (SUCCEEDED(topology.QueryFrom(m_slots[k]))) topology->put_IsKnownSimple(VARIANT_TRUE);
    }
    m_kept = true;
    return S_OK;
  }

 private:
  IPolygon** m_slots;
  LONG m_count;
  LONG m_made = 0;
  bool m_kept = false;
};

}  // namespace

HRESULT EditPolygon::NewComponent(IPolygon** slot) {
  ComPtr<IPolygon> component;
  HRESULT hr = component.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return hr;
  component->putref_SpatialReference(m_spatialReference);
  hr = AssimilateGeometry(component.Get());
  if (FAILED(hr)) return hr;
  *slot = component.Detach();
  return S_OK;
}

HRESULT EditPolygon::AddToComponent(IPolygon* component, LONG index) {
  ComPtr<IGeometryCollection> parts;
  HRESULT hr = parts.QueryFrom(component);
  if (FAILED(hr)) return hr;
  return parts->AddGeometry(Part(index), nullptr, nullptr);
}

HRESULT EditPolygon::GetConnectedComponents(LONG count, IPolygon** components) {
  if (!components) return E_POINTER;
  for (LONG k = 0; k < count; ++k) components[k] = nullptr;
  HRESULT hr = CheckKnownSimple(IID_IPolygon2);
  if (FAILED(hr)) return hr;
  const LONG exteriors = ExteriorCount();
  if (count < 0 || count > exteriors) return CountOutOfRange(IID_IPolygon2);
  return vxGuard(this, IID_IPolygon2, [&]() -> HRESULT {
    if (exteriors < PartCount() && !UpdateRingOrdering())
      return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon2);
    Components made(components, count);
    IPolygon* current = nullptr;
    for (LONG i = 0; i < PartCount(); ++i) {
      if (IsExteriorPart(i)) {
        if (made.MadeCount() == count) break;
        HRESULT step = NewComponent(made.Next());
        if (FAILED(step)) return step;
        current = made.At(made.MadeCount());
        made.Made();
      }
      // An interior ring before every exterior ring (an order taken as read) belongs to none.
      if (!current) continue;
      HRESULT step = AddToComponent(current, i);
      if (FAILED(step)) return step;
    }
    return made.Keep();
  });
}

HRESULT EditPolygon::GetOutermostComponents(LONG count, IPolygon** components, VARIANT_BOOL* more) {
  LONG made = 0;
  return OutermostComponents(count, &made, components, more);
}

HRESULT EditPolygon::OutermostComponents(LONG count, LONG* made, IPolygon** components, VARIANT_BOOL* more) {
  *made = 0;
  if (more) *more = VARIANT_FALSE;
  if (!components) return E_POINTER;
  HRESULT hr = CheckKnownSimple(IID_IPolygon2);
  if (FAILED(hr)) return hr;
  if (count < 1) {
    if (more && PartCount() > 0) *more = VARIANT_TRUE;
    return CountOutOfRange(IID_IPolygon2);
  }
  return vxGuard(this, IID_IPolygon2, [&]() -> HRESULT {
    Components out(components, count);
    bool leftOut = false;
    const LONG n = PartCount();
    const LONG exteriors = ExteriorCount();
    if (exteriors == n) {
      for (LONG i = 0; i < n && out.MadeCount() < count; ++i) {
        HRESULT step = NewComponent(out.Next());
        if (FAILED(step)) return step;
        IPolygon* component = out.At(out.MadeCount());
        out.Made();
        step = AddToComponent(component, i);
        if (FAILED(step)) return step;
      }
      leftOut = exteriors > count;
    } else {
      if (!UpdateRingOrdering()) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon2);
      LocalArray<ExteriorRecord, 10> records(static_cast<size_t>(exteriors));
      LONG e = 0;
      for (LONG i = 0; i < n; ++i) {
        const double area = PartArea(i);
        if (area > 0.0) records[static_cast<size_t>(e++)] = {area, i};
      }
      // Largest first; equal areas keep their part order.
      std::stable_sort(records.data(), records.data() + e,
                       [](const ExteriorRecord& a, const ExteriorRecord& b) { return a.area > b.area; });
      LocalArray<LONG, 10> firstRings(static_cast<size_t>(count < e ? count : e));
      Point label(static_cast<IUnknown*>(nullptr));
      IGeometry* labelGeometry = static_cast<IGeometry*>(static_cast<IPoint*>(&label));
      for (LONG r = 0; r < e; ++r) {
        const LONG ring = records[static_cast<size_t>(r)].index;
        IPolygon* receiver = nullptr;
        if (r > 0) {
          ComPtr<IArea> area;
          HRESULT step = area.QueryFrom(Part(ring));
          if (SUCCEEDED(step)) step = area->QueryLabelPoint(&label);
          if (FAILED(step)) return step;
          // Each component's first ring is its largest exterior ring, tested as an area.
          for (LONG k = 0; k < out.MadeCount() && !receiver; ++k)
            if (g_ContainsRiPt(Part(firstRings[static_cast<size_t>(k)]), labelGeometry)) receiver = out.At(k);
        }
        if (!receiver) {
          if (out.MadeCount() == count) {
            leftOut = true;
            continue;
          }
          HRESULT step = NewComponent(out.Next());
          if (FAILED(step)) return step;
          firstRings[static_cast<size_t>(out.MadeCount())] = ring;
          receiver = out.At(out.MadeCount());
          out.Made();
        }
        for (LONG j = ring; j == ring || (j < n && !IsExteriorPart(j)); ++j) {
          HRESULT step = AddToComponent(receiver, j);
          if (FAILED(step)) return step;
        }
      }
    }
    *made = out.MadeCount();
    if (more && leftOut) *more = VARIANT_TRUE;
    return out.Keep();
  });
}

HRESULT EditPolygon::get_ConnectedComponentBag(IGeometryBag** bag) {
  return MakeBag<IPolygon>(
      [&](LONG* count) { return get_ExteriorRingCount(count); },
      [&](LONG count, IPolygon** slots, LONG* written) {
        *written = count;
        return GetConnectedComponents(count, slots);
      },
      bag);
}

// A polygon that is not known simple has no components to tell, and a component that could
// not be made is not left out of the bag silently: both fail the bag.
HRESULT EditPolygon::get_OutermostComponentBag(IGeometryBag** bag) {
  return MakeBag<IPolygon>(
      [&](LONG* count) { return get_ExteriorRingCount(count); },
      [&](LONG count, IPolygon** slots, LONG* written) { return OutermostComponents(count, written, slots, nullptr); },
      bag);
}

}  // namespace KOVA
