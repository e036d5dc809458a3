// The path base's point collection: the vertices read from the segments, and every vertex edit
// turned into a segment edit by one staged primitive (EditVertices) behind ReplacePoints and the
// coordinate forms.
#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"

namespace KOVA {

namespace {

// The vertices an edit brings in, in path order: each source hands out vertex j as a point (the
// caller's, or the scratch point given, holding the record) and makes the line from vertex j to
// vertex j + 1 in the reference given.
template <class Record>
struct Records {
  const Record* points;
  LONG count;
  // The point form reads the vertex after an inner insertion as the to-point of the segment
  // before it, the coordinate forms as the from-point of the segment that starts there.
  static constexpr bool c_FollowingFromSegmentBefore = std::is_pointer_v<Record>;
  // A coordinate record goes into the scratch point as X and Y alone: the assignment clears
  // its attributes.
  IPoint* At(LONG j, Point& scratch) const {
    if constexpr (std::is_pointer_v<Record>) {
      return points[j];
    } else {
      scratch = points[j];
      return &scratch;
    }
  }
  void Between(NewSegments<Line>& made, LONG j, ISpatialReference* sr) const {
    made.Make(points[j], points[j + 1], sr);
  }
};
using CallerPoints = Records<IPoint*>;
using XYRecords = Records<WKSPoint>;

// A record with Z goes into the scratch point as X, Y and its Z.
struct XYZRecords {
  const WKSPointZ* points;
  LONG count;
  static constexpr bool c_FollowingFromSegmentBefore = false;
  static IPoint* Hold(const WKSPointZ& p, Point& scratch) {
    scratch = WKSPoint{p.X, p.Y};
    if (FAILED(scratch.put_VertexAttribute(kovaAttrZ, p.Z))) throw std::bad_alloc();
    return &scratch;
  }
  IPoint* At(LONG j, Point& scratch) const { return Hold(points[j], scratch); }
  void Between(NewSegments<Line>& made, LONG j, ISpatialReference* sr) const {
    Point from(static_cast<IUnknown*>(nullptr)), to(static_cast<IUnknown*>(nullptr));
    made.Make(Hold(points[j], from), Hold(points[j + 1], to), sr);
  }
};

HRESULT OutOfRange(UnknownErrorBase* self) {
  return self->Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
}

// Checks the arguments every vertex edit shares (in 64 bits) and normalises index and goingAway;
// comingIn below 1 brings nothing in.
HRESULT CheckEdit(UnknownErrorBase* self, LONG pointCount, LONG index, LONG comingIn, LONG goingAway,
                  const void* points, LONGLONG* first, LONGLONG* removed) {
  const LONGLONG p = pointCount;
  const LONGLONG i = index == -1 ? p : index;
  const LONGLONG g = goingAway == -1 ? p - i : goingAway;
  if (comingIn < -1 || goingAway < -1 || i < 0 || g < 0 || i + g > p) return OutOfRange(self);
  if (comingIn > 0 && !points) return E_POINTER;
  *first = i;
  *removed = g;
  return S_OK;
}

}  // namespace

// ---- The vertex view --------------------------------------------------------------------------

LONG PathBase::VertexCount() const {
  LONG n = SegmentCount();
  return n > 0 ? n + 1 : IsOnePoint() ? 1 : 0;
}

HRESULT PathBase::ReadVertex(LONG i, IPoint* point) const {
  LONG n = SegmentCount();
  return i < n ? SegmentAt(i)->QueryFromPoint(point) : SegmentAt(n - 1)->QueryToPoint(point);
}

HRESULT PathBase::CheckVertexRange(LONG index, LONG count, LONGLONG* first, LONGLONG* n) {
  const LONGLONG segments = SegmentCount();
  const LONGLONG fromSegments = segments > 0 ? segments + 1 : 0;
  const LONGLONG i = index == -1 ? segments : index;
  const LONGLONG c = count == -1 ? fromSegments - i : count;
  if (IsOnePoint()) {
    if (i != 0 || c != 1) return OutOfRange(this);
  } else if (count < -1 || i < 0 || c < 0 || i + c > fromSegments) {
    return OutOfRange(this);
  }
  *first = i;
  *n = c;
  return S_OK;
}

ISegment* PathBase::RangeVertex(LONGLONG first, LONG k, bool* from) const {
  if (IsOnePoint()) return nullptr;
  *from = k == 0 && first < SegmentCount();
  return SegmentAt(static_cast<LONG>(*from ? first : first + k - 1));
}

HRESULT PathBase::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = VertexCount();
  return S_OK;
}

HRESULT PathBase::get_Point(LONG index, IPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *point = static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)));
    return QueryPoint(index, *point);
  });
}

