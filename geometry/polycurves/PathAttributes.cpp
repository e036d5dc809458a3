// The path's attribute awareness, the attribute summary and the M operations. The values live
// with the segments (each holds its two ends: a record in the store's side arrays, an object in
// itself) and, for a one-point path, in m_point; the path keeps the awareness and a lazily
// computed summary in its attribute record. Awareness reaches records by reshaping the side
// arrays, and the objects the slots hold through their interfaces, as anyone sharing them sees.
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"

namespace KOVA {

// The not-aware failure of each attribute family.
struct PathBase::AwarenessFamily {
  uint8_t bit;
  HRESULT notAware;
  unsigned short message;
  const IID* iid;
};

namespace {

constexpr unsigned short c_msgDropBits = 344;
constexpr uint16_t c_MStepBits = PathBase::c_MIncreases | PathBase::c_MDecreases | PathBase::c_MLevel |
                                 PathBase::c_MEmpty;

using AwarenessFamily = PathBase::AwarenessFamily;
constexpr AwarenessFamily c_familyZ{kovaAttrZ, VX_E_NOT_Z_AWARE, c_msgNotZAware, &IID_IZAware};
constexpr AwarenessFamily c_familyM{kovaAttrM, VX_E_NOT_M_AWARE, c_msgNotMAware, &IID_IMAware};
constexpr AwarenessFamily c_familyID{kovaAttrPointID, VX_E_NOT_ID_AWARE, c_msgNotIDAware, &IID_IPointIDAware};

// End e (0 from, 1 to) of a segment's values.
PointAttributes EndOf(const SegmentSlots::EndValues& v, int e) {
  PointAttributes a = PointAttributes::Empty();
  a.z = v.z[e];
  a.m = v.m[e];
  a.id = v.id[e];
  return a;
}

// f on the awareness face of every object a slot holds.
template <class F>
void ForEachAwareness(const PolyCore::PartStore& store, F f) {
  for (const PolyCore::Special& s : store.Specials()) {
    if (!s.Live()) continue;
    IAttributeAwareness* aware = nullptr;
    ISegment* segment = SegmentSlots::ObjectOf(store.Live(s));
    if (SUCCEEDED(segment->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
      f(aware);
      aware->Release();
    }
  }
}

// An empty value (NaN; an ID of 0) takes the other's, as the segments fill the shared vertex.
template <class T>
bool IsEmptyValue(T v) {
  if constexpr (std::is_floating_point_v<T>)
    return std::isnan(v);
  else
    return v == 0;
}
template <class T>
void FillEmpty(T& mine, T& theirs) {
  if (IsEmptyValue(mine) && !IsEmptyValue(theirs))
    mine = theirs;
  else if (!IsEmptyValue(mine) && IsEmptyValue(theirs))
    theirs = mine;
}

}  // namespace

// ---- The three awareness families ---------------------------------------------------------

HRESULT PathBase::GetAware(uint8_t bit, VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  bool has = (Awareness() & bit) != 0;
  *aware = has ? VARIANT_TRUE : VARIANT_FALSE;
  return has ? S_OK : S_FALSE;
}

HRESULT PathBase::PutAware(uint8_t bit, VARIANT_BOOL aware) {
  LONG mask = Awareness();
  mask = aware ? (mask | bit) : (mask & ~static_cast<LONG>(bit));
  return put_AttributeAwareness(mask);
}

HRESULT PathBase::FamilySimple(const AwarenessFamily& family, VARIANT_BOOL* simple) {
  if (!(Awareness() & family.bit)) {
    if (simple) *simple = VARIANT_FALSE;
    return Error(family.notAware, family.message, 0, *family.iid);
  }
  return get_VertexAttributeSimple(static_cast<kovaGeometryAttributes>(family.bit), simple);
}

HRESULT PathBase::FamilyDrop(const AwarenessFamily& family) {
  if (!(Awareness() & family.bit)) return Error(family.notAware, family.message, 0, *family.iid);
  return DropAttribute(family.bit);
}

HRESULT PathBase::get_MAware(VARIANT_BOOL* aware) { return GetAware(kovaAttrM, aware); }
HRESULT PathBase::put_MAware(VARIANT_BOOL aware) { return PutAware(kovaAttrM, aware); }
HRESULT PathBase::get_MSimple(VARIANT_BOOL* simple) { return FamilySimple(c_familyM, simple); }
HRESULT PathBase::DropMs() { return FamilyDrop(c_familyM); }
HRESULT PathBase::get_ZAware(VARIANT_BOOL* aware) { return GetAware(kovaAttrZ, aware); }
HRESULT PathBase::put_ZAware(VARIANT_BOOL aware) { return PutAware(kovaAttrZ, aware); }
HRESULT PathBase::get_ZSimple(VARIANT_BOOL* simple) { return FamilySimple(c_familyZ, simple); }
HRESULT PathBase::DropZs() { return FamilyDrop(c_familyZ); }
HRESULT PathBase::get_PointIDAware(VARIANT_BOOL* aware) { return GetAware(kovaAttrPointID, aware); }
HRESULT PathBase::put_PointIDAware(VARIANT_BOOL aware) { return PutAware(kovaAttrPointID, aware); }
HRESULT PathBase::get_PointIDSimple(VARIANT_BOOL* simple) { return FamilySimple(c_familyID, simple); }
HRESULT PathBase::DropPointIDs() { return FamilyDrop(c_familyID); }

// ---- IAttributeAwareness ------------------------------------------------------------------

HRESULT PathBase::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = Awareness();
  return m_attributes ? S_OK : S_FALSE;
}

HRESULT PathBase::put_AttributeAwareness(LONG mask) {
  if (mask & ~0xFF) return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
  mask &= c_SupportedPointPolyAttributes;
  if (mask == Awareness()) return S_OK;
  return vxGuard(this, IID_IAttributeAwareness, [&]() -> HRESULT {
    // What can fail comes first: the record, then the side arrays.
    std::unique_ptr<PathAttributeState> record;
    if (mask && !m_attributes) record = std::make_unique<PathAttributeState>();
    m_store.SetAwareness(static_cast<uint8_t>(mask));
    if (mask) {
      if (record) m_attributes = record.release();
      m_attributes->awareness = static_cast<uint8_t>(mask);
    } else {
      delete m_attributes;
      m_attributes = nullptr;
    }
    ForEachAwareness(m_store, [&](IAttributeAwareness* a) { a->put_AttributeAwareness(mask); });
    if (IsOnePoint()) m_point.put_AttributeAwareness(mask);
    m_flags &= static_cast<uint16_t>(~c_AttributesValid);
    return S_OK;
  });
}

HRESULT PathBase::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  UpdateAttributes();
  *mask = m_attributes ? m_attributes->definedMask : 0;
  return *mask ? S_OK : S_FALSE;
}

