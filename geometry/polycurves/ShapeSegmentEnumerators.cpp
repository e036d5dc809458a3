// The shape-buffer segment enumerators: positions over the part starts, segments decoded on
// demand into the representation's flyweights.
#include "geometry/polycurves/ShapeSegmentEnumerators.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <variant>

#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

const BYTE* SectionEnd(const ShapePolyBase& s) { return s.m_curves ? s.m_curves + s.m_curveBytes : nullptr; }

// Whether p lies in the curve section with room for a start index and a type word.
bool HeadInside(const ShapePolyBase& s, const BYTE* p) {
  if (!p || !s.m_curves || s.m_curveBytes < 8) return false;
  const uintptr_t at = reinterpret_cast<uintptr_t>(p), first = reinterpret_cast<uintptr_t>(s.m_curves);
  return at >= first && at - first <= static_cast<uintptr_t>(s.m_curveBytes) - 8;
}

int32_t Word(const BYTE* p) {
  int32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

// A curve flyweight as the interface that reads its record and as the segment handed out.
struct CurveFlyweight {
  IKOVASegment2* record = nullptr;
  ISegment* segment = nullptr;
};

template <class T>
CurveFlyweight Curve(T* s) {
  return CurveFlyweight{static_cast<IKOVASegment2*>(s), static_cast<ITopologicalSegment2*>(s)};
}

CurveFlyweight Flyweight(ShapeFlyweights& f, int32_t type) {
  switch (type) {
    case kovaSegmentCircularArc: return Curve(f.arc);
    case kovaSegmentBezier: return Curve(f.bezier);
    case kovaSegmentEllipticArc: return Curve(f.ellipticArc);
    default: return CurveFlyweight{};
  }
}

// The representation's decoded value of the record that starts at point i, when it has one
// (it holds every record that decodes and that a forward walk reaches); null without, or when
// the values cannot be made (the record is then read by its flyweight).
const PolyCore::ShapeCurve* DecodedCurve(ShapePolyBase& s, LONG i) {
  try {
    s.UpdateCurveValues();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const auto& values = s.m_curveValues;
  auto at = std::lower_bound(values.begin(), values.end(), i,
                             [](const PolyCore::ShapeCurve& c, LONG index) { return c.index < index; });
  return at != values.end() && at->index == i ? &*at : nullptr;
}

// A curve flyweight given a decoded value and the ends' attributes.
struct FillCurve {
  ShapeFlyweights& f;
  const double* zs;
  const double* ms;
  const int32_t* ids;
  template <class V>
  ISegment* operator()(const V& value) const {
    if constexpr (std::is_same_v<V, ArcImpl>) return Fill(f.arc, value);
    if constexpr (std::is_same_v<V, BezierCurveImpl>) return Fill(f.bezier, value);
    if constexpr (std::is_same_v<V, EllipticArcImpl>) return Fill(f.ellipticArc, value);
  }
  template <class T, class V>
  ISegment* Fill(T* segment, const V& value) const {
    segment->SetEndValues(zs, ms, ids);
    segment->Value() = value;
    return static_cast<ITopologicalSegment2*>(segment);
  }
};

// Fills the flyweight for the segment from point i to i + 1, from the record at its start
// index when there is one; a record that does not decode gives the straight segment, so that
// the walk goes on with the points the buffer does hold. Lines and decoded curves are written
// into their flyweights in place (the attribute record is reused), so a walk allocates nothing
// per segment. The segment without a reference. Throws std::bad_alloc when a flyweight's first
// attribute record cannot be made.
ISegment* Decode(ShapePolyBase& s, LONG i, const BYTE* record) {
  s.UpdateFlyweights();
  ShapeFlyweights& f = *s.m_flyweights;
  WKSPoint ends[2] = {LoadPoint(s.m_points, i), LoadPoint(s.m_points, i + 1)};
  double z[2] = {0, 0}, m[2] = {0, 0};
  int32_t id[2] = {0, 0};
  if (s.m_zs) z[0] = LoadDouble(s.m_zs, i), z[1] = LoadDouble(s.m_zs, i + 1);
  // No-data Ms read as NaN, without writing into a buffer that may be the caller's.
  if (s.m_ms) m[0] = Shape::ReadNoData(LoadDouble(s.m_ms, i)), m[1] = Shape::ReadNoData(LoadDouble(s.m_ms, i + 1));
  if (s.m_ids) id[0] = s.m_ids[i], id[1] = s.m_ids[i + 1];
  double* zs = s.m_zs ? z : nullptr;
  double* ms = s.m_ms ? m : nullptr;
  int32_t* ids = s.m_ids ? id : nullptr;
  if (record) {
    if (const PolyCore::ShapeCurve* decoded = DecodedCurve(s, i))
      return std::visit(FillCurve{f, zs, ms, ids}, decoded->value);
    CurveFlyweight target = Flyweight(f, Word(record + 4));
    const LONG room = static_cast<LONG>(SectionEnd(s) - (record + 4));
    LONG read = 0;
    // Read under the tolerance the parts are built under, so that both representations read
    // the same curve from a record (a nearly straight arc, a curve about the size of the
    // tolerance). A thread that cannot get its record of tolerances reads without.
    std::optional<ToleranceScope> scope;
    try {
      scope.emplace(s.m_spatialReference, false, 0);
    } catch (const std::bad_alloc&) {
    }
    if (target.record && SUCCEEDED(target.record->ImportFromKOVASegment(&ends[0], &ends[1], zs, ms, ids, room,
                                                                        const_cast<BYTE*>(record + 4), &read)))
      return target.segment;
  }
  f.line->SetEndValues(zs, ms, ids);
  f.line->SetStoredEnds(ends[0], ends[1]);
  return f.line->AsSegment();
}

void Zero(_kovaSegmentInfo* info) {
  info->partIndex = 0;
  info->segmentIndex = 0;
  info->absSegmentIndex = 0;
  info->lastInPart = 0;
  info->segment = nullptr;
}

}  // namespace

HRESULT NewShapeEnumSegment(ShapePolyBase* owner, IEnumSegment** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!owner) return E_POINTER;
  return vxGuard(owner, IID_ISegmentCollection, [&]() -> HRESULT {
    *out = new ShapeEnumSegment(*owner);
    return S_OK;
  });
}

