// The polygon's ring structure: which rings are exterior (positive area, clockwise) and which
// interior, the canonical ring order that puts every interior ring right after the exterior
// ring holding it, the ring queries that read it and the ring bags.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditRingWork.h"

namespace KOVA {

namespace {

struct ExteriorRecord {
  double area;
  LONG index;
};

// Where a ring goes: an exterior ring heads its own group (exterior -1), an interior ring
// joins the group of the exterior ring that holds it.
struct Placement {
  LONG index;
  LONG exterior;
};

// Groups in the former order of their exterior rings, each exterior ring first, the interior
// rings of a group in their former order.
bool PlacedBefore(const Placement& a, const Placement& b) {
  const LONG groupA = a.exterior < 0 ? a.index : a.exterior;
  const LONG groupB = b.exterior < 0 ? b.index : b.exterior;
  if (groupA != groupB) return groupA < groupB;
  const bool interiorA = a.exterior >= 0, interiorB = b.exterior >= 0;
  if (interiorA != interiorB) return !interiorA;
  return a.index < b.index;
}

// The thread's XY tolerance lowered for the containment tests of one ring, put back after.
class LoweredTolerance {
 public:
  LoweredTolerance(double tolerance, double factor) : m_globals(GetGlobals()), m_saved(m_globals->xyTolerance) {
    m_globals->xyTolerance = tolerance * factor;
  }
  ~LoweredTolerance() { m_globals->xyTolerance = m_saved; }
  LoweredTolerance(const LoweredTolerance&) = delete;
  LoweredTolerance& operator=(const LoweredTolerance&) = delete;

 private:
  ThreadGlobals* m_globals;
  double m_saved;
};

}  // namespace

// ---- Ring classification ---------------------------------------------------------------------

double EditPolygon::PartArea(LONG index) const {
  ComPtr<IArea> area;
  double value = NumericConstants::TheNaN;
  if (FAILED(area.QueryFrom(Part(index))) || FAILED(area->get_Area(&value))) return NumericConstants::TheNaN;
  return value;
}

LONG EditPolygon::ExteriorCount() const {
  LONG count = 0;
  for (LONG i = 0; i < PartCount(); ++i)
    if (IsExteriorPart(i)) ++count;
  return count;
}

// The stored pointers are the parts' IPath faces; a ring of another origin may answer IPath
// with another pointer each time, so its identity is the last resort.
LONG EditPolygon::FindPart(IUnknown* ring) const {
  ComPtr<IPath> path;
  if (SUCCEEDED(path.QueryFrom(ring)))
    for (LONG i = 0; i < PartCount(); ++i)
      if (Part(i) == path.Get()) return i;
  ComPtr<IUnknown> identity;
  if (FAILED(identity.QueryFrom(ring))) return -1;
  for (LONG i = 0; i < PartCount(); ++i) {
    ComPtr<IUnknown> its;
    if (SUCCEEDED(its.QueryFrom(Part(i))) && its.Get() == identity.Get()) return i;
  }
  return -1;
}

LONG EditPolygon::InteriorRunAfter(LONG index) const {
  LONG j = index + 1;
  while (j < PartCount() && !IsExteriorPart(j)) ++j;
  return j - index - 1;
}

HRESULT EditPolygon::CheckKnownSimple(REFIID iid) {
  VARIANT_BOOL simple = VARIANT_FALSE;
  if (get_IsKnownSimple(&simple) == S_OK) return S_OK;
  return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, iid);
}

HRESULT EditPolygon::CountOutOfRange(REFIID iid) {
  return Error(VX_E_RING_COUNT_OUT_OF_RANGE, c_msgRingCountOutOfRange, 0, iid);
}

HRESULT EditPolygon::HandOutRing(LONG index, IRing** ring) {
  return Part(index)->QueryInterface(IID_IRing, reinterpret_cast<void**>(ring));
}

