/*
 * Keeps an ordered array of counted point references for an owning geometry, together with one
 * awareness mask, one spatial reference and two lazily filled caches: the XY envelope and the Z
 * and M figures. Insertions and replacements gather their points in a PointBatch and end in Place,
 * which allocates first and then rearranges the array. Whole-collection changes are built in a
 * second, staged collection and exchanged for the current state once they have succeeded. Edits
 * clear bits in m_flags, and readers of extents call UpdateEnvelope or UpdateAttributes before
 * they touch the cached members. Transformations copy coordinates out, convert them in one call
 * and write them back.
 */
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/core/MatrixTransformation3D.h"
#include "vexa/geometry3d.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointTransform.h"
#include "geometry/core/ToleranceScope.h"

namespace KOVA {

namespace {

// NaN marks a missing coordinate, Z or M in this code. It equals nothing, itself included, so
// tests for it have to use std::isnan.
const double c_NaN = NumericConstants::TheNaN;
// The bits of m_flags. A set bit means that the cached members may be read without walking the
// points again.
constexpr unsigned char c_EnvelopeValid = 1;
// Covers m_minZ, m_maxZ, m_minM, m_maxM, m_simple and m_definedOrUnaware, which UpdateAttributes
// fills together.
constexpr unsigned char c_AttributesValid = 2;
constexpr unsigned short c_msgDropMask = 344;

using Growth = BaseArray<IPoint*>;

// The collection is no COM object: what its own allocations throw becomes a result (through the
// library's one guard), which the owning geometry records under its own interface.
template <class F>
HRESULT Allocating(F&& allocate) noexcept {
  // The handler ignores the code and text it is given and answers E_OUTOFMEMORY, so only work
  // whose failure means a lack of memory belongs in the callback.
  return vxGuardWith([](HRESULT, const wchar_t*) noexcept { return E_OUTOFMEMORY; },
                     [&]() -> HRESULT {
                       allocate();
                       return S_OK;
                     });
}

// Callers return this result directly, before they have changed anything, so a refused mask leaves
// the points and the collection as they were.
HRESULT AwarenessError(unsigned short message) {
  return s_Error(L"kovaGeometry.GeometryEnvironment", L"vexa.hlp", E_INVALIDARG, message, 0, IID_IAttributeAwareness);
}

// A point that does not offer IAttributeAwareness is passed over, and the outcome of the put is
// not reported.
void SetAwareness(IPoint* p, LONG mask) {
  ComPtr<IAttributeAwareness> aa;
  if (SUCCEEDED(aa.QueryFrom(p))) aa->put_AttributeAwareness(mask);
}

// Reads index..index+count from a collection whose count is n; -1 means to the end.
bool ResolveRange(LONG index, LONG& count, LONG n) {
  // The caller's count is rewritten, so its loop can use it directly. With n = 5 and index 2, -1
  // becomes 3; with index 7 it becomes -2, which the next line refuses.
  if (count == -1) count = n - index;
  // The sum is made in 64 bits, as index + count could overflow a LONG. Index n with count 0 is
  // accepted as an empty range.
  return index >= 0 && count >= 0 && static_cast<LONGLONG>(index) + count <= n;
}

// Copy construction and assignment cannot answer a result: they throw it.
void ThrowIfFailed(HRESULT hr) {
  // Lack of memory keeps its own exception type, so that a catcher can tell it from a point that
  // could not be cloned.
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(hr)) throw std::runtime_error("a point of the collection could not be copied");
}

}  // namespace

// ---- Point batches -----------------------------------------------------------------------

HRESULT PointBatch::Reserve(LONG n) {
  // A negative count reserves nothing; cast directly to size_t it would become an enormous
  // request.
  return Allocating([&] { m_points.reserve(static_cast<size_t>(n > 0 ? n : 0)); });
}

// Takes over the caller's reference whatever the outcome: on success the batch holds it, on
// failure it is released here. Callers must not release the point themselves afterwards.
HRESULT PointBatch::Add(IPoint* point) {
  // Null is how NewPoint reports that it could not make a point, so the two calls can be nested
  // and the result checked once.
  if (!point) return E_OUTOFMEMORY;
  HRESULT hr = Allocating([&] { m_points.push_back(point); });
  if (FAILED(hr)) point->Release();
  return hr;
}

// Gives up references the batch still owns. Once Place has taken the pointers over, Forget is
// called instead, since releasing them here would take references that now belong to the
// collection.
void PointBatch::Clear() {
  for (IPoint* p : m_points) p->Release();
  m_points.clear();
}

namespace {
// Countdown to a forced failure of NewPoint, negative when switched off. Being per thread, it does
// not disturb points made on other threads.
thread_local LONG t_failNewPointAt = -1;
}

// n counts from zero: with 2, two calls of NewPoint go through and the third returns null. That
// call also takes the counter to -1, so the failure happens once.
void PointCollectionImpl::FailNewPointAt(LONG n) { t_failNewPointAt = n; }

// The returned reference belongs to the caller, which usually hands it straight to
// PointBatch::Add. Null means that no point could be made.
IPoint* PointCollectionImpl::NewPoint(const WKSPoint& xy, ISpatialReference* sr, LONG awareness) {
  // The first test short-circuits, so a switched-off counter is not decremented any further.
  if (t_failNewPointAt >= 0 && t_failNewPointAt-- == 0) return nullptr;
  Point* p = new (std::nothrow) Point(xy, sr);
  if (!p) return nullptr;
  if (awareness) p->put_AttributeAwareness(awareness);
  return static_cast<IPoint*>(p);
}

// A null pointer means that the value is not supplied and the point keeps what it has. The point's
// awareness is not touched here.
void PointCollectionImpl::PutAttributes(IPoint* point, const double* z, const double* m, const LONG* id) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  // Empty points receive no attributes, and a point whose emptiness cannot be asked is treated as
  // empty.
  if (FAILED(point->get_IsEmpty(&empty)) || empty) return;
  if (z) point->put_Z(*z);
  if (m) point->put_M(*m);
  if (id) point->put_ID(*id);
}

// Answers a NaN pair for an empty point, so callers detect emptiness with std::isnan instead of
// asking the point a second time.
WKSPoint PointCollectionImpl::CoordsOf(IPoint* point) {
  WKSPoint xy{c_NaN, c_NaN};
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (SUCCEEDED(point->get_IsEmpty(&empty)) && !empty) point->QueryCoords(&xy.X, &xy.Y);
  return xy;
}

// ---- Construction ------------------------------------------------------------------------

PointCollectionImpl::PointCollectionImpl()
    : m_points(0), m_envelope(WKS::EmptyEnvelope()), m_minZ(c_NaN), m_minM(c_NaN), m_maxZ(c_NaN), m_maxM(c_NaN) {}

PointCollectionImpl::PointCollectionImpl(LONG n, const WKSPoint* points, double* zs, double* ms, LONG* ids,
                                         LONG awareness, ISpatialReference* sr)
    : PointCollectionImpl() {
  // The delegated constructor has already completed, so if anything below throws, the destructor
  // still runs and releases this reference. Reference and awareness are set first because the
  // points are made with them.
  SetSpatialReferenceOnly(sr);
  m_awareness = awareness;
  // Without points the collection still keeps the awareness and the reference it was given.
  if (n <= 0 || !points) return;
  // The batch owns the points until the collection takes them all.
  PointBatch made;
  // A constructor has no result to return, so failures of the batch are thrown.
  if (FAILED(made.Reserve(n))) throw std::bad_alloc();
  for (LONG i = 0; i < n; ++i) {
    if (FAILED(made.Add(NewPoint(points[i], m_spatialReference, awareness)))) throw std::bad_alloc();
    // An M below -1e38 stands for no value and is stored as NaN: -2e38 becomes NaN, while -5
    // stays. Zs are passed on as given.
    const double m = ms && ms[i] < -1e38 ? c_NaN : ms ? ms[i] : c_NaN;
    PutAttributes(made[i], zs ? &zs[i] : nullptr, ms ? &m : nullptr, ids ? &ids[i] : nullptr);
  }
  if (FAILED(Adopt(made))) throw std::bad_alloc();
}

