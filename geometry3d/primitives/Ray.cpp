/*
 * Implements a ray with an origin and a direction, and its tests against points, polylines,
 * envelopes and triangulated geometries. Intersects, QueryFirstIntersection and Intersect follow
 * one path: open a ToleranceScope, try the target's widened box with BoxMet, then let Scan pick an
 * element loop that gathers its result in a Hits record. What is set in Hits beforehand decides
 * whether a loop stops early, keeps the best point or lists distances. The direction is normalized
 * only when needed, and the loops count on Scan having done so.
 */
#include "geometry3d/primitives/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/Operand3DReader.h"
#include "geometry3d/primitives/Vector3D.h"
#include "kernel/Vector3D.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNotARay = 285 };
constexpr kovaGeometryType c_rayType = kovaGeometryRay;
// A point counts as on the ray within this slope of a cone about it; an exact hit within the
// much narrower one.
constexpr double c_nearSlope = 0.002;
// Both limits grow with the distance t along the ray. At t = 100 a point up to 0.2 off the ray is
// a near hit and one up to 0.0000002 off it an exact hit.
constexpr double c_exactSlope = 2e-9;

using WKS::Add;
using WKS::Mul;
using WKS::Sub;

inline double Length(const WKSPointZ& v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }
inline double Dot(const WKSPointZ& a, const WKSPointZ& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// Marks coordinates not yet known. Comparisons with NaN are false, so tests written as !(a <= b)
// turn such values away, where a > b would let them through.
const WKSPointZ c_nanPoint{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN};

// The thread's tolerances as the tests widen by them: 0 where none is in force.
double XYTolerance() {
  const ThreadGlobals* g = GetGlobals();
  return g->xyToleranceSet && std::isfinite(g->xyTolerance) ? g->xyTolerance : 0;
}
// Z falls back to the XY tolerance when the thread has no usable Z tolerance, so it is 0 only if
// the XY one is 0 too or Z itself is set to 0.
double ZTolerance() {
  const ThreadGlobals* g = GetGlobals();
  return (g->attributeToleranceMask & kovaAttrZ) && std::isfinite(g->zTolerance) ? g->zTolerance : XYTolerance();
}

}  // namespace

// Keeps the list sorted while it grows, which gives Intersect its points in order along the ray.
// Distances 5, 2, 5 leave 2, 5. Only exactly equal values count as duplicates; two that differ in
// the last bit both stay.
void Ray::Hits::AddDistance(double t) {
  if (!distances) return;
  auto at = std::lower_bound(distances->begin(), distances->end(), t);
  if (at != distances->end() && *at == t) return;
  distances->insert(at, t);
}

Ray::Ray(IUnknown* outer) : Unknown(outer), m_origin(c_nanPoint), m_vector(c_nanPoint) {}

// The copy stands alone even if the source is aggregated, and takes its own reference on the
// spatial reference because each destructor releases one.
Ray::Ray(const Ray& other)
    : Unknown(nullptr),
      m_origin(other.m_origin),
      m_vector(other.m_vector),
      m_empty(other.m_empty),
      m_normalized(other.m_normalized) {
  m_spatialReference = other.m_spatialReference;
  if (m_spatialReference) m_spatialReference->AddRef();
}

Ray::~Ray() {
  if (m_spatialReference) m_spatialReference->Release();
}

HRESULT Ray::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  HRESULT hr = vxQueryInterfaces<IWin32Shape, vxPart<IRay2, IGeometry, IRay>, IClone>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Ray::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Ray;
  return S_OK;
}

// Scales the vector to length 1: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A zero or NaN
// vector fails the length test and stays as it is, but is still marked so that it is not tried
// again.
void Ray::Normalize() {
  if (m_normalized) return;
  const double length = Length(m_vector);
  if (length > 0) m_vector = Mul(1 / length, m_vector);
  m_normalized = true;
}

// The new reference is taken before the old one is released. In the other order, putting the
// object already held could destroy it before it is queried.
void Ray::HoldReference(ISpatialReference* sr) {
  ISpatialReference2* held = nullptr;
  if (sr) {
    ComPtr<ISpatialReference2> sr2;
    sr2.QueryFrom(sr);
    held = sr2.Detach();
  }
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = held;
}

