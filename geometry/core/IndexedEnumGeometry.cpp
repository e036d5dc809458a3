// The enumerator over the members a spatial-index query listed.
#include "geometry/core/IndexedEnumGeometry.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace KOVA {

// Takes over items, a malloc block, whatever the outcome: the early exits free it here, and once
// the object exists its destructor does. A caller must therefore neither free nor use the list
// after the call, even when it fails.
HRESULT IndexedEnumGeometry::Create(IGeometryCollection* collection, LONG count, LONG* items, REFIID iid,
                                    void** out) noexcept {
  if (!out) {
    std::free(items);
    return E_POINTER;
  }
  *out = nullptr;
  if (!collection || count < 0 || (count > 0 && !items)) {
    std::free(items);
    return E_INVALIDARG;
  }
  auto* made = new (std::nothrow) IndexedEnumGeometry(collection, count, items);
  if (!made) {
    std::free(items);
    return E_OUTOFMEMORY;
  }
  HRESULT hr = made->InternalQueryInterface(iid, out);
  // Gives up the creator's reference. After a successful query the one handed out through out
  // keeps the object alive; after a refused interface this release lets the object go, and the
  // list and the collection reference with it.
  made->InternalRelease();
  return hr;
}

IndexedEnumGeometry::IndexedEnumGeometry(IGeometryCollection* collection, LONG count, LONG* items) noexcept
    : Unknown(nullptr), m_collection(collection), m_points(nullptr), m_items(items), m_count(count) {
  m_collection->AddRef();
  // A collection without point access leaves m_points null. InternalQueryInterface then refuses
  // IEnumVertex, which is why the vertex methods use m_points without a check.
  if (FAILED(m_collection->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&m_points))))
    m_points = nullptr;
}

IndexedEnumGeometry::~IndexedEnumGeometry() {
  if (m_points) m_points->Release();
  m_collection->Release();
  std::free(m_items);
}

HRESULT IndexedEnumGeometry::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IEnumGeometry)) {
    *out = static_cast<IEnumGeometry*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_IEnumVertex)) {
    if (!m_points) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IEnumVertex*>(this);
    AddRef();
    return S_OK;
  }
  return Unknown::InternalQueryInterface(iid, out);
}

// ---- IEnumGeometry -----------------------------------------------------------------------

HRESULT IndexedEnumGeometry::Next(IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  // The position moves before the read, so it rests on the member last delivered. With items {7,
  // 3}, the calls after a Reset give geometry 7, then geometry 3, then S_FALSE with a null result.
  ++m_position;
  if (!OnList()) return S_FALSE;
  return m_collection->get_Geometry(m_items[m_position], geometry);
}

HRESULT IndexedEnumGeometry::Reset() {
  // One before the first member, so that the next step forward lands on entry 0.
  m_position = -1;
  return S_OK;
}

HRESULT IndexedEnumGeometry::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_count;
  return S_OK;
}

// ---- IEnumVertex -------------------------------------------------------------------------

HRESULT IndexedEnumGeometry::Deliver(IPoint** point, LONG* partIndex, LONG* vertexIndex, int64_t offEnd) {
  *point = nullptr;
  if (!OnList()) {
    // The caller has already moved the position. Parking it at offEnd stops repeated calls from
    // drifting further out, so one step the other way is back on the list.
    m_position = offEnd;
    return S_FALSE;
  }
  m_points->get_Point(m_items[m_position], point);  // as the collection answers: a point or null
  // Both numbers are the place in the list, not the index in the collection: at position 1 of {7,
  // 3} point 3 is read and 1 is reported.
  const LONG at = static_cast<LONG>(m_position);
  if (partIndex) *partIndex = at;
  if (vertexIndex) *vertexIndex = at;
  return S_OK;
}

HRESULT IndexedEnumGeometry::QueryDeliver(IPoint* point, LONG* partIndex, LONG* vertexIndex, int64_t offEnd) {
  if (!OnList()) {
    m_position = offEnd;
    // The caller's point is emptied so that it does not keep the vertex of an earlier call.
    point->SetEmpty();
    return S_FALSE;
  }
  const LONG at = static_cast<LONG>(m_position);
  if (partIndex) *partIndex = at;
  if (vertexIndex) *vertexIndex = at;
  return m_points->QueryPoint(m_items[m_position], point);
}

HRESULT IndexedEnumGeometry::Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  ++m_position;
  return Deliver(point, partIndex, vertexIndex, m_count);
}

HRESULT IndexedEnumGeometry::Previous(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  --m_position;
  // A step back may still be beyond the end, since the geometry Next does not stop at m_count:
  // with 2 members, position 5 goes to 4 and is parked at 2, and the following call delivers entry
  // 1.
  return Deliver(point, partIndex, vertexIndex, m_position < 0 ? -1 : m_count);
}

HRESULT IndexedEnumGeometry::QueryNext(IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  ++m_position;
  return QueryDeliver(point, partIndex, vertexIndex, m_count);
}

HRESULT IndexedEnumGeometry::QueryPrevious(IPoint* point, LONG* partIndex, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  --m_position;
  return QueryDeliver(point, partIndex, vertexIndex, m_position < 0 ? -1 : m_count);
}

// The listed points are one part: the walk ends with it and does not cycle.
HRESULT IndexedEnumGeometry::NextInPart(IPoint** point, LONG* vertexIndex) { return Next(point, nullptr, vertexIndex); }
HRESULT IndexedEnumGeometry::QueryNextInPart(IPoint* point, LONG* vertexIndex) {
  return QueryNext(point, nullptr, vertexIndex);
}

HRESULT IndexedEnumGeometry::Skip(LONG count) {
  if (m_count == 0) return S_FALSE;
  const int64_t to = m_position + count;
  // Landing exactly on m_count still succeeds. With 5 members, Skip(2) from -1 stops at 1, so the
  // following Next delivers entry 2; Skip(7) parks at 5 and returns S_FALSE.
  if (to > m_count) {
    m_position = m_count;
    return S_FALSE;
  }
  if (to < 0) {
    m_position = -1;
    return S_FALSE;
  }
  m_position = to;
  return S_OK;
}

HRESULT IndexedEnumGeometry::Clone(IEnumVertex** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  const size_t bytes = static_cast<size_t>(m_count) * sizeof(LONG);
  // The copy needs its own list because each enumerator frees its own. At least one byte is
  // requested, as malloc(0) may return null and an empty list would then look like a lack of
  // memory.
  LONG* items = static_cast<LONG*>(std::malloc(bytes ? bytes : 1));
  if (!items) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IEnumVertex);
  if (bytes) std::memcpy(items, m_items, bytes);
  // No free on failure here: Create has already disposed of the list.
  HRESULT hr = Create(m_collection, m_count, items, IID_IEnumVertex, reinterpret_cast<void**>(copy));
  return hr == E_OUTOFMEMORY ? Error(hr, c_outOfMemoryText, 0, IID_IEnumVertex) : hr;
}

HRESULT IndexedEnumGeometry::ResetToEnd() {
  // One past the last member, so that Previous begins with the last one.
  m_position = m_count;
  return S_OK;
}

HRESULT IndexedEnumGeometry::SetAt(LONG, LONG) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::IsLastInPart(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::put_X(double) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::put_Y(double) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::put_Z(double) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::put_M(double) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::put_ID(LONG) { return E_NOTIMPL; }
HRESULT IndexedEnumGeometry::put_Attribute(kovaGeometryAttributes, double) { return E_NOTIMPL; }

}  // namespace KOVA
