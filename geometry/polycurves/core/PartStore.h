// The content of one path or ring as plain records: each segment is its two ends (a line needs
// nothing more); Z, M and ID of each end sit in side arrays, two entries a segment, that exist
// only while the part holds them; and the few segments that are more than a line (curves, live
// segment objects) are listed, ascending by index, as specials with a payload of their own.
//
// Reading rule: a segment's record, side-array entries and curve value are what it is, unless a
// live special sits at its index; then the live object is, and the store's entries there are a
// stale copy.
//
// Replace is the one edit: every insertion, removal and exchange of segments goes through it,
// and it either completes or, when memory runs out, throws std::bad_alloc having changed
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PodArray.h"
#include "geometry/polycurves/core/PolyView.h"

namespace KOVA::PolyCore {

// A segment that is more than a line record. kind holds its SegKind in the low bits and the
// flags below; payload indexes the store's curves or live slots.
struct Special {
  int32_t index;
  uint8_t kind;
  uint32_t payload;

  static constexpr uint8_t c_KindBits = 0x0F;
  static constexpr uint8_t c_Foreign = 0x40;
  static constexpr uint8_t c_Live = 0x80;

  SegKind Kind() const { return static_cast<SegKind>(kind & c_KindBits); }
  bool Live() const { return (kind & c_Live) != 0; }
  bool Foreign() const { return (kind & c_Foreign) != 0; }
};

// One special entering a store, at `index` within its run: a curve record (curve set; the
// store copies it), or a live object (curve null) whose reference the store takes over only
// when the edit succeeds.
struct IncomingSpecial {
  size_t index = 0;
  SegKind kind = SegKind::Line;  // a live object's kind; a curve's is its value's
  const CurveValue* curve = nullptr;
  LiveSlot live{};
};

// Segments entering a store.
struct SegmentRun {
  size_t count = 0;
  // count records; null: the ends come from the specials' values, NaN elsewhere. A curve's
  // record is always taken from its value, so the two stay equal.
  const Ends* ends = nullptr;
  // Two entries a segment (from, to); null: empty. Read only for the side arrays the store holds.
  const double* z = nullptr;
  const double* m = nullptr;
  const int32_t* id = nullptr;
  const IncomingSpecial* specials = nullptr;  // ascending by index, each below count
  size_t specialCount = 0;
};

class PartStore {
 public:
  // Segment indexes are 32-bit: a part holds at most this many.
  static constexpr size_t c_MaxSegments = 0x7FFFFFFF;

  explicit PartStore(uint8_t awareness = 0, bool ring = false);
  ~PartStore();
  PartStore(const PartStore&) = delete;
  PartStore& operator=(const PartStore&) = delete;
  PartStore(PartStore&& other) noexcept;
  PartStore& operator=(PartStore&& other) noexcept;

  size_t Count() const { return m_ends.Size(); }
  bool IsRing() const { return m_ring; }
  uint8_t Awareness() const { return m_awareness; }
  // The side arrays present: the aware ones, and unaware ones that still hold values (a part
  // that stops being aware keeps its values, as a segment does, until they are dropped).
  uint8_t Held() const { return m_held; }
  size_t Capacity() const { return m_ends.Capacity(); }

  const Ends* Records() const { return m_ends.Data(); }
  // Two entries a segment; null while not held.
  const double* Zs() const { return (m_held & c_AwareZ) ? m_z.Data() : nullptr; }
  const double* Ms() const { return (m_held & c_AwareM) ? m_m.Data() : nullptr; }
  const int32_t* Ids() const { return (m_held & c_AwareID) ? m_id.Data() : nullptr; }

  std::span<const Special> Specials() const { return m_specials; }
  // The special at segment i, or null for a plain line record.
  const Special* FindSpecial(size_t i) const;
  const CurveValue& Curve(const Special& s) const { return m_curves[s.payload]; }
  const LiveSlot& Live(const Special& s) const { return m_live[s.payload]; }

  // Room for exactly n segments in the records and every held side array.
  void Reserve(size_t n);
  // Room for `more` curve records beyond the specials held, so that edits bringing in that many
  // curves in all, in place of as many segments, allocate nothing (an operation that turns
  // segments into curves step by step takes its room once). Throws std::bad_alloc having
  // changed only capacities.
  void ReserveCurves(size_t more) {
    m_specials.reserve(m_specials.size() + more);
    m_curves.reserve(m_curves.size() + more);
    m_freeCurves.reserve(m_curves.capacity());
  }

  // Replaces the goingAway segments from `at` by `incoming`. Live objects going away are
  // released once nothing can fail any more; incoming live references are the store's from
  // then on. Specials after the replaced range move with their segments. An edit that brings
  // no special in and no more segments than go never allocates, so removals cannot fail.
  void Replace(size_t at, size_t goingAway, const SegmentRun& incoming);

