// A segment enumerator over a chosen list of (part, segment) pairs of one polyline or polygon
// representation, in the list's order: what the spatial index's queries hand out. Each step
// positions an ordinary enumerator over the same representation on the next pair and reads
// the segment from it, so the list may come in any order and may name a pair twice.
#pragma once

#include "framework/Unknown.h"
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

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"IndexedEnumSegment"; }
  const wchar_t* GetProgID() override { return L"\"kova.IndexedEnumSegment\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  HRESULT Clone(IEnumSegment** copy) override;
  HRESULT Reset() override;
  HRESULT ResetToEnd() override;
  HRESULT SetAt(LONG partIndex, LONG segmentIndex) override;
  HRESULT Skip(LONG count) override;
  HRESULT Next(ISegment** segment, LONG* partIndex, LONG* segmentIndex) override;
  HRESULT Previous(ISegment** segment, LONG* partIndex, LONG* segmentIndex) override;
  HRESULT NextInPart(ISegment** segment, LONG* segmentIndex) override;
  HRESULT NextEx(_kovaSegmentInfo* info) override;
  HRESULT NextInPartEx(_kovaSegmentInfo* info) override;
  HRESULT IsLastInPart(VARIANT_BOOL* isLast) override;
  HRESULT get_IsRecycling(VARIANT_BOOL* recycling) override;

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
