// The shape-buffer segment enumerators: positions over the part starts, segments decoded on
// demand into the representation's flyweights.
#include "geometry/polycurves/ShapeSegmentEnumerators.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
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

// The decoded value of the record that starts at point i when it lies at hint or just after it,
// where a forward walk finds the next one (hint then moves to it); null otherwise.
inline const PolyCore::ShapeCurve* ValueBeside(const ShapePolyBase& s, LONG i, size_t& hint) {
  const auto& values = s.m_curveValues;
  size_t k = hint;
  if (k < values.size() && values[k].index != i) ++k;
  if (k >= values.size() || values[k].index != i) return nullptr;
  hint = k;
  return &values[k];
}

// The representation's decoded value of the record that starts at point i, when it has one
// (it holds every record that decodes and that a forward walk reaches); null without, or when
// the values cannot be made (the record is then read by its flyweight).
// hint is where the walk found its last value: a forward walk finds the next one beside it.
const PolyCore::ShapeCurve* DecodedCurve(ShapePolyBase& s, LONG i, size_t& hint) {
  try {
    s.UpdateCurveValues();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (const PolyCore::ShapeCurve* beside = ValueBeside(s, i, hint)) return beside;
  const auto& values = s.m_curveValues;
  auto at = std::lower_bound(values.begin(), values.end(), i,
                             [](const PolyCore::ShapeCurve& c, LONG index) { return c.index < index; });
  if (at == values.end() || at->index != i) return nullptr;
  hint = static_cast<size_t>(at - values.begin());
  return &*at;
}

// The flyweight a decoded curve value goes into.
Segment* CurveTarget(ShapeFlyweights& f, const PolyCore::CurveValue& value) {
  switch (value.index()) {
    case 0: return f.arc;
    case 1: return f.bezier;
    default: return f.ellipticArc;
  }
}

// The curve's value into its flyweight, its ends' values as they are; the segment without a
// reference.
ISegment* FillCurve(ShapeFlyweights& f, const PolyCore::CurveValue& curve) {
  switch (curve.index()) {
    case 0:
      f.arc->Value() = std::get<0>(curve);
      return static_cast<ITopologicalSegment2*>(f.arc);
    case 1:
      f.bezier->Value() = std::get<1>(curve);
      return static_cast<ITopologicalSegment2*>(f.bezier);
    default:
      f.ellipticArc->Value() = std::get<2>(curve);
      return static_cast<ITopologicalSegment2*>(f.ellipticArc);
  }
}

// Writes the segment from point i to i + 1 into its flyweight, without allocating: a line, or
// the decoded curve (null: a line) with the buffer's attributes at its two ends. Null when the
// flyweight first needs its attribute record (MakeAttributeRecord). The segment without a
// reference.
ISegment* FillInPlace(ShapePolyBase& s, ShapeFlyweights& f, LONG i, const PolyCore::CurveValue* curve) {
  Segment* target = curve ? CurveTarget(f, *curve) : f.line;
  if (s.m_zs || s.m_ms || s.m_ids) {
    if (!target->Attributes()) return nullptr;
    double z[2] = {0, 0}, m[2] = {0, 0};
    int32_t id[2] = {0, 0};
    if (s.m_zs) z[0] = LoadDouble(s.m_zs, i), z[1] = LoadDouble(s.m_zs, i + 1);
    // No-data Ms read as NaN, without writing into a buffer that may be the caller's.
    if (s.m_ms) m[0] = Shape::ReadNoData(LoadDouble(s.m_ms, i)), m[1] = Shape::ReadNoData(LoadDouble(s.m_ms, i + 1));
    if (s.m_ids) id[0] = s.m_ids[i], id[1] = s.m_ids[i + 1];
    target->SetEndValues(s.m_zs ? z : nullptr, s.m_ms ? m : nullptr, s.m_ids ? id : nullptr);  // in place
  } else if (target->Attributes()) {
    target->SetEndValues(nullptr, nullptr, nullptr);
  }
  if (!curve) {
    f.line->SetStoredEnds(LoadPoint(s.m_points, i), LoadPoint(s.m_points, i + 1));
    return f.line->AsSegment();
  }
  return FillCurve(f, *curve);
}

// Gives a flyweight the attribute record FillInPlace writes into, when the buffer has
// attributes. Throws std::bad_alloc.
void MakeAttributeRecord(ShapePolyBase& s, Segment& target) {
  if (target.Attributes() || !(s.m_zs || s.m_ms || s.m_ids)) return;
  const double zs[2] = {0, 0}, ms[2] = {0, 0};
  const int32_t ids[2] = {0, 0};
  target.SetEndValues(s.m_zs ? zs : nullptr, s.m_ms ? ms : nullptr, s.m_ids ? ids : nullptr);
}

// Fills the flyweight for the segment from point i to i + 1, from the record at its start
// index when there is one; a record that does not decode gives the straight segment, so that
// the walk goes on with the points the buffer does hold. Lines and decoded curves are written
// into their flyweights in place (the attribute record is reused), so a walk allocates nothing
// per segment; a record without a decoded value is read by its flyweight. The segment without a
// reference. Throws std::bad_alloc when a flyweight's first attribute record cannot be made.
ISegment* Decode(ShapePolyBase& s, LONG i, const BYTE* record, size_t& hint) {
  s.UpdateFlyweights();
  ShapeFlyweights& f = *s.m_flyweights;
  if (record) {
    if (const PolyCore::ShapeCurve* decoded = DecodedCurve(s, i, hint)) {
      MakeAttributeRecord(s, *CurveTarget(f, decoded->value));
      return FillInPlace(s, f, i, &decoded->value);
    }
    WKSPoint ends[2] = {LoadPoint(s.m_points, i), LoadPoint(s.m_points, i + 1)};
    double z[2] = {0, 0}, m[2] = {0, 0};
    int32_t id[2] = {0, 0};
    if (s.m_zs) z[0] = LoadDouble(s.m_zs, i), z[1] = LoadDouble(s.m_zs, i + 1);
    if (s.m_ms) m[0] = Shape::ReadNoData(LoadDouble(s.m_ms, i)), m[1] = Shape::ReadNoData(LoadDouble(s.m_ms, i + 1));
    if (s.m_ids) id[0] = s.m_ids[i], id[1] = s.m_ids[i + 1];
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
    if (target.record &&
        SUCCEEDED(target.record->ImportFromKOVASegment(&ends[0], &ends[1], s.m_zs ? z : nullptr, s.m_ms ? m : nullptr,
                                                       s.m_ids ? id : nullptr, room, const_cast<BYTE*>(record + 4),
                                                       &read)))
      return target.segment;
  }
  MakeAttributeRecord(s, *f.line);
  return FillInPlace(s, f, i, nullptr);
}

void Zero(_kovaSegmentInfo* info) {
  info->partIndex = 0;
  info->segmentIndex = 0;
  info->absSegmentIndex = 0;
  info->lastInPart = 0;
  info->segment = nullptr;
}

}  // namespace