HRESULT PathBase::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  UpdateAttributes();
  *mask = m_attributes ? m_attributes->simpleMask : 0;
  return *mask ? S_OK : S_FALSE;
}

HRESULT PathBase::DropAttribute(LONG mask) {
  if (mask & ~c_SupportedPointPolyAttributes) return Error(E_INVALIDARG, c_msgDropBits, 0, IID_IAttributeAwareness);
  if (IsOnePoint()) m_point.DropAttribute(mask);
  m_store.DropAttributes(static_cast<uint8_t>(mask));
  ForEachAwareness(m_store, [&](IAttributeAwareness* a) { a->DropAttribute(mask); });
  if (m_attributes && (m_flags & c_AttributesValid)) {
    // The values are gone, so the summary can be corrected without a walk.
    PathAttributeState& s = *m_attributes;
    s.simpleMask = static_cast<uint8_t>(s.simpleMask & ~mask);
    s.definedMask = static_cast<uint8_t>(s.definedMask & ~mask);
    if (mask & kovaAttrZ) s.zMin = s.zMax = NumericConstants::TheNaN;
    if (mask & kovaAttrM) {
      s.mMin = s.mMax = s.firstM = s.lastM = NumericConstants::TheNaN;
      m_flags &= static_cast<uint16_t>(~(c_MIncreases | c_MDecreases | c_MLevel));
      if (IsOnePoint() || SegmentCount() > 0) m_flags |= c_MEmpty;
    }
  }
  return S_OK;
}

