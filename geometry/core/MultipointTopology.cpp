// The multipoint's topological operations on values: the points are read once as records and
// the hull, clip and cut run on them. Polygons and bags live in the layers above and are made
// by class identifier; the hull's ring reaches the polygon through IKOVAHullPolygonImpl, the
// union and the set operations go through the thread's geometry environment.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/HullPolygonImpl.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/PointRecords.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/WKSOps.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// A new geometry of the class, as IGeometry, with the spatial reference.
HRESULT MakeGeometry(REFCLSID clsid, ISpatialReference* sr, ComPtr<IGeometry>& made) {
  HRESULT hr = made.CreateInstance(clsid);
  if (FAILED(hr)) return hr;
  return made->putref_SpatialReference(sr);
}

// The records of every point, attributes included.
HRESULT ReadRecords(const PointCollectionImpl& points, std::vector<_WKSPointVA>& records) {
  records.resize(static_cast<size_t>(points.Count()));
  return records.empty() ? S_OK : points.QueryWKSPointVA(0, points.Count(), records.data());
}

}  // namespace

// ---- Buffer ----------------------------------------------------------------------------------

// One point: its own buffer. More: one circle per distinct snapped position, and their union;
// a single distinct position is its circle itself. Every failure is the answer, with no result.
HRESULT Multipoint::Buffer(double distance, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  const LONG n = m_points.Count();
  if (n == 1) {
    ComPtr<ITopologicalOperator> single;
    HRESULT hr = single.QueryFrom(m_points.PointAt(0));
    return FAILED(hr) ? hr : single->Buffer(distance, result);
  }
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ISpatialReference2* sr = m_points.SpatialReference();
    ComPtr<IGeometry> polygon;
    HRESULT hr = MakeGeometry(CLSID_Polygon, sr, polygon);
    if (FAILED(hr)) return Fail(hr, IID_ITopologicalOperator);
    if (n == 0) {
      *result = polygon.Detach();
      return S_OK;
    }
    std::vector<WKSPoint> xy(static_cast<size_t>(n));
    if (FAILED(hr = m_points.QueryWKSPoints(0, n, xy.data()))) return Fail(hr, IID_ITopologicalOperator);
    if (sr && UsesPrecision(sr, false) && FAILED(sr->ApplyXYPrecision(n, xy.data())))
      return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
    std::sort(xy.begin(), xy.end(), WKS::LexicographicLess);
    xy.erase(std::unique(xy.begin(), xy.end(), [](const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }),
             xy.end());
    ComPtr<IGeometry> bag;
    if (FAILED(hr = MakeGeometry(CLSID_GeometryBag, sr, bag))) return Fail(hr, IID_ITopologicalOperator);
    ComPtr<IGeometryCollection> members;
    if (FAILED(hr = members.QueryFrom(bag.Get()))) return Fail(hr, IID_ITopologicalOperator);
    ComPtr<IGeometry> last;
    LONG count = 0;
    ComPtr<IPoint> working;
    working.Attach(PointCollectionImpl::NewPoint(WKSPoint{0, 0}, sr, 0));
    ComPtr<ITopologicalOperator> circle;
    if (FAILED(hr = circle.QueryFrom(working.Get()))) return Fail(hr, IID_ITopologicalOperator);
    for (const WKSPoint& p : xy) {
      if (std::isnan(p.X) || std::isnan(p.Y)) continue;  // an empty point has no buffer
      working->PutCoords(p.X, p.Y);
      if (FAILED(hr = circle->Buffer(distance, last.Address()))) return hr;
      if (FAILED(hr = members->AddGeometry(last.Get(), nullptr, nullptr))) return Fail(hr, IID_ITopologicalOperator);
      ++count;
    }
    if (count == 1) {
      *result = last.Detach();
      return S_OK;
    }
    ComPtr<ITopologicalOperator> union_;
    ComPtr<IEnumGeometry> each;
    if (FAILED(hr = union_.QueryFrom(polygon.Get())) || FAILED(hr = each.QueryFrom(bag.Get())))
      return Fail(hr, IID_ITopologicalOperator);
    if (count > 0 && FAILED(hr = union_->ConstructUnion(each.Get()))) return hr;
    *result = polygon.Detach();
    return S_OK;
  });
}

