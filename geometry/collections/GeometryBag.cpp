/*
 * Holds an ordered list of geometries, one reference per slot, and lets them act as a single
 * geometry that can be enumerated, cloned, saved and exported. Envelope, spatial index and the
 * geometry that stands in for the bag in shape buffers are made on first use and dropped when
 * members come or go. AddGeometry and InsertGeometries check their arguments, refuse cycles, store
 * the bare pointers, drop the caches and then adopt each member. Load and ImportFromWkb read
 * everything into lists of their own and change the bag only at the end. A caller who alters a
 * member directly has to call GeometriesChanged, or the cached results stay as they were.
 */
#include "geometry/collections/GeometryBag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "framework/Messages.h"
#include "geometry/collections/GeometryFactory.h"
#include "geometry/core/Envelope.h"
#include "geometry/formats/Wkb.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "obcore/obpersist.h"
#include "obcore/obstream.h"
#include "obcore/wks.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"

namespace KOVA {

namespace {

enum : unsigned short {
  c_msgBadPosition = 60326,
  c_msgHoldsItself = 60327,
  c_msgNoShapeGeometry = 60328,
  c_msgImportNeedsOneMember = 60329,
};

// The texts of the member array's refusals, as the array states them.
constexpr const wchar_t* c_notOwnedText = L"You do not own the buffer!";
constexpr const wchar_t* c_reservedTooSmallText = L"Reserved is less than elements";

// Collections up to this size are copied through a scratch array on the stack.
constexpr LONG c_StackScratch = 20;

// VARIANT_TRUE is -1 and not 1, so a bool cannot simply be cast.
VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The XY extent of a geometry as its QueryEnvelope gives it, through a scratch envelope.
WKSEnvelope MemberBox(IGeometry* member, Envelope& scratch) {
  // The box refers into the scratch envelope, so the query's result is read from it directly. It
  // is emptied first, or the extent of the member before could show through, and a member that
  // fails its query counts as empty.
  WKSEnvelope& box = scratch;
  box = WKS::EmptyEnvelope();
  if (FAILED(member->QueryEnvelope(static_cast<IEnvelope3*>(&scratch)))) return WKS::EmptyEnvelope();
  return box;
}

// Calls call(face) on every member that answers I; the members' answers are not checked.
template <class I, class Call>
void ForEachMemberAs(const BaseArray<IGeometry*>& members, Call&& call) {
  // Members that do not answer the interface are passed over. The ComPtr holds a reference for the
  // length of the call.
  for (LONG i = 0; i < members.count; ++i) {
    ComPtr<I> face;
    if (SUCCEEDED(face.QueryFrom(members.data[i]))) call(face.Get());
  }
}

}  // namespace

// Lets the spatial index ask the bag for items and boxes. It keeps a plain C++ reference and adds
// no COM reference, because the bag owns this object and would otherwise keep itself alive. It
// must therefore not outlive the bag; DropIndex deletes it.
struct GeometryBag::IndexSource final : SpatialIndexCollection {
  explicit IndexSource(GeometryBag& owner) : bag(owner) {}
  IGeometryCollection* IndexCollection() override { return &bag; }
  LONG IndexItemCount() override { return bag.IndexItemCount(); }
  void IndexItemEnvelope(LONG item, WKSEnvelope* envelope) override { bag.IndexItemEnvelope(item, envelope); }
  void IndexEnvelope(WKSEnvelope* envelope) override { bag.IndexEnvelope(envelope); }
  GeometryBag& bag;
};

// ---- Construction ------------------------------------------------------------------------

GeometryBag::GeometryBag(IUnknown* outer) : Unknown(outer) {}

GeometryBag::GeometryBag(ISpatialReference* sr) : Unknown(nullptr), m_spatialReference(sr) {
  if (m_spatialReference) m_spatialReference->AddRef();
}

GeometryBag::GeometryBag(IEnumGeometry* source) : Unknown(nullptr) {
  // The enumerator may have been used before; the bag wants its members from the first one on.
  source->Reset();
  try {
    IGeometry* g = nullptr;
    while (source->Next(&g) == S_OK) {
      if (!g) continue;
      try {
        m_members.Insert(g);
      } catch (...) {
        // Next handed over a reference that was to become the bag's own. As the list did not take
        // the pointer, it has to be given back here.
        g->Release();
        throw;
      }
      // The first member that has a spatial reference lends it to the bag. Later members with
      // another one are stored as they are, without projection.
      if (!m_spatialReference) g->get_SpatialReference(&m_spatialReference);
      g = nullptr;
    }
  } catch (...) {
    // A constructor that throws runs no destructor, so the members taken so far and the spatial
    // reference are released by hand.
    SetEmpty();
    if (m_spatialReference) m_spatialReference->Release();
    throw;
  }
}

GeometryBag::~GeometryBag() {
  // Emptying releases the members and all caches but leaves the spatial reference in place, which
  // is why that one is released separately.
  SetEmpty();
  if (m_spatialReference) m_spatialReference->Release();
}

HRESULT GeometryBag::CopyFrom(GeometryBag& other) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // The bag is emptied before the other one is read, so the two must be different bags.
    SetEmpty();
    if (other.m_members.capacity > 0) m_members.Reserve(other.m_members.capacity);
    for (LONG i = 0; i < other.m_members.count; ++i) {
      ComPtr<IClone> source;
      ComPtr<IClone> copy;
      ComPtr<IGeometry> member;
      HRESULT hr = source.QueryFrom(other.m_members.data[i]);
      if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
      if (SUCCEEDED(hr)) hr = member.QueryFrom(copy.Get());
      if (FAILED(hr)) {
        SetEmpty();
        return Error(hr, VX_MSG_MISSING_INTERFACE, 0, IID_IClone);
      }
      // The pointer is inserted first and detached afterwards: should the insertion throw, the
      // ComPtr still owns the clone and releases it. The clone's reference then becomes the bag's,
      // so nothing is added.
      m_members.Insert(member.Get());
      member.Detach();
    }
    // The spatial reference is shared between the two bags, unlike the members, which are cloned.
    // The clones are not projected either, since they come from a bag with the same reference.
    if (m_spatialReference != other.m_spatialReference) {
      if (m_spatialReference) m_spatialReference->Release();
      m_spatialReference = other.m_spatialReference;
      if (m_spatialReference) m_spatialReference->AddRef();
    }
    m_allowIndexing = other.m_allowIndexing;
    return S_OK;
  });
}

