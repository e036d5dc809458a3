/*
 * Holds the optional Z, M and point ID of a vertex and of the two ends of a segment, and compares,
 * merges, interpolates and snaps them. Values and awareness are kept apart: a NaN Z or M, or an ID
 * of 0, means no value, while the awareness bits say which attributes count, so setting a value
 * does not make a record aware of it. The segment code builds on the point record for its
 * emptiness rules and tolerances. The calling thread's globals supply the Z and M tolerances and
 * decide whether a snap touches Z or M.
 */
#include "geometry/core/PointAttributes.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "kernel/AttributeRule.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {
const double c_NaN = NumericConstants::TheNaN;

// The exact test comes first because the tolerance test is strict: with tolerance 0 the difference
// of two equal numbers is not below it, and two equal infinities differ by NaN. A NaN on either
// side matches nothing, not even another NaN.
bool Matches(double a, double b, double tolerance) { return a == b || std::fabs(a - b) < tolerance; }
}  // namespace

PointAttributes PointAttributes::Empty() { return {c_NaN, c_NaN, 0, 0}; }

double PointAttributes::s_GetEmptyAttribute(LONG attribute) { return attribute == kovaAttrPointID ? 0.0 : c_NaN; }

// Must agree with s_GetEmptyAttribute and GetAttributeEmpty. An unknown attribute counts as not
// empty, although GetAttribute returns NaN for it.
bool PointAttributes::s_IsAttributeEmpty(LONG attribute, double value) {
  switch (attribute) {
    case kovaAttrZ:
    case kovaAttrM:
      return std::isnan(value);
    case kovaAttrPointID:
      return value == 0.0;
    default:
      return false;
  }
}

// A tolerance applies when its bit is set in the thread's mask; otherwise the result is 0, which
// makes comparisons exact. IDs get 0 as well. Since the setting belongs to the thread, the same
// two records can compare differently on two threads.
double PointAttributes::s_GetAttributeTolerance(LONG attribute) {
  if (attribute != kovaAttrZ && attribute != kovaAttrM) return 0;
  ThreadGlobals* g = GetGlobals();
  if (!(g->attributeToleranceMask & static_cast<ULONG>(attribute))) return 0;
  return attribute == kovaAttrZ ? g->zTolerance : g->mTolerance;
}

// Gives a total answer where plain comparisons with NaN would all be false: two NaNs are equal and
// NaN sorts before any number. Within tolerance is equal, so the order is not transitive: with
// tolerance 1, 0 equals 0.6 and 0.6 equals 1.2, yet 0 sorts before 1.2.
int32_t PointAttributes::s_CompareDoublesNaNToleranceAware(double a, double b, double tolerance) {
  bool aNaN = std::isnan(a), bNaN = std::isnan(b);
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? -1 : 1);
  if (a == b || std::fabs(a - b) < tolerance) return 0;
  return a < b ? -1 : 1;
}

double PointAttributes::GetAttribute(LONG attribute) const {
  switch (attribute) {
    case kovaAttrZ:
      return z;
    case kovaAttrM:
      return m;
    case kovaAttrPointID:
      return id;
    default:
      return c_NaN;
  }
}

void PointAttributes::SetAttribute(LONG attribute, double value) {
  switch (attribute) {
    case kovaAttrZ:
      z = value;
      break;
    case kovaAttrM:
      m = value;
      break;
    case kovaAttrPointID:
      // IDs arrive here as double; a plain cast of a value outside the int32 range would be
      // undefined behaviour in C++.
      id = WKS::SaturatingInt32(value);
      break;
    default:
      break;
  }
}

bool PointAttributes::GetAttributeEmpty(LONG attribute) const {
  switch (attribute) {
    case kovaAttrZ:
      return std::isnan(z);
    case kovaAttrM:
      return std::isnan(m);
    case kovaAttrPointID:
      return id == 0;
    default:
      return false;
  }
}

// For an unknown attribute the empty value is NaN, which SetAttribute then ignores, so the record
// stays as it was.
void PointAttributes::SetAttributeEmpty(LONG attribute) { SetAttribute(attribute, s_GetEmptyAttribute(attribute)); }

