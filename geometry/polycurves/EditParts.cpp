// The edit representation's part collection: reading, adding, inserting, replacing and
// removing whole paths or rings, the part builder, and the mappings from flat point and
// segment indexes to a part and an index inside it.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/EditPolyBase.h"

namespace KOVA {

namespace {

// The fetched parts of another collection: a fixed buffer for a few, the heap beyond.
class FetchedParts {
 public:
  // Up to 20 parts stay in the fixed buffer; a count of 21 is the first to use the vector. Both
  // start as nulls, which lets the destructor tell filled slots from unfilled ones.
  explicit FetchedParts(LONG n) {
    if (n > c_local) {
      m_heap.assign(static_cast<size_t>(n), nullptr);
      m_data = m_heap.data();
    }
  }
  FetchedParts(const FetchedParts&) = delete;
  FetchedParts& operator=(const FetchedParts&) = delete;
  // Gives back the references the query put in the slots, also when it failed halfway.
  // ReplaceParts takes references of its own, so the parts it stored outlive this buffer.
  ~FetchedParts() {
    for (LONG i = 0; i < Room(); ++i)
      if (m_data[i]) m_data[i]->Release();
  }
  IGeometry** Data() { return m_data; }

 private:
  static constexpr LONG c_local = 20;
  LONG Room() const { return m_heap.empty() ? c_local : static_cast<LONG>(m_heap.size()); }
  IGeometry* m_local[c_local] = {};
  std::vector<IGeometry*> m_heap;
  IGeometry** m_data = m_local;
};

// The ranges may overlap when a tail shifts inside one buffer, hence memmove and not memcpy. A
// count of zero returns before the pointers are used, so they may then be null.
void MovePointers(IPath** to, IPath* const* from, LONG n) {
  if (n > 0) std::memmove(to, from, sizeof(IPath*) * static_cast<size_t>(n));
}

}  // namespace

HRESULT EditPolyBase::OutOfCollection(REFIID iid) { return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, iid); }

// ---- IGeometryCollection -----------------------------------------------------------------------

HRESULT EditPolyBase::get_GeometryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_parts.Count();
  return S_OK;
}

// On success the caller owns the reference that QueryInterface added. Unlike the insert position
// of ReplaceParts, -1 is refused here.
HRESULT EditPolyBase::get_Geometry(LONG index, IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (index < 0 || index >= m_parts.Count()) return OutOfCollection(IID_IGeometryCollection);
  return m_parts[index]->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(geometry));
}

HRESULT EditPolyBase::AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) {
  LONGLONG index = 0;
  HRESULT hr = g_PositionFromVariants(before, after, m_parts.Count(), false, &index);
  if (hr == DISP_E_BADPARAMCOUNT) return Error(hr, c_msgBothIndexes, 0, IID_IGeometryCollection);
  if (FAILED(hr)) return hr;
  // -1 is the end, as for every part index; past a LONG is past any end.
  if (index > 0x7FFFFFFF) return OutOfCollection(IID_IGeometryCollection);
  // The single part is passed as an array of one. A null geometry is therefore refused in
  // ReplaceParts as a wrong type, and a position past the count as out of the collection.
  return ReplaceParts(static_cast<LONG>(index), 0, 1, &geometry);
}

HRESULT EditPolyBase::QueryGeometries(LONG index, LONG count, IGeometry** geometries) {
  if (!geometries) return E_POINTER;
  const LONG n = m_parts.Count();
  // -1 asks for everything from index on. With index equal to n that is zero parts, which succeeds
  // and writes nothing.
  if (count == -1) count = n - index;
  // The sum is widened first: index 2147483647 with count 1 would overflow a LONG and could slip
  // past the comparison.
  if (index < 0 || count < 0 || static_cast<LONGLONG>(index) + count > n) return OutOfCollection(IID_IGeometryCollection);
  for (LONG k = 0; k < count; ++k) {
    geometries[k] = nullptr;
    m_parts[index + k]->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(geometries + k));
  }
  return S_OK;
}

HRESULT EditPolyBase::AddGeometries(LONG count, IGeometry** geometries) { return ReplaceParts(-1, 0, count, geometries); }

HRESULT EditPolyBase::InsertGeometries(LONG index, LONG count, IGeometry** geometries) {
  return ReplaceParts(index, 0, count, geometries);
}

