// The vertex enumerators over records a polycurve operation produced: the places a split made,
// and the points of a curve found near a query point. Both walk an owned array of records with
// PartWalk's unclamped Run steps; the points handed out are the records' own objects.
#include <cstring>
#include <new>

#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PartWalk.h"
#include "geometry/polycurves/EditEnumerators.h"

namespace KOVA {

namespace {

template <class T>
T* HeapArray(LONG count) {
  void* bytes = HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(count > 0 ? count : 1) * sizeof(T));
  if (!bytes) throw std::bad_alloc();
  return static_cast<T*>(bytes);
}

// A copy of n records with its own reference on each record's point (throws std::bad_alloc),
// and the release of records: their points, then the array.
template <class Record>
Record* CopyRecords(const Record* from, LONG n) {
  Record* to = HeapArray<Record>(n);
  if (n > 0) std::memcpy(static_cast<void*>(to), from, static_cast<size_t>(n) * sizeof(Record));
  for (LONG i = 0; i < n; ++i)
    if (to[i].point) to[i].point->AddRef();
  return to;
}

template <class Record>
void FreeRecords(Record* records, LONG n) {
  for (LONG i = 0; i < n; ++i)
    if (records[i].point) records[i].point->Release();
  HeapFree(GetProcessHeap(), 0, records);
}

// The point's values into the caller's point, through IClone (a failed query other than
// E_NOINTERFACE goes to the debug output).
void AssignPoint(IPoint* target, IPoint* source) {
  ComPtr<IClone> to, from;
  if (SUCCEEDED(to.QueryFrom(target)) && SUCCEEDED(from.QueryFrom(source))) to->Assign(from.Get());
}

// The IEnumVertex steps over an indexed sequence of records; the heir names each record's part,
// vertex (or segment) and point. Interface I is the heir's own, an heir of IEnumVertex (not of
// IEnumVertex2, which only the edit representation's enumerator answers); Heir's copy
// constructor makes the clones.
template <class I, class Heir>
class ArrayEnumVertex : public Unknown, public I {
 public:
  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = vxQueryInterfaces<I, IEnumVertex>(this, iid, out);
    return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
  }

  HRESULT Clone(IEnumVertex** copy) override {
    return CopyEnumerator<IEnumVertex>(static_cast<Heir&>(*this), VX_IID_OF(I), copy);
  }

  HRESULT Reset() override {
    ViewStep();
    return m_walk.RunAt(0);
  }
  HRESULT ResetToEnd() override {
    ViewStep();
    return m_walk.RunAt(m_walk.items - 1);
  }
  HRESULT Skip(LONG count) override { return m_walk.Run(count); }

  // Stands, pending, on the first record of the part or a later one (one past the last
  // record when none is).
  HRESULT SetAt(LONG partIndex, LONG) override {
    if (m_walk.items == 0) return S_FALSE;
    ViewStep();
    LONG i = 0;
    while (i < m_walk.items && GetPartAtPoint(i) < partIndex) ++i;
    m_walk.RunTo(i);
    return m_walk.OnItem() ? S_OK : S_FALSE;
  }

