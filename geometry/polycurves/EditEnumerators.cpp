// The walkers over an edit representation: its segments, its vertices and the distance cursor
// over all its parts.
#include "geometry/polycurves/EditEnumerators.h"

#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathEnumerators.h"

namespace KOVA {

namespace {

// Makes part i of owner, as Collection, the held one (one reference) and reads its count.
// A part the representation no longer has (it shrank under a walk) reads as empty.
template <class Collection>
void HoldPart(EditPolyBase& owner, LONG i, HRESULT (Collection::*count)(LONG*), Collection*& held, LONG& n) {
  if (held) held->Release();
  held = nullptr;
  n = 0;
  if (i < 0 || i >= owner.PartCount()) return;
  if (FAILED(owner.Part(i)->QueryInterface(VX_IID_OF(Collection), reinterpret_cast<void**>(&held)))) {
    held = nullptr;
    return;
  }
  LONG c = 0;
  if (SUCCEEDED((held->*count)(&c)) && c > 0) n = c;
}

// The counts of the parts before part end (all parts by default), as the walk meets them.
template <class Collection>
LONG SumOfPartCounts(EditPolyBase& owner, HRESULT (Collection::*count)(LONG*), LONG end = -1) {
  if (end < 0 || end > owner.PartCount()) end = owner.PartCount();
  int64_t total = 0;
  Collection* part = nullptr;
  for (LONG i = 0; i < end; ++i) {
    LONG n = 0;
    HoldPart(owner, i, count, part, n);
    total += n;
  }
  if (part) part->Release();
  return static_cast<LONG>(total);
}

// Both references a walker holds: the geometry that aggregates the representation, and the
// representation itself, which outlives the geometry's switch to its shape form.
void HoldOwner(EditPolyBase& owner) {
  owner.OuterAddRef();
  owner.InternalAddRef();
}

void ReleaseOwner(EditPolyBase& owner) {
  owner.OuterRelease();
  owner.InternalRelease();
}

}  // namespace

// ---- Factories ---------------------------------------------------------------------------

IEnumSegment* NewEditEnumSegment(EditPolyBase& poly) {
  try {
    return new EditEnumSegment(poly);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IEnumVertex* NewEditEnumVertex(EditPolyBase& poly) {
  try {
    return new EditEnumVertex(poly);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IEnumCurve* NewEditEnumCurve(EditPolyBase& poly, double tolerance) {
  try {
    return new EditEnumCurve(poly, tolerance);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- EditEnumSegment ---------------------------------------------------------------------

EditEnumSegment::EditEnumSegment(EditPolyBase& owner) noexcept
    : Unknown(nullptr), m_partCount(owner.PartCount()), m_owner(&owner) {
  HoldOwner(owner);
  Reset();
  m_totalSegmentCount = SumOfPartCounts(owner, &ISegmentCollection::get_SegmentCount);
}

EditEnumSegment::EditEnumSegment(const EditEnumSegment& other) noexcept
    : Unknown(nullptr),
      m_partIndex(other.m_partIndex),
      m_segmentIndex(other.m_segmentIndex),
      m_absoluteIndex(other.m_absoluteIndex),
      m_partSegmentCount(other.m_partSegmentCount),
      m_totalSegmentCount(other.m_totalSegmentCount),
      m_partCount(other.m_partCount),
      m_pending(other.m_pending),
      m_owner(other.m_owner),
      m_part(other.m_part) {
  HoldOwner(*m_owner);
  if (m_part) m_part->AddRef();
}

EditEnumSegment::~EditEnumSegment() {
  if (m_part) m_part->Release();
  ReleaseOwner(*m_owner);
}

HRESULT EditEnumSegment::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IEnumSegment>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

void EditEnumSegment::Enter(LONG part) {
  HoldPart(*m_owner, part, &ISegmentCollection::get_SegmentCount, m_part, m_partSegmentCount);
}

HRESULT EditEnumSegment::Reset() {
  if (m_pending && m_partIndex == 0 && m_segmentIndex == 0 && (m_part || m_partCount == 0)) return S_OK;
  m_partIndex = m_segmentIndex = m_absoluteIndex = 0;
  m_pending = true;
  if (m_part) m_part->Release();
  m_part = nullptr;
  m_partSegmentCount = 0;
  if (m_partCount == 0) return S_OK;
  Enter(0);
  while (m_partSegmentCount == 0) {
    if (++m_partIndex == m_partCount) break;  // every part empty: past the end
    Enter(m_partIndex);
  }
  return S_OK;
}

HRESULT EditEnumSegment::ResetToEnd() {
  m_pending = true;
  m_absoluteIndex = m_totalSegmentCount - 1;
  m_partIndex = m_partCount;
  m_segmentIndex = 0;
  if (m_partCount == 0) return S_OK;
  for (LONG i = m_partCount - 1; i >= 0; --i) {
    Enter(i);
    if (m_partSegmentCount > 0) {
      m_partIndex = i;
      m_segmentIndex = m_partSegmentCount - 1;
      return S_OK;
    }
  }
  return S_OK;  // no part has segments: past the end
}

// Indexes below -1 are taken as -1, the last part or segment.
HRESULT EditEnumSegment::SetAt(LONG partIndex, LONG segmentIndex) {
  if (partIndex == 0 && segmentIndex == 0) return Reset();
  if (m_partCount == 0) return S_OK;
  m_pending = true;
  if (partIndex < 0 || partIndex >= m_partCount) partIndex = m_partCount - 1;
  if (partIndex != m_partIndex || !m_part) {
    m_partIndex = partIndex;
    Enter(partIndex);
  } else if (segmentIndex == m_segmentIndex) {
    return S_OK;
  }
  if (segmentIndex < 0 || segmentIndex >= m_partSegmentCount) segmentIndex = m_partSegmentCount - 1;
  // A part without segments: the position stands where the next step passes it over.
  m_segmentIndex = segmentIndex < 0 ? 0 : segmentIndex;
  m_absoluteIndex = -1;
  return S_OK;
}

HRESULT EditEnumSegment::SkipForward(int64_t n) {
  if (m_pending) {
    m_pending = false;
    --n;
  }
  if (m_partIndex >= m_partCount) return S_FALSE;
  if (m_partIndex < 0) {
    Reset();
    m_pending = false;
    --n;
    if (m_partIndex >= m_partCount) return S_FALSE;
  }
  int64_t remaining = m_partSegmentCount - m_segmentIndex;
  while (remaining <= n) {
    if (++m_partIndex == m_partCount) return S_FALSE;
    m_segmentIndex = 0;
    n -= remaining;
    if (m_absoluteIndex >= 0) m_absoluteIndex += static_cast<LONG>(remaining);
    Enter(m_partIndex);
    remaining = m_partSegmentCount;
  }
  m_segmentIndex += static_cast<LONG>(n);
  if (m_absoluteIndex >= 0) m_absoluteIndex += static_cast<LONG>(n);
  return S_OK;
}

HRESULT EditEnumSegment::SkipBack(int64_t n) {
  if (m_pending) {
    m_pending = false;
    --n;
  }
  if (m_partIndex < 0) return S_FALSE;
  if (m_partIndex >= m_partCount) {
    ResetToEnd();
    m_pending = false;
    --n;
    if (m_partIndex >= m_partCount) return S_FALSE;
  }
  while (m_segmentIndex < n) {
    if (--m_partIndex < 0) return S_FALSE;
    n -= m_segmentIndex + 1;
    if (m_absoluteIndex >= 0) m_absoluteIndex -= m_segmentIndex + 1;
    Enter(m_partIndex);
    m_segmentIndex = m_partSegmentCount - 1;  // -1 for a part without segments: passed over
  }
  m_segmentIndex -= static_cast<LONG>(n);
  if (m_absoluteIndex >= 0) m_absoluteIndex -= static_cast<LONG>(n);
  return S_OK;
}

HRESULT EditEnumSegment::Skip(LONG count) {
  if (count == 0) return m_partIndex >= 0 && m_partIndex < m_partCount ? S_OK : S_FALSE;
  return count > 0 ? SkipForward(count) : SkipBack(-static_cast<int64_t>(count));
}

HRESULT EditEnumSegment::Current(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  *segment = nullptr;
  if (!OnPart()) {
    if (partIndex) *partIndex = 0;
    if (segmentIndex) *segmentIndex = 0;
    return S_FALSE;
  }
  m_part->QuerySegments(m_segmentIndex, 1, segment);
  if (partIndex) *partIndex = m_partIndex;
  if (segmentIndex) *segmentIndex = m_segmentIndex;
  return S_OK;
}

void EditEnumSegment::UpdateAbsoluteSegmentIndex() {
  if (m_absoluteIndex >= 0) return;
  m_absoluteIndex = m_segmentIndex + SumOfPartCounts(*m_owner, &ISegmentCollection::get_SegmentCount, m_partIndex);
}

HRESULT EditEnumSegment::CurrentEx(_kovaSegmentInfo* info, bool indexes) {
  *info = {};
  if (!OnPart()) return S_FALSE;
  m_part->QuerySegments(m_segmentIndex, 1, &info->segment);
  if (indexes) {
    UpdateAbsoluteSegmentIndex();
    info->partIndex = m_partIndex;
    info->segmentIndex = m_segmentIndex;
    info->absSegmentIndex = m_absoluteIndex;
    IsLastInPart(&info->lastInPart);
  }
  return S_OK;
}

HRESULT EditEnumSegment::Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  SkipForward(1);
  return Current(segment, partIndex, segmentIndex);
}

HRESULT EditEnumSegment::Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  SkipBack(1);
  return Current(segment, partIndex, segmentIndex);
}

HRESULT EditEnumSegment::NextEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  SkipForward(1);
  return CurrentEx(info, true);
}

// A pending segment is delivered where it stands; from the last segment of a part the step
// goes back to the part's first. The walk never leaves the part.
void EditEnumSegment::StepInPart() {
  if (m_pending) {
    m_pending = false;
    return;
  }
  if (!OnPart()) {
    SkipForward(1);
    return;
  }
  if (m_segmentIndex == m_partSegmentCount - 1) {
    m_segmentIndex = 0;
    m_absoluteIndex = -1;
  } else {
    SkipForward(1);
  }
}

HRESULT EditEnumSegment::NextInPart(ISegment** segment, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  StepInPart();
  return Current(segment, nullptr, segmentIndex);
}

HRESULT EditEnumSegment::NextInPartEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  StepInPart();
  return CurrentEx(info, true);
}

HRESULT EditEnumSegment::IsLastInPart(VARIANT_BOOL* isLast) {
  if (!isLast) return E_POINTER;
  const bool last = OnPart() && m_partSegmentCount > 0 && m_segmentIndex == m_partSegmentCount - 1;
  *isLast = last ? VARIANT_TRUE : VARIANT_FALSE;
  return last ? S_OK : S_FALSE;
}

HRESULT EditEnumSegment::get_IsRecycling(VARIANT_BOOL* recycling) {
  if (!recycling) return E_POINTER;
  *recycling = VARIANT_FALSE;
  return S_FALSE;
}

HRESULT EditEnumSegment::Clone(IEnumSegment** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IEnumSegment, [&]() -> HRESULT {
    *copy = new EditEnumSegment(*this);
    return S_OK;
  });
}

// ---- EditEnumVertex ----------------------------------------------------------------------

EditEnumVertex::EditEnumVertex(EditPolyBase& owner) noexcept
    : Unknown(nullptr),
      m_totalPointCount(SumOfPartCounts(owner, &IPointCollection::get_PointCount)),
      m_partCount(owner.PartCount()),
      m_owner(&owner) {
  if (m_totalPointCount != 0) Reset();
  HoldOwner(owner);
}

EditEnumVertex::EditEnumVertex(const EditEnumVertex& other) noexcept
    : Unknown(nullptr),
      m_partIndex(other.m_partIndex),
      m_vertexIndex(other.m_vertexIndex),
      m_partPointCount(other.m_partPointCount),
      m_totalPointCount(other.m_totalPointCount),
      m_partCount(other.m_partCount),
      m_pending(other.m_pending),
      m_owner(other.m_owner),
      m_part(other.m_part),
      m_partImpl(other.m_partImpl) {
  HoldOwner(*m_owner);
  if (m_part) m_part->AddRef();
}

EditEnumVertex::~EditEnumVertex() {
  if (m_part) m_part->Release();
  ReleaseOwner(*m_owner);
}

HRESULT EditEnumVertex::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IEnumVertex2, IEnumVertex>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

void EditEnumVertex::Load(LONG part) {
  HoldPart(*m_owner, part, &IPointCollection::get_PointCount, m_part, m_partPointCount);
  m_partImpl = m_part ? m_owner->PartImpl(part) : nullptr;
}

// A part of the library's own reads its records in place, as its vertex reads would answer:
// the walk makes no segment object.
void EditEnumVertex::ReadVertex(IPoint* point) {
  if (m_partImpl && !m_partImpl->IsOnePoint()) {
    const LONG n = m_partImpl->SegmentCount(), v = m_vertexIndex;
    if (n > 0 && v >= 0 && v <= n) {
      try {
        QuerySegmentEnd(*m_partImpl, v < n ? v : n - 1, v == n, point);
        return;
      } catch (const std::bad_alloc&) {
        // the part's own read records the failure
      }
    }
  }
  m_part->QueryPoints(m_vertexIndex, 1, &point);
}

HRESULT EditEnumVertex::Reset() {
  if (m_totalPointCount == 0) return S_FALSE;
  if (m_pending && m_partIndex == 0 && m_vertexIndex == 0 && m_part) return S_OK;
  m_partIndex = m_vertexIndex = 0;
  m_pending = true;
  Load(0);
  while (m_partPointCount == 0 && m_partIndex + 1 < m_partCount) Load(++m_partIndex);
  return S_OK;
}

HRESULT EditEnumVertex::ResetToEnd() {
  if (m_totalPointCount == 0) return S_FALSE;
  m_pending = true;
  m_partIndex = m_partCount;
  while (m_partIndex > 0) {
    Load(--m_partIndex);
    if (m_partPointCount > 0) break;
  }
  m_vertexIndex = m_partPointCount - 1;
  return S_OK;
}

// Indexes below 0 (and beyond the counts) name the last part or vertex.
HRESULT EditEnumVertex::SetAt(LONG partIndex, LONG vertexIndex) {
  if (m_totalPointCount == 0) return S_FALSE;
  if (partIndex == 0 && vertexIndex == 0) return Reset();
  m_pending = true;
  if (partIndex < 0 || partIndex >= m_partCount) partIndex = m_partCount - 1;
  if (partIndex == m_partIndex && m_part) {
    if (vertexIndex == m_vertexIndex) return S_OK;
  } else {
    m_partIndex = partIndex;
    Load(partIndex);
  }
  if (vertexIndex < 0 || vertexIndex >= m_partPointCount) vertexIndex = m_partPointCount - 1;
  // A part without points: the position stands where the next step passes it over.
  m_vertexIndex = vertexIndex < 0 ? 0 : vertexIndex;
  return S_OK;
}

HRESULT EditEnumVertex::SkipForward(int64_t n) {
  if (m_partIndex >= m_partCount) return S_FALSE;
  if (m_partIndex < 0) Reset();
  if (m_pending) {
    m_pending = false;
    --n;
  }
  int64_t remaining = m_partPointCount - m_vertexIndex;
  while (remaining <= n) {
    m_vertexIndex = 0;
    if (++m_partIndex == m_partCount) return S_FALSE;
    n -= remaining;
    Load(m_partIndex);
    remaining = m_partPointCount;
  }
  m_vertexIndex += static_cast<LONG>(n);
  return S_OK;
}

HRESULT EditEnumVertex::SkipBack(int64_t n) {
  if (m_pending) {
    m_pending = false;
    --n;
  }
  if (m_partIndex < 0) return S_FALSE;
  if (m_partIndex >= m_partCount) {
    ResetToEnd();
    m_pending = false;
    --n;
  }
  while (m_vertexIndex < n) {
    if (--m_partIndex < 0) return S_FALSE;
    n -= m_vertexIndex + 1;
    Load(m_partIndex);
    m_vertexIndex = m_partPointCount - 1;  // -1 for a part without points: passed over
  }
  m_vertexIndex -= static_cast<LONG>(n);
  return S_OK;
}

// Skip(0) leaves the cursor (and a pending vertex) where it is.
HRESULT EditEnumVertex::Skip(LONG count) {
  if (m_totalPointCount == 0) return S_FALSE;
  if (count == 0) return OnVertex() ? S_OK : S_FALSE;
  return count > 0 ? SkipForward(count) : SkipBack(-static_cast<int64_t>(count));
}

HRESULT EditEnumVertex::QueryStep(LONG n, IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (Skip(n) != S_OK || !OnVertex()) {
    if (partIndex) *partIndex = -1;
    if (vertexIndex) *vertexIndex = -1;
    point->SetEmpty();
    return S_FALSE;
  }
  if (partIndex) *partIndex = m_partIndex;
  if (vertexIndex) *vertexIndex = m_vertexIndex;
  ReadVertex(point);
  return S_OK;
}

HRESULT EditEnumVertex::QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  return QueryStep(1, point, partIndex, vertexIndex);
}

HRESULT EditEnumVertex::QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  return QueryStep(-1, point, partIndex, vertexIndex);
}