HRESULT GeometryBag::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (AnswerGeometryFamily(this, iid, out) == S_OK) return S_OK;
  // The IGeometryBag pointer also answers this second identifier. The list below goes by interface
  // types, so the case is handled on its own, with its own AddRef.
  if (IsEqualGUID(iid, IID_IKOVAGeometryBagImpl)) {
    *out = static_cast<IGeometryBag*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT hr = vxQueryInterfaces<IGeometryBag, IRelationalOperator, IRelationalOperatorNxM, ITopologicalOperator,
                                 IConstructGeometryCollection, IGeometryCollection, IEnumGeometry, IWkb, IClone, IPersistStream, IPersist, IDocumentVersionSupport,
                                 ITransform2D, IKOVAShape2, IKOVAShape, ISpatialIndex>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GeometryBag::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_GeometryBag;
  return S_OK;
}

// ---- Caches ------------------------------------------------------------------------------

void GeometryBag::DropIndex() {
  // The index goes before its source, because it was built on the source and calls back into it.
  if (m_spatialIndex) {
    m_spatialIndex->Release();
    m_spatialIndex = nullptr;
  }
  delete m_indexSource;
  m_indexSource = nullptr;
}

void GeometryBag::SetShapeGeometry(IGeometry* geometry) {
  // The new reference is taken before the old one is released, so setting the geometry that is
  // already held cannot destroy it.
  if (geometry) geometry->AddRef();
  if (m_shapeGeometry) m_shapeGeometry->Release();
  m_shapeGeometry = geometry;
}

void GeometryBag::DropCaches() {
  if (m_envelope) {
    m_envelope->Release();
    m_envelope = nullptr;
  }
  DropIndex();
  SetShapeGeometry(nullptr);
}

HRESULT GeometryBag::UpdateEnvelope() {
  if (m_envelope) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    Envelope scratch(static_cast<IUnknown*>(nullptr));
    WKSEnvelope box = WKS::EmptyEnvelope();
    for (LONG i = 0; i < m_members.count; ++i) box = WKS::Union(box, MemberBox(m_members.data[i], scratch));
    // The box is built from the members' boxes, starting with an empty one, so an empty bag gets
    // an empty envelope. The reference the new object starts with becomes the cache's own.
    Envelope* e = new Envelope(box, nullptr, m_spatialReference);
    m_envelope = static_cast<IEnvelope3*>(e);
    return S_OK;
  });
}

HRESULT GeometryBag::CachedEnvelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  HRESULT hr = UpdateEnvelope();
  if (FAILED(hr)) return hr;
  *envelope = m_envelope;
  // The caller receives the cached object itself and not a copy, so changing it would change the
  // bag's envelope. QueryEnvelope and get_Envelope are the ways to a separate one.
  m_envelope->AddRef();
  return S_OK;
}

void GeometryBag::UpdateDimension() {
  // The highest dimension among the members wins: points together with a polygon give 2. Starting
  // from no dimension, an empty bag or members that all fail to answer leave it there.
  m_dimension = kovaGeometryNoDimension;
  for (LONG i = 0; i < m_members.count; ++i) {
    kovaGeometryDimension d = kovaGeometryNoDimension;
    if (SUCCEEDED(m_members.data[i]->get_Dimension(&d)) && d > m_dimension) m_dimension = d;
  }
}

// Returns a borrowed pointer: no reference is added, and it is good only until the next DropIndex.
// Null means that indexing is switched off, so callers have to expect it.
SpatialIndexMgr* GeometryBag::SpatialIndex() {
  if (!m_allowIndexing) return nullptr;
  if (!m_spatialIndex) {
    // The source is tested separately because it can exist without an index: if making the manager
    // throws, the source stays behind and is used again by the next call.
    if (!m_indexSource) m_indexSource = new IndexSource(*this);
    m_spatialIndex = new SpatialIndexMgr(static_cast<SpatialIndexCollection&>(*m_indexSource));
  }
  return m_spatialIndex;
}

void GeometryBag::IndexItemEnvelope(LONG item, WKSEnvelope* envelope) {
  // An item outside the list gets an empty box, since the method has no result in which to report
  // an error.
  Envelope scratch(static_cast<IUnknown*>(nullptr));
  *envelope = item >= 0 && item < m_members.count ? MemberBox(m_members.data[item], scratch) : WKS::EmptyEnvelope();
}

void GeometryBag::IndexEnvelope(WKSEnvelope* envelope) {
  *envelope = WKS::EmptyEnvelope();
  // If the envelope cannot be built, the index sees the empty box set above.
  if (SUCCEEDED(UpdateEnvelope())) m_envelope->QueryWKSCoords(envelope);
}

// ---- IGeometry5, IGeometryBag ------------------------------------------------------------

HRESULT GeometryBag::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryBag;
  return S_OK;
}

HRESULT GeometryBag::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  // Worked out again on each call, so a member changed directly is noticed here, while the cached
  // envelope waits for GeometriesChanged.
  UpdateDimension();
  *dimension = m_dimension;
  return S_OK;
}

HRESULT GeometryBag::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT GeometryBag::putref_SpatialReference(ISpatialReference* sr) {
  SetShapeGeometry(nullptr);
  if (sr != m_spatialReference) {
    if (sr) sr->AddRef();
    if (m_spatialReference) m_spatialReference->Release();
    m_spatialReference = sr;
  }
  // The members are handed the reference as it is and not projected, in contrast to Adopt, which
  // converts the coordinates of a newcomer that already has a reference.
  for (LONG i = 0; i < m_members.count; ++i) m_members.data[i]->putref_SpatialReference(sr);
  return S_OK;
}

HRESULT GeometryBag::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  for (LONG i = 0; i < m_members.count; ++i)
    if (m_members.data[i]->get_IsEmpty(empty) != S_OK) return S_FALSE;
  *empty = VARIANT_TRUE;
  return S_OK;
}