  HRESULT Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) override { return Deliver(1, point, partIndex, vertexIndex); }
  HRESULT Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) override {
    return Deliver(-1, point, partIndex, vertexIndex);
  }
  HRESULT QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) override {
    return Copy(1, point, partIndex, vertexIndex);
  }
  HRESULT QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) override {
    return Copy(-1, point, partIndex, vertexIndex);
  }

  // After the last record of a part comes the part's first again.
  HRESULT NextInPart(IPoint** point, LONG* vertexIndex) override {
    if (!point || !vertexIndex) return E_POINTER;
    return InPart([&](LONG* part) { return Next(point, part, vertexIndex); },
                  [&] {
                    if (*point) (*point)->Release();
                    *point = nullptr;
                  });
  }
  HRESULT QueryNextInPart(IPoint* point, LONG* vertexIndex) override {
    if (!point || !vertexIndex) return E_POINTER;
    return InPart([&](LONG* part) { return QueryNext(point, part, vertexIndex); }, [] {});
  }

  HRESULT IsLastInPart(VARIANT_BOOL* isLast) override {
    const LONG i = m_walk.index;
    return AnswerFlag(isLast, m_walk.OnItem() && (m_walk.OnLast() || GetPartAtPoint(i + 1) != GetPartAtPoint(i)));
  }

  HRESULT put_X(double x) override {
    if (!m_walk.OnItem()) return OffRecord(IID_IEnumVertex);
    return GetPoint(m_walk.index)->put_X(x);
  }
  HRESULT put_Y(double y) override {
    if (!m_walk.OnItem()) return OffRecord(IID_IEnumVertex);
    return GetPoint(m_walk.index)->put_Y(y);
  }
  HRESULT put_Attribute(kovaGeometryAttributes attribute, double value) override {
    if (!m_walk.OnItem()) return OffRecord(IID_IEnumVertex);
    return GetPoint(m_walk.index)->put_VertexAttribute(attribute, value);
  }
  HRESULT put_Z(double z) override { return put_Attribute(kovaAttrZ, z); }
  HRESULT put_M(double m) override { return put_Attribute(kovaAttrM, m); }
  HRESULT put_ID(LONG id) override { return put_Attribute(kovaAttrPointID, static_cast<double>(id)); }

 protected:
  explicit ArrayEnumVertex(LONG count) noexcept : Unknown(nullptr) { m_walk.RunOver(count); }
  ArrayEnumVertex(const ArrayEnumVertex& other) noexcept : Unknown(nullptr), m_walk(other.m_walk) {}

  virtual LONG GetPartAtPoint(LONG i) = 0;
  virtual LONG GetSegmentAtPoint(LONG i) = 0;
  // The record's point, without a new reference.
  virtual IPoint* GetPoint(LONG i) = 0;
  // A step in the order of the part and vertex accessors (the split records' view).
  virtual void ViewStep() {}
  // A record query or write off the records.
  HRESULT OffRecord(REFIID iid) { return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, iid); }

  PartWalk<UnclampedPart> m_walk;

 private:
  HRESULT Deliver(LONG n, IPoint** point, LONG* partIndex, LONG* vertexIndex) {
    if (!point || !partIndex || !vertexIndex) return E_POINTER;
    ViewStep();
    if (m_walk.Run(n) != S_OK) {
      *partIndex = *vertexIndex = -1;
      return S_FALSE;
    }
    const LONG i = m_walk.index;
    *partIndex = GetPartAtPoint(i);
    *vertexIndex = GetSegmentAtPoint(i);
    *point = GetPoint(i);
    if (*point) (*point)->AddRef();
    return S_OK;
  }

  HRESULT Copy(LONG n, IPoint* point, LONG* partIndex, LONG* vertexIndex) {
    if (!point || !partIndex || !vertexIndex) return E_POINTER;
    ViewStep();
    if (m_walk.Run(n) != S_OK) {
      *partIndex = *vertexIndex = -1;
      point->SetEmpty();
      return S_FALSE;
    }
    const LONG i = m_walk.index;
    *partIndex = GetPartAtPoint(i);
    *vertexIndex = GetSegmentAtPoint(i);
    if (GetPoint(i)) AssignPoint(point, GetPoint(i));
    return S_OK;
  }

  // Steps once; when that left the part of the record it started on, starts over at the
  // part's first record. Off the records the step alone answers.
  template <class Step, class Undo>
  HRESULT InPart(Step&& step, Undo&& undo) {
    if (!m_walk.OnItem()) {
      LONG part = 0;
      return step(&part);
    }
    const LONG p = GetPartAtPoint(m_walk.index);
    LONG part = 0;
    HRESULT hr = step(&part);
    if (hr != S_FALSE && part == p) return hr;
    undo();
    SetAt(p, 0);
    return step(&part);
  }
};

// ---- SplitPointEnumVertex ----------------------------------------------------------------