// Delegating first gives CopyFrom a complete, empty object to swap with, and lets the destructor
// clean up if the copy throws.
PointCollectionImpl::PointCollectionImpl(const PointCollectionImpl& other) : PointCollectionImpl() {
  ThrowIfFailed(CopyFrom(other));
}

// CopyFrom changes this object only in its final swap, so a throw leaves the target as it was.
PointCollectionImpl& PointCollectionImpl::operator=(const PointCollectionImpl& other) {
  ThrowIfFailed(CopyFrom(other));
  return *this;
}

// Makes a deep copy: each point is cloned, so later edits of one collection's points do not show
// in the other. Copying onto itself returns early with nothing cloned.
HRESULT PointCollectionImpl::CopyFrom(const PointCollectionImpl& other) {
  if (this == &other) return S_OK;
  PointBatch copies;
  HRESULT hr = copies.Reserve(other.Count());
  for (LONG i = 0; i < other.Count() && SUCCEEDED(hr); ++i) {
    ComPtr<IClone> source, copy;
    ComPtr<IPoint> p;
    hr = source.QueryFrom(other.PointAt(i));
    if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
    // A Clone that reports success but hands back nothing is turned into a failure here, before
    // the pointer is used.
    if (SUCCEEDED(hr)) hr = copy ? p.QueryFrom(copy.Get()) : E_POINTER;
    // Detach passes the reference on to the batch without a further AddRef.
    if (SUCCEEDED(hr)) hr = copies.Add(p.Detach());
  }
  if (FAILED(hr)) return hr;
  PointCollectionImpl staged;
  staged.SetSpatialReferenceOnly(other.m_spatialReference);
  staged.m_awareness = other.m_awareness;
  if (FAILED(hr = staged.Adopt(copies))) return hr;
  // The copies describe the same points: the other's caches hold for them.
  staged.m_flags = other.m_flags;
  // The cached values have to be copied after Adopt, because Place ends by clearing m_flags. If
  // the other's caches were out of date, its flags say so here too.
  staged.m_definedOrUnaware = other.m_definedOrUnaware;
  staged.m_simple = other.m_simple;
  staged.m_envelope = other.m_envelope;
  staged.m_minZ = other.m_minZ;
  staged.m_minM = other.m_minM;
  staged.m_maxZ = other.m_maxZ;
  staged.m_maxM = other.m_maxM;
  // The stage now holds the previous points and reference, and its destructor releases them.
  Swap(staged);
  return S_OK;
}

PointCollectionImpl::~PointCollectionImpl() {
  ReleaseAll();
  if (m_spatialReference) m_spatialReference->Release();
}

// Leaves m_flags alone, so a caller that keeps using the collection has to invalidate the caches
// itself, as SetEmpty does.
void PointCollectionImpl::ReleaseAll() {
  for (LONG i = 0; i < m_points.count; ++i) m_points.data[i]->Release();
  m_points.RemoveAll();
}

// Changes the collection's own reference and not those of its points; putref_SpatialReference does
// both. An object without ISpatialReference2 is stored as null.
void PointCollectionImpl::SetSpatialReferenceOnly(ISpatialReference* sr) {
  ISpatialReference2* held = nullptr;
  if (sr && FAILED(sr->QueryInterface(IID_ISpatialReference2, reinterpret_cast<void**>(&held)))) held = nullptr;
  // The new reference was acquired above, before the old one is released, so passing the object
  // already held cannot destroy it in between.
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = held;
}

// Exchanges raw pointers, so no reference counts change. The cache flags travel with the points
// they describe.
void PointCollectionImpl::Swap(PointCollectionImpl& o) {
  std::swap(m_spatialReference, o.m_spatialReference);
  std::swap(m_points, o.m_points);
  std::swap(m_envelope, o.m_envelope);
  std::swap(m_minZ, o.m_minZ);
  std::swap(m_minM, o.m_minM);
  std::swap(m_maxZ, o.m_maxZ);
  std::swap(m_maxM, o.m_maxM);
  std::swap(m_flags, o.m_flags);
  std::swap(m_awareness, o.m_awareness);
  std::swap(m_definedOrUnaware, o.m_definedOrUnaware);
  std::swap(m_simple, o.m_simple);
}

// Takes only the points. The stage must have been given this collection's awareness and spatial
// reference beforehand, since those members are not exchanged. The old points leave with the
// stage.
void PointCollectionImpl::TakePoints(PointCollectionImpl& staged) {
  std::swap(m_points, staged.m_points);
  GeometriesChanged();
}

// Appends the batch as it stands: the points must already carry the right awareness and reference,
// as giveState is false.
HRESULT PointCollectionImpl::Adopt(PointBatch& batch) {
  HRESULT hr = Place(Count(), 0, batch.Data(), batch.Count(), false);
  // Place copied the pointers without AddRef, so the batch has to drop them unreleased. After a
  // failure it still owns them.
  if (SUCCEEDED(hr)) batch.Forget();
  return hr;
}

// Fills an empty collection with copies of the other's points.
HRESULT PointCollectionImpl::FillFrom(IPointCollection* other) {
  ComPtr<IAttributeAwareness> aa;
  if (SUCCEEDED(aa.QueryFrom(other))) {
    LONG mask = 0;
    aa->get_AttributeAwareness(&mask);
    m_awareness = mask;
  }
  // The reference is read through IGeometry, which the other may not offer; the collection then
  // has none, and the point count alone decides whether it is empty.
  ComPtr<IGeometry> g;
  ComPtr<ISpatialReference> sr;
  if (SUCCEEDED(g.QueryFrom(other))) g->get_SpatialReference(sr.Address());
  SetSpatialReferenceOnly(sr.Get());
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (g) g->get_IsEmpty(&empty);
  LONG n = 0;
  other->get_PointCount(&n);
  if ((g && empty) || n <= 0) return S_OK;
  PointBatch copies;
  HRESULT hr = copies.Reserve(n);
  // QueryPoints fills existing points and does not create them, so the batch is first stocked with
  // blank ones.
  for (LONG i = 0; i < n && SUCCEEDED(hr); ++i) hr = copies.Add(NewPoint(WKSPoint{c_NaN, c_NaN}, nullptr, 0));
  if (SUCCEEDED(hr)) hr = other->QueryPoints(0, n, const_cast<IPoint**>(copies.Data()));
  if (SUCCEEDED(hr)) hr = Adopt(copies);
  return hr;
}

HRESULT PointCollectionImpl::CopyFrom(IPointCollection* other) {
  if (!other) return E_POINTER;
  // Copy into a stage first: the other may be this collection's own owner.
  PointCollectionImpl staged;
  HRESULT hr = staged.FillFrom(other);
  if (FAILED(hr)) return hr;
  // The stage was filled completely before this swap, so a failure above leaves the current points
  // in place.
  Swap(staged);
  return S_OK;
}

// ---- Reading -----------------------------------------------------------------------------

HRESULT PointCollectionImpl::get_SpatialReference(ISpatialReference** sr) const {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  // The caller owns a reference of its own. A collection without a spatial reference answers null
  // and still S_OK.
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT PointCollectionImpl::get_IsEmpty(VARIANT_BOOL* empty) const {
  if (!empty) return E_POINTER;
  *empty = Count() == 0 ? VARIANT_TRUE : VARIANT_FALSE;
  // S_FALSE also passes SUCCEEDED, so a caller has to compare with S_OK or read the flag.
  // AddGeometry relies on this convention.
  return Count() == 0 ? S_OK : S_FALSE;
}

HRESULT PointCollectionImpl::get_GeometryCount(LONG* count) const {
  if (!count) return E_POINTER;
  *count = Count();
  return S_OK;
}

HRESULT PointCollectionImpl::get_Point(LONG index, IPoint** point) const {
  if (!point) return E_POINTER;
  // The stored point itself is handed out, not a copy. Changes made through it do not clear
  // m_flags, so whoever makes them must call GeometriesChanged or InvalThis.
  if (index < 0 || index >= Count()) return VX_E_INDEX_OUT_OF_RANGE;
  *point = PointAt(index);
  (*point)->AddRef();
  return S_OK;
}

HRESULT PointCollectionImpl::get_Geometry(LONG index, IGeometry** geometry) const {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (index < 0 || index >= Count()) return VX_E_INDEX_OUT_OF_RANGE;
  return PointAt(index)->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(geometry));
}