HRESULT Multipoint::ConstructBuffers(LONG, double*, IEnumGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator2); }

// ---- Convex hull -----------------------------------------------------------------------------

// On the records themselves: an empty Z or M stays NaN in the hull.
HRESULT Multipoint::ConvexHull(IGeometry** hull) {
  if (!hull) return E_POINTER;
  *hull = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry> polygon;
    HRESULT hr = MakeGeometry(CLSID_Polygon, m_points.SpatialReference(), polygon);
    if (FAILED(hr)) return Fail(hr, IID_ITopologicalOperator);
    const LONG n = m_points.Count();
    if (n > 0) {
      std::vector<_WKSPointVA> records;
      if (FAILED(hr = ReadRecords(m_points, records))) return Fail(hr, IID_ITopologicalOperator);
      const LONG awareness = m_points.Awareness();
      std::vector<WKSPoint> xy(records.size());
      for (size_t i = 0; i < records.size(); ++i) xy[i] = {records[i].m_x, records[i].m_y};
      std::vector<double> zs, ms;
      std::vector<LONG> ids;
      if (awareness & kovaAttrZ) zs.resize(records.size());
      if (awareness & kovaAttrM) ms.resize(records.size());
      if (awareness & kovaAttrPointID) ids.resize(records.size());
      for (size_t i = 0; i < records.size(); ++i) {
        if (!zs.empty()) zs[i] = records[i].m_z;
        if (!ms.empty()) ms[i] = records[i].m_m;
        if (!ids.empty()) ids[i] = static_cast<LONG>(records[i].m_id);
      }
      std::vector<LONG> indices(records.size());
      ToleranceScope scope(static_cast<IGeometry*>(static_cast<IGeometry5*>(this)), true, 0, false);
      const double threshold = 2.8284271247461903 * GetGlobals()->xyTolerance;
      const LONG h = WKS::ConstructHullGraham(n, xy.data(), indices.data());
      if (h < 0) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ITopologicalOperator);
      // A hull no wider than two diagonals of the tolerance cell has no area worth a polygon.
      if (h >= 3 && WKS::HullWidth(h, xy.data()) > (std::isnan(threshold) ? 0.0 : threshold)) {
        ComPtr<IKOVAHullPolygonImpl> ring;
        if (FAILED(hr = ring.QueryFrom(polygon.Get()))) return Fail(hr, IID_ITopologicalOperator);
        hr = ring->SetHullRing(h, xy.data(), zs.empty() ? nullptr : zs.data(), ms.empty() ? nullptr : ms.data(),
                               ids.empty() ? nullptr : ids.data(), indices.data());
        if (FAILED(hr)) return hr;
      }
    }
    *hull = polygon.Detach();
    return S_OK;
  });
}

// ---- Union -----------------------------------------------------------------------------------

// The multipoint becomes the union of the enumerated geometries alone, through the pair table.
HRESULT Multipoint::ConstructUnion(IEnumGeometry* geometries) {
  if (!geometries) return E_POINTER;
  ThreadGlobals* g = GetGlobals();
  if (!g_EnsureEnvironment(g)) return PendingAnswer(this, IID_ITopologicalOperator);
  Invalidate();
  HRESULT hr = g->environmentSetOperations->ConstructUnion(static_cast<IGeometry5*>(this), geometries);
  if (SUCCEEDED(hr)) Edited(true);
  return hr;
}