// The other collection's parts are fetched first, so a collection may be added to itself.
HRESULT EditPolyBase::ReplaceByCollection(LONG index, LONG goingAway, IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    LONG n = 0;
    HRESULT hr = geometries->get_GeometryCount(&n);
    if (FAILED(hr)) return hr;
    if (n < 0) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometryCollection);
    FetchedParts fetched(n);
    if (n > 0) {
      hr = geometries->QueryGeometries(0, n, fetched.Data());
      if (FAILED(hr)) return hr;
    }
    // The fetched references are held until this call returns, so parts that leave the collection
    // during the replacement stay alive while they are being read.
    return ReplaceParts(index, goingAway, n, fetched.Data());
  });
}

HRESULT EditPolyBase::TakeSimpleForm(IGeometry* simple) {
  ComPtr<IGeometryCollection> parts;
  HRESULT hr = parts.QueryFrom(simple);
  if (SUCCEEDED(hr)) hr = ReplaceByCollection(0, PartCount(), parts.Get());
  // Set last, because a successful ReplaceParts ends by invalidating the geometry. A failed
  // replacement leaves the flag untouched.
  if (SUCCEEDED(hr)) put_IsKnownSimple(VARIANT_TRUE);
  return hr;
}

HRESULT EditPolyBase::AddGeometryCollection(IGeometryCollection* geometries) {
  return ReplaceByCollection(-1, 0, geometries);
}

HRESULT EditPolyBase::InsertGeometryCollection(LONG index, IGeometryCollection* geometries) {
  return ReplaceByCollection(index, 0, geometries);
}

// Replacing every part at once: a refused part leaves the old ones in place.
HRESULT EditPolyBase::SetGeometries(LONG count, IGeometry** geometries) {
  // A goingAway of -1 is resolved in ReplaceParts to all parts from index 0 on. A count of zero
  // thus empties the geometry.
  return ReplaceParts(0, -1, count, geometries);
}

HRESULT EditPolyBase::SetGeometryCollection(IGeometryCollection* geometries) {
  return ReplaceByCollection(0, -1, geometries);
}

// A count of -1 removes everything from index to the end. An index of -1 means the position after
// the last part, so removing one part there is out of range.
HRESULT EditPolyBase::RemoveGeometries(LONG index, LONG count) { return ReplaceParts(index, count, 0, nullptr); }

HRESULT EditPolyBase::GeometriesChanged() {
  InvalThis(geometryInvalAll, true);
  return S_OK;
}

// ---- The part primitive ------------------------------------------------------------------------

HRESULT EditPolyBase::AssimilateGeometry(IGeometry* geometry) {
  ComPtr<IAttributeAwareness> aware;
  HRESULT hr = aware.QueryFrom(geometry);
  if (FAILED(hr)) return hr;
  return aware->put_AttributeAwareness(m_awareness);
}