void PointAttributes::SetAttributesEmpty(LONG mask) {
  if (mask & kovaAttrZ) z = c_NaN;
  if (mask & kovaAttrM) m = c_NaN;
  if (mask & kovaAttrPointID) id = 0;
}

// Copies the values and leaves this record's awareness alone; assign the whole struct to take that
// over too.
void PointAttributes::SetAttributes(const PointAttributes& other) {
  z = other.z;
  m = other.m;
  id = other.id;
}

void PointAttributes::SetAttributes(LONG mask, const PointAttributes& other) {
  if (mask & kovaAttrZ) z = other.z;
  if (mask & kovaAttrM) m = other.m;
  if (mask & kovaAttrPointID) id = other.id;
}

// Everything is emptied first, so a null point, or a getter that returns anything but S_OK, leaves
// that attribute without a value. Awareness is not read here; SetAware(IPoint*) does that.
void PointAttributes::SetAttributes(IPoint* point) {
  z = c_NaN;
  m = c_NaN;
  id = 0;
  if (!point) return;
  double v = c_NaN;
  if (point->get_Z(&v) == S_OK) z = v;
  v = c_NaN;
  if (point->get_M(&v) == S_OK) m = v;
  LONG i = 0;
  if (point->get_ID(&i) == S_OK) id = i;
}

void PointAttributes::SetAware(LONG attribute, bool aware) {
  if (aware)
    awareness = static_cast<uint8_t>(awareness | (attribute & 0xFF));
  else
    awareness = static_cast<uint8_t>(awareness & ~(attribute & 0xFF));
}

// A null point, or one without IAttributeAwareness, ends up aware of nothing. The low eight bits
// of the mask are kept, the width of the awareness field.
void PointAttributes::SetAware(IPoint* point) {
  awareness = 0;
  if (!point) return;
  IAttributeAwareness* aa = nullptr;
  if (FAILED(point->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aa))) || !aa) return;
  LONG mask = 0;
  aa->get_AttributeAwareness(&mask);
  aa->Release();
  awareness = static_cast<uint8_t>(mask & 0xFF);
}

// Reports which values are present whatever the awareness says: a record with z = 5 and awareness
// 0 still yields the Z bit.
LONG PointAttributes::DefinedMask() const {
  LONG mask = 0;
  if (!std::isnan(z)) mask |= kovaAttrZ;
  if (!std::isnan(m)) mask |= kovaAttrM;
  if (id != 0) mask |= kovaAttrPointID;
  return mask;
}

// With operator* this serves weighted sums. A NaN in either operand makes the sum NaN, the ID is
// dropped because added IDs name no point, and the left side keeps its awareness.
PointAttributes& PointAttributes::operator+=(const PointAttributes& other) {
  z += other.z;
  m += other.m;
  id = 0;
  return *this;
}

PointAttributes operator*(double factor, const PointAttributes& record) {
  return {factor * record.z, factor * record.m, 0, record.awareness};
}

// Attributes that just one side is aware of are ignored, so two records with no common awareness
// are equal whatever their values.
bool PointAttributes::IsEqual(const PointAttributes& other) const {
  uint8_t common = awareness & other.awareness;
  if ((common & kovaAttrZ) && s_CompareDoublesNaNToleranceAware(z, other.z, s_GetAttributeTolerance(kovaAttrZ)) != 0)
    return false;
  if ((common & kovaAttrM) && s_CompareDoublesNaNToleranceAware(m, other.m, s_GetAttributeTolerance(kovaAttrM)) != 0)
    return false;
  if ((common & kovaAttrPointID) && id != other.id) return false;
  return true;
}

