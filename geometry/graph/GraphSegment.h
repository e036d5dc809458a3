// The segment graph's own record of one input segment or y-monotone piece of one: its value
// (a line's ends inline, a curve's kernel value in the graph's arena) and where it came from, so
// that labels, attributes and results can be traced back to the inputs. The graph never holds or
// changes an input's segment objects: an edge is a stretch of one of these records.
#pragma once

#include <cstdint>

#include "kernel/SegmentValue.h"
#include "obcore/wks.h"

namespace KOVA {

struct GraphSegment {
  SegKind kind = SegKind::Line;
  // The record runs against its input segment (loading turned it to suit the sweep); the
  // operators turn their results back by the input's reorientation state.
  bool reversed = false;
  uint32_t input = 0;  // index of the input's label association
  int32_t part = 0;    // part of the input
  int32_t index = 0;   // segment within that part
  // The whole segment a y-monotone piece was cut from; null for a segment loaded whole.
  const GraphSegment* parent = nullptr;
  // A line's value; a curve's ends as its value holds them.
  Ends ends{};
  // A curve's kernel value of the kind, in the graph's arena; null for a line.
  void* curve = nullptr;

  SegmentRef Ref() const { return {kind, kind == SegKind::Line ? static_cast<const void*>(&ends) : curve}; }
};

// The extent of the whole segment (not of any stretch of it).
WKSEnvelope SegmentExtent(const GraphSegment& segment);
// Its length in the plane.
double SegmentLength(const GraphSegment& segment);
// Whether it closes on itself (a whole circle or ellipse, a closed Bezier curve); never a line.
bool SegmentIsClosed(const GraphSegment& segment);
// The point at a ratio of its length (0 at its start, 1 at its end), not extended.
WKSPoint SegmentPointAt(const GraphSegment& segment, double ratio);
// The stretch from ratio t0 to ratio t1 as a new value, running against the segment when t1 is
// below t0, with its ends exactly `from` and `to` (the nodes the stretch runs between, which may
// lie within the tolerance of the segment's own points there). A line's stretch is its two
// points; a stretch from 0 to 1 either way is the whole curve.
SegmentValue SegmentPiece(const GraphSegment& segment, double t0, double t1, const WKSPoint& from,
                          const WKSPoint& to);

}  // namespace KOVA
