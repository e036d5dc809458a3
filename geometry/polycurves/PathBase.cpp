// The path base's construction and builders, copy, caches, emptiness, envelope, lengths,
// spatial reference, projection and snapping.
#include "geometry/polycurves/PathBase.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/polycurves/CurveValueQueries.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/MagnitudeSum.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/LineEndsProjection.h"
#include "geometry/segments/SegmentFactory.h"
#include "geometry/segments/SegmentGeneric.h"
#include "obcore/wks.h"

using WKS::EmptyEnvelope;
using WKS::Union;

namespace KOVA {

using PolyCore::Ends;
using PolyCore::PartStore;
using PolyCore::Special;

namespace {

// Stored Ms below this are the no-data value of outside forms: empty.
constexpr double c_NoDataM = -1e38;
double ReadM(double m) { return m < c_NoDataM ? NumericConstants::TheNaN : m; }

// Segments held while an operation makes them; released unless taken.
class HeldSegments {
 public:
  explicit HeldSegments(LONG n) { m_items.reserve(static_cast<size_t>(n)); }
  ~HeldSegments() {
    for (ISegment* s : m_items) s->Release();
  }
  HeldSegments(const HeldSegments&) = delete;
  HeldSegments& operator=(const HeldSegments&) = delete;
  void Add(ISegment* s) { m_items.push_back(s); }  // room reserved: never throws
  ISegment* operator[](size_t i) const { return m_items[i]; }
  size_t size() const { return m_items.size(); }
  void Forget() { m_items.clear(); }