// Within the part the first vertex follows the last.
HRESULT EditEnumVertex::QueryNextInPart(IPoint* point, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  if (m_totalPointCount == 0 || m_partIndex >= m_partCount) {
    if (vertexIndex) *vertexIndex = -1;
    point->SetEmpty();
    return S_FALSE;
  }
  if (m_partIndex < 0) Reset();
  if (m_pending)
    m_pending = false;
  else
    m_vertexIndex = m_vertexIndex >= m_partPointCount - 1 ? 0 : m_vertexIndex + 1;
  if (!OnVertex()) {
    if (vertexIndex) *vertexIndex = -1;
    point->SetEmpty();
    return S_FALSE;
  }
  if (vertexIndex) *vertexIndex = m_vertexIndex;
  ReadVertex(point);
  return S_OK;
}

// Each point handed out is a new one, the caller's: changing it leaves the geometry alone.
template <class Query>
HRESULT EditEnumVertex::NewPoint(IPoint** point, Query&& query) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = query(made.Get());
    if (hr == S_OK) *point = made.Detach();
    return hr;
  });
}

HRESULT EditEnumVertex::Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
  return NewPoint(point, [&](IPoint* p) { return QueryNext(p, partIndex, vertexIndex); });
}

HRESULT EditEnumVertex::Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
  return NewPoint(point, [&](IPoint* p) { return QueryPrevious(p, partIndex, vertexIndex); });
}