HRESULT Multipoint::IntersectMultidimension(IGeometry* other, IGeometryBag** result) {
  if (!other || !result) return E_POINTER;
  *result = nullptr;
  return vxGuard(this, IID_ITopologicalOperator2, [&]() -> HRESULT {
    ComPtr<IGeometry> points;
    HRESULT hr = Intersect(other, kovaGeometry0Dimension, points.Address());
    if (FAILED(hr)) return hr;
    ComPtr<IGeometry> bag;
    ComPtr<ISpatialReference> sr;
    points->get_SpatialReference(sr.Address());
    if (FAILED(hr = MakeGeometry(CLSID_GeometryBag, sr.Get(), bag))) return Fail(hr, IID_ITopologicalOperator2);
    VARIANT_BOOL empty = VARIANT_TRUE;
    points->get_IsEmpty(&empty);
    ComPtr<IGeometryCollection> members;
    if (FAILED(hr = members.QueryFrom(bag.Get()))) return Fail(hr, IID_ITopologicalOperator2);
    if (!empty && FAILED(hr = members->AddGeometry(points.Get(), nullptr, nullptr)))
      return Fail(hr, IID_ITopologicalOperator2);
    return bag->QueryInterface(IID_IGeometryBag, reinterpret_cast<void**>(result));
  });
}

// ---- Clipping --------------------------------------------------------------------------------

HRESULT Multipoint::ClipInto(const WKSEnvelope& box, IGeometry* result) {
  // Without attributes the coordinates are the whole record.
  const bool plain = m_points.Awareness() == 0;
  std::vector<_WKSPointVA> records;
  std::vector<WKSPoint> xy;
  HRESULT hr = S_OK;
  if (plain) {
    xy.resize(static_cast<size_t>(m_points.Count()));
    if (!xy.empty()) hr = m_points.QueryWKSPoints(0, m_points.Count(), xy.data());
  } else {
    hr = ReadRecords(m_points, records);
  }
  if (FAILED(hr)) return hr;
  const size_t n = plain ? xy.size() : records.size();
  const bool self = vxAnswers(result, IID_IMultipoint) && [&] {
    ComPtr<IUnknown> a, b;
    a.QueryFrom(result);
    b.QueryFrom(static_cast<IGeometry5*>(this));
    return a.Get() == b.Get();
  }();
  // The kept records are packed to the front of their own array, in order.
  size_t kept = 0;
  std::vector<LONG> inside;
  if (self) inside.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (!WKS::ContainsPoint(box, plain ? xy[i] : WKSPoint{records[i].m_x, records[i].m_y})) continue;
    if (self)
      inside.push_back(static_cast<LONG>(i));
    else if (plain)
      xy[kept] = xy[i];
    else if (kept != i)
      std::memcpy(&records[kept], &records[i], sizeof(_WKSPointVA));
    ++kept;
  }
  if (self) {
    // The same point objects stay.
    if (kept == n) return S_OK;
    std::vector<IPoint*> points(kept);
    for (size_t k = 0; k < kept; ++k) points[k] = m_points.PointAt(inside[k]);
    hr = kept == 0 ? m_points.SetEmpty()
                   : m_points.BasicReplacePoints(IID_IPoint, 0, static_cast<LONG>(kept), -1,
                                                 reinterpret_cast<IUnknown**>(points.data()));
    if (SUCCEEDED(hr)) Edited(true);
    return hr;
  }
  // Emptied first, so that its old points are not given the reference and awareness one by one
  // just before they go.
  if (FAILED(hr = result->SetEmpty())) return hr;
  if (FAILED(hr = result->putref_SpatialReference(m_points.SpatialReference()))) return hr;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(result))) aware->put_AttributeAwareness(m_points.Awareness());
  if (kept == 0) return S_OK;
  // Copies: new points of the same records.
  ComPtr<IPointCollection5> target;
  if (FAILED(hr = target.QueryFrom(result))) return hr;
  if (plain) return target->SetWKSPoints(static_cast<LONG>(kept), xy.data());
  return target->SetWKSPointVA(static_cast<LONG>(kept), records.data());
}

HRESULT Multipoint::QueryClipped(IEnvelope* clipper, IGeometry* result) {
  if (!clipper || !result) return E_POINTER;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    WKSEnvelope box = WKS::EmptyEnvelope();
    HRESULT hr = clipper->QueryWKSCoords(&box);
    if (SUCCEEDED(hr)) hr = ClipInto(box, result);
    return Done(hr, IID_ITopologicalOperator);
  });
}

