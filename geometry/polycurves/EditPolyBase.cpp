// The edit representation's lifecycle: construction from the shape representation and by copy,
// assignment, emptying, the caches of envelope and length, invalidation, the spatial reference,
// the snaps and the simplicity flag.
#include "geometry/polycurves/EditPolyBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/core/Measures.h"

namespace KOVA {

namespace {

// The attributes a part and a polycurve can carry: Z, M and ID.
constexpr uint8_t c_supportedAttributes = PathBase::c_SupportedPointPolyAttributes;

// The attributes an empty shape buffer's type word names: the simple types by their number,
// the general ones by their modifier bits (Z 31, M 30, ID 28). A simple type with the ID bit
// still names IDs: the reader takes an ID block after it and shape mode writes it again.
uint8_t AwarenessOfTypeWord(uint32_t word) {
  const uint8_t ids = (word & 0x10000000u) ? static_cast<uint8_t>(kovaAttrPointID) : 0;
  switch (word & 0xFF) {
    case kovaShapeGeneralPolyline:
    case kovaShapeGeneralPolygon:
      return static_cast<uint8_t>((word >> 24) & c_supportedAttributes);
    case kovaShapePolyline:
    case kovaShapePolygon:
      return ids;
    case kovaShapePolylineZ:
    case kovaShapePolygonZ:
      return kovaAttrZ | ids;
    case kovaShapePolylineZM:
    case kovaShapePolygonZM:
      return kovaAttrZ | kovaAttrM | ids;
    case kovaShapePolylineM:
    case kovaShapePolygonM:
      return kovaAttrM | ids;
    default:
      return 0;
  }
}

}  // namespace

EditPolyBase::EditPolyBase(IUnknown* outer) : PolycurveRepresentation(outer) { WKS::SetEmpty(m_envelope); }

EditPolyBase::EditPolyBase(IUnknown* outer, const EditPolyBase& source)
    : PolycurveRepresentation(outer),
      m_envelope(source.m_envelope),
      m_length(source.m_length),
      m_zMin(source.m_zMin),
      m_mMin(source.m_mMin),
      m_zMax(source.m_zMax),
      m_mMax(source.m_mMax),
      m_flags(source.m_flags),
      m_awareness(source.m_awareness),
      m_definedAttributes(source.m_definedAttributes),
      m_simpleAttributes(source.m_simpleAttributes),
      m_changed(false) {
  // The destructor does not run for a constructor that throws: what was cloned so far goes here.
  try {
    ClonePartsInto(source, m_parts);
  } catch (...) {
    ReleaseParts(m_parts);
    throw;
  }
  m_spatialReference = source.m_spatialReference;
  if (m_spatialReference) m_spatialReference->AddRef();
  // The index-checked mark belongs to the facade that checked; a copy has its own facade.
  m_flags = static_cast<uint16_t>(m_flags & ~c_IndexChecked);
}

void EditPolyBase::SwapGeometry(EditPolyBase& other) noexcept {
  std::swap(m_spatialReference, other.m_spatialReference);
  std::swap(m_parts, other.m_parts);
  std::swap(m_envelope, other.m_envelope);
  std::swap(m_length, other.m_length);
  std::swap(m_zMin, other.m_zMin);
  std::swap(m_mMin, other.m_mMin);
  std::swap(m_zMax, other.m_zMax);
  std::swap(m_mMax, other.m_mMax);
  std::swap(m_flags, other.m_flags);
  std::swap(m_awareness, other.m_awareness);
  std::swap(m_definedAttributes, other.m_definedAttributes);
  std::swap(m_simpleAttributes, other.m_simpleAttributes);
  std::swap(m_changed, other.m_changed);
  std::swap(m_mIndex, other.m_mIndex);
  std::swap(m_attributeOffsets, other.m_attributeOffsets);
}

EditPolyBase::~EditPolyBase() {
  DropMIndex();
  ReleaseParts(m_parts);
  if (m_spatialReference) m_spatialReference->Release();
}

void EditPolyBase::ReleaseParts(BaseArray<IPath*>& parts) noexcept {
  for (LONG i = 0; i < parts.Count(); ++i)
    if (parts[i]) parts[i]->Release();
  parts.RemoveAll();
}

// The clones go into parts, sized once for the final count.
void EditPolyBase::ClonePartsInto(const EditPolyBase& source, BaseArray<IPath*>& parts) {
  const LONG n = source.m_parts.Count();
  if (n > 0) parts.Reserve(n);
  for (LONG i = 0; i < n; ++i) {
    IPath* copy = nullptr;
    HRESULT hr = ClonePart(source.m_parts[i], &copy);
    if (FAILED(hr)) throw BuildFailure{hr};
    parts.Insert(copy);
  }
}

HRESULT EditPolyBase::ClonePart(IUnknown* part, IPath** copy) {
  *copy = nullptr;
  ComPtr<IClone> clonable;
  HRESULT hr = clonable.QueryFrom(part);
  if (FAILED(hr)) return hr;
  ComPtr<IClone> cloned;
  hr = clonable->Clone(cloned.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IPath> path;
  hr = path.QueryFrom(cloned.Get());
  if (FAILED(hr)) return hr;
  *copy = path.Detach();
  return S_OK;
}

void EditPolyBase::DropMIndex() noexcept {
  if (m_mIndex) {
    MIndexMgr* index = m_mIndex;
    m_mIndex = nullptr;
    index->Release();
  }
}

void EditPolyBase::StoreSpatialReference(ISpatialReference* sr) {
  ComPtr<ISpatialReference2> next;
  if (sr) next.QueryFrom(sr);  // one without ISpatialReference2 leaves none
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = next.Detach();
}

// ---- Identity -----------------------------------------------------------------------------------

HRESULT EditPolyBase::AnswerEditFaces(REFIID iid, void** out, bool polyline) {
  constexpr auto AnyOf = &PolyBase::AnyOf;
  auto hand = [&](auto* face) {
    *out = face;
    AddRef();
    return S_OK;
  };
  if (IsEqualGUID(iid, IID_IHitTest)) return hand(static_cast<IHitTest*>(this));
  if (IsEqualGUID(iid, IID_IAttributeAwareness)) return hand(static_cast<IAttributeAwareness*>(this));
  if (AnyOf(iid, {&IID_IPolycurve, &IID_IPolycurve2, &IID_IPolycurve3})) return hand(static_cast<IPolycurve3*>(this));
  if (IsEqualGUID(iid, IID_IPolycurve4)) return hand(static_cast<IPolycurve4*>(this));
  if (AnyOf(iid, {&IID_IConstructCurve, &IID_IConstructCurve2}) || (polyline && IsEqualGUID(iid, IID_IConstructCurve3)))
    return hand(static_cast<IConstructCurve3*>(this));
  if (AnyOf(iid, {&IID_IMCollection, &IID_IMSegmentation}) ||
      (polyline && AnyOf(iid, {&IID_IMSegmentation2, &IID_IMSegmentation3})))
    return hand(static_cast<IMSegmentation3*>(this));
  if (AnyOf(iid, {&IID_IZCollection, &IID_IZ, &IID_IZ2})) return hand(static_cast<IZ2*>(this));
  if (AnyOf(iid, {&IID_IVertexAttribute, &IID_IVertexAttribute2})) return hand(static_cast<IVertexAttribute2*>(this));
  return S_FALSE;
}

// ---- IGeometry ---------------------------------------------------------------------------------

HRESULT EditPolyBase::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

// Every part gets the reference first; their answers do not matter to the polycurve's.
HRESULT EditPolyBase::putref_SpatialReference(ISpatialReference* sr) {
  for (LONG i = 0; i < m_parts.Count(); ++i) m_parts[i]->putref_SpatialReference(sr);
  StoreSpatialReference(sr);
  return S_OK;
}

HRESULT EditPolyBase::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    VARIANT_BOOL partEmpty = VARIANT_TRUE;
    if (m_parts[i]->get_IsEmpty(&partEmpty) != S_OK) {
      *empty = partEmpty;
      return S_FALSE;
    }
  }
  *empty = VARIANT_TRUE;
  return S_OK;
}

