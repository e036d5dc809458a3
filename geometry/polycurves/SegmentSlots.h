// The bridge between a path's part store and segment objects. The store holds plain records and
// opaque live slots; this is where a live slot learns what its object is: one of the library's
// own segment classes, read in place through its stored ends or kernel value, or another
// maker's segment, read through its interfaces by an adapter. Promotion makes an object from a
// record; adoption turns a caller's object into a live special, shared, not copied; RecordOf
// says whether a record stands for an object, so that one nobody holds may become it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/core/PartStore.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace KOVA {

class Segment;

namespace SegmentSlots {

// The object a live slot holds, as the path hands it out (the pointer it was given).
ISegment* ObjectOf(const PolyCore::LiveSlot& slot);
// The library's own segment behind a live slot of one of its classes; null for a foreign one.
Segment* OwnOf(const PolyCore::Special& special, const PolyCore::LiveSlot& slot);

// A caller's segment as the live special it becomes, at index 0 of its run. It takes a
// reference of its own, which a store keeps once an edit takes the special; Release gives it
// back otherwise. Throws std::bad_alloc (another maker's segment needs its adapter), having
// taken nothing.
PolyCore::IncomingSpecial Adopt(ISegment* segment);
void Release(const PolyCore::IncomingSpecial& special) noexcept;

// The attributes an object made from segment i's record holds: the part's awareness (its Z, M
// and ID bits), the values of the side arrays the store holds, empty elsewhere; null when that
// is no awareness and no value, as a segment without attributes. Throws std::bad_alloc.
struct EndValues {
  double z[2], m[2];
  int32_t id[2];
};
EndValues ValuesOf(const PolyCore::PartStore& store, size_t i);

// A new segment object with the content of record i (no live special there): a line, or the
// curve class of a curve record, in the spatial reference sr (the path's) with the attributes
// above. One reference, the caller's. Throws std::bad_alloc.
ISegment* MakeFromRecord(const PolyCore::PartStore& store, size_t i, uint8_t awareness, ISpatialReference* sr);
// A new segment object of the curve's class with the value, in the spatial reference sr, with
// the attributes a record of that awareness and those values gives (none without values: what
// a record of a part aware of nothing makes). Throws std::bad_alloc.
ISegment* MakeFromCurve(const PolyCore::CurveValue& curve, ISpatialReference* sr, uint8_t awareness = 0,
                        const EndValues* values = nullptr);

// Whether an own segment's attributes are exactly those an object made from a record with the
// part's awareness and these values would hold, so that the record stands for it.
bool SameAsRecord(const Segment& segment, uint8_t awareness, const EndValues& values);
// The values an own segment holds at its ends (empty without attributes).
EndValues ValuesOf(const Segment& segment);

// What a record holds of one of the library's own segments that an operation changed on a
// temporary object: a line's ends, or a curve's kernel value (curve set), and its end values
// in the side arrays `held` names. False when no record stands for it: a class other than the
// four, or attributes that a record with the part's awareness and those values would not give.
struct RecordForm {
  bool curve = false;
  PolyCore::Ends ends{};
  PolyCore::CurveValue value{};
  EndValues values{};
};
bool RecordOf(const Segment& segment, uint8_t awareness, uint8_t held, RecordForm* form);

// Callers' segments on their way into a store, adopted in order: run() is the edit's incoming
// run, each adopted segment a live special, its record and side-array entries left empty.
// What no store took is given back when the run goes.
class AdoptedRun {
 public:
  // Throws std::bad_alloc, having taken nothing.
  AdoptedRun(ISegment* const* segments, size_t count);
  ~AdoptedRun();
  AdoptedRun(const AdoptedRun&) = delete;
  AdoptedRun& operator=(const AdoptedRun&) = delete;

  const PolyCore::SegmentRun& Run() const { return m_run; }
  // The store took the references.
  void Taken() noexcept { m_specials.clear(); }

 private:
  std::vector<PolyCore::IncomingSpecial> m_specials;
  PolyCore::SegmentRun m_run;
};

// Segment i's values read in ascending order of i without a search per segment: a record's
// from the side arrays it holds (empty elsewhere), as ValuesOf gives them; a live object's as
// the object holds them (its attributes read in place for the library's own classes, through
// its interfaces for another maker's), whatever the part is aware of.
class EndValueCursor {
 public:
  explicit EndValueCursor(const PolyCore::PartStore& store) : m_store(store) {}
  // i must not fall from call to call.
  EndValues At(size_t i);
  // Whether the slot last read holds an object.
  bool Live() const { return m_live; }

 private:
  const PolyCore::PartStore& m_store;
  size_t m_next = 0;
  bool m_live = false;
};

// The attributes an object made from a record with these values and the part's awareness
// holds, as its segment attributes; false when it would hold none (no awareness, no value).
bool RecordAttributesOf(uint8_t awareness, const EndValues& values, SegmentAttributes* out);

// Writes value as the attribute's value at end `end` (0 from, 1 to) of record i, into the side
// array the store holds for it; false, nothing written, when none is held and the value is not
// empty (an object must hold it). A live special's entries are a stale copy: never for one.
bool PutRecordValue(PolyCore::PartStore& store, size_t i, int end, LONG attribute, double value);

}  // namespace SegmentSlots
}  // namespace KOVA