 private:
  std::vector<ISegment*> m_items;
};

// A copy of the segment, as the caller's one reference.
HRESULT CopyOf(ISegment* segment, ISegment** copy) {
  *copy = nullptr;
  IClone* clone = nullptr;
  HRESULT hr = segment->QueryInterface(IID_IClone, reinterpret_cast<void**>(&clone));
  if (FAILED(hr)) return hr;
  IClone* made = nullptr;
  hr = clone->Clone(&made);
  clone->Release();
  if (FAILED(hr)) return hr;
  hr = made->QueryInterface(IID_ISegment, reinterpret_cast<void**>(copy));
  made->Release();
  return hr;
}

constexpr double c_NaN = NumericConstants::TheNaN;

// A line's record as the line would store its ends: a NaN coordinate anywhere makes it empty.
Ends LineRecord(const WKSPoint& from, const WKSPoint& to) {
  if (std::isnan(from.X) || std::isnan(from.Y) || std::isnan(to.X) || std::isnan(to.Y)) [[unlikely]]
    return Ends{{c_NaN, c_NaN}, {c_NaN, c_NaN}};
  return Ends{from, to};
}

// The values of the side arrays `held` names; empty elsewhere.
SegmentSlots::EndValues Restricted(const SegmentSlots::EndValues& v, uint8_t held) {
  SegmentSlots::EndValues r{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
  for (int e = 0; e < 2; ++e) {
    if (held & PolyCore::c_AwareZ) r.z[e] = v.z[e];
    if (held & PolyCore::c_AwareM) r.m[e] = v.m[e];
    if (held & PolyCore::c_AwareID) r.id[e] = v.id[e];
  }
  return r;
}

// Segments appended to a store in runs, each run one edit of the store: records, their side
// array entries (those the store holds), curve values and live objects in path order.
class StoreWriter {
 public:
  explicit StoreWriter(PartStore& store) : m_store(store), m_held(store.Held()) {}
  ~StoreWriter() {
    for (const PolyCore::IncomingSpecial& s : m_specials) SegmentSlots::Release(s);
  }
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  // A line record; values only where the store holds side arrays.
  void Line(const Ends& ends, const SegmentSlots::EndValues* values) {
    Values(values);
    m_ends[m_count++] = ends;
    if (m_count == c_Run) Flush();
  }
  void Curve(const PolyCore::CurveValue& value, const SegmentSlots::EndValues* values) {
    CurveSlot() = value;
    CommitCurve(values);
  }
  // The next curve's value, for the caller to write in place (a decoder writes it once) and
  // then commit; a slot not committed is the same slot at the next call, and goes with the
  // writer.
  PolyCore::CurveValue& CurveSlot() {
    if (m_curves.capacity() == 0) m_curves.reserve(c_Run);  // pointers into it stay put
    if (!m_slotOpen) {
      m_curves.emplace_back();
      m_slotOpen = true;
    }
    return m_curves.back();
  }
  void CommitCurve(const SegmentSlots::EndValues* values) {
    m_slotOpen = false;
    PolyCore::IncomingSpecial in;
    in.index = m_count;
    in.curve = &m_curves.back();
    m_specials.push_back(in);
    Values(values);
    m_ends[m_count++] = PolyCore::EndsOf(m_curves.back());
    if (m_count == c_Run) Flush();
  }
  // Adopts the object (a reference of the store's own once the run is written).
  void Live(ISegment* object) {
    if (m_specials.capacity() == 0) m_specials.reserve(16);
    m_specials.emplace_back();  // room first: the adoption is not undone by a failed push
    m_specials.back() = SegmentSlots::Adopt(object);
    m_specials.back().index = m_count;
    Values(nullptr);
    m_ends[m_count++] = Ends{{c_NaN, c_NaN}, {c_NaN, c_NaN}};
    if (m_count == c_Run) Flush();
  }
  void Flush() {
    if (m_count == 0) return;
    PolyCore::SegmentRun run;
    run.count = m_count;
    run.ends = m_ends;
    run.z = (m_held & PolyCore::c_AwareZ) ? m_z : nullptr;
    run.m = (m_held & PolyCore::c_AwareM) ? m_m : nullptr;
    run.id = (m_held & PolyCore::c_AwareID) ? m_id : nullptr;
    run.specials = m_specials.data();
    run.specialCount = m_specials.size();
    m_store.Replace(m_store.Count(), 0, run);
    m_specials.clear();
    m_curves.clear();
    m_slotOpen = false;
    m_count = 0;
  }

 private:
  static constexpr size_t c_Run = 256;
  void Values(const SegmentSlots::EndValues* v) {
    if (!m_held) return;
    const size_t at = 2 * m_count;
    for (size_t e = 0; e < 2; ++e) {
      m_z[at + e] = v ? v->z[e] : c_NaN;
      m_m[at + e] = v ? v->m[e] : c_NaN;
      m_id[at + e] = v ? v->id[e] : 0;
    }
  }

  PartStore& m_store;
  const uint8_t m_held;
  size_t m_count = 0;
  Ends m_ends[c_Run];
  double m_z[2 * c_Run];
  double m_m[2 * c_Run];
  int32_t m_id[2 * c_Run];
  std::vector<PolyCore::IncomingSpecial> m_specials;
  std::vector<PolyCore::CurveValue> m_curves;
  bool m_slotOpen = false;  // the last of m_curves is CurveSlot's, not yet committed
};


// The curve records at the start of [records, recordsEnd) that name segments of the part of
// pointCount vertices from firstPointIndex on: the most curves its build can bring in, counted
// so that the store takes their room once. The walk stops where a record does not fit or names
// a later part's vertex; the build checks every record itself.
size_t CurvesOfPart(const BYTE* records, const BYTE* recordsEnd, LONG firstPointIndex, LONG pointCount) {
  const LONGLONG beyond = static_cast<LONGLONG>(firstPointIndex) + pointCount - 1;
  const size_t segments = pointCount > 1 ? static_cast<size_t>(pointCount) - 1 : 0;
  size_t n = 0;
  for (const BYTE* at = records; at && n < segments && recordsEnd - at >= 8;) {
    int32_t start = 0, type = 0;
    std::memcpy(&start, at, 4);
    std::memcpy(&type, at + 4, 4);
    const size_t bytes = CurveRecords::RecordBytes(type);
    if (start >= beyond || bytes == 0 || static_cast<size_t>(recordsEnd - at) - 4 < bytes) break;
    ++n;
    at += 4 + bytes;
  }
  return n;
}

// The library's own segment behind a face the library made (a builder's, a clone's).
Segment* OwnSegmentOf(ISegment* s) {
  ComPtr<IKOVASegmentImpl> own;
  if (FAILED(own.QueryFrom(s))) return nullptr;
  return dynamic_cast<Segment*>(own.Get());
}

// The kernel value of one of the library's curve classes, exactly of its class; false for
// anything else.
bool CurveValueOf(const Segment& s, PolyCore::CurveValue* value) {
  const std::type_info& type = typeid(s);
  if (type == typeid(Arc)) {
    *value = static_cast<const Arc&>(s).Value();
  } else if (type == typeid(BezierCurve)) {
    *value = static_cast<const BezierCurve&>(s).Value();
  } else if (type == typeid(EllipticArc)) {
    *value = static_cast<const EllipticArc&>(s).Value();
  } else {
    return false;
  }
  return true;
}

}  // namespace

PathAttributeState::PathAttributeState()
    : zMin(NumericConstants::TheNaN),
      mMin(NumericConstants::TheNaN),
      zMax(NumericConstants::TheNaN),
      mMax(NumericConstants::TheNaN),
      firstM(NumericConstants::TheNaN),
      lastM(NumericConstants::TheNaN) {}

PathBase::PathBase(IUnknown* outer) : Unknown(outer), m_point(nullptr), m_envelope(EmptyEnvelope()) {}

PathBase::~PathBase() {
  m_store.Clear();  // the live objects go while the path is whole
  delete m_attributes;
  if (m_spatialReference) m_spatialReference->Release();
}

ISegment* PathBase::LiveSegmentAt(LONG i) const {
  const size_t k = static_cast<size_t>(i);
  const auto specials = m_store.Specials();
  // Every slot special (a path walked through its objects): the k-th is slot k's.
  const Special* s = specials.size() == m_store.Count() ? &specials[k] : m_store.FindSpecial(k);
  return s && s->Live() ? SegmentSlots::ObjectOf(m_store.Live(*s)) : nullptr;
}

ISegment* PathBase::SegmentAt(LONG i) const {
  if (ISegment* live = LiveSegmentAt(i)) return live;
  return Promote(i);
}

ISegment* PathBase::SegmentUnlessLineRecord(LONG i) const {
  if (ISegment* live = LiveSegmentAt(i)) return live;
  return m_store.FindSpecial(static_cast<size_t>(i)) ? Promote(i) : nullptr;
}

ISegment* PathBase::Promote(LONG i) const {
  const size_t k = static_cast<size_t>(i);
  ComPtr<ISegment> made;
  made.Attach(SegmentSlots::MakeFromRecord(m_store, k, Awareness(), m_spatialReference));
  ISegment* object = made.Get();
  SegmentSlots::AdoptedRun adopted(&object, 1);
  // The side entries keep the values the object was made with.
  const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(m_store, k);
  PolyCore::SegmentRun run = adopted.Run();
  run.z = v.z;
  run.m = v.m;
  run.id = v.id;
  m_store.Replace(k, 1, run);
  adopted.Taken();
  return object;  // the store's reference keeps it
}

void PathBase::ReplaceSlots(LONG at, LONG goingAway, ISegment* const* segments, LONG count) {
  // Below 32 specials or before they doubled, a walk over them would cost more than it frees.
  const size_t specials = m_store.Specials().size();
  if (specials < m_specialsAtDemotion)
    m_specialsAtDemotion = static_cast<uint32_t>(specials);
  else if (specials >= 2 * static_cast<size_t>(m_specialsAtDemotion) + 32)
    DemoteUnheld(segments, static_cast<size_t>(count));
  SegmentSlots::AdoptedRun adopted(segments, static_cast<size_t>(count));
  m_store.Replace(static_cast<size_t>(at), static_cast<size_t>(goingAway), adopted.Run());
  adopted.Taken();
}

void PathBase::ExchangeLiveSlots(const LONG* indices, ISegment* const* segments, size_t n) {
  std::vector<PolyCore::IncomingSpecial> incoming;
  incoming.reserve(n);
  size_t taken = 0;
  struct GiveBack {
    std::vector<PolyCore::IncomingSpecial>& items;
    size_t& taken;
    ~GiveBack() {
      for (size_t k = taken; k < items.size(); ++k) SegmentSlots::Release(items[k]);
    }
  } giveBack{incoming, taken};
  for (size_t k = 0; k < n; ++k) incoming.push_back(SegmentSlots::Adopt(segments[k]));  // index 0 of its run
  for (; taken < n; ++taken) {
    assert(LiveSegmentAt(indices[taken]));  // an exchange of objects allocates nothing
    PolyCore::SegmentRun run;
    run.count = 1;
    run.specials = &incoming[taken];
    run.specialCount = 1;
    m_store.Replace(static_cast<size_t>(indices[taken]), 1, run);
  }
}

void PathBase::DemoteUnheld(ISegment* const* kept, size_t keptCount) {
  const auto specials = m_store.Specials();
  std::vector<ISegment*> keep(kept, kept + keptCount);
  std::sort(keep.begin(), keep.end());
  std::vector<PartStore::Demotion> demotions;
  const uint8_t awareness = Awareness(), held = m_store.Held();
  for (size_t k = 0; k < specials.size(); ++k) {
    const Special& s = specials[k];
    if (!s.Live()) continue;
    const PolyCore::LiveSlot& slot = m_store.Live(s);
    const Segment* own = SegmentSlots::OwnOf(s, slot);
    // The store's reference the only one: no client, enumerator or outer object holds it, so
    // no one can tell the object from the one a later promotion makes.
    if (!own || own->RefCount() != 1 || own->Outer() != const_cast<Segment*>(own)->NonDelegatingUnknown() ||
        own->SpatialReference() != m_spatialReference)
      continue;
    if (!keep.empty() && std::binary_search(keep.begin(), keep.end(), SegmentSlots::ObjectOf(slot))) continue;
    SegmentSlots::RecordForm form;
    if (!SegmentSlots::RecordOf(*own, awareness, held, &form)) continue;
    PartStore::Demotion& d = demotions.emplace_back();
    d.special = k;
    d.curve = form.curve;
    d.ends = form.ends;
    d.value = form.value;
    for (int e = 0; e < 2; ++e) {
      d.z[e] = form.values.z[e];
      d.m[e] = form.values.m[e];
      d.id[e] = form.values.id[e];
    }
  }
  m_store.Demote(demotions);
  m_specialsAtDemotion = static_cast<uint32_t>(m_store.Specials().size());
}

void PathBase::SetSegment(LONG i, ISegment* segment) { ReplaceSlots(i, 1, &segment, 1); }

void PathBase::AppendSegment(ISegment* segment) { ReplaceSlots(SegmentCount(), 0, &segment, 1); }

namespace {

// A line record's length, with the arithmetic of the line's get_Length (NaN when empty).
inline double RecordLength(const Ends& e) {
  if (std::isnan(e.from.X)) return NumericConstants::TheNaN;
  const double dx = e.to.X - e.from.X, dy = e.to.Y - e.from.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// A curve record's length on its value, as its object's get_Length measures it.
inline double CurveRecordLength(const PartStore& store, const Special& s, ISpatialReference* sr) {
  return CurveValueQueries::Length(s.Kind(), PolyCore::ValueOf(store.Curve(s)), sr);
}

}  // namespace

double PathBase::PlanarSegmentLength(LONG i) const {
  const size_t k = static_cast<size_t>(i);
  if (const Special* curve = CurveValueQueries::CurveRecordAt(m_store, k))
    return CurveRecordLength(m_store, *curve, m_spatialReference);
  if (ISegment* live = LiveSegmentAt(i)) return PlanarLength(live, OwnLineProbe());
  return RecordLength(m_store.Records()[k]);
}

void PathBase::PlanarLengths(double* out, LONG count) const {
  const OwnLineProbe ownLine;
  const size_t n = std::min(m_store.Count(), static_cast<size_t>(count > 0 ? count : 0));
  const auto specials = m_store.Specials();
  const Ends* records = m_store.Records();
  size_t i = 0;
  // The runs of line records between specials in one loop; a curve record measured on its
  // value, a live slot through its object.
  for (size_t k = 0; i < n; ++k) {
    const size_t end = k < specials.size() ? std::min(n, static_cast<size_t>(specials[k].index)) : n;
    for (; i < end; ++i) out[i] = RecordLength(records[i]);
    if (i < n) {
      const Special& s = specials[k];
      out[i] = s.Live() ? PlanarLength(SegmentSlots::ObjectOf(m_store.Live(s)), ownLine) : CurveRecordLength(m_store, s, m_spatialReference);
      ++i;
    }
  }
}

HRESULT PathBase::CopySegment(LONG i, ISegment** copy) const {
  if (ISegment* live = LiveSegmentAt(i)) return CopyOf(live, copy);
  *copy = SegmentSlots::MakeFromRecord(m_store, static_cast<size_t>(i), Awareness(), m_spatialReference);
  return S_OK;
}

void PathBase::StoreSpatialReference(ISpatialReference* sr) {
  ISpatialReference2* kept = nullptr;
  if (sr && FAILED(sr->QueryInterface(IID_ISpatialReference2, reinterpret_cast<void**>(&kept)))) kept = nullptr;
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = kept;
}

HRESULT PathBase::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT PathBase::putref_SpatialReference(ISpatialReference* sr) {
  // Records take the path's reference; the objects slots hold (and share) are told.
  for (const Special& s : m_store.Specials())
    if (s.Live()) SegmentSlots::ObjectOf(m_store.Live(s))->putref_SpatialReference(sr);
  if (IsOnePoint()) m_point.putref_SpatialReference(sr);
  StoreSpatialReference(sr);
  return S_OK;
}

HRESULT PathBase::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  bool isEmpty = m_store.Count() == 0 && !IsOnePoint();
  *empty = isEmpty ? VARIANT_TRUE : VARIANT_FALSE;
  return isEmpty ? S_OK : S_FALSE;
}

HRESULT PathBase::SetEmpty() {
  m_store.Clear();
  m_flags &= static_cast<uint16_t>(~c_OnePoint);
  InvalThis(geometryInvalAll);
  return S_OK;
}

void PathBase::InvalThis(geometryInvalWhatEnum what) {
  switch (what) {
    case geometryInvalEnvelope: m_flags &= static_cast<uint16_t>(~c_EnvelopeValid); break;
    case geometryInvalGeometry:
      m_flags &= static_cast<uint16_t>(~(c_EnvelopeValid | c_LengthValid | c_Length3DValid));
      break;
    case geometryInvalAttributes: m_flags &= static_cast<uint16_t>(~c_AttributesValid); break;
    case geometryInvalAll:
      m_flags &= static_cast<uint16_t>(
          ~(c_EnvelopeValid | c_AttributesValid | c_LengthValid | c_Length3DValid));
      break;
  }
}

// Records, live lines and curves are read from the store in place; nothing is promoted.
void PathBase::UpdateEnvelope() {
  if (m_flags & c_EnvelopeValid) return;
  if (IsOnePoint()) {
    WKSPoint p;
    m_point.QueryCoords(&p.X, &p.Y);
    m_envelope = {p.X, p.Y, p.X, p.Y};
  } else {
    std::optional<ToleranceScope> scope;
    if (PolyCore::HoldsCurveValues(m_store)) scope.emplace(m_spatialReference, false, 0);
    m_envelope = PolyCore::Envelope(m_store);
  }
  m_flags |= c_EnvelopeValid;
}

int PathBase::CompareDoubles(const void* a, const void* b) { return PolyCore::CompareMagnitudes(a, b); }

double PathBase::SumSmallestFirst(double* terms, LONG n) { return SumSmallestFirst(terms, n, nullptr); }

double PathBase::SumSmallestFirst(double* terms, LONG n, double* scratch) {
  return PolyCore::MagnitudeSum(terms, n > 0 ? static_cast<size_t>(n) : 0, scratch);
}

// Every segment's length from the store in place, smallest first: lines in place, curves by
// their values under the path's tolerance, another maker's segments through their interfaces
// (in space, 0 for one without ICurve3D).
void PathBase::UpdateLength(bool threeD) {
  uint16_t bit = threeD ? c_Length3DValid : c_LengthValid;
  if (m_flags & bit) return;
  std::optional<ToleranceScope> scope;
  if (!threeD && PolyCore::HoldsCurveValues(m_store)) scope.emplace(m_spatialReference, false, 0);
  PolyCore::Workspace ws;
  (threeD ? m_length3D : m_length) = threeD ? PolyCore::Length3D(m_store, ws) : PolyCore::Length2D(m_store, ws);
  m_flags |= bit;
}

HRESULT PathBase::get_Length(double* length) {
  if (!length) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    UpdateLength(false);
    *length = m_length;
    return S_OK;
  });
}

