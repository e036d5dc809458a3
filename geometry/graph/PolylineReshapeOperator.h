// A polyline reshaped by a path, on a graph where the polyline was loaded as input 0 and the
// path as input 1 (both linear) and planarized. The polyline part the path reaches first gets a
// new middle: its beginning up to the first node where the path is attached, then the path,
// then the part's continuation beyond the path's far end. Other parts the path touches are
// dropped; untouched parts stay as they were.
//
// Values inside: the result is written into a GraphOutput, the reshaped part first, and the
// caller replaces the polyline's parts by it in one step; nothing here touches COM.
#pragma once

#include <cstdint>

#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/ReshapeOperator.h"

namespace KOVA {

class PolylineReshapeOperator : public ReshapeOperator {
 public:
  explicit PolylineReshapeOperator(SegmentGraph& graph) : ReshapeOperator(graph, 0, 1) {}

  // The new parts into `out` (which gets nothing when the path does not reach the polyline);
  // true when the polyline is reshaped. pathAttributes: the path's own Z, M and ID go with its
  // segments (else only the stretches it shares with the polyline carry values, and the junction
  // records stay empty). Failures throw SegmentGraphError (broken walks) or std::bad_alloc.
  bool Extract(GraphOutput& out, bool pathAttributes);

  // GetReshapeLimits: the vertices of the reshaped part (part 0) where the path's stretch begins
  // and where its last segment not shared with the polyline ends. GetReshapeAtts: the
  // attributes at the two junctions, as the path carried them there (empty unless the polyline
  // is aware of attributes and the path's attributes were asked for).

  uint8_t PolylineLabel() const noexcept { return m_firstLabel; }
  uint8_t PathLabel() const noexcept { return m_secondLabel; }

};

}  // namespace KOVA