// ---- ShapeEnumSegment -------------------------------------------------------------------------

ShapeEnumSegment::ShapeEnumSegment(ShapePolyBase& owner) : Unknown(nullptr), m_owner(&owner) {
  owner.UpdateFlyweights();  // may throw: nothing is held yet
  owner.AddRef();
  owner.InternalAddRef();
  Reset();
}

ShapeEnumSegment::ShapeEnumSegment(const ShapeEnumSegment& other)
    : Unknown(nullptr),
      IEnumSegment(),
      m_part(other.m_part),
      m_segment(other.m_segment),
      m_absolute(other.m_absolute),
      m_pending(other.m_pending),
      m_owner(other.m_owner),
      m_partStarts(other.m_partStarts),
      m_partCount(other.m_partCount),
      m_pointCount(other.m_pointCount),
      m_cursor(other.m_cursor) {
  m_owner->AddRef();
  m_owner->InternalAddRef();
}

// The geometry first, the representation last: a representation the geometry has already
// dropped lives until here.
ShapeEnumSegment::~ShapeEnumSegment() {
  ShapePolyBase* owner = m_owner;
  owner->Release();
  owner->InternalRelease();
}

HRESULT ShapeEnumSegment::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IEnumSegment>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

LONG ShapeEnumSegment::SegmentsOf(LONG part) const {
  if (part < 0 || part >= m_partCount || !m_partStarts) return 0;
  const LONG start = m_partStarts[part];
  LONG end = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
  if (end > m_pointCount) end = m_pointCount;
  if (start < 0 || end - start < 2) return 0;
  return end - start - 1;
}

