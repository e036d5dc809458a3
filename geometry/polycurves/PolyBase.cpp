// The polycurve facade: construction, forwarding to the representation, the counts, the
// awareness answers, the segment index flags, moves and snaps, and the raw shape-mode accessors.
#include "geometry/polycurves/PolyBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/IndexedEnumSegment.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"

namespace KOVA {

// Presents one polycurve whose data sits behind m_rep in one of two forms: a flat shape buffer or
// an editable form made of segments. Calls that both forms can answer are forwarded, simple reads
// of a buffer come straight from its fields, and operations that need segments go through the edit
// form. The spatial index is held here and not in the representation, so it can outlive a switch
// of form, and the methods that change coordinates drop it before they delegate. m_rep and m_mode
// have to change together, because later calls choose their path by the mode and then use the
// representation without a further check.
PolyBase::PolyBase(IUnknown* outer) : Unknown(outer) {}

// Copies the mode and the settings, but not the representation, the spatial index or the outer
// unknown. A representation that matches the copied mode has to be installed before the forwarding
// methods are called, since they dereference m_rep unchecked.
PolyBase::PolyBase(const PolyBase& source)
    : Unknown(nullptr),
      m_mode(source.m_mode),
      m_allowIndexing(source.m_allowIndexing),
      m_splitMark(source.m_splitMark) {}

// The index was built over this object, so it is released while the representation still exists.
// m_rep is tested because an object can be destroyed before a representation was installed.
PolyBase::~PolyBase() {
  Invalidate();
  DeleteRingOrientation();
  if (m_rep) m_rep->InternalRelease();
}

// ---- IGeometry5: what either representation answers ----------------------------------------------

HRESULT PolyBase::get_GeometryType(kovaGeometryType* type) { return m_rep->get_GeometryType(type); }
HRESULT PolyBase::get_Dimension(kovaGeometryDimension* dimension) { return m_rep->get_Dimension(dimension); }
HRESULT PolyBase::get_SpatialReference(ISpatialReference** sr) { return m_rep->get_SpatialReference(sr); }
HRESULT PolyBase::putref_SpatialReference(ISpatialReference* sr) { return m_rep->putref_SpatialReference(sr); }
HRESULT PolyBase::get_IsEmpty(VARIANT_BOOL* empty) { return m_rep->get_IsEmpty(empty); }
HRESULT PolyBase::get_Envelope(IEnvelope** envelope) { return m_rep->get_Envelope(envelope); }
// Curve records hold absolute points that the shape form would leave behind: curves move as
// segments, in edit mode.
HRESULT PolyBase::GeoNormalizeFromLongitude(double longitude) {
  if (InShapeMode() && !StraightShape()) {
    HRESULT hr = SwitchRepresentation();
    if (FAILED(hr)) return hr;
  }
  // Dropped only after the switch has succeeded: a failed switch returns with the coordinates, and
  // so the index, untouched.
  Invalidate();
  return m_rep->GeoNormalizeFromLongitude(longitude);
}

HRESULT PolyBase::SetEmpty() {
  Invalidate();
  return m_rep->SetEmpty();
}

HRESULT PolyBase::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return m_rep->QueryEnvelope(envelope);
}

HRESULT PolyBase::SnapToSpatialReference() {
  Invalidate();
  HRESULT hr = ShapeIfStraight();
  return FAILED(hr) ? hr : m_rep->SnapToSpatialReference();
}

// Shape mode copies the stored envelope; the edit representation refreshes its own first.
HRESULT PolyBase::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  if (!InShapeMode()) {
    HRESULT hr = m_rep->UpdateEnvelope();
    if (FAILED(hr)) return hr;
  }
  return m_rep->QueryWKSEnvelope(envelope);
}

// What the getters answer, read without counting the reference.
void PolyBase::ReadPairFacts(bool, PairFacts* f) {
  kovaGeometryType type = kovaGeometryNull;
  // A failed type query is recorded as type 0 and not reported, as this method has no return code.
  f->type = SUCCEEDED(m_rep->get_GeometryType(&type)) ? static_cast<int>(type) : 0;
  f->spatialReference = m_rep->HeldSpatialReference();
  f->hasPoint = f->hasPointZ = false;
  VARIANT_BOOL flag = VARIANT_FALSE;
  if (const ShapePolyBase* shape = Shape()) {
    // The record's own fields, as its getters answer them.
    f->empty = shape->m_pointCount == 0;
    // Comparing with S_OK folds two answers into "not aware": S_FALSE for a plain no, and
    // E_UNEXPECTED for a type number the switch doesn't know.
    f->zAware = ShapeAwareness(ShapePolyBase::c_ZBit, &flag) == S_OK;
    f->box = shape->m_envelope;
    return;
  }
  // The return code carries the answer here, S_OK meaning empty; the flag is only there to satisfy
  // the call.
  f->empty = get_IsEmpty(&flag) == S_OK;
  // The emptiness query may have written the flag, so it is cleared before it is used for Z.
  flag = VARIANT_FALSE;
  f->zAware = SUCCEEDED(get_ZAware(&flag)) && flag != VARIANT_FALSE;
  // A failed refresh may leave the box partly written, so it is replaced by the empty envelope.
  if (FAILED(QueryWKSEnvelope(&f->box))) f->box = WKS::EmptyEnvelope();
}