HRESULT EditEnumVertex::NextInPart(IPoint** point, LONG* vertexIndex) {
  return NewPoint(point, [&](IPoint* p) { return QueryNextInPart(p, vertexIndex); });
}

HRESULT EditEnumVertex::WKSNext(WKSPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  if (Skip(1) != S_OK || !OnVertex()) {
    if (partIndex) *partIndex = -1;
    if (vertexIndex) *vertexIndex = -1;
    point->X = point->Y = NumericConstants::TheNaN;
    return S_FALSE;
  }
  if (partIndex) *partIndex = m_partIndex;
  if (vertexIndex) *vertexIndex = m_vertexIndex;
  m_part->QueryWKSPoints(m_vertexIndex, 1, point);
  return S_OK;
}

HRESULT EditEnumVertex::IsLastInPart(VARIANT_BOOL* isLast) {
  if (!isLast) return E_POINTER;
  const bool last = OnVertex() && m_vertexIndex == m_partPointCount - 1;
  *isLast = last ? VARIANT_TRUE : VARIANT_FALSE;
  return last ? S_OK : S_FALSE;
}

HRESULT EditEnumVertex::OffVertex() {
  return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
}

namespace {

// The vertex of a one-point part, rewritten through a copy.
template <class Change>
HRESULT RewriteOnePoint(IPointCollection* part, Change&& change) {
  ComPtr<IPoint> vertex;
  vertex.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  part->QueryPoint(0, vertex.Get());
  change(vertex.Get());
  return part->UpdatePoint(0, vertex.Get());
}

}  // namespace