// Output objects are emptied before anything is written, so an empty ray leaves an empty result
// and not the caller's old coordinates. Z awareness is asked for here because callers put Z values
// next.
void Ray::Prepare(IGeometry* output) {
  output->putref_SpatialReference(m_spatialReference);
  output->SetEmpty();
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(output))) aware->put_AttributeAwareness(kovaAttrZ);
}

// The segment grows with the origin's distance from zero, so it does not get lost in rounding at
// large coordinates. Origin (3, 4, 0) with vector (1, 0, 0) gives length 5 + 1 = 6 and the end (9,
// 4, 0). Before Normalize the length differs but the direction is the same.
WKSPointZ Ray::FarEnd() const { return Add(m_origin, Mul(Length(m_origin) + 1.0, m_vector)); }

// The last argument lets the segment run on past FarEnd. Points and count may both be null when
// only the yes or no matters, as in BoxMet.
bool Ray::MeetsBox(const WKSEnvelopeZ& box, WKSPointZ* points, int* count) const {
  return Vector3DKernel::Intersects(m_origin, FarEnd(), box, points, count, true);
}

// ---- IGeometry ----

HRESULT Ray::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = c_rayType;
  return S_OK;
}

HRESULT Ray::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = static_cast<kovaGeometryDimension>(2);
  return S_OK;
}

HRESULT Ray::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT Ray::putref_SpatialReference(ISpatialReference* sr) {
  HoldReference(sr);
  return S_OK;
}

HRESULT Ray::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = m_empty ? VARIANT_TRUE : VARIANT_FALSE;
  // The answer is also in the return value: S_OK for empty, S_FALSE for not. Both are success
  // codes, so callers compare with S_OK and must not use SUCCEEDED.
  return m_empty ? S_OK : S_FALSE;
}

HRESULT Ray::SetEmpty() {
  // Origin and vector keep their values; only the flag says that they do not count. Putting either
  // one from a non-empty object clears the flag.
  m_empty = true;
  return S_OK;
}

HRESULT Ray::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  Prepare(envelope);
  if (m_empty) return S_OK;
  const double inf = std::numeric_limits<double>::infinity();
  // Only the sign of a component matters, so the vector need not be normalized. With origin X 5, a
  // positive component gives 5 to infinity, a negative one minus infinity to 5, and zero gives 5
  // to 5.
  auto range = [inf](double o, double v, double* lo, double* hi) {
    *lo = v < 0 ? -inf : o;
    *hi = v > 0 ? inf : o;
  };
  double x0, x1, y0, y1, z0, z1;
  range(m_origin.X, m_vector.X, &x0, &x1);
  range(m_origin.Y, m_vector.Y, &y0, &y1);
  range(m_origin.Z, m_vector.Z, &z0, &z1);
  envelope->PutCoords(x0, y0, x1, y1);
  ComPtr<IEnvelope2> e2;
  if (SUCCEEDED(e2.QueryFrom(envelope))) e2->PutZCoords(z0, z1);
  return S_OK;
}

HRESULT Ray::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  auto* made = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  if (!made) return E_OUTOFMEMORY;
  ComPtr<IEnvelope> e;
  e.Attach(made);
  HRESULT hr = QueryEnvelope(e.Get());
  *envelope = e.Detach();
  return hr;
}

// ---- origin, vector and points along ----

HRESULT Ray::QueryOrigin(IPoint* origin) {
  if (!origin) return E_POINTER;
  Prepare(origin);
  if (m_empty) return S_OK;
  origin->PutCoords(m_origin.X, m_origin.Y);
  origin->put_Z(m_origin.Z);
  return S_OK;
}

HRESULT Ray::get_Origin(IPoint** origin) {
  if (!origin) return E_POINTER;
  *origin = nullptr;
  auto* made = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!made) return E_OUTOFMEMORY;
  ComPtr<IPoint> p;
  p.Attach(made);
  HRESULT hr = QueryOrigin(p.Get());
  *origin = p.Detach();
  return hr;
}