// The shape representation keeps no changed flag: a buffer as read is unchanged.
HRESULT PolyBase::get_Changed(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  const bool flag = !InShapeMode() && m_rep->AsEdit()->get_Changed();
  *changed = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// In shape mode the call succeeds without storing anything, so a later get_Changed still answers
// false.
HRESULT PolyBase::put_Changed(VARIANT_BOOL changed) {
  if (!InShapeMode()) m_rep->AsEdit()->put_Changed(changed != 0);
  return S_OK;
}

// Makes sure the coordinates can be changed in place: a straight buffer stays as it is, anything
// else goes to SwitchRepresentation. The switch can replace m_rep, so callers must read m_rep
// after this returns and not keep an earlier pointer.
HRESULT PolyBase::ShapeIfStraight() { return StraightShape() ? S_OK : SwitchRepresentation(); }

// ---- Counts -------------------------------------------------------------------------------------

LONG PolyBase::PointCount() {
  if (ShapePolyBase* s = Shape()) return s->m_pointCount;
  // The code of get_PointCount is not passed on, so a failure that writes nothing reads as zero
  // points.
  LONG count = 0;
  get_PointCount(&count);
  return count;
}

LONG PolyBase::PartCount() {
  if (ShapePolyBase* s = Shape()) return s->m_partCount;
  return m_rep->AsEdit()->PartCount();
}

HRESULT PolyBase::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->get_PointCount(count);
  *count = s->m_pointCount;
  return S_OK;
}

// Each part of n points has n - 1 segments, so the buffer's total is points minus parts: 10 points
// in 2 parts give 8 segments. In edit mode the pointer is passed on before the null test and the
// edit form answers for it.
HRESULT PolyBase::get_SegmentCount(LONG* count) {
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->get_SegmentCount(count);
  if (!count) return E_POINTER;
  *count = s->m_pointCount - s->m_partCount;
  return S_OK;
}

HRESULT PolyBase::get_GeometryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = PartCount();
  return S_OK;
}

// ---- Points ----------------------------------------------------------------------------------------

HRESULT PolyBase::SetWKSPoints(LONG count, WKSPoint* points) {
  if (count < 0) return Error(E_INVALIDARG, c_msgNegativeCount, 0, IID_IPointCollection);
  // A null array is accepted with a count of zero; that call goes on to the representation like
  // any other.
  if (count > 0 && !points) return E_POINTER;
  Invalidate();  // the old segments are gone
  return m_rep->SetWKSPoints(count, points);
}

// Index -1 means the last count points.
HRESULT PolyBase::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  if (!points) return E_POINTER;
  // Asking for no points succeeds whatever the index, because this comes before the range test.
  if (count < 1) return S_OK;
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->QueryWKSPoints(index, count, points);
  const LONG n = s->m_pointCount;
  // -1 passes even for an empty buffer and then copies nothing, while index 0 on an empty buffer
  // is out of range.
  if (index < -1 || index >= n) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
  // With 10 points and a count of 4, index -1 starts at 6. With a count of 15 it starts at 0, not
  // at a negative position.
  const LONG start = index == -1 ? std::max<LONG>(0, n - count) : index;
  // A request that runs past the end is cut short without an error: index 8 with a count of 4 in
  // 10 points copies 2. The number copied is not reported, so the caller has to work it out from
  // the point count.
  const LONG copied = std::min(count, n - start);
  if (copied > 0) std::memcpy(points, s->m_points + start, sizeof(WKSPoint) * static_cast<size_t>(copied));
  return S_OK;
}

// ---- Segments ------------------------------------------------------------------------------------

HRESULT PolyBase::get_EnumSegments(IEnumSegment** segments) {
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->get_EnumSegments(segments);
  if (!segments) return E_POINTER;
  return NewShapeEnumSegment(s, segments);
}