HRESULT EditPolyBase::SetEmpty() {
  ReleaseParts(m_parts);
  InvalThis(geometryInvalAll, false);
  SetSimplified();
  return S_OK;
}

HRESULT EditPolyBase::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  envelope->putref_SpatialReference(m_spatialReference);
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(envelope))) {
    aware->ClearAttributesAndAwareness();
    if (m_awareness) aware->put_AttributeAwareness(m_awareness & PathBase::c_SupportedEnvelopeAttributes);
  }
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (get_IsEmpty(&empty) == S_OK) return envelope->SetEmpty();
  UpdateEnvelope();
  HRESULT hr = envelope->PutWKSCoords(&m_envelope);
  if (FAILED(hr)) return hr;
  UpdateAttributes();
  // A summary that could not be made is not handed out as ranges.
  if (!(m_flags & c_AttributesValid)) return S_OK;
  if (m_awareness & kovaAttrZ) {
    envelope->put_ZMin(m_zMin);
    envelope->put_ZMax(m_zMax);
  }
  if (m_awareness & kovaAttrM) {
    envelope->put_MMin(m_mMin);
    envelope->put_MMax(m_mMax);
  }
  return S_OK;
}

HRESULT EditPolyBase::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    ComPtr<IEnvelope> made;
    made.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = QueryEnvelope(made.Get());
    if (SUCCEEDED(hr)) *envelope = made.Detach();
    return hr;
  });
}