HRESULT PointCollectionImpl::QueryPoint(LONG index, IPoint* point) const {
  if (!point) return E_POINTER;
  if (index < 0 || index >= Count()) return VX_E_INDEX_OUT_OF_RANGE;
  ComPtr<IClone> target, source;
  if (FAILED(target.QueryFrom(point)) || FAILED(source.QueryFrom(PointAt(index)))) return E_NOINTERFACE;
  // Copies the stored values into the caller's own point, so the collection shares nothing with it
  // afterwards.
  return target->Assign(source.Get());
}

// Copies into points the caller has already made, where GetPoints hands out the stored ones. A
// null entry or a failed copy stops the loop, and the entries before it stay filled.
HRESULT PointCollectionImpl::QueryPoints(LONG index, LONG count, IPoint** points) const {
  if (!points) return E_POINTER;
  if (!ResolveRange(index, count, Count())) return VX_E_INDEX_OUT_OF_RANGE;
  for (LONG i = 0; i < count; ++i) {
    if (!points[i]) return E_POINTER;
    HRESULT hr = QueryPoint(index + i, points[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT PointCollectionImpl::GetPoints(LONG index, LONG count, IPoint** points) const {
  if (!points) return E_POINTER;
  if (!ResolveRange(index, count, Count())) return VX_E_INDEX_OUT_OF_RANGE;
  for (LONG i = 0; i < count; ++i) {
    points[i] = PointAt(index + i);
    // Each entry carries its own reference, which the caller has to release.
    points[i]->AddRef();
  }
  return S_OK;
}

HRESULT PointCollectionImpl::QueryGeometries(LONG index, LONG count, IGeometry** geometries) const {
  if (!geometries) return E_POINTER;
  // Start and count are reported with different codes, which is why ResolveRange is not used. An
  // index equal to the count is refused here even for an empty range.
  if (index < 0 || index >= Count()) return VX_E_INDEX_OUT_OF_RANGE;
  if (count == -1) count = Count() - index;
  if (count < 0 || static_cast<LONGLONG>(index) + count > Count()) return VX_E_BAD_VALUE;
  for (LONG i = 0; i < count; ++i)
    PointAt(index + i)->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometries[i]));
  return S_OK;
}

HRESULT PointCollectionImpl::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) const {
  if (!points) return E_POINTER;
  // A count of -1 is not a shorthand for the rest here; negative counts are refused.
  if (index < 0 || count < 0 || static_cast<LONGLONG>(index) + count > Count()) return VX_E_INDEX_OUT_OF_RANGE;
  for (LONG i = 0; i < count; ++i) points[i] = CoordsOf(PointAt(index + i));
  return S_OK;
}

HRESULT PointCollectionImpl::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) const {
  if (!points) return E_POINTER;
  if (index < 0 || count < 0 || static_cast<LONGLONG>(index) + count > Count()) return VX_E_INDEX_OUT_OF_RANGE;
  for (LONG i = 0; i < count; ++i) {
    const WKSPoint xy = CoordsOf(PointAt(index + i));
    points[i].X = xy.X;
    points[i].Y = xy.Y;
    PointAt(index + i)->get_Z(&points[i].Z);
  }
  return S_OK;
}

HRESULT PointCollectionImpl::QueryWKSPointVA(LONG index, LONG count, _WKSPointVA* points) const {
  if (!points) return E_POINTER;
  if (index < 0 || count < 0 || static_cast<LONGLONG>(index) + count > Count()) return VX_E_INDEX_OUT_OF_RANGE;
  for (LONG i = 0; i < count; ++i) {
    IPoint* p = PointAt(index + i);
    // Through locals: the record is packed, its doubles need not be aligned.
    const WKSPoint xy = CoordsOf(p);
    // The locals start from what the record already holds, so a getter that fails leaves the
    // caller's value in that field.
    double x = xy.X, y = xy.Y, z = points[i].m_z, m = points[i].m_m;
    LONG id = points[i].m_id;
    p->get_Z(&z);
    p->get_M(&m);
    p->get_ID(&id);
    points[i].m_x = x;
    points[i].m_y = y;
    points[i].m_z = z;
    points[i].m_m = m;
    points[i].m_id = id;
  }
  return S_OK;
}

// The plain mean of the vertices, each counting once: (0,0), (4,0) and (2,6) give (2,2).
HRESULT PointCollectionImpl::get_Centroid(IPoint** centroid) const {
  if (!centroid) return E_POINTER;
  *centroid = nullptr;
  // With no points to average, the answer is a point made from NaN coordinates and not an error.
  WKSPoint c{c_NaN, c_NaN};
  if (Count() > 0) {
    double sx = 0, sy = 0;
    for (LONG i = 0; i < Count(); ++i) {
      const WKSPoint xy = CoordsOf(PointAt(i));
      sx += xy.X;
      sy += xy.Y;
    }
    c = {sx / Count(), sy / Count()};
  }
  Point* p = new (std::nothrow) Point(c, m_spatialReference);
  if (!p) return E_OUTOFMEMORY;
  *centroid = static_cast<IPoint*>(p);
  return S_OK;
}

// The envelope is first brought to the collection's reference and awareness, so nothing left from
// its earlier use survives in the answer.
HRESULT PointCollectionImpl::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  envelope->putref_SpatialReference(m_spatialReference);
  ComPtr<IAttributeAwareness> aa;
  if (SUCCEEDED(aa.QueryFrom(envelope))) {
    aa->ClearAttributesAndAwareness();
    if (m_awareness) aa->put_AttributeAwareness(m_awareness);
  }
  if (Count() == 0) {
    envelope->SetEmpty();
    return S_OK;
  }
  // Both caches must be current before the members below are read.
  UpdateEnvelope();
  UpdateAttributes();
  envelope->PutWKSCoords(&m_envelope);
  // A Z range is written only for a Z-aware collection; otherwise the cleared attributes stand.
  if (m_awareness & kovaAttrZ) {
    envelope->put_ZMin(m_minZ);
    envelope->put_ZMax(m_maxZ);
  }
  if (m_awareness & kovaAttrM) {
    envelope->put_MMin(m_minM);
    envelope->put_MMax(m_maxM);
  }
  return S_OK;
}

// Prepares a caller's geometry to receive a result: old attributes go, the collection's awareness
// is set, the shape is emptied and the reference follows.
HRESULT PointCollectionImpl::CleanGeometry(IGeometry* geometry) const {
  if (!geometry) return E_POINTER;
  ComPtr<IAttributeAwareness> aa;
  if (SUCCEEDED(aa.QueryFrom(geometry))) {
    aa->ClearAttributesAndAwareness();
    aa->put_AttributeAwareness(m_awareness);
  }
  geometry->SetEmpty();
  return geometry->putref_SpatialReference(m_spatialReference);
}

// Compares references first, then counts, then points pairwise by index, so the same points in
// another order are unequal. An unequal answer is S_FALSE with the flag false, not a failure code.
HRESULT PointCollectionImpl::IsEqual(IClone* other, VARIANT_BOOL* equal) const {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  ComPtr<ISpatialReference> sr;
  if (SUCCEEDED(g.QueryFrom(other))) g->get_SpatialReference(sr.Address());
  if (!g_SpatialReferencesAreEqual(m_spatialReference, sr.Get(), false, false)) return S_FALSE;
  ComPtr<IPointCollection> pc;
  // Starts at a value that no count has.
  LONG n = -1;
  if (FAILED(pc.QueryFrom(other)) || FAILED(pc->get_PointCount(&n)) || n != Count()) return S_FALSE;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> theirs;
    ComPtr<IClone> mine, theirsClone;
    if (FAILED(pc->get_Point(i, theirs.Address())) || FAILED(mine.QueryFrom(PointAt(i))) ||
        FAILED(theirsClone.QueryFrom(theirs.Get())))
      return S_FALSE;
    VARIANT_BOOL same = VARIANT_FALSE;
    // The verdict is read from the flag. A comparison that fails without setting it counts as
    // unequal.
    mine->IsEqual(theirsClone.Get(), &same);
    if (!same) return S_FALSE;
  }
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT PointCollectionImpl::get_VertexAttributeAware(LONG attribute, VARIANT_BOOL* aware) const {
  if (!aware) return E_POINTER;
  // If attribute has several bits, one that the collection holds is enough.
  bool has = (m_awareness & attribute) != 0;
  *aware = has ? VARIANT_TRUE : VARIANT_FALSE;
  return has ? S_OK : S_FALSE;
}