HRESULT PolyBase::get_EnumCurve(IEnumCurve** curve) {
  if (!curve) return E_POINTER;
  *curve = nullptr;
  // Emptiness is tested before the edit form is asked for, so an empty geometry gets VX_E_EMPTY
  // and stays in the form it has.
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (get_IsEmpty(&empty) == S_OK) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegmentCollection);
  return OnEdit([&](EditPolyBase* e) { return e->get_EnumCurve(curve); });
}

// A null out-parameter is allowed: the answer is the code.
HRESULT PolyBase::HasNonLinearSegments(VARIANT_BOOL* nonLinear) {
  ShapePolyBase* s = Shape();
  if (!s) return m_rep->AsEdit()->HasNonLinearSegments(nonLinear);
  const bool curved = s->m_curveCount >= 1;
  if (nonLinear) *nonLinear = curved ? VARIANT_TRUE : VARIANT_FALSE;
  return curved ? S_OK : S_FALSE;
}

// Feeds the size test in IndexForQuery. A failed count reads as 0, which falls on the side of not
// building an index.
LONG PolyBase::IndexSegmentCount() {
  if (ShapePolyBase* s = Shape()) return s->m_pointCount - s->m_partCount;
  LONG count = 0;
  return SUCCEEDED(m_rep->AsEdit()->get_SegmentCount(&count)) ? count : 0;
}

// Takes over pairs from the moment of the call. It must come from the malloc family, because it is
// released with free when there is no out-pointer; otherwise it is handed on to the enumerator.
HRESULT PolyBase::IndexedEnumerator(LONG count, SegmentIndex* pairs, IEnumSegment** segments) {
  if (!segments) {
    std::free(pairs);
    return E_POINTER;
  }
  ShapePolyBase* s = Shape();
  *segments = s ? IndexedEnumSegment::New(*s, count, pairs) : IndexedEnumSegment::New(*m_rep->AsEdit(), count, pairs);
  return *segments ? S_OK : E_OUTOFMEMORY;
}

bool PolyBase::IndexStraightPoints(const WKSPoint** points, const int32_t** partStarts, LONG* partCount,
                                   LONG* pointCount) {
  ShapePolyBase* s = Shape();
  // On false the four out-parameters are left unwritten, so the caller must test the result first.
  // On true they point into the buffer itself and hold only as long as that buffer stays in place
  // and unchanged.
  if (!s || s->m_curveCount != 0) return false;
  *points = s->m_points;
  *partStarts = s->m_partStarts;
  *partCount = s->m_partCount;
  *pointCount = s->m_pointCount;
  return true;
}

SpatialIndexMgr* PolyBase::IndexForQuery(bool force) {
  // Has to come before the cached index is returned, or an index built before an edit would answer
  // for the old segments.
  CheckInvalidate();
  if (m_spatialIndex) return m_spatialIndex;
  // These tests only guard building: an index that already exists is used whatever the segment
  // count. With force both tests are skipped.
  if (!force && (!m_allowIndexing || IndexSegmentCount() < SpatialIndexMgr::s_cMinSegmentsForIndexing)) return nullptr;
  // The member keeps the reference until Invalidate, so the pointer returned is borrowed. A failed
  // allocation gives null and is tried again at the next query.
  m_spatialIndex = new (std::nothrow) SpatialIndexMgr(*this);
  return m_spatialIndex;
}

// Small geometries, and geometries that may not be indexed, get the plain enumerator; a null
// out-pointer builds the index whatever the setting.
HRESULT PolyBase::get_IndexedEnumSegments(IGeometry* query, IEnumSegment** segments) {
  if (segments) *segments = nullptr;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    SpatialIndexMgr* index = IndexForQuery(!segments);
    // Null has two meanings, told apart by segments. With an out-pointer it leads to the plain
    // enumerator; without one the build was forced, so only a failed allocation can give null.
    if (!index) return segments ? get_EnumSegments(segments) : E_OUTOFMEMORY;
    if (!segments) return S_OK;
    HRESULT hr = index->Query(query, segments);
    if (hr == VX_E_WRONG_TYPE) return Error(hr, c_msgWrongType, 0, IID_ISegmentCollection);
    return hr;
  });
}

// The index is dropped in both modes, but only the edit form has anything further to be told.
HRESULT PolyBase::SegmentsChanged() {
  Invalidate();
  if (InShapeMode()) return S_OK;
  return m_rep->AsEdit()->SegmentsChanged();
}

// ---- Awareness ---------------------------------------------------------------------------------------