int EditPolygon::s_WKSPointCompare(const void* a, const void* b) {
  const auto& p = *static_cast<const WKSPoint*>(a);
  const auto& q = *static_cast<const WKSPoint*>(b);
  const ThreadGlobals* g = GetGlobals();
  const double tolerance = g->xyToleranceSet && !std::isnan(g->xyTolerance) ? g->xyTolerance : 0.0;
  if (p.X > q.X + tolerance) return 1;
  if (p.X < q.X - tolerance) return -1;
  if (p.Y > q.Y + tolerance) return 1;
  if (p.Y < q.Y - tolerance) return -1;
  return 0;
}

// ---- The canonical order ---------------------------------------------------------------------

// The bit is set only once the order holds: a failed ordering leaves it clear, so no query
// takes an order that was never established as valid. Nested calls (a kernel that asks the
// polygon back) cannot see an order that is still being made and answer false.
bool EditPolygon::UpdateRingOrdering() {
  if (m_flags & c_RingOrderValid) return true;
  if (m_orderingRings) return false;
  m_orderingRings = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{m_orderingRings};

  const LONG n = PartCount();
  LocalArray<ExteriorRecord, 10> exteriors(static_cast<size_t>(n));
  LONG e = 0;
  for (LONG i = 0; i < n; ++i) {
    const double area = PartArea(i);
    if (area > 0.0) exteriors[static_cast<size_t>(e++)] = {area, i};
  }
  auto established = [&] {
    m_flags |= c_RingOrderValid;
    return true;
  };
  if (n == 0 || e == n) return established();
  if (e == 0) return false;  // interior rings and no exterior ring to hold them
  // One exterior ring holds every other ring: it only has to come first.
  if (e == 1) {
    const LONG outer = exteriors[0].index;
    if (outer != 0) {
      std::swap(m_parts.data[0], m_parts.data[outer]);
      InvalThis(geometryInvalEnvelope, false);  // part indexes moved: the indexes over them go
    }
    return established();
  }

  IGeometry* self = static_cast<IGeometry*>(static_cast<IPolygon4*>(this));
  ToleranceScope scope(self, false, 0, false);
  const ThreadGlobals* g = GetGlobals();
  const double tolerance = g->xyToleranceSet ? g->xyTolerance : NumericConstants::TheNaN;
  // Containment asks the facade's index; the setting stays on afterwards.
  ComPtr<ISpatialIndex> index;
  if (SUCCEEDED(index.QueryFrom(self))) index->put_AllowIndexing(VARIANT_TRUE);

  // The exterior records by area, smallest first: the innermost exterior ring that holds a
  // point is the first of them, past the hole's own size, that contains it.
  LocalArray<LONG, 10> bySize(static_cast<size_t>(e));
  for (LONG k = 0; k < e; ++k) bySize[static_cast<size_t>(k)] = k;
  std::stable_sort(bySize.data(), bySize.data() + e, [&](LONG a, LONG b) {
    return exteriors[static_cast<size_t>(a)].area < exteriors[static_cast<size_t>(b)].area;
  });

  LocalArray<Placement, 20> placements(static_cast<size_t>(n));
  Point inner(static_cast<IUnknown*>(nullptr));
  IGeometry* innerGeometry = static_cast<IGeometry*>(static_cast<IPoint*>(&inner));
  bool inPlace = true;
  LONG passed = 0;  // exterior rings passed so far
  for (LONG i = 0; i < n; ++i) {
    if (passed < e && exteriors[static_cast<size_t>(passed)].index == i) {
      placements[static_cast<size_t>(i)] = {i, -1};
      ++passed;
      continue;
    }
    const double size = std::fabs(PartArea(i));
    ComPtr<IRingImpl> ring;
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (FAILED(ring.QueryFrom(Part(i))) || ring->QueryInnerRingPoint(VARIANT_FALSE, &inner) != S_OK ||
        FAILED(inner.get_IsEmpty(&empty)) || empty)
      return false;
    LoweredTolerance lowered(tolerance, 0.01);
    auto holds = [&](LONG k) {
      const ExteriorRecord& r = exteriors[static_cast<size_t>(k)];
      return r.area > size && g_ContainsPoPt(self, innerGeometry, r.index);
    };
    // The first exterior ring of larger size that holds the point, up to (not including)
    // those of size limit or more.
    auto innermost = [&](double limit, LONG skip) -> LONG {
      for (LONG j = 0; j < e; ++j) {
        const LONG k = bySize[static_cast<size_t>(j)];
        if (!(exteriors[static_cast<size_t>(k)].area < limit)) break;
        if (k != skip && holds(k)) return k;
      }
      return -1;
    };
    // The exterior ring just passed usually holds the ring; only a smaller one inside it (an
    // island in one of its holes) may then hold it instead.
    const LONG candidate = passed - 1;
    LONG holder = -1;
    if (candidate >= 0 && holds(candidate)) {
      holder = innermost(exteriors[static_cast<size_t>(candidate)].area, candidate);
      if (holder < 0) holder = candidate;
    } else {
      holder = innermost(std::numeric_limits<double>::infinity(), candidate);
    }
    if (holder < 0) return false;
    if (holder != candidate) inPlace = false;
    placements[static_cast<size_t>(i)] = {i, exteriors[static_cast<size_t>(holder)].index};
  }
  if (!inPlace) {
    std::stable_sort(placements.data(), placements.data() + n, PlacedBefore);
    LocalArray<IPath*, 20> moved(static_cast<size_t>(n));
    for (LONG k = 0; k < n; ++k) moved[static_cast<size_t>(k)] = m_parts.data[placements[static_cast<size_t>(k)].index];
    std::copy(moved.data(), moved.data() + n, m_parts.data);
    InvalThis(geometryInvalEnvelope, false);
  }
  return established();
}

