/*
 * Steps through the vertices of one part and reads or writes the vertex under the position.
 * PartEnumVertex moves the walk first and then asks its heir to hand out, copy or change that
 * vertex, so the heir's methods rely on the position already being tested. The point collection's
 * enumerator works on the stored points themselves and reports each write to the owning geometry
 * or the collection. The point-and-distance enumerator instead walks an array of records that it
 * owns, taking its stepping from ArrayEnumVertex and adding the queries on distance and flags.
 */
#include "geometry/core/VertexEnumerators.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "vexa/multipoint.h"

namespace KOVA {

// ---- PartEnumVertex ----------------------------------------------------------------------

HRESULT PartEnumVertex::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IEnumVertex>(this, iid, out);
  // S_FALSE here means the interface is not one of those listed, so the base class is asked next.
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

// The walk moves before delivery, so a failed delivery still leaves the position on the new
// vertex, with its index already reported.
template <class Deliver>
HRESULT PartEnumVertex::Step(LONG n, LONG* vertexIndex, Deliver&& deliver) {
  if (m_walk.Run(n) != S_OK) {
    if (vertexIndex) *vertexIndex = -1;
    return S_FALSE;
  }
  if (vertexIndex) *vertexIndex = m_walk.index;
  // A vertex that cannot be delivered is a failure, not a success with nothing in the point.
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    HRESULT hr = deliver();
    // A success code such as S_FALSE from the heir becomes S_OK, because callers take S_FALSE to
    // mean only that the step left the vertices.
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT PartEnumVertex::Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
  // Tested before the step, so a null argument does not move the position.
  if (!point) return E_POINTER;
  if (partIndex) *partIndex = 0;
  return Step(1, vertexIndex, [&] { return HandOut(point); });
}

HRESULT PartEnumVertex::Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  if (partIndex) *partIndex = 0;
  return Step(-1, vertexIndex, [&] { return HandOut(point); });
}

HRESULT PartEnumVertex::QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  if (partIndex) *partIndex = 0;
  HRESULT hr = Step(1, vertexIndex, [&] { return CopyInto(point); });
  // Off the vertices the caller's point is emptied, so it cannot keep the previous vertex's
  // coordinates. A failed copy does not come this way.
  if (hr == S_FALSE) point->SetEmpty();
  return hr;
}

HRESULT PartEnumVertex::QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  if (partIndex) *partIndex = 0;
  HRESULT hr = Step(-1, vertexIndex, [&] { return CopyInto(point); });
  if (hr == S_FALSE) point->SetEmpty();
  return hr;
}

// Within the part the first vertex follows the last: a step that leaves the vertices (in
// either form, from wherever the position stood) starts over at vertex 0.
HRESULT PartEnumVertex::NextInPart(IPoint** point, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  HRESULT hr = Next(point, nullptr, vertexIndex);
  // Only leaving the vertices wraps; a delivery failure goes straight back. With three vertices,
  // the step after vertex 2 gives S_FALSE, vertex 0 is made pending and the second call delivers
  // it. There is one retry, so an empty part cannot loop.
  if (hr != S_FALSE) return hr;
  m_walk.RunAt(0);
  return Next(point, nullptr, vertexIndex);
}

HRESULT PartEnumVertex::QueryNextInPart(IPoint* point, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  HRESULT hr = QueryNext(point, nullptr, vertexIndex);
  if (hr != S_FALSE) return hr;
  m_walk.RunAt(0);
  return QueryNext(point, nullptr, vertexIndex);
}

HRESULT PartEnumVertex::Skip(LONG count) { return m_walk.Run(count); }
HRESULT PartEnumVertex::Reset() { return m_walk.RunAt(0); }
HRESULT PartEnumVertex::ResetToEnd() { return m_walk.RunAt(m_walk.items - 1); }
// The part number is ignored, since the walk covers a single part.
HRESULT PartEnumVertex::SetAt(LONG, LONG vertexIndex) { return m_walk.RunAt(vertexIndex); }

HRESULT PartEnumVertex::IsLastInPart(VARIANT_BOOL* isLast) { return AnswerFlag(isLast, m_walk.OnLast()); }