// The spatial reference, the indexing flag and the cursor survive; only members, caches and
// dimension go.
HRESULT GeometryBag::SetEmpty() {
  DropCaches();
  m_dimension = kovaGeometryNoDimension;
  // Released after the array forgets them: a member's release cannot see a half-emptied bag.
  const LONG count = m_members.count;
  IGeometry** members = m_members.data;
  // Ownership and heap have to be read before Detach makes the array forget them. They decide at
  // the end whether the pointer buffer is freed here or left to whoever supplied it.
  const bool owned = m_members.owned;
  HHEAP heap = m_members.heap;
  m_members.Detach();
  for (LONG i = 0; i < count; ++i) members[i]->Release();
  if (owned && members) HeapFree(heap, 0, members);
  return S_OK;
}

HRESULT GeometryBag::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  HRESULT hr = UpdateEnvelope();
  if (FAILED(hr)) return hr;
  ComPtr<IClone> target;
  ComPtr<IClone> source;
  // The cached envelope is copied into the caller's object, so the two stay independent of each
  // other.
  if (SUCCEEDED(target.QueryFrom(envelope)) && SUCCEEDED(source.QueryFrom(m_envelope))) target->Assign(source.Get());
  return S_OK;
}

HRESULT GeometryBag::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  Envelope* e = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  if (!e) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IGeometry);
  IEnvelope* out = static_cast<IEnvelope3*>(e);
  HRESULT hr = QueryEnvelope(out);
  if (FAILED(hr)) {
    // The output is still null at this point, so the new envelope has no other owner and has to be
    // released.
    out->Release();
    return hr;
  }
  *envelope = out;
  return hr;
}

HRESULT GeometryBag::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  HRESULT hr = UpdateEnvelope();
  if (FAILED(hr)) return hr;
  return m_envelope->QueryWKSCoords(envelope);
}

HRESULT GeometryBag::get_Changed(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT GeometryBag::put_Changed(VARIANT_BOOL) { return E_NOTIMPL; }

HRESULT GeometryBag::get_LosslessExport(VARIANT_BOOL* lossless) {
  if (!lossless) return E_POINTER;
  *lossless = VARIANT_FALSE;
  return S_OK;
}

// ---- IGeometryCollection -----------------------------------------------------------------

bool GeometryBag::IsSelf(IUnknown* object) {
  ComPtr<IUnknown> self;
  ComPtr<IUnknown> other;
  QueryInterface(IID_IUnknown, self.VoidAddress());
  object->QueryInterface(IID_IUnknown, other.VoidAddress());
  return self.Get() == other.Get();
}

// Walks everything reachable through the given geometries, using a list of pending objects in
// place of recursion, and looks for this bag. If bag A already holds this bag and A is to be added
// here, A is opened, this bag turns up among its members, and the call fails. The pointers must
// not be null; callers check that first.
HRESULT GeometryBag::RefuseCycles(LONG n, IGeometry* const* geometries) {
  bool cycle = false;
  HRESULT hr = vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    ComPtr<IUnknown> self;
    QueryInterface(IID_IUnknown, self.VoidAddress());
    // Only bags hold geometries of every kind; a bag met twice (shared below two bags) is
    // walked once.
    std::vector<ComPtr<IUnknown>> pending;
    std::vector<ComPtr<IUnknown>> walked;  // holds what seen points to
    std::unordered_set<IUnknown*> seen;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IUnknown> identity;
      geometries[i]->QueryInterface(IID_IUnknown, identity.VoidAddress());
      pending.push_back(std::move(identity));
    }
    while (!pending.empty() && !cycle) {
      ComPtr<IUnknown> object = std::move(pending.back());
      pending.pop_back();
      if (!object) continue;
      // This test comes before any skipping, so the bag itself can never be passed over as already
      // seen or as no bag.
      if (object.Get() == self.Get()) {
        cycle = true;
        break;
      }
      if (seen.count(object.Get())) continue;
      ComPtr<IGeometryBag> bag;
      ComPtr<IGeometryCollection> members;
      // Both interfaces are needed: a geometry that is a collection but no bag is not opened.
      if (FAILED(bag.QueryFrom(object.Get())) || FAILED(members.QueryFrom(object.Get()))) continue;
      seen.insert(object.Get());
      // Keeping the object alive keeps its address taken. Were it freed during the walk, another
      // bag could appear at the same address and be skipped as already seen.
      walked.push_back(object);
      LONG count = 0;
      members->get_GeometryCount(&count);
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IGeometry> member;
        if (FAILED(members->get_Geometry(i, member.Address())) || !member) continue;
        ComPtr<IUnknown> identity;
        member->QueryInterface(IID_IUnknown, identity.VoidAddress());
        pending.push_back(std::move(identity));
      }
    }
    return S_OK;
  });
  // If the walk itself fails, for instance for lack of memory, the insertion is refused as well,
  // since a cycle could not be ruled out.
  if (FAILED(hr)) return hr;
  return cycle ? Error(E_INVALIDARG, c_msgHoldsItself, 0, IID_IGeometryCollection) : S_OK;
}

HRESULT GeometryBag::IndexError(REFIID iid) { return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, iid); }

// Turns a pointer already in the list into a real member. InsertPointers stores it without a
// reference, so this has to run exactly once per inserted slot while the caller's own reference
// still keeps the geometry alive.
void GeometryBag::Adopt(IGeometry* geometry) {
  geometry->AddRef();
  ComPtr<ISpatialIndex> index;
  // Newcomers take over the bag's indexing setting, whatever their own was.
  if (SUCCEEDED(index.QueryFrom(geometry))) index->put_AllowIndexing(Bool(m_allowIndexing));
  // A member without a spatial reference has no coordinates to convert: it is labelled.
  ComPtr<ISpatialReference> its;
  geometry->get_SpatialReference(its.Address());
  if (!its)
    geometry->putref_SpatialReference(m_spatialReference);
  else
    geometry->Project(m_spatialReference);
}

// Only places pointers: it adds no references and drops no caches, so callers follow up with
// DropCaches and Adopt. The sum of count and n is taken in 64 bits so that it cannot overflow.
HRESULT GeometryBag::InsertPointers(LONG index, LONG n, IGeometry* const* geometries) {
  // An adopted buffer never grows: refused before anything changes.
  if (!m_members.owned && static_cast<LONGLONG>(m_members.count) + n > m_members.capacity)
    return Error(E_FAIL, m_members.count == 0 ? c_reservedTooSmallText : c_notOwnedText, 0, IID_IGeometryCollection);
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    if (n == 1)
      m_members.Insert(geometries[0], index);
    else
      m_members.Insert(geometries, n, index);
    return S_OK;
  });
}

