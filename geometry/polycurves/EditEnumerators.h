// The enumerators the edit representation hands out: segments and vertices over all parts,
// the curve cursor over all parts, and the enumerators over split records and over points
// found near a query point. Each is made by its factory with one reference for the caller;
// the walkers over a representation hold a reference on it (through its controlling
// unknown) for as long as they live.
#pragma once

#include <cstdint>

#include "vexa/enumerators.h"
#include "vexa/geometry.h"

namespace KOVA {

class EditPolyBase;

// One place a split made (SplitAtPoints, SplitAtDistances and the calibrations).
struct SplitPoint {
  IPoint* point;                       // the caller's point, or a copy of the new vertex; one reference
  double distance;                     // along the curve where the split was made
  LONG partIndex;                      // part of the split vertex
  LONG vertexIndex;                    // its index within the part
  VARIANT_BOOL splitHappened;          // filled by the splitting operation
  _kovaPointAttributes oldAttributes;  // the curve's Z, M, ID there before the split (NaN, NaN, 0, 0: none)
};

// One point of a curve near a query point (QueryPointsAndDistances).
struct PointAndDistance {
  LONG partIndex;
  LONG segmentIndex;
  double distanceAlongCurve;  // a ratio of the length when the query asked for one
  double orderingValue;       // the creating query's own; not read by the enumerator
  IPoint* point;              // one reference
  uint8_t flags;              // 1: a continuous section follows; 2: on the right side
};

// ---- EditEnumerators.cpp: the walkers over an edit representation ----
// All segments of all parts in order (the representation's own segments).
IEnumSegment* NewEditEnumSegment(EditPolyBase& poly);
// All vertices of all parts; writes go through to the representation and invalidate it.
IEnumVertex* NewEditEnumVertex(EditPolyBase& poly);
// The distance cursor over all parts, keeping tolerance for its walk.
IEnumCurve* NewEditEnumCurve(EditPolyBase& poly, double tolerance);
// ---- end EditEnumerators.cpp ----

// ---- SplitPointEnumVertex.cpp: enumerators over records ----
// Take over the arrays (process heap, HeapAlloc) and the records' point references; view
// (may be absent) gives the order of Next and Previous, else the record order.
IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records, SplitPoint** view);
IEnumSplitPoint* NewSplitPointEnumVertex(LONG count, SplitPoint* records);
IEnumPointAndDistance* NewPointAndDistanceEnumVertex(LONG count, PointAndDistance* records);
// ---- end SplitPointEnumVertex.cpp ----

}  // namespace KOVA