// Vertex i is where segment i - 1 ends and segment i starts; a ring's closing vertex is the
// end of its last segment alone.
HRESULT EditEnumVertex::PutCoords(double x, double y) {
  if (!OnVertex()) return OffVertex();
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    if (m_partPointCount == 1) {
      RewriteOnePoint(m_part, [&](IPoint* p) {
        if (!std::isnan(x)) p->put_X(x);
        if (!std::isnan(y)) p->put_Y(y);
      });
      m_owner->InvalThis(geometryInvalAll, false);
      return S_OK;
    }
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(m_part);
    if (FAILED(hr)) return hr;
    const LONG v = m_vertexIndex;
    ComPtr<ISegment> segment;
    if (v > 0 && SUCCEEDED(segments->get_Segment(v - 1, segment.Address())) && segment)
      MoveSegmentEnd(segment.Get(), true, x, y);
    segment.Reset();
    if (v < m_partPointCount - 1 && SUCCEEDED(segments->get_Segment(v, segment.Address())) && segment)
      MoveSegmentEnd(segment.Get(), false, x, y);
    segments->SegmentsChanged();
    m_owner->InvalThis(geometryInvalEnvelopeAndLength, false);
    return S_OK;
  });
}

HRESULT EditEnumVertex::put_X(double x) { return PutCoords(x, NumericConstants::TheNaN); }
HRESULT EditEnumVertex::put_Y(double y) { return PutCoords(NumericConstants::TheNaN, y); }