HRESULT PathBase::ClearAttributesAndAwareness() {
  delete m_attributes;
  m_attributes = nullptr;
  if (IsOnePoint()) m_point.ClearAttributesAndAwareness();
  m_store.SetAwareness(0);  // drops awareness only: nothing is made
  m_store.DropAttributes(PolyCore::c_AwareAll);
  ForEachAwareness(m_store, [](IAttributeAwareness* a) { a->ClearAttributesAndAwareness(); });
  m_flags &= static_cast<uint16_t>(~(c_AttributesValid | c_MStepBits));
  return S_OK;
}

// ---- IVertexAttribute queries -------------------------------------------------------------

HRESULT PathBase::get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  UpdateAttributes();
  bool is = m_attributes && (m_attributes->simpleMask & attribute) && (attribute & c_SupportedPointPolyAttributes);
  *simple = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

// The summary keeps extremes of Z and M only; any other attribute answers its empty value.
HRESULT PathBase::AttributeExtreme(kovaGeometryAttributes attribute, bool max, double* value) {
  if (!value) return E_POINTER;
  UpdateAttributes();
  *value = PointAttributes::s_GetEmptyAttribute(attribute);
  if (!m_attributes) return S_OK;
  if (attribute == kovaAttrZ) *value = max ? m_attributes->zMax : m_attributes->zMin;
  if (attribute == kovaAttrM) *value = max ? m_attributes->mMax : m_attributes->mMin;
  return S_OK;
}

HRESULT PathBase::get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) {
  return AttributeExtreme(attribute, false, value);
}

HRESULT PathBase::get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) {
  return AttributeExtreme(attribute, true, value);
}

HRESULT PathBase::InterpolateVertexAttributesBetween(kovaGeometryAttributes, LONG, LONG, LONG, LONG) {
  return E_NOTIMPL;
}
HRESULT PathBase::ExtrapolateVertexAttributes(kovaGeometryAttributes, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT PathBase::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes) { return E_NOTIMPL; }
HRESULT PathBase::TransferAttributes(IGeometry*, LONG) { return E_NOTIMPL; }

// ---- IMSegmentationInternal ---------------------------------------------------------------