// The simple types carry their attributes in the type number (modifier bits mean nothing to
// them); the general ones (50, 51) in the modifier bits.
HRESULT PolyBase::ShapeAwareness(uint32_t bit, VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  // Shape() is dereferenced without a test, so this may be called in shape mode only; the getters
  // check the mode first.
  const uint32_t word = Shape()->m_typeWord;
  // The low byte is the type number, and the bits above it are the modifiers read for the general
  // types.
  const uint32_t type = word & 0xFF;
  bool yes = false;
  switch (type) {
    case kovaShapeGeneralPolyline:
    case kovaShapeGeneralPolygon:
      yes = (word & bit) != 0;
      break;
    case kovaShapePolyline:
    case kovaShapePolygon:
    case kovaShapePolylineZ:
    case kovaShapePolygonZ:
    case kovaShapePolylineZM:
    case kovaShapePolygonZM:
    case kovaShapePolylineM:
    case kovaShapePolygonM:
      // The ID bit matches neither branch, so a simple type always answers no for point IDs.
      if (bit == ShapePolyBase::c_ZBit)
        yes = type == kovaShapePolylineZ || type == kovaShapePolygonZ || type == kovaShapePolylineZM ||
              type == kovaShapePolygonZM;
      else if (bit == ShapePolyBase::c_MBit)
        yes = type == kovaShapePolylineZM || type == kovaShapePolygonZM || type == kovaShapePolylineM ||
              type == kovaShapePolygonM;
      break;
    default:
      // The out-parameter is left unwritten on this path. On the others the code repeats the
      // answer: S_OK for yes, S_FALSE for no.
      return E_UNEXPECTED;
  }
  *aware = yes ? VARIANT_TRUE : VARIANT_FALSE;
  return yes ? S_OK : S_FALSE;
}

HRESULT PolyBase::get_MAware(VARIANT_BOOL* aware) {
  if (!InShapeMode()) return m_rep->AsEdit()->get_MAware(aware);
  return ShapeAwareness(ShapePolyBase::c_MBit, aware);
}

HRESULT PolyBase::get_ZAware(VARIANT_BOOL* aware) {
  if (!InShapeMode()) return m_rep->AsEdit()->get_ZAware(aware);
  return ShapeAwareness(ShapePolyBase::c_ZBit, aware);
}

HRESULT PolyBase::get_PointIDAware(VARIANT_BOOL* aware) {
  if (!InShapeMode()) return m_rep->AsEdit()->get_PointIDAware(aware);
  return ShapeAwareness(ShapePolyBase::c_IDBit, aware);
}

// A setter that keeps the answer stays in shape mode; one that changes it needs the parts.
HRESULT PolyBase::put_MAware(VARIANT_BOOL aware) {
  VARIANT_BOOL now = VARIANT_FALSE;
  // A "no" arrives as S_FALSE, which still counts as success, so setting false on a buffer without
  // M also returns here and avoids the switch.
  if (InShapeMode() && SUCCEEDED(get_MAware(&now)) && now == aware) return S_OK;
  return OnEdit([&](EditPolyBase* e) { return e->put_MAware(aware); });
}

HRESULT PolyBase::put_ZAware(VARIANT_BOOL aware) {
  VARIANT_BOOL now = VARIANT_FALSE;
  if (InShapeMode() && SUCCEEDED(get_ZAware(&now)) && now == aware) return S_OK;
  return OnEdit([&](EditPolyBase* e) { return e->put_ZAware(aware); });
}

HRESULT PolyBase::put_PointIDAware(VARIANT_BOOL aware) {
  VARIANT_BOOL now = VARIANT_FALSE;
  if (InShapeMode() && SUCCEEDED(get_PointIDAware(&now)) && now == aware) return S_OK;
  return OnEdit([&](EditPolyBase* e) { return e->put_PointIDAware(aware); });
}

// ---- IAttributeAwareness ----------------------------------------------------------------------

namespace {
// Asks read of an edit representation without installing it: in shape mode one is built aside
// from the buffer and dropped after the answer.
template <class Read>
HRESULT ReadAwareness(PolyBase& self, PolycurveRepresentation* current, bool shapeMode, Read&& read) {
  if (!shapeMode) return read(current->AsEdit());
  return vxGuard(&self, IID_IAttributeAwareness, [&]() -> HRESULT {
    // The temporary form is never stored in m_rep, so reading the awareness leaves the mode and
    // the buffer as they were.
    PolycurveRepresentation* aside = nullptr;
    try {
      aside = self.MakeEditForm();
    } catch (const EditPolyBase::BuildFailure& failure) {
      return failure.hr;
    }
    // Releases the temporary form on a normal return and also when read throws.
    struct Drop {
      PolycurveRepresentation* rep;
      ~Drop() { rep->InternalRelease(); }
    } drop{aside};
    return read(aside->AsEdit());
  });
}
}  // namespace

