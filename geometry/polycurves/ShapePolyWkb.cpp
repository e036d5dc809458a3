// Well-known binary of the shape representation, written from the buffer's arrays and read
// into a new block, with no part objects on either way.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/PolyWkbForm.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Measures.h"

namespace KOVA {

namespace {

// Part i's vertices [from, to) of a buffer whose part starts may lie at any byte offset.
void PartRange(const ShapePolyBase& s, int32_t i, int32_t& from, int32_t& to) {
  std::memcpy(&from, s.m_partStarts + i, 4);
  to = s.m_pointCount;
  if (i + 1 < s.m_partCount) std::memcpy(&to, s.m_partStarts + i + 1, 4);
}

// The rings' exterior flags from their orientations (clockwise is exterior), and how many are
// exterior. Throws std::bad_alloc.
std::vector<uint8_t> ExteriorFlags(ShapePolyBase& s, size_t* exteriors) {
  std::vector<uint8_t> exterior(static_cast<size_t>(s.m_partCount));
  *exteriors = 0;
  PolyCore::ShapeView view;
  s.BuildView(view);
  PolyCore::Workspace ws;
  std::optional<ToleranceScope> scope;
  if (s.m_curveCount > 0) scope.emplace(s.m_spatialReference, false, 0);
  for (int32_t i = 0; i < view.PartCount(); ++i) {
    const bool outer = PolyCore::RingOrientation(view.Part(i), ws) == PolyCore::Orientation::Clockwise;
    exterior[static_cast<size_t>(i)] = outer;
    *exteriors += outer;
  }
  return exterior;
}

HRESULT NoExterior(ShapePolyBase& s) { return s.Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon); }

// The bytes the form takes; a polygon's exterior flags into *exterior. Every exterior ring
// opens a polygon of the canonical order, so the size does not wait for the order.
HRESULT WkbFormSize(ShapePolyBase& s, bool polygon, std::vector<uint8_t>* exterior, size_t* exteriors,
                    uint64_t* need) {
  const uint64_t points = static_cast<uint64_t>(s.m_pointCount);
  if (!polygon) {
    *need = PolyWkb::PolylineSize(static_cast<uint64_t>(s.m_partCount), points);
    return S_OK;
  }
  *exterior = ExteriorFlags(s, exteriors);
  if (*exteriors == 0 && !exterior->empty()) return NoExterior(s);
  *need = PolyWkb::PolygonSize(*exteriors, exterior->size(), points);
  return S_OK;
}

}  // namespace

// [a0, a1) ring 0, [a1, b0) the rings between, [b0, b1) ring k become [b0, b1) [a1, b0)
// [a0, a1) in every vertex array, and the part starts between move by the difference.
HRESULT ShapePolygon::SwapIntoFirstSlot(int32_t k) {
  int32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  PartRange(*this, 0, a0, a1);
  PartRange(*this, k, b0, b1);
  if (!(k > 0 && 0 <= a0 && a0 <= a1 && a1 <= b0 && b0 <= b1 && b1 <= m_pointCount)) return S_FALSE;
  return vxGuard(this, IID_IPolygon, [&]() -> HRESULT {
    std::vector<BYTE> moving(static_cast<size_t>(b1 - a0) * sizeof(WKSPoint));
    HRESULT hr = EnsureOwnedBlock();
    if (FAILED(hr)) return hr;
    // Checked and allocated: from here nothing fails.
    auto exchange = [&](void* values, size_t width) {
      BYTE* base = static_cast<BYTE*>(values) + static_cast<size_t>(a0) * width;
      const size_t first = static_cast<size_t>(a1 - a0) * width, between = static_cast<size_t>(b0 - a1) * width,
                   last = static_cast<size_t>(b1 - b0) * width;
      std::memcpy(moving.data(), base + first + between, last);
      std::memcpy(moving.data() + last, base + first, between);
      std::memcpy(moving.data() + last + between, base, first);
      std::memcpy(base, moving.data(), first + between + last);
    };
    exchange(m_points, sizeof(WKSPoint));
    if (m_zs) exchange(m_zs, sizeof(double));
    if (m_ms) exchange(m_ms, sizeof(double));
    if (m_ids) exchange(m_ids, sizeof(int32_t));
    const int32_t shift = (b1 - b0) - (a1 - a0);
    for (int32_t i = 1; i <= k; ++i) {
      int32_t start = 0;
      std::memcpy(&start, m_partStarts + i, 4);
      start += shift;
      std::memcpy(m_partStarts + i, &start, 4);
    }
    Inval();
    return S_OK;
  });
}

HRESULT ShapePolyBase::WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  if (!m_knownSimple && m_pointCount > 0) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    uint64_t need = 0;
    std::vector<uint8_t> exterior;
    size_t exteriors = 0;
    if (HRESULT hr = WkbFormSize(*this, IsPolygonKind(), &exterior, &exteriors, &need); FAILED(hr)) return hr;
    if (need > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_IWkb);
    *size = static_cast<LONG>(need);
    return S_OK;
  });
}