void ShapeEnumSegment::SkipModifiers(LONG pointIndex) {
  ShapePolyBase& s = *m_owner;
  const BYTE* c = m_cursor;
  while (c) {
    if (!HeadInside(s, c)) {
      c = nullptr;
      break;
    }
    if (Word(c) >= pointIndex) break;
    const LONG bytes = Shape::CurveRecordBytes(Word(c + 4));
    // An unknown type has no length to pass: the rest of the section is out of reach.
    if (bytes == 0 || SectionEnd(s) - c < bytes) {
      c = nullptr;
      break;
    }
    c += bytes;
  }
  m_cursor = s.m_curveCursor = c;
}

HRESULT ShapeEnumSegment::Reset() {
  if (m_pending && m_part == 0 && m_segment == 0) return S_OK;
  ShapePolyBase& s = *m_owner;
  m_part = m_segment = m_absolute = 0;
  m_pending = true;
  m_partStarts = s.m_partStarts;
  m_partCount = s.m_partCount;
  m_pointCount = s.m_pointCount;
  m_cursor = s.m_curveCursor = s.m_curveCount > 0 && s.m_curves ? s.m_curves : nullptr;
  while (m_part < m_partCount && SegmentsOf(m_part) == 0) ++m_part;
  return S_OK;
}

HRESULT ShapeEnumSegment::Skip(LONG count) {
  if (count < 0) return E_INVALIDARG;  // forward only
  if (PastEnd()) return S_FALSE;
  if (count == 0) return S_OK;
  int64_t n = count;
  if (m_pending) {
    m_pending = false;
    if (--n == 0) return S_OK;
  }
  int64_t r = static_cast<int64_t>(SegmentsOf(m_part)) - m_segment;
  while (r <= n) {
    if (++m_part >= m_partCount) {
      m_absolute += static_cast<LONG>(r > 0 ? r : 0);
      m_segment = 0;
      return S_FALSE;
    }
    n -= r;
    if (r > 0) m_absolute += static_cast<LONG>(r);
    m_segment = 0;
    r = SegmentsOf(m_part);
  }
  m_segment += static_cast<LONG>(n);
  m_absolute += static_cast<LONG>(n);
  SkipModifiers(m_partStarts[m_part] + m_segment);
  return S_OK;
}

HRESULT ShapeEnumSegment::SetAt(LONG partIndex, LONG segmentIndex) {
  if (partIndex < -1 || segmentIndex < -1) return E_INVALIDARG;
  m_pending = true;
  if (partIndex == m_part && segmentIndex == m_segment) return S_OK;
  if (m_partCount == 0) return S_OK;
  LONG part = partIndex == -1 || partIndex >= m_partCount ? m_partCount - 1 : partIndex;
  const LONG segments = SegmentsOf(part);
  LONG segment = segmentIndex == -1 || segmentIndex >= segments ? segments - 1 : segmentIndex;
  if (segment < 0) segment = 0;  // a part without segments: nothing stands under the position
  LONG absolute = segment;
  for (LONG p = 0; p < part; ++p) absolute += SegmentsOf(p);
  ShapePolyBase& s = *m_owner;
  if (s.m_curveCount > 0 && s.m_curves) {
    if (absolute < m_absolute || PastEnd() || !m_cursor) m_cursor = s.m_curves;
    SkipModifiers(m_partStarts[part] + segment);
  }
  m_part = part;
  m_segment = segment;
  m_absolute = absolute;
  return S_OK;
}