// ---- FlyweightOuter ---------------------------------------------------------------------------

HRESULT FlyweightOuter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown)) {
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  return m_inner->QueryInterface(iid, out);
}

// The segment ends with the last reference; a release its ending makes finds a count far from
// zero.
ULONG FlyweightOuter::Release() {
  if (--m_references != 0) return static_cast<ULONG>(m_references);
  m_references = c_destructionRefCount;
  m_inner->Release();
  delete this;
  return 0;
}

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
    : Unknown(nullptr), IEnumSegment(), m_walk(other.m_walk), m_owner(other.m_owner), m_cursor(other.m_cursor) {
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

LONG ShapeEnumSegment::Parts::Enter(LONG part) const {
  if (part < 0 || part >= parts || !starts) return 0;
  const LONG start = starts[part];
  LONG end = part + 1 < parts ? starts[part + 1] : points;
  if (end > points) end = points;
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
  auto& w = m_walk;
  if (w.pending && w.part == 0 && w.index == 0) return S_OK;
  ShapePolyBase& s = *m_owner;
  w.cursor = Parts{s.m_partStarts, s.m_partCount, s.m_pointCount};
  w.parts = s.m_partCount;
  m_cursor = s.m_curveCursor = s.m_curveCount > 0 && s.m_curves ? s.m_curves : nullptr;
  w.First();
  return S_OK;
}

HRESULT ShapeEnumSegment::Skip(LONG count) {
  if (count < 0) return E_INVALIDARG;  // forward only
  if (PastEnd()) return S_FALSE;
  if (count == 0) return S_OK;
  auto& w = m_walk;
  int64_t n = count;
  if (w.pending) {
    w.pending = false;
    if (--n == 0) return S_OK;
  }
  if (w.Forward(n) != S_OK) return S_FALSE;
  SkipModifiers(PointOf(w.part, w.index));
  return S_OK;
}

HRESULT ShapeEnumSegment::SetAt(LONG partIndex, LONG segmentIndex) {
  if (partIndex < -1 || segmentIndex < -1) return E_INVALIDARG;
  auto& w = m_walk;
  w.pending = true;
  if (partIndex == w.part && segmentIndex == w.index) return S_OK;
  if (w.parts == 0) return S_OK;
  LONG part = partIndex == -1 || partIndex >= w.parts ? w.parts - 1 : partIndex;
  const LONG segments = w.cursor.Enter(part);
  LONG segment = segmentIndex == -1 || segmentIndex >= segments ? segments - 1 : segmentIndex;
  if (segment < 0) segment = 0;  // a part without segments: nothing stands under the position
  LONG absolute = segment;
  for (LONG p = 0; p < part; ++p) absolute += w.cursor.Enter(p);
  ShapePolyBase& s = *m_owner;
  if (s.m_curveCount > 0 && s.m_curves) {
    if (absolute < w.absolute || PastEnd() || !m_cursor) m_cursor = s.m_curves;
    SkipModifiers(PointOf(part, segment));
  }
  w.part = part;
  w.items = segments;
  w.index = segment;
  w.absolute = absolute;
  return S_OK;
}

HRESULT ShapeEnumSegment::CurrentEx(_kovaSegmentInfo* info, bool indexes) {
  if (!info) return E_POINTER;
  if (!OnSegment()) {
    Zero(info);
    return S_FALSE;
  }
  if (indexes) {
    info->partIndex = m_walk.part;
    info->segmentIndex = m_walk.index;
    info->absSegmentIndex = m_walk.absolute;
    info->lastInPart = LastInPart() ? VARIANT_TRUE : VARIANT_FALSE;
  }
  ShapePolyBase& s = *m_owner;
  const LONG i = PointOf(m_walk.part, m_walk.index);
  const BYTE* record = HeadInside(s, m_cursor) && Word(m_cursor) == i ? m_cursor : nullptr;
  ISegment* segment = nullptr;
  try {
    segment = Decode(s, i, record, m_valueHint);
  } catch (const std::bad_alloc&) {
    Zero(info);
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IEnumSegment);
  }
  segment->AddRef();
  info->segment = segment;
  return S_OK;
}