// ---- Snapping ---------------------------------------------------------------------------------

// The parts before a failing one stay snapped; only a complete snap invalidates.
HRESULT EditPolyBase::SnapParts() {
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    HRESULT hr = m_parts[i]->SnapToSpatialReference();
    if (FAILED(hr)) return hr;
  }
  InvalThis(geometryInvalGeometry, false);
  return S_OK;
}

HRESULT EditPolyBase::SnapToSpatialReference() {
  if (!UsesPrecision(m_spatialReference, false)) return S_OK;
  return SnapParts();
}

// The M grid: the parts snap Z and M while the thread's flag keeps their X and Y as they are.
HRESULT EditPolyBase::Snap() {
  if (!UsesPrecision(m_spatialReference, true)) return S_OK;
  ThreadGlobals* globals = GetGlobals();
  struct Restore {
    ThreadGlobals* g;
    bool saved;
    ~Restore() { g->explicitSnap = saved; }
  } restore{globals, globals->explicitSnap};
  globals->explicitSnap = true;
  return SnapParts();
}

// ---- Simplicity, envelope, openness ---------------------------------------------------------------

HRESULT EditPolyBase::get_IsKnownSimple(VARIANT_BOOL* knownSimple) {
  if (!knownSimple) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if ((m_flags & c_KnownSimple) || get_IsEmpty(&empty) == S_OK) {
    *knownSimple = VARIANT_TRUE;
    return S_OK;
  }
  *knownSimple = VARIANT_FALSE;
  return S_FALSE;
}

HRESULT EditPolyBase::put_IsKnownSimple(VARIANT_BOOL knownSimple) {
  if (knownSimple)
    m_flags |= c_KnownSimple;
  else
    m_flags = static_cast<uint16_t>(m_flags & ~c_KnownSimple);
  return S_OK;
}

void EditPolyBase::SetSimplified() { m_flags |= c_KnownSimple; }

HRESULT EditPolyBase::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  UpdateEnvelope();
  *envelope = m_envelope;
  return S_OK;
}

