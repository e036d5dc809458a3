// A ring divided by a path, on a graph where the ring was loaded as input 0 (an area) and the
// path as input 1 (linear) and planarized. The faces that the path and the ring enclose are
// sorted to the path's left and right side and written as rings into two outputs, the parts of
// two polygons.
//
// Values inside: nothing here touches COM; the caller makes the polygons from the outputs.
#pragma once

#include "framework/ResultCodes.h"
#include "geometry/graph/GraphOperator.h"
#include "geometry/graph/GraphOutput.h"

namespace KOVA {

class RingReshapeExOperator : public GraphOperator {
 public:
  explicit RingReshapeExOperator(SegmentGraph& graph) : GraphOperator(graph, 1, 0) {}

  // The rings left of the path into `left`, the others into `right`; with attributes where the
  // ring is aware of any. S_OK (both outputs untouched when the path does not meet the ring);
  // VX_E_NOT_KNOWN_SIMPLE when the path and the ring give no consistent sides (a stretch of the
  // path with one face on both sides, or a face on both sides), found before anything is
  // written; E_FAIL after any failure, both outputs then emptied and the floating-point state
  // reset.
  HRESULT Extract(GraphOutput& left, GraphOutput& right) noexcept;

  uint8_t PathLabel() const noexcept { return m_firstLabel; }
  uint8_t RingLabel() const noexcept { return m_secondLabel; }

 private:
  HRESULT Divide(GraphOutput& left, GraphOutput& right);
};

}  // namespace KOVA