// The order is ID first, then Z, then M, each considered when both sides are aware of it. For
// example, ID 3 with Z 9 sorts before ID 4 with Z 1 if both are aware of IDs, and by Z the other
// way round if they share Z alone.
int32_t PointAttributes::Compare(const PointAttributes& other, bool withTolerance) const {
  uint8_t common = awareness & other.awareness;
  if ((common & kovaAttrPointID) && id != other.id) return id < other.id ? -1 : 1;
  if (common & kovaAttrZ) {
    int32_t r = s_CompareDoublesNaNToleranceAware(z, other.z, withTolerance ? s_GetAttributeTolerance(kovaAttrZ) : 0);
    if (r) return r;
  }
  if (common & kovaAttrM)
    return s_CompareDoublesNaNToleranceAware(m, other.m, withTolerance ? s_GetAttributeTolerance(kovaAttrM) : 0);
  return 0;
}

// Not a memory comparison: any two NaNs count as the same, and so do 0.0 and -0.0. Unlike IsEqual
// it demands equal awareness and uses no tolerance.
bool PointAttributes::BitwiseEqual(const PointAttributes& other) const {
  auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
  return awareness == other.awareness && id == other.id && same(z, other.z) && same(m, other.m);
}

// Fills gaps in both directions: where one side has a value and the other none, the value is
// copied across. Two present but different values both stay. Awareness is untouched, and either
// flag pointer may be null.
void PointAttributes::OverrideNaNs(PointAttributes& other, bool* thisChanged, bool* otherChanged) {
  bool mine = false, theirs = false;
  auto fill = [&](double& a, double& b) {
    if (std::isnan(a) && !std::isnan(b)) {
      a = b;
      mine = true;
    } else if (!std::isnan(a) && std::isnan(b)) {
      b = a;
      theirs = true;
    }
  };
  fill(z, other.z);
  fill(m, other.m);
  if (id == 0 && other.id != 0) {
    id = other.id;
    mine = true;
  } else if (id != 0 && other.id == 0) {
    other.id = id;
    theirs = true;
  }
  if (thisChanged) *thisChanged = mine;
  if (otherChanged) *otherChanged = theirs;
}

// Widens a running extent by this record. Start with min and max empty: the NaN bounds then take
// the first value, so Z values 4, NaN, 7 give 4 to 7. IDs have no extent and are left out.
void PointAttributes::SetMinMax(PointAttributes& min, PointAttributes& max) const {
  auto widen = [](double v, double& lo, double& hi) {
    if (std::isnan(v)) return;
    if (std::isnan(lo) || v < lo) lo = v;
    if (std::isnan(hi) || v > hi) hi = v;
  };
  widen(z, min.z, max.z);
  widen(m, min.m, max.m);
}

void PointAttributes::Collide(bool copy, PointAttributes& other, bool* changed, bool* otherChanged) {
  bool mine = false, theirs = false;
  // Two NaNs count as different here, in contrast to BitwiseEqual, so such a pair also sets the
  // change flags.
  auto differs = [](double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; };
  bool zDiff = differs(z, other.z), mDiff = differs(m, other.m), idDiff = id != other.id;
  if (zDiff) {
    // The midpoint: 10 and 20 give 15. If either Z is NaN the result is NaN. This must come before
    // the copy below, which hands the new Z to the other record.
    z = z + (other.z - z) * 0.5;
    mine = true;
  }
  if (mDiff) mine = true;
  if (idDiff) {
    id = 0;
    mine = true;
  }
  if (copy) {
    if (zDiff) other.z = z;
    if (mDiff) other.m = m;
    if (idDiff) other.id = id;
    theirs = zDiff || mDiff || idDiff;
  }
  if (changed) *changed = mine;
  if (otherChanged) *otherChanged = theirs;
}

HRESULT PointAttributes::SnapToGrid(ISpatialReference2* sr) {
  if (!sr) return E_POINTER;
  // One call snaps Z or M, not both: M while the thread's explicitSnap is set, Z otherwise. An
  // attribute the record is not aware of is passed as null.
  bool mSnap = GetGlobals()->explicitSnap;
  double* zs = (!mSnap && (awareness & kovaAttrZ)) ? &z : nullptr;
  double* ms = (mSnap && (awareness & kovaAttrM)) ? &m : nullptr;
  return sr->ApplyPrecision(1, nullptr, ms, zs);
}

