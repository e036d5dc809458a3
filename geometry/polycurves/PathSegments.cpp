// The path as the ordered collection of its segments. Segments handed in are shared, not
// copied: the path's slot holds the caller's object (a reference of its own) after giving it
// the path's awareness and spatial reference. Segments handed out are the path's own: a slot
// that holds a record is promoted to an object first, which the slot holds from then on, so
// two requests for one segment give one object. Every edit runs through ReplaceSegments, which
// checks all it is given before the path changes, and nothing here repairs the joins between
// neighbours.
#include <cstring>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

// Pointer lists of a few segments stay on the stack.
constexpr LONG c_StackSegments = 20;

class SegmentList {
 public:
  explicit SegmentList(LONG n) {
    if (n > c_StackSegments) {
      m_heap.assign(static_cast<size_t>(n), nullptr);
      m_items = m_heap.data();
    }
  }
  SegmentList(const SegmentList&) = delete;
  SegmentList& operator=(const SegmentList&) = delete;
  // Drops the references the list was filled with; a source may have left entries unset.
  ~SegmentList() {
    for (size_t i = 0, n = m_heap.empty() ? c_StackSegments : m_heap.size(); i < n; ++i)
      if (m_items[i]) m_items[i]->Release();
  }
  ISegment** Items() { return m_items; }

 private:
  ISegment* m_local[c_StackSegments] = {};
  std::vector<ISegment*> m_heap;
  ISegment** m_items = m_local;
};

}  // namespace

// Promotion can run out of memory: the answer is then E_OUTOFMEMORY with its record, no
// segment, and the path as it was.
HRESULT PathBase::get_Segment(LONG index, ISegment** segment) {
  if (!segment) return E_POINTER;
  *segment = nullptr;
  LONG n = SegmentCount();
  if (index == -1) index = n - 1;
  if (index < 0 || index >= n) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_ISegmentCollection);
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    ISegment* s = SegmentAt(index);
    s->AddRef();
    *segment = s;
    return S_OK;
  });
}

HRESULT PathBase::AddSegment(ISegment* segment, VARIANT* before, VARIANT* after) {
  if (!segment) return E_POINTER;
  LONGLONG index = 0;
  HRESULT hr = PositionFromVariants(before, after, SegmentCount(), false, IID_ISegmentCollection, &index);
  if (FAILED(hr)) return hr;
  if (index > 0x7FFFFFFF) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_ISegmentCollection);
  return ReplaceSegments(static_cast<LONG>(index), 1, 0, &segment);
}

HRESULT PathBase::QuerySegments(LONG index, LONG count, ISegment** segments) {
  if (!segments) return E_POINTER;
  const LONGLONG n = SegmentCount();
  const LONGLONG at = index == -1 ? n - 1 : index;
  const LONGLONG k = count == -1 ? n - at : count;
  if (at < 0 || k < 0 || at + k > n) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_ISegmentCollection);
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    // The whole range is promoted, in one edit, before anything is handed out.
    PromoteRange(static_cast<LONG>(at), static_cast<LONG>(k));
    for (LONG i = 0; i < static_cast<LONG>(k); ++i) {
      segments[i] = SegmentAt(static_cast<LONG>(at) + i);
      segments[i]->AddRef();
    }
    return S_OK;
  });
}

HRESULT PathBase::AddSegments(LONG count, ISegment** segments) { return ReplaceSegments(-1, count, 0, segments); }

HRESULT PathBase::AddSegmentCollection(ISegmentCollection* source) { return InsertSegmentCollection(-1, source); }

HRESULT PathBase::InsertSegments(LONG index, LONG count, ISegment** segments) {
  return ReplaceSegments(index, count, 0, segments);
}

HRESULT PathBase::InsertSegmentCollection(LONG index, ISegmentCollection* source) {
  return SpliceCollection(index, 0, source, 0, -1);
}

HRESULT PathBase::InsertSegmentCollectionEx(LONG index, LONG start, LONG count, ISegmentCollection* source) {
  return SpliceCollection(index, 0, source, start, count);
}

HRESULT PathBase::ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source) {
  return SpliceCollection(index, goingAway, source, 0, -1);
}

HRESULT PathBase::SpliceCollection(LONG index, LONG goingAway, ISegmentCollection* source, LONG start, LONG count) {
  if (!source) return E_POINTER;
  LONG m = 0;
  HRESULT hr = source->get_SegmentCount(&m);
  if (FAILED(hr)) return hr;
  // The source's range is checked here, so that no list is sized by a count it cannot fill.
  const LONGLONG k = count == -1 ? static_cast<LONGLONG>(m) - start : count;
  if (start < 0 || k < 0 || start + k > m)
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_ISegmentCollection);
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    SegmentList list(static_cast<LONG>(k));
    if (k > 0) {
      HRESULT queried = source->QuerySegments(start, static_cast<LONG>(k), list.Items());
      if (FAILED(queried)) return queried;
    }
    return ReplaceSegments(index, static_cast<LONG>(k), goingAway, list.Items());
  });
}