HRESULT PointCollectionImpl::get_AttributeAwareness(LONG* mask) const {
  if (!mask) return E_POINTER;
  *mask = m_awareness;
  return m_awareness ? S_OK : S_FALSE;
}

HRESULT PointCollectionImpl::get_AttributeDefined(LONG* mask) const {
  if (!mask) return E_POINTER;
  // A union over the points: one point with a value sets the bit. get_AttributeSimple answers the
  // stricter question, whether all points have it.
  LONG defined = 0;
  for (LONG i = 0; i < Count(); ++i) {
    ComPtr<IAttributeAwareness> aa;
    LONG d = 0;
    if (SUCCEEDED(aa.QueryFrom(PointAt(i))) && SUCCEEDED(aa->get_AttributeDefined(&d))) defined |= d;
  }
  *mask = defined;
  return defined ? S_OK : S_FALSE;
}

HRESULT PointCollectionImpl::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  UpdateAttributes();
  *mask = m_awareness & m_simple;
  return *mask ? S_OK : S_FALSE;
}

HRESULT PointCollectionImpl::get_VertexAttributeSimple(LONG attribute, VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  UpdateAttributes();
  bool has = (m_simple & attribute) != 0;
  *simple = has ? VARIANT_TRUE : VARIANT_FALSE;
  return has ? S_OK : S_FALSE;
}

namespace {
// The cached Z or M extreme that attribute names; NaN for the others, which are not cached.
double ZOrM(LONG attribute, double z, double m) {
  // Z and M can each be named by their attribute bit or by the shape-type flag.
  if (attribute == kovaAttrZ || attribute == static_cast<LONG>(kovaShapeHasZs)) return z;
  if (attribute == kovaAttrM || attribute == kovaShapeHasMs) return m;
  return c_NaN;
}
}  // namespace

HRESULT PointCollectionImpl::get_VertexAttributeMin(LONG attribute, double* value) {
  if (!value) return E_POINTER;
  UpdateAttributes();
  *value = ZOrM(attribute, m_minZ, m_minM);
  return S_OK;
}

HRESULT PointCollectionImpl::get_VertexAttributeMax(LONG attribute, double* value) {
  if (!value) return E_POINTER;
  UpdateAttributes();
  *value = ZOrM(attribute, m_maxZ, m_maxM);
  return S_OK;
}

// ---- Caches ------------------------------------------------------------------------------

void PointCollectionImpl::InvalThis(geometryInvalWhatEnum what) {
  // An envelope-only change keeps the Z and M figures, so Move does not cause them to be gathered
  // again. Any other value clears both bits.
  if (what == geometryInvalEnvelope)
    m_flags &= static_cast<uint8_t>(~c_EnvelopeValid);
  else
    m_flags &= static_cast<uint8_t>(~(c_EnvelopeValid | c_AttributesValid));
}

// Returns a result so that an edit can end with this call.
HRESULT PointCollectionImpl::GeometriesChanged() {
  m_flags = 0;
  return S_OK;
}

void PointCollectionImpl::UpdateEnvelope() {
  if (m_flags & c_EnvelopeValid) return;
  WKSEnvelope e = WKS::EmptyEnvelope();
  for (LONG i = 0; i < Count(); ++i) {
    const auto [x, y] = CoordsOf(PointAt(i));
    // Empty points take no part. For (3,1), an empty point and (1,5), the box goes from 3,1,3,1 to
    // 1,1,3,5.
    if (std::isnan(x) || std::isnan(y)) continue;
    // The first real point replaces the empty envelope outright, so its placeholder bounds do not
    // enter the minimum and maximum.
    if (WKS::IsEmpty(e)) {
      e = {x, y, x, y};
      continue;
    }
    e.XMin = std::fmin(e.XMin, x);
    e.YMin = std::fmin(e.YMin, y);
    e.XMax = std::fmax(e.XMax, x);
    e.YMax = std::fmax(e.YMax, y);
  }
  m_envelope = e;
  m_flags |= c_EnvelopeValid;
}

void PointCollectionImpl::UpdateAttributes() {
  if (m_flags & c_AttributesValid) return;
  // Starts with the aware bits and loses one as soon as a point lacks that value. With awareness
  // 192 and points defining 128 and 192, 128 remains. With no points, the awareness itself
  // remains.
  LONG simple = m_awareness;
  // Starts with the supported bits the collection is not aware of, then gains what the points
  // define. A supported bit is therefore clear only when the collection is aware of it and no
  // point has a value.
  LONG defined = c_SupportedPointPolyAttributes & ~m_awareness;
  PointAttributes lo = PointAttributes::Empty(), hi = PointAttributes::Empty();
  for (LONG i = 0; i < Count(); ++i) {
    PointAttributes rec = PointAttributes::Empty();
    ComPtr<IPointAttributes> pa;
    // A point without this interface takes part with the empty record prepared above.
    if (SUCCEEDED(pa.QueryFrom(PointAt(i)))) {
      _kovaPointAttributes r{c_NaN, c_NaN, 0, 0};
      pa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
      rec.z = r.z;
      rec.m = r.m;
      rec.id = r.id;
      rec.awareness = r.awareness;
    }
    rec.SetMinMax(lo, hi);
    LONG d = rec.DefinedMask();
    simple &= d;
    defined |= d;
  }
  m_simple = simple;
  m_definedOrUnaware = defined;
  m_minZ = lo.z;
  m_maxZ = hi.z;
  // The M extremes are published only for an M-aware collection, whatever the points themselves
  // hold.
  if (m_awareness & kovaAttrM) {
    m_minM = lo.m;
    m_maxM = hi.m;
  } else {
    m_minM = m_maxM = c_NaN;
  }
  m_flags |= c_AttributesValid;
}

// ---- Editing -----------------------------------------------------------------------------

HRESULT PointCollectionImpl::BasicReplacePoints(REFIID iid, LONG index, LONG k, LONG r, IUnknown** items) {
  // Removes r points at index and puts k items in their place. An index of -1 means the end and an
  // r of -1 means all points from index on: with 5 points and index 2, r becomes 3.
  if (k > 0 && !items) return E_POINTER;
  const LONG c = Count();
  if (index == -1) index = c;
  // For an index outside the collection r stays -1, which the range check below refuses.
  if (r == -1) r = index >= 0 && index <= c ? c - index : -1;
  // This comes before the range check, so a request that changes nothing succeeds at any index.
  if (k == 0 && r == 0) return S_OK;
  if (index < 0 || k < 0 || r < 0 || static_cast<LONGLONG>(index) + r > c) return VX_E_INDEX_OUT_OF_RANGE;

  PointBatch fresh;
  if (FAILED(fresh.Reserve(k))) return E_OUTOFMEMORY;
  const bool asPoints = IsEqualGUID(iid, IID_IPoint);
  for (LONG i = 0; i < k; ++i) {
    // A null entry is refused like an object that is not a point: nothing changes.
    if (!items[i]) return E_POINTER;
    IPoint* p = nullptr;
    if (asPoints) {
      // For IID_IPoint the entries are cast without asking the object, so the caller's array must
      // really hold IPoint pointers. The AddRef gives the batch a reference of its own.
      p = static_cast<IPoint*>(items[i]);
      p->AddRef();
    } else if (FAILED(items[i]->QueryInterface(IID_IPoint, reinterpret_cast<void**>(&p)))) {
      return VX_E_NOT_A_POINT;
    }
    // Add has already released p when it fails.
    if (FAILED(fresh.Add(p))) return E_OUTOFMEMORY;
  }
  // These points come from outside, so Place gives them the collection's awareness and reference.
  // The items themselves are stored and changed, not copies.
  HRESULT hr = Place(index, r, fresh.Data(), k, true);
  if (SUCCEEDED(hr)) fresh.Forget();
  return hr;
}