HRESULT PathBase::get_Length3D(double* length) {
  if (!length) return E_POINTER;
  return vxGuard(this, IID_ICurve3D, [&]() -> HRESULT {
    UpdateLength(true);
    *length = m_length3D;
    return S_OK;
  });
}

HRESULT PathBase::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT { return FillEnvelope(envelope); });
}

HRESULT PathBase::FillEnvelope(IEnvelope* envelope) {
  UpdateEnvelope();
  HRESULT hr = envelope->PutWKSCoords(&m_envelope);
  if (FAILED(hr)) return hr;
  envelope->putref_SpatialReference(m_spatialReference);
  IAttributeAwareness* aware = nullptr;
  if (SUCCEEDED(envelope->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
    aware->ClearAttributesAndAwareness();
    if (m_attributes) {
      aware->put_AttributeAwareness(m_attributes->awareness & c_SupportedEnvelopeAttributes);
      UpdateAttributes();
      if (m_attributes->awareness & 128) {
        envelope->put_ZMin(m_attributes->zMin);
        envelope->put_ZMax(m_attributes->zMax);
      }
      if (m_attributes->awareness & 64) {
        envelope->put_MMin(m_attributes->mMin);
        envelope->put_MMax(m_attributes->mMax);
      }
    }
    aware->Release();
  }
  return S_OK;
}

HRESULT PathBase::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    Envelope* made = new Envelope(static_cast<IUnknown*>(nullptr));
    *envelope = made;
    return QueryEnvelope(made);
  });
}