HRESULT Ray::put_Origin(IPoint* origin) {
  if (!origin) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  // An empty point empties the ray and leaves the old origin in place. On a new ray both origin
  // and vector have to be put before use, since the one not yet put is still NaN.
  m_empty = origin->get_IsEmpty(&empty) == S_OK;
  if (!m_empty) {
    WKSPointZ p = c_nanPoint;
    origin->QueryCoords(&p.X, &p.Y);
    origin->get_Z(&p.Z);
    m_origin = p;
  }
  return S_OK;
}

HRESULT Ray::QueryVector(IVector3D* vector) {
  if (!vector) return E_POINTER;
  if (m_empty) return vector->SetEmpty();
  Normalize();
  return vector->SetComponents(m_vector.X, m_vector.Y, m_vector.Z);
}

HRESULT Ray::get_Vector(IVector3D** vector) {
  if (!vector) return E_POINTER;
  *vector = nullptr;
  auto* made = new (std::nothrow) Vector3D(static_cast<IUnknown*>(nullptr));
  if (!made) return E_OUTOFMEMORY;
  // The vector needs no AddRef on its way out: the reference a new object starts with passes to
  // the caller.
  HRESULT hr = QueryVector(made);
  *vector = made;
  return hr;
}

HRESULT Ray::put_Vector(IVector3D* vector) {
  if (!vector) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  m_empty = vector->get_IsEmpty(&empty) == S_OK;
  if (!m_empty) {
    WKSPointZ v = c_nanPoint;
    vector->QueryComponents(&v.X, &v.Y, &v.Z);
    m_vector = v;
    // Without this reset Normalize would return at once and the new vector would be used at its
    // full length.
    m_normalized = false;
  }
  return S_OK;
}

HRESULT Ray::QueryPointAtDistance(double distance, IPoint* point) {
  if (!point) return E_POINTER;
  Prepare(point);
  if (m_empty) return S_OK;
  // Makes distance count in coordinate units: from origin 0 with vector (0, 0, 2), distance 3
  // gives Z 3 and not 6. A negative distance gives a point behind the origin.
  Normalize();
  const WKSPointZ p = Add(m_origin, Mul(distance, m_vector));
  point->PutCoords(p.X, p.Y);
  ComPtr<IZAware> z;
  if (SUCCEEDED(z.QueryFrom(point))) z->put_ZAware(VARIANT_TRUE);
  point->put_Z(p.Z);
  point->putref_SpatialReference(m_spatialReference);
  return S_OK;
}

HRESULT Ray::GetPointAtDistance(double distance, IPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  auto* made = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!made) return E_OUTOFMEMORY;
  ComPtr<IPoint> p;
  p.Attach(made);
  HRESULT hr = QueryPointAtDistance(distance, p.Get());
  *point = p.Detach();
  return hr;
}

// ---- the element tests ----

void Ray::ScanPoints(const WKSPointZ* points, LONG n, Hits& hits) const {
  const double xy = XYTolerance();
  for (LONG i = 0; i < n && !hits.Done(); ++i) {
    const WKSPointZ& p = points[i];
    // The dot product is a distance along the ray only because Scan has already normalized the
    // vector.
    double t = Dot(m_vector, Sub(p, m_origin));
    if (!(t >= -xy)) continue;
    if (t < 0) t = 0;
    const double d = Length(Sub(p, Add(m_origin, Mul(t, m_vector))));
    if (!(d <= c_nearSlope * t) && !(d == 0)) continue;
    hits.found = true;
    if (d <= c_exactSlope * t || d == 0) {
      hits.exactSeen = true;
      // Among exact hits the one nearest the origin wins. The first exact hit also replaces a near
      // hit kept earlier, as best still has its huge starting value.
      if (hits.wantPoint && t < hits.best) hits.best = t, hits.point = p;
      hits.AddDistance(t);
    } else if (hits.wantPoint && !hits.exactSeen && d < hits.nearBest) {
      hits.nearBest = d, hits.point = p;
    }
  }
}