// The one routine that splices the array. Callers have checked index and r, and fresh must hold
// one reference per entry, which the array takes over on success. On failure nothing has changed
// and the caller still owns them.
HRESULT PointCollectionImpl::Place(LONG index, LONG r, IPoint* const* fresh, LONG k, bool giveState) {
  const LONG c = Count();
  if (k == 0 && r == 0) return S_OK;
  // Computed in 64 bits, so the limit is tested before the value is narrowed to a LONG.
  const LONGLONG newCount = static_cast<LONGLONG>(c) - r + k;
  if (newCount > 0x1FFFFFFF) return E_OUTOFMEMORY;

  // Allocate before anything changes, so that a failure leaves the collection as it was.
  const LONG oldCapacity = m_points.capacity;
  IPoint** buffer = m_points.data;
  LONG capacity = oldCapacity;
  bool inPlace = false;
  HRESULT sized = Allocating([&] {
    // An array without points has nothing to preserve, so a buffer with room for k is reused:
    // capacity 8 with k = 5 stays in place.
    if (c == 0) {
      if (capacity < k) capacity = Growth::GrowthCapacity(k);
      inPlace = capacity == oldCapacity;
    } else {
      // With points present, the buffer is kept only if its capacity is exactly what
      // GrowthCapacity gives for the new count. A removal can therefore move the points to another
      // buffer as well.
      inPlace = capacity == Growth::GrowthCapacity(newCount);
      if (!inPlace) capacity = Growth::GrowthCapacity(static_cast<LONGLONG>(oldCapacity) - r + k);
      // Makes sure that the new buffer holds all points even where the size derived from the old
      // capacity would not.
      if (capacity < newCount) capacity = Growth::GrowthCapacity(newCount);
    }
  });
  if (FAILED(sized)) return sized;
  if (!inPlace) {
    // The block comes from the array's own heap, because that heap is used later to free it. A
    // capacity of zero needs no block.
    buffer = capacity > 0 ? static_cast<IPoint**>(HeapAlloc(m_points.heap, 0, sizeof(IPoint*) * capacity)) : nullptr;
    if (capacity > 0 && !buffer) return E_OUTOFMEMORY;
  }

  // Nothing below returns a failure, so releasing may begin. A point that is both removed and put
  // back survives, since fresh holds a separate reference to it.
  for (LONG i = index; i < index + r; ++i) m_points.data[i]->Release();
  if (giveState) {
    for (LONG i = 0; i < k; ++i) {
      SetAwareness(fresh[i], m_awareness);
      fresh[i]->putref_SpatialReference(m_spatialReference);
    }
  }
  // With 5 points, index 1, r = 2 and k = 3, the two points from position 3 move to position 4 and
  // the count becomes 6.
  const LONG tail = c - index - r;
  if (inPlace) {
    // Source and target can overlap within one buffer, which memmove allows and memcpy does not.
    if (tail > 0) std::memmove(buffer + index + k, m_points.data + index + r, sizeof(IPoint*) * tail);
  } else {
    // The head and tail are copied around a gap of k entries. Their references move with the
    // pointers, so no counts change.
    if (index > 0) std::memcpy(buffer, m_points.data, sizeof(IPoint*) * index);
    if (tail > 0) std::memcpy(buffer + index + k, m_points.data + index + r, sizeof(IPoint*) * tail);
    if (m_points.data) HeapFree(m_points.heap, 0, m_points.data);
  }
  // No AddRef here: the references now belong to the array, and the caller must call Forget on its
  // batch.
  if (k > 0) std::memcpy(buffer + index, fresh, sizeof(IPoint*) * k);
  m_points.data = buffer;
  m_points.capacity = capacity;
  m_points.count = static_cast<LONG>(newCount);
  return GeometriesChanged();
}

// Removes the points only; awareness and spatial reference stay for points added later.
HRESULT PointCollectionImpl::SetEmpty() {
  ReleaseAll();
  InvalThis(geometryInvalAll);
  return S_OK;
}

// kind: 0 WKSPoint, 1 WKSPointZ, 2 _WKSPointVA.
HRESULT PointCollectionImpl::CoordinateInsert(LONG index, LONG count, const void* records, int kind) {
  if (!records) return E_POINTER;
  // Records carry no length of their own, so -1 cannot mean all of them, as it can when reading
  // points.
  if (count < 0) return VX_E_INDEX_OUT_OF_RANGE;
  // Refuse a bad position before making any point.
  LONG at = index == -1 ? Count() : index;
  if (at < 0 || at > Count()) return VX_E_INDEX_OUT_OF_RANGE;
  PointBatch made;
  HRESULT hr = made.Reserve(count);
  for (LONG i = 0; i < count && SUCCEEDED(hr); ++i) {
    if (kind == 0) {
      hr = made.Add(NewPoint(static_cast<const WKSPoint*>(records)[i], m_spatialReference, m_awareness));
    } else if (kind == 1) {
      const WKSPointZ& z = static_cast<const WKSPointZ*>(records)[i];
      // The attributes are put only after Add has succeeded, because made[i] does not exist before
      // that.
      if (SUCCEEDED(hr = made.Add(NewPoint(WKSPoint{z.X, z.Y}, m_spatialReference, m_awareness))))
        PutAttributes(made[i], &z.Z, nullptr, nullptr);
    } else {
      _WKSPointVA va;
      // The record is packed and may start at any address, so it is copied out bytewise before its
      // fields are used.
      std::memcpy(&va, static_cast<const unsigned char*>(records) + sizeof(_WKSPointVA) * i, sizeof va);
      if (SUCCEEDED(hr = made.Add(NewPoint(WKSPoint{va.m_x, va.m_y}, m_spatialReference, m_awareness))))
        PutAttributes(made[i], &va.m_z, &va.m_m, &va.m_id);
    }
  }
  if (FAILED(hr)) return hr;
  // The new points already carry the collection's awareness and spatial reference.
  hr = Place(at, 0, made.Data(), count, false);
  if (SUCCEEDED(hr)) made.Forget();
  return hr;
}

// Builds the new points beside the old ones: a failure keeps the old ones.
HRESULT PointCollectionImpl::CoordinateSet(LONG count, const void* records, int kind) {
  if (!records) return E_POINTER;
  // The stage gets the same awareness and reference, so its points are made ready for this
  // collection.
  PointCollectionImpl staged;
  staged.m_awareness = m_awareness;
  staged.SetSpatialReferenceOnly(m_spatialReference);
  HRESULT hr = staged.CoordinateInsert(-1, count, records, kind);
  if (FAILED(hr)) return hr;
  TakePoints(staged);
  return S_OK;
}

HRESULT PointCollectionImpl::InsertWKSPoints(LONG index, LONG count, const WKSPoint* points) {
  // The last argument tells CoordinateInsert how to read the untyped records and must match the
  // pointer's type.
  return CoordinateInsert(index, count, points, 0);
}
HRESULT PointCollectionImpl::InsertWKSPointZs(LONG index, LONG count, const WKSPointZ* points) {
  return CoordinateInsert(index, count, points, 1);
}
HRESULT PointCollectionImpl::InsertWKSPointVA(LONG index, LONG count, const _WKSPointVA* points) {
  return CoordinateInsert(index, count, points, 2);
}

HRESULT PointCollectionImpl::SetWKSPoints(LONG count, const WKSPoint* points) {
  return CoordinateSet(count, points, 0);
}
HRESULT PointCollectionImpl::SetWKSPointZs(LONG count, const WKSPointZ* points) {
  return CoordinateSet(count, points, 1);
}
HRESULT PointCollectionImpl::SetWKSPointVA(LONG count, const _WKSPointVA* points) {
  return CoordinateSet(count, points, 2);
}

// Inserts the points that get_Point hands out rather than copying them, so they may end up shared
// with the source. An empty source still removes removeCount points.
HRESULT PointCollectionImpl::ReplacePointCollection(LONG index, LONG removeCount, IPointCollection* points) {
  if (!points) return E_POINTER;
  LONG n = 0;
  points->get_PointCount(&n);
  if (n < 0) n = 0;
  PointBatch list;
  HRESULT hr = list.Reserve(n);
  for (LONG i = 0; i < n && SUCCEEDED(hr); ++i) {
    IPoint* p = nullptr;
    hr = FAILED(points->get_Point(i, &p)) ? VX_E_NOT_A_POINT : list.Add(p);
  }
  if (FAILED(hr)) return hr;
  // The batch keeps its references during this call. BasicReplacePoints takes its own, so both
  // sides can release independently.
  return BasicReplacePoints(IID_IPoint, index, n, removeCount,
                            reinterpret_cast<IUnknown**>(const_cast<IPoint**>(list.Data())));
}