// In shape mode this and the next two getters each build a whole edit form for one answer, so
// repeated calls repeat that work.
HRESULT PolyBase::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  return ReadAwareness(*this, m_rep, InShapeMode(), [&](EditPolyBase* e) { return e->get_AttributeAwareness(mask); });
}

HRESULT PolyBase::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  return ReadAwareness(*this, m_rep, InShapeMode(), [&](EditPolyBase* e) { return e->get_AttributeDefined(mask); });
}

HRESULT PolyBase::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  return ReadAwareness(*this, m_rep, InShapeMode(), [&](EditPolyBase* e) { return e->get_AttributeSimple(mask); });
}

// A write can't use a temporary form as the reads do: the change would vanish with it, so it goes
// through OnEdit.
HRESULT PolyBase::put_AttributeAwareness(LONG mask) {
  return OnEdit([&](EditPolyBase* e) { return e->put_AttributeAwareness(mask); });
}

HRESULT PolyBase::DropAttribute(LONG mask) {
  return OnEdit([&](EditPolyBase* e) { return e->DropAttribute(mask); });
}

HRESULT PolyBase::ClearAttributesAndAwareness() {
  return OnEdit([&](EditPolyBase* e) { return e->ClearAttributesAndAwareness(); });
}

// ---- ISpatialIndex2 -------------------------------------------------------------------------------

HRESULT PolyBase::put_AllowIndexing(VARIANT_BOOL allow) {
  m_allowIndexing = allow != 0;
  // Turning indexing off also gives up an index already built. Turning it on builds nothing; that
  // waits for the next query.
  if (!allow) Invalidate();
  return S_OK;
}

HRESULT PolyBase::get_AllowIndexing(VARIANT_BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = m_allowIndexing ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT PolyBase::Invalidate() {
  if (SpatialIndexMgr* index = m_spatialIndex) {
    // The member is cleared before the release, so anything that runs during the release finds no
    // index. With no index the call does nothing, which lets the other methods call it freely.
    m_spatialIndex = nullptr;
    index->Release();
  }
  return S_OK;
}

// The edit representation's mark is cleared by every change of its geometry, so an index
// checked before an edit goes at the next check.
HRESULT PolyBase::CheckInvalidate() {
  // A buffer has no such mark; in shape mode the changing methods of this class call Invalidate
  // themselves.
  if (InShapeMode()) return S_OK;
  EditPolyBase* edit = m_rep->AsEdit();
  if (!edit->IndexChecked()) {
    Invalidate();
    // Setting the mark lets later checks keep the index until the next edit clears it again.
    edit->SetIndexChecked();
  }
  return S_OK;
}

// ---- Moves and the M snap -------------------------------------------------------------------------

HRESULT PolyBase::Move(double dx, double dy) {
  // A zero move returns early, which spares the index and a possible switch to edit form.
  if (dx == 0 && dy == 0) return S_OK;
  Invalidate();
  HRESULT hr = ShapeIfStraight();
  return FAILED(hr) ? hr : m_rep->Move(dx, dy);
}

HRESULT PolyBase::Move3D(double dx, double dy, double dz) {
  // All three offsets must be zero to skip the work; a move in z alone drops the index too.
  if (dx == 0 && dy == 0 && dz == 0) return S_OK;
  Invalidate();
  HRESULT hr = ShapeIfStraight();
  return FAILED(hr) ? hr : m_rep->Move3D(dx, dy, dz);
}

HRESULT PolyBase::Snap() {
  Invalidate();
  HRESULT hr = ShapeIfStraight();
  return FAILED(hr) ? hr : m_rep->Snap();
}

// ---- Raw shape-mode members -------------------------------------------------------------------------

// A buffer without IDs has nothing to number: it is left as it is. An attached buffer is the
// caller's memory, so the IDs are written into a private copy.
WKSPoint* PolyBase::SetIDsAndWKSPoints(LONG firstID, LONG* count) {
  // Set first, so each path that returns null also reports a count of 0.
  if (count) *count = 0;
  ShapePolyBase* s = Shape();
  if (!s || !s->m_ids || s->m_pointCount == 0) return nullptr;
  const int32_t n = s->m_pointCount;
  LONG k = 0;
  // An ID of 0 marks a point without a number; only those are numbered and returned.
  for (int32_t i = 0; i < n; ++i) k += s->m_ids[i] == 0;
  if (k == 0) return nullptr;
  if (!s->m_ownsMemory && FAILED(s->BasicAssign(*s))) return nullptr;
  // Allocated before any ID is written, so running out of memory leaves the IDs unchanged. The
  // caller owns the array and frees it with delete[].
  WKSPoint* points = new (std::nothrow) WKSPoint[static_cast<size_t>(k)];
  if (!points) return nullptr;
  LONG next = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (s->m_ids[i] != 0) continue;
    std::memcpy(points + next, s->m_points + i, sizeof(WKSPoint));  // may lie 4-byte aligned
    // IDs 5, 0, 7, 0 with firstID 100 become 5, 100, 7, 101, and the points at positions 1 and 3
    // are returned. The sum is made unsigned because signed overflow would be undefined.
    s->m_ids[i] = static_cast<int32_t>(static_cast<uint32_t>(firstID) + static_cast<uint32_t>(next));
    ++next;
  }
  if (count) *count = k;
  return points;
}