HRESULT PathBase::get_MMonotonicity(LONG* monotonicity) {
  if (!monotonicity) return E_POINTER;
  if (!(Awareness() & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentationInternal);
  return vxGuard(this, IID_IMSegmentationInternal, [&]() -> HRESULT {
    UpdateAttributes();
    LONG answer = 0;
    bool up = (m_flags & c_MIncreases) != 0, down = (m_flags & c_MDecreases) != 0;
    if (up && down)
      answer = 5;
    else if (up)
      answer = 1;
    else if (down)
      answer = 4;
    if (m_flags & c_MLevel) answer += 2;
    if (m_flags & c_MEmpty) answer += 8;
    *monotonicity = answer;
    return S_OK;
  });
}

HRESULT PathBase::QueryFirstLastM(double* first, double* last) {
  if (!(Awareness() & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentationInternal);
  return vxGuard(this, IID_IMSegmentationInternal, [&]() -> HRESULT {
    UpdateAttributes();
    if (first) *first = m_attributes->firstM;
    if (last) *last = m_attributes->lastM;
    return S_OK;
  });
}

HRESULT PathBase::OrientByMs() {
  if (!(Awareness() & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentationInternal);
  return vxGuard(this, IID_IMSegmentationInternal, [&]() -> HRESULT {
    UpdateAttributes();
    if ((m_flags & c_MDecreases) && !(m_flags & c_MIncreases)) return ReverseOrientation();
    return S_OK;
  });
}

// ---- The summary ----------------------------------------------------------------------------

// A record's values are its side arrays' (empty where none is held), an object's its own.
void PathBase::EndValuesAt(LONG i, _kovaPointAttributes* from, _kovaPointAttributes* to) const {
  if (ISegment* live = LiveSegmentAt(i)) {
    live->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, from, to);
    return;
  }
  const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(m_store, static_cast<size_t>(i));
  from->z = v.z[0];
  from->m = v.m[0];
  from->id = v.id[0];
  to->z = v.z[1];
  to->m = v.m[1];
  to->id = v.id[1];
}

void PathBase::EndAttributeAt(LONG i, kovaGeometryAttributes attribute, double* from, double* to) const {
  if (ISegment* live = LiveSegmentAt(i)) {
    live->QueryVertexAttributes(attribute, from, to);
    return;
  }
  const SegmentSlots::EndValues v = SegmentSlots::ValuesOf(m_store, static_cast<size_t>(i));
  for (int e = 0; e < 2; ++e) {
    double value = PointAttributes::s_GetEmptyAttribute(attribute);
    if (attribute == kovaAttrZ) value = v.z[e];
    if (attribute == kovaAttrM) value = v.m[e];
    if (attribute == kovaAttrPointID) value = v.id[e];
    *(e ? to : from) = value;
  }
}

// May throw (the tolerance scope reads the thread's record): callers run it inside a guard
// or accept the throw as their own.
void PathBase::UpdateAttributes() {
  if (!m_attributes || (m_flags & c_AttributesValid)) return;
  m_flags = static_cast<uint16_t>((m_flags & ~c_MStepBits) | c_AttributesValid);
  PathAttributeState& s = *m_attributes;
  const double nan = NumericConstants::TheNaN;
  const bool mAware = (s.awareness & kovaAttrM) != 0;

  if (IsOnePoint()) {
    double z = nan, m = nan;
    LONG defined = 0;
    if (m_point.Attributes()) {
      m_point.get_Z(&z);
      m_point.get_M(&m);
    }
    m_point.get_AttributeDefined(&defined);
    s.zMin = s.zMax = z;
    s.mMin = s.mMax = m;
    s.simpleMask = s.definedMask = static_cast<uint8_t>(defined);
    s.firstM = s.lastM = m;
    if (mAware && std::isnan(m)) m_flags |= c_MEmpty;
    return;
  }

  LONG n = SegmentCount();
  if (n == 0) {
    s.zMin = s.zMax = s.mMin = s.mMax = s.firstM = s.lastM = nan;
    s.simpleMask = c_SupportedPointPolyAttributes;
    s.definedMask = 0;
    return;
  }

  PointAttributes lo = PointAttributes::Empty(), hi = PointAttributes::Empty();
  LONG simple = 0, defined = 0;
  {
    SegmentSlots::EndValueCursor cursor(m_store);
    for (LONG i = 0; i < n; ++i) {
      const SegmentSlots::EndValues v = cursor.At(static_cast<size_t>(i));
      if (i == 0) {
        PointAttributes v0 = EndOf(v, 0);
        simple = defined = v0.DefinedMask();
        v0.SetMinMax(lo, hi);
      }
      PointAttributes to = EndOf(v, 1);
      simple &= to.DefinedMask();
      defined |= to.DefinedMask();
      to.SetMinMax(lo, hi);
    }
  }
  s.simpleMask = static_cast<uint8_t>(simple);
  s.definedMask = static_cast<uint8_t>(defined);
  s.zMin = lo.z;
  s.zMax = hi.z;
  s.mMin = lo.m;
  s.mMax = hi.m;
  s.firstM = s.lastM = nan;
  if (!mAware) return;

  SegmentSlots::EndValueCursor cursor(m_store);
  double prev = cursor.At(0).m[0];
  s.firstM = prev;
  if (std::isnan(prev)) m_flags |= c_MEmpty;
  // Tolerances from the path where none is in force: its reference's, else its ranges'.
  AttributeToleranceScope scope(s.awareness, static_cast<IPath*>(this), false);
  double tolerance = PointAttributes::s_GetAttributeTolerance(kovaAttrM);
  for (LONG i = 0; i < n; ++i) {
    const double m = cursor.At(static_cast<size_t>(i)).m[1];
    if (std::isnan(m)) {
      m_flags |= c_MEmpty;
      continue;
    }
    if (!std::isnan(prev)) {
      if (m == prev || std::fabs(m - prev) < tolerance)
        m_flags |= c_MLevel;
      else
        m_flags |= m > prev ? c_MIncreases : c_MDecreases;
    }
    if (std::isnan(s.firstM)) s.firstM = m;
    prev = m;
  }
  s.lastM = prev;
}

// ---- Writes on the ends -------------------------------------------------------------------

void PathBase::PutEndAttribute(LONG i, int end, kovaGeometryAttributes attribute, double value) {
  m_flags &= static_cast<uint16_t>(~(c_AttributesValid | c_Length3DValid));
  if (!LiveSegmentAt(i) && SegmentSlots::PutRecordValue(m_store, static_cast<size_t>(i), end, attribute, value))
    return;
  // An object, or a value the record has no array for: the object holds it.
  ISegment* s = SegmentAt(i);
  double from = PointAttributes::s_GetEmptyAttribute(attribute), to = from;
  s->QueryVertexAttributes(attribute, &from, &to);
  s->PutVertexAttributes(attribute, end ? from : value, end ? value : to);
}

void PathBase::PromoteBesideLive(bool wrap) {
  const LONG n = SegmentCount();
  std::vector<LONG> wanted;
  for (const PolyCore::Special& special : m_store.Specials()) {
    if (!special.Live()) continue;
    const LONG k = special.index;
    for (LONG j : {k - 1, k + 1}) {
      if (wrap) j = (j + n) % n;
      if (j >= 0 && j < n && !LiveSegmentAt(j)) wanted.push_back(j);
    }
  }
  for (LONG j : wanted)
    if (!LiveSegmentAt(j)) PromoteRange(j, 1);
}

HRESULT PathBase::SynchronizePair(LONG before, LONG after) {
  if (LiveSegmentAt(before) || LiveSegmentAt(after)) {
    ISegment* first = SegmentAt(before);
    return first->SynchronizeEmptyAttributes(SegmentAt(after));
  }
  // Two records: the object made from the first would be as aware as the path, and hold
  // values with any awareness.
  if (Awareness() == 0) return S_OK;
  const size_t mine = 2 * static_cast<size_t>(before) + 1, theirs = 2 * static_cast<size_t>(after);
  if (double* z = m_store.ZsForWrite()) FillEmpty(z[mine], z[theirs]);
  if (double* m = m_store.MsForWrite()) FillEmpty(m[mine], m[theirs]);
  if (int32_t* id = m_store.IdsForWrite()) FillEmpty(id[mine], id[theirs]);
  return S_OK;
}

HRESULT PathBase::SynchronizeEmptyPair(LONG before, LONG after) {
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    HRESULT hr = SynchronizePair(before, after);
    InvalThis(geometryInvalAttributes);
    return hr;
  });
}

HRESULT PathBase::SynchronizeEmptyAttributes() {
  const LONG n = SegmentCount();
  if (n < 2) return S_OK;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    // Pairs of records are filled in place; a pair with an object is the object's work, and
    // its record neighbour is made first, so nothing changes when it cannot be.
    PromoteBesideLive(m_store.IsRing());  // a ring's closing pair is its own too
    HRESULT hr = S_OK;
    for (LONG i = 1; i < n && SUCCEEDED(hr); ++i) hr = SynchronizePair(i - 1, i);
    InvalThis(geometryInvalAttributes);  // also after a failure: the pairs before it changed
    return hr;
  });
}

}  // namespace KOVA