// ---- Ring queries ------------------------------------------------------------------------------

HRESULT EditPolygon::get_ExteriorRingCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  HRESULT hr = CheckKnownSimple(IID_IPolygon);
  if (FAILED(hr)) return hr;
  *count = ExteriorCount();
  return S_OK;
}

HRESULT EditPolygon::QueryExteriorRingsEx(LONG count, IRing** rings) {
  if (!rings || count == 0) return E_POINTER;
  HRESULT hr = CheckKnownSimple(IID_IPolygon);
  if (FAILED(hr)) return hr;
  if (count < 0 || count > ExteriorCount()) return CountOutOfRange(IID_IPolygon2);
  LONG written = 0;
  for (LONG i = 0; i < PartCount() && written < count; ++i) {
    if (!IsExteriorPart(i)) continue;
    hr = HandOutRing(i, &rings[written]);
    if (FAILED(hr)) {
      while (written > 0) {
        rings[--written]->Release();
        rings[written] = nullptr;
      }
      return hr;
    }
    ++written;
  }
  return S_OK;
}

// The count's failure is not the answer: the array call refuses a count of 0 itself.
HRESULT EditPolygon::QueryExteriorRings(IRing** rings) {
  LONG count = 0;
  get_ExteriorRingCount(&count);
  return QueryExteriorRingsEx(count, rings);
}

HRESULT EditPolygon::get_InteriorRingCount(IRing* exteriorRing, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!exteriorRing) return E_POINTER;
  HRESULT hr = CheckKnownSimple(IID_IPolygon);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolygon, [&]() -> HRESULT {
    if (!UpdateRingOrdering()) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
    const LONG at = FindPart(exteriorRing);
    if (at < 0) return Error(VX_E_RING_NOT_IN_POLYGON, c_msgRingNotInPolygon, 0, IID_IPolygon);
    *count = InteriorRunAfter(at);
    return S_OK;
  });
}