HRESULT Multipoint::Clip(IEnvelope* clipper) { return QueryClipped(clipper, static_cast<IGeometry5*>(this)); }
HRESULT Multipoint::ClipDense(IEnvelope* clipper, double) { return Clip(clipper); }
HRESULT Multipoint::QueryClippedDense(IEnvelope* clipper, double, IGeometry* result) {
  return QueryClipped(clipper, result);
}

// The domain less a margin of 100 grid units on every side.
HRESULT Multipoint::ClipToDomain() {
  ISpatialReference2* sr = m_points.SpatialReference();
  if (!sr) return S_OK;
  return vxGuard(this, IID_ITopologicalOperator2, [&]() -> HRESULT {
    WKSEnvelope box = WKS::EmptyEnvelope();
    double x0 = 0, y0 = 0, units = 0;
    HRESULT hr = sr->GetDomain(&box.XMin, &box.XMax, &box.YMin, &box.YMax);
    if (SUCCEEDED(hr)) hr = sr->GetFalseOriginAndUnits(&x0, &y0, &units);
    if (FAILED(hr)) return Fail(hr, IID_ITopologicalOperator2);
    const double m = 100 / units;
    box = {box.XMin + m, box.YMin + m, box.XMax - m, box.YMax - m};
    return Done(ClipInto(box, static_cast<IGeometry5*>(this)), IID_ITopologicalOperator2);
  });
}

// ---- Cut -------------------------------------------------------------------------------------

// Each point on the cutter's side (extended at both ends), asked once per point; the left
// points keep their order, the right ones come reversed.
HRESULT Multipoint::Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  if (!cutter || (!left && !right)) return E_POINTER;
  if (left) *left = nullptr;
  if (right) *right = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    std::vector<_WKSPointVA> records;
    HRESULT hr = ReadRecords(m_points, records);
    if (FAILED(hr)) return Fail(hr, IID_ITopologicalOperator);
    std::vector<_WKSPointVA> leftSide, rightSide;
    for (LONG i = 0; i < m_points.Count(); ++i) {
      VARIANT_BOOL onRight = VARIANT_FALSE;
      hr = cutter->QueryPointAndDistance(static_cast<kovaSegmentExtension>(5), m_points.PointAt(i), VARIANT_FALSE,
                                         nullptr, nullptr, nullptr, &onRight);
      if (FAILED(hr)) return hr;
      (onRight ? rightSide : leftSide).push_back(records[static_cast<size_t>(i)]);
    }
    std::reverse(rightSide.begin(), rightSide.end());
    ComPtr<IGeometry> sides[2];
    const std::vector<_WKSPointVA>* picked[2] = {&leftSide, &rightSide};
    for (int k = 0; k < 2; ++k) {
      Multipoint* made = new Multipoint(static_cast<IUnknown*>(nullptr));
      sides[k].Attach(static_cast<IGeometry5*>(made));
      made->m_points.SetSpatialReferenceOnly(m_points.SpatialReference());
      made->m_points.put_AttributeAwareness(m_points.Awareness());
      if (!picked[k]->empty() &&
          FAILED(hr = made->m_points.SetWKSPointVA(static_cast<LONG>(picked[k]->size()), picked[k]->data())))
        return Fail(hr, IID_ITopologicalOperator);
    }
    if (left) *left = sides[0].Detach();
    if (right) *right = sides[1].Detach();
    return S_OK;
  });
}

// ---- Boundary, cache ---------------------------------------------------------------------------

// Points have no boundary: a new empty multipoint of the same reference and awareness.
HRESULT Multipoint::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    Multipoint* made = new Multipoint(static_cast<IUnknown*>(nullptr));
    ComPtr<IGeometry> held;
    held.Attach(static_cast<IGeometry5*>(made));
    made->m_points.SetSpatialReferenceOnly(m_points.SpatialReference());
    made->m_points.put_AttributeAwareness(m_points.Awareness());
    *boundary = held.Detach();
    return S_OK;
  });
}

HRESULT Multipoint::get_TopologyCache(LONG_PTR* cache) {
  if (!cache) return E_POINTER;
  *cache = 0;
  return S_OK;
}

}  // namespace KOVA
