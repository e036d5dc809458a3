// The point collection of the edit representation: the vertices of all parts as one flat,
// numbered sequence, each part counting its own (a ring's closing vertex is its last; parts
// share none). Every request is mapped onto one part and left to that part's own point
// collection; points handed in are read there, never kept.
#include "geometry/core/GeometryErrors.h"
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
  ComPtr<IPointCollection4> points = PointsOf(Part(part));
  return points ? points->QueryPoint(local, point) : E_NOINTERFACE;
}

// Fills what the parts hold; a count reaching past the last vertex then fails.
HRESULT EditPolyBase::QueryPoints(LONG index, LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  LONG part = 0, local = 0;
  HRESULT hr = FindPartIndexByPointIndex(index, &part, &local);
  if (FAILED(hr) || count < 1) return hr;
  bool ranOut = false;
  hr = WalkRange(part, local, count, true, &ranOut, [&](IPath* p, LONG at, LONG take, LONG offset) {
    ComPtr<IPointCollection4> collection = PointsOf(p);
    return collection ? collection->QueryPoints(at, take, points + offset) : E_NOINTERFACE;
  });
  if (ranOut && SUCCEEDED(hr)) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
  return hr;
}

// The record reads fill what the parts hold and succeed.
HRESULT EditPolyBase::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  if (!points) return E_POINTER;
  LONG part = 0, local = 0;
  HRESULT hr = FindPartIndexByPointIndex(index, &part, &local);
  if (FAILED(hr) || count < 1) return hr;
  bool ranOut = false;
  return WalkRange(part, local, count, true, &ranOut, [&](IPath* p, LONG at, LONG take, LONG offset) {
    ComPtr<IPointCollection4> collection = PointsOf(p);
    return collection ? collection->QueryWKSPoints(at, take, points + offset) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  if (!points) return E_POINTER;
  LONG part = 0, local = 0;
  HRESULT hr = FindPartIndexByPointIndex(index, &part, &local);
  if (FAILED(hr) || count < 1) return hr;
  bool ranOut = false;
  return WalkRange(part, local, count, true, &ranOut, [&](IPath* p, LONG at, LONG take, LONG offset) {
    ComPtr<IPointCollection4> collection = PointsOf(p);
    return collection ? collection->QueryWKSPointZs(at, take, points + offset) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  if (!point) return E_POINTER;
  return PlaceOne(nullptr, point, before, after);
}

// ---- Append to the last part ------------------------------------------------------------------

HRESULT EditPolyBase::AddPoints(LONG count, IPoint** points) {
  return AppendToLast([&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->AddPoints(count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::AddPointCollection(IPointCollection* points) {
  if (!points) return E_POINTER;
  return AppendToLast([&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->AddPointCollection(points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::AddWKSPoints(LONG count, WKSPoint* points) {
  return AppendToLast([&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->AddWKSPoints(count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::AddWKSPointZs(LONG count, WKSPointZ* points) {
  return AppendToLast([&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->AddWKSPointZs(count, points) : E_NOINTERFACE;
  });
}

// ---- The geometry becomes one part ------------------------------------------------------------

HRESULT EditPolyBase::SetPoints(LONG count, IPoint** points) {
  return SetContent(IID_IPointCollection, [&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->SetPoints(count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::SetPointCollection(IPointCollection* points) {
  if (!points) return E_POINTER;
  return SetContent(IID_IPointCollection, [&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->SetPointCollection(points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::SetWKSPoints(LONG count, WKSPoint* points) {
  return SetContent(IID_IPointCollection, [&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->SetWKSPoints(count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::SetWKSPointZs(LONG count, WKSPointZ* points) {
  return SetContent(IID_IPointCollection4, [&](IPath* part) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->SetWKSPointZs(count, points) : E_NOINTERFACE;
  });
}

// ---- Inside the mapped part -----------------------------------------------------------------------

HRESULT EditPolyBase::InsertPoints(LONG index, LONG count, IPoint** points) {
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->InsertPoints(local, count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::InsertPointCollection(LONG index, IPointCollection* points) {
  if (!points) return E_POINTER;
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->InsertPointCollection(local, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->InsertWKSPoints(local, count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->InsertWKSPointZs(local, count, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->ReplacePoints(local, comingIn, goingAway, points) : E_NOINTERFACE;
  });
}

HRESULT EditPolyBase::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) {
  if (!points) return E_POINTER;
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->ReplacePointCollection(local, goingAway, points) : E_NOINTERFACE;
  });
}

// -1 is the last vertex; a ring's own update moves its first and closing vertex together.
HRESULT EditPolyBase::UpdatePoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  const LONG total = PointTotal();
  if (index == -1) index = total - 1;
  if (index < 0 || index >= total)
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
  return AtMappedPart(true, index, [&](IPath* part, LONG local) {
    ComPtr<IPointCollection4> collection = PointsOf(part);
    return collection ? collection->UpdatePoint(local, point) : E_NOINTERFACE;
  });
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
