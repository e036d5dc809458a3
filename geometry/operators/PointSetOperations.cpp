// The point and multipoint set operations on point records. The multipoints' intersection and
// difference sort both operands by the total order and merge them in one forward pass with
// Compare's resolution as the equality band; the point kernels ask IsEqual's question on
// records, the point or the vertex that the rule names asking.
#include "geometry/operators/PointSetOperations.h"

#include <cmath>
#include <new>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointCollectionImpl.h"
#include "vexa/multipoint.h"

namespace KOVA {

namespace {

constexpr double c_NaN = NumericConstants::TheNaN;

// A new point of the record with the awareness (empty for an empty record).
HRESULT NewPointOf(const _WKSPointVA& r, LONG awareness, IGeometry** result) {
  const double x = r.m_x, y = r.m_y, z = r.m_z, m = r.m_m;
  const LONG id = r.m_id;
  IPoint* p = PointCollectionImpl::NewPoint(WKSPoint{x, y}, nullptr, awareness);
  if (!p) return E_OUTOFMEMORY;
  PointCollectionImpl::PutAttributes(p, &z, &m, &id);
  // The query takes the caller's reference and the Release below drops the one from creation. If
  // the query fails, that Release frees the point.
  const HRESULT hr = p->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(result));
  p->Release();
  return hr;
}

// An empty point has NaN for its coordinates, Z and M, and 0 for its ID, yet it still carries the
// awareness asked for.
HRESULT NewEmptyPoint(LONG awareness, IGeometry** result) {
  const double n = c_NaN;
  return NewPointOf(_WKSPointVA{n, n, n, n, 0}, awareness, result);
}

// A new multipoint of the records, in their order, each point taking the awareness; empty
// records add nothing.
HRESULT NewMultipointOf(const std::vector<_WKSPointVA>& records, LONG awareness, bool knownSimple,
                        IGeometry** result, Multipoint** object = nullptr) {
  Multipoint* mp = new (std::nothrow) Multipoint(static_cast<IUnknown*>(nullptr));
  if (!mp) return E_OUTOFMEMORY;
  ComPtr<IGeometry> held;
  // The holder takes over the creation reference, so each early return below frees the multipoint.
  // Only Detach at the end passes it to the caller.
  held.Attach(static_cast<IGeometry5*>(mp));
  HRESULT hr = mp->Points().put_AttributeAwareness(awareness);
  if (FAILED(hr)) return hr;
  std::vector<_WKSPointVA> kept;
  kept.reserve(records.size());
  for (const _WKSPointVA& r : records)
    if (!g_IsEmptyRecord(r)) kept.push_back(r);
  _WKSPointVA none{};  // the setter wants records even for none
  hr = mp->SetWKSPointVA(static_cast<LONG>(kept.size()), kept.empty() ? &none : kept.data());
  if (FAILED(hr)) return hr;
  // The flag rests on the caller's word; nothing here checks the records for duplicates.
  if (knownSimple) mp->put_IsKnownSimple(VARIANT_TRUE);
  // This pointer is borrowed: it carries no reference of its own and is valid only while the
  // reference in *result is held.
  if (object) *object = mp;
  *result = held.Detach();
  return S_OK;
}

// The index of the first (or, from the end, the last) vertex that IsEqual's rule finds equal
// to the point, the vertex asking; -1 for none.
LONG FindEqual(const PointOperand& multipoint, const _WKSPointVA& point, LONG pointAwareness, bool fromEnd) {
  const LONG n = static_cast<LONG>(multipoint.points.size());
  for (LONG k = 0; k < n; ++k) {
    // From the end, the index runs down while k runs up: with 4 vertices, k = 0 looks at index 3
    // and k = 3 at index 0.
    const LONG i = fromEnd ? n - 1 - k : k;
    if (g_PointRecordsEqual(multipoint.points[static_cast<size_t>(i)], multipoint.awareness, point, pointAwareness))
      return i;
  }
  return -1;
}

struct Two {
  PointOperand a, b;
};
// If the first operand cannot be read, the second is not tried and its record list stays empty.
HRESULT ReadTwo(IGeometry* a, IGeometry* b, Two& out) {
  HRESULT hr = g_ReadPointOperand(a, out.a);
  return FAILED(hr) ? hr : g_ReadPointOperand(b, out.b);
}

// Valid for a point operand only. g_ReadPointOperand stores one record even for an empty point,
// whereas a multipoint may have none, and front() on an empty vector is undefined.
const _WKSPointVA& One(const PointOperand& point) { return point.points.front(); }

// The multipoint without its last vertex equal to the point.
std::vector<_WKSPointVA> WithoutLastEqual(const PointOperand& multipoint, const PointOperand& point, bool* removed) {
  std::vector<_WKSPointVA> rest = multipoint.points;
  const LONG at = FindEqual(multipoint, One(point), point.awareness, true);
  *removed = at >= 0;
  // Works on a copy and keeps the order of the other vertices: taking A from A, B, A leaves A, B.
  // Without an equal vertex the whole list is returned and removed is false, which
  // SymmetricDifferencePtMpt relies on.
  if (at >= 0) rest.erase(rest.begin() + at);
  return rest;
}

// Sorts a copy, so the operand keeps its vertex order. Each record carries its original index into
// the sort.
std::vector<IndexedPointRecord> Sorted(const PointOperand& operand) {
  std::vector<IndexedPointRecord> sorted(operand.points.size());
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = {operand.points[i], static_cast<LONG>(i)};
  g_SortPointRecords(sorted, operand.awareness);
  return sorted;
}

}  // namespace