HRESULT PathBase::GeoNormalize() { return E_NOTIMPL; }
HRESULT PathBase::GeoNormalizeFromLongitude(double) { return E_NOTIMPL; }
HRESULT PathBase::GetPoints(LONG, LONG, IPoint**) { return E_NOTIMPL; }
HRESULT PathBase::get_IndexedEnumVertices(IGeometry*, IEnumVertex** vertices) {
  if (vertices) *vertices = nullptr;
  return E_NOTIMPL;
}
HRESULT PathBase::get_IndexedEnumSegments(IGeometry*, IEnumSegment** segments) {
  if (segments) *segments = nullptr;
  return E_NOTIMPL;
}

HRESULT PathBase::Assimilate(ISegment* segment) const {
  IAttributeAwareness* aware = nullptr;
  HRESULT hr = segment->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware));
  if (SUCCEEDED(hr)) {
    hr = aware->put_AttributeAwareness(Awareness());
    aware->Release();
    if (FAILED(hr)) return hr;
  }
  return segment->putref_SpatialReference(m_spatialReference);
}

ISegment* PathBase::MakeAssimilatedSegment(const WKSPoint& from, const WKSPoint& to, const double* zs,
                                           const double* ms, const LONG* ids) {
  Line* line = new Line(from, to, m_spatialReference);
  ISegment* segment = static_cast<ITopologicalSegment2*>(line);
  if (!m_attributes) return segment;
  line->put_AttributeAwareness(m_attributes->awareness);
  if (zs) line->PutVertexAttributes(kovaAttrZ, zs[0], zs[1]);
  if (ms) {
    line->PutVertexAttributes(kovaAttrM, ReadM(ms[0]), ReadM(ms[1]));
  }
  if (ids) line->PutVertexAttributes(kovaAttrPointID, static_cast<double>(ids[0]), static_cast<double>(ids[1]));
  return segment;
}

