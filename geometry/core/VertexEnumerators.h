// Vertex enumerators over one part: the stepping half of IEnumVertex over the unclamped walk
// of one part (PartEnumVertex), and the enumerator over the stored points of a point
// collection (multipoint, surface patches); and the steps over owned arrays of records that the
// split-point and point-and-distance enumerators share (the latter made here, where segments
// and polycurves both reach it).
// Enumerators live beside the geometries that hand them out, since collections/ sits above.
//
// Every enumerator stands on vertex 0, pending, when it is made. Its counts are taken then:
// after the geometry gains or loses points it must not be used again, but what it reads or
// writes is checked against the geometry's storage as it is, never beyond it.
#pragma once


#include <cstdint>
#include <cstring>
#include <new>

#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/PointCollectionImpl.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"

namespace KOVA {

// The stepping operations of IEnumVertex over the walk of one part, which runs past either end
// unclamped (PartWalk's Run steps). Heirs hand out and write the vertex under the position;
// every write is refused off the vertices, and Z, M and ID writes into a geometry not aware of
// them.
class PartEnumVertex : public Unknown, public IEnumVertex {
 public:
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"PartEnumVertex"; }

  VX_DECLARE_IENUMVERTEX_STEPS

 protected:
  explicit PartEnumVertex(LONG count) noexcept : Unknown(nullptr) { m_walk.RunOver(count); }
  PartEnumVertex(const PartEnumVertex& other) noexcept : Unknown(nullptr), m_walk(other.m_walk) {}

  // What the heirs supply, each for the vertex under the position (OnItem()): a point object
  // for it, a copy into the caller's point, a move (a NaN coordinate stays), one attribute
  // written; and the geometry's awareness mask (Z 128, M 64, ID 16).
  virtual HRESULT HandOut(IPoint** point) = 0;
  virtual HRESULT CopyInto(IPoint* point) = 0;
  virtual HRESULT PutCoords(double x, double y) = 0;
  virtual HRESULT PutAttribute(kovaGeometryAttributes attribute, double value) = 0;
  virtual LONG VertexAwareness() = 0;

  PartWalk<UnclampedPart> m_walk;

 private:
  // Steps by n, then delivers the vertex reached; S_FALSE (vertex index -1) off the vertices.
  template <class Deliver>
  HRESULT Step(LONG n, LONG* vertexIndex, Deliver&& deliver);
  // The writes, refused off the vertices.
  HRESULT WriteCoords(double x, double y);
  HRESULT WriteAttribute(kovaGeometryAttributes attribute, double value);
};

// What a PartEnumVertex heir named Name declares: its copy constructor and destructor, its
// identity ("kova.Name"), its copy and the operations on the vertex under the position.
#define VX_DECLARE_PART_ENUM_VERTEX(Name)                                                      \
  Name(const Name& other) noexcept;                                                            \
  ~Name() override;                                                                            \
  VX_ENUMERATOR_NAMES(Name)                                                                    \
  HRESULT Clone(IEnumVertex** copy) override { return CopyEnumerator(*this, IID_IEnumVertex, copy); } \
  HRESULT HandOut(IPoint** point) override;                                                    \
  HRESULT CopyInto(IPoint* point) override;                                                    \
  HRESULT PutCoords(double x, double y) override;                                              \
  HRESULT PutAttribute(kovaGeometryAttributes attribute, double value) override;

// The points of a PointCollectionImpl. Delivered points are the stored objects themselves;
// writes change them and then tell the owner (its GeometriesChanged) or, without one that
// answers IGeometryCollection, clear the collection's caches. The owner, the geometry that
// embeds the collection, is kept alive by the enumerator.
class PointCollectionImplEnumVertex : public PartEnumVertex {
 public:
  PointCollectionImplEnumVertex(PointCollectionImpl& collection, IUnknown* owner) noexcept;
  VX_DECLARE_PART_ENUM_VERTEX(PointCollectionImplEnumVertex)

 protected:
  LONG VertexAwareness() override { return m_collection->Awareness(); }

 private:
  // The stored point under the position, one reference; out of range once the collection shrank.
  HRESULT StoredPoint(IPoint** point);
  void Changed();

  PointCollectionImpl* m_collection;
  IUnknown* m_owner;
};

// ---- Enumerators over owned arrays of records ----------------------------------------------
// The records come from the process heap (HeapAlloc); each holds one reference on its point.

// One point of a curve near a query point (QueryPointsAndDistances of segments and polylines).
struct PointAndDistance {
  LONG partIndex;
  LONG segmentIndex;
  double distanceAlongCurve;  // a ratio of the length when the query asked for one
  double orderingValue;       // the creating query's own; not read by the enumerator
  IPoint* point;              // one reference
  uint8_t flags;              // 1: a continuous section follows; 2: on the right side
};

namespace RecordArrays {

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
inline void AssignPoint(IPoint* target, IPoint* source) {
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

}  // namespace RecordArrays

// Takes over the records (process heap) and their point references. Null when out of memory
// (or for a negative count); the records then stay the caller's.
IEnumPointAndDistance* NewPointAndDistanceEnumVertex(LONG count, PointAndDistance* records);

}  // namespace KOVA
