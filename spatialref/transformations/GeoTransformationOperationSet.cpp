// The operation set: entries in insertion order, each key derived afresh from its
// transformation's systems; lookups are linear scans.
#include "spatialref/transformations/GeoTransformationOperationSet.h"

#include <cstring>
#include <utility>

#include "framework/Messages.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

// The geographic system a spatial reference stands on: itself, a projected system's
// geographic part, or null.
IGeographicCoordinateSystem* GeographicOf(ISpatialReference* sr) {
  // The caller owns the reference this returns. The geographic interface is tried first, so a
  // system that is already geographic comes back as itself.
  if (!sr) return nullptr;
  ComPtr<IGeographicCoordinateSystem> gcs;
  if (SUCCEEDED(gcs.QueryFrom(sr))) return gcs.Detach();
  ComPtr<IProjectedCoordinateSystem> pcs;
  if (FAILED(pcs.QueryFrom(sr))) return nullptr;
  IGeographicCoordinateSystem* part = nullptr;
  if (FAILED(pcs->get_GeographicCoordinateSystem(&part))) return nullptr;
  return part;
}

// Directions are read by their bytes: a client may pass any 32-bit value, while only 0 and 1
// are values of the enumeration (loading another one is undefined).
int RawDirection(const kovaTransformDirection& d) {
  int v = 0;
  std::memcpy(&v, &d, sizeof v);
  return v;
}

// The entry's key: its transformation's pair, swapped for direction 1.
struct Key {
  ComPtr<IGeographicCoordinateSystem> first;
  ComPtr<IGeographicCoordinateSystem> second;
};

// Any direction other than 1 keeps the forward order. For a transformation from A to B, direction
// 0 gives (A, B) and direction 1 gives (B, A). A side without a geographic system stays null in
// the key.
Key KeyOf(kovaTransformDirection direction, IGeoTransformation* transformation) {
  Key key;
  GeoTransformationOperationSet::s_GeoTransformationGCSs(transformation, key.first.Address(), key.second.Address());
  if (RawDirection(direction) == 1) key.first.Swap(key.second);
  return key;
}

}  // namespace

void GeoTransformationOperationSet::s_GeoTransformationGCSs(IGeoTransformation* transformation,
                                                            IGeographicCoordinateSystem** from,
                                                            IGeographicCoordinateSystem** to) {
  *from = nullptr;
  *to = nullptr;
  if (!transformation) return;
  ComPtr<IGeoTransformationImpl> impl;
  // When the object answers this interface its result is final: a failing GetGCSs leaves both
  // sides null and the spatial references are not tried.
  if (SUCCEEDED(impl.QueryFrom(transformation))) {
    if (FAILED(impl->GetGCSs(from, to))) {
      // A failure hands out nothing, whatever the callee left behind.
      if (*from) (*from)->Release();
      if (*to) (*to)->Release();
      *from = *to = nullptr;
    }
    return;
  }
  ComPtr<ISpatialReference> a, b;
  if (FAILED(transformation->GetSpatialReferences(a.Address(), b.Address()))) return;
  *from = GeographicOf(a.Get());
  *to = GeographicOf(b.Get());
}

GeoTransformationOperationSet::GeoTransformationOperationSet(IUnknown* outer) : Unknown(outer) {}

GeoTransformationOperationSet::~GeoTransformationOperationSet() { Clear(); }

HRESULT GeoTransformationOperationSet::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IGeoTransformationOperationSet>(this, iid, out);
  return hr == S_OK ? S_OK : Unknown::InternalQueryInterface(iid, out);
}

HRESULT GeoTransformationOperationSet::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_GeoTransformationOperationSet;
  return S_OK;
}

// Compares engine handles, not contents, so it costs two calls. Null references, failed reads and
// zero handles are never equal, not even to each other.
bool GeoTransformationOperationSet::s_SpatialReferencesAreEqualFast(ISpatialReference* a, ISpatialReference* b) {
  if (!a || !b) return false;
  LONG_PTR ia = 0, ib = 0;
  if (FAILED(a->get_SpatialReferenceImpl(&ia)) || FAILED(b->get_SpatialReferenceImpl(&ib))) return false;
  return ia != 0 && ia == ib;
}