HRESULT GeometryBag::get_GeometryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_members.count;
  return S_OK;
}

HRESULT GeometryBag::get_Geometry(LONG index, IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (index < 0 || index >= m_members.count) return IndexError();
  *geometry = m_members.data[index];
  (*geometry)->AddRef();
  return S_OK;
}

// The same geometry may be added more than once; each slot then holds its own reference. Up to the
// insertion every failure leaves the bag as it was.
HRESULT GeometryBag::AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) {
  if (!geometry) return E_POINTER;
  LONGLONG position = 0;
  HRESULT hr = g_PositionFromVariants(before, after, m_members.count, false, &position);
  if (hr == DISP_E_BADPARAMCOUNT) return Error(hr, c_msgBothIndexes, 0, IID_IGeometryCollection);
  if (FAILED(hr)) return Error(hr, c_msgBadPosition, 0, IID_IGeometryCollection);
  // A position of -1 stands for the end. With 3 members the valid positions are 0 to 3, where 3
  // appends.
  if (position == -1) position = m_members.count;
  if (position < 0 || position > m_members.count) return IndexError();
  IGeometry* one[1] = {geometry};
  if (FAILED(hr = RefuseCycles(1, one))) return hr;
  hr = InsertPointers(static_cast<LONG>(position), 1, one);
  if (FAILED(hr)) return hr;
  // The caches are dropped only once the pointer is in the list, so a refused geometry costs no
  // recalculation.
  DropCaches();
  Adopt(geometry);
  return S_OK;
}

// A count of -1 asks for all members from index on: of 5 members with index 2, that is 3. The
// caller's buffer must have room for them, and each pointer comes with a reference to release.
HRESULT GeometryBag::QueryGeometries(LONG index, LONG count, IGeometry** geometries) {
  if (!geometries) return E_POINTER;
  const LONGLONG total = m_members.count;
  LONGLONG n = count == -1 ? total - index : count;
  // The 64-bit sum keeps a huge count from wrapping round into the valid range. An index equal to
  // the total is accepted when nothing is asked for.
  if (index < 0 || n < 0 || index + n > total) return IndexError();
  for (LONGLONG i = 0; i < n; ++i) {
    geometries[i] = m_members.data[index + i];
    geometries[i]->AddRef();
  }
  return S_OK;
}

HRESULT GeometryBag::AddGeometries(LONG count, IGeometry** geometries) {
  return static_cast<IGeometryCollection*>(this)->InsertGeometries(-1, count, geometries);
}

HRESULT GeometryBag::InsertGeometries(LONG index, LONG count, IGeometry** geometries) {
  if (!geometries) return E_POINTER;
  if (count < 0) return Error(E_INVALIDARG, c_msgNegativeCount, 0, IID_IGeometryCollection);
  if (index == -1) index = m_members.count;
  if (index < 0 || index > m_members.count) return IndexError();
  // One null pointer refuses the whole batch before anything is stored, as later code calls the
  // members without testing them.
  for (LONG i = 0; i < count; ++i)
    if (!geometries[i]) return E_POINTER;
  HRESULT hr = RefuseCycles(count, geometries);
  // A count of 0 is a success that inserts nothing, though the index has been checked and the
  // caches are still dropped.
  if (SUCCEEDED(hr) && count > 0) hr = InsertPointers(index, count, geometries);
  if (FAILED(hr)) return hr;
  DropCaches();
  // Adopted only after all pointers are in place, so a failed insertion has no references to take
  // back and has projected no geometry.
  for (LONG i = 0; i < count; ++i) Adopt(geometries[i]);
  return S_OK;
}

// Copies the collection's members through a scratch array (asking for them by their count, or
// with -1 for all when count is -1) and inserts them before index.
HRESULT GeometryBag::AddCollection(LONG index, IGeometryCollection* geometries, LONG count) {
  LONG n = 0;
  HRESULT hr = geometries->get_GeometryCount(&n);
  if (FAILED(hr)) return hr;
  IGeometry* none[1] = {nullptr};
  // An empty collection still takes the way through the insertion, so a bad index is reported for
  // it too. The one-slot array only serves to pass a pointer that is not null.
  if (n <= 0) return static_cast<IGeometryCollection*>(this)->InsertGeometries(index, 0, none);
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    // Up to 20 members fit on the stack; from 21 on the vector is used. All slots start as null so
    // that the release loop can tell which ones were filled if the query stops halfway.
    IGeometry* stack[c_StackScratch] = {};
    std::vector<IGeometry*> heap;
    IGeometry** scratch = stack;
    if (n > c_StackScratch) {
      heap.assign(static_cast<size_t>(n), nullptr);
      scratch = heap.data();
    }
    HRESULT result = geometries->QueryGeometries(0, count == -1 ? -1 : n, scratch);
    if (SUCCEEDED(result)) result = static_cast<IGeometryCollection*>(this)->InsertGeometries(index, n, scratch);
    // The scratch references are released whether the insertion worked or not; for each inserted
    // slot the bag has taken its own. As the members are copied out first, a bag can even add its
    // own members again.
    for (LONG i = 0; i < n; ++i)
      if (scratch[i]) scratch[i]->Release();
    return result;
  });
}

HRESULT GeometryBag::AddGeometryCollection(IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  return AddCollection(-1, geometries, 0);
}

HRESULT GeometryBag::InsertGeometryCollection(LONG index, IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  return AddCollection(index, geometries, -1);
}

HRESULT GeometryBag::SetGeometries(LONG count, IGeometry** geometries) {
  if (!geometries) return E_POINTER;
  // Refused before the bag empties, as the insertion would refuse them.
  if (count < 0) return Error(E_INVALIDARG, c_msgNegativeCount, 0, IID_IGeometryCollection);
  for (LONG i = 0; i < count; ++i)
    if (!geometries[i]) return E_POINTER;
  if (HRESULT refused = RefuseCycles(count, geometries); FAILED(refused)) return refused;
  // The new members may be the old ones: held while the bag lets go of them.
  std::vector<ComPtr<IGeometry>> hold;
  HRESULT hr = vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    for (LONG i = 0; i < count; ++i) hold.emplace_back(geometries[i]);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  SetEmpty();
  return static_cast<IGeometryCollection*>(this)->InsertGeometries(-1, count, geometries);
}

