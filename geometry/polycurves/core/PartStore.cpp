/*
 * Keeps one path or ring as flat arrays with a sorted list of specials beside them, and carries
 * every edit through in two phases: reserve all the room first, then change content with steps
 * that cannot fail. A special's payload indexes either the curve values or the live slots, and
 * each of those has a free list so that vacated payloads are reused. Records, side arrays and
 * specials must agree at all times: two side entries a segment, specials ascending by index, and a
 * curve's record equal to its value's ends. The aware attributes are a subset of the held ones;
 * views show the aware ones, while edits maintain all the held ones.
 */
#include "geometry/polycurves/core/PartStore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/VectorRoom.h"

namespace KOVA::PolyCore {

namespace {

// The library's empty value, bit for bit: an empty end read into a segment object or written to a
// buffer carries the same NaN as one the object would have made itself.
constexpr double c_Empty = NumericConstants::TheNaN;
constexpr Ends c_NoEnds{{c_Empty, c_Empty}, {c_Empty, c_Empty}};

// Positions and counts come in segments and are doubled here: replacing 1 segment at 3 by 2
// replaces entries 6 and 7 by four entries starting at 6. The caller must have reserved the room,
// since this is noexcept. Null values fill the new entries with empty.
template <class T>
void SpliceValues(PodArray<T>& a, size_t at, size_t goingAway, size_t count, const T* values, T empty) noexcept {
  T* d = a.SpliceReserved(2 * at, 2 * goingAway, 2 * count);
  if (values) {
    std::copy(values, values + 2 * count, d);
  } else {
    std::fill(d, d + 2 * count, empty);
  }
}

// A single number, even 0.0, makes the array count as holding values; an array without entries
// counts as empty, so a part without segments loses the array when it stops being aware.
bool AllEmpty(const PodArray<double>& a) {
  for (size_t i = 0; i < a.Size(); ++i)
    if (!std::isnan(a[i])) return false;
  return true;
}
// For IDs 0 is the empty value, so an ID explicitly set to 0 cannot be told from one that was not
// set and does not keep the array.
bool AllEmpty(const PodArray<int32_t>& a) {
  for (size_t i = 0; i < a.Size(); ++i)
    if (a[i] != 0) return false;
  return true;
}

// n counts entries, not segments: Hold passes twice the segment count.
template <class T>
PodArray<T> EmptyArray(size_t n, T empty) {
  PodArray<T> a;
  a.Reserve(n);
  a.Resize(n);
  a.Fill(0, n, empty);
  return a;
}

}  // namespace

// Held starts equal to awareness even with no segments yet, so that the first Replace or
// AppendRecords already fills the aware side arrays. Bits outside c_AwareAll are discarded.
PartStore::PartStore(uint8_t awareness, bool ring)
    : m_awareness(static_cast<uint8_t>(awareness & c_AwareAll)),
      m_held(static_cast<uint8_t>(awareness & c_AwareAll)),
      m_ring(ring) {}

PartStore::~PartStore() { ReleaseLive(); }

// References to live objects travel with the lists. The source's specials are emptied because
// ReleaseLive walks them: its destructor must find nothing to release, or the objects would be
// released twice.
PartStore::PartStore(PartStore&& other) noexcept
    : m_ends(std::move(other.m_ends)),
      m_z(std::move(other.m_z)),
      m_m(std::move(other.m_m)),
      m_id(std::move(other.m_id)),
      m_specials(std::move(other.m_specials)),
      m_curves(std::move(other.m_curves)),
      m_freeCurves(std::move(other.m_freeCurves)),
      m_live(std::move(other.m_live)),
      m_freeLive(std::move(other.m_freeLive)),
      m_awareness(other.m_awareness),
      m_held(other.m_held),
      m_ring(other.m_ring) {
  other.m_specials.clear();
  other.m_live.clear();
}

PartStore& PartStore::operator=(PartStore&& other) noexcept {
  if (this != &other) {
    // This store's own objects must go while m_specials and m_live still describe them; the
    // assignments below overwrite both. Without the self-assignment test this would release
    // objects the store goes on using.
    ReleaseLive();
    m_ends = std::move(other.m_ends);
    m_z = std::move(other.m_z);
    m_m = std::move(other.m_m);
    m_id = std::move(other.m_id);
    m_specials = std::move(other.m_specials);
    m_curves = std::move(other.m_curves);
    m_freeCurves = std::move(other.m_freeCurves);
    m_live = std::move(other.m_live);
    m_freeLive = std::move(other.m_freeLive);
    m_awareness = other.m_awareness;
    m_held = other.m_held;
    m_ring = other.m_ring;
    other.m_specials.clear();
    other.m_live.clear();
  }
  return *this;
}

// Goes through the specials rather than over m_live, because a slot on the free list may still
// carry an object that Replace has already released. The lists are left as they are, so a caller
// must clear or overwrite them next, or a second call releases again.
void PartStore::ReleaseLive() noexcept {
  for (const Special& s : m_specials) {
    if (!s.Live()) continue;
    const LiveSlot& slot = m_live[s.payload];
    if (slot.ops && slot.ops->release) slot.ops->release(slot.object);
  }
}

// Binary search, relying on the ascending order that each edit preserves. The bound on i makes the
// narrowing to 32 bits lossless.
const Special* PartStore::FindSpecial(size_t i) const {
  if (m_specials.empty() || i > c_MaxSegments) return nullptr;
  const int32_t index = static_cast<int32_t>(i);
  auto it = std::lower_bound(m_specials.begin(), m_specials.end(), index,
                             [](const Special& s, int32_t k) { return s.index < k; });
  return it != m_specials.end() && it->index == index ? &*it : nullptr;
}

void PartStore::Reserve(size_t n) {
  if (n > c_MaxSegments) throw std::bad_alloc();
  m_ends.Reserve(n);
  // Held, not aware, decides here: an array kept after awareness ended still has two entries for
  // each segment and grows along with the records.
  if (m_held & c_AwareZ) m_z.Reserve(2 * n);
  if (m_held & c_AwareM) m_m.Reserve(2 * n);
  if (m_held & c_AwareID) m_id.Reserve(2 * n);
}

// Works in this order: find the specials that go, count the payloads needed, reserve everything,
// then release, shift, write records, fill payloads and splice side arrays. Any new step that can
// throw belongs in the reserving phase, since a throw later would leave the arrays disagreeing
// about the segment count.
void PartStore::Replace(size_t at, size_t goingAway, const SegmentRun& incoming) {
  const size_t count = Count();
  assert(at <= count && goingAway <= count - at);
  // Compares by subtraction so that no sum can overflow; the first test ensures that c_MaxSegments
  // - incoming.count does not wrap.
  if (incoming.count > c_MaxSegments || count - goingAway > c_MaxSegments - incoming.count) throw std::bad_alloc();
  const size_t newCount = count - goingAway + incoming.count;

  // The specials that go: [lo, hi).
  auto below = [](const Special& s, size_t k) { return static_cast<size_t>(s.index) < k; };
  // With specials at 1, 3, 4 and 7, replacing 2 segments at 3 gives lo = 1 and hi = 3: the
  // specials at 3 and 4 go. For a pure insertion lo equals hi, and a special exactly at the
  // insertion point moves up.
  const auto lowest = std::lower_bound(m_specials.begin(), m_specials.end(), at, below);
  const size_t lo = static_cast<size_t>(lowest - m_specials.begin());
  const size_t hi = static_cast<size_t>(std::lower_bound(lowest, m_specials.end(), at + goingAway, below) -
                                        m_specials.begin());
  size_t curvesOut = 0, liveOut = 0, curvesIn = 0, liveIn = 0;
  for (size_t k = lo; k < hi; ++k) ++(m_specials[k].Live() ? liveOut : curvesOut);
  for (size_t k = 0; k < incoming.specialCount; ++k) {
    assert(incoming.specials[k].index < incoming.count);
    assert(k == 0 || incoming.specials[k - 1].index < incoming.specials[k].index);
    ++(incoming.specials[k].curve ? curvesIn : liveIn);
  }

  // Everything that can fail, first. Growing a block keeps its content, so a failure here leaves
  // the store's segments as they were.
  m_ends.ReserveGrowing(newCount);
  if (m_held & c_AwareZ) m_z.ReserveGrowing(2 * newCount);
  if (m_held & c_AwareM) m_m.ReserveGrowing(2 * newCount);
  if (m_held & c_AwareID) m_id.ReserveGrowing(2 * newCount);
  ReserveFor(m_specials, m_specials.size() - (hi - lo) + incoming.specialCount);
  // Payloads of departing specials count as free, since they are put on the free lists before the
  // incoming ones draw from them. With 1 free, 1 leaving and 3 curves arriving, m_curves needs
  // room for just 1 more.
  const size_t curvesFree = m_freeCurves.size() + curvesOut, liveFree = m_freeLive.size() + liveOut;
  ReserveFor(m_curves, m_curves.size() + (curvesIn > curvesFree ? curvesIn - curvesFree : 0));
  ReserveFor(m_live, m_live.size() + (liveIn > liveFree ? liveIn - liveFree : 0));
  // A free list has room for every payload there is room for, so that a removal, which only
  // frees payloads, never allocates.
  if (m_freeCurves.capacity() < m_curves.capacity()) m_freeCurves.reserve(m_curves.capacity());
  if (m_freeLive.capacity() < m_live.capacity()) m_freeLive.reserve(m_live.capacity());

  // Nothing below allocates or throws.
  for (size_t k = lo; k < hi; ++k) {
    // Payloads are only noted as free; the slot or curve value stays in its vector until reused,
    // so the other specials' payload indexes remain valid.
    const Special& s = m_specials[k];
    if (s.Live()) {
      const LiveSlot& slot = m_live[s.payload];
      if (slot.ops && slot.ops->release) slot.ops->release(slot.object);
      m_freeLive.push_back(s.payload);
    } else {
      m_freeCurves.push_back(s.payload);
    }
  }
  m_specials.erase(m_specials.begin() + static_cast<std::ptrdiff_t>(lo),
                   m_specials.begin() + static_cast<std::ptrdiff_t>(hi));
  // Placeholders open the gap at lo within the reserved capacity; the loop over incoming specials
  // fills them in.
  m_specials.insert(m_specials.begin() + static_cast<std::ptrdiff_t>(lo), incoming.specialCount, Special{});
  // Specials behind the range shift by the change in length: replacing 2 segments by 5 moves index
  // 10 to 10 - 2 + 5 = 13. Each of these indexes is at least at + goingAway, so the unsigned
  // subtraction cannot wrap.
  for (size_t k = lo + incoming.specialCount; k < m_specials.size(); ++k)
    m_specials[k].index = static_cast<int32_t>(static_cast<size_t>(m_specials[k].index) - goingAway + incoming.count);

  // The pointer stays good for the specials' loop below, as nothing after this changes the size of
  // m_ends.
  Ends* records = m_ends.SpliceReserved(at, goingAway, incoming.count);
  if (incoming.ends) {
    std::copy(incoming.ends, incoming.ends + incoming.count, records);
  } else {
    std::fill(records, records + incoming.count, c_NoEnds);
  }
  for (size_t k = 0; k < incoming.specialCount; ++k) {
    const IncomingSpecial& in = incoming.specials[k];
    Special& s = m_specials[lo + k];
    // An incoming index counts from the start of the run, a stored one from the start of the part.
    s.index = static_cast<int32_t>(at + in.index);
    if (in.curve) {
      s.kind = static_cast<uint8_t>(KindOf(*in.curve));
      if (m_freeCurves.empty()) {
        s.payload = static_cast<uint32_t>(m_curves.size());
        m_curves.push_back(*in.curve);
      } else {
        s.payload = m_freeCurves.back();
        m_freeCurves.pop_back();
        m_curves[s.payload] = *in.curve;
      }
      // Overwrites whatever incoming.ends supplied, so that a curve's record cannot differ from
      // its value.
      records[in.index] = EndsOf(*in.curve);
    } else {
      s.kind = static_cast<uint8_t>(static_cast<uint8_t>(in.kind) | Special::c_Live |
                                    (in.live.foreign ? Special::c_Foreign : 0));
      if (m_freeLive.empty()) {
        s.payload = static_cast<uint32_t>(m_live.size());
        m_live.push_back(in.live);
      } else {
        s.payload = m_freeLive.back();
        m_freeLive.pop_back();
        m_live[s.payload] = in.live;
      }
      // A live object offering neither ends nor a value keeps what was copied from incoming.ends,
      // or the NaN ends.
      if (in.live.ends) {
        records[in.index] = *in.live.ends;
      } else if (in.live.value) {
        records[in.index] = EndsOf(in.kind, in.live.value);
      }
    }
  }
  if (m_held & c_AwareZ) SpliceValues(m_z, at, goingAway, incoming.count, incoming.z, c_Empty);
  if (m_held & c_AwareM) SpliceValues(m_m, at, goingAway, incoming.count, incoming.m, c_Empty);
  if (m_held & c_AwareID) SpliceValues(m_id, at, goingAway, incoming.count, incoming.id, int32_t{0});

  // With no special of a kind left its payloads go, so that they do not pile up.
  if (m_freeCurves.size() == m_curves.size()) {
    m_curves.clear();
    m_freeCurves.clear();
  }
  if (m_freeLive.size() == m_live.size()) {
    m_live.clear();
    m_freeLive.clear();
  }
}

// For a part holding Z and M that becomes aware of Z alone, M is the attribute gone: its array is
// released if every entry is NaN and otherwise stays held but hidden from views.
void PartStore::SetAwareness(uint8_t mask) {
  mask &= c_AwareAll;
  // The one step that can throw comes before m_awareness changes. DropAttributes then needs the
  // new awareness in place, because it releases arrays only for attributes the part is not aware
  // of.
  Hold(mask);
  m_awareness = mask;
  const uint8_t gone = static_cast<uint8_t>(m_held & ~mask);
  if ((gone & c_AwareZ) && AllEmpty(m_z)) DropAttributes(c_AwareZ);
  if ((gone & c_AwareM) && AllEmpty(m_m)) DropAttributes(c_AwareM);
  if ((gone & c_AwareID) && AllEmpty(m_id)) DropAttributes(c_AwareID);
}

// Attributes not held are passed over. Live objects are not touched; only the store's own entries
// are emptied or released.
void PartStore::DropAttributes(uint8_t mask) noexcept {
  auto drop = [&](uint8_t bit, auto& array, auto empty) {
    if (!(mask & m_held & bit)) return;
    if (m_awareness & bit) {
      array.Fill(0, array.Size(), empty);
    } else {
      array.Release();
      m_held = static_cast<uint8_t>(m_held & ~bit);
    }
  };
  drop(c_AwareZ, m_z, c_Empty);
  drop(c_AwareM, m_m, c_Empty);
  drop(c_AwareID, m_id, int32_t{0});
}

void PartStore::Clear() noexcept {
  // Must precede clearing m_specials, which is the only way to the live objects. Awareness and
  // held bits survive, so the part can be refilled as it was configured.
  ReleaseLive();
  m_specials.clear();
  m_curves.clear();
  m_freeCurves.clear();
  m_live.clear();
  m_freeLive.clear();
  m_ends.Clear();
  m_z.Clear();
  m_m.Clear();
  m_id.Clear();
}

// All reservations come before the first splice, so a failure leaves every array at its old
// length. The caller must write all n records returned, as they are not filled here; the pointer
// lasts until the next edit that moves or resizes the records.
Ends* PartStore::AppendRecords(size_t n) {
  const size_t count = Count();
  if (n > c_MaxSegments || count > c_MaxSegments - n) throw std::bad_alloc();
  m_ends.ReserveGrowing(count + n);
  if (m_held & c_AwareZ) m_z.ReserveGrowing(2 * (count + n));
  if (m_held & c_AwareM) m_m.ReserveGrowing(2 * (count + n));
  if (m_held & c_AwareID) m_id.ReserveGrowing(2 * (count + n));
  if (m_held & c_AwareZ) SpliceValues(m_z, count, 0, n, static_cast<const double*>(nullptr), c_Empty);
  if (m_held & c_AwareM) SpliceValues(m_m, count, 0, n, static_cast<const double*>(nullptr), c_Empty);
  if (m_held & c_AwareID) SpliceValues(m_id, count, 0, n, static_cast<const int32_t*>(nullptr), int32_t{0});
  return m_ends.SpliceReserved(count, 0, n);
}

// The view points into the store's arrays as well as into scratch, so an edit of the store ends
// its validity. A part without specials leaves scratch untouched.
PartView PartStore::View(ViewScratch& scratch) const {
  PartView v = PlainView();
  if (m_specials.empty()) return v;
  SpecialView* out = scratch.Room(m_specials.size());
  for (size_t k = 0; k < m_specials.size(); ++k) ResolveSpecial(k, out[k], true);
  v.specials = out;
  v.specialCount = static_cast<int32_t>(m_specials.size());
  return v;
}

PartView PartStore::PlainView() const {
  PartView v;
  v.segments = static_cast<int32_t>(Count());
  // From and to points lie alternately in one array, so the same end of the next segment is 2
  // points on; the side arrays have the same layout. A part without segments leaves the pointers
  // at their defaults.
  v.stride = 2;
  v.ring = m_ring;
  if (Count()) {
    v.ends = &m_ends[0].from;
    // Awareness decides here, not m_held, so values kept for an attribute the part is no longer
    // aware of do not reach a reader.
    if (m_awareness & c_AwareZ) v.z = m_z.Data();
    if (m_awareness & c_AwareM) v.m = m_m.Data();
    if (m_awareness & c_AwareID) v.id = m_id.Data();
  }
  return v;
}

// The value must be of the kind the special already has, because s.kind is not rewritten; another
// kind would leave the list naming the wrong one.
void PartStore::SetCurve(const Special& s, const CurveValue& value) noexcept {
  assert(!s.Live() && KindOf(value) == s.Kind());
  m_curves[s.payload] = value;
  m_ends[static_cast<size_t>(s.index)] = EndsOf(value);
}

// Starts from the store's entries, then lets a live object override them. Every field of sv is
// assigned, since the caller may reuse one for many specials.
void PartStore::ResolveSpecial(size_t k, SpecialView& sv, bool withAttributes) const {
  const Special& s = m_specials[k];
  const size_t i = static_cast<size_t>(s.index);
  sv.index = s.index;
  sv.kind = s.Kind();
  sv.live = s.Live();
  sv.value = nullptr;
  sv.foreign = nullptr;
  const bool z = (m_awareness & c_AwareZ) && withAttributes, m = (m_awareness & c_AwareM) && withAttributes,
             id = (m_awareness & c_AwareID) && withAttributes;
  for (int end = 0; end < 2; ++end) {
    // Entry 2 * i is the from end and 2 * i + 1 the to end: segment 4 reads entries 8 and 9.
    sv.attrs[end].z = z ? m_z[2 * i + end] : c_Empty;
    sv.attrs[end].m = m ? m_m[2 * i + end] : c_Empty;
    sv.attrs[end].id = id ? m_id[2 * i + end] : 0;
  }
  if (!s.Live()) {
    sv.ends = m_ends[i];
    sv.value = ValueOf(m_curves[s.payload]);
    return;
  }
  const LiveSlot& slot = m_live[s.payload];
  // Ends are taken from the first source available: the foreign object's query, the slot's ends,
  // the ends of its value, and last the store's record.
  if (slot.foreign) {
    sv.foreign = slot.foreign;
    sv.ends = slot.foreign->QueryEnds();
    if (withAttributes) slot.foreign->QueryAttributes(sv.attrs);
  } else {
    sv.value = slot.value;
    if (slot.ends) {
      sv.ends = *slot.ends;
    } else if (slot.value) {
      sv.ends = EndsOf(sv.kind, slot.value);
    } else {
      sv.ends = m_ends[i];
    }
    if (withAttributes && slot.ops && slot.ops->readAttributes) slot.ops->readAttributes(slot.object, sv.attrs);
  }
  if (!withAttributes) return;
  // What the part is not aware of reads as empty, whatever the object holds.
  for (EndAttributes& a : sv.attrs) {
    if (!(m_awareness & c_AwareZ)) a.z = c_Empty;
    if (!(m_awareness & c_AwareM)) a.m = c_Empty;
    if (!(m_awareness & c_AwareID)) a.id = 0;
  }
}

// An array argument is read only if that attribute is held. The index must be valid and carry no
// special: on a curve this would part the record from its value.
void PartStore::SetLine(size_t i, const Ends& ends, const double z[2], const double m[2],
                        const int32_t id[2]) noexcept {
  assert(i < Count() && !FindSpecial(i));
  m_ends[i] = ends;
  for (size_t e = 0; e < 2; ++e) {
    if (m_held & c_AwareZ) m_z[2 * i + e] = z[e];
    if (m_held & c_AwareM) m_m[2 * i + e] = m[e];
    if (m_held & c_AwareID) m_id[2 * i + e] = id[e];
  }
}

void PartStore::Hold(uint8_t mask) {
  const uint8_t add = static_cast<uint8_t>(mask & c_AwareAll & ~m_held);
  if (!add) return;
  const size_t n = 2 * Count();
  // New arrays are built in locals and moved in only when all exist, so a failure on the third
  // does not leave the first two in place with m_held not saying so.
  PodArray<double> z, m;
  PodArray<int32_t> id;
  if (add & c_AwareZ) z = EmptyArray(n, c_Empty);
  if (add & c_AwareM) m = EmptyArray(n, c_Empty);
  if (add & c_AwareID) id = EmptyArray(n, int32_t{0});
  if (add & c_AwareZ) m_z = std::move(z);
  if (add & c_AwareM) m_m = std::move(m);
  if (add & c_AwareID) m_id = std::move(id);
  m_held |= add;
}

// With 3 segments, segment 0 becomes segment 2, and its from value at side entry 0 lands at entry
// 5, the to end of segment 2.
void PartStore::Reverse() noexcept {
  const size_t n = Count();
  if (n == 0) return;
  std::reverse(m_ends.Data(), m_ends.Data() + n);
  for (size_t i = 0; i < n; ++i) std::swap(m_ends[i].from, m_ends[i].to);
  // Two entries a segment: reversing the whole array moves (i, from) to (n - 1 - i, to).
  if (m_held & c_AwareZ) std::reverse(m_z.Data(), m_z.Data() + 2 * n);
  if (m_held & c_AwareM) std::reverse(m_m.Data(), m_m.Data() + 2 * n);
  if (m_held & c_AwareID) std::reverse(m_id.Data(), m_id.Data() + 2 * n);
  // Mirroring the indexes turns ascending into descending, so the list is reversed too;
  // FindSpecial and Replace search it by order.
  std::reverse(m_specials.begin(), m_specials.end());
  for (Special& s : m_specials) {
    s.index = static_cast<int32_t>(n - 1 - static_cast<size_t>(s.index));
    if (s.Live()) continue;
    CurveValue& curve = m_curves[s.payload];
    // As the classes turn them: an arc always, a Bezier curve and an elliptic arc unless empty.
    if (auto* arc = std::get_if<ArcImpl>(&curve)) {
      arc->ReverseOrientation();
    } else if (auto* bezier = std::get_if<BezierCurveImpl>(&curve)) {
      if (!bezier->IsEmpty()) bezier->ReverseOrientation();
    } else if (auto* elliptic = std::get_if<EllipticArcImpl>(&curve)) {
      if (!elliptic->IsEmpty()) elliptic->ReverseOrientation();
    }
    // s.index is already the new position here. Taking the ends from the turned value again keeps
    // record and value equal, also for an empty curve that was not turned.
    m_ends[static_cast<size_t>(s.index)] = EndsOf(curve);
  }
}

// Compacts the specials in one pass while matching them against the demotions, which is why those
// must be ascending and distinct: one out of order would not be matched and would hold back the
// ones after it.
void PartStore::Demote(std::span<const Demotion> demotions) {
  if (demotions.empty()) return;
  size_t curvesIn = 0;
  for (const Demotion& d : demotions) {
    assert(d.special < m_specials.size() && m_specials[d.special].Live());
    curvesIn += d.curve;
  }
  // Everything that can fail, first: the curves' room and the list of objects to release.
  const size_t curvesFree = m_freeCurves.size();
  ReserveFor(m_curves, m_curves.size() + (curvesIn > curvesFree ? curvesIn - curvesFree : 0));
  if (m_freeCurves.capacity() < m_curves.capacity()) m_freeCurves.reserve(m_curves.capacity());
  std::vector<LiveSlot> released;
  released.reserve(demotions.size());

  // Nothing below allocates or throws (a free list has room for every payload).
  size_t kept = 0, next = 0;
  for (size_t k = 0; k < m_specials.size(); ++k) {
    Special s = m_specials[k];
    if (next == demotions.size() || demotions[next].special != k) {
      // kept does not exceed k, so compacting in place does not overwrite a special still to be
      // read.
      m_specials[kept++] = s;
      continue;
    }
    const Demotion& d = demotions[next++];
    // The slot is copied out before it is reset, because the object is released only after the
    // loop.
    released.push_back(m_live[s.payload]);
    m_live[s.payload] = LiveSlot{};
    m_freeLive.push_back(s.payload);
    const size_t i = static_cast<size_t>(s.index);
    // From here on the store's entries are what the segment is, no longer a stale copy, so ends
    // and held attributes are all written.
    m_ends[i] = d.curve ? EndsOf(d.value) : d.ends;
    if (m_held & c_AwareZ) std::copy(d.z, d.z + 2, &m_z[2 * i]);
    if (m_held & c_AwareM) std::copy(d.m, d.m + 2, &m_m[2 * i]);
    if (m_held & c_AwareID) std::copy(d.id, d.id + 2, &m_id[2 * i]);
    if (!d.curve) continue;  // a line record is no special
    s.kind = static_cast<uint8_t>(KindOf(d.value));
    if (m_freeCurves.empty()) {
      s.payload = static_cast<uint32_t>(m_curves.size());
      m_curves.push_back(d.value);
    } else {
      s.payload = m_freeCurves.back();
      m_freeCurves.pop_back();
      m_curves[s.payload] = d.value;
    }
    m_specials[kept++] = s;
  }
  m_specials.resize(kept);
  // Swapping with empty vectors gives the memory back, which clear() would not do. While one live
  // special remains, its payload still indexes m_live, so the blocks must stay.
  bool anyLive = false;
  for (const Special& s : m_specials) anyLive = anyLive || s.Live();
  if (!anyLive) {
    std::vector<LiveSlot>().swap(m_live);
    std::vector<uint32_t>().swap(m_freeLive);
    if (m_specials.empty()) std::vector<Special>().swap(m_specials);
  }
  // Released last, when the store no longer refers to these objects and its lists agree again.
  for (const LiveSlot& slot : released)
    if (slot.ops && slot.ops->release) slot.ops->release(slot.object);
}

}  // namespace KOVA::PolyCore