HRESULT ShapeEnumSegment::CurrentEx(_kovaSegmentInfo* info, bool indexes) {
  if (!info) return E_POINTER;
  if (!OnSegment()) {
    Zero(info);
    return S_FALSE;
  }
  if (indexes) {
    info->partIndex = m_part;
    info->segmentIndex = m_segment;
    info->absSegmentIndex = m_absolute;
    info->lastInPart = LastInPart() ? VARIANT_TRUE : VARIANT_FALSE;
  }
  ShapePolyBase& s = *m_owner;
  const LONG i = m_partStarts[m_part] + m_segment;
  const BYTE* record = HeadInside(s, m_cursor) && Word(m_cursor) == i ? m_cursor : nullptr;
  ISegment* segment = nullptr;
  try {
    segment = Decode(s, i, record);
  } catch (const std::bad_alloc&) {
    Zero(info);
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IEnumSegment);
  }
  segment->AddRef();
  info->segment = segment;
  return S_OK;
}

HRESULT ShapeEnumSegment::NextEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  Skip(1);
  return CurrentEx(info, true);
}

HRESULT ShapeEnumSegment::Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  Skip(1);
  _kovaSegmentInfo info{};
  HRESULT hr = CurrentEx(&info, partIndex || segmentIndex);
  *segment = info.segment;
  if (partIndex) *partIndex = info.partIndex;
  if (segmentIndex) *segmentIndex = info.segmentIndex;
  return hr;
}

HRESULT ShapeEnumSegment::NextInPartEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  if (m_pending) {
    m_pending = false;
  } else {
    if (LastInPart()) SetAt(m_part, 0);
    Skip(1);
  }
  return CurrentEx(info, true);
}

HRESULT ShapeEnumSegment::NextInPart(ISegment** segment, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  _kovaSegmentInfo info{};
  HRESULT hr = NextInPartEx(&info);
  *segment = info.segment;
  if (segmentIndex) *segmentIndex = info.segmentIndex;
  return hr;
}

HRESULT ShapeEnumSegment::IsLastInPart(VARIANT_BOOL* isLast) {
  if (!isLast) return E_POINTER;
  const bool last = LastInPart();
  *isLast = last ? VARIANT_TRUE : VARIANT_FALSE;
  return last ? S_OK : S_FALSE;
}

HRESULT ShapeEnumSegment::get_IsRecycling(VARIANT_BOOL* recycling) {
  if (!recycling) return E_POINTER;
  *recycling = VARIANT_TRUE;
  return S_OK;
}

HRESULT ShapeEnumSegment::ResetToEnd() { return E_NOTIMPL; }

HRESULT ShapeEnumSegment::Previous(ISegment**, LONG*, LONG*) { return E_NOTIMPL; }

HRESULT ShapeEnumSegment::Clone(IEnumSegment** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  ShapeEnumSegment* made = new (std::nothrow) ShapeEnumSegment(*this);
  if (!made) return E_OUTOFMEMORY;
  *copy = made;
  return S_OK;
}

// ---- ShapeEnumCurveSegment --------------------------------------------------------------------

ShapeEnumCurveSegment::ShapeEnumCurveSegment(ShapePolyBase& owner) : m_cursor(owner.m_curves), m_owner(owner) {
  owner.UpdateFlyweights();
}

void ShapeEnumCurveSegment::Reset() {
  m_delivered = 0;
  m_cursor = m_owner.m_curves;
}

bool ShapeEnumCurveSegment::Next(ISegment** segment, LONG* fromPointIndex) {
  if (segment) *segment = nullptr;
  ShapePolyBase& s = m_owner;
  if (!segment || m_delivered >= s.m_curveCount || !HeadInside(s, m_cursor)) return false;
  const LONG start = Word(m_cursor);
  const LONG bytes = Shape::CurveRecordBytes(Word(m_cursor + 4));
  if (bytes == 0 || SectionEnd(s) - m_cursor < bytes || start < 0 || start + 1 >= s.m_pointCount) return false;
  ISegment* made = nullptr;
  try {
    made = Decode(s, start, m_cursor);
  } catch (const std::bad_alloc&) {
    return false;
  }
  made->AddRef();
  *segment = made;
  if (fromPointIndex) *fromPointIndex = start;
  m_cursor += bytes;
  ++m_delivered;
  return true;
}

}  // namespace KOVA