HRESULT GeometryBag::SetGeometryCollection(IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  if (IsSelf(geometries)) return S_OK;  // emptying first would lose every member
  ComPtr<IGeometry> whole;
  // The collection is walked as one object, so a bag that holds this one at any depth is refused
  // while the old members are still here.
  if (SUCCEEDED(whole.QueryFrom(geometries))) {
    IGeometry* one[1] = {whole.Get()};
    if (HRESULT refused = RefuseCycles(1, one); FAILED(refused)) return refused;
  }
  SetEmpty();
  return AddGeometryCollection(geometries);
}

HRESULT GeometryBag::RemoveGeometries(LONG index, LONG count) {
  if (count == 0) return S_OK;
  // An index of -1 means the last member, so only a count of 1 can go with it. In an empty bag it
  // stays -1 and is refused by the next test, while a count of 0 has already returned with
  // success.
  if (index == -1) index = m_members.count - 1;
  if (index < 0 || index >= m_members.count || count < 0 ||
      static_cast<LONGLONG>(index) + count > m_members.count)
    return IndexError();
  DropCaches();
  // The pointers are set aside first, because closing the gap overwrites their slots.
  std::vector<IGeometry*> removed(m_members.data + index, m_members.data + index + count);
  // The members behind the gap slide down with their references. Removing 2 of 5 members from
  // index 1 moves 5 - 1 - 2 = 2 pointers. The ranges may overlap, hence memmove.
  std::memmove(m_members.data + index, m_members.data + index + count,
               static_cast<size_t>(m_members.count - index - count) * sizeof(IGeometry*));
  m_members.count -= count;
  // More than 256 unused slots are given back, but only from a buffer the bag owns; an adopted one
  // is never replaced here.
  if (m_members.owned && m_members.capacity - m_members.count > 256) {
    try {
      m_members.Set(m_members.data, m_members.count, false);
    } catch (const std::bad_alloc&) {
      // The larger buffer serves as well.
    }
  }
  // Released last, when the list is in order again, because a member's release can run code that
  // looks at the bag.
  for (IGeometry* g : removed) g->Release();
  return S_OK;
}

HRESULT GeometryBag::GeometriesChanged() {
  DropCaches();
  // The news is passed down as well: a bag among the members answers IGeometryCollection and drops
  // its own caches in turn.
  ForEachMemberAs<IGeometryCollection>(m_members, [](IGeometryCollection* c) { c->GeometriesChanged(); });
  return S_OK;
}

// ---- IEnumGeometry -----------------------------------------------------------------------

HRESULT GeometryBag::Next(IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  // The cursor belongs to the bag, not to a caller, so two enumerations at a time would disturb
  // each other. After the last member each call answers S_FALSE with null until Reset.
  if (m_cursor < 0 || m_cursor >= m_members.count) {
    *geometry = nullptr;
    return S_FALSE;
  }
  *geometry = m_members.data[m_cursor++];
  (*geometry)->AddRef();
  return S_OK;
}

HRESULT GeometryBag::Reset() {
  m_cursor = 0;
  return S_OK;
}

HRESULT GeometryBag::get_Count(LONG* count) { return get_GeometryCount(count); }

// ---- IClone ------------------------------------------------------------------------------

HRESULT GeometryBag::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  GeometryBag* bag = new (std::nothrow) GeometryBag(static_cast<IUnknown*>(nullptr));
  if (!bag) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IClone);
  HRESULT hr = bag->CopyFrom(*this);
  if (FAILED(hr)) {
    // The only reference is released, which destroys the half-made copy. The output stays null.
    static_cast<IClone*>(bag)->Release();
    return hr;
  }
  *copy = static_cast<IClone*>(bag);
  return S_OK;
}

HRESULT GeometryBag::Assign(IClone* source) {
  if (!source) return E_POINTER;
  if (IsSelf(source)) return S_OK;  // emptying first would lose every member
  SetEmpty();
  ComPtr<IGeometryCollection> collection;
  if (FAILED(collection.QueryFrom(source))) return E_POINTER;
  ComPtr<ISpatialReference> sr;
  ComPtr<IGeometry> geometry;
  // A source that is a collection but no geometry has no spatial reference to give; the bag then
  // ends up without one.
  if (SUCCEEDED(geometry.QueryFrom(source))) geometry->get_SpatialReference(sr.Address());
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = sr.Detach();
  // Reference and indexing flag have to be settled before the first member is added, because Adopt
  // projects each newcomer into the one and hands it the other. A source without ISpatialIndex
  // leaves indexing off.
  m_allowIndexing = false;
  ComPtr<ISpatialIndex> index;
  if (SUCCEEDED(index.QueryFrom(source))) {
    VARIANT_BOOL allow = VARIANT_FALSE;
    if (SUCCEEDED(index->get_AllowIndexing(&allow))) m_allowIndexing = allow != 0;
  }
  LONG n = 0;
  HRESULT hr = collection->get_GeometryCount(&n);
  if (FAILED(hr)) return hr;
  hr = vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // Room for all members is made in one step, so the loop does not have to grow the buffer.
    if (n > 0) m_members.Reserve(n);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> part;
    ComPtr<IClone> partClone;
    ComPtr<IClone> copy;
    ComPtr<IGeometry> member;
    hr = collection->get_Geometry(i, part.Address());
    if (SUCCEEDED(hr)) hr = partClone.QueryFrom(part.Get());
    if (SUCCEEDED(hr)) hr = partClone->Clone(copy.Address());
    if (SUCCEEDED(hr)) hr = member.QueryFrom(copy.Get());
    // AddGeometry takes a reference of its own, and the ComPtrs give theirs back at the end of
    // each round. The clone is added and not the source's member, so the two collections share no
    // geometry.
    if (SUCCEEDED(hr)) hr = AddGeometry(member.Get(), nullptr, nullptr);
    if (FAILED(hr)) {
      // A copy that fails at one member leaves an empty bag and not the first few members.
      SetEmpty();
      return Error(hr, VX_MSG_MISSING_INTERFACE, 0, IID_IClone);
    }
  }
  return S_OK;
}

