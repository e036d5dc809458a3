// The walkers over an edit representation: its segments, its vertices and the distance cursor
// over all its parts.
#include "geometry/polycurves/EditEnumerators.h"

#include <cmath>
#include <new>
#include <type_traits>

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
  // The old part goes before the bounds check, so each early return leaves held null and n zero,
  // and a caller can't go on reading the part it has left.
  if (held) held->Release();
  held = nullptr;
  n = 0;
  if (i < 0 || i >= owner.PartCount()) return;
  if (FAILED(owner.Part(i)->QueryInterface(VX_IID_OF(Collection), reinterpret_cast<void**>(&held)))) {
    held = nullptr;
    return;
  }
  LONG c = 0;
  // A count that fails or is not positive reads as zero while the part stays held, so a held part
  // may still have nothing to walk.
  if (SUCCEEDED((held->*count)(&c)) && c > 0) n = c;
}

// The counts of the parts before part end (all parts by default), as the walk meets them.
template <class Collection>
LONG SumOfPartCounts(EditPolyBase& owner, HRESULT (Collection::*count)(LONG*), LONG end = -1) {
  // An end past the current part count is cut to it, so a position kept from before the
  // representation shrank sums only the parts that are left. An end of 0 stays 0 and gives 0.
  if (end < 0 || end > owner.PartCount()) end = owner.PartCount();
  int64_t total = 0;
  Collection* part = nullptr;
  for (LONG i = 0; i < end; ++i) {
    LONG n = 0;
    // Each round releases the part of the round before, which leaves just the last one to release
    // after the loop.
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
  // The outer reference goes first. If it was the last one on the geometry, the internal reference
  // still keeps the representation alive for the second call.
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
  // The cursor's constructor allocates a segment walker of its own, so a failure of either
  // allocation ends here as null.
  try {
    return new EditEnumCurve(poly, tolerance);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- The part cursor ---------------------------------------------------------------------

template <class Collection>
LONG EditPartCursor<Collection>::Enter(LONG part) {
  LONG n = 0;
  // The test is made at compile time because each count method belongs to one collection type. A
  // segment walk leaves impl at its initial null.
  if constexpr (std::is_same_v<Collection, ISegmentCollection>) {
    HoldPart(*owner, part, &ISegmentCollection::get_SegmentCount, held, n);
  } else {
    HoldPart(*owner, part, &IPointCollection::get_PointCount, held, n);
    // impl is renewed with every part entered, and cleared when none is held. A value left from
    // the previous part would make ReadVertex read the wrong records.
    impl = held ? owner->PartImpl(part) : nullptr;
  }
  return n;
}

// Enter is defined in this source file and only declared in the header, so both forms are
// instantiated here for other sources to link against.
template struct EditPartCursor<ISegmentCollection>;
template struct EditPartCursor<IPointCollection>;

// ---- EditEnumSegment ---------------------------------------------------------------------

EditEnumSegment::EditEnumSegment(EditPolyBase& owner) noexcept : Unknown(nullptr) {
  // Owner and part count have to be set before Reset: entering a part goes through the owner, and
  // Reset compares parts with zero.
  m_walk.cursor.owner = &owner;
  m_walk.parts = owner.PartCount();
  HoldOwner(owner);
  Reset();
  m_walk.total = SumOfPartCounts(owner, &ISegmentCollection::get_SegmentCount);
}

EditEnumSegment::EditEnumSegment(const EditEnumSegment& other) noexcept : Unknown(nullptr), m_walk(other.m_walk) {
  // The copied walk carries the same owner and part pointers as the original. The copy takes its
  // own references on them, since its destructor releases both.
  HoldOwner(*m_walk.cursor.owner);
  if (m_walk.cursor.held) m_walk.cursor.held->AddRef();
}

EditEnumSegment::~EditEnumSegment() {
  // The held part is let go while its owner is still referenced.
  if (m_walk.cursor.held) m_walk.cursor.held->Release();
  ReleaseOwner(*m_walk.cursor.owner);
}

HRESULT EditEnumSegment::InternalQueryInterface(REFIID iid, void** out) {
  // S_FALSE means the requested interface is not the one listed here, and the base class then gets
  // to answer.
  HRESULT hr = vxQueryInterfaces<IEnumSegment>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

HRESULT EditEnumSegment::Reset() {
  auto& w = m_walk;
  // Nothing to do when the walk already waits undelivered on the first segment. The held test
  // keeps a position of 0, 0 with no part entered from passing as ready, except where there are no
  // parts to enter.
  if (w.pending && w.part == 0 && w.index == 0 && (w.cursor.held || w.parts == 0)) return S_OK;
  if (w.cursor.held) w.cursor.held->Release();
  // The pointer is cleared with the release because HoldPart releases whatever held still names; a
  // stale one would be released twice.
  w.cursor.held = nullptr;
  w.First();  // every part empty: past the end
  return S_OK;
}

HRESULT EditEnumSegment::ResetToEnd() {
  m_walk.Last();  // no part has segments: past the end
  return S_OK;
}

// Indexes below -1 are taken as -1, the last part or segment.
HRESULT EditEnumSegment::SetAt(LONG partIndex, LONG segmentIndex) {
  if (partIndex == 0 && segmentIndex == 0) return Reset();
  if (m_walk.parts == 0) return S_OK;
  m_walk.Place(partIndex, segmentIndex);
  return S_OK;
}

HRESULT EditEnumSegment::Skip(LONG count) {
  // A zero step moves nothing and only reports whether the walk stands within the segments.
  if (count == 0) return m_walk.InRange() ? S_OK : S_FALSE;
  // The count is widened before it is negated: the lowest LONG, -2147483648, has no positive
  // counterpart in 32 bits.
  return count > 0 ? m_walk.SkipForward(count) : m_walk.SkipBack(-static_cast<int64_t>(count));
}

HRESULT EditEnumSegment::Current(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  *segment = nullptr;
  // Zero indexes here look like those of the very first segment, so a caller tells the two apart
  // by S_FALSE or the null segment.
  if (!OnPart()) {
    if (partIndex) *partIndex = 0;
    if (segmentIndex) *segmentIndex = 0;
    return S_FALSE;
  }
  m_walk.cursor.held->QuerySegments(m_walk.index, 1, segment);
  if (partIndex) *partIndex = m_walk.part;
  if (segmentIndex) *segmentIndex = m_walk.index;
  return S_OK;
}

void EditEnumSegment::UpdateAbsoluteSegmentIndex() {
  auto& w = m_walk;
  // A negative value means that the flat index is unknown; any other is still good and spares the
  // walk over the earlier parts.
  if (w.absolute >= 0) return;
  // The current part is the exclusive end of the sum. With parts of 4, 3 and 5 segments, part 2
  // and index 1 give 1 + 7 = 8.
  w.absolute = w.index + SumOfPartCounts(*w.cursor.owner, &ISegmentCollection::get_SegmentCount, w.part);
}

HRESULT EditEnumSegment::CurrentEx(_kovaSegmentInfo* info, bool indexes) {
  *info = {};
  if (!OnPart()) return S_FALSE;
  m_walk.cursor.held->QuerySegments(m_walk.index, 1, &info->segment);
  // Without indexes these fields keep the zeros set above, and no earlier part has to be counted.
  if (indexes) {
    UpdateAbsoluteSegmentIndex();
    info->partIndex = m_walk.part;
    info->segmentIndex = m_walk.index;
    info->absSegmentIndex = m_walk.absolute;
    IsLastInPart(&info->lastInPart);
  }
  return S_OK;
}

HRESULT EditEnumSegment::Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  // The step's own result is not needed, since Current tests the position reached and answers
  // S_FALSE when it is off the segments.
  m_walk.SkipForward(1);
  return Current(segment, partIndex, segmentIndex);
}

HRESULT EditEnumSegment::Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) {
  if (!segment) return E_POINTER;
  m_walk.SkipBack(1);
  return Current(segment, partIndex, segmentIndex);
}

HRESULT EditEnumSegment::NextEx(_kovaSegmentInfo* info) {
  if (!info) return E_POINTER;
  m_walk.SkipForward(1);
  return CurrentEx(info, true);
}

// A pending segment is delivered where it stands; from the last segment of a part the step
// goes back to the part's first. The walk never leaves the part.
void EditEnumSegment::StepInPart() {
  auto& w = m_walk;
  if (w.pending) {
    w.pending = false;
    return;
  }
  // In a part of 3 segments the step from index 2 leads to index 0, so a caller that loops must
  // stop by the last-in-part flag or by its own count.
  if (OnPart() && w.index == w.items - 1) {
    w.index = 0;
    // The jump back makes the kept flat index wrong. Marking it unknown lets
    // UpdateAbsoluteSegmentIndex count it again when a record asks for it.
    w.absolute = -1;
  } else {
    w.SkipForward(1);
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

// OnPart is asked first, so a walk that is off the segments answers false.
HRESULT EditEnumSegment::IsLastInPart(VARIANT_BOOL* isLast) { return AnswerFlag(isLast, OnPart() && m_walk.OnLast()); }

HRESULT EditEnumSegment::get_IsRecycling(VARIANT_BOOL* recycling) { return AnswerFlag(recycling, false); }

HRESULT EditEnumSegment::Clone(IEnumSegment** copy) { return CopyEnumerator(*this, IID_IEnumSegment, copy); }

// ---- EditEnumVertex ----------------------------------------------------------------------

EditEnumVertex::EditEnumVertex(EditPolyBase& owner) noexcept {
  m_walk.cursor.owner = &owner;
  m_walk.total = SumOfPartCounts(owner, &IPointCollection::get_PointCount);
  m_walk.parts = owner.PartCount();
  // With no point in any part there is no vertex to stand on, and the walk keeps its initial
  // position.
  if (m_walk.total != 0) Reset();
  HoldOwner(owner);
}

EditEnumVertex::EditEnumVertex(const EditEnumVertex& other) noexcept : PartsEnumVertex(other) {
  HoldOwner(*m_walk.cursor.owner);
  // The base copy duplicates the held pointer without a reference; this adds the one that the
  // copy's destructor gives back.
  if (m_walk.cursor.held) m_walk.cursor.held->AddRef();
}

EditEnumVertex::~EditEnumVertex() {
  if (m_walk.cursor.held) m_walk.cursor.held->Release();
  ReleaseOwner(*m_walk.cursor.owner);
}

// A part of the library's own reads its records in place, as its vertex reads would answer:
// the walk makes no segment object.
void EditEnumVertex::ReadVertex(IPoint* point) {
  PathBase* impl = m_walk.cursor.impl;
  if (impl && !impl->IsOnePoint()) {
    const LONG n = impl->SegmentCount(), v = m_walk.index;
    // A path of n segments has n + 1 vertices, so v may equal n.
    if (n > 0 && v >= 0 && v <= n) {
      try {
        // Vertex v is read as the start of segment v, and the closing one as the end of the last
        // segment. With 3 segments, vertices 0 to 2 come from the starts of segments 0 to 2, and
        // vertex 3 from the end of segment 2.
        QuerySegmentEnd(*impl, v < n ? v : n - 1, v == n, point);
        return;
      } catch (const std::bad_alloc&) {
        // the part's own read records the failure
      }
    }
  }
  // Parts of another origin, one-point parts and reads that ran out of memory all come here. A
  // part must be held.
  m_walk.cursor.held->QueryPoints(m_walk.index, 1, &point);
}

void EditEnumVertex::ReadWKS(WKSPoint* point) { m_walk.cursor.held->QueryWKSPoints(m_walk.index, 1, point); }

// PutCoords and put_Attribute return this before they touch any part.
HRESULT EditEnumVertex::OffVertex() {
  return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
}

namespace {

// The vertex of a one-point part, rewritten through a copy.
template <class Change>
HRESULT RewriteOnePoint(IPointCollection* part, Change&& change) {
  // The point is read, changed and written back whole, so that values the change leaves alone are
  // carried over.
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
    // A single point has no segments whose ends could be moved, so the point itself is rewritten.
    if (m_walk.items == 1) {
      RewriteOnePoint(m_walk.cursor.held, [&](IPoint* p) {
        // NaN marks the coordinate to leave as it is; put_X and put_Y each pass it for the other
        // axis.
        if (!std::isnan(x)) p->put_X(x);
        if (!std::isnan(y)) p->put_Y(y);
      });
      m_walk.cursor.owner->InvalThis(geometryInvalAll, false);
      return S_OK;
    }
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(m_walk.cursor.held);
    if (FAILED(hr)) return hr;
    const LONG v = m_walk.index;
    ComPtr<ISegment> segment;
    // With 5 vertices, vertex 2 moves the end of segment 1 and the start of segment 2, vertex 0
    // only the start of segment 0, and vertex 4 only the end of segment 3.
    if (v > 0 && SUCCEEDED(segments->get_Segment(v - 1, segment.Address())) && segment)
      MoveSegmentEnd(segment.Get(), true, x, y);
    // Emptied so that the test after the next fetch speaks for the second segment alone.
    segment.Reset();
    if (v < m_walk.items - 1 && SUCCEEDED(segments->get_Segment(v, segment.Address())) && segment)
      MoveSegmentEnd(segment.Get(), false, x, y);
    // The ends were moved on the segment objects themselves, not through the collection, so the
    // part is told of it before the representation is invalidated.
    segments->SegmentsChanged();
    m_walk.cursor.owner->InvalThis(geometryInvalEnvelopeAndLength, false);
    return S_OK;
  });
}

HRESULT EditEnumVertex::put_X(double x) { return PutCoords(x, NumericConstants::TheNaN); }
HRESULT EditEnumVertex::put_Y(double y) { return PutCoords(NumericConstants::TheNaN, y); }

// On a polygon's ring the first and the closing vertex are one vertex for attributes.
HRESULT EditEnumVertex::put_Attribute(kovaGeometryAttributes attribute, double value) {
  if (!OnVertex()) return OffVertex();
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    if (m_walk.items == 1) {
      RewriteOnePoint(m_walk.cursor.held, [&](IPoint* p) { p->put_VertexAttribute(attribute, value); });
      m_walk.cursor.owner->InvalThis(geometryInvalAttributes, false);
      return S_OK;
    }
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(m_walk.cursor.held);
    if (FAILED(hr)) return hr;
    // A polygon's parts are its rings.
    kovaGeometryType type = kovaGeometryNull;
    ComPtr<IGeometry> shape;
    // If the part does not give its type, it stays kovaGeometryNull and the part is treated as an
    // open path.
    if (SUCCEEDED(shape.QueryFrom(m_walk.cursor.held))) shape->get_GeometryType(&type);
    const bool polygon = type == kovaGeometryRing;
    const LONG last = m_walk.items - 1;
    // For a ring of 5 vertices, last is 4: index 0 and index 4 both become v = 0, with before = 3
    // and after = 0, so both ends at the seam get the value. On an open path index 0 has no
    // segment before it, and index 4 none after it.
    const LONG v = polygon && m_walk.index == last ? 0 : m_walk.index;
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
    // No coordinate has moved, so only what depends on attributes is invalidated.
    m_walk.cursor.owner->InvalThis(geometryInvalAttributes, false);
    return S_OK;
  });
}

HRESULT EditEnumVertex::put_Z(double z) {
  // Awareness is tested before the position, so on an unaware geometry this error comes even when
  // the cursor is off the vertices. put_Attribute called directly makes no such test.
  if (!(m_walk.cursor.owner->m_awareness & kovaAttrZ))
    return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IEnumVertex);
  return put_Attribute(kovaAttrZ, z);
}

