// The vertex enumerator over the places a split made: an owned array of records walked with
// the record enumerators' steps (VertexEnumerators.h); the points handed out are the records'
// own objects.
#include <cstring>
#include <new>

#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/VertexEnumerators.h"
#include "geometry/polycurves/EditEnumerators.h"

namespace KOVA {

namespace {

using RecordArrays::ArrayEnumVertex;
using RecordArrays::CopyRecords;
using RecordArrays::FreeRecords;
using RecordArrays::HeapArray;

// ---- SplitPointEnumVertex ----------------------------------------------------------------

class SplitPointEnumVertex final : public ArrayEnumVertex<IEnumSplitPoint, SplitPointEnumVertex> {
 public:
  // Takes over both arrays: the destructor frees them. Each view entry must point into records,
  // and view must come from the process heap because it ends in HeapFree.
  SplitPointEnumVertex(LONG count, SplitPoint* records, SplitPoint** view) noexcept
      : ArrayEnumVertex(count), m_records(records), m_view(view) {}

  // The clone gets arrays of its own, so either enumerator may be destroyed first; it also keeps
  // which order the record queries follow.
  SplitPointEnumVertex(const SplitPointEnumVertex& other) : ArrayEnumVertex(other), m_ordered(other.m_ordered) {
    const LONG n = m_walk.items;
    m_view = HeapArray<SplitPoint*>(n);
    // A constructor that throws never reaches its own destructor, so the view allocated above has
    // to be freed here.
    try {
      m_records = CopyRecords(other.m_records, n);
    } catch (...) {
      HeapFree(GetProcessHeap(), 0, m_view);
      throw;
    }
    // Carries each entry over by its offset: where the other view's entry is its records + 2, this
    // one becomes m_records + 2, never a pointer into the other's array.
    for (LONG i = 0; i < n; ++i) m_view[i] = m_records + (other.m_view[i] - other.m_records);
  }

  ~SplitPointEnumVertex() override {
    HeapFree(GetProcessHeap(), 0, m_view);
    FreeRecords(m_records, m_walk.items);
  }

  VX_ENUMERATOR_NAMES(SplitPointEnumVertex)

  HRESULT get_SplitHappened(VARIANT_BOOL* happened) override {
    if (!happened) return E_POINTER;
    *happened = VARIANT_TRUE;
    return S_OK;
  }

  HRESULT NextInSequence(IPoint** point, LONG* partIndex, LONG* vertexIndex) override {
    return SequenceStep(1, point, partIndex, vertexIndex);
  }
  HRESULT PreviousInSequence(IPoint** point, LONG* partIndex, LONG* vertexIndex) override {
    return SequenceStep(-1, point, partIndex, vertexIndex);
  }

  HRESULT get_SplitDistance(double* distance) override {
    return Read(distance, [](const SplitPoint& r) { return r.distance; });
  }
  HRESULT QueryOldAttributes(_kovaPointAttributes* attributes) override {
    return Read(attributes, [](const SplitPoint& r) { return r.oldAttributes; });
  }
  HRESULT get_OldM(double* m) override {
    return Read(m, [](const SplitPoint& r) { return r.oldAttributes.m; });
  }
  HRESULT get_OldZ(double* z) override {
    return Read(z, [](const SplitPoint& r) { return r.oldAttributes.z; });
  }
  HRESULT get_OldID(LONG* id) override {
    return Read(id, [](const SplitPoint& r) { return r.oldAttributes.id; });
  }

 protected:
  LONG GetPartAtPoint(LONG i) override { return m_view[i]->partIndex; }
  LONG GetSegmentAtPoint(LONG i) override { return m_view[i]->vertexIndex; }
  IPoint* GetPoint(LONG i) override { return m_view[i]->point; }
  // The record queries follow the order the last step walked.
  void ViewStep() override { m_ordered = m_walk.items > 0; }

 private:
  // Steps through m_records in array order instead of view order, but on the same m_walk position
  // as the view steps. With a view of records 2, 0, 1, a step from index 0 to index 1 hands out
  // record 1, where a view step would hand out record 0.
  HRESULT SequenceStep(LONG n, IPoint** point, LONG* partIndex, LONG* vertexIndex) {
    if (!point) return E_POINTER;
    // Cleared before the walk moves, so even a step that finds no item switches the record queries
    // to array order.
    m_ordered = false;
    HRESULT hr = m_walk.Run(n);
    if (hr != S_OK) return hr;
    const SplitPoint& r = m_records[m_walk.index];
    *point = r.point;
    if (*point) (*point)->AddRef();
    if (partIndex) *partIndex = r.partIndex;
    if (vertexIndex) *vertexIndex = r.vertexIndex;
    return S_OK;
  }

  // Shared body of the record getters; off an item, OffRecord supplies the result and out stays
  // unwritten.
  template <class T, class Field>
  HRESULT Read(T* out, Field&& field) {
    if (!out) return E_POINTER;
    if (!m_walk.OnItem()) return this->OffRecord(IID_IEnumSplitPoint);
    const LONG i = m_walk.index;
    *out = field(m_ordered ? *m_view[i] : m_records[i]);
    return S_OK;
  }

  SplitPoint* m_records;
  SplitPoint** m_view;
  // Whether m_walk.index is read through m_view or directly in m_records.
  bool m_ordered = true;
};

}  // namespace

// ---- Factories ---------------------------------------------------------------------------

IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records, SplitPoint** view) {
  // On a null return neither array has been freed here, so both remain the caller's.
  if (count < 0 || (count > 0 && !records)) return nullptr;
  if (!view) return NewSplitPointEnumVertex(count, records);
  try {
    return new SplitPointEnumVertex(count, records, view);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records) {
  if (count < 0 || (count > 0 && !records)) return nullptr;
  SplitPoint** view = nullptr;
  try {
    view = HeapArray<SplitPoint*>(count);
    // The identity view: both orders agree until a caller supplies another one.
    for (LONG i = 0; i < count; ++i) view[i] = records + i;
    return new SplitPointEnumVertex(count, records, view);
  } catch (const std::bad_alloc&) {
    // Only the view made here is released; records is left to the caller.
    if (view) HeapFree(GetProcessHeap(), 0, view);
    return nullptr;
  }
}

}  // namespace KOVA