HRESULT PointCollectionImpl::InsertPointCollection(LONG index, IPointCollection* points) {
  if (!points) return E_POINTER;
  LONG n = 0;
  points->get_PointCount(&n);
  // An empty source succeeds before the index is looked at.
  if (n <= 0) return S_OK;
  return ReplacePointCollection(index, 0, points);
}

HRESULT PointCollectionImpl::SetPointCollection(IPointCollection* points) {
  if (!points) return E_POINTER;
  // Hold the other's points first: it may share them with this collection.
  PointCollectionImpl staged;
  staged.m_awareness = m_awareness;
  staged.SetSpatialReferenceOnly(m_spatialReference);
  HRESULT hr = staged.InsertPointCollection(-1, points);
  if (FAILED(hr)) return hr;
  TakePoints(staged);
  return S_OK;
}

HRESULT PointCollectionImpl::InsertGeometryCollection(LONG index, IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  LONG n = 0;
  geometries->get_GeometryCount(&n);
  // With nothing to insert or remove this answers S_OK without checking the index or the null
  // array.
  if (n <= 0) return BasicReplacePoints(IID_IGeometry, index, 0, 0, nullptr);
  std::vector<IGeometry*> list;
  // The entries start as null, so the release loop at the end can tell which ones were filled if
  // the query stops partway.
  if (HRESULT hr = Allocating([&] { list.resize(static_cast<size_t>(n), nullptr); }); FAILED(hr)) return hr;
  HRESULT hr = geometries->QueryGeometries(0, n, list.data());
  // BasicReplacePoints asks each object for IPoint and keeps that reference. The references in the
  // list are released below on success and failure alike.
  if (SUCCEEDED(hr)) hr = BasicReplacePoints(IID_IGeometry, index, n, 0, reinterpret_cast<IUnknown**>(list.data()));
  for (IGeometry* g : list)
    if (g) g->Release();
  return hr;
}

HRESULT PointCollectionImpl::SetGeometryCollection(IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  PointCollectionImpl staged;
  staged.m_awareness = m_awareness;
  staged.SetSpatialReferenceOnly(m_spatialReference);
  HRESULT hr = staged.InsertGeometryCollection(0, geometries);
  if (FAILED(hr)) return hr;
  TakePoints(staged);
  return S_OK;
}

// Turns optional before and after arguments into an insertion index; callers check its range.
// Neither given means the end. Before 3 gives 3, after 3 gives 4, and after on an empty collection
// gives 0 if the flag asks for it.
HRESULT g_PositionFromVariants(VARIANT* before, VARIANT* after, LONG count, bool afterOnEmptyIsFirst,
                               LONGLONG* index) {
  // By COM convention an omitted optional argument arrives as VT_ERROR and counts as not given.
  const bool hasBefore = before && V_VT(before) != VT_ERROR;
  const bool hasAfter = after && V_VT(after) != VT_ERROR;
  if (hasBefore && hasAfter) return DISP_E_BADPARAMCOUNT;
  if (!hasBefore && !hasAfter) {
    *index = count;
    return S_OK;
  }
  VARIANT* given = hasBefore ? before : after;
  LONG value = 0;
  if (V_VT(given) == VT_I4) {
    value = V_I4(given);
  } else {
    // Other types are converted, so a short or the text "3" also works. The result is a plain
    // VT_I4, which holds nothing to free.
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = VariantChangeType(&converted, given, 0, VT_I4);
    if (FAILED(hr)) return hr;
    value = V_I4(&converted);
  }
  *index = !hasAfter ? value : count == 0 && afterOnEmptyIsFirst ? 0 : static_cast<LONGLONG>(value) + 1;
  return S_OK;
}

HRESULT PointCollectionImpl::AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) {
  if (!geometry) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  // Only S_OK means empty; S_FALSE goes on. Adding an empty geometry succeeds and inserts nothing.
  if (geometry->get_IsEmpty(&empty) == S_OK) return S_OK;
  LONGLONG index = 0;
  // With false, after 0 on an empty collection gives index 1, which BasicReplacePoints refuses.
  HRESULT hr = g_PositionFromVariants(before, after, Count(), false, &index);
  if (FAILED(hr)) return hr;
  // After 0x7FFFFFFF gives a value one beyond a LONG, so this is tested before the cast.
  if (index > 0x7FFFFFFF) return VX_E_INDEX_OUT_OF_RANGE;
  IUnknown* item = geometry;
  return BasicReplacePoints(IID_IGeometry, static_cast<LONG>(index), 1, 0, &item);
}

HRESULT PointCollectionImpl::UpdatePoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  if (index < 0 || index >= Count()) return VX_E_INDEX_OUT_OF_RANGE;
  IPoint* stored = PointAt(index);
  // COM identity is compared through IUnknown, as two other interface pointers can differ for one
  // object. Updating a point with itself changes nothing.
  ComPtr<IUnknown> a, b;
  a.QueryFrom(stored);
  b.QueryFrom(point);
  if (a.Get() == b.Get()) return S_OK;
  // Every interface is asked for first: a refused update leaves the stored point as it was.
  ComPtr<IClone> target, source;
  ComPtr<IAttributeAwareness> aa;
  if (FAILED(target.QueryFrom(stored)) || FAILED(source.QueryFrom(point)) || FAILED(aa.QueryFrom(stored)))
    return E_NOINTERFACE;
  HRESULT hr = target->Assign(source.Get());
  if (FAILED(hr)) return hr;
  // Whatever awareness and reference Assign brought along, the stored point goes back to those of
  // the collection.
  aa->put_AttributeAwareness(m_awareness);
  stored->putref_SpatialReference(m_spatialReference);
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PointCollectionImpl::Assign(IClone* other) {
  if (!other) return E_POINTER;
  ComPtr<IPointCollection> pc;
  HRESULT hr = pc.QueryFrom(other);
  if (FAILED(hr)) return hr;
  return CopyFrom(pc.Get());
}

HRESULT PointCollectionImpl::put_AttributeAwareness(LONG mask) {
  // Bits above the low byte are an error, while unsupported bits inside it are dropped: 0xC1
  // becomes 0xC0.
  if (mask & ~0xFF) return AwarenessError(c_msgAwarenessBits);
  LONG m = mask & c_SupportedPointPolyAttributes;
  if (m == m_awareness) return S_OK;
  m_awareness = m;
  for (LONG i = 0; i < Count(); ++i) SetAwareness(PointAt(i), m);
  // X and Y are unaffected, so the envelope stays valid.
  m_flags &= static_cast<uint8_t>(~c_AttributesValid);
  return S_OK;
}

HRESULT PointCollectionImpl::put_VertexAttributeAware(LONG attribute, VARIANT_BOOL aware) {
  return put_AttributeAwareness(aware ? (m_awareness | attribute) : (m_awareness & ~attribute));
}

HRESULT PointCollectionImpl::DropAttribute(LONG mask) {
  // 0x2F is what 0xD0 leaves of the low byte, so naming one unsupported bit refuses the whole call
  // before a point is changed.
  if (mask & 0x2F) return AwarenessError(c_msgDropMask);
  for (LONG i = 0; i < Count(); ++i) {
    ComPtr<IAttributeAwareness> aa;
    if (SUCCEEDED(aa.QueryFrom(PointAt(i)))) aa->DropAttribute(mask);
  }
  // The cached figures are adjusted directly instead of being invalidated. The collection's
  // awareness stays as it is.
  if (mask & kovaAttrZ) m_minZ = m_maxZ = c_NaN;
  if (mask & kovaAttrM) m_minM = m_maxM = c_NaN;
  m_simple &= ~mask;
  m_definedOrUnaware &= ~mask;
  return S_OK;
}