// Every new part is checked before any of them, or the part array, is touched.
HRESULT EditPolyBase::ReplaceParts(LONG index, LONG goingAway, LONG count, IGeometry** parts) {
  // The one place where the shown methods change the part array; adding, inserting, replacing and
  // removing differ only in their arguments. It runs in three stages: check, allocate, then
  // change.
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    kovaGeometryDimension dimension = kovaGeometryNoDimension;
    get_Dimension(&dimension);
    const LONG n = m_parts.Count();
    // index must be resolved before goingAway, which is computed from it. With both at -1 the
    // result is an append that removes nothing.
    if (index == -1) index = n;
    if (goingAway == -1) goingAway = n - index;
    if (index < 0 || goingAway < 0 || count < 0 || static_cast<LONGLONG>(index) + goingAway > n)
      return OutOfCollection(IID_IGeometryCollection);
    if (count > 0 && !parts) return E_POINTER;
    // A few new parts are collected without allocating.
    constexpr LONG c_local = 10;
    // The smart pointers hold a reference to each part checked so far, so a refusal in the middle
    // of the loop releases them and leaves nothing to undo.
    ComPtr<IPath> local[c_local];
    std::vector<ComPtr<IPath>> heap;
    if (count > c_local) heap.resize(static_cast<size_t>(count));
    ComPtr<IPath>* incoming = count > c_local ? heap.data() : local;
    for (LONG k = 0; k < count; ++k) {
      auto refuse = [&] { return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometryCollection); };
      if (!parts[k]) return refuse();
      ComPtr<IPath> path;
      if (FAILED(path.QueryFrom(parts[k]))) return refuse();
      kovaGeometryDimension its = kovaGeometryNoDimension;
      if (FAILED(path->get_Dimension(&its)) || its != dimension) return refuse();
      // Only a probe: AssimilateGeometry asks for the same interface later, when refusing the part
      // is no longer possible.
      ComPtr<IAttributeAwareness> aware;
      if (FAILED(aware.QueryFrom(parts[k]))) return refuse();
      incoming[k] = std::move(path);
    }
    // Everything that allocates comes before the first change: the parts that go, taken aside,
    // and a larger buffer when the new count does not fit.
    const LONGLONG total = static_cast<LONGLONG>(n) - goingAway + count;
    // The parts behind the replaced range. With 5 parts, index 1, 2 going and 3 coming, total is 6
    // and tail is 2: the parts at 3 and 4 move to 4 and 5.
    const LONG tail = n - index - goingAway;
    // Plain pointers that carry the array's own references. They are copied out because the moves
    // below overwrite their slots.
    std::vector<IPath*> leaving;
    if (goingAway > 0) leaving.assign(m_parts.data + index, m_parts.data + index + goingAway);
    // A buffer the array does not own is left unwritten and replaced by a new one. The comparison
    // is strict: at capacity 8, a total of 8 already takes the larger buffer.
    const bool inPlace = m_parts.owned && total < m_parts.capacity;
    BaseArray<IPath*> grown(inPlace ? 0 : BaseArray<IPath*>::GrowthCapacity(total));
    for (LONG k = 0; k < count; ++k) {
      // The caller's own objects go into the collection, not copies, so this changes the spatial
      // reference and the awareness of the very parts handed in.
      incoming[k]->putref_SpatialReference(m_spatialReference);
      AssimilateGeometry(parts[k]);
    }
    if (inPlace) {
      // The tail has to move before the new parts are written, or they would overwrite it when
      // more come in than go.
      MovePointers(m_parts.data + index + count, m_parts.data + index + goingAway, tail);
    } else {
      // The array's buffer holds no references of its own: the old one is freed as it is.
      MovePointers(grown.data, m_parts.data, index);
      MovePointers(grown.data + index + count, m_parts.data + index + goingAway, tail);
      std::swap(m_parts, grown);
    }
    // Detach hands each reference over to the array without a further AddRef, leaving the smart
    // pointer empty.
    for (LONG k = 0; k < count; ++k) m_parts.data[index + k] = incoming[k].Detach();
    m_parts.count = static_cast<LONG>(total);
    // Released only once the array is complete again. A part that both leaves and comes back
    // survives, since its new reference was taken before the old one is dropped.
    for (IPath* part : leaving)
      if (part) part->Release();
    InvalThis(geometryInvalAll, false);
    return S_OK;
  });
}

// ---- Parts and their implementation ------------------------------------------------------------------

PathBase* EditPolyBase::PartImpl(LONG index) const { return PathBase::OwnOf(m_parts[index]); }

// Fills the new part and takes over the caller's reference to face: on success it passes to part,
// on failure it is released and part is not written.
HRESULT EditPolyBase::BuildPart(PathBase* fresh, IPath* face, LONG pointCount, const WKSPoint* points,
                                const double* zs, const double* ms, const LONG* ids, LONG firstPointIndex,
                                const BYTE* records, const BYTE* recordsEnd, LONG* curveBytesUsed, IPath** part) {
  LONG used = 0;
  HRESULT hr;
  // A part of fewer than two points holds no segment, so no record can be its.
  if (records && pointCount >= 2)
    hr = fresh->BuildCurves(pointCount, points, zs, ms, ids, m_awareness, firstPointIndex, records, recordsEnd,
                            m_spatialReference, &used);
  else
    hr = fresh->BuildLines(pointCount, points, zs, ms, ids, m_awareness, m_spatialReference);
  // Reported even on failure; zero when the part was built from straight lines, so a caller
  // stepping through the records does not advance.
  if (curveBytesUsed) *curveBytesUsed = used;
  if (FAILED(hr)) {
    face->Release();
    return hr;
  }
  *part = face;
  return S_OK;
}

// Makes a part with no points. Any failure turns into bad_alloc, so callers must be ready for an
// exception rather than an HRESULT.
IPath* EditPolyBase::CreatePart() {
  IPath* part = nullptr;
  HRESULT hr = CreatePart(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, &part);
  if (FAILED(hr)) throw std::bad_alloc();
  return part;
}

// ---- Flat indexes ----------------------------------------------------------------------------------

LONG EditPolyBase::PartPointCount(LONG index) const {
  if (PathBase* impl = PartImpl(index)) {
    const LONG segments = impl->SegmentCount();
    // A run of segments has one more vertex than segments: a ring of 4 segments counts 5, its
    // closing vertex included. Without segments, a lone point must be told apart from an empty
    // part.
    return segments > 0 ? segments + 1 : impl->IsOnePoint() ? 1 : 0;
  }
  ComPtr<IPointCollection> points;
  LONG count = 0;
  // A part that cannot answer counts as empty, so the flat mappings pass over it.
  if (FAILED(points.QueryFrom(m_parts[index])) || FAILED(points->get_PointCount(&count))) return 0;
  return count;
}