// Reads either kind of operand into the same form. The point collection interface is tried first,
// and a geometry without it must be a point, or the result is E_INVALIDARG. Missing awareness is
// no error; the default stays.
HRESULT g_ReadPointOperand(IGeometry* g, PointOperand& out) {
  out = PointOperand{};
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(g))) aware->get_AttributeAwareness(&out.awareness);
  ComPtr<ISpatialReference> sr;
  g->get_SpatialReference(sr.Address());
  out.spatialReference = sr.Get();  // the operand holds it
  ComPtr<IPointCollection5> collection;
  if (SUCCEEDED(collection.QueryFrom(g))) {
    LONG n = 0;
    HRESULT hr = collection->get_PointCount(&n);
    if (FAILED(hr)) return hr;
    out.points.resize(static_cast<size_t>(n < 0 ? 0 : n));
    // An empty collection is not queried, since data() of an empty vector may be null. It leaves
    // zero records and still succeeds.
    if (n > 0) {
      hr = collection->QueryWKSPointVA(0, n, out.points.data());
      if (FAILED(hr)) return hr;
    }
    ComPtr<ITopologicalOperator> topo;
    VARIANT_BOOL simple = VARIANT_FALSE;
    // Only S_OK exactly is taken as an answer; after any other code knownSimple keeps its default.
    if (SUCCEEDED(topo.QueryFrom(g)) && topo->get_IsKnownSimple(&simple) == S_OK) out.knownSimple = simple != 0;
    return S_OK;
  }
  ComPtr<IPoint> point;
  if (FAILED(point.QueryFrom(g))) return E_INVALIDARG;
  const WKSPoint xy = PointCollectionImpl::CoordsOf(point.Get());
  double z = c_NaN, m = c_NaN;
  LONG id = 0;
  // An empty point is not asked for attributes. Its record keeps NaN for Z and M and 0 for the ID,
  // the same attributes that NewEmptyPoint writes.
  if (!std::isnan(xy.X) && !std::isnan(xy.Y)) {
    point->get_Z(&z);
    point->get_M(&m);
    point->get_ID(&id);
  }
  out.points.push_back(_WKSPointVA{xy.X, xy.Y, z, m, id});
  out.knownSimple = true;
  return S_OK;
}

