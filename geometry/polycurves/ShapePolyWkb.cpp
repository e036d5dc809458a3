// Well-known binary of the shape representation, written from the buffer's arrays and read
// into a new block, with no part objects on either way.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/PolyWkbForm.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

namespace {

// Part i's vertices [from, to) of a buffer whose part starts may lie at any byte offset.
void PartRange(const ShapePolyBase& s, int32_t i, int32_t& from, int32_t& to) {
  std::memcpy(&from, s.m_partStarts + i, 4);
  to = s.m_pointCount;
  if (i + 1 < s.m_partCount) std::memcpy(&to, s.m_partStarts + i + 1, 4);
}

// The polygon plan from the rings' signed areas (clockwise positive is exterior).
PolyWkb::Plan ShapeRingPlan(const ShapePolyBase& s, PolyWkb::RingPlan* plan) {
  std::vector<uint8_t> exterior(static_cast<size_t>(s.m_partCount));
  for (int32_t i = 0; i < s.m_partCount; ++i) {
    int32_t from = 0, to = 0;
    PartRange(s, i, from, to);
    exterior[static_cast<size_t>(i)] = ShapePolygon::TwiceRingArea(s.m_points, from, to) > 0;
  }
  return PolyWkb::PlanStored(exterior, false, plan);
}

// The bytes the form takes and, for a polygon, its plan; S_FALSE when the edit representation
// must place the holes.
HRESULT WkbFormSize(ShapePolyBase& s, bool polygon, PolyWkb::RingPlan* plan, uint64_t* need) {
  const uint64_t points = static_cast<uint64_t>(s.m_pointCount);
  if (!polygon) {
    *need = PolyWkb::PolylineSize(static_cast<uint64_t>(s.m_partCount), points);
    return S_OK;
  }
  const PolyWkb::Plan made = ShapeRingPlan(s, plan);
  if (made == PolyWkb::Plan::NeedsPlacement) return S_FALSE;
  if (made == PolyWkb::Plan::NoExterior) return s.Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
  *need = PolyWkb::PolygonSize(*plan, points);
  return S_OK;
}

}  // namespace

HRESULT ShapePolyBase::WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  if (!m_knownSimple && m_pointCount > 0) return Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    uint64_t need = 0;
    PolyWkb::RingPlan plan;
    if (HRESULT hr = WkbFormSize(*this, IsPolygonKind(), &plan, &need); hr != S_OK) return hr;
    if (need > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_IWkb);
    *size = static_cast<LONG>(need);
    return S_OK;
  });
}

HRESULT ShapePolyBase::ExportWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!m_knownSimple && m_pointCount > 0) return Error(c_hrNotKnownSimple, c_msgNotKnownSimple, 0, IID_IPolygon);
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    auto part = [&](uint32_t i, const WKSPoint** points, uint32_t* count) {
      int32_t from = 0, to = 0;
      PartRange(*this, static_cast<int32_t>(i), from, to);
      *points = m_points + from;
      *count = static_cast<uint32_t>(to - from);
    };
    const bool polygon = IsPolygonKind();
    PolyWkb::RingPlan plan;
    uint64_t need = 0;
    if (HRESULT hr = WkbFormSize(*this, polygon, &plan, &need); hr != S_OK) return hr;
    if (LONG msg = PolyWkb::RoomMessage(need, *size)) return Error(E_INVALIDARG, msg, 0, IID_IWkb);
    Wkb::Writer w(buffer, static_cast<size_t>(need));
    if (polygon)
      PolyWkb::WritePolygon(w, plan, part);
    else
      PolyWkb::WritePolyline(w, static_cast<uint32_t>(m_partCount), part);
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
