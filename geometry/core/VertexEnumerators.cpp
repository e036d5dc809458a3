#include "geometry/core/VertexEnumerators.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "vexa/multipoint.h"

namespace KOVA {

// ---- VertexIndexCursor -------------------------------------------------------------------

HRESULT VertexIndexCursor::Reset() {
  if (count == 0) return S_FALSE;
  index = 0;
  pending = true;
  return S_OK;
}

HRESULT VertexIndexCursor::ResetToEnd() {
  if (count == 0) return S_FALSE;
  index = count - 1;
  pending = true;
  return S_OK;
}

HRESULT VertexIndexCursor::Skip(LONG n) {
  if (count == 0) return S_FALSE;
  int64_t steps = n;
  const bool back = steps < 0;
  if (back) steps = -steps;
  // The pending vertex is the first step's goal: Skip(1) then stays, and Skip(0) goes one
  // before it.
  if (pending) {
    pending = false;
    --steps;
  }
  index += back ? -steps : steps;
  return OnVertex() ? S_OK : S_FALSE;
}

HRESULT VertexIndexCursor::SetAt(LONG vertex) {
  if (count == 0) return S_FALSE;
  if (vertex == 0) return Reset();
  pending = true;
  if (vertex >= count) {
    index = count - 1;
    return S_FALSE;
  }
  if (vertex < 0) {
    index = 0;
    return S_FALSE;
  }
  index = vertex;
  return S_OK;
}

// ---- PartEnumVertex ----------------------------------------------------------------------

HRESULT PartEnumVertex::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IEnumVertex>(this, iid, out);
  return hr == S_FALSE ? Unknown::InternalQueryInterface(iid, out) : hr;
}

template <class Deliver>
HRESULT PartEnumVertex::Step(LONG n, LONG* vertexIndex, Deliver&& deliver) {
  if (m_cursor.Skip(n) != S_OK) {
    if (vertexIndex) *vertexIndex = -1;
    return S_FALSE;
  }
  if (vertexIndex) *vertexIndex = m_cursor.Index();
  // A vertex that cannot be delivered is a failure, not a success with nothing in the point.
  return vxGuard(this, IID_IEnumVertex, [&]() -> HRESULT {
    HRESULT hr = deliver();
    return FAILED(hr) ? hr : S_OK;
  });
}

HRESULT PartEnumVertex::Next(IPoint** point, LONG* partIndex, LONG* vertexIndex) {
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
// either form, from wherever the cursor stood) starts over at vertex 0.
HRESULT PartEnumVertex::NextInPart(IPoint** point, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  HRESULT hr = Next(point, nullptr, vertexIndex);
  if (hr != S_FALSE) return hr;
  m_cursor.Reset();
  return Next(point, nullptr, vertexIndex);
}

HRESULT PartEnumVertex::QueryNextInPart(IPoint* point, LONG* vertexIndex) {
  if (!point) return E_POINTER;
  HRESULT hr = QueryNext(point, nullptr, vertexIndex);
  if (hr != S_FALSE) return hr;
  m_cursor.Reset();
  return QueryNext(point, nullptr, vertexIndex);
}

HRESULT PartEnumVertex::Skip(LONG count) { return m_cursor.Skip(count); }
HRESULT PartEnumVertex::Reset() { return m_cursor.Reset(); }
HRESULT PartEnumVertex::ResetToEnd() { return m_cursor.ResetToEnd(); }
HRESULT PartEnumVertex::SetAt(LONG, LONG vertexIndex) { return m_cursor.SetAt(vertexIndex); }

HRESULT PartEnumVertex::IsLastInPart(VARIANT_BOOL* isLast) { return AnswerFlag(isLast, m_cursor.OnLast()); }

HRESULT PartEnumVertex::WriteCoords(double x, double y) {
  if (!m_cursor.OnVertex()) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
  return vxGuard(this, IID_IEnumVertex, [&] { return PutCoords(x, y); });
}

HRESULT PartEnumVertex::WriteAttribute(kovaGeometryAttributes attribute, double value) {
  if (!m_cursor.OnVertex()) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IEnumVertex);
  return vxGuard(this, IID_IEnumVertex, [&] { return PutAttribute(attribute, value); });
}

HRESULT PartEnumVertex::put_X(double x) { return WriteCoords(x, NumericConstants::TheNaN); }
HRESULT PartEnumVertex::put_Y(double y) { return WriteCoords(NumericConstants::TheNaN, y); }
HRESULT PartEnumVertex::put_Attribute(kovaGeometryAttributes attribute, double value) {
  return WriteAttribute(attribute, value);
}

HRESULT PartEnumVertex::put_Z(double z) {
  if (!(VertexAwareness() & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IEnumVertex);
  return WriteAttribute(kovaAttrZ, z);
}

HRESULT PartEnumVertex::put_M(double m) {
  if (!(VertexAwareness() & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IEnumVertex);
  return WriteAttribute(kovaAttrM, m);
}

HRESULT PartEnumVertex::put_ID(LONG id) {
  if (!(VertexAwareness() & kovaAttrPointID)) return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IEnumVertex);
  return WriteAttribute(kovaAttrPointID, static_cast<double>(id));
}

// ---- PointCollectionImplEnumVertex -------------------------------------------------------

PointCollectionImplEnumVertex::PointCollectionImplEnumVertex(PointCollectionImpl& collection, IUnknown* owner) noexcept
    : PartEnumVertex(collection.Count()), m_collection(&collection), m_owner(owner) {
  if (m_owner) m_owner->AddRef();
}

PointCollectionImplEnumVertex::PointCollectionImplEnumVertex(const PointCollectionImplEnumVertex& other) noexcept
    : PartEnumVertex(other), m_collection(other.m_collection), m_owner(other.m_owner) {
  if (m_owner) m_owner->AddRef();
}

PointCollectionImplEnumVertex::~PointCollectionImplEnumVertex() {
  if (m_owner) m_owner->Release();
}

HRESULT PointCollectionImplEnumVertex::StoredPoint(IPoint** point) {
  HRESULT hr = m_collection->get_Point(m_cursor.Index(), point);
  return FAILED(hr) ? Error(hr, c_msgOutOfCollection, 0, IID_IEnumVertex) : hr;
}

HRESULT PointCollectionImplEnumVertex::HandOut(IPoint** point) { return StoredPoint(point); }

HRESULT PointCollectionImplEnumVertex::CopyInto(IPoint* point) {
  HRESULT hr = m_collection->QueryPoint(m_cursor.Index(), point);
  return FAILED(hr) ? Error(hr, c_msgOutOfCollection, 0, IID_IEnumVertex) : hr;
}

void PointCollectionImplEnumVertex::Changed() {
  ComPtr<IGeometryCollection> owner;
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
  Changed();
  return S_OK;
}

HRESULT PointCollectionImplEnumVertex::PutAttribute(kovaGeometryAttributes attribute, double value) {
  ComPtr<IPoint> stored;
  HRESULT hr = StoredPoint(stored.Address());
  if (FAILED(hr)) return hr;
  hr = stored->put_VertexAttribute(attribute, value);
  Changed();
  return hr;
}

}  // namespace KOVA
