// A ring reshaped by a path, on a graph where the ring was loaded as input 0 (an area) and the
// path as input 1 (linear) and planarized. The path's junctions with the ring divide the ring
// into portions; the longest portion stays (the first found of equal ones) and the path
// replaces the others.
//
// Values inside: the new ring is written into a GraphOutput as one part, which the caller puts
// in place of the ring's segments in one step; nothing here touches COM.
#pragma once

#include <cstdint>

#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/ReshapeOperator.h"

namespace KOVA {

class RingReshapeOperator : public ReshapeOperator {
 public:
  explicit RingReshapeOperator(SegmentGraph& graph) : ReshapeOperator(graph, 1, 0) {}

  // The reshaped ring as a new part of `out` (nothing when the path has no junction with the
  // ring); true when the ring is reshaped. Failures throw SegmentGraphError (broken walks) or
  // std::bad_alloc.
  bool Extract(GraphOutput& out);

  // GetReshapeLimits: the vertices of the new ring where the path's stretch begins and ends (the
  // ring's first vertex may be either, as its last). GetReshapeAtts: the ring's own attributes
  // at those two junctions (empty unless the ring is aware of attributes).

  uint8_t PathLabel() const noexcept { return m_firstLabel; }
  uint8_t RingLabel() const noexcept { return m_secondLabel; }

};

}  // namespace KOVA