HRESULT PolyBase::SetWKSPointsWithAttributes(LONG count, WKSPoint* points, bool closeRing, double* zs, double* ms,
                                             LONG* ids, LONG* indices) {
  ShapePolyBase* s = Shape();
  if (!s) return PendingAnswer(this, IID_IGeometry);
  Invalidate();
  return s->SetWKSPointsWithAttributes(count, points, closeRing, zs, ms, ids, indices);
}

HRESULT PolyBase::get_IsOpen(VARIANT_BOOL* open) { return m_rep->get_IsOpen(open); }

// Only the edit representation can have an envelope that is not current.
bool PolyBase::FakeEnvelope() {
  if (InShapeMode()) return false;
  EditPolyBase* edit = m_rep->AsEdit();
  if (edit->m_flags & EditPolyBase::c_EnvelopeValid) return false;
  // Marks the envelope as current without computing it. True means this call set the flag, so the
  // caller has to clear it again with InvalEnvelope; otherwise the old envelope keeps passing for
  // current.
  edit->m_flags |= EditPolyBase::c_EnvelopeValid;
  return true;
}

void PolyBase::InvalEnvelope() {
  if (EditPolyBase* edit = m_rep->AsEdit())
    edit->m_flags = static_cast<uint16_t>(edit->m_flags & ~EditPolyBase::c_EnvelopeValid);
}

HRESULT PolyBase::UpdateEnvelope() { return m_rep->UpdateEnvelope(); }

void PolyBase::SetSimplified() {
  if (EditPolyBase* edit = m_rep->AsEdit()) edit->SetSimplified();
}

// ---- Shared by the concrete classes -------------------------------------------------------------------

HRESULT PolyBase::AssignFrom(IClone* source) {
  if (!source) return E_POINTER;
  // The source's setting is read before the copy and applied only after it succeeds. A source
  // without ISpatialIndex leaves this object's own setting in place.
  bool allow = m_allowIndexing;
  ComPtr<ISpatialIndex> index;
  if (SUCCEEDED(source->QueryInterface(IID_ISpatialIndex, index.VoidAddress())) && index) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (SUCCEEDED(index->get_AllowIndexing(&flag))) allow = flag != 0;
  }
  Invalidate();
  HRESULT hr = m_rep->Assign(source);
  if (SUCCEEDED(hr)) m_allowIndexing = allow;  // a refused copy leaves the geometry as it was
  return hr;
}

HRESULT PolyBase::IsEqualOfType(IClone* other, VARIANT_BOOL* equal, kovaGeometryType type) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> geometry;
  // A source that is no geometry, or one of another type, is simply unequal: the answer is S_FALSE
  // with false and not an error.
  if (FAILED(other->QueryInterface(IID_IGeometry, geometry.VoidAddress())) || !geometry) return S_FALSE;
  kovaGeometryType otherType = kovaGeometryNull;
  if (FAILED(geometry->get_GeometryType(&otherType)) || otherType != type) return S_FALSE;
  return BaseIsEqual(other, equal);
}