void PathBase::CleanGeometry(IGeometry* g) const {
  IAttributeAwareness* aware = nullptr;
  if (SUCCEEDED(g->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
    aware->ClearAttributesAndAwareness();
    if (m_attributes) aware->put_AttributeAwareness(m_attributes->awareness);
    aware->Release();
  }
  g->SetEmpty();
  g->putref_SpatialReference(m_spatialReference);
}

HRESULT PathBase::QueryPathFaces(REFIID iid, void** out) {
  if (IsEqualGUID(iid, IID_IGeometry) || IsEqualGUID(iid, IID_ICurve) || IsEqualGUID(iid, IID_IPath)) {
    *out = static_cast<IPath*>(this);
    static_cast<IPath*>(this)->AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_IPointCollection) || IsEqualGUID(iid, IID_IPointCollection4)) {
    *out = static_cast<IPointCollection4*>(this);
    static_cast<IPath*>(this)->AddRef();
    return S_OK;
  }
  return vxQueryInterfaces<ICurve3D, ITransform2D, ITransform3D, ISegmentCollection, IConstructPath, IClone, IMAware,
                           IZAware, IPointIDAware, IAttributeAwareness, IVertexAttribute, IMSegmentationInternal,
                           IXMLSerialize>(this, iid, out);
}

HRESULT PathBase::get_SegmentCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = SegmentCount();
  return S_OK;
}

void PathBase::SetBuiltAwareness(uint8_t attributeFlags) {
  m_store.SetAwareness(attributeFlags);  // the path is empty: nothing to make
  if (!attributeFlags) {
    delete m_attributes;
    m_attributes = nullptr;
    return;
  }
  if (!m_attributes) m_attributes = new PathAttributeState;
  m_attributes->awareness = attributeFlags;
}

HRESULT PathBase::BuildLines(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                             const LONG* ids, uint8_t attributeFlags, ISpatialReference* sr) {
  if (pointCount != 1) {
    LONG unused = 0;
    return BuildCurves(pointCount, points, zs, ms, ids, attributeFlags, 0, nullptr, nullptr, sr, &unused);
  }
  if (!points) return E_POINTER;
  HRESULT hr = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    SetEmpty();
    SetBuiltAwareness(attributeFlags);
    StoreSpatialReference(sr);
    m_point = points[0];  // drops what the vertex held before
    m_point.putref_SpatialReference(m_spatialReference);
    if (attributeFlags) {
      // The lone vertex keeps its values, as a vertex of a longer path would.
      HRESULT set = m_point.put_AttributeAwareness(attributeFlags & c_SupportedPointPolyAttributes);
      _kovaPointAttributes values{zs ? zs[0] : NumericConstants::TheNaN,
                                  ms ? ReadM(ms[0]) : NumericConstants::TheNaN, ids ? ids[0] : 0, 0};
      if (SUCCEEDED(set)) set = m_point.PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &values);
      if (FAILED(set)) return set;
    }
    m_flags |= c_OnePoint;
    return S_OK;
  });
  if (FAILED(hr)) SetEmpty();
  return hr;
}

