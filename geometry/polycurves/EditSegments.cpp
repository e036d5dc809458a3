// The segment collection of the edit representation: the segments of all parts as one flat,
// numbered sequence. Every request is mapped onto the part that holds the addressed segment
// and handed to that part's own collection, which keeps the segments and enforces its own
// rules; the representation adds the index mapping, the choice of the receiving part and the
// invalidation. Also the helpers the point collection shares: the receiving part of the
// append and set forms, the placing of one item, the range walk and the removal.
#include <algorithm>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/EditPolyBase.h"

namespace KOVA {

namespace {

bool Given(const VARIANT* v) { return v && V_VT(v) != VT_ERROR; }

// The rebuilder hands segments to a part in batches of this many.
constexpr LONG c_SegmentBatch = 100;

// The insert-from-range and replace forms: on an empty geometry the first part (made when
// there is none, and dropped again when the call is refused) receives the method with
// emptyIndex; otherwise the part the flat index maps to.
template <class I, class... Params, class... Args>
HRESULT AtSegmentOrFirstPart(EditPolyBase& poly, LONG index, LONG emptyIndex, HRESULT (I::*method)(Params...),
                             Args... args) {
  if (!poly.IsEmptyGeometry()) return poly.AtMappedPart(false, index, method, args...);
  bool made = false;
  HRESULT hr = poly.EnsurePart(&made);
  if (FAILED(hr)) return hr;
  hr = EditPolyBase::PartCall(poly.Part(0), method, emptyIndex, args...);
  poly.DropMadePart(made, hr);
  if (SUCCEEDED(hr)) poly.InvalThis(geometryInvalAll, false);
  return hr;
}

}  // namespace

// ---- Part access --------------------------------------------------------------------------

ComPtr<ISegmentCollection> EditPolyBase::SegmentsOf(IPath* part) {
  ComPtr<ISegmentCollection> segments;
  segments.QueryFrom(part);
  return segments;
}

LONG EditPolyBase::SegmentTotal() const {
  LONGLONG total = 0;
  for (LONG i = 0; i < PartCount(); ++i) total += PartSegmentCount(i);
  return static_cast<LONG>(std::min<LONGLONG>(total, 0x7FFFFFFF));
}

LONG EditPolyBase::PointTotal() const {
  LONGLONG total = 0;
  for (LONG i = 0; i < PartCount(); ++i) total += PartPointCount(i);
  return static_cast<LONG>(std::min<LONGLONG>(total, 0x7FFFFFFF));
}

HRESULT EditPolyBase::EnsurePart(bool* made) {
  *made = false;
  if (PartCount() > 0) return S_OK;
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    ComPtr<IPath> part;
    part.Attach(CreatePart());
    if (!part) return E_OUTOFMEMORY;
    m_parts.Insert(part.Get());
    part.Detach();
    *made = true;
    return S_OK;
  });
}

void EditPolyBase::DropMadePart(bool made, HRESULT hr) {
  if (!made || SUCCEEDED(hr) || PartCount() == 0) return;
  IPath* part = m_parts[PartCount() - 1];
  --m_parts.count;
  part->Release();
}

void EditPolyBase::ReplaceAllParts(LONG count, IPath* const* parts) {
  std::vector<IPath*> old(m_parts.data, m_parts.data + m_parts.count);
  BaseArray<IPath*> fresh;
  fresh.Insert(parts, count, 0);
  for (LONG i = 0; i < count; ++i) parts[i]->AddRef();
  m_parts = std::move(fresh);
  for (IPath* part : old)
    if (part) part->Release();
}

// ---- One item at a flat position ------------------------------------------------------------

HRESULT EditPolyBase::PlaceOne(ISegment* segment, IPoint* point, VARIANT* before, VARIANT* after) {
  REFIID iid = point ? IID_IPointCollection : IID_ISegmentCollection;
  const bool hasBefore = Given(before), hasAfter = Given(after);
  if (hasBefore && hasAfter) return Error(DISP_E_BADPARAMCOUNT, c_msgBothIndexes, 0, iid);
  LONG flat = 0;
  if (hasBefore || hasAfter) {
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, hasBefore ? before : after, 0, VT_I4);
    if (FAILED(hr)) return Error(hr, c_msgBadValue, 0, iid);
    flat = V_I4(&converted);
  }
  // The part is made before the index is mapped, so that -1 names it; it goes again when the
  // call is refused.
  bool made = false;
  HRESULT hr = EnsurePart(&made);
  if (FAILED(hr)) return hr;
  LONG part = PartCount() - 1, local = -1;
  if (hasBefore || hasAfter)
    hr = point ? FindPartIndexByPointIndex(flat, &part, &local) : FindPartIndexBySegmentIndex(flat, &part, &local);
  if (SUCCEEDED(hr)) {
    VARIANT position;
    VariantInit(&position);
    V_VT(&position) = VT_I4;
    V_I4(&position) = local;
    VARIANT* b = hasBefore ? &position : nullptr;
    VARIANT* a = hasAfter ? &position : nullptr;
    hr = point ? PartCall(Part(part), &IPointCollection::AddPoint, point, b, a)
               : PartCall(Part(part), &ISegmentCollection::AddSegment, segment, b, a);
  }
  DropMadePart(made, hr);
  InvalThis(geometryInvalAll, false);
  return hr;
}