HRESULT EditPolygon::QueryInteriorRingsEx(IRing* exteriorRing, LONG count, IRing** rings) {
  if (!rings || !exteriorRing) return E_POINTER;
  LONG available = 0;
  HRESULT hr = get_InteriorRingCount(exteriorRing, &available);
  if (FAILED(hr)) return hr;
  if (count < 0 || count > available) return CountOutOfRange(IID_IPolygon2);
  const LONG at = FindPart(exteriorRing);
  for (LONG k = 0; k < count; ++k) {
    hr = HandOutRing(at + 1 + k, &rings[k]);
    if (FAILED(hr)) {
      for (LONG j = k; j-- > 0;) {
        rings[j]->Release();
        rings[j] = nullptr;
      }
      return hr;
    }
  }
  return S_OK;
}

HRESULT EditPolygon::QueryInteriorRings(IRing* exteriorRing, IRing** rings) {
  LONG count = 0;
  get_InteriorRingCount(exteriorRing, &count);
  return QueryInteriorRingsEx(exteriorRing, count, rings);
}

// Read in the canonical order, which is established first when an edit cleared it: the nearest
// exterior ring before an interior ring is then the one that holds it.
HRESULT EditPolygon::FindExteriorRing(IRing* interiorRing, IRing** exteriorRing) {
  if (!exteriorRing) return E_POINTER;
  *exteriorRing = nullptr;
  if (!interiorRing) return E_POINTER;
  HRESULT hr = CheckKnownSimple(IID_IPolygon);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolygon, [&]() -> HRESULT {
    LONG at = FindPart(interiorRing);
    if (at < 0) return Error(VX_E_RING_NOT_IN_POLYGON, c_msgRingNotInPolygon, 0, IID_IPolygon);
    if (IsExteriorPart(at)) return Error(VX_E_RING_IS_EXTERIOR, c_msgRingIsExterior, 0, IID_IPolygon);
    if (!UpdateRingOrdering()) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
    at = FindPart(interiorRing);
    while (--at >= 0)
      if (IsExteriorPart(at)) return HandOutRing(at, exteriorRing);
    // Only an order taken as read (XML, WKB) can put an interior ring first.
    return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  });
}

// ---- Bags --------------------------------------------------------------------------------------

HRESULT EditPolygon::get_ExteriorRingBag(IGeometryBag** bag) {
  return MakeBag<IRing>(
      [&](LONG* count) { return get_ExteriorRingCount(count); },
      [&](LONG count, IRing** slots, LONG* written) {
        *written = count;
        return QueryExteriorRingsEx(count, slots);
      },
      bag);
}

HRESULT EditPolygon::get_InteriorRingBag(IRing* exteriorRing, IGeometryBag** bag) {
  return MakeBag<IRing>(
      [&](LONG* count) { return get_InteriorRingCount(exteriorRing, count); },
      [&](LONG count, IRing** slots, LONG* written) {
        *written = count;
        return QueryInteriorRingsEx(exteriorRing, count, slots);
      },
      bag);
}

// ---- Closing -----------------------------------------------------------------------------------

// Each ring's own answer is not the polygon's. A ring that closed changed the polygon's
// length and area, so their caches go.
HRESULT EditPolygon::Close() {
  return vxGuard(this, IID_IPolygon, [&]() -> HRESULT {
    bool changed = false;
    Point from(static_cast<IUnknown*>(nullptr)), to(static_cast<IUnknown*>(nullptr));
    for (LONG i = 0; i < PartCount(); ++i) {
      ComPtr<IRing> ring;
      if (FAILED(ring.QueryFrom(Part(i)))) continue;
      WKSPoint a{}, b{};
      const bool ends = SUCCEEDED(ring->QueryFromPoint(&from)) && SUCCEEDED(ring->QueryToPoint(&to)) &&
                        SUCCEEDED(from.QueryCoords(&a.X, &a.Y)) && SUCCEEDED(to.QueryCoords(&b.X, &b.Y));
      if (ends && (a.X != b.X || a.Y != b.Y)) changed = true;
      ring->Close();
    }
    if (changed) InvalThis(geometryInvalGeometry, false);
    return S_OK;
  });
}

}  // namespace KOVA