// The parts' boxes united in part order: the library's paths from their own caches, any other
// part through its envelope.
HRESULT EditPolyBase::UpdateEnvelope() {
  if (m_flags & c_EnvelopeValid) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    WKSEnvelope all = WKS::EmptyEnvelope();
    ComPtr<IEnvelope> scratch;
    for (LONG i = 0; i < m_parts.Count(); ++i) {
      WKSEnvelope part = WKS::EmptyEnvelope();
      if (PathBase* impl = PartImpl(i)) {
        part = impl->EnvelopeValue();
      } else {
        if (!scratch) scratch.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
        if (FAILED(m_parts[i]->QueryEnvelope(scratch.Get())) || FAILED(scratch->QueryWKSCoords(&part))) continue;
      }
      WKS::Normalize(part);
      if (!WKS::IsEmpty(part)) all = WKS::Union(all, part);
    }
    m_envelope = all;
    m_flags |= c_EnvelopeValid;
    return S_OK;
  });
}

// Open: there are parts and none is closed.
HRESULT EditPolyBase::get_IsOpen(VARIANT_BOOL* open) {
  if (!open) return E_POINTER;
  VARIANT_BOOL closed = VARIANT_TRUE;
  for (LONG i = 0; i < m_parts.Count(); ++i)
    if (m_parts[i]->get_IsClosed(&closed) == S_OK) break;
  const bool isOpen = closed == VARIANT_FALSE;
  *open = isOpen ? VARIANT_TRUE : VARIANT_FALSE;
  return isOpen ? S_OK : S_FALSE;
}

// ---- Length ------------------------------------------------------------------------------------------

namespace {

// Adds the 2D length of every segment of a part that is not one of the library's paths, as
// the part's segments answer it; a segment that refuses adds nothing.
void AddLengthsOf(IPath* part, PolyCore::MagnitudeSummer& lengths) {
  ComPtr<ISegmentCollection> segments;
  LONG n = 0;
  if (FAILED(segments.QueryFrom(part)) || FAILED(segments->get_SegmentCount(&n))) return;
  for (LONG j = 0; j < n; ++j) {
    ComPtr<ISegment> segment;
    double length = 0;
    if (SUCCEEDED(segments->get_Segment(j, segment.Address())) && SUCCEEDED(segment->get_Length(&length)))
      lengths.Add(length);
  }
}

}  // namespace

// One sum over every segment of every part, summed from the smallest up, so that many short
// segments beside long ones are not lost to rounding; a NaN length (an empty segment) makes
// the sum NaN. Lines are read in place from the parts' stores, curves by their values under
// each part's tolerance. A sum that runs out of memory throws and leaves the cache invalid.
void EditPolyBase::UpdateLength() {
  if (m_flags & c_LengthValid) return;
  int64_t total = 0;
  for (LONG i = 0; i < m_parts.Count(); ++i) total += PartSegmentCount(i);
  if (total > std::numeric_limits<LONG>::max() / 2) return;  // the cache stays invalid
  PolyCore::MagnitudeSummer lengths;
  lengths.Reserve(static_cast<size_t>(total));
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    PathBase* impl = PartImpl(i);
    if (!impl) {
      AddLengthsOf(m_parts[i], lengths);
      continue;
    }
    std::optional<ToleranceScope> scope;
    if (PolyCore::HoldsCurveValues(impl->Store())) scope.emplace(impl->SpatialReference(), false, 0);
    PolyCore::AddLengths(impl->Store(), lengths);
  }
  m_length = lengths.Sum();
  m_flags |= c_LengthValid;
}

// ---- Invalidation ------------------------------------------------------------------------------------

void EditPolyBase::InvalThis(geometryInvalWhatEnum what, bool notifyParts) {
  m_changed = true;
  DropMIndex();
  // The facade's segment index was built over the old geometry.
  m_flags = static_cast<uint16_t>(m_flags & ~c_IndexChecked);
  if (notifyParts) {
    for (LONG i = 0; i < m_parts.Count(); ++i) {
      ComPtr<ISegmentCollection> segments;
      if (SUCCEEDED(segments.QueryFrom(m_parts[i]))) segments->SegmentsChanged();
    }
  }
  uint16_t clear = 0;
  switch (what) {
    case geometryInvalEnvelope:
      clear = c_EnvelopeValid;
      break;
    case geometryInvalGeometry:
      clear = c_EnvelopeValid | c_LengthValid;
      break;
    case geometryInvalAttributes:
      clear = c_AttributesValid | c_MsAscend;
      break;
    case geometryInvalAll:
      clear = c_EnvelopeValid | c_AttributesValid | c_LengthValid | c_KnownSimple | c_MsAscend;
      break;
  }
  m_flags = static_cast<uint16_t>(m_flags & ~clear);
}