// ---- Removal -----------------------------------------------------------------------------------

HRESULT EditPolyBase::RemoveRange(bool points, LONG index, LONG count, VARIANT_BOOL closeGap) {
  LONG part = 0, local = 0;
  HRESULT hr = points ? FindPartIndexByPointIndex(index, &part, &local)
                      : FindPartIndexBySegmentIndex(index, &part, &local);
  if (FAILED(hr)) return hr;
  // As in a part, -1 is the end, and count -1 runs to it. The whole range is checked here:
  // a removal either happens whole or not at all.
  const LONGLONG total = points ? PointTotal() : SegmentTotal();
  const LONGLONG at = index == -1 ? total : index;
  const LONGLONG away = count == -1 ? total - at : count;
  if (away < 0 || at + away > total)
    return OutOfCollection(points ? IID_IPointCollection : IID_ISegmentCollection);
  if (away == 0) return S_OK;
  LONGLONG remaining = away;
  hr = S_OK;
  while (remaining > 0 && part < PartCount()) {
    const LONGLONG n = points ? PartPointCount(part) : PartSegmentCount(part);
    const LONGLONG take = std::min(n - local, remaining);
    if (take > 0) {
      const LONG k = static_cast<LONG>(take);
      hr = points ? PartCall(Part(part), &IPointCollection::RemovePoints, local, k)
                  : PartCall(Part(part), &ISegmentCollection::RemoveSegments, local, k, closeGap);
      if (FAILED(hr)) break;
    }
    remaining -= n - local;
    if (take == n) {
      // Emptied whole, or met empty: the part goes and the next one moves into its place.
      HRESULT removed = RemoveGeometries(part, 1);
      if (FAILED(removed)) {
        hr = removed;
        break;
      }
    } else {
      ++part;
    }
    local = 0;
  }
  InvalThis(geometryInvalAll, false);
  return hr;
}

// ---- ISegmentCollection ------------------------------------------------------------------------

HRESULT EditPolyBase::get_SegmentCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = SegmentTotal();
  return S_OK;
}

HRESULT EditPolyBase::get_Segment(LONG index, ISegment** segment) {
  if (!segment) return E_POINTER;
  *segment = nullptr;
  LONG part = 0, local = 0;
  HRESULT hr = FindPartIndexBySegmentIndex(index, &part, &local);
  if (FAILED(hr)) return hr;
  return PartCall(Part(part), &ISegmentCollection::get_Segment, local, segment);
}

HRESULT EditPolyBase::QuerySegments(LONG index, LONG count, ISegment** segments) {
  if (!segments) return E_POINTER;
  const LONG total = SegmentTotal();
  if (index == -1) index = total - 1;
  if (index < 0) return OutOfCollection(IID_ISegmentCollection);
  if (count == -1) count = total - index;
  // A count past the last segment fills what there is.
  return ReadRange(false, index, count, segments, &ISegmentCollection::QuerySegments, false);
}

HRESULT EditPolyBase::AddSegment(ISegment* segment, VARIANT* before, VARIANT* after) {
  if (!segment) return E_POINTER;
  return PlaceOne(segment, nullptr, before, after);
}

HRESULT EditPolyBase::AddSegments(LONG count, ISegment** segments) {
  return AppendToLast(&ISegmentCollection::AddSegments, count, segments);
}

HRESULT EditPolyBase::AddSegmentCollection(ISegmentCollection* source) {
  if (!source) return E_POINTER;
  return AppendToLast(&ISegmentCollection::AddSegmentCollection, source);
}

HRESULT EditPolyBase::InsertSegments(LONG index, LONG count, ISegment** segments) {
  if (IsEmptyGeometry()) return AddSegments(count, segments);
  return AtMappedPart(false, index, &ISegmentCollection::InsertSegments, count, segments);
}

HRESULT EditPolyBase::InsertSegmentCollection(LONG index, ISegmentCollection* source) {
  if (!source) return E_POINTER;
  if (IsEmptyGeometry()) return AddSegmentCollection(source);
  return AtMappedPart(false, index, &ISegmentCollection::InsertSegmentCollection, source);
}

HRESULT EditPolyBase::InsertSegmentCollectionEx(LONG index, LONG start, LONG count, ISegmentCollection* source) {
  if (!source) return E_POINTER;
  return AtSegmentOrFirstPart(*this, index, 0, &ISegmentCollection::InsertSegmentCollectionEx, start, count, source);
}

HRESULT EditPolyBase::ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments) {
  return AtSegmentOrFirstPart(*this, index, index, &ISegmentCollection::ReplaceSegments, comingIn, goingAway, segments);
}

HRESULT EditPolyBase::ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source) {
  if (!source) return E_POINTER;
  return AtSegmentOrFirstPart(*this, index, index, &ISegmentCollection::ReplaceSegmentCollection, goingAway, source);
}