// On a polygon's ring the first and the closing vertex are one vertex for attributes.
HRESULT EditEnumVertex::put_Attribute(kovaGeometryAttributes attribute, double value) {
  if (!OnVertex()) return OffVertex();
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    if (m_partPointCount == 1) {
      RewriteOnePoint(m_part, [&](IPoint* p) { p->put_VertexAttribute(attribute, value); });
      m_owner->InvalThis(geometryInvalAttributes, false);
      return S_OK;
    }
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(m_part);
    if (FAILED(hr)) return hr;
    // A polygon's parts are its rings.
    kovaGeometryType type = kovaGeometryNull;
    ComPtr<IGeometry> shape;
    if (SUCCEEDED(shape.QueryFrom(m_part))) shape->get_GeometryType(&type);
    const bool polygon = type == kovaGeometryRing;
    const LONG last = m_partPointCount - 1;
    const LONG v = polygon && m_vertexIndex == last ? 0 : m_vertexIndex;
    const LONG before = v >= 1 ? v - 1 : (polygon ? last - 1 : -1);
    const LONG after = v < last ? v : -1;
    if (before < 0 && after < 0) return S_OK;
    ComPtr<ISegment> segment;
    if (before >= 0 && SUCCEEDED(segments->get_Segment(before, segment.Address())) && segment)
      PutSegmentEndAttribute(segment.Get(), true, attribute, value);
    segment.Reset();
    if (after >= 0 && SUCCEEDED(segments->get_Segment(after, segment.Address())) && segment)
      PutSegmentEndAttribute(segment.Get(), false, attribute, value);
    segments->SegmentsChanged();
    m_owner->InvalThis(geometryInvalAttributes, false);
    return S_OK;
  });
}