HRESULT PathBase::BuildCurves(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                              const LONG* ids, uint8_t attributeFlags, LONG firstPointIndex, const BYTE* records,
                              const BYTE* recordsEnd, ISpatialReference* sr, LONG* curveBytesUsed) {
  if (!curveBytesUsed) return E_POINTER;
  *curveBytesUsed = 0;
  if (pointCount < 0 || (!records) != (!recordsEnd) || recordsEnd < records) return E_INVALIDARG;
  if (pointCount > 0 && !points) return E_POINTER;
  HRESULT hr = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    SetEmpty();
    SetBuiltAwareness(attributeFlags);
    StoreSpatialReference(sr);
    if (pointCount < 2) return S_OK;
    // Lines become records. Values a path that is aware of something was given are kept where
    // its lines would keep them, in side arrays, an attribute not aware of included; a path
    // aware of nothing keeps none for its lines.
    uint8_t held = 0;
    if (attributeFlags) {
      held = static_cast<uint8_t>(attributeFlags & PolyCore::c_AwareAll);
      if (zs) held |= PolyCore::c_AwareZ;
      if (ms) held |= PolyCore::c_AwareM;
      if (ids) held |= PolyCore::c_AwareID;
    }
    m_store.SetAwareness(held);
    m_store.Reserve(static_cast<size_t>(pointCount) - 1);
    m_store.ReserveCurves(CurvesOfPart(records, recordsEnd, firstPointIndex, pointCount));
    StoreWriter writer(m_store);
    const BYTE* cursor = records;
    auto malformed = [&] { return Error(VX_E_WRONG_TYPE, c_msgBadValue, 0, IID_IGeometry); };
    // The start vertex of the record at the cursor; false when the section ends inside it.
    auto startAt = [&](LONGLONG* start) {
      if (recordsEnd - cursor < 4) return false;
      int32_t word = 0;
      std::memcpy(&word, cursor, 4);
      *start = word;
      return true;
    };
    // A part of lines alone without side arrays writes its records once, in place: no record
    // is left, or the first one names a later part's vertex (the check after the loop reads it).
    LONG i = 0;
    LONGLONG next = 0;
    if (!held && (cursor >= recordsEnd || (startAt(&next) && next >= static_cast<LONGLONG>(firstPointIndex) +
                                                                        pointCount - 1))) {
      Ends* out = m_store.AppendRecords(static_cast<size_t>(pointCount) - 1);
      for (; i + 1 < pointCount; ++i) out[i] = LineRecord(points[i], points[i + 1]);
    }
    SegmentSlots::EndValues values{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
    for (; i + 1 < pointCount; ++i) {
      const double* z = zs ? zs + i : nullptr;
      const LONG* id = ids ? ids + i : nullptr;
      if (cursor < recordsEnd) {
        LONGLONG start = 0;
        const LONGLONG vertex = static_cast<LONGLONG>(firstPointIndex) + i;
        // Records ascend: one naming a vertex already passed would never be read.
        if (!startAt(&start) || start < vertex) return malformed();
        if (start == vertex) {
          const LONGLONG left = recordsEnd - cursor - 4;
          const LONG room = static_cast<LONG>(std::min<LONGLONG>(left, c_MaxSegmentModifierBytes));
          const double m[2] = {ms ? ReadM(ms[i]) : 0.0, ms ? ReadM(ms[i + 1]) : 0.0};
          // Only the three curve types; a record cut before its type word is of none.
          const BYTE* record = cursor + 4;
          int32_t type = 0;
          if (!CurveRecords::TypeOf(record, room > 0 ? static_cast<size_t>(room) : 0, &type) ||
              CurveRecords::RecordBytes(type) == 0)
            return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
          LONG read = static_cast<LONG>(CurveRecords::RecordBytes(type));
          // A path aware of nothing keeps no values for its records, but a curve given values
          // keeps them as an object does (as it always did): that curve stays an object.
          bool valued = false;
          if (!attributeFlags) {
            for (int e = 0; e < 2; ++e)
              valued = valued || (z && !std::isnan(z[e])) || (ms && !std::isnan(m[e])) || (id && id[e] != 0);
          }
          if (!valued) {
            // Decoded straight into the run's slot: a record that does not read fails the build.
            PolyCore::CurveValue& value = writer.CurveSlot();
            CurveRecords::Decoded decoded;
            if (type == CurveRecords::c_TypeEllipticArc) {
              // An elliptic arc reads under the path's tolerance when none is in force, as its
              // segment does.
              ToleranceScope scope(m_spatialReference, false, 0);
              decoded = CurveRecords::Decode(points[i], points[i + 1], record, static_cast<size_t>(room), &value);
            } else {
              decoded = CurveRecords::Decode(points[i], points[i + 1], record, static_cast<size_t>(room), &value);
            }
            if (decoded != CurveRecords::Decoded::Read) return malformed();
            SegmentSlots::EndValues kept{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
            for (int e = 0; e < 2 && held; ++e) {
              if (zs) kept.z[e] = z[e];
              if (ms) kept.m[e] = m[e];
              if (ids) kept.id[e] = id[e];
            }
            writer.CommitCurve(&kept);
            cursor += 4 + read;
            continue;
          }
          ComPtr<ISegment> segment;
          HRESULT made = g_CreateSegment(points[i], points[i + 1], z, ms ? m : nullptr, id, room, cursor + 4,
                                         m_spatialReference, segment.Address(), &read);
          if (made == E_OUTOFMEMORY) return made;
          if (made == VX_E_WRONG_TYPE) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
          if (FAILED(made)) return malformed();
          IAttributeAwareness* aware = nullptr;
          if (SUCCEEDED(segment->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
            made = aware->put_AttributeAwareness(attributeFlags);
            aware->Release();
            if (FAILED(made)) return made;
          }
          // The curve becomes its record when the record says all it holds; else the slot
          // keeps the object.
          PolyCore::CurveValue value;
          const Segment* own = OwnSegmentOf(segment.Get());
          const SegmentSlots::EndValues kept =
              own ? Restricted(SegmentSlots::ValuesOf(*own), held) : SegmentSlots::EndValues{};
          if (own && CurveValueOf(*own, &value) && SegmentSlots::SameAsRecord(*own, attributeFlags, kept))
            writer.Curve(value, &kept);
          else
            writer.Live(segment.Get());
          cursor += 4 + read;
          continue;
        }
      }
      if (held) {
        for (int e = 0; e < 2; ++e) {
          if (zs) values.z[e] = z[e];
          if (ms) values.m[e] = ReadM(ms[i + e]);
          if (ids) values.id[e] = id[e];
        }
      }
      writer.Line(LineRecord(points[i], points[i + 1]), &values);
    }
    writer.Flush();
    // What is left belongs to later parts, whose vertices follow this part's last one; a record
    // naming a vertex of this part would be read by nobody.
    LONGLONG start = 0;
    if (cursor < recordsEnd && (!startAt(&start) || start < static_cast<LONGLONG>(firstPointIndex) + pointCount))
      return malformed();
    *curveBytesUsed = static_cast<LONG>(cursor - records);
    m_store.SetAwareness(attributeFlags);  // unaware side arrays that hold nothing go
    InvalThis(geometryInvalAll);
    return S_OK;
  });
  if (FAILED(hr)) {
    SetEmpty();
    *curveBytesUsed = 0;
  }
  return hr;
}

HRESULT PathBase::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // Everything is read and copied first: a source that fails half-way leaves this path as it was.
    IGeometry* geometry = nullptr;
    HRESULT hr = source->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry));
    if (FAILED(hr)) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
    ISpatialReference* sr = nullptr;
    geometry->get_SpatialReference(&sr);
    VARIANT_BOOL empty = VARIANT_TRUE;
    geometry->get_IsEmpty(&empty);
    geometry->Release();
    std::unique_ptr<ISpatialReference, void (*)(ISpatialReference*)> heldReference(sr, [](ISpatialReference* r) {
      if (r) r->Release();
    });
    // A source that cannot say what it is aware of leaves the awareness as it is, as one
    // without the interface does.
    bool hasAwareness = false;
    LONG awareness = 0;
    IAttributeAwareness* aware = nullptr;
    if (SUCCEEDED(source->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
      hasAwareness = SUCCEEDED(aware->get_AttributeAwareness(&awareness));
      aware->Release();
    }
    if (hasAwareness && (awareness & ~0xFF))
      return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
    LONG n = 0;
    ComPtr<ISegmentCollection> collection;
    if (!empty) {
      if (FAILED(collection.QueryFrom(source))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
      hr = collection->get_SegmentCount(&n);
      if (FAILED(hr) || n < 0) return FAILED(hr) ? hr : Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IClone);
    }
    // The copies: a path of the library's own gives its records, each a new segment when one
    // is asked for; any other source's segments are cloned.
    PartStore staged(0, m_store.IsRing());
    if (const PathBase* path = PathBase::OwnOf(source); path && n > 0) {
      hr = CopyStoreOf(*path, staged);
      if (FAILED(hr)) return hr;
    } else if (n > 0) {
      HeldSegments copies(n);
      for (LONG i = 0; i < n && SUCCEEDED(hr); ++i) {
        ISegment* segment = nullptr;
        hr = collection->get_Segment(i, &segment);
        if (FAILED(hr)) break;
        ISegment* copy = nullptr;
        hr = CopyOf(segment, &copy);
        segment->Release();
        if (SUCCEEDED(hr)) copies.Add(copy);
      }
      if (FAILED(hr)) return hr;
      staged.Reserve(static_cast<size_t>(n));
      StoreWriter writer(staged);
      for (size_t i = 0; i < copies.size(); ++i) writer.Live(copies[i]);
      writer.Flush();
    }
    // The records take the awareness the path ends with; the clones keep their own.
    staged.SetAwareness(static_cast<uint8_t>(hasAwareness ? awareness : Awareness()));
    // The attribute record the awareness needs is made here, so that nothing can fail once
    // the path is emptied.
    std::unique_ptr<PathAttributeState> record;
    if (hasAwareness && (awareness & c_SupportedPointPolyAttributes) && !m_attributes)
      record = std::make_unique<PathAttributeState>();
    // Not empty and no segment: the one vertex, read through the point collection.
    const bool onePoint = !empty && n == 0;
    if (onePoint) {
      ComPtr<IPointCollection> points;
      if (FAILED(points.QueryFrom(source))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
      Point* vertex = new Point(static_cast<IUnknown*>(nullptr));
      ComPtr<IPoint> heldVertex;
      heldVertex.Attach(vertex);  // the reference it was made with
      IPoint* into[1] = {vertex};
      hr = points->QueryPoints(0, 1, into);
      if (FAILED(hr)) return hr;
      m_point = *vertex;  // may allocate: before anything else changes
    }
    SetEmpty();
    StoreSpatialReference(sr);
    if (hasAwareness) {
      if (record) m_attributes = record.release();
      hr = put_AttributeAwareness(awareness);  // the path is empty: nothing to make
      if (FAILED(hr)) return hr;
    }
    if (onePoint) {
      m_flags |= c_OnePoint;
      return S_OK;
    }
    m_store = std::move(staged);
    return S_OK;
  });
}