// With keep the result is the points of a that have an equal in b, otherwise those that have none.
// The records come from a, in sorted order. For a = 1, 3, 5 and b = 3, 4, keep gives 3 and its
// opposite gives 1, 5.
std::vector<_WKSPointVA> g_MergePointRecords(const PointOperand& a, const PointOperand& b, double resolution,
                                             bool keep) {
  std::vector<_WKSPointVA> out;
  // An empty b ends only the intersection early. The difference goes on, so that all of a comes
  // back, sorted like any other result.
  if (a.points.empty() || (keep && b.points.empty())) return out;
  const std::vector<IndexedPointRecord> A = Sorted(a), B = Sorted(b);
  const size_t nB = B.size();
  size_t j = 0;
  for (const IndexedPointRecord& p : A) {
    // Starts as "greater", so that once b is used up and the loop does not run, no match is left
    // over from an earlier point.
    int c = 1;
    while (j < nB) {
      c = g_ComparePointRecordsWithin(p.point, a.awareness, B[j].point, b.awareness, resolution);
      // A record of b below the current point is also below the later points of a, which ascend,
      // so it can be passed for good. This lets j move forward only.
      if (c > 0)
        ++j;
      else
        break;
    }
    // B[j] stays current after a match: every point of a equal to it is matched.
    if (keep) {
      // With b used up no later point of a can match, so the intersection stops. The difference
      // must go on, because all the remaining points belong to it.
      if (j == nB) break;
      if (c == 0) out.push_back(p.point);
    } else if (j == nB || c != 0) {
      out.push_back(p.point);
    }
  }
  return out;
}

namespace SetKernels {

HRESULT IntersectPtPt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  if (g_PointRecordsEqual(One(t.a), t.a.awareness, One(t.b), t.b.awareness))
    return NewPointOf(One(t.a), t.a.awareness, result);
  return NewEmptyPoint(t.a.awareness, result);
}

// The result takes its record and awareness from the caller's first operand: the point itself when
// inCallerOrder is set, otherwise the first equal vertex. The two may differ in attributes
// although they count as equal.
HRESULT IntersectPtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(point, multipoint, t);
  if (FAILED(hr)) return hr;
  const LONG at = FindEqual(t.b, One(t.a), t.a.awareness, false);
  if (at < 0) return NewEmptyPoint(inCallerOrder ? t.a.awareness : t.b.awareness, result);
  if (inCallerOrder) return NewPointOf(One(t.a), t.a.awareness, result);
  return NewPointOf(t.b.points[static_cast<size_t>(at)], t.b.awareness, result);
}

HRESULT IntersectMptMpt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  // The resolution comes from the first operand's spatial reference and applies to both operands.
  return NewMultipointOf(g_MergePointRecords(t.a, t.b, g_XYResolutionOf(t.a.spatialReference), true),
                         t.a.awareness, true, result);
}

HRESULT UnionPtPt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  // Equal points give one vertex, that of a. An empty operand adds none, because NewMultipointOf
  // drops empty records.
  std::vector<_WKSPointVA> points{One(t.a)};
  if (!g_PointRecordsEqual(One(t.a), t.a.awareness, One(t.b), t.b.awareness)) points.push_back(One(t.b));
  return NewMultipointOf(points, t.a.awareness, true, result);
}

namespace {
// A new multipoint of the records, simplified.
HRESULT SimplifiedOf(const std::vector<_WKSPointVA>& points, LONG awareness, IGeometry** result) {
  // Borrowed from *result, which holds the only reference, so Simplify must run before that is
  // released.
  Multipoint* mp = nullptr;
  HRESULT hr = NewMultipointOf(points, awareness, false, result, &mp);
  if (FAILED(hr)) return hr;
  hr = mp->Simplify();
  if (FAILED(hr)) {
    (*result)->Release();
    *result = nullptr;
  }
  // On failure the multipoint has already been placed in *result, so it is released and the
  // pointer cleared; the caller gets no object along with an error code.
  return hr;
}
}  // namespace

HRESULT UnionPtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(point, multipoint, t);
  if (FAILED(hr)) return hr;
  std::vector<_WKSPointVA> points = t.b.points;
  // The point is appended without looking for an equal vertex; duplicates are left to Simplify.
  points.push_back(One(t.a));
  return SimplifiedOf(points, inCallerOrder ? t.a.awareness : t.b.awareness, result);
}