// A polygon's rings are put in canonical order in the buffer first where no containment test
// is needed: one exterior ring goes into the first slot and the ring there takes its place,
// as the edit representation orders it, so the bytes follow the stored rings.
HRESULT ShapePolyBase::ExportWkb(LONG* size, BYTE* buffer, bool* moved) {
  if (!size || !buffer || !moved) return E_POINTER;
  *moved = false;
  if (!m_knownSimple && m_pointCount > 0) return Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    auto part = [&](uint32_t i, const WKSPoint** points, uint32_t* count) {
      int32_t from = 0, to = 0;
      PartRange(*this, static_cast<int32_t>(i), from, to);
      *points = m_points + from;
      *count = static_cast<uint32_t>(to - from);
    };
    const bool polygon = IsPolygonKind();
    std::vector<uint8_t> exterior;
    size_t exteriors = 0;
    uint64_t need = 0;
    if (HRESULT hr = WkbFormSize(*this, polygon, &exterior, &exteriors, &need); FAILED(hr)) return hr;
    // Holes among several exterior rings are placed by containment tests, and curves are
    // densified first: both are for the edit representation to write.
    if (polygon && ((exteriors > 1 && exteriors < exterior.size()) || m_curveCount > 0)) return S_FALSE;
    if (LONG msg = PolyWkb::RoomMessage(need, *size)) return Error(E_INVALIDARG, msg, 0, IID_IWkb);
    Wkb::Writer w(buffer, static_cast<size_t>(need));
    if (polygon) {
      if (!exterior.empty() && !exterior[0]) {
        const auto k = std::find(exterior.begin(), exterior.end(), uint8_t{1}) - exterior.begin();
        HRESULT hr = static_cast<ShapePolygon*>(this)->SwapIntoFirstSlot(static_cast<int32_t>(k));
        if (hr != S_OK) return hr;
        std::swap(exterior[0], exterior[static_cast<size_t>(k)]);
        *moved = true;
      }
      PolyWkb::RingPlan plan;
      PolyWkb::PlanStored(exterior, &plan);
      PolyWkb::WritePolygon(w, plan, part);
    } else {
      PolyWkb::WritePolyline(w, static_cast<uint32_t>(m_partCount), part);
    }
    *size = static_cast<LONG>(need);
    return S_OK;
  });
}

// The plain form keeps the awareness given (its vertices get empty values); a Z or M form
// makes the geometry aware of what it carries and nothing else, as the shape buffer of the same
// attributes does, and its values are read the same way.
HRESULT ShapePolyBase::ImportWkb(LONG awareness, LONG* size, const BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  awareness &= kovaAttrZ | kovaAttrM | kovaAttrPointID;
  const size_t length = *size > 0 ? static_cast<size_t>(*size) : 0;
  const bool polygon = IsPolygonKind();
  PolyWkb::Layout layout;
  if (PolyWkb::ReadFault f = PolyWkb::Scan(buffer, length, polygon, &layout); f != PolyWkb::ReadFault::None)
    return Error(E_INVALIDARG, PolyWkb::MessageOf(f), 0, IID_IWkb);
  if (!Wkb::SridIsOwn(layout.srid, m_spatialReference)) return Error(E_INVALIDARG, c_msgWkbSrid, 0, IID_IWkb);
  if (!layout.dims.Plain()) awareness = (layout.dims.z ? kovaAttrZ : 0) | (layout.dims.m ? kovaAttrM : 0);
  const bool zs = awareness & kovaAttrZ, ms = awareness & kovaAttrM, ids = awareness & kovaAttrPointID;
  size_t bytes = 0;
  if (!BlockSize(layout.parts, layout.points, zs, ms, false, 0, ids, bytes))
    return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_IWkb);
  BYTE* block = static_cast<BYTE*>(std::malloc(bytes ? bytes : 1));
  if (!block) return vxGuard(this, IID_IWkb, []() -> HRESULT { throw std::bad_alloc(); });
  // Checked and allocated: from here nothing fails.
  const uint32_t mods = Shape::ModifiersFromAwareness(awareness);
  const uint32_t general = polygon ? kovaShapeGeneralPolygon : kovaShapeGeneralPolyline;
  const uint32_t plain = polygon ? kovaShapePolygon : kovaShapePolyline;
  const uint32_t word = mods == 0 ? plain : general | mods;
  SetEmpty();
  m_typeWord = word;
  m_partCount = layout.parts;
  m_pointCount = layout.points;
  PointInto(block, zs, ms, false, ids);
  m_ownsMemory = true;
  const size_t n = static_cast<size_t>(m_pointCount);
  // What the form does not carry is empty: values are not made up.
  if (zs) std::fill_n(m_zs, n, c_WKSNaN);
  if (ms) std::fill_n(m_ms, n, c_WKSNaN);
  if (ids && n) std::memset(m_ids, 0, 4 * n);
  PolyWkb::Copy(buffer, length, polygon, m_partStarts, m_points, m_zs, m_ms);
  m_envelope = WKS::EnvelopeOf(static_cast<long>(n), m_points);
  // The range is over the values that are there; NaN when none is.
  auto range = [&](double* values, double* into) {
    into[0] = into[1] = c_WKSNaN;
    for (size_t i = 0; i < n; ++i) {
      const double v = values[i];
      if (std::isnan(v)) continue;
      if (std::isnan(into[0]) || v < into[0]) into[0] = v;
      if (std::isnan(into[1]) || v > into[1]) into[1] = v;
    }
    std::memcpy(values - 2, into, 16);
  };
  if (zs) range(m_zs, m_zRange);
  if (ms) range(m_ms, m_mRange);
  m_knownSimple = true;
  Inval();
  *size = static_cast<LONG>(layout.end);
  return S_OK;
}

}  // namespace KOVA