HRESULT PathBase::QueryPoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  LONG n = SegmentCount();
  if (index == -1) index = n;
  if (IsOnePoint() && index == 0) {
    ComPtr<IClone> target;
    HRESULT hr = target.QueryFrom(point);
    return FAILED(hr) ? hr : target->Assign(static_cast<IClone*>(&m_point));
  }
  if (index < 0 || index > n || n == 0) return OutOfRange(this);
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT { return ReadVertex(index, point); });
}

namespace {

// Walks a range of the vertex reads once it is checked, and check(n) has accepted its count:
// visit(k, segment, from) reads vertex k of the range from an end of segment, or from the
// vertex of a one-point path when segment is null. The segments' results are not looked at.
// The segments are promoted as the walk reaches them (inside the guard: promotion may fail).
template <class Check, class Visit>
HRESULT WalkVertices(PathBase* path, LONG index, LONG count, Check&& check, Visit&& visit) {
  LONGLONG first = 0, n = 0;
  HRESULT hr = path->CheckVertexRange(index, count, &first, &n);
  if (FAILED(hr) || FAILED(hr = check(n))) return hr;
  return vxGuard(path, IID_IPointCollection, [&]() -> HRESULT {
    for (LONG k = 0; k < n; ++k) {
      bool from = false;
      ISegment* s = path->RangeVertex(first, k, &from);
      visit(k, s, from);
    }
    return S_OK;
  });
}

HRESULT AnyCount(LONGLONG) { return S_OK; }

}  // namespace

HRESULT PathBase::QueryPoints(LONG index, LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  auto noNulls = [&](LONGLONG n) -> HRESULT {
    for (LONGLONG k = 0; k < n; ++k)
      if (!points[k]) return E_POINTER;
    return S_OK;
  };
  return WalkVertices(this, index, count, noNulls, [&](LONG k, ISegment* s, bool from) {
    if (!s) {
      ComPtr<IClone> target;
      if (SUCCEEDED(target.QueryFrom(points[k]))) target->Assign(static_cast<IClone*>(&m_point));
    } else if (from) {
      s->QueryFromPoint(points[k]);
    } else {
      s->QueryToPoint(points[k]);
    }
  });
}

// A line record's ends are read in place; other segments answer themselves.
HRESULT PathBase::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  if (!points) return E_POINTER;
  LONGLONG first = 0, n = 0;
  HRESULT hr = CheckVertexRange(index, count, &first, &n);
  if (FAILED(hr)) return hr;
  if (IsOnePoint()) {
    for (LONG k = 0; k < n; ++k) points[k] = m_point;
    return S_OK;
  }
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    const PolyCore::Ends* records = m_store.Records();
    for (LONG k = 0; k < n; ++k) {
      const bool from = k == 0 && first < SegmentCount();
      const LONG i = static_cast<LONG>(from ? first : first + k - 1);
      if (ISegment* s = SegmentUnlessLineRecord(i)) {
        from ? s->QueryWKSFromPoint(&points[k]) : s->QueryWKSToPoint(&points[k]);
      } else {
        points[k] = from ? records[i].from : records[i].to;
      }
    }
    return S_OK;
  });
}

HRESULT PathBase::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  if (!points) return E_POINTER;
  ErrorRecordScope keep;  // the vertices of an empty segment answer NaN, not a failure
  Point vertex(static_cast<IUnknown*>(nullptr));
  return keep.Finish(WalkVertices(this, index, count, AnyCount, [&](LONG k, ISegment* s, bool from) {
    Point* read = &m_point;
    if (s) {
      read = &vertex;
      if (from)
        s->QueryFromPoint(read);
      else
        s->QueryToPoint(read);
    }
    WKSPoint xy = *read;
    double z = NumericConstants::TheNaN;
    read->get_VertexAttribute(kovaAttrZ, &z);
    points[k] = WKSPointZ{xy.X, xy.Y, z};
  }));
}

// ---- Editing --------------------------------------------------------------------------------