HRESULT EditEnumVertex::put_Z(double z) {
  if (!(m_owner->m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IEnumVertex);
  return put_Attribute(kovaAttrZ, z);
}

HRESULT EditEnumVertex::put_M(double m) {
  if (!(m_owner->m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IEnumVertex);
  return put_Attribute(kovaAttrM, m);
}

HRESULT EditEnumVertex::put_ID(LONG id) {
  if (!(m_owner->m_awareness & kovaAttrPointID))
    return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IEnumVertex);
  return put_Attribute(kovaAttrPointID, static_cast<double>(id));
}

HRESULT EditEnumVertex::Clone(IEnumVertex** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    *copy = new EditEnumVertex(*this);
    return S_OK;
  });
}

// ---- EditEnumCurve over all parts --------------------------------------------------------

EditEnumCurve::EditEnumCurve(EditPolyBase& poly, double tolerance) : Unknown(nullptr) {
  m_pathFlag = false;
  m_awareness = poly.m_awareness;
  m_segments = new EditEnumSegment(poly);
  double length = 0.0;
  for (LONG i = 0; i < poly.PartCount(); ++i) {
    double part = 0.0;
    if (SUCCEEDED(poly.Part(i)->get_Length(&part)) && !std::isnan(part)) length += part;
  }
  Start(length, tolerance, poly.m_spatialReference);
}

}  // namespace KOVA