HRESULT PathBase::ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments) {
  if (comingIn > 0 && !segments) return E_POINTER;
  for (LONG i = 0; i < comingIn; ++i)
    if (!segments[i]) return E_POINTER;
  const LONGLONG n = SegmentCount();
  const LONGLONG at = index == -1 ? n : index;
  const LONGLONG away = goingAway == -1 ? n - at : goingAway;
  if (comingIn < 0 || at < 0 || away < 0 || at + away > n)
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_ISegmentCollection);
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    for (LONG i = 0; i < comingIn; ++i) {
      HRESULT hr = Assimilate(segments[i]);
      if (FAILED(hr)) return hr;
    }
    // A one-point path keeps its vertex: a line joins it to the first new segment.
    ComPtr<ISegment> joint;
    std::vector<ISegment*> staged;
    ISegment** incoming = segments;
    LONG in = comingIn;
    if (IsOnePoint() && comingIn > 0) {
      Point start(static_cast<IUnknown*>(nullptr));
      HRESULT hr = segments[0]->QueryFromPoint(&start);
      if (FAILED(hr)) return hr;
      Line* line = new Line(static_cast<IPoint*>(&m_point), static_cast<IPoint*>(&start), m_spatialReference);
      joint.Attach(static_cast<ITopologicalSegment2*>(line));
      if (m_attributes) line->put_AttributeAwareness(m_attributes->awareness);
      staged.reserve(static_cast<size_t>(comingIn) + 1);
      staged.push_back(joint.Get());
      staged.insert(staged.end(), segments, segments + comingIn);
      incoming = staged.data();
      in = comingIn + 1;
    }
    // One edit of the slots: it completes or changes nothing, and takes its references before
    // it drops any, so a segment may replace itself.
    ReplaceSlots(static_cast<LONG>(at), static_cast<LONG>(away), incoming, in);
    if (in > comingIn) m_flags &= static_cast<uint16_t>(~c_OnePoint);
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

HRESULT PathBase::RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) {
  HRESULT hr = ReplaceSegments(index, 0, count, nullptr);
  if (hr == S_OK && closeGap) {
    HRESULT closed = CloseGap(index);
    if (FAILED(closed)) return closed;
  }
  return hr;
}

HRESULT PathBase::ReplaceContent(LONG count, ISegment** segments, ISegmentCollection* source) {
  // The whole content is replaced in one edit, so that a refusal leaves the path as it was;
  // the vertex of a one-point path goes with it and is joined to nothing.
  const uint16_t onePoint = m_flags & c_OnePoint;
  m_flags &= static_cast<uint16_t>(~c_OnePoint);
  HRESULT hr = source ? SpliceCollection(0, -1, source, 0, -1) : ReplaceSegments(0, count, -1, segments);
  if (FAILED(hr)) m_flags |= onePoint;
  return hr;
}

HRESULT PathBase::SetSegments(LONG count, ISegment** segments) { return ReplaceContent(count, segments, nullptr); }

HRESULT PathBase::SetSegmentCollection(ISegmentCollection* source) {
  if (!source) return E_POINTER;
  return ReplaceContent(0, nullptr, source);
}

// Only specials can be other than lines: curve records and the library's own curves say so by
// their kind; another maker's segment is asked.
HRESULT PathBase::HasNonLinearSegments(VARIANT_BOOL* nonLinear) {
  for (const PolyCore::Special& s : m_store.Specials()) {
    bool curve = s.Kind() != PolyCore::SegKind::Line;
    if (s.Foreign()) {
      kovaGeometryType type = kovaGeometryLine;
      curve = SUCCEEDED(SegmentSlots::ObjectOf(m_store.Live(s))->get_GeometryType(&type)) && type != kovaGeometryLine;
    }
    if (curve) {
      if (nonLinear) *nonLinear = VARIANT_TRUE;
      return S_OK;
    }
  }
  if (nonLinear) *nonLinear = VARIANT_FALSE;
  return S_FALSE;
}

HRESULT PathBase::SegmentsChanged() {
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PathBase::CloseGap(LONG index) {
  if (index <= 0 || index >= SegmentCount()) return S_OK;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    // The two ends move in place, as whoever shares the segments sees.
    ISegment* before = SegmentAt(index - 1);
    ISegment* after = SegmentAt(index);
    Point a(static_cast<IUnknown*>(nullptr)), b(static_cast<IUnknown*>(nullptr));
    HRESULT hr = before->QueryToPoint(&a);
    if (SUCCEEDED(hr)) hr = after->QueryFromPoint(&b);
    if (FAILED(hr)) return hr;
    // Both ends meet at the middle of the gap, with the values halfway between theirs.
    if (m_attributes) {
      SegmentAttributes ends(static_cast<IPoint*>(&a), static_cast<IPoint*>(&b));
      PointAttributes middle = ends.from;
      ends.InterpolateAttributes(0.5, false, middle);
      _kovaPointAttributes record{middle.z, middle.m, middle.id, middle.awareness};
      a.PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &record);
    }
    const WKSPoint m = Vector2D::QueryPoint(a, b, 10, 0.5, true);
    a.PutCoords(m.X, m.Y);
    hr = before->put_ToPoint(&a);
    if (SUCCEEDED(hr)) hr = after->put_FromPoint(&a);
    return hr;
  });
}

}  // namespace KOVA
