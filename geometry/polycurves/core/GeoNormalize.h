// The steps of geographic normalization that run over a part's segments: the check that every
// coordinate is a number a whole number of turns can place, the walk that makes a part
// continuous in longitude, and the placement by whole turns into a window. Line records are
// read and written in place; every other segment (a curve, a live object, another maker's
// segment) is the caller's, reached through PartSegments, so that a segment someone shares
// changes through its object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/polycurves/core/CoreTypes.h"
#include "obcore/wks.h"

namespace KOVA::PolyCore {
class PartStore;
}

namespace KOVA::PolyCore {

// The segments of one part as the walks see them.
class PartSegments {
 public:
  virtual ~PartSegments() = default;
  virtual size_t Count() const = 0;
  // The line record of segment i, for reading and writing in place; null where segment i is
  // not a line record, which the questions below then answer.
  virtual PolyCore::Ends* LineRecord(size_t i) = 0;
  // False when segment i cannot answer (the walks then skip it, as the objects' walks do).
  virtual bool EndsOf(size_t i, WKSPoint& from, WKSPoint& to) = 0;
  virtual WKSEnvelope Box(size_t i) = 0;
  // Segment i moved by dx in longitude and then, when the move did not bring its from-point
  // to `from` exactly, that point put there with its attributes kept.
  virtual void Join(size_t i, double dx, const WKSPoint& from) = 0;
};

// The values one normalization runs with, all in the coordinate system's angular unit.
struct Turns {
  double h;  // half a turn
  double t;  // a turn
  double e;  // the angle under which two longitudes count as equal
  double q;  // the latitude of the poles
  double m;  // the least overlap with the window that makes a ring worth copying
  double c;  // the window's centre longitude
  WKSEnvelope window;
};

// Whether every segment's ends and box are finite: no whole number of turns brings anything
// else into a window.
bool AllFinite(PartSegments& part);

// What making one part continuous found.
struct LongitudeWalk {
  WKSEnvelope envelope = WKS::EmptyEnvelope();
  int32_t lowest = 0;   // the segment with the smallest YMin
  int32_t highest = 0;  // the segment with the greatest YMax
  WKSPoint from{};      // the first segment's from-point
  WKSPoint to{};        // the last segment's to-point, once the part is continuous
  bool shifted = false;  // some segment moved
};

// Each segment a turn or more away from its predecessor's end (more than e in longitude)
// moves back to it, so that the part runs on without jumps; the part holds one segment at
// least.
LongitudeWalk JoinLongitudes(PartSegments& part, double e);

// The box of every segment of the part, united in segment order.
WKSEnvelope SegmentsBox(PartSegments& part);
// Segment i's box, and its ends (left as they are where the segment cannot answer).
WKSEnvelope SegmentBox(PartSegments& part, size_t i);
void SegmentEnds(PartSegments& part, size_t i, WKSPoint& from, WKSPoint& to);

// A part of line records only starts again at segment k: the segments from k on come first,
// then those before k; the tail (k on, moveTail) or the head (before k) moves by shift in
// longitude, each line as a line moves. Nothing allocates.
void RestartLinesAt(PartStore& part, size_t k, double shift, bool moveTail) noexcept;

// The whole turns k >= 0 that a box must move west so that xMin - k t + e < right, and then
// east so that xMax + k t > left + e, as the shift they add up to.
double PlacementShift(const WKSEnvelope& box, const Turns& w);

}  // namespace KOVA::PolyCore