LONG EditPolyBase::PartSegmentCount(LONG index) const {
  if (PathBase* impl = PartImpl(index)) return impl->SegmentCount();
  ComPtr<ISegmentCollection> segments;
  LONG count = 0;
  if (FAILED(segments.QueryFrom(m_parts[index])) || FAILED(segments->get_SegmentCount(&count))) return 0;
  return count;
}

namespace {

// The part whose running total of counts passes flat, and the index inside it.
template <class CountOf>
bool FindByRunningCount(LONG parts, LONG flat, CountOf countOf, LONG* part, LONG* indexInPart) {
  // Empty parts are skipped because the total must exceed flat, not just reach it. With counts 3,
  // 0 and 4, flat index 3 gives part 2, index 0.
  LONGLONG before = 0;
  for (LONG i = 0; i < parts; ++i) {
    const LONG n = countOf(i);
    if (before + n > flat) {
      *part = i;
      *indexInPart = static_cast<LONG>(flat - before);
      return true;
    }
    before += n;
  }
  return false;
}

}  // namespace

HRESULT EditPolyBase::FindPartIndexByPointIndex(LONG pointIndex, LONG* part, LONG* indexInPart) {
  if (!part || !indexInPart) return E_POINTER;
  const LONG parts = m_parts.Count();
  // -1 is handed on as the inner index for the part to resolve, without looking at whether the
  // last part is empty. With no parts it falls through to the range error.
  if (pointIndex == -1 && parts > 0) {
    *part = parts - 1;
    *indexInPart = -1;
    return S_OK;
  }
  if (pointIndex >= 0 &&
      FindByRunningCount(parts, pointIndex, [&](LONG i) { return PartPointCount(i); }, part, indexInPart))
    return S_OK;
  return OutOfCollection(IID_IPointCollection);
}

HRESULT EditPolyBase::FindPartIndexBySegmentIndex(LONG segmentIndex, LONG* part, LONG* indexInPart) {
  if (!part || !indexInPart) return E_POINTER;
  const LONG parts = m_parts.Count();
  if (segmentIndex == -1 && parts > 0) {
    *part = parts - 1;
    *indexInPart = -1;
    return S_OK;
  }
  if (segmentIndex >= 0 &&
      FindByRunningCount(parts, segmentIndex, [&](LONG i) { return PartSegmentCount(i); }, part, indexInPart))
    return S_OK;
  return OutOfCollection(IID_ISegmentCollection);
}

// For callers that need only the segment and not whether the point ends it.
HRESULT EditPolyBase::FindSegmentIndexByPointIndex(LONG pointIndex, LONG* segmentIndex) {
  bool isEndPoint = false;
  return FindSegmentIndexByPointIndex(pointIndex, segmentIndex, &isEndPoint);
}

// Empty parts add no segment and one-point parts hold none: a point that starts or ends no
// segment is the empty-geometry failure, never an index of another part's segment.
HRESULT EditPolyBase::FindSegmentIndexByPointIndex(LONG pointIndex, LONG* segmentIndex, bool* isEndPoint) {
  if (!segmentIndex || !isEndPoint) return E_POINTER;
  const LONG parts = m_parts.Count();
  auto noSegment = [&] { return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPointCollection); };
  if (pointIndex == -1) {
    LONGLONG total = 0;
    // For -1 the answer is the end of the last segment, so only segments are counted here.
    for (LONG i = 0; i < parts; ++i) total += PartSegmentCount(i);
    if (total == 0) return noSegment();
    *segmentIndex = static_cast<LONG>(total - 1);
    *isEndPoint = true;
    return S_OK;
  }
  if (pointIndex < 0) return OutOfCollection(IID_IPointCollection);
  LONGLONG segments = 0;
  LONGLONG left = pointIndex;
  for (LONG i = 0; i < parts; ++i) {
    const LONG n = PartPointCount(i);
    if (left >= n) {
      // A part of n points contributes n - 1 segments; the lower bound keeps an empty part from
      // subtracting one.
      segments += std::max<LONG>(n - 1, 0);
      left -= n;
      continue;
    }
    if (n < 2) return noSegment();
    // A vertex maps to the segment it starts, except a part's last, which maps to the one it ends.
    // With parts of 3 and 4 points, index 5 is the second part's vertex 2 and gives segment 2 + 2
    // = 4; index 6 gives segment 4 too, as its end point.
    const bool last = left == n - 1;
    *segmentIndex = static_cast<LONG>(segments + (last ? left - 1 : left));
    *isEndPoint = last;
    return S_OK;
  }
  return OutOfCollection(IID_IPointCollection);
}

}  // namespace KOVA
