// The polyline and polygon shape buffer written from part views, and the pieces both
// representations write it with: the type word for the blocks written and the Z and M blocks
// under the no-data rule.
//
// The shape representation writes its blocks as it holds them (a memcpy of its arrays, its
// stored ranges); the edit representation writes from its parts through WriteShape below: only
// parts of two points or more, each segment's start as its vertex and the last segment's end
// after it, the curve flag only when a record was written, and the Z and M ranges over the
// values written. Those are the two modes' differences, and they stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PolyView.h"
#include "obcore/wks.h"

namespace KOVA::PolyCore {

// The type word's modifier bits, as the buffer carries them.
inline constexpr uint32_t c_ShapeZBit = 0x80000000u;
inline constexpr uint32_t c_ShapeMBit = 0x40000000u;
inline constexpr uint32_t c_ShapeCurveBit = 0x20000000u;
inline constexpr uint32_t c_ShapeIDBit = 0x10000000u;
// Type word, box, part and point counts.
inline constexpr size_t c_ShapeHeaderBytes = 44;

// The type word of a polyline or polygon buffer for the blocks it holds: the general code with
// its modifiers once IDs or curves are there, else the plain code of the Z and M blocks.
uint32_t ShapeTypeWord(bool polygon, uint32_t modifiers);

// n values (at any alignment) into out as a Z or M block holds them: with keepNaN (export flag 8)
// a no-data value is written as NaN, else a NaN is written as the no-data value.
void WriteShapeValues(uint8_t* out, const double* values, size_t n, bool keepNaN);

// The range of a Z or M block over the values written; NaN while none is a number.
struct ShapeRange {
  double lo, hi;
  ShapeRange();
  void Add(double v) {
    if (v != v) return;
    if (lo != lo || v < lo) lo = v;
    if (hi != hi || v > hi) hi = v;
  }
};

// What the writer cannot read or write from values: live segment objects (read and written
// through the objects, as the segments answer), and a curve record whose value writes no record
// (its object then answers the failure).
class ShapeSpecials {
 public:
  enum class Answer { Line, Written, NoRoom, Failed };
  // A live segment's two ends and their attributes, as the object holds them.
  virtual void ReadLive(int32_t part, const SpecialView& s, Ends* ends, EndAttributes attrs[2]) = 0;
  // The record (type word and body) of special s of part between the vertices from and to,
  // written at out within room bytes, which the vertex index before it already left; Line for a
  // segment that writes none.
  virtual Answer WriteRecord(int32_t part, const SpecialView& s, const WKSPoint& from, const WKSPoint& to,
                             uint8_t* out, size_t room, size_t* written) = 0;

 protected:
  ~ShapeSpecials() = default;
};

struct ShapeWriteOptions {
  bool polygon = false;
  uint8_t blocks = 0;       // c_AwareZ | c_AwareM | c_AwareID: the blocks written
  bool keepNaN = false;     // export flag 8
  bool trueCurves = false;  // export flag 1024: an arc keeps its interior-point form
};

struct ShapeWritten {
  enum class Status { Written, TooLarge, TooSmall, Failed } status = Status::Written;
  size_t bytes = 0;
  int32_t records = 0;
  // Offsets of the Z, M, ID and curve blocks written (the representations' order); -1 absent.
  long offsets[4] = {-1, -1, -1, -1};
};

// The edit representation's buffer of parts (each part's arrays as a store holds them: ends of
// stride 2, attributes two a segment, the held ones, not only the aware ones) and the box to
// carry, into capacity bytes at buffer. Nothing is written past capacity; the fixed part of the
// form is checked before anything is written, each record against the room left. Curve records
// of the parts are written by the codec under the tolerance in force.
ShapeWritten WriteShape(const PartView* parts, size_t partCount, const WKSEnvelope& box,
                        const ShapeWriteOptions& options, ShapeSpecials& specials, uint8_t* buffer, size_t capacity);

// The plain buffer of the parts' points only (no blocks, no records) and the box of their lines,
// for parts that are all plain lines (records, or live lines of the library's own, whose ends
// the view read); false, leaving out alone, when a part holds anything else or no segment.
// Throws std::bad_alloc, leaving out alone.
bool WritePlane(const PartView* parts, size_t partCount, bool polygon, std::vector<uint8_t>& out,
                WKSEnvelope& extent);
// The same points of one part appended to xy (x, y pairs), its start (a vertex index) to
// starts; false, with both as they were, when the part is not all plain lines.
bool AppendPlane(const PartView& part, std::vector<int32_t>& starts, std::vector<double>& xy);

}  // namespace KOVA::PolyCore
