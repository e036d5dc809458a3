// The projection of a point collection: one plan for the call, one pass of the engine over
// all coordinates, and each point keeping its own outcome (a point the projection loses is
// removed, the others stay in their order).
#include <cmath>
#include <vector>

#include "geometry/core/PointCollectionImpl.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "obcore/wks.h"
#include "vexa/results.h"

namespace KOVA {

// The pointers are compared through IUnknown, the one interface whose pointer identifies a COM
// object. Two nulls compare equal and give Same; a single null gives Relabel, as there is nothing
// to project between.
PointValuesMove g_PointValuesMove(ISpatialReference* from, ISpatialReference* to) {
  ComPtr<IUnknown> a, b;
  if (from) a.QueryFrom(from);
  if (to) b.QueryFrom(to);
  if (a.Get() == b.Get()) return PointValuesMove::Same;
  if (!from || !to || g_SpatialReferencesAreEqual(from, to, true, false)) return PointValuesMove::Relabel;
  return PointValuesMove::Project;
}

// False means the coordinates were left untouched, so the caller can skip writing them back. True
// says only that the pass ran: single points may still have come out empty.
bool g_ProjectPointValues(ISpatialReference* from, ISpatialReference* to, kovaTransformDirection direction,
                          IUnknown* transformation, LONG hint, LONG count, WKSPoint* points) {
  ComPtr<ITransformation> t;
  if (transformation) t.QueryFrom(transformation);
  PointProjectionPlan plan;
  plan.Prepare(from, to, direction, t.Get(), hint);
  if (count <= 0 || plan.IsIdentity()) return false;
  plan.RunEach(count, points, true);
  return true;
}

HRESULT PointCollectionImpl::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction,
                                       IUnknown* transformation, VARIANT_BOOL, double, double, LONG hint) {
  switch (g_PointValuesMove(m_spatialReference, sr)) {
    case PointValuesMove::Same: return S_OK;
    case PointValuesMove::Relabel: return putref_SpatialReference(sr);
    case PointValuesMove::Project: break;
  }

  const LONG n = Count();
  const bool hadPoints = n > 0;
  if (n > 0) {
    std::vector<WKSPoint> xy;
    try {
      xy.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (LONG i = 0; i < n; ++i) {
      VARIANT_BOOL empty = VARIANT_FALSE;
      IPoint* p = PointAt(i);
      p->get_IsEmpty(&empty);
      // An empty point still takes its slot, so that xy[i] and PointAt(i) stay the same point on
      // the way back.
      if (empty)
        WKS::SetEmpty(xy[static_cast<size_t>(i)]);
      else
        p->QueryCoords(&xy[static_cast<size_t>(i)].X, &xy[static_cast<size_t>(i)].Y);
    }
    if (g_ProjectPointValues(m_spatialReference, sr, direction, transformation, hint, n, xy.data()))
      for (LONG i = 0; i < n; ++i) {
        const WKSPoint& q = xy[static_cast<size_t>(i)];
        if (WKS::IsEmpty(q))
          PointAt(i)->SetEmpty();
        else
          PointAt(i)->PutCoords(q.X, q.Y);
      }
  }

  // Lost points leave; the others keep their order.
  LONG kept = 0;
  // Compacts in place: kept never passes i, so no unread pointer is overwritten. With A, empty, C,
  // the empty one is released and C moves to slot 1, its reference moving along. Points already
  // empty before the call leave too.
  for (LONG i = 0; i < n; ++i) {
    IPoint* p = PointAt(i);
    VARIANT_BOOL empty = VARIANT_FALSE;
    p->get_IsEmpty(&empty);
    if (empty) {
      p->Release();
      continue;
    }
    p->putref_SpatialReference(sr);
    m_points.data[kept++] = p;
  }
  m_points.count = kept;
  // Shrinks only when more than 256 slots would be spare: with 10 kept, a capacity of 266 stays
  // and 267 is reduced.
  if (kept + 256 < m_points.capacity) {
    try {
      m_points.Set(m_points.data, kept, false);
    } catch (...) {
      // The larger buffer still holds every point.
    }
  }
  SetSpatialReferenceOnly(sr);
  GeometriesChanged();
  // Even when VX_E_EMPTY is returned, the collection already has the new reference and no points.
  // One that started without points succeeds.
  return hadPoints && kept == 0 ? VX_E_EMPTY : S_OK;
}

}  // namespace KOVA