HRESULT EditEnumVertex::put_M(double m) {
  if (!(m_walk.cursor.owner->m_awareness & kovaAttrM))
    return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IEnumVertex);
  return put_Attribute(kovaAttrM, m);
}

HRESULT EditEnumVertex::put_ID(LONG id) {
  if (!(m_walk.cursor.owner->m_awareness & kovaAttrPointID))
    return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IEnumVertex);
  // A double holds every 32-bit integer exactly, so the ID passes through the common attribute
  // path without loss.
  return put_Attribute(kovaAttrPointID, static_cast<double>(id));
}

HRESULT EditEnumVertex::Clone(IEnumVertex** copy) { return CopyEnumerator(*this, IID_IEnumVertex, copy); }

// ---- EditEnumCurve over all parts --------------------------------------------------------

EditEnumCurve::EditEnumCurve(EditPolyBase& poly, double tolerance) : Unknown(nullptr) {
  m_pathFlag = false;
  m_awareness = poly.m_awareness;
  // This walker takes the references on the representation and its geometry; the constructor takes
  // none itself.
  m_segments = new EditEnumSegment(poly);
  double length = 0.0;
  for (LONG i = 0; i < poly.PartCount(); ++i) {
    double part = 0.0;
    // A part whose length fails or is NaN adds nothing, because a single NaN would spoil the whole
    // sum: lengths 3, NaN and 4 give 7.
    if (SUCCEEDED(poly.Part(i)->get_Length(&part)) && !std::isnan(part)) length += part;
  }
  Start(length, tolerance, poly.m_spatialReference);
}

}  // namespace KOVA