// ---- Construction from the shape representation ------------------------------------------------------

namespace {

// A buffer's arrays of doubles lie where its layout puts them, 4-byte aligned only after an
// odd count of 32-bit words: such an array is read through an aligned copy.
template <class T>
const T* Aligned(const T* values, LONG n, std::vector<T>& copy) {
  if (reinterpret_cast<uintptr_t>(values) % alignof(T) == 0) return values;
  copy.resize(static_cast<size_t>(n));
  std::memcpy(copy.data(), values, sizeof(T) * static_cast<size_t>(n));
  return copy.data();
}

// A buffer's Z or M values, or null when the block is absent or holds no number (NaN and the
// no-data value are empty). A NaN of other bits than the library's own is kept as a value: the
// parts then write it again as it was read, where parts without values would write their NaN.
const double* HoldsValues(const double* values, double storedMin, LONG n, std::vector<double>& copy) {
  if (!values) return nullptr;
  const double* aligned = Aligned(values, n, copy);
  if (!std::isnan(storedMin)) return aligned;
  const uint64_t empty = std::bit_cast<uint64_t>(c_WKSNaN);
  for (LONG i = 0; i < n; ++i)
    if (std::bit_cast<uint64_t>(Shape::ReadNoData(aligned[i])) != empty) return aligned;
  return nullptr;
}

}  // namespace

// The parts are built aside and installed only when every one could be made, so a buffer whose
// curve records do not fit its points leaves the representation as it was.
HRESULT EditPolyBase::_Assign(const ShapePolyBase& shape) {
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    BaseArray<IPath*> parts(0);
    struct Guard {
      BaseArray<IPath*>& parts;
      ~Guard() { ReleaseParts(parts); }
    } guard{parts};
    uint8_t awareness = 0;
    if (shape.m_pointCount == 0) {
      awareness = AwarenessOfTypeWord(shape.m_typeWord);
    } else {
      if (shape.m_zs) awareness |= kovaAttrZ;
      if (shape.m_ms) awareness |= kovaAttrM;
      if (shape.m_ids) awareness |= kovaAttrPointID;
      // An attribute block of empty values makes aware parts without values. The block is
      // known empty by its stored minimum; a buffer whose minimum is empty but whose values are
      // not still hands them on, as shape mode shows them.
      const LONG pointCount = shape.m_pointCount;
      std::vector<WKSPoint> pointCopy;
      std::vector<double> zCopy, mCopy;
      const WKSPoint* points = Aligned(shape.m_points, pointCount, pointCopy);
      const double* zs = HoldsValues(shape.m_zs, shape.m_zRange[0], pointCount, zCopy);
      const double* ms = HoldsValues(shape.m_ms, shape.m_mRange[0], pointCount, mCopy);
      const LONG* ids = shape.m_ids;
      const BYTE* records = shape.m_curveCount > 0 ? shape.m_curves : nullptr;
      const BYTE* recordsEnd = records ? shape.m_curves + shape.m_curveBytes : nullptr;
      const LONG partCount = shape.m_partCount;
      parts.Reserve(partCount);
      // The part builders take this representation's awareness and spatial reference.
      const uint8_t savedAwareness = m_awareness;
      ISpatialReference* savedSr = m_spatialReference;
      ComPtr<ISpatialReference2> sr;
      if (shape.m_spatialReference) sr.QueryFrom(shape.m_spatialReference);
      m_awareness = awareness;
      m_spatialReference = sr.Get();
      struct RestoreOwn {
        EditPolyBase* self;
        uint8_t awareness;
        ISpatialReference* sr;
        ~RestoreOwn() {
          self->m_awareness = awareness;
          self->m_spatialReference = sr;
        }
      } restore{this, savedAwareness, savedSr};
      ToleranceScope scope(sr.Get(), false, 0);
      const BYTE* cursor = records;
      for (LONG p = 0; p < partCount; ++p) {
        int32_t start = 0, next = pointCount;
        std::memcpy(&start, shape.m_partStarts + p, 4);
        if (p + 1 < partCount) std::memcpy(&next, shape.m_partStarts + p + 1, 4);
        if (start < 0 || next < start || next > pointCount) return Error(VX_E_WRONG_TYPE, c_msgShapeCounts, 0, IID_IPolycurve);
        const LONG n = next - start;
        LONG used = 0;
        IPath* part = nullptr;
        HRESULT hr = CreatePart(n, points + start, zs ? zs + start : nullptr, ms ? ms + start : nullptr,
                                ids ? ids + start : nullptr, start, cursor, recordsEnd, &used, &part);
        if (FAILED(hr)) return hr;
        parts.Insert(part);
        if (cursor) cursor += used;
      }
    }
    ComPtr<ISpatialReference2> sr;
    if (shape.m_spatialReference) sr.QueryFrom(shape.m_spatialReference);
    // From here nothing fails.
    SetEmpty();
    std::swap(m_parts, parts);
    m_awareness = awareness;
    m_definedAttributes = m_simpleAttributes = 0;
    if (m_spatialReference) m_spatialReference->Release();
    m_spatialReference = sr.Detach();
    m_flags = shape.m_knownSimple ? c_KnownSimple : 0;
    // The stored box as it is, also that of a buffer without points (one-point parts widen the
    // box of what the parts write, though they are not written): shape mode keeps it too.
    m_envelope = shape.m_envelope;
    m_flags |= c_EnvelopeValid;
    return S_OK;
  });
}