void Ray::ScanChords(const WKSPointZ* points, LONG n, const LONG* starts, LONG parts, Hits& hits) const {
  const WKSPointZ far = FarEnd();
  // Without a part table the points are one path. With starts 0 and 4 and seven points, the paths
  // are 0 to 3 and 4 to 6; the bound i + 1 < end keeps points 3 and 4 from being joined.
  for (LONG part = 0; part < std::max<LONG>(parts, 1) && !hits.Done(); ++part) {
    const LONG first = parts > 0 ? starts[part] : 0;
    const LONG end = parts > 0 && part + 1 < parts ? starts[part + 1] : n;
    for (LONG i = first; i + 1 < end && !hits.Done(); ++i) {
      WKSPointZ s, r;
      // The two flags belong to the two segments in order: the chord stops at its ends, the ray
      // runs on. Here s is the nearest place on the chord, kept as the hit, and r the one on the
      // ray, from which t is measured.
      const double d = Vector3DKernel::Distance(points[i], points[i + 1], m_origin, far, &s, &r, false, true);
      const double t = Length(Sub(r, m_origin));
      if (!(d <= c_nearSlope * t) && !(d == 0)) continue;
      hits.found = true;
      if (d <= c_exactSlope * t || d == 0) {
        hits.exactSeen = true;
        if (hits.wantPoint && t < hits.best) hits.best = t, hits.point = s;
        hits.AddDistance(t);
      } else if (hits.wantPoint && !hits.exactSeen && d < hits.nearBest) {
        hits.nearBest = d, hits.point = s;
      }
    }
  }
}

void Ray::ScanTriangles(const WKSTriangleZ* triangles, LONG n, Hits& hits) const {
  const WKSPointZ far = FarEnd();
  for (LONG i = 0; i < n && !hits.Done(); ++i) {
    WKSEnvelopeZ box;
    triangles[i].QueryWKSEnvelopeZ(&box);
    // The box test spares most of the work for triangles well away from the ray.
    if (!Vector3DKernel::Intersects(m_origin, far, box, nullptr, nullptr, true)) continue;
    WKSPointZ at[2];
    int count = 0;
    if (!Vector3DKernel::Intersects(m_origin, far, triangles[i], at, &count, true)) continue;
    hits.found = true;
    // A ray that meets a triangle only through a sliver's edge brings no point: its nearest
    // approach to the triangle is then the answer.
    if (count == 0) {
      Vector3DKernel::Distance(m_origin, far, triangles[i][0], triangles[i][1], &at[0], nullptr, true, false);
    }
    const double t = Length(Sub(at[0], m_origin));
    hits.AddDistance(t);
    if (hits.wantPoint && t < hits.best) hits.best = t, hits.point = at[0];
  }
}

// Once an envelope is at hand, extent is filled even when the ray misses it, since callers then
// judge the target by its size. The box is widened by the tolerances on both sides, so a flat
// target still has some thickness when a tolerance is in force.
bool Ray::BoxMet(IGeometry* g, WKSEnvelopeZ* extent) {
  ComPtr<IEnvelope> e;
  if (FAILED(g->get_Envelope(e.Address())) || !e) return false;
  WKSEnvelope xy{};
  e->QueryWKSCoords(&xy);
  double z0 = NumericConstants::TheNaN, z1 = NumericConstants::TheNaN;
  ComPtr<IEnvelope2> e2;
  if (SUCCEEDED(e2.QueryFrom(e.Get()))) e2->QueryZCoords(&z0, &z1);
  // A geometry without Z stands at 0.
  if (std::isnan(z0) || std::isnan(z1)) z0 = z1 = 0;
  const double xyTol = XYTolerance(), zTol = ZTolerance();
  *extent = {xy.XMin - xyTol, xy.YMin - xyTol, z0 - zTol, xy.XMax + xyTol, xy.YMax + xyTol, z1 + zTol};
  return MeetsBox(*extent, nullptr, nullptr);
}

