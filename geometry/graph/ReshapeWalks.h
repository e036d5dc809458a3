// What the three reshape operators share: the junction tests at a node and the bound every walk
// of theirs keeps, so that a walk that never comes back to its start ends with an error instead
// of running on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentEdge.h"

namespace KOVA::ReshapeWalks {

// Counts the edges a walk takes; more than every edge of the graph twice over means the walk
// circles without coming back to where it started.
class StepBound {
 public:
  explicit StepBound(size_t edgeCount) noexcept : m_limit(2 * edgeCount + 2) {}
  void Step() {
    if (++m_steps > m_limit) throw SegmentGraphError("infinite loop");
  }

 private:
  size_t m_limit;
  size_t m_steps = 0;
};

// One of e's two neighbours at that end (clockwise or counter-clockwise) carries `label` under
// `mode`; an edge alone at the node has none.
inline bool NeighbourHas(const SegmentEdge* e, bool atFrom, uint8_t label, LabelContainment mode) noexcept {
  const SegmentEdge* cw = e->NextEdgeCW(atFrom);
  const SegmentEdge* ccw = e->NextEdgeCCW(atFrom);
  return (cw != e && cw->HasEdgeLabels(label, mode)) || (ccw != e && ccw->HasEdgeLabels(label, mode));
}

// The edge carries exactly this label: it lies on that input alone.
inline bool Pure(const SegmentEdge* e, uint8_t label) noexcept {
  return e->HasEdgeLabels(label, LabelContainment::Exact);
}

// One of e's neighbours at that end lies on the path alone: the node is a junction of the path.
inline bool PurePathNeighbour(const SegmentEdge* e, bool atFrom, uint8_t pathLabel) noexcept {
  return NeighbourHas(e, atFrom, pathLabel, LabelContainment::Exact);
}

}  // namespace KOVA::ReshapeWalks