// A null source gives an empty record with no offsets; otherwise the offsets and the written flag
// are taken over along with the values.
PointAttributeStorage::PointAttributeStorage(const PointAttributeStorage* source)
    : attributes(source ? source->attributes : PointAttributes::Empty()),
      zOffset(source ? source->zOffset : c_NoOffset),
      mOffset(source ? source->mOffset : c_NoOffset),
      idOffset(source ? source->idOffset : c_NoOffset),
      shapeWritten(source ? source->shapeWritten : false) {}

// ---- SegmentAttributes -------------------------------------------------------------------

SegmentAttributes::SegmentAttributes(const SegmentAttributes* source)
    : from(source ? source->from : PointAttributes::Empty()), to(source ? source->to : PointAttributes::Empty()) {}

// A null end becomes an empty record that is aware of nothing.
SegmentAttributes::SegmentAttributes(const PointAttributes* f, const PointAttributes* t)
    : from(f ? *f : PointAttributes::Empty()), to(t ? *t : PointAttributes::Empty()) {}

SegmentAttributes::SegmentAttributes(const PointAttributes& f, const PointAttributes& t) : from(f), to(t) {}

// Sets the values but leaves both ends unaware of the attribute; the caller has to set awareness
// itself.
SegmentAttributes::SegmentAttributes(LONG attribute, double fromValue, double toValue)
    : from(PointAttributes::Empty()), to(PointAttributes::Empty()) {
  SetAttributes(attribute, fromValue, toValue);
}

// Each array given must hold two entries, from then to. A null array leaves that attribute empty
// and unaware, and both ends get the same awareness.
SegmentAttributes::SegmentAttributes(const double* zs, const double* ms, const int32_t* ids)
    : from(PointAttributes::Empty()), to(PointAttributes::Empty()) {
  uint8_t aware = 0;
  if (zs) {
    from.z = zs[0];
    to.z = zs[1];
    aware |= kovaAttrZ;
  }
  if (ms) {
    from.m = ms[0];
    to.m = ms[1];
    aware |= kovaAttrM;
  }
  if (ids) {
    from.id = ids[0];
    to.id = ids[1];
    aware |= kovaAttrPointID;
  }
  from.awareness = to.awareness = aware;
}

// Each end takes the awareness of its own point, so the two can differ. Interpolation, snapping
// and SetAware go by the from end.
SegmentAttributes::SegmentAttributes(IPoint* f, IPoint* t) : from(PointAttributes::Empty()), to(PointAttributes::Empty()) {
  from.SetAttributes(f);
  from.SetAware(f);
  to.SetAttributes(t);
  to.SetAware(t);
}

void SegmentAttributes::SetAttributes(const SegmentAttributes* source) {
  if (!source) {
    from.SetAttributesEmpty(0xD0);
    to.SetAttributesEmpty(0xD0);
    return;
  }
  from.SetAttributes(source->from);
  to.SetAttributes(source->to);
}

void SegmentAttributes::SetAware(const SegmentAttributes* source) {
  from.awareness = to.awareness = source ? source->from.awareness : 0;
}

void SegmentAttributes::SetAttributes(LONG attribute, double fromValue, double toValue) {
  from.SetAttribute(attribute, fromValue);
  to.SetAttribute(attribute, toValue);
}

// Empties values without clearing awareness. True means nothing is left to keep, neither values
// nor awareness at either end, so a segment that is still aware returns false even when all its
// values are gone.
bool SegmentAttributes::DropAttributes(LONG mask) {
  from.SetAttributesEmpty(mask);
  to.SetAttributesEmpty(mask);
  return from.awareness == 0 && to.awareness == 0 && from.DefinedMask() == 0 && to.DefinedMask() == 0;
}

// The emptiness test matters for IDs, where empty is 0 and fmin would pick it: IDs 0 and 5 give 5.
// With both ends empty the empty value comes back.
double SegmentAttributes::_Min(LONG attribute) const {
  bool f = !from.GetAttributeEmpty(attribute), t = !to.GetAttributeEmpty(attribute);
  double a = from.GetAttribute(attribute), b = to.GetAttribute(attribute);
  if (f == t) return std::fmin(a, b);
  return f ? a : b;
}