HRESULT PointCollectionImpl::ClearAttributesAndAwareness() {
  m_awareness = m_simple = m_definedOrUnaware = 0;
  for (LONG i = 0; i < Count(); ++i) {
    ComPtr<IAttributeAwareness> aa;
    if (SUCCEEDED(aa.QueryFrom(PointAt(i)))) {
      // The values are dropped while the point is still aware of them, then its awareness is taken
      // away.
      aa->DropAttribute(c_SupportedPointPolyAttributes);
      aa->put_AttributeAwareness(0);
    }
  }
  // The cached extremes described attributes that are gone.
  m_flags &= static_cast<uint8_t>(~c_AttributesValid);
  return S_OK;
}

namespace {
// Points whose value is NaN or cannot be read are skipped, so a missing value stays missing.
template <class Op>
void ChangeAttribute(PointCollectionImpl& pc, LONG attribute, Op op) {
  for (LONG i = 0; i < pc.Count(); ++i) {
    double v = c_NaN;
    IPoint* p = pc.PointAt(i);
    if (FAILED(p->get_VertexAttribute(static_cast<kovaGeometryAttributes>(attribute), &v)) || std::isnan(v)) continue;
    p->put_VertexAttribute(static_cast<kovaGeometryAttributes>(attribute), op(v));
  }
}
}  // namespace

HRESULT PointCollectionImpl::OffsetVertexAttributes(LONG attribute, double offset) {
  // Must come first: the early exit and the adjusted extremes below both rely on current figures.
  UpdateAttributes();
  if (Count() == 0) return VX_E_EMPTY;
  // The collection is aware of the attribute but no point has a value, so there is nothing to
  // change.
  if ((m_awareness & attribute) && !(m_definedOrUnaware & attribute)) return S_OK;
  ChangeAttribute(*this, attribute, [offset](double v) { return v + offset; });
  // An offset moves both extremes equally, so they are shifted rather than gathered again. A NaN
  // extreme stays NaN.
  if (attribute == kovaAttrZ) {
    m_minZ += offset;
    m_maxZ += offset;
  } else if (attribute == kovaAttrM) {
    m_minM += offset;
    m_maxM += offset;
  }
  return S_OK;
}

HRESULT PointCollectionImpl::MultiplyVertexAttributes(LONG attribute, double factor) {
  UpdateAttributes();
  if (Count() == 0) return VX_E_EMPTY;
  if ((m_awareness & attribute) && !(m_definedOrUnaware & attribute)) return S_OK;
  ChangeAttribute(*this, attribute, [factor](double v) { return v * factor; });
  // A negative factor exchanges the extremes: the range 2 to 5 times -2 gives -4 and -10, stored
  // as -10 to -4.
  auto scale = [factor](double& lo, double& hi) {
    double a = lo * factor, b = hi * factor;
    lo = factor < 0 ? b : a;
    hi = factor < 0 ? a : b;
  };
  if (attribute == kovaAttrZ) scale(m_minZ, m_maxZ);
  if (attribute == kovaAttrM) scale(m_minM, m_maxM);
  return S_OK;
}

// ---- Moving and projecting ---------------------------------------------------------------

HRESULT PointCollectionImpl::ApplyToPoints(bool (*op)(IPoint*, void*), void* context) {
  // The result of op is not used: a point it refuses keeps its place in the array and the loop
  // goes on.
  for (LONG i = 0; i < Count(); ++i) op(PointAt(i), context);
  return S_OK;
}

namespace {
struct Affine {
  // x' = a x + b y + c, y' = d x + e y + f
  double a, b, c, d, e, f;
};
bool ApplyAffine(IPoint* p, void* context) {
  const Affine& t = *static_cast<const Affine*>(context);
  VARIANT_BOOL empty = VARIANT_TRUE;
  p->get_IsEmpty(&empty);
  // Empty points stay empty under a plane move.
  if (empty) return false;
  double x = 0, y = 0;
  if (FAILED(p->QueryCoords(&x, &y))) return false;
  // Both new coordinates are computed from the old x and y and written in one call, so neither
  // sees the other's new value.
  return SUCCEEDED(p->PutCoords(t.a * x + t.b * y + t.c, t.d * x + t.e * y + t.f));
}
struct Shift3D {
  double dx, dy, dz;
};
bool ApplyShift3D(IPoint* p, void* context) {
  const Shift3D& s = *static_cast<const Shift3D*>(context);
  double x = 0, y = 0, z = c_NaN;
  if (FAILED(p->QueryCoords(&x, &y)) || FAILED(p->get_Z(&z))) return false;
  p->PutCoords(x + s.dx, y + s.dy);
  return SUCCEEDED(p->put_Z(z + s.dz));
}
struct Scale3DParams {
  WKSPointZ o;
  double sx, sy, sz;
};
bool ApplyScale3D(IPoint* p, void* context) {
  const Scale3DParams& s = *static_cast<const Scale3DParams*>(context);
  double x = 0, y = 0, z = c_NaN;
  if (FAILED(p->QueryCoords(&x, &y)) || FAILED(p->get_Z(&z))) return false;
  // The origin is the fixed point: with origin 10 and factor 3, 12 goes to 16 and 10 stays at 10.
  p->PutCoords(s.o.X + s.sx * (x - s.o.X), s.o.Y + s.sy * (y - s.o.Y));
  return SUCCEEDED(p->put_Z(s.o.Z + s.sz * (z - s.o.Z)));
}
}  // namespace

// The points' own moves come with the transformation classes; a move is plain arithmetic on
// coordinates, so the collection does it itself.
HRESULT PointCollectionImpl::Move(double dx, double dy) {
  Affine t{1, 0, dx, 0, 1, dy};
  ApplyToPoints(&ApplyAffine, &t);
  // A plane move leaves Z and M alone, so their cached figures are kept.
  InvalThis(geometryInvalEnvelope);
  return S_OK;
}

HRESULT PointCollectionImpl::MoveVector(ILine* line) {
  WKSPoint d{};
  HRESULT hr = g_LineMoveVector(nullptr, m_spatialReference, line, &d);
  // Only S_OK moves the points. Any other code, success codes included, is passed back with
  // nothing moved.
  return hr == S_OK ? Move(d.X, d.Y) : hr;
}

