// Z, M and ID at the ends of the pieces a segment is cut into (densification, equal division),
// as values: the segment objects put them on the lines they make, and a part densified from its
// records writes them into its side arrays. One set of rules for both.
#pragma once

#include "geometry/core/PointAttributes.h"

namespace KOVA::DenseAttributes {

// The linear rule: no snapping, a NaN end gives NaN, every interior boundary ID 0.
inline PointAttributes LinearAt(const SegmentAttributes& a, double t) {
  PointAttributes p = PointAttributes::Empty();
  p.z = a.from.z + t * (a.to.z - a.from.z);
  p.m = a.from.m + t * (a.to.m - a.from.m);
  p.id = 0;
  p.awareness = a.from.awareness;
  return p;
}

// Whether pieces take values from a at all: a mask at either end and some value.
inline bool Carried(const SegmentAttributes* a) {
  return a && (a->from.awareness != 0 || a->to.awareness != 0) &&
         (a->from.DefinedMask() != 0 || a->to.DefinedMask() != 0);
}

// The ends of count pieces in a row, the first ending at ratio first and each next one step on
// (the boundaries summed, as the pieces were counted): piece(k, start, end) in order. The first
// starts with a's from end, the last ends with its to end; every end has a's from awareness.
template <class Piece>
void Divided(const SegmentAttributes& a, double first, double step, LONG count, Piece&& piece) {
  double b = 0;
  for (LONG k = 0; k < count; ++k) {
    const double next = k == 0 ? first : b + step;
    PointAttributes start = k == 0 ? a.from : LinearAt(a, b);
    PointAttributes end = k == count - 1 ? a.to : LinearAt(a, next);
    start.awareness = end.awareness = a.from.awareness;
    b = next;
    piece(k, start, end);
  }
}

// The ends of the piece from ratio t0 over ratio length t1 by the segment's own interpolation
// (tolerances, the ends' IDs where the ratio is 0 or 1).
inline void Subsegment(const SegmentAttributes& a, double t0, double t1, PointAttributes& start, PointAttributes& end) {
  start = end = PointAttributes::Empty();
  a.InterpolateAttributes(t0, false, start);
  a.InterpolateAttributes(t0 + t1, false, end);
}

}  // namespace KOVA::DenseAttributes