template <class Source>
HRESULT PathBase::EditVertices(LONGLONG index, LONGLONG goingAway, const Source& incoming) {
  const LONG n = SegmentCount();
  const LONGLONG pointCount = VertexCount();
  const LONGLONG remaining = pointCount - goingAway;
  const LONG k = incoming.count;
  ISpatialReference* sr = m_spatialReference;
  const auto none = static_cast<IUnknown*>(nullptr);
  Point firstScratch(none), lastScratch(none), remainingVertex(none), staged(none), from(none), to(none);
  NewSegments<Line> made(static_cast<std::size_t>(k) + 2);
  HRESULT hr = S_OK;

  // The removal: the old segments [a, b) leave, and a bridge over an inner run (made[0]) takes
  // their place. Without removal the new segments go in before segment b.
  LONG a = 0, b = 0;
  LONG bridge = 0;
  IPoint* single = nullptr;  // the vertex of the one-point path the insertion starts from
  if (goingAway > 0 && remaining <= 1) {
    b = n;
    if (remaining == 1) {
      hr = index > 0 ? SegmentAt(0)->QueryFromPoint(&remainingVertex) : SegmentAt(n - 1)->QueryToPoint(&remainingVertex);
      if (FAILED(hr)) return hr;
      single = &remainingVertex;
    }
  } else if (goingAway > 0) {
    const LONGLONG end = index + goingAway;
    if (index > 0 && end < pointCount) {
      a = static_cast<LONG>(index - 1);
      b = static_cast<LONG>(end);
      if (FAILED(hr = ReadVertex(a, &from)) || FAILED(hr = ReadVertex(b, &to))) return hr;
      made.Make(&from, &to, sr);
      bridge = 1;
    } else if (index == 0) {
      b = static_cast<LONG>(goingAway);
    } else {
      a = static_cast<LONG>(index - 1);
      b = n;
    }
  } else if (IsOnePoint()) {
    single = &m_point;
  } else {
    a = b = static_cast<LONG>(std::min<LONGLONG>(index, n));
  }
  const LONG kept = single || remaining == 0 ? 0 : n - (b - a) + bridge;
  auto keptSegment = [&](LONG i) -> ISegment* {
    if (i < a) return SegmentAt(i);
    if (i < a + bridge) return made.Segment(0);
    return SegmentAt(b + i - a - bridge);
  };

  // The insertion, before the vertex now at index.
  const Point* newVertex = nullptr;  // the vertex of a path that ends with one point
  ISegment* moved = nullptr;         // a kept segment whose to-point moves to the first new vertex
  IPoint* first = k > 0 ? incoming.At(0, firstScratch) : nullptr;
  auto between = [&]() {
    for (LONG j = 0; j + 1 < k; ++j) incoming.Between(made, j, sr);
  };
  if (k == 1 && kept == 0 && !single) {
    ComPtr<IClone> source;
    source.QueryFrom(first);
    staged = source.Get();
    if (FAILED(hr = staged.put_AttributeAwareness(Awareness()))) return hr;
    staged.putref_SpatialReference(sr);
    newVertex = &staged;
  } else if (k > 0) {
    IPoint* last = incoming.At(k - 1, lastScratch);
    if (single) {
      if (index == 1) made.Make(single, first, sr);
      between();
      if (index == 0) made.Make(last, single, sr);
    } else if (kept == 0) {
      between();
    } else if (index == 0) {
      between();
      if (FAILED(hr = keptSegment(0)->QueryFromPoint(&to))) return hr;
      made.Make(last, &to, sr);
    } else if (index == kept + 1) {
      if (FAILED(hr = keptSegment(kept - 1)->QueryToPoint(&from))) return hr;
      made.Make(&from, first, sr);
      between();
    } else {
      const LONG at = static_cast<LONG>(index);
      ISegment* before = keptSegment(at - 1);
      hr = Source::c_FollowingFromSegmentBefore || at == kept ? before->QueryToPoint(&to)
                                                               : keptSegment(at)->QueryFromPoint(&to);
      if (FAILED(hr)) return hr;
      between();
      // The segment before keeps its kind: only its end moves.
      if (bridge && at - 1 == a) {
        if (FAILED(hr = before->put_ToPoint(first))) return hr;
      } else {
        moved = before;
      }
      made.Make(last, &to, sr);
    }
  } else if (remaining == 1 && goingAway > 0) {
    newVertex = &remainingVertex;
  }
  if (m_attributes) {
    for (std::size_t j = 0; j < made.size(); ++j)
      if (FAILED(hr = made[j].put_AttributeAwareness(m_attributes->awareness))) return hr;
  }

  // The commit: what can fail comes first, and undoes itself (a removal cannot fail). The slots
  // take references of their own; `made` releases its ones.
  std::vector<ISegment*> run = made.Segments();
  if (newVertex) m_point = *newVertex;
  const LONG added = static_cast<LONG>(run.size());
  ReplaceSlots(b, 0, run.data(), added);
  if (moved && FAILED(hr = moved->put_ToPoint(first))) {
    ReplaceSlots(b, added, nullptr, 0);
    return hr;
  }
  ReplaceSlots(a, b - a, nullptr, 0);
  const bool onePoint = newVertex || (single && k == 0);
  m_flags = static_cast<uint16_t>(onePoint ? (m_flags | c_OnePoint) : (m_flags & ~c_OnePoint));
  InvalThis(geometryInvalAll);
  return S_OK;
}