HRESULT GeometryBag::IsEqual(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT GeometryBag::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

// ---- ISpatialIndex -----------------------------------------------------------------------

HRESULT GeometryBag::put_AllowIndexing(VARIANT_BOOL allow) {
  // Nested bags pass the setting on to their own members, since they answer ISpatialIndex too.
  ForEachMemberAs<ISpatialIndex>(m_members, [&](ISpatialIndex* index) { index->put_AllowIndexing(allow); });
  m_allowIndexing = allow != 0;
  // Switching indexing off frees the index at once; switching it on builds nothing until
  // SpatialIndex is called.
  if (!m_allowIndexing) DropIndex();
  return S_OK;
}

HRESULT GeometryBag::get_AllowIndexing(VARIANT_BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = Bool(m_allowIndexing);
  return S_OK;
}

HRESULT GeometryBag::Invalidate() {
  DropIndex();
  ForEachMemberAs<ISpatialIndex>(m_members, [](ISpatialIndex* index) { index->Invalidate(); });
  return S_OK;
}

// ---- Operations for the library's own code -----------------------------------------------

HRESULT GeometryBag::Attach(IGeometry** members, LONG n) {
  // The buffer's references become the bag's without an AddRef, so the caller must own one for
  // each member. A null buffer is accepted only with a count of 0.
  if (n < 0 || (n > 0 && !members)) return E_INVALIDARG;
  SetEmpty();
  m_members.Attach(members, n);
  for (LONG i = 0; i < n; ++i) m_members.data[i]->putref_SpatialReference(m_spatialReference);
  return S_OK;
}

IGeometry** GeometryBag::Detach() {
  // The buffer is taken out before the bag is emptied, so SetEmpty finds no members to release and
  // their references go to the caller with the buffer. The count is not returned, so the caller
  // has to ask for it beforehand.
  IGeometry** buffer = m_members.Detach();
  SetEmpty();
  return buffer;
}

HRESULT GeometryBag::SortByArea() {
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    struct Keyed {
      double area;
      IGeometry* member;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(m_members.count));
    for (LONG i = 0; i < m_members.count; ++i) {
      // NaN marks a member without an area or one whose query failed.
      double area = std::nan("");
      ComPtr<IArea> a;
      if (SUCCEEDED(a.QueryFrom(m_members.data[i])) && FAILED(a->get_Area(&area))) area = std::nan("");
      keyed.push_back({area, m_members.data[i]});
    }
    // A consistent order also with members that have no area: those go last, as they came.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      // Areas 5, NaN, 2 come out as 2, 5, NaN. A plain comparison with NaN is false both ways and
      // would make it equal to everything, which breaks the ordering that stable_sort requires.
      if (std::isnan(a.area)) return false;
      return std::isnan(b.area) || a.area < b.area;
    });
    for (LONG i = 0; i < m_members.count; ++i) m_members.data[i] = keyed[static_cast<size_t>(i)].member;
    // Index items are numbered by position and positions have changed. The envelope does not
    // depend on the order and stays.
    DropIndex();
    return S_OK;
  });
}

// ---- Persistence and the shape forms come with the geometry environment -------------------

// ---- IWkb: a geometry collection of the members' own forms ----------------------------------

namespace {
enum : unsigned short { c_msgWkbNotCollection = 62003, c_msgMemberWithoutWkb = 62004 };
// The type code of a geometry collection in the well-known binary format.
constexpr uint32_t c_WkbCollection = 7;
// The smallest form a member can have: a header and a count of nothing.
constexpr uint64_t c_SmallestMemberForm = Wkb::c_HeaderSize + Wkb::c_CountSize;
}  // namespace

HRESULT GeometryBag::get_WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  uint64_t total = Wkb::c_HeaderSize + Wkb::c_CountSize;
  for (LONG i = 0; i < m_members.count; ++i) {
    ComPtr<IWkb> form;
    if (FAILED(form.QueryFrom(m_members.data[i]))) return Error(E_FAIL, c_msgMemberWithoutWkb, 0, IID_IWkb);
    LONG member = 0;
    HRESULT hr = form->get_WkbSize(&member);
    if (FAILED(hr)) return hr;
    total += static_cast<uint64_t>(std::max<LONG>(member, 0));
    // Summed in 64 bits and tested after each member against the largest LONG: two members of
    // 1,500,000,000 bytes make 3,000,000,000 and are refused, where a 32-bit sum would have turned
    // negative.
    if (total > 0x7FFFFFFFu) return Error(E_FAIL, c_msgTooLargeForm, 0, IID_IWkb);
  }
  *size = static_cast<LONG>(total);
  return S_OK;
}

HRESULT GeometryBag::ExportToWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  // On entry size is the room in the buffer, on success the bytes used. A negative value counts as
  // no room at all.
  const size_t room = *size > 0 ? static_cast<size_t>(*size) : 0;
  Wkb::Writer w(buffer, room);
  if (!w.WriteHeader(c_WkbCollection) || !w.WriteUInt32(static_cast<uint32_t>(m_members.count)))
    return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWkb);
  size_t at = w.Position();
  for (LONG i = 0; i < m_members.count; ++i) {
    ComPtr<IWkb> form;
    if (FAILED(form.QueryFrom(m_members.data[i]))) return Error(E_FAIL, c_msgMemberWithoutWkb, 0, IID_IWkb);
    // Each member is offered all that remains and answers with what it used. With 100 bytes of
    // room and 9 taken, the first one sees 91; if it uses 21, the next starts at 30.
    LONG left = static_cast<LONG>(room - at);
    HRESULT hr = form->ExportToWkb(&left, buffer + at);
    if (FAILED(hr)) return hr;
    // A member that claims more than the room it was given is not believed.
    if (left < 0 || static_cast<size_t>(left) > room - at) return Error(E_FAIL, c_msgBufferTooSmall, 0, IID_IWkb);
    at += static_cast<size_t>(left);
  }
  *size = static_cast<LONG>(at);
  return S_OK;
}