HRESULT EditPolyBase::RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) {
  return RemoveRange(false, index, count, closeGap);
}

HRESULT EditPolyBase::SetSegments(LONG count, ISegment** segments) {
  return SetContent(IID_ISegmentCollection, &ISegmentCollection::SetSegments, count, segments);
}

HRESULT EditPolyBase::SetSegmentCollection(ISegmentCollection* source) {
  if (!source) return E_POINTER;
  return SetContent(IID_ISegmentCollection, &ISegmentCollection::SetSegmentCollection, source);
}

HRESULT EditPolyBase::get_EnumSegments(IEnumSegment** segments) {
  if (!segments) return E_POINTER;
  *segments = nullptr;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    *segments = NewEditEnumSegment(*this);
    return *segments ? S_OK : E_OUTOFMEMORY;
  });
}

// The walker keeps the XY tolerance of the spatial reference, or where there is none the
// length over the grid's range.
HRESULT EditPolyBase::get_EnumCurve(IEnumCurve** curve) {
  if (!curve) return E_POINTER;
  *curve = nullptr;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    UpdateLength();
    ToleranceScope scope(m_spatialReference, m_length, true, 0);
    *curve = NewEditEnumCurve(*this, GetGlobals()->xyTolerance);
    return *curve ? S_OK : E_OUTOFMEMORY;
  });
}

// A null out-parameter is allowed: the answer is the code.
HRESULT EditPolyBase::HasNonLinearSegments(VARIANT_BOOL* nonLinear) {
  for (LONG i = 0; i < PartCount(); ++i) {
    if (PartCall(Part(i), &ISegmentCollection::HasNonLinearSegments, nonLinear) == S_OK) return S_OK;
  }
  if (nonLinear) *nonLinear = VARIANT_FALSE;
  return S_FALSE;
}

// The facade answers the indexed walk from its spatial index; the representation has none
// and walks every segment.
HRESULT EditPolyBase::get_IndexedEnumSegments(IGeometry*, IEnumSegment** segments) {
  return get_EnumSegments(segments);
}

HRESULT EditPolyBase::SynchronizeEmptyAttributes() {
  HRESULT hr = S_OK;
  for (LONG i = 0; i < PartCount() && SUCCEEDED(hr); ++i) {
    hr = PartCall(Part(i), &ISegmentCollection::SynchronizeEmptyAttributes);
  }
  InvalThis(geometryInvalAttributes, false);
  return hr;
}

HRESULT EditPolyBase::SegmentsChanged() { return GeometriesChanged(); }

// ---- The part rebuilder ---------------------------------------------------------------------

HRESULT EditPolyBase::SetSegments(LONG count, SegPartMapping* records) {
  // The references are taken over: whatever happens, each record's segment is released here
  // once the parts hold their own.
  struct Release {
    LONG count;
    SegPartMapping* records;
    ~Release() {
      for (LONG i = 0; i < count; ++i)
        if (records[i].segment) {
          records[i].segment->Release();
          records[i].segment = nullptr;
        }
    }
  } release{count > 0 && records ? count : 0, records};
  if (count > 0 && !records) return E_POINTER;
  if (count < 0) return Error(E_INVALIDARG, c_msgNegativeCount, 0, IID_ISegmentCollection);
  HRESULT hr = vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    std::vector<ComPtr<IPath>> parts;
    ComPtr<IPath> current;
    ComPtr<ISegmentCollection> collection;
    auto begin = [&]() -> HRESULT {
      current.Attach(CreatePart());
      if (!current) return E_OUTOFMEMORY;
      collection = SegmentsOf(current.Get());
      return collection ? S_OK : E_NOINTERFACE;
    };
    ISegment* batch[c_SegmentBatch];
    LONG held = 0;
    auto flush = [&]() -> HRESULT {
      HRESULT added = held > 0 ? collection->AddSegments(held, batch) : S_OK;
      held = 0;
      return added;
    };
    HRESULT step = begin();
    if (FAILED(step)) return step;
    LONG partNumber = 0;
    for (LONG i = 0; i < count; ++i) {
      if (records[i].partIndex != partNumber) {
        if (FAILED(step = flush())) return step;
        parts.push_back(std::move(current));
        if (FAILED(step = begin())) return step;
        partNumber = records[i].partIndex;
      }
      if (records[i].segment) batch[held++] = records[i].segment;
      if (held == c_SegmentBatch || !records[i].segment) {
        if (FAILED(step = flush())) return step;
      }
    }
    if (FAILED(step = flush())) return step;
    parts.push_back(std::move(current));
    std::vector<IPath*> raw;
    raw.reserve(parts.size());
    for (const ComPtr<IPath>& part : parts) raw.push_back(part.Get());
    ReplaceAllParts(static_cast<LONG>(raw.size()), raw.data());
    return S_OK;
  });
  if (SUCCEEDED(hr)) InvalThis(geometryInvalAll, false);
  return hr;
}

}  // namespace KOVA