  // Awareness of Z, M and ID (c_Aware* bits). A newly aware attribute gets its side array,
  // every entry empty, unless it still holds values; one no longer aware keeps its values while
  // any is not empty.
  void SetAwareness(uint8_t mask);
  // Empties the values of the attributes in mask: their arrays hold empties while aware and go
  // when not.
  void DropAttributes(uint8_t mask) noexcept;

  // No segments; live objects released, blocks kept.
  void Clear() noexcept;

  // Room for n more line records after the last segment, handed out to be written in place (a
  // builder that makes many lines at once writes each record once); the held side arrays' new
  // entries are empty. Throws std::bad_alloc having changed nothing.
  Ends* AppendRecords(size_t n);

  // The part for reading. Specials are resolved into scratch, which must outlive the view:
  // live objects' ends and attributes read once, others' copied.
  PartView View(ViewScratch& scratch) const;
  // The part's arrays without its specials (specials null): what a reader that resolves them
  // one at a time reads between them.
  PartView PlainView() const;
  // Special k (in the list's order) resolved as View resolves it; without attributes its
  // attrs are empty and no live object's attributes are read.
  void ResolveSpecial(size_t k, SpecialView& out, bool withAttributes) const;

  // In-place writes, for operations that change every segment where it is (moves and
  // transformations, attribute arithmetic); none allocates. A plain line's record is written
  // as it is; a curve record's entry follows its value (SetCurve); a live special's entries are
  // a stale copy whatever is written there.
  Ends* MutableRecords() noexcept { return m_ends.Data(); }
  // Two entries a segment; null while not held.
  double* MutableZs() noexcept { return (m_held & c_AwareZ) ? m_z.Data() : nullptr; }
  double* MutableMs() noexcept { return (m_held & c_AwareM) ? m_m.Data() : nullptr; }
  int32_t* MutableIds() noexcept { return (m_held & c_AwareID) ? m_id.Data() : nullptr; }
  // The curve record s (a special of this store that is not live) becomes value, and its record
  // the value's ends.
  void SetCurve(const Special& s, const CurveValue& value) noexcept;

  // Segment i, a line record (no special there), takes these ends and values in place: each
  // side array held takes its two entries. Nothing is added or removed, so nothing allocates.
  void SetLine(size_t i, const Ends& ends, const double z[2], const double m[2], const int32_t id[2]) noexcept;
  // The part runs the other way: segment i becomes segment n - 1 - i with its ends and their
  // values exchanged, and a curve record turns as its segment class turns it. A live object's
  // entries turn too (a stale copy still); the object itself is the caller's to turn. Nothing
  // allocates.
  void Reverse() noexcept;
  // Side arrays, every entry empty, for the attributes in mask that have none, so that values
  // of an attribute the part is not aware of can be kept (as a segment keeps them); the
  // awareness stays. Throws std::bad_alloc having changed nothing.
  void Hold(uint8_t mask);

  // The held side arrays for writing values in place (two entries a segment; null while not
  // held). A write there changes what a record is; a live special's entries stay a stale copy.
  double* ZsForWrite() { return (m_held & c_AwareZ) ? m_z.Data() : nullptr; }
  double* MsForWrite() { return (m_held & c_AwareM) ? m_m.Data() : nullptr; }
  int32_t* IdsForWrite() { return (m_held & c_AwareID) ? m_id.Data() : nullptr; }

  // A live special going back to a record: its position in Specials(), and the line or curve
  // record with the end values that stand for its object.
  struct Demotion {
    size_t special = 0;
    bool curve = false;
    Ends ends{};  // a line's record; a curve's is its value's ends
    CurveValue value{};
    double z[2], m[2];
    int32_t id[2];
  };
  // The live specials listed (ascending, distinct) become those records, each side array held
  // taking its values, and their objects are released once nothing can fail any more. No index
  // moves. When no live special is left, the live slots' blocks go. Throws std::bad_alloc
  // having changed nothing.
  void Demote(std::span<const Demotion> demotions);

 private:
  void ReleaseLive() noexcept;

  PodArray<Ends> m_ends;
  PodArray<double> m_z, m_m;
  PodArray<int32_t> m_id;
  std::vector<Special> m_specials;
  std::vector<CurveValue> m_curves;
  std::vector<uint32_t> m_freeCurves;
  std::vector<LiveSlot> m_live;
  std::vector<uint32_t> m_freeLive;
  uint8_t m_awareness = 0;
  uint8_t m_held = 0;
  bool m_ring = false;
};

}  // namespace KOVA::PolyCore