HRESULT GeometryBag::ImportFromWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  const size_t available = *size > 0 ? static_cast<size_t>(*size) : 0;
  Wkb::Reader r(buffer, available);
  Wkb::Fault f = r.ReadPlainHeader({c_WkbCollection});
  uint32_t count = 0;
  // Each member needs bytes of its own: a count the bytes left cannot hold is refused before
  // anything is made.
  if (f == Wkb::Fault::None) f = r.ReadCount(c_SmallestMemberForm, &count);
  if (f == Wkb::Fault::Truncated) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  if (f != Wkb::Fault::None) return Error(E_FAIL, c_msgWkbNotCollection, 0, IID_IWkb);
  return vxGuard(this, IID_IWkb, [&]() -> HRESULT {
    // Read into a list of its own: the bag changes only once every member has been read.
    std::vector<ComPtr<IGeometry>> read;
    // Reserving the full count is reasonable only because ReadCount has just held it against the
    // bytes available.
    read.reserve(count);
    size_t at = r.Position();
    for (uint32_t i = 0; i < count; ++i) {
      // The bytes left are capped at the largest LONG, the type in which the factory takes them.
      LONG left = static_cast<LONG>(std::min<size_t>(available - at, 0x7FFFFFFF));
      ComPtr<IGeometry> member;
      HRESULT hr = GeometryFactory::s_CreateGeometryFromWkb(&left, buffer + at, member.Address());
      if (FAILED(hr)) return hr;
      // Each member has to use at least one byte and no more than it was offered; otherwise the
      // position would stand still or run past the end of the buffer.
      if (left <= 0 || static_cast<size_t>(left) > available - at) return Error(E_FAIL, c_msgShortBuffer, 0, IID_IWkb);
      at += static_cast<size_t>(left);
      read.push_back(std::move(member));
    }
    // The final buffer is allocated while the old members are still in place. If that throws, the
    // ComPtrs release what was read and the bag is unchanged.
    BaseArray<IGeometry*> members(static_cast<LONG>(count));
    for (ComPtr<IGeometry>& member : read) members.data[members.count++] = member.Detach();
    // The old members have to be released before the new list moves in, because the list holds
    // bare pointers.
    SetEmpty();
    m_members = std::move(members);
    *size = static_cast<LONG>(at);
    return S_OK;
  });
}

// ---- IPersistStream: version, count, envelope, members, spatial reference, indexing --------

namespace {
enum : unsigned short { c_msgMemberNotPersistent = 462, c_msgNoFormAtVersion = 62005, c_msgNegativeMembers = 62006 };
// The stream version written for each document version; -1: none at that version.
constexpr short c_saveVersions[] = {-1, 1};
// The bytes of an object record beyond the object's own form: its class identifier.
constexpr uint64_t c_recordHeader = 16;

// The most bytes an object's record takes: its class identifier and its own bound.
HRESULT RecordBound(IUnknown* object, uint64_t& total) {
  // A null object still costs its 16 bytes of class identifier and nothing more, so optional parts
  // such as the envelope can be passed without a test.
  total += c_recordHeader;
  if (!object) return S_OK;
  ComPtr<IPersistStream> persist;
  HRESULT hr = persist.QueryFrom(object);
  if (FAILED(hr)) return hr;
  ULARGE_INTEGER own{};
  if (FAILED(hr = persist->GetSizeMax(&own))) return hr;
  total += own.QuadPart;
  return S_OK;
}
}  // namespace

HRESULT GeometryBag::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    // The 2 is the number of entries in c_saveVersions and has to grow with the table.
    const short version = ObStreamGetSaveVersion(ObStreamGetDocumentVersion(stream), 2, c_saveVersions);
    // A document of a version without the bag's form must not hold a bag that reads as nothing.
    if (version < 0) return Error(E_FAIL, c_msgNoFormAtVersion, 0, IID_IPersistStream);
    // Every member is checked before a byte is written.
    for (LONG i = 0; i < m_members.count; ++i) {
      ComPtr<IPersistStream> persist;
      if (FAILED(persist.QueryFrom(m_members.data[i])))
        return Error(E_FAIL, c_msgMemberNotPersistent, 0, IID_IPersistStream);
    }
    HRESULT hr = ObStreamWriteValue(stream, version);
    if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, static_cast<int>(m_members.count));
    // The envelope is written as it is cached and is not worked out for the save. If there is
    // none, a null object takes its place, and a loaded bag builds its envelope when it is first
    // needed.
    if (SUCCEEDED(hr)) hr = SaveObject(m_envelope, stream, TRUE);
    for (LONG i = 0; SUCCEEDED(hr) && i < m_members.count; ++i) hr = SaveObject(m_members.data[i], stream, TRUE);
    if (SUCCEEDED(hr)) hr = SaveObject(m_spatialReference, stream, clearDirty);
    if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, static_cast<unsigned char>(m_allowIndexing ? 1 : 0));
    return hr;
  });
}

HRESULT GeometryBag::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return vxGuardRecord(this, IID_IPersistStream, [&]() -> HRESULT {
    short version = 0;
    HRESULT hr = ObStreamReadValue(stream, version);
    if (FAILED(hr)) return hr;
    if (version > 1) return Error(E_FAIL, c_msgStreamVersion, 0, IID_IPersistStream);
    int count = 0;
    if (FAILED(hr = ObStreamReadValue(stream, count))) return hr;
    if (count < 0) return Error(E_FAIL, c_msgNegativeMembers, 0, IID_IPersistStream);
    // Read whole before the bag changes; members keep the form they were saved in (no
    // projection into whatever reference the bag had before).
    ComPtr<IEnvelope> envelope;
    if (FAILED(hr = LoadObject(envelope.VoidAddress(), IID_IEnvelope, stream, nullptr))) return hr;
    // No room is reserved for the stored count; the list grows with the members that are really
    // read, so a huge count costs nothing until they arrive.
    std::vector<ComPtr<IGeometry>> read;
    for (int i = 0; i < count; ++i) {
      ComPtr<IGeometry> member;
      if (FAILED(hr = LoadObject(member.VoidAddress(), IID_IGeometry, stream, nullptr))) return hr;
      // A null member is refused, because the rest of the class calls its members without testing
      // them. Envelope and spatial reference may be null.
      if (!member) return Error(E_FAIL, c_msgDamagedStream, 0, IID_IPersistStream);
      read.push_back(std::move(member));
    }
    ComPtr<ISpatialReference> sr;
    if (FAILED(hr = LoadObject(sr.VoidAddress(), IID_ISpatialReference, stream, nullptr))) return hr;
    unsigned char allow = 0;
    if (FAILED(hr = ObStreamReadValue(stream, allow))) return hr;
    // The last allocation takes place before the bag is emptied, so running out of memory here
    // still leaves the old content intact.
    BaseArray<IGeometry*> members(static_cast<LONG>(read.size()));
    for (ComPtr<IGeometry>& member : read) members.data[members.count++] = member.Detach();
    SetEmpty();
    m_members = std::move(members);
    putref_SpatialReference(sr.Get());
    // The envelope read stands for the members read; set after the reference, which drops it.
    if (m_envelope) m_envelope->Release();
    m_envelope = envelope.Detach();
    // Set directly and not through put_AllowIndexing, so the loaded members keep the setting they
    // were saved with.
    m_allowIndexing = allow != 0;
    return S_OK;
  });
}