double SegmentAttributes::_Max(LONG attribute) const {
  bool f = !from.GetAttributeEmpty(attribute), t = !to.GetAttributeEmpty(attribute);
  double a = from.GetAttribute(attribute), b = to.GetAttribute(attribute);
  if (f == t) return std::fmax(a, b);
  return f ? a : b;
}

// Attributes outside the chosen set keep whatever out held before, so pass in an initialised
// record.
void SegmentAttributes::InterpolateAttributes(double t, bool awareOnly, PointAttributes& out) const {
  LONG set = awareOnly ? from.awareness : 0xD0;
  out.awareness = from.awareness;
  if (set & kovaAttrZ)
    out.z = AttributeBetween(from.z, to.z, !std::isnan(from.z), !std::isnan(to.z), t,
                        PointAttributes::s_GetAttributeTolerance(kovaAttrZ), c_NaN);
  if (set & kovaAttrM)
    out.m = AttributeBetween(from.m, to.m, !std::isnan(from.m), !std::isnan(to.m), t,
                        PointAttributes::s_GetAttributeTolerance(kovaAttrM), c_NaN);
  // An ID cannot be blended: inside the segment it survives when both ends carry the same one, and
  // otherwise becomes 0.
  if (set & kovaAttrPointID) {
    if (t == 0.0)
      out.id = from.id;
    else if (t == 1.0)
      out.id = to.id;
    else
      out.id = from.id == to.id ? from.id : 0;
  }
}

double SegmentAttributes::InterpolateAttribute(LONG attribute, double t) const {
  double a = from.GetAttribute(attribute), b = to.GetAttribute(attribute);
  return AttributeBetween(a, b, !from.GetAttributeEmpty(attribute), !to.GetAttributeEmpty(attribute), t,
                          PointAttributes::s_GetAttributeTolerance(attribute), PointAttributes::s_GetEmptyAttribute(attribute));
}

// Finds where along the segment the attribute takes the value, as a ratio from 0 to 1: with ends
// 10 and 30, the value 15 gives 0.25. False means it does not occur.
bool SegmentAttributes::AttributeAsRatio(LONG attribute, double value, double* ratio) const {
  double a = from.GetAttribute(attribute), b = to.GetAttribute(attribute);
  double tol = PointAttributes::s_GetAttributeTolerance(attribute);
  bool aEmpty = PointAttributes::s_IsAttributeEmpty(attribute, a);
  bool bEmpty = PointAttributes::s_IsAttributeEmpty(attribute, b);
  *ratio = c_NaN;
  if (aEmpty && bEmpty) return false;
  if (aEmpty || bEmpty) {
    if (aEmpty && Matches(value, b, tol)) return *ratio = 1.0, true;
    if (bEmpty && Matches(value, a, tol)) return *ratio = 0.0, true;
  } else if (Matches(a, b, tol)) {
    // A constant attribute has the value everywhere or nowhere, so no single ratio fits; infinity
    // tells the caller so. It also keeps b - a from being a zero divisor below.
    if (!Matches(value, a, tol)) return false;
    *ratio = NumericConstants::TheInfinity;
    return true;
  } else {
    // The ends are tested before the range, so that with ends 10 and 30 and tolerance 0.5 the
    // value 9.8 still gives 0 instead of being rejected.
    if (Matches(value, a, tol)) return *ratio = 0.0, true;
    if (Matches(value, b, tol)) return *ratio = 1.0, true;
  }
  // When one end is empty, both bounds are the other end's value, so a number that missed it above
  // is turned away here before the division.
  if (value < _Min(attribute) || value > _Max(attribute)) return false;
  *ratio = (value - a) / (b - a);
  return true;
}