HRESULT UnionMptMpt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  std::vector<_WKSPointVA> points = t.a.points;
  // The vertices of a come first and those of b follow unfiltered. All of them take a's awareness
  // when the multipoint is built.
  points.insert(points.end(), t.b.points.begin(), t.b.points.end());
  return SimplifiedOf(points, t.a.awareness, result);
}

HRESULT DifferencePtPt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  if (g_PointRecordsEqual(One(t.a), t.a.awareness, One(t.b), t.b.awareness))
    return NewEmptyPoint(t.a.awareness, result);
  return NewPointOf(One(t.a), t.a.awareness, result);
}

HRESULT DifferencePtMpt(IGeometry* point, IGeometry* multipoint, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(point, multipoint, t);
  if (FAILED(hr)) return hr;
  // One equal vertex is enough to empty the result, so the search direction does not matter here.
  if (FindEqual(t.b, One(t.a), t.a.awareness, false) >= 0) return NewEmptyPoint(t.a.awareness, result);
  return NewPointOf(One(t.a), t.a.awareness, result);
}

HRESULT DifferenceMptPt(IGeometry* multipoint, IGeometry* point, bool, IGeometry** result) {
  Two t;
  // The multipoint is the first operand here, so t.a holds the vertices and t.b the point. The
  // result can inherit t.a.knownSimple, since removing a vertex creates no duplicate.
  HRESULT hr = ReadTwo(multipoint, point, t);
  if (FAILED(hr)) return hr;
  bool removed = false;
  // Only the last equal vertex goes: a multipoint that is not simple keeps its other copies.
  return NewMultipointOf(WithoutLastEqual(t.a, t.b, &removed), t.a.awareness, t.a.knownSimple, result);
}

HRESULT DifferenceMptMpt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  // Unlike DifferenceMptPt, this removes all the copies of a matched point: 3, 3, 5 minus a
  // multipoint of 3 leaves 5, while minus the point 3 it leaves 3, 5. The vertices come out
  // sorted, not in their original order.
  return NewMultipointOf(g_MergePointRecords(t.a, t.b, g_XYResolutionOf(t.a.spatialReference), false),
                         t.a.awareness, true, result);
}

HRESULT SymmetricDifferencePtPt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  std::vector<_WKSPointVA> points;
  // Equal points cancel out and leave an empty multipoint; otherwise both are kept, a first.
  if (!g_PointRecordsEqual(One(t.a), t.a.awareness, One(t.b), t.b.awareness)) points = {One(t.a), One(t.b)};
  return NewMultipointOf(points, t.a.awareness, true, result);
}

HRESULT SymmetricDifferencePtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(point, multipoint, t);
  if (FAILED(hr)) return hr;
  bool removed = false;
  std::vector<_WKSPointVA> points = WithoutLastEqual(t.b, t.a, &removed);
  // A point equal to a vertex disappears together with that vertex; otherwise it joins at the end.
  // Vertices 1, 2 with the point 2 give 1, and with the point 3 they give 1, 2, 3.
  if (!removed) points.push_back(One(t.a));
  return NewMultipointOf(points, inCallerOrder ? t.a.awareness : t.b.awareness, true, result);
}

HRESULT SymmetricDifferenceMptMpt(IGeometry* a, IGeometry* b, bool, IGeometry** result) {
  Two t;
  HRESULT hr = ReadTwo(a, b, t);
  if (FAILED(hr)) return hr;
  // a's remainder, then b's, each ascending; b's points take a's awareness.
  std::vector<_WKSPointVA> points = g_MergePointRecords(t.a, t.b, g_XYResolutionOf(t.a.spatialReference), false);
  // The second pass swaps the operands, so it uses the resolution of b's own spatial reference.
  const std::vector<_WKSPointVA> rest =
      g_MergePointRecords(t.b, t.a, g_XYResolutionOf(t.b.spatialReference), false);
  points.insert(points.end(), rest.begin(), rest.end());
  // Two ascending runs need not form one: 1, 3, 5 and 2, 3 give 1, 5, 2. The result is therefore
  // not marked as known simple.
  return NewMultipointOf(points, t.a.awareness, false, result);
}

}  // namespace SetKernels

}  // namespace KOVA