// The buffer keeps NaN attribute values (flag 8) and writes curves in their current form
// (0x400). The known-simple state, the spatial reference, the index and AllowIndexing
// survive the switch. Without a caller's buffer a local one serves small shapes; the new
// representation copies it (attach is off then) before it goes.
HRESULT PolyBase::ReplaceEditByShape(ShapePolyBase* fresh, bool attach, LONG bufferSize, BYTE* buffer, LONG* size) {
  constexpr LONG c_flags = 0x409;
  constexpr LONG c_localBytes = 2000;
  // Owns fresh until it is installed, so each early return releases it. The caller gives up its
  // reference whether the call succeeds or fails.
  struct Fresh {
    ShapePolyBase* s;
    ~Fresh() {
      if (s) s->InternalRelease();
    }
  } holder{fresh};
  LONG local = 0;
  LONG* needed = size ? size : &local;
  HRESULT hr = get_KOVAShapeSizeEx2(c_flags, needed);
  if (FAILED(hr)) return hr;
  BYTE small[c_localBytes];
  std::vector<BYTE> large;
  if (buffer) {
    // The size needed has already been written, so the caller can learn it from size. Fresh is
    // released here, so another attempt needs a new one.
    if (*needed > bufferSize) return E_FAIL;
  } else {
    // 1500 bytes fit the local array, 2400 go to the vector.
    if (*needed > c_localBytes) large.resize(static_cast<size_t>(*needed));
    buffer = large.empty() ? small : large.data();
    // Both local buffers end with this call, so fresh must not go on pointing into them. An
    // attached caller's buffer, by contrast, has to outlive the new form.
    attach = false;
  }
  ComPtr<ISpatialReference> sr;
  // The spatial reference and the simple state are taken from the old form and set on fresh below,
  // before the old one is let go.
  m_rep->get_SpatialReference(sr.Address());
  VARIANT_BOOL knownSimple = VARIANT_FALSE;
  const bool simple = m_rep->get_IsKnownSimple(&knownSimple) == S_OK;
  LONG written = *needed;
  hr = ExportToKOVAShapeEx2(c_flags, &written, buffer);
  if (SUCCEEDED(hr)) {
    LONG length = written;
    hr = fresh->ImportFromKOVAShapeEx(attach ? 5 : 1, &length, buffer);
  }
  // Up to here the object itself is unchanged, so a failed export or import leaves it in its old
  // form.
  if (FAILED(hr)) return hr;
  fresh->putref_SpatialReference(sr.Get());
  fresh->put_IsKnownSimple(simple ? VARIANT_TRUE : VARIANT_FALSE);
  PolycurveRepresentation* old = m_rep;
  m_rep = fresh;
  // The reference now belongs to m_rep; without this the holder would release the installed form
  // on return.
  holder.s = nullptr;
  m_mode = c_ShapeMode;
  // Released last, when m_rep and m_mode already agree on the new form.
  old->InternalRelease();
  return S_OK;
}

void PolyBase::TakeBackRepresentation(PolycurveRepresentation* copy) noexcept {
  Invalidate();
  EditPolyBase* now = m_rep->AsEdit();
  // When both are edit forms only the contents are swapped, so the current edit object stays the
  // same object and pointers to it stay valid. The rejected geometry then goes away with the copy.
  if (EditPolyBase* kept = copy->AsEdit(); kept && now) {
    now->SwapGeometry(*kept);
    copy->InternalRelease();
    return;
  }
  PolycurveRepresentation* old = m_rep;
  m_rep = copy;
  // The mode is taken from the copy itself, as the form may have changed since the copy was made.
  // This method takes over the copy's reference on both paths.
  m_mode = copy->AsEdit() ? c_EditMode : c_ShapeMode;
  old->InternalRelease();
}

// The segment index stays: it describes the same segments.
HRESULT PolyBase::SwitchToEdit(PolycurveRepresentation* (*make)(PolyBase* self)) {
  if (m_mode == c_EditMode) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    try {
      // Runs before any member changes, so a failed build leaves the shape form in place.
      PolycurveRepresentation* edit = make(this);
      PolycurveRepresentation* old = m_rep;
      m_rep = edit;
      m_mode = c_EditMode;
      old->InternalRelease();
      return S_OK;
    } catch (const EditPolyBase::BuildFailure& failure) {
      return failure.hr;
    }
  });
}

// ---- IVRXShape --------------------------------------------------------------------------------------

HRESULT PolyBase::DbgIsSlowMode(VARIANT_BOOL* slow) {
  bool edit = m_mode == c_EditMode;
  if (slow) *slow = edit ? VARIANT_TRUE : VARIANT_FALSE;
  return edit ? S_OK : S_FALSE;
}

// ---- Interface lookup -------------------------------------------------------------------------------