// Keys are rebuilt for each entry on every call, so the cost grows with the count, and a change to
// a stored transformation's systems shows at the next lookup.
int32_t GeoTransformationOperationSet::FindXForm(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to) {
  if (!from || !to) return -1;
  for (LONG i = 0; i < m_entries.Count(); ++i) {
    Key key = KeyOf(m_entries[i].direction, m_entries[i].transformation);
    // An entry lacking either system cannot be found by key, though Find and Next still reach it.
    if (!key.first || !key.second) continue;
    if (s_SpatialReferencesAreEqualFast(key.first.Get(), from) && s_SpatialReferencesAreEqualFast(key.second.Get(), to))
      return static_cast<int32_t>(i);
  }
  return -1;
}

// The local key holds its references until the search returns, because the other overload works on
// bare pointers.
int32_t GeoTransformationOperationSet::FindXForm(kovaTransformDirection direction, IGeoTransformation* transformation) {
  Key key = KeyOf(direction, transformation);
  return FindXForm(key.first.Get(), key.second.Get());
}

// The index must be valid, as nothing here checks it; callers pass only a non-negative FindXForm
// result.
void GeoTransformationOperationSet::RemoveAt(int32_t index) {
  IGeoTransformation* gone = m_entries[index].transformation;
  LONG later = m_entries.count - index - 1;
  // The ranges overlap, hence memmove. With 5 entries and index 1, later is 3 and entries 2 to 4
  // move to 1 to 3. The pointers move with their references, so no counts change.
  if (later > 0) std::memmove(&m_entries.data[index], &m_entries.data[index + 1], static_cast<size_t>(later) * sizeof(Entry));
  --m_entries.count;
  if (m_entries.owned && m_entries.capacity - m_entries.count > 128) {
    // Best effort: a smaller buffer that cannot be had leaves the larger one in use.
    try {
      m_entries.Set(m_entries.data, m_entries.count, false);
    } catch (...) {
    }
  }
  // Released last, once the array and count are consistent again, since a final release can run
  // outside code.
  if (gone) gone->Release();
}

void GeoTransformationOperationSet::Clear() {
  // Detached first: a transformation's release cannot reach a half-emptied set.
  LONG n = m_entries.count;
  Entry* entries = m_entries.Detach();
  for (LONG i = 0; i < n; ++i)
    if (entries[i].transformation) entries[i].transformation->Release();
  if (entries) HeapFree(m_entries.heap, 0, entries);
}

// Stores the transformation under both directions whatever direction is passed, each entry with
// its own reference. A new one from A to B therefore adds two entries, keyed (A, B) and (B, A).
HRESULT GeoTransformationOperationSet::Set(kovaTransformDirection /*direction*/, IGeoTransformation* transformation) {
  if (!transformation) return E_POINTER;
  return vxGuard(this, IID_IGeoTransformationOperationSet, [&]() -> HRESULT {
    for (int d = 0; d <= 1; ++d) {
      kovaTransformDirection dir = static_cast<kovaTransformDirection>(d);
      int32_t i = FindXForm(dir, transformation);
      if (i < 0) {
        m_entries.Insert(Entry{dir, transformation});  // throws before the reference is taken
        transformation->AddRef();
      } else {
        // The new reference is taken before the old one is released, because both may be the same
        // object.
        transformation->AddRef();
        IGeoTransformation* old = std::exchange(m_entries[i].transformation, transformation);
        // The direction can change too. If T1 from A to B is stored and T2 from B to A is set, T2
        // forward replaces the (B, A) entry that held T1 in direction 1.
        m_entries[i].direction = dir;
        if (old) old->Release();
      }
    }
    return S_OK;
  });
}