HRESULT PartEnumVertex::WriteCoords(double x, double y) {
  if (!m_walk.OnItem()) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
  return vxGuard(this, IID_IEnumVertex, [&] { return PutCoords(x, y); });
}

HRESULT PartEnumVertex::WriteAttribute(kovaGeometryAttributes attribute, double value) {
  if (!m_walk.OnItem()) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
  return vxGuard(this, IID_IEnumVertex, [&] { return PutAttribute(attribute, value); });
}

// NaN marks the coordinate to leave alone, which lets one heir method serve both X and Y.
HRESULT PartEnumVertex::put_X(double x) { return WriteCoords(x, NumericConstants::TheNaN); }
HRESULT PartEnumVertex::put_Y(double y) { return WriteCoords(NumericConstants::TheNaN, y); }
HRESULT PartEnumVertex::put_Attribute(kovaGeometryAttributes attribute, double value) {
  return WriteAttribute(attribute, value);
}

HRESULT PartEnumVertex::put_Z(double z) {
  // Awareness is tested before the position, so a geometry without Z gives this error even when
  // the enumerator stands off the vertices.
  if (!(VertexAwareness() & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IEnumVertex);
  return WriteAttribute(kovaAttrZ, z);
}

HRESULT PartEnumVertex::put_M(double m) {
  if (!(VertexAwareness() & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IEnumVertex);
  return WriteAttribute(kovaAttrM, m);
}

HRESULT PartEnumVertex::put_ID(LONG id) {
  if (!(VertexAwareness() & kovaAttrPointID)) return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IEnumVertex);
  // A double holds every 32-bit integer exactly, so the ID loses nothing on the way.
  return WriteAttribute(kovaAttrPointID, static_cast<double>(id));
}

// ---- PointCollectionImplEnumVertex -------------------------------------------------------

PointCollectionImplEnumVertex::PointCollectionImplEnumVertex(PointCollectionImpl& collection, IUnknown* owner) noexcept
    : PartEnumVertex(collection.Count()), m_collection(&collection), m_owner(owner) {
  // The collection is held by a plain pointer, so this reference is what keeps it alive. With a
  // null owner the caller must keep the collection alive for as long as the enumerator.
  if (m_owner) m_owner->AddRef();
}

PointCollectionImplEnumVertex::PointCollectionImplEnumVertex(const PointCollectionImplEnumVertex& other) noexcept
    : PartEnumVertex(other), m_collection(other.m_collection), m_owner(other.m_owner) {
  // The clone shares the collection but has its own position and its own reference, so either
  // enumerator may be released first.
  if (m_owner) m_owner->AddRef();
}

PointCollectionImplEnumVertex::~PointCollectionImplEnumVertex() {
  if (m_owner) m_owner->Release();
}

// The index comes from the count taken at construction, so the collection's own check catches an
// index that has since fallen out of range.
HRESULT PointCollectionImplEnumVertex::StoredPoint(IPoint** point) {
  HRESULT hr = m_collection->get_Point(m_walk.index, point);
  return FAILED(hr) ? Error(hr, c_msgOutOfCollection, 0, IID_IEnumVertex) : hr;
}

HRESULT PointCollectionImplEnumVertex::HandOut(IPoint** point) { return StoredPoint(point); }

HRESULT PointCollectionImplEnumVertex::CopyInto(IPoint* point) {
  HRESULT hr = m_collection->QueryPoint(m_walk.index, point);
  return FAILED(hr) ? Error(hr, c_msgOutOfCollection, 0, IID_IEnumVertex) : hr;
}

void PointCollectionImplEnumVertex::Changed() {
  ComPtr<IGeometryCollection> owner;
  // A null owner and an owner without IGeometryCollection both end in the collection clearing its
  // own caches.
  if (m_owner && SUCCEEDED(owner.QueryFrom(m_owner)))
    owner->GeometriesChanged();
  else
    m_collection->InvalThis(geometryInvalAll);
}

HRESULT PointCollectionImplEnumVertex::PutCoords(double x, double y) {
  ComPtr<IPoint> stored;
  HRESULT hr = StoredPoint(stored.Address());
  if (FAILED(hr)) return hr;
  if (!std::isnan(x)) stored->put_X(x);
  if (!std::isnan(y)) stored->put_Y(y);
  // Comes after the writes, so that nothing rebuilt in response is made from the old coordinates.
  Changed();
  return S_OK;
}

HRESULT PointCollectionImplEnumVertex::PutAttribute(kovaGeometryAttributes attribute, double value) {
  ComPtr<IPoint> stored;
  HRESULT hr = StoredPoint(stored.Address());
  if (FAILED(hr)) return hr;
  hr = stored->put_VertexAttribute(attribute, value);
  // Runs even when the write failed; the write's result is still what the caller gets.
  Changed();
  return hr;
}

// ---- PointAndDistanceEnumVertex ------------------------------------------------------------

namespace {

using RecordArrays::ArrayEnumVertex;
using RecordArrays::CopyRecords;
using RecordArrays::FreeRecords;

// Owns its record array and one reference on each record's point. It passes itself to the base as
// Heir, so that Clone uses the copy constructor below.
class PointAndDistanceEnumVertex final : public ArrayEnumVertex<IEnumPointAndDistance, PointAndDistanceEnumVertex> {
 public:
  // Bits of PointAndDistance::flags; a value of 3 sets both.
  enum : uint8_t { c_ContinuousAfter = 1, c_RightSide = 2 };

  PointAndDistanceEnumVertex(LONG count, PointAndDistance* records) noexcept
      : ArrayEnumVertex(count), m_records(records) {}

  // Each clone gets its own array and point references, because both destructors free what they
  // hold.
  PointAndDistanceEnumVertex(const PointAndDistanceEnumVertex& other)
      : ArrayEnumVertex(other), m_records(CopyRecords(other.m_records, other.m_walk.items)) {}

  // The walk's item count doubles as the array length, so it must not change after construction.
  ~PointAndDistanceEnumVertex() override { FreeRecords(m_records, m_walk.items); }

  VX_ENUMERATOR_NAMES(PointAndDistanceEnumVertex)

  HRESULT get_OnRightSide(VARIANT_BOOL* onRight) override { return Flag(onRight, m_walk.cursor.at, c_RightSide); }
  HRESULT get_ContinuousSectionAfter(VARIANT_BOOL* continuous) override {
    return Flag(continuous, m_walk.cursor.at, c_ContinuousAfter);
  }
  // Before the second record nothing precedes; one step past the last, the last does.
  HRESULT get_ContinuousSectionBefore(VARIANT_BOOL* continuous) override {
    if (!continuous) return E_POINTER;
    // With three records, position 0 answers false with S_FALSE, position 3 reads record 2, and
    // position 4 asks for record 3 and is refused by Flag.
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
  // These three accessors do not check the index; the base calls them only with an index it has
  // found to be on a record.
  LONG GetPartAtPoint(LONG i) override { return m_records[i].partIndex; }
  LONG GetSegmentAtPoint(LONG i) override { return m_records[i].segmentIndex; }
  IPoint* GetPoint(LONG i) override { return m_records[i].point; }

 private:
  // Takes the raw cursor, which may lie beyond either end, so the range is tested before the array
  // is read.
  HRESULT Flag(VARIANT_BOOL* out, int64_t i, uint8_t bit) {
    if (!out) return E_POINTER;
    if (i < 0 || i >= m_walk.items) return this->OffRecord(IID_IEnumPointAndDistance);
    return AnswerFlag(out, (m_records[i].flags & bit) != 0);
  }

  PointAndDistance* m_records;
};

}  // namespace

IEnumPointAndDistance* NewPointAndDistanceEnumVertex(LONG count, PointAndDistance* records) {
  // A null array is accepted only with a count of zero, which makes an empty enumerator.
  if (count < 0 || (count > 0 && !records)) return nullptr;
  try {
    return new PointAndDistanceEnumVertex(count, records);
  } catch (const std::bad_alloc&) {
    // The constructor cannot throw, so only the allocation fails here, before the records have
    // changed hands.
    return nullptr;
  }
}

}  // namespace KOVA