class SplitPointEnumVertex final : public ArrayEnumVertex<IEnumSplitPoint, SplitPointEnumVertex> {
 public:
  SplitPointEnumVertex(LONG count, SplitPoint* records, SplitPoint** view) noexcept
      : ArrayEnumVertex(count), m_records(records), m_view(view) {}

  SplitPointEnumVertex(const SplitPointEnumVertex& other) : ArrayEnumVertex(other), m_ordered(other.m_ordered) {
    const LONG n = m_walk.items;
    m_view = HeapArray<SplitPoint*>(n);
    try {
      m_records = CopyRecords(other.m_records, n);
    } catch (...) {
      HeapFree(GetProcessHeap(), 0, m_view);
      throw;
    }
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
  HRESULT SequenceStep(LONG n, IPoint** point, LONG* partIndex, LONG* vertexIndex) {
    if (!point) return E_POINTER;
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
  bool m_ordered = true;
};

// ---- PointAndDistanceEnumVertex ----------------------------------------------------------

class PointAndDistanceEnumVertex final : public ArrayEnumVertex<IEnumPointAndDistance, PointAndDistanceEnumVertex> {
 public:
  enum : uint8_t { c_ContinuousAfter = 1, c_RightSide = 2 };

  PointAndDistanceEnumVertex(LONG count, PointAndDistance* records) noexcept
      : ArrayEnumVertex(count), m_records(records) {}

  PointAndDistanceEnumVertex(const PointAndDistanceEnumVertex& other)
      : ArrayEnumVertex(other), m_records(CopyRecords(other.m_records, other.m_walk.items)) {}

  ~PointAndDistanceEnumVertex() override { FreeRecords(m_records, m_walk.items); }

  VX_ENUMERATOR_NAMES(PointAndDistanceEnumVertex)

  HRESULT get_OnRightSide(VARIANT_BOOL* onRight) override { return Flag(onRight, m_walk.cursor.at, c_RightSide); }
  HRESULT get_ContinuousSectionAfter(VARIANT_BOOL* continuous) override {
    return Flag(continuous, m_walk.cursor.at, c_ContinuousAfter);
  }
  // Before the second record nothing precedes; one step past the last, the last does.
  HRESULT get_ContinuousSectionBefore(VARIANT_BOOL* continuous) override {
    if (!continuous) return E_POINTER;
    if (m_walk.cursor.at <= 0) {
      *continuous = VARIANT_FALSE;
      return S_FALSE;
    }
    return Flag(continuous, m_walk.cursor.at - 1, c_ContinuousAfter);
  }
  HRESULT get_DistanceAlongCurve(double* distance) override {
    if (!distance) return E_POINTER;
    if (!m_walk.OnItem()) return this->OffRecord(IID_IEnumPointAndDistance);
    *distance = m_records[m_walk.index].distanceAlongCurve;
    return S_OK;
  }

 protected:
  LONG GetPartAtPoint(LONG i) override { return m_records[i].partIndex; }
  LONG GetSegmentAtPoint(LONG i) override { return m_records[i].segmentIndex; }
  IPoint* GetPoint(LONG i) override { return m_records[i].point; }

 private:
  HRESULT Flag(VARIANT_BOOL* out, int64_t i, uint8_t bit) {
    if (!out) return E_POINTER;
    if (i < 0 || i >= m_walk.items) return this->OffRecord(IID_IEnumPointAndDistance);
    return AnswerFlag(out, (m_records[i].flags & bit) != 0);
  }

  PointAndDistance* m_records;
};

}  // namespace

// ---- Factories ---------------------------------------------------------------------------

IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records, SplitPoint** view) {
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
    for (LONG i = 0; i < count; ++i) view[i] = records + i;
    return new SplitPointEnumVertex(count, records, view);
  } catch (const std::bad_alloc&) {
    if (view) HeapFree(GetProcessHeap(), 0, view);
    return nullptr;
  }
}

IEnumPointAndDistance* NewPointAndDistanceEnumVertex(LONG count, PointAndDistance* records) {
  if (count < 0 || (count > 0 && !records)) return nullptr;
  try {
    return new PointAndDistanceEnumVertex(count, records);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace KOVA