// The points move in one call of the transformation, in index order. Their coordinates are
// gathered and written back only when it succeeds, so a failing transformation (a grid that is
// not installed) leaves every point where it was and its failure is answered. Empty points
// stay empty; a point that leaves a grid's coverage (NaN) becomes empty.
HRESULT PointCollectionImpl::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  ComPtr<ITransformation> adapted;
  HRESULT hr = g_PointTransformFor(transformation, m_spatialReference, &adapted);
  if (FAILED(hr)) return hr;
  // Heights are shifted only in a Z-aware collection.
  const double dz = (m_awareness & kovaAttrZ) ? g_PointTransformZOffset(transformation) : 0;
  PointTransformEnds ends;
  g_PointTransformEnds(direction, transformation, &ends);
  ISpatialReference* current = m_spatialReference;
  // A collection without a reference is taken to lie in the transformation's input system.
  if (!current && ends.geographic) current = ends.input.Get();
  ComPtr<ISpatialReference> gcs;
  if (ends.geographic) gcs = g_GeographicPartOf(current);

  // c_Empty points are left alone, c_Moves points are written back, and c_Lost points had a place
  // that the projection could not carry over.
  enum : unsigned char { c_Empty, c_Moves, c_Lost };
  const LONG n = Count();
  std::vector<double> xy;
  std::vector<unsigned char> state;
  hr = Allocating([&] {
    // Point k has its x at 2k and its y at 2k + 1. The product is made in size_t, so a large count
    // does not overflow a LONG.
    xy.resize(2 * static_cast<size_t>(n));
    state.resize(static_cast<size_t>(n));
  });
  if (FAILED(hr)) return hr;
  // A geographic transformation moves longitudes and latitudes: projected points go into their
  // geographic system first, through one probe point so that the stored points stay as they are.
  ComPtr<IPoint> probe;
  if (gcs && n > 0) {
    probe.Attach(NewPoint(WKSPoint{0, 0}, current, 0));
    if (!probe) return E_OUTOFMEMORY;
  }
  for (LONG i = 0; i < n; ++i) {
    WKSPoint p = CoordsOf(PointAt(i));
    const size_t k = static_cast<size_t>(i);
    state[k] = std::isnan(p.X) || std::isnan(p.Y) ? c_Empty : c_Moves;
    if (state[k] == c_Moves && probe) {
      // The previous round left the probe in the geographic system, so its starting reference is
      // set again before new coordinates go in.
      probe->putref_SpatialReference(current);
      probe->PutCoords(p.X, p.Y);
      probe->Project(gcs.Get());
      p = CoordsOf(probe.Get());
      if (std::isnan(p.X) || std::isnan(p.Y)) state[k] = c_Lost;
    }
    // Empty and lost points are entered as NaN, so that array positions keep matching point
    // indexes.
    xy[2 * k] = p.X;
    xy[2 * k + 1] = p.Y;
  }
  if (n > 0) {
    hr = adapted->TransformPointsFF(direction, n, xy.data(), xy.data());
    if (FAILED(hr)) return hr;
  }
  for (LONG i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    // A place outside a grid's coverage (NaN) empties the point as a lost projection does.
    const bool outside = std::isnan(xy[2 * k]) || std::isnan(xy[2 * k + 1]);
    if (state[k] == c_Lost || (state[k] == c_Moves && outside))
      PointAt(i)->SetEmpty();
    else if (state[k] == c_Moves) {
      PointAt(i)->PutCoords(xy[2 * k], xy[2 * k + 1]);
      double z = c_WKSNaN;
      // A Z of NaN is left alone, and a zero offset saves reading the heights.
      if (dz != 0 && SUCCEEDED(PointAt(i)->get_Z(&z)) && !std::isnan(z)) PointAt(i)->put_Z(z + dz);
    }
  }
  // Ends the transformation cannot tell leave the collection's reference as it was.
  if (ends.output) putref_SpatialReference(ends.output.Get());
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PointCollectionImpl::Rotate(IPoint* origin, double angle) {
  if (!origin) return E_POINTER;
  WKSPointZ o;
  HRESULT hr = GetLocalPoint(origin, o);
  if (FAILED(hr)) return hr;
  const double c = std::cos(angle), s = std::sin(angle);
  // The angle is in radians, counter-clockwise for positive values, and the constant terms keep
  // the origin fixed. About (1,0), a quarter turn takes (2,0) to (1,1).
  Affine t{c, -s, o.X - c * o.X + s * o.Y, s, c, o.Y - s * o.X - c * o.Y};
  ApplyToPoints(&ApplyAffine, &t);
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PointCollectionImpl::Scale(IPoint* origin, double sx, double sy) {
  if (!origin) return E_POINTER;
  WKSPointZ o;
  HRESULT hr = GetLocalPoint(origin, o);
  if (FAILED(hr)) return hr;
  // The constant terms keep the origin where it is: with origin x 4 and factor 0.5, 10 goes to 5 +
  // 4 - 2 = 7. A negative factor mirrors.
  Affine t{sx, 0, o.X - sx * o.X, 0, sy, o.Y - sy * o.Y};
  ApplyToPoints(&ApplyAffine, &t);
  InvalThis(geometryInvalAll);
  return S_OK;
}

// Gate for the 3D operations: the collection must be Z-aware and no point may lack a Z. An empty
// Z-aware collection passes, as m_simple then equals the awareness.
HRESULT PointCollectionImpl::CheckZ3D() {
  if (!(m_awareness & kovaAttrZ)) return VX_E_NOT_Z_AWARE;
  UpdateAttributes();
  if (!(m_simple & kovaAttrZ)) return VX_E_Z_RANGE_EMPTY;
  return S_OK;
}

HRESULT PointCollectionImpl::Move3D(double dx, double dy, double dz) {
  // Checked before any point moves, so a refused call changes nothing.
  HRESULT hr = CheckZ3D();
  if (FAILED(hr)) return hr;
  Shift3D s{dx, dy, dz};
  ApplyToPoints(&ApplyShift3D, &s);
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PointCollectionImpl::MoveVector3D(IVector3D* vector) {
  if (!vector) return E_POINTER;
  double dx = 0, dy = 0, dz = 0;
  vector->QueryComponents(&dx, &dy, &dz);
  return Move3D(dx, dy, dz);
}

HRESULT PointCollectionImpl::Scale3D(IPoint* origin, double sx, double sy, double sz) {
  if (!origin) return E_POINTER;
  HRESULT hr = CheckZ3D();
  if (FAILED(hr)) return hr;
  Scale3DParams s{{0, 0, 0}, sx, sy, sz};
  // Fills in the origin that was set to zeros above, and has to succeed before the first point is
  // scaled.
  hr = GetLocalPoint(origin, s.o);
  if (FAILED(hr)) return hr;
  ApplyToPoints(&ApplyScale3D, &s);
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PointCollectionImpl::RotateVector3D(IVector3D* axis, double angle) {
  if (!axis) return E_POINTER;
  AffineMatrix3D m;
  // An empty axis or one of no length turns nothing.
  if (!g_RotationAboutAxis(axis, angle, m)) return E_INVALIDARG;
  // The transformation lives on the stack. Transform3D drops the reference it takes before it
  // returns, so none is left when t goes out of scope.
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
}

// The coordinates of all points go through the transformation in one call and are written back
// only when it succeeds; empty points stay as they are.
HRESULT PointCollectionImpl::Transform3D(kovaTransformDirection direction, IUnknown* transformation) {
  if (!transformation) return E_POINTER;
  HRESULT hr = CheckZ3D();
  if (FAILED(hr)) return hr;
  ComPtr<ITransformation> t;
  hr = t.QueryFrom(transformation);
  if (FAILED(hr)) return hr;
  const LONG n = Count();
  std::vector<double> xyz;
  std::vector<unsigned char> moves;
  hr = Allocating([&] {
    xyz.resize(3 * static_cast<size_t>(n));
    moves.resize(static_cast<size_t>(n));
  });
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    IPoint* p = PointAt(i);
    double z = c_NaN;
    const WKSPoint xy = CoordsOf(p);
    p->get_Z(&z);
    // Emptiness is decided from X and Y before the transformation, as the array is overwritten in
    // place.
    moves[k] = !(std::isnan(xy.X) || std::isnan(xy.Y));
    xyz[3 * k] = xy.X;
    xyz[3 * k + 1] = xy.Y;
    xyz[3 * k + 2] = z;
  }
  if (n > 0) {
    hr = t->TransformPointsFF(direction, n, xyz.data(), xyz.data());
    // Unlike Transform, this stops on any code other than S_OK, so a success code such as S_FALSE
    // also leaves the points unmoved and is answered.
    if (hr != S_OK) return hr;
  }
  for (LONG i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (!moves[k]) continue;
    PointAt(i)->PutCoords(xyz[3 * k], xyz[3 * k + 1]);
    PointAt(i)->put_Z(xyz[3 * k + 2]);
  }
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PointCollectionImpl::GetLocalPoint(IPoint* point, WKSPointZ& local) const {
  return g_LocalPoint(m_spatialReference, point, local);
}

HRESULT PointCollectionImpl::putref_SpatialReference(ISpatialReference* sr) {
  // The points are relabelled along with the collection; their coordinates are not projected.
  for (LONG i = 0; i < Count(); ++i) PointAt(i)->putref_SpatialReference(sr);
  SetSpatialReferenceOnly(sr);
  return S_OK;
}

// ProjectEx: MultipointProjection.cpp.

HRESULT PointCollectionImpl::SnapToSpatialReference() {
  // Without an XY grid to apply there is nothing to round, which counts as success.
  if (!UsesPrecision(m_spatialReference, false)) return S_OK;
  for (LONG i = 0; i < Count(); ++i) {
    HRESULT hr = PointAt(i)->SnapToSpatialReference();
    if (FAILED(hr)) return hr;
  }
  // Rounding can shift any point, so both caches are dropped.
  return GeometriesChanged();
}

HRESULT PointCollectionImpl::Snap() {
  // The second argument asks for the M grid as well, since this call goes to the points' IMSnap.
  if (!UsesPrecision(m_spatialReference, true)) return S_OK;
  for (LONG i = 0; i < Count(); ++i) {
    ComPtr<IMSnap> s;
    // A point that does not offer M snapping is passed over rather than failing the whole call.
    if (FAILED(s.QueryFrom(PointAt(i)))) continue;
    HRESULT hr = s->Snap();
    if (FAILED(hr)) return hr;
  }
  return GeometriesChanged();
}

}  // namespace KOVA