// ---- Assignment -----------------------------------------------------------------------------------

// The copy is built aside: a source that lacks an interface or whose part cannot be cloned
// leaves this representation as it was (also when the source is this very geometry).
HRESULT EditPolyBase::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    ComPtr<ITopologicalOperator> topology;
    ComPtr<IAttributeAwareness> aware;
    ComPtr<IGeometry> geometry;
    ComPtr<IGeometryCollection> collection;
    HRESULT hr = topology.QueryFrom(source);
    if (SUCCEEDED(hr)) hr = aware.QueryFrom(source);
    if (SUCCEEDED(hr)) hr = geometry.QueryFrom(source);
    if (SUCCEEDED(hr)) hr = collection.QueryFrom(source);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL knownSimple = VARIANT_FALSE;
    const bool simple = topology->get_IsKnownSimple(&knownSimple) == S_OK;
    LONG awareness = 0;
    hr = aware->get_AttributeAwareness(&awareness);
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sourceSr;
    hr = geometry->get_SpatialReference(sourceSr.Address());
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference2> sr;
    if (sourceSr) sr.QueryFrom(sourceSr.Get());
    LONG n = 0;
    hr = collection->get_GeometryCount(&n);
    if (FAILED(hr)) return hr;
    BaseArray<IPath*> parts(0);
    struct Guard {
      BaseArray<IPath*>& parts;
      ~Guard() { ReleaseParts(parts); }
    } guard{parts};
    if (n > 0) parts.Reserve(n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      hr = collection->get_Geometry(i, part.Address());
      if (FAILED(hr)) return hr;
      IPath* copy = nullptr;
      hr = ClonePart(part.Get(), &copy);
      if (FAILED(hr)) return hr;
      parts.Insert(copy);
    }
    SetEmpty();
    std::swap(m_parts, parts);
    m_flags = simple ? c_KnownSimple : 0;
    m_awareness = static_cast<uint8_t>(awareness & c_supportedAttributes);
    m_definedAttributes = m_simpleAttributes = 0;
    if (m_spatialReference) m_spatialReference->Release();
    m_spatialReference = sr.Detach();
    return S_OK;
  });
}

}  // namespace KOVA