HRESULT GeoTransformationOperationSet::Get(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to,
                                           kovaTransformDirection* direction, IGeoTransformation** transformation) {
  if (!from || !to || !direction || !transformation) return E_POINTER;
  *transformation = nullptr;
  int32_t i = FindXForm(from, to);
  // A missing pair is still S_OK: callers must test the returned transformation for null, and
  // direction is left unwritten.
  if (i < 0) return S_OK;
  *direction = m_entries[i].direction;
  *transformation = m_entries[i].transformation;
  (*transformation)->AddRef();
  return S_OK;
}

// Searches by object, not by key: same pointer, then same COM identity, then IClone equality, from
// cheapest to dearest.
HRESULT GeoTransformationOperationSet::Find(kovaTransformDirection direction, IGeoTransformation* transformation,
                                            VARIANT_BOOL* found) {
  if (found) *found = VARIANT_FALSE;
  if (!transformation) return E_POINTER;
  ComPtr<IClone> clone;
  clone.QueryFrom(transformation);
  ComPtr<IUnknown> identity;
  identity.QueryFrom(transformation);
  for (LONG i = 0; i < m_entries.Count(); ++i) {
    IGeoTransformation* t = m_entries[i].transformation;
    bool match = t == transformation;
    if (!match && identity) {
      ComPtr<IUnknown> other;
      match = SUCCEEDED(other.QueryFrom(t)) && other.Get() == identity.Get();
    }
    if (!match && clone) {
      ComPtr<IClone> entryClone;
      VARIANT_BOOL equal = VARIANT_FALSE;
      // The HRESULT alone decides; a failure, such as the error for another class, counts as no
      // match.
      match = SUCCEEDED(entryClone.QueryFrom(t)) && entryClone->IsEqual(clone.Get(), &equal) == S_OK;
    }
    // A match in the other direction does not end the scan, since Set stores one object twice.
    // With T at 0 forward and at 1 reversed, Find for direction 1 passes entry 0 and succeeds at
    // 1.
    if (match && RawDirection(m_entries[i].direction) == RawDirection(direction)) {
      if (found) *found = VARIANT_TRUE;
      return S_OK;
    }
  }
  return S_FALSE;
}

// Removes by key and in one direction only: the opposite entry stays, and the entry removed may
// hold a different transformation between the same systems.
HRESULT GeoTransformationOperationSet::Remove(kovaTransformDirection direction, IGeoTransformation* transformation) {
  if (!transformation) return E_POINTER;
  int32_t i = FindXForm(direction, transformation);
  if (i < 0) return S_FALSE;
  RemoveAt(i);
  return S_OK;
}

HRESULT GeoTransformationOperationSet::RemoveByKey(IGeographicCoordinateSystem* from, IGeographicCoordinateSystem* to) {
  if (!from || !to) return E_POINTER;
  int32_t i = FindXForm(from, to);
  if (i < 0) return S_FALSE;
  RemoveAt(i);
  return S_OK;
}

HRESULT GeoTransformationOperationSet::Next(kovaTransformDirection* direction, IGeoTransformation** transformation) {
  if (!direction || !transformation) return E_POINTER;
  // Checked against the current count, so a cursor left beyond the end after removals yields
  // S_FALSE instead of reading past the array.
  if (m_cursor < 0 || m_cursor >= m_entries.Count()) return S_FALSE;
  const Entry& e = m_entries[m_cursor];
  *direction = e.direction;
  *transformation = e.transformation;
  if (e.transformation) e.transformation->AddRef();
  ++m_cursor;
  return S_OK;
}

HRESULT GeoTransformationOperationSet::Reset() {
  m_cursor = 0;
  return S_OK;
}

HRESULT GeoTransformationOperationSet::RemoveAll() {
  Clear();
  return S_OK;
}

// Counts entries, not distinct transformations, so one stored in both directions counts twice.
HRESULT GeoTransformationOperationSet::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_entries.Count();
  return S_OK;
}

}  // namespace KOVA