HRESULT PathBase::CopyStoreOf(const PathBase& source, PartStore& into) const {
  const PartStore& from = source.m_store;
  const size_t n = from.Count();
  into.SetAwareness(from.Held());  // every side array the source holds, aware or not
  into.Reserve(n);
  const uint8_t held = into.Held();
  const uint8_t awareness = source.Awareness();
  StoreWriter writer(into);
  const auto specials = from.Specials();
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    SegmentSlots::EndValues values = SegmentSlots::ValuesOf(from, i);
    if (next == specials.size() || static_cast<size_t>(specials[next].index) != i) {
      writer.Line(from.Records()[i], &values);
      continue;
    }
    const Special& s = specials[next++];
    if (!s.Live()) {
      writer.Curve(from.Curve(s), &values);
      continue;
    }
    // An own segment in the path's reference whose attributes a record holds is copied by
    // value; its copy is made when one is asked for, a new object like a clone.
    const PolyCore::LiveSlot& slot = from.Live(s);
    const Segment* own = SegmentSlots::OwnOf(s, slot);
    if (own && own->SpatialReference() == source.m_spatialReference) {
      values = Restricted(SegmentSlots::ValuesOf(*own), held);
      if (SegmentSlots::SameAsRecord(*own, awareness, values)) {
        PolyCore::CurveValue value;
        if (slot.ends) {
          writer.Line(*slot.ends, &values);
          continue;
        }
        if (CurveValueOf(*own, &value)) {
          writer.Curve(value, &values);
          continue;
        }
      }
    }
    ComPtr<ISegment> copy;
    HRESULT hr = CopyOf(SegmentSlots::ObjectOf(slot), copy.Address());
    if (FAILED(hr)) return hr;
    writer.Live(copy.Get());
  }
  writer.Flush();
  return S_OK;
}