HRESULT Ray::Scan(IGeometry* g, Hits& hits) {
  // The loops are const and cannot normalize for themselves, so it has to happen before any of
  // them runs.
  Normalize();
  ComPtr<ITriangulatedShape> triangulated;
  // A geometry that offers triangles is settled here and does not reach the type switch, even if
  // its export fails or is empty; the answer is then S_FALSE.
  if (SUCCEEDED(triangulated.QueryFrom(g))) {
    LONG count = 0, size = 0;
    BYTE* buffer = nullptr;
    short allocated = 0;
    if (SUCCEEDED(triangulated->ExportToTriangulatedShape(&count, &buffer, &size, &allocated)) && count > 0 &&
        buffer && size >= count * static_cast<LONG>(sizeof(WKSTriangleZ)))
      ScanTriangles(reinterpret_cast<const WKSTriangleZ*>(buffer), count, hits);
    // The flag says whether the buffer was allocated for this call and is ours to free. The
    // triangles are read in place, so it is freed only after the scan.
    if (allocated && buffer) CoTaskMemFree(buffer);
    return hits.found ? S_OK : S_FALSE;
  }
  kovaGeometryType type = kovaGeometryNull;
  g->get_GeometryType(&type);
  switch (type) {
    case kovaGeometryPoint: {
      ComPtr<IPoint> p;
      if (FAILED(p.QueryFrom(g))) return S_FALSE;
      WKSPointZ at = c_nanPoint;
      p->QueryCoords(&at.X, &at.Y);
      p->get_Z(&at.Z);
      ScanPoints(&at, 1, hits);
      break;
    }
    case kovaGeometryMultipoint: {
      // Points without Z have none to meet the ray with.
      Operand3DSource source;
      if (FAILED(g_ReadOperand3D(g, source)) || !source.value.zAware) return S_FALSE;
      ScanPoints(source.value.points, source.value.pointCount, hits);
      break;
    }
    case kovaGeometryPolyline: {
      // A polyline without Zs lies in the plane z = 0.
      Operand3DSource source;
      if (FAILED(g_ReadPaths3D(g, source))) return S_FALSE;
      const Operand3D& o = source.value;
      ScanChords(o.points, o.pointCount, o.partStarts, o.partCount, hits);
      break;
    }
    case kovaGeometryEnvelope: {
      WKSEnvelopeZ box;
      if (BoxMet(g, &box)) {
        hits.found = true;
        // BoxMet asked only for a yes or no; this second call collects the points. An envelope
        // adds no distances, so Intersect reads these box points instead.
        MeetsBox(box, hits.box, &hits.boxCount);
        hits.point = hits.boxCount > 0 ? hits.box[0] : m_origin;
      }
      break;
    }
    default:
      return E_UNEXPECTED;
  }
  return hits.found ? S_OK : S_FALSE;
}

HRESULT Ray::Intersects(IGeometry* other, VARIANT_BOOL* intersects) {
  if (!other || !intersects) return E_POINTER;
  *intersects = VARIANT_FALSE;
  if (m_empty) return S_FALSE;
  return vxGuard(this, IID_IRay, [&]() -> HRESULT {
    // It must come before BoxMet and last through Scan, because the tolerance helpers read the
    // thread's current values at each use.
    ToleranceScope scope(other, false, kovaAttrZ, false);
    WKSEnvelopeZ extent;
    if (!BoxMet(other, &extent)) {
      // A geometry flat in some direction still goes on to its elements.
      const double xy = XYTolerance(), z = ZTolerance();
      // A missed box settles the matter only if it is thick in all three directions. With
      // tolerance 0.001 a flat side is 0.002 wide after widening, which is not above 0.003, so the
      // elements are still tested; a side of 0.01 becomes 0.012 and counts as thick.
      if (extent.XMax - extent.XMin > 3 * xy && extent.YMax - extent.YMin > 3 * xy &&
          extent.ZMax - extent.ZMin > 3 * z)
        return S_FALSE;
    }
    Hits hits;
    hits.stopAtFirst = true;
    HRESULT hr = Scan(other, hits);
    if (FAILED(hr)) return hr;
    *intersects = hits.found ? VARIANT_TRUE : VARIANT_FALSE;
    return hits.found ? S_OK : S_FALSE;
  });
}