namespace {

// The three edit primitives: the arguments checked, then one staged edit from the source.
template <class Source, class Record>
HRESULT ReplaceVertices(PathBase* path, LONG index, LONG comingIn, LONG goingAway, const Record* points) {
  LONGLONG first = 0, removed = 0;
  HRESULT hr = CheckEdit(path, path->VertexCount(), index, comingIn, goingAway, points, &first, &removed);
  if (FAILED(hr)) return hr;
  if constexpr (std::is_pointer_v<Record>) {
    for (LONG j = 0; j < comingIn; ++j)
      if (!points[j]) return E_POINTER;
  }
  return vxGuard(path, IID_IPointCollection, [&]() -> HRESULT {
    return path->EditVertices(first, removed, Source{points, std::max<LONG>(comingIn, 0)});
  });
}

}  // namespace

HRESULT PathBase::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return ReplaceVertices<CallerPoints>(this, index, comingIn, goingAway, points);
}

HRESULT PathBase::ReplaceWKSPoints(LONG index, LONG comingIn, LONG goingAway, const WKSPoint* points) {
  return ReplaceVertices<XYRecords>(this, index, comingIn, goingAway, points);
}

HRESULT PathBase::ReplaceWKSPointZs(LONG index, LONG comingIn, LONG goingAway, const WKSPointZ* points) {
  return ReplaceVertices<XYZRecords>(this, index, comingIn, goingAway, points);
}

HRESULT PathBase::PositionFromVariants(VARIANT* before, VARIANT* after, LONG count, bool afterOnEmptyIsFirst, REFIID iid,
                                       LONGLONG* index) {
  HRESULT hr = g_PositionFromVariants(before, after, count, afterOnEmptyIsFirst, index);
  if (hr == DISP_E_BADPARAMCOUNT) return Error(hr, c_msgBothIndexes, 0, iid);
  if (FAILED(hr)) return Error(hr, c_msgBadValue, 0, iid);
  return S_OK;
}

HRESULT PathBase::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  if (!point) return E_POINTER;
  LONGLONG index = 0;
  HRESULT hr = PositionFromVariants(before, after, VertexCount(), true, IID_IPointCollection, &index);
  if (FAILED(hr)) return hr;
  if (index > std::numeric_limits<LONG>::max()) return OutOfRange(this);
  return ReplacePoints(static_cast<LONG>(index), 1, 0, &point);
}

HRESULT PathBase::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    LONG m = 0;
    HRESULT hr = source->get_PointCount(&m);
    if (FAILED(hr)) return hr;
    if (m < 0) return OutOfRange(this);
    // The source is read whole before the path changes, so it may be the path itself.
    PointBatch copies;
    if (FAILED(hr = copies.Reserve(m))) return hr;
    for (LONG j = 0; j < m; ++j)
      if (FAILED(hr = copies.Add(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)))))) return hr;
    if (m > 0 && FAILED(hr = source->QueryPoints(0, m, const_cast<IPoint**>(copies.Data())))) return hr;
    return ReplacePoints(index, m, goingAway, const_cast<IPoint**>(copies.Data()));
  });
}

// ---- The thin forms ---------------------------------------------------------------------------
// The Set forms replace every vertex in one edit: a refused edit leaves the path as it was, and
// a path may be set from its own points.

HRESULT PathBase::InsertPoints(LONG index, LONG count, IPoint** points) { return ReplacePoints(index, count, 0, points); }
HRESULT PathBase::AddPoints(LONG count, IPoint** points) { return ReplacePoints(-1, count, 0, points); }
HRESULT PathBase::SetPoints(LONG count, IPoint** points) { return ReplacePoints(0, count, -1, points); }
HRESULT PathBase::RemovePoints(LONG index, LONG count) { return ReplacePoints(index, 0, count, nullptr); }
HRESULT PathBase::InsertPointCollection(LONG index, IPointCollection* source) {
  return ReplacePointCollection(index, 0, source);
}
HRESULT PathBase::AddPointCollection(IPointCollection* source) { return ReplacePointCollection(-1, 0, source); }
HRESULT PathBase::SetPointCollection(IPointCollection* source) { return ReplacePointCollection(0, -1, source); }
HRESULT PathBase::AddWKSPoints(LONG count, WKSPoint* points) { return ReplaceWKSPoints(-1, count, 0, points); }
HRESULT PathBase::SetWKSPoints(LONG count, WKSPoint* points) { return ReplaceWKSPoints(0, count, -1, points); }
HRESULT PathBase::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return ReplaceWKSPoints(index, count, 0, points);
}
HRESULT PathBase::AddWKSPointZs(LONG count, WKSPointZ* points) { return ReplaceWKSPointZs(-1, count, 0, points); }
HRESULT PathBase::SetWKSPointZs(LONG count, WKSPointZ* points) { return ReplaceWKSPointZs(0, count, -1, points); }
HRESULT PathBase::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return ReplaceWKSPointZs(index, count, 0, points);
}

}  // namespace KOVA