HRESULT PathBase::ChangeOnCopies(bool project, ISpatialReference* sr) {
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    auto change = [&](IGeometry* g) { return project ? g->Project(sr) : g->SnapToSpatialReference(); };
    const LONG n = SegmentCount();
    HRESULT answer = S_OK;
    Point* vertex = IsOnePoint() ? new Point(m_point) : nullptr;
    ComPtr<IPoint> heldVertex;
    heldVertex.Attach(vertex);  // the reference it was made with
    if (vertex) {
      answer = change(static_cast<IPoint*>(vertex));
      if (FAILED(answer)) return answer;
    }
    // Line records are projected as the lines made from them would project themselves, all in
    // one pass of the engine: a line that loses an end becomes empty (S_FALSE). Where the lines
    // would only take the label, their records stay as they are. Every other slot is changed on
    // a copy: a record's copy is made from it; the slots' objects are not touched.
    using LineEndsProjection::Kind;
    const Kind kind = project ? LineEndsProjection::Classify(m_spatialReference, sr) : Kind::NotProjected;
    const bool linesProjected = project && kind == Kind::Project;
    const bool linesKept = project && (kind == Kind::Nothing || kind == Kind::Relabel);
    const bool byRecord = linesProjected || linesKept;
    const Ends* records = m_store.Records();
    auto emptyLine = [](const Ends& r) { return r.from.X != r.from.X; };
    std::vector<WKSPoint> ends;
    if (linesProjected) {
      size_t count = 0;
      for (LONG i = 0; i < n; ++i) count += IsLineRecord(i) && !emptyLine(records[i]);
      ends.reserve(2 * count);
      for (LONG i = 0; i < n; ++i) {
        if (!IsLineRecord(i) || emptyLine(records[i])) continue;
        ends.push_back(records[i].from);
        ends.push_back(records[i].to);
      }
      ComPtr<ISpatialReference> from;
      from.QueryFrom(m_spatialReference);
      LineEndsProjection::Run(from.Get(), sr, count, ends.data());
    }
    // From the last segment to the first, as a projection reports its first failure.
    HeldSegments copies(byRecord ? static_cast<LONG>(m_store.Specials().size()) : n);
    size_t line = ends.size() / 2;  // the projected lines, taken from the back
    for (LONG i = n - 1; i >= 0; --i) {
      HRESULT hr = S_OK;
      if (byRecord && IsLineRecord(i)) {
        if (linesProjected && !emptyLine(records[i]) && std::isnan(ends[2 * --line].X)) hr = S_FALSE;
      } else {
        ISegment* copy = nullptr;
        hr = CopySegment(i, &copy);
        if (FAILED(hr)) return hr;
        copies.Add(copy);
        hr = change(copy);
        if (FAILED(hr)) return hr;
      }
      if (hr != S_OK && answer == S_OK) answer = hr;
    }
    // Every segment succeeded: the new content in one edit. Records stay records (a record's
    // copy becomes one again when a record holds all it does); live slots take their copies.
    if (n > 0 && (linesProjected || copies.size() > 0)) {
      // The reference the path holds once the copies are in, as it stores it.
      ComPtr<ISpatialReference2> taken;
      if (project && sr) taken.QueryFrom(sr);
      ISpatialReference* const target = project ? taken.Get() : m_spatialReference;
      PartStore staged(0, m_store.IsRing());
      staged.SetAwareness(m_store.Held());
      staged.Reserve(static_cast<size_t>(n));
      const uint8_t held = staged.Held();
      const SegmentSlots::EndValues empty{{c_NaN, c_NaN}, {c_NaN, c_NaN}, {0, 0}};
      StoreWriter writer(staged);
      size_t copy = copies.size();
      line = 0;
      for (LONG i = 0; i < n; ++i) {
        if (byRecord && IsLineRecord(i)) {
          const SegmentSlots::EndValues values = SegmentSlots::ValuesOf(m_store, static_cast<size_t>(i));
          if (!linesProjected || emptyLine(records[i])) {
            writer.Line(records[i], &values);
            continue;
          }
          const WKSPoint* p = &ends[2 * line++];
          writer.Line(Ends{p[0], p[1]}, std::isnan(p[0].X) ? &empty : &values);
          continue;
        }
        ISegment* made = copies[--copy];
        SegmentSlots::RecordForm form;
        const Segment* own = LiveSegmentAt(i) ? nullptr : OwnSegmentOf(made);
        if (own && own->SpatialReference() == target && SegmentSlots::RecordOf(*own, Awareness(), held, &form)) {
          if (form.curve)
            writer.Curve(form.value, &form.values);
          else
            writer.Line(form.ends, &form.values);
          continue;
        }
        writer.Live(made);
      }
      writer.Flush();
      staged.SetAwareness(m_store.Awareness());  // unaware arrays the lost lines emptied go
      m_store = std::move(staged);
    }
    if (vertex) m_point = *vertex;
    if (project) StoreSpatialReference(sr);
    InvalThis(geometryInvalAll);
    return answer;
  });
}

HRESULT PathBase::Project(ISpatialReference* sr) { return ChangeOnCopies(true, sr); }

HRESULT PathBase::SnapToSpatialReference() { return ChangeOnCopies(false, nullptr); }

void PathBase::PromoteAll() const { PromoteRange(0, SegmentCount()); }

void PathBase::PromoteRange(LONG at, LONG count) const {
  // The objects there are, and new ones for the records, then one edit.
  std::vector<ISegment*> objects(static_cast<size_t>(count));
  std::vector<ComPtr<ISegment>> made;
  for (LONG k = 0; k < count; ++k) {
    if (ISegment* live = LiveSegmentAt(at + k)) {
      objects[static_cast<size_t>(k)] = live;
      continue;
    }
    if (made.empty()) made.reserve(static_cast<size_t>(count - k));
    made.emplace_back();
    made.back().Attach(SegmentSlots::MakeFromRecord(m_store, static_cast<size_t>(at + k), Awareness(),
                                                    m_spatialReference));
    objects[static_cast<size_t>(k)] = made.back().Get();
  }
  if (made.empty()) return;
  SegmentSlots::AdoptedRun adopted(objects.data(), objects.size());
  m_store.Replace(static_cast<size_t>(at), static_cast<size_t>(count), adopted.Run());
  adopted.Taken();
}

PathBase* PathBase::OwnOf(IUnknown* face) {
  if (!face) return nullptr;
  ComPtr<IMSegmentationInternal> internal;
  if (FAILED(internal.QueryFrom(face))) return nullptr;
  return dynamic_cast<PathBase*>(internal.Get());
}

}  // namespace KOVA