// Skip(1) and CurrentEx in one, for the step that stays in its part and finds its segment a
// line or a decoded curve that its flyweight takes in place. The cursor moves as Skip moves
// it, so that the general step, run after a refusal, finds it where it would.
bool ShapeEnumSegment::NextLine(ISegment** segment) {
  auto& w = m_walk;
  if (w.pending || w.part >= w.parts) return false;
  const LONG next = w.index + 1;
  ShapePolyBase& s = *m_owner;
  ShapeFlyweights* f = s.m_flyweights;
  if (next >= w.items || w.part >= s.m_partCount || !f) return false;
  const LONG i = PointOf(w.part, next);
  const PolyCore::CurveValue* curve = nullptr;
  if (m_cursor) {
    if (!HeadInside(s, m_cursor) || Word(m_cursor) < i) SkipModifiers(i);
    if (m_cursor && HeadInside(s, m_cursor) && Word(m_cursor) == i) {
      const PolyCore::ShapeCurve* decoded = DecodedCurve(s, i, m_valueHint);
      if (!decoded) return false;
      curve = &decoded->value;
    }
  }
  ISegment* filled = nullptr;
  if (!curve && !s.m_zs && !s.m_ms && !s.m_ids && !f->line->Attributes()) {
    // The plain line, the most common step of all. The points lie at their alignment (the
    // representation's blocks see to it, and its view asserts it).
    f->line->SetStoredEnds(s.m_points[i], s.m_points[i + 1]);
    filled = f->line->AsSegment();
  } else if (!(filled = FillInPlace(s, *f, i, curve))) {
    return false;
  }
  w.index = next;
  ++w.absolute;
  s.m_curveCursor = m_cursor;
  *segment = filled;
  // The flyweights' references are their outer's plain count.
  static_cast<FlyweightOuter*>(static_cast<Segment*>(curve ? CurveTarget(*f, *curve) : f->line)->Outer())->AddRef();
  return true;
}