HRESULT Ray::QueryFirstIntersection(IGeometry* other, IPoint* point) {
  if (!other || !point) return E_POINTER;
  return vxGuard(this, IID_IRay, [&]() -> HRESULT {
    Prepare(point);
    if (m_empty) return S_FALSE;
    ToleranceScope scope(other, false, kovaAttrZ, false);
    WKSEnvelopeZ extent;
    if (!BoxMet(other, &extent)) {
      const double xy = XYTolerance(), z = ZTolerance();
      // The same flatness rule as in Intersects. The two have to change together, or one could
      // report a hit for which the other finds no point.
      if (extent.XMax - extent.XMin > 3 * xy && extent.YMax - extent.YMin > 3 * xy &&
          extent.ZMax - extent.ZMin > 3 * z)
        return S_FALSE;
    }
    Hits hits;
    // Asking for a point keeps the loops from stopping at the first hit, since a later element may
    // lie nearer.
    hits.wantPoint = true;
    HRESULT hr = Scan(other, hits);
    if (FAILED(hr) || !hits.found) return hr;
    point->PutCoords(hits.point.X, hits.point.Y);
    point->put_Z(hits.point.Z);
    return S_OK;
  });
}

HRESULT Ray::Intersect(IGeometry* other, IPointCollection* points) {
  if (!other || !points) return E_POINTER;
  return vxGuard(this, IID_IRay, [&]() -> HRESULT {
    LONG had = 0;
    points->get_PointCount(&had);
    // Old points go before the empty test, so an empty ray or a miss leaves an empty collection.
    if (had > 0) points->RemovePoints(0, had);
    if (m_empty) return S_FALSE;
    ToleranceScope scope(other, false, kovaAttrZ, false);
    WKSEnvelopeZ extent;
    if (!BoxMet(other, &extent)) return S_FALSE;
    std::vector<double> distances;
    Hits hits;
    hits.distances = &distances;
    hits.wantPoint = true;
    HRESULT hr = Scan(other, hits);
    if (FAILED(hr) || !hits.found) return hr;
    kovaGeometryType type = kovaGeometryNull;
    other->get_GeometryType(&type);
    auto add = [&](const WKSPointZ& p) -> HRESULT {
      ComPtr<IPoint> made;
      made.Attach(new (std::nothrow) Point(static_cast<IUnknown*>(nullptr)));
      if (!made) return E_OUTOFMEMORY;
      made->putref_SpatialReference(m_spatialReference);
      ComPtr<IZAware> z;
      if (SUCCEEDED(z.QueryFrom(made.Get()))) z->put_ZAware(VARIANT_TRUE);
      made->PutCoords(p.X, p.Y);
      made->put_Z(p.Z);
      return points->AddPoint(made.Get(), nullptr, nullptr);
    };
    // A point target is returned with its own coordinates and not moved onto the ray.
    if (type == kovaGeometryPoint) return add(hits.point);
    if (type == kovaGeometryEnvelope) {
      for (int i = 0; i < hits.boxCount; ++i) {
        HRESULT added = add(hits.box[i]);
        if (FAILED(added)) return added;
      }
      return S_OK;
    }
    for (double t : distances) {
      // The points are computed anew from the distances, so they lie on the ray itself and not on
      // the element that was hit.
      HRESULT added = add(Add(m_origin, Mul(t, m_vector)));
      if (FAILED(added)) return added;
    }
    return S_OK;
  });
}

HRESULT Ray::GetEnumIntersect(IGeometry* other, IEnumIntersection** intersections) {
  if (!other || !intersections) return E_POINTER;
  *intersections = nullptr;
  return E_NOTIMPL;
}

