// Walks over the edge rings of the planar graph: along a boundary or chain (SegmentEdgeIterator),
// along the edges that carry given labels (SegmentLabelIterator), and around one node
// (SegmentNodeIterator). Built on the stack, they hold plain pointers into the graph and own
// nothing. Each Next answers the current edge and writes its direction (or end) flag, then moves
// on; null means the walk is over. The first call answers the start edge.
//
// A loop edge (both ends at one node) cannot tell its ends by their points, so the walks decide
// by links there. Every walk is bounded: a ring that does not close throws SegmentGraphError
// ("Invalid graph" or "infinite loop") rather than running on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/graph/SegmentEdge.h"

namespace KOVA {

class SegmentEdgeIterator {
 public:
  // Starts along `start` in its direction (forward) or against it. At each node the walk turns
  // to the next edge clockwise (tracing the face on its left) or counter-clockwise (the face on
  // its right). With stopAtBranch the walk ends after an edge whose end is free or meets two or
  // more others; with skipPassed it passes over edges with the passed mark. edgeCount bounds
  // the edges passed over around one node.
  SegmentEdgeIterator(SegmentEdge* start, bool forward, bool stopAtBranch, bool clockwise, size_t edgeCount,
                      bool skipPassed) noexcept;
  // Passes over edges that are not area edges.
  SegmentEdgeIterator& Ignore1DEdges(bool ignore) noexcept {
    m_ignore1D = ignore;
    return *this;
  }
  SegmentEdge* Next(bool& forward);

 private:
  bool Skipped(const SegmentEdge* e) const noexcept;
  SegmentEdge* m_current;
  SegmentEdge* m_start;
  bool m_forward;
  bool m_done;
  bool m_ignore1D = false;
  bool m_stopAtBranch;
  bool m_clockwise;
  bool m_skipPassed;
  size_t m_stepLimit;
};

class SegmentLabelIterator {
 public:
  // Whole-label-word mode: an edge matches when its label word equals labelWord.
  SegmentLabelIterator(SegmentEdge* start, uint32_t labelWord, bool forward, bool unique, bool markPassed);
  // Mask mode: an edge matches when its edge labels match `labels` under `containment`.
  SegmentLabelIterator(SegmentEdge* start, uint16_t labels, LabelContainment containment, bool forward, bool unique,
                       bool markPassed);
  SegmentEdge* Next(bool& forward);

  // Edges examined around one node before a walk counts as endless.
  static constexpr size_t c_NodeLimit = 999999;

 private:
  void First();
  bool Matches(const SegmentEdge* e) const noexcept;
  SegmentEdge* m_current;
  SegmentEdge* m_start;
  bool m_forward;
  bool m_done = false;
  bool m_unique;
  bool m_maskMode;
  bool m_markPassed;
  uint32_t m_labels;
  LabelContainment m_containment;
};

class SegmentNodeIterator {
 public:
  // Around the node at `start`'s from end (atFrom) or to end, clockwise or counter-clockwise;
  // endless walks do not stop when they come back to the start. More than edgeCount + 2 steps
  // throw SegmentGraphError "infinite loop": no node has more edge ends than the graph has edges
  // twice over, and a ring that never comes back is broken.
  SegmentNodeIterator(SegmentEdge* start, bool atFrom, bool clockwise, bool endless, size_t edgeCount) noexcept;
  SegmentEdge* Next(bool& atFrom);

 private:
  SegmentEdge* m_current;
  SegmentEdge* m_start;
  bool m_clockwise;
  bool m_atFrom;
  bool m_endless;
  WKSPoint m_node;
  size_t m_steps = 0;
  size_t m_limit;
};

}  // namespace KOVA
