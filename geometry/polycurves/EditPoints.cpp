// The point collection of the edit representation: the vertices of all parts as one flat,
// numbered sequence, each part counting its own (a ring's closing vertex is its last; parts
// share none). Every request is mapped onto one part and left to that part's own point
// collection; points handed in are read there, never kept.
#include "geometry/core/Point.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/EditPolyBase.h"

namespace KOVA {

HRESULT EditPolyBase::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = PointTotal();
  return S_OK;
}

// The point stays handed out, empty, when the query fails.
HRESULT EditPolyBase::get_Point(LONG index, IPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *point = static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr)));
    return QueryPoint(index, *point);
  });
}

HRESULT EditPolyBase::QueryPoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  LONG part = 0, local = 0;
  HRESULT hr = FindPartIndexByPointIndex(index, &part, &local);
  if (FAILED(hr)) return hr;
  return PartCall(Part(part), &IPointCollection::QueryPoint, local, point);
}

// Fills what the parts hold; a count reaching past the last vertex then fails, where the
// record reads succeed.
HRESULT EditPolyBase::QueryPoints(LONG index, LONG count, IPoint** points) {
  return ReadRange(true, index, count, points, &IPointCollection::QueryPoints, true);
}

HRESULT EditPolyBase::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return ReadRange(true, index, count, points, &IPointCollection::QueryWKSPoints, false);
}

HRESULT EditPolyBase::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return ReadRange(true, index, count, points, &IPointCollection4::QueryWKSPointZs, false);
}

HRESULT EditPolyBase::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  if (!point) return E_POINTER;
  return PlaceOne(nullptr, point, before, after);
}

// ---- Append to the last part ------------------------------------------------------------------

HRESULT EditPolyBase::AddPoints(LONG count, IPoint** points) {
  return AppendToLast(&IPointCollection::AddPoints, count, points);
}

HRESULT EditPolyBase::AddPointCollection(IPointCollection* points) {
  if (!points) return E_POINTER;
  return AppendToLast(&IPointCollection::AddPointCollection, points);
}

HRESULT EditPolyBase::AddWKSPoints(LONG count, WKSPoint* points) {
  return AppendToLast(&IPointCollection::AddWKSPoints, count, points);
}

HRESULT EditPolyBase::AddWKSPointZs(LONG count, WKSPointZ* points) {
  return AppendToLast(&IPointCollection4::AddWKSPointZs, count, points);
}

// ---- The geometry becomes one part ------------------------------------------------------------

HRESULT EditPolyBase::SetPoints(LONG count, IPoint** points) {
  return SetContent(IID_IPointCollection, &IPointCollection::SetPoints, count, points);
}

HRESULT EditPolyBase::SetPointCollection(IPointCollection* points) {
  if (!points) return E_POINTER;
  return SetContent(IID_IPointCollection, &IPointCollection::SetPointCollection, points);
}

HRESULT EditPolyBase::SetWKSPoints(LONG count, WKSPoint* points) {
  return SetContent(IID_IPointCollection, &IPointCollection::SetWKSPoints, count, points);
}

HRESULT EditPolyBase::SetWKSPointZs(LONG count, WKSPointZ* points) {
  return SetContent(IID_IPointCollection4, &IPointCollection4::SetWKSPointZs, count, points);
}

// ---- Inside the mapped part -----------------------------------------------------------------------

HRESULT EditPolyBase::InsertPoints(LONG index, LONG count, IPoint** points) {
  return AtMappedPart(true, index, &IPointCollection::InsertPoints, count, points);
}

HRESULT EditPolyBase::InsertPointCollection(LONG index, IPointCollection* points) {
  if (!points) return E_POINTER;
  return AtMappedPart(true, index, &IPointCollection::InsertPointCollection, points);
}

HRESULT EditPolyBase::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return AtMappedPart(true, index, &IPointCollection::InsertWKSPoints, count, points);
}

HRESULT EditPolyBase::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return AtMappedPart(true, index, &IPointCollection4::InsertWKSPointZs, count, points);
}

HRESULT EditPolyBase::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return AtMappedPart(true, index, &IPointCollection::ReplacePoints, comingIn, goingAway, points);
}

HRESULT EditPolyBase::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) {
  if (!points) return E_POINTER;
  return AtMappedPart(true, index, &IPointCollection::ReplacePointCollection, goingAway, points);
}

// -1 is the last vertex; a ring's own update moves its first and closing vertex together.
HRESULT EditPolyBase::UpdatePoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  const LONG total = PointTotal();
  if (index == -1) index = total - 1;
  if (index < 0 || index >= total) return OutOfCollection(IID_IPointCollection);
  return AtMappedPart(true, index, &IPointCollection::UpdatePoint, point);
}

HRESULT EditPolyBase::RemovePoints(LONG index, LONG count) { return RemoveRange(true, index, count, VARIANT_FALSE); }

HRESULT EditPolyBase::get_EnumVertices(IEnumVertex** vertices) {
  if (!vertices) return E_POINTER;
  *vertices = nullptr;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *vertices = NewEditEnumVertex(*this);
    return *vertices ? S_OK : E_OUTOFMEMORY;
  });
}

// Not served by the representation.
HRESULT EditPolyBase::GetPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection2); }
HRESULT EditPolyBase::get_IndexedEnumVertices(IGeometry*, IEnumVertex**) {
  return PendingAnswer(this, IID_IPointCollection3);
}

}  // namespace KOVA