HRESULT Ray::QueryPlaneIntersection(WKSPointZ* normal, double d, IPoint* point) {
  if (!normal || !point) return E_POINTER;
  if (m_empty) return S_FALSE;
  if (!(Length(*normal) > 1e-10)) return S_FALSE;
  const double denominator = Dot(*normal, m_vector);
  if (!(std::fabs(denominator) > 1e-10)) return S_FALSE;
  // The plane is the set of points p with normal · p = d. Normal (0, 0, 1), d 10, origin (0, 0, 4)
  // and vector (0, 0, 2) give t = (10 - 4) / 2 = 3 and Z = 4 + 3 * 2 = 10. Here t counts in vector
  // lengths, so the point comes out right without Normalize.
  const double t = (d - Dot(*normal, m_origin)) / denominator;
  // A negative t means the plane lies behind the origin. As in the other S_FALSE returns here,
  // point keeps its old contents, so callers have to check the result before they read it.
  if (!(t >= 0)) return S_FALSE;
  const WKSPointZ p = Add(m_origin, Mul(t, m_vector));
  point->PutCoords(p.X, p.Y);
  point->put_Z(p.Z);
  point->putref_SpatialReference(m_spatialReference);
  return S_OK;
}

HRESULT Ray::ExportToWin32Shape(ITransformation*, IEnvelope*, LONG* size, BYTE** buffer, short, short*) {
  if (!size || !buffer) return E_POINTER;
  if (!m_empty) return E_NOTIMPL;
  *size = 0;
  return S_OK;
}

// ---- IClone ----

HRESULT Ray::Clone(IClone** result) {
  if (!result) return E_POINTER;
  auto* copy = new (std::nothrow) Ray(*this);
  *result = copy;
  return copy ? S_OK : E_OUTOFMEMORY;
}

HRESULT Ray::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IGeometry> g;
  ComPtr<IRay> other;
  kovaGeometryType type = kovaGeometryNull;
  // The type is checked before anything is changed, so a refused source leaves this ray as it was.
  if (FAILED(g.QueryFrom(source)) || FAILED(g->get_GeometryType(&type)) || type != c_rayType ||
      FAILED(other.QueryFrom(source)))
    return Error(VX_E_WRONG_TYPE, c_msgNotARay, 0, IID_IGeometry);
  ComPtr<ISpatialReference> sr;
  g->get_SpatialReference(sr.Address());
  HoldReference(sr.Get());
  VARIANT_BOOL empty = VARIANT_TRUE;
  m_empty = g->get_IsEmpty(&empty) == S_OK;
  Point origin(nullptr);
  other->QueryOrigin(&origin);
  WKSPointZ o = c_nanPoint;
  origin.QueryCoords(&o.X, &o.Y);
  origin.get_Z(&o.Z);
  Vector3D v(nullptr);
  other->QueryVector(&v);
  m_origin = o;
  m_vector = v.Components();
  // QueryVector hands out a vector already normalized, so the flag can be set without doing the
  // work again.
  m_normalized = true;
  return S_OK;
}

HRESULT Ray::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  ComPtr<IRay> ray;
  if (FAILED(g.QueryFrom(other)) || FAILED(ray.QueryFrom(other))) return S_FALSE;
  VARIANT_BOOL flag = VARIANT_FALSE;
  const bool otherEmpty = g->get_IsEmpty(&flag) == S_OK;
  if (otherEmpty != m_empty) return S_FALSE;
  if (otherEmpty) {
    *equal = VARIANT_TRUE;
    return S_OK;
  }
  Point origin(nullptr);
  ray->QueryOrigin(&origin);
  WKSPointZ o = c_nanPoint;
  origin.QueryCoords(&o.X, &o.Y);
  origin.get_Z(&o.Z);
  Vector3D v(nullptr);
  ray->QueryVector(&v);
  // The other ray's vector arrives normalized, so this one must be too: (0, 0, 2) and (0, 0, 1)
  // then compare equal. The comparison is exact, without tolerance, and leaves out the spatial
  // reference.
  Normalize();
  const WKSPointZ w = v.Components();
  if (o.X != m_origin.X || o.Y != m_origin.Y || o.Z != m_origin.Z || w.X != m_vector.X || w.Y != m_vector.Y ||
      w.Z != m_vector.Z)
    return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT Ray::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  // Both sides must be IClone pointers, because under multiple inheritance the bases of one object
  // have different addresses.
  const bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

}  // namespace KOVA