PolyBase* PolyBase::OwnOf(IUnknown* face) {
  if (!face) return nullptr;
  OwnClassKind kind = OwnClassKind::Point;
  // The casts go step by step through IGeometry and IGeometry5, because PolyBase has several bases
  // that derive from IUnknown and a direct cast would be ambiguous.
  if (g_OwnPairFacts(face, &kind) && kind == OwnClassKind::Polycurve)
    return static_cast<PolyBase*>(static_cast<IGeometry5*>(static_cast<IGeometry*>(face)));
  // The slower path asks for a private interface ID. AnswerShared answers it with the IGeometry5
  // face, so the pointer must be read back as exactly that type.
  void* own = nullptr;
  if (FAILED(face->QueryInterface(IID_IKOVAPolycurveImpl, &own)) || !own) return nullptr;
  auto* geometry = static_cast<IGeometry5*>(own);
  geometry->Release();  // the caller's reference keeps the object alive
  return static_cast<PolyBase*>(geometry);
}

bool PolyBase::AnyOf(REFIID iid, std::initializer_list<const IID*> ids) {
  for (const IID* id : ids)
    if (IsEqualGUID(iid, *id)) return true;
  return false;
}

HRESULT PolyBase::AnswerShared(REFIID iid, void** out, std::initializer_list<const IID*> pointCollections,
                               std::initializer_list<const IID*> topologicalOperators) {
  // Each caller casts to one definite base first, since the faces lie at different addresses in
  // the object.
  auto hand = [&](auto* face) {
    *out = face;
    AddRef();
    return S_OK;
  };
  if (IsEqualGUID(iid, IID_IKOVAPairFacts)) return hand(static_cast<IKOVAPairFacts*>(this));
  if (IsEqualGUID(iid, IID_IKOVAPolycurveImpl)) return hand(static_cast<IGeometry5*>(this));
  if (AnswerGeometryFamily(static_cast<IGeometry5*>(this), iid, out) == S_OK) return S_OK;
  if (AnyOf(iid, {&IID_IKOVAShape, &IID_IKOVAShape2})) return hand(static_cast<IKOVAShape2*>(this));
  if (AnyOf(iid, {&IID_IWin32Shape, &IID_IWin32Shape2})) return hand(static_cast<IWin32Shape2*>(this));
  if (AnyOf(iid, pointCollections)) return hand(static_cast<IPointCollection4*>(this));
  if (AnyOf(iid, topologicalOperators)) return hand(static_cast<ITopologicalOperator5*>(this));
  if (AnyOf(iid, {&IID_ISpatialIndex, &IID_ISpatialIndex2})) return hand(static_cast<ISpatialIndex2*>(this));
  if (AnyOf(iid, {&IID_IPersistStream, &IID_IPersist})) return hand(static_cast<IPersistStream*>(this));
  HRESULT hr = vxQueryInterfaces<IVRXShape, IClone, ITransform2D, IRelationalOperator, IRelationalOperator3D,
                                 ISegmentCollection, IGeometryCollection, IMAware, IZAware, IPointIDAware,
                                 IAttributeAwareness, IProximityOperator, IProximityOperator3D, IPolycurve3D, IWkb,
                                 IOpenGLShape, IMSnap, ITransform3D, IXMLSerialize, IXMLVersionSupport, ICurve3D>(
      this, iid, out);
  // S_FALSE means the interface is not in the list; any other code is final.
  if (hr != S_FALSE) return hr;
  // IUnknown is answered in one place, so that it gives the same pointer from every face, as COM
  // requires for comparing objects.
  if (AnyOf(iid, {&IID_IClassID, &IID_IUnknown})) return Unknown::InternalQueryInterface(iid, out);
  // Tells the concrete class that nothing here matched and that it should look further; out is not
  // set on this line.
  return S_FALSE;
}

// An interface of the edit representation is this class's in every mode: a switch that fails
// answers its own error (with its record), never that the interface is missing.
HRESULT PolyBase::AnswerFromRepresentation(REFIID iid, void** out, bool switches) {
  // Without switches a buffer stays a buffer, and the lookup goes straight to the base class at
  // the end.
  if (m_mode == c_ShapeMode && switches) {
    HRESULT hr = SwitchRepresentation();
    if (FAILED(hr)) {
      *out = nullptr;
      return hr;
    }
  }
  if (m_mode == c_EditMode) {
    HRESULT hr = m_rep->InternalQueryInterface(iid, out);
    // A refusal by the edit form is not final: the base class still gets its turn.
    if (SUCCEEDED(hr)) return hr;
  }
  return Unknown::InternalQueryInterface(iid, out);
}

// Tests whether both are the same object and not whether they hold equal geometry, so an exact
// copy answers S_FALSE.
HRESULT PolyBase::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

}  // namespace KOVA