HRESULT GeometryBag::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // The fixed part is 2 bytes of version, 4 of count and 1 for the indexing flag. An empty bag
  // with neither envelope nor spatial reference comes to 7 + 16 + 16 = 39 bytes.
  uint64_t total = sizeof(short) + sizeof(int) + 1;
  HRESULT hr = RecordBound(m_envelope, total);
  for (LONG i = 0; SUCCEEDED(hr) && i < m_members.count; ++i) hr = RecordBound(m_members.data[i], total);
  if (SUCCEEDED(hr)) hr = RecordBound(m_spatialReference, total);
  if (FAILED(hr)) return hr;
  size->QuadPart = total;
  return S_OK;
}
HRESULT GeometryBag::IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = version == 0 ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}
HRESULT GeometryBag::ConvertToSupportedObject(LONG, IUnknown**) { return S_OK; }
// ---- Shape-buffer forms -------------------------------------------------------------------
// The bag has no shape type of its own: one geometry stands for all its members, the only
// member itself or the union of all of them in a multipoint, polyline or polygon.

HRESULT GeometryBag::UpdateShapeGeometry() {
  if (m_shapeGeometry) return S_OK;
  // A single member stands for the bag itself, not as a copy. ImportFromKOVAShapeEx depends on
  // this to reach the member.
  if (m_members.count == 1) {
    SetShapeGeometry(m_members.data[0]);
    return S_OK;
  }
  // With mixed members the highest dimension picks the type: points and polygons together give a
  // polygon. An empty bag has no type to offer and ends in the error below.
  UpdateDimension();
  kovaGeometryType type = kovaGeometryNull;
  switch (m_members.count == 0 ? kovaGeometryNoDimension : m_dimension) {
    case kovaGeometry0Dimension: type = kovaGeometryMultipoint; break;
    case kovaGeometry1Dimension: type = kovaGeometryPolyline; break;
    case kovaGeometry2Dimension: type = kovaGeometryPolygon; break;
    default: return Error(E_FAIL, c_msgNoShapeGeometry, 0, IID_IKOVAShape2);
  }
  ComPtr<IGeometry> shape;
  HRESULT hr = GeometryFactory::s_CreateEmptyGeometryByType(type, shape.Address());
  if (FAILED(hr)) return hr;
  // The reference is set before the union is built, so the result is made in the bag's own spatial
  // reference.
  shape->putref_SpatialReference(m_spatialReference);
  ComPtr<ITopologicalOperator> union_;
  if (FAILED(hr = union_.QueryFrom(shape.Get()))) return hr;
  // A failed union would stand for the members with some of them missing: no shape then.
  if (FAILED(hr = union_->ConstructUnion(static_cast<IEnumGeometry*>(this)))) return hr;
  // The cache takes a reference of its own and the ComPtr then gives up the first one. Only a
  // finished union gets this far, so a failed attempt is tried again on the next call.
  SetShapeGeometry(shape.Get());
  return S_OK;
}

template <class Call>
HRESULT GeometryBag::WithShape(Call&& call) {
  return vxGuard(this, IID_IKOVAShape2, [&]() -> HRESULT {
    HRESULT hr = UpdateShapeGeometry();
    if (FAILED(hr)) return hr;
    // This reference keeps the shape alive during the call, even if the caches are dropped
    // meanwhile.
    ComPtr<IKOVAShape2> shape;
    if (FAILED(shape.QueryFrom(m_shapeGeometry)))
      return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IKOVAShape2);
    return call(shape.Get());
  });
}

HRESULT GeometryBag::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  return WithShape([&](IKOVAShape2* shape) { return shape->QueryKOVAShapeType(type, modifiers); });
}
HRESULT GeometryBag::GetModifierOffset(LONG modifier, LONG* offset) {
  return WithShape([&](IKOVAShape2* shape) { return shape->GetModifierOffset(modifier, offset); });
}
HRESULT GeometryBag::get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) {
  return WithShape([&](IKOVAShape2* shape) { return shape->get_KOVAShapeSizeEx2(exportFlags, size); });
}
HRESULT GeometryBag::ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) {
  return WithShape([&](IKOVAShape2* shape) { return shape->ExportToKOVAShapeEx2(exportFlags, size, buffer); });
}

// Only a bag of one member reads a shape buffer, into that member: the union that stands for
// several members is rebuilt from them whenever they change, so an import into it would be
// lost unseen.
HRESULT GeometryBag::ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (m_members.count != 1) return Error(E_FAIL, c_msgImportNeedsOneMember, 0, IID_IKOVAShape2);
  // With exactly one member the shape is that member, so the buffer is read straight into it.
  HRESULT hr = WithShape([&](IKOVAShape2* shape) { return shape->ImportFromKOVAShapeEx(importFlags, size, buffer); });
  // The member may have changed even when it refused part of the buffer.
  DropCaches();
  return hr;
}
HRESULT GeometryBag::ImportFromKOVAShape(LONG*, BYTE*) { return E_NOTIMPL; }
HRESULT GeometryBag::NonTrustedImportFromKOVAShape(LONG*, BYTE*) { return E_NOTIMPL; }
HRESULT GeometryBag::AttachToKOVAShape(LONG*, BYTE*) { return E_NOTIMPL; }

}  // namespace KOVA
