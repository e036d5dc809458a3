// A segment enumerator over a chosen list of (part, segment) pairs of one polyline or polygon
// representation, in the list's order: what the spatial index's queries hand out. Each step
// positions an ordinary enumerator over the same representation on the next pair and reads
// the segment from it, so the list may come in any order and may name a pair twice.
#pragma once

#include "framework/Unknown.h"
#include "geometry/core/PartWalk.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "vexa/enumerators.h"

namespace KOVA {

class EditPolyBase;
class ShapePolyBase;

class IndexedEnumSegment : public Unknown, public IEnumSegment {
 public:
  // Both take over pairs (allocated with malloc; may be null when count is 0).
  IndexedEnumSegment(EditPolyBase& owner, LONG count, SegmentIndex* pairs);
  IndexedEnumSegment(ShapePolyBase& owner, LONG count, SegmentIndex* pairs);
  ~IndexedEnumSegment() override;
  IndexedEnumSegment(const IndexedEnumSegment&) = delete;
  IndexedEnumSegment& operator=(const IndexedEnumSegment&) = delete;

  VX_DECLARE_ENUMERATOR(IndexedEnumSegment)

  VX_DECLARE_IENUMSEGMENT

  // Null (the list freed) when the inner enumerator cannot be made.
  static IEnumSegment* New(EditPolyBase& owner, LONG count, SegmentIndex* pairs);
  static IEnumSegment* New(ShapePolyBase& owner, LONG count, SegmentIndex* pairs);

 private:
  IEnumSegment* m_inner = nullptr;
  SegmentIndex* m_pairs;
  LONG m_count;
  LONG m_position = -1;  // the pair last delivered
};

}  // namespace KOVA