// Maps the attribute interval first to second onto the segment, clamped to its ends: with ends 10
// and 30, 5 and 20 give 0 and 0.5. The order is kept, so r1 exceeds r2 when the interval runs
// against the segment. On an early false the ratios are not written.
bool SegmentAttributes::AttributesAsRatios(LONG attribute, double first, double second, double* r1,
                                           double* r2) const {
  double a = from.GetAttribute(attribute), b = to.GetAttribute(attribute);
  double tol = PointAttributes::s_GetAttributeTolerance(attribute);
  if (std::isnan(a) || std::isnan(b) || Matches(first, second, tol)) return false;
  if (!from.GetAttributeEmpty(attribute) && !to.GetAttributeEmpty(attribute) &&
      PointAttributes::s_CompareDoublesNaNToleranceAware(a, b, tol) == 0) {
    auto side = [&](double x) { return Matches(x, a, tol) ? 0 : (x < a ? -1 : 1); };
    int s1 = side(first), s2 = side(second);
    // On a constant segment the interval covers all or nothing: at 10, the interval 12 to 15
    // misses, while 8 to 12 takes the whole segment.
    if (s1 == s2 && s1 != 0) return false;
    if (second <= first) {
      *r1 = 1.0;
      *r2 = 0.0;
    } else {
      *r1 = 0.0;
      *r2 = 1.0;
    }
    return true;
  }
  double mn = _Min(attribute), mx = _Max(attribute);
  if (first < mn && second < mn && !Matches(first, mn, tol) && !Matches(second, mn, tol)) return false;
  if (first > mx && second > mx && !Matches(first, mx, tol) && !Matches(second, mx, tol)) return false;
  auto ratioOf = [&](double x) {
    if (Matches(x, a, tol)) return 0.0;
    if (Matches(x, b, tol)) return 1.0;
    double r = (x - a) / (b - a);
    return r < 0 ? 0.0 : (r > 1 ? 1.0 : r);
  };
  *r1 = ratioOf(first);
  *r2 = ratioOf(second);
  // Equal ratios mean the interval merely touches an end, as 5 to 10 does on a segment from 10 to
  // 30, and that counts as no overlap.
  return *r1 != *r2;
}

HRESULT SegmentAttributes::SnapToGrid(ISpatialReference2* sr) {
  if (!sr) return E_POINTER;
  bool mSnap = GetGlobals()->explicitSnap;
  // The grid call works on copies, so a failure leaves both ends unchanged.
  double zs[2] = {from.z, to.z}, ms[2] = {from.m, to.m};
  bool snapZ = !mSnap && (from.awareness & kovaAttrZ);
  bool snapM = mSnap && (from.awareness & kovaAttrM);
  HRESULT hr = sr->ApplyPrecision(2, nullptr, snapM ? ms : nullptr, snapZ ? zs : nullptr);
  if (SUCCEEDED(hr)) {
    if (snapZ) from.z = zs[0], to.z = zs[1];
    if (snapM) from.m = ms[0], to.m = ms[1];
  }
  return hr;
}

// Tells whether coordinates, or M values when m is set, should be held to the reference's
// precision. A null reference or one without that precision gives false; where the control
// interface cannot be had, precision counts as in use.
bool UsesPrecision(ISpatialReference* sr, bool m, REFIID control) {
  if (!sr) return false;
  VARIANT_BOOL has = VARIANT_FALSE;
  if (m)
    sr->HasMPrecision(&has);
  else
    sr->HasXYPrecision(&has);
  if (!has) return false;
  // Every control interface derives from IControlPrecision, whose first slot is asked here.
  IControlPrecision* cp = nullptr;
  HRESULT hr = sr->QueryInterface(control, reinterpret_cast<void**>(&cp));
  if (FAILED(hr)) {
    // A missing interface is an ordinary answer and stays silent; other failures are reported,
    // with the same result.
    if (hr != E_NOINTERFACE) vxDebugQueryFailedImpl(control, hr);
    return true;
  }
  if (!cp) return true;
  VARIANT_BOOL use = VARIANT_TRUE;
  cp->get_UsePrecision(&use);
  cp->Release();
  return use != VARIANT_FALSE;
}

}  // namespace KOVA