// The position moved on to segment next of its part with the curve cursor at cursor, the
// flyweight handed out given its reference.
[[gnu::always_inline]] inline void ShapeEnumSegment::Hand(PartWalk<Parts>& w, LONG next, const BYTE* cursor,
                                                          Segment* flyweight) {
  w.index = next;
  ++w.absolute;
  m_cursor = m_owner->m_curveCursor = cursor;
  // The flyweights' references are their outer's plain count.
  static_cast<FlyweightOuter*>(flyweight->Outer())->AddRef();
}

// NextLine's step in a buffer without attributes, for a line or a curve whose decoded value
// lies beside the last one found: the same moves, without a call to another step, so that a
// walk's usual step needs no frame of its own. The cursor passes at most the one record of the
// segment before (a curve just handed out), as SkipModifiers passes it; anything else is left to
// NextLine.
[[gnu::always_inline]] inline bool ShapeEnumSegment::NextInPlace(ISegment** segment) {
  auto& w = m_walk;
  const LONG next = w.index + 1;
  ShapePolyBase& s = *m_owner;
  ShapeFlyweights* f = s.m_flyweights;
  if (w.pending || w.part >= w.parts || next >= w.items || w.part >= s.m_partCount || !f || s.m_zs || s.m_ms ||
      s.m_ids)
    return false;
  Line* line = f->line;
  const LONG i = PointOf(w.part, next);
  if (line->Attributes()) return false;
  const BYTE* cursor = m_cursor;
  if (cursor) {
    if (!HeadInside(s, cursor)) return false;
    if (Word(cursor) < i) {
      const LONG bytes = Shape::CurveRecordBytes(Word(cursor + 4));
      if (bytes == 0 || SectionEnd(s) - cursor < bytes) return false;
      cursor += bytes;
      if (!HeadInside(s, cursor)) return false;
    }
    if (Word(cursor) < i) return false;
    if (Word(cursor) == i) {
      const PolyCore::ShapeCurve* decoded = s.m_curveValuesValid ? ValueBeside(s, i, m_valueHint) : nullptr;
      if (!decoded) return false;
      Segment* target = CurveTarget(*f, decoded->value);
      if (target->Attributes()) return false;
      *segment = FillCurve(*f, decoded->value);
      Hand(w, next, cursor, target);
      return true;
    }
  }
  const WKSPoint from = s.m_points[i], to = s.m_points[i + 1];
  line->SetStoredEnds(from, to);
  *segment = line->AsSegment();
  Hand(w, next, cursor, line);
  return true;
}

HRESULT ShapeEnumSegment::NextEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  if (NextInPlace(&info->segment) || NextLine(&info->segment)) {
    info->partIndex = m_walk.part;
    info->segmentIndex = m_walk.index;
    info->absSegmentIndex = m_walk.absolute;
    info->lastInPart = m_walk.index == m_walk.items - 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  Skip(1);
  return CurrentEx(info, true);
}

HRESULT ShapeEnumSegment::Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  if (NextInPlace(segment)) {
    if (partIndex) *partIndex = m_walk.part;
    if (segmentIndex) *segmentIndex = m_walk.index;
    return S_OK;
  }
  return NextStep(segment, partIndex, segmentIndex);
}

HRESULT ShapeEnumSegment::NextStep(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (NextLine(segment)) {
    if (partIndex) *partIndex = m_walk.part;
    if (segmentIndex) *segmentIndex = m_walk.index;
    return S_OK;
  }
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
  if (m_walk.pending) {
    m_walk.pending = false;
  } else {
    if (LastInPart()) SetAt(m_walk.part, 0);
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

HRESULT ShapeEnumSegment::IsLastInPart(VARIANT_BOOL* isLast) { return AnswerFlag(isLast, LastInPart()); }

HRESULT ShapeEnumSegment::get_IsRecycling(VARIANT_BOOL* recycling) { return AnswerFlag(recycling, true); }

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
    made = Decode(s, start, m_cursor, m_valueHint);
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
