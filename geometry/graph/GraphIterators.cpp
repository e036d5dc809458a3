#include "geometry/graph/GraphIterators.h"

#include "geometry/graph/GraphErrors.h"

namespace KOVA {

namespace {

bool IsLoop(const SegmentEdge* e) { return e->Has(EdgeFlags::c_Loop); }

// Whether the walk leaves `next`, reached from `previous` around `node`, along its direction.
// A loop edge tells its end at the node by the link back to the edge the walk came from.
bool LeavesForward(const SegmentEdge* next, const SegmentEdge* previous, const WKSPoint& node, bool clockwise) {
  if (!IsLoop(next)) return next->AtFrom(node);
  return (clockwise ? next->fromCCW : next->fromCW) == previous;
}

}  // namespace

SegmentEdgeIterator::SegmentEdgeIterator(SegmentEdge* start, bool forward, bool stopAtBranch, bool clockwise,
                                         size_t edgeCount, bool skipPassed) noexcept
    : m_current(start),
      m_start(start),
      m_forward(forward),
      m_done(false),
      m_stopAtBranch(stopAtBranch),
      m_clockwise(clockwise),
      m_skipPassed(skipPassed),
      m_stepLimit(2 * edgeCount) {
  if (start && stopAtBranch)
    m_done = forward ? start->IsToNodeBranchTerminus(false) : start->IsFromNodeBranchTerminus(false);
}

bool SegmentEdgeIterator::Skipped(const SegmentEdge* e) const noexcept {
  return (m_skipPassed && e->Has(EdgeFlags::c_Passed)) || (m_ignore1D && !e->IsAreaEdge());
}

SegmentEdge* SegmentEdgeIterator::Next(bool& forward) {
  SegmentEdge* r = m_current;
  forward = m_forward;
  if (!r) return nullptr;
  if (m_done) {
    m_current = nullptr;
    return r;
  }
  // Leave r at its leading end and turn to the next edge around that node.
  const WKSPoint node = m_forward ? r->toPoint : r->fromPoint;
  SegmentEdge* next = m_clockwise ? r->NextEdgeCW(!m_forward) : r->NextEdgeCCW(!m_forward);
  m_forward = LeavesForward(next, r, node, m_clockwise);
  if (next == m_start) {
    m_done = true;
    m_current = nullptr;
    return r;
  }
  size_t steps = 0;
  while (next != m_start && Skipped(next)) {
    if (++steps > m_stepLimit) throw SegmentGraphError("Invalid graph");
    // On around the same node, from the end by which the skipped edge was entered.
    SegmentEdge* previous = next;
    next = m_clockwise ? previous->NextEdgeCW(m_forward) : previous->NextEdgeCCW(m_forward);
    m_forward = LeavesForward(next, previous, node, m_clockwise);
  }
  m_current = next;
  if (next == m_start) {
    m_current = nullptr;
    m_done = true;
  } else if (m_stopAtBranch && (next->IsFromNodeBranchTerminus(false) || next->IsToNodeBranchTerminus(false))) {
    m_done = true;
  }
  return r;
}

SegmentLabelIterator::SegmentLabelIterator(SegmentEdge* start, uint32_t labelWord, bool forward, bool unique,
                                           bool markPassed)
    : m_current(start),
      m_start(start),
      m_forward(forward),
      m_unique(unique),
      m_maskMode(false),
      m_markPassed(markPassed),
      m_labels(labelWord),
      m_containment(LabelContainment::Exact) {
  First();
}

SegmentLabelIterator::SegmentLabelIterator(SegmentEdge* start, uint16_t labels, LabelContainment containment,
                                           bool forward, bool unique, bool markPassed)
    : m_current(start),
      m_start(start),
      m_forward(forward),
      m_unique(unique),
      m_maskMode(true),
      m_markPassed(markPassed),
      m_labels(labels),
      m_containment(containment) {
  First();
}

bool SegmentLabelIterator::Matches(const SegmentEdge* e) const noexcept {
  if (m_maskMode) return SegmentEdge::BasicHasLabels(e->GetEdgeLabels(), m_labels & 0xFFFF, m_containment);
  return e->labels == m_labels;
}

void SegmentLabelIterator::First() {
  if (!m_start) {
    m_done = true;
    return;
  }
  const bool leadAtFrom = !m_forward;
  m_done = m_start->NextEdgeCW(leadAtFrom) == m_start;
  if (!m_unique || m_done) return;
  const WKSPoint node = m_start->EndPoint(leadAtFrom);
  size_t matches = 0, steps = 0;
  bool atFrom = leadAtFrom;
  for (SegmentEdge* e = m_start->NextEdgeCW(atFrom); e != m_start;) {
    if (++steps > c_NodeLimit) throw SegmentGraphError("infinite loop");
    atFrom = e->AtFrom(node);
    if (Matches(e)) ++matches;
    e = e->NextEdgeCW(atFrom);
  }
  m_done = matches != 1;
}

SegmentEdge* SegmentLabelIterator::Next(bool& forward) {
  SegmentEdge* r = m_current;
  forward = m_forward;
  if (!r) return nullptr;
  if (m_done) {
    m_current = nullptr;
    return r;
  }
  const WKSPoint node = r->EndPoint(!m_forward);
  size_t matches = 0, steps = 0;
  SegmentEdge* candidate = nullptr;
  bool candidateForward = false;
  for (SegmentEdge* e = r->NextEdgeCW(!m_forward); e != r;) {
    if (++steps > c_NodeLimit) throw SegmentGraphError("infinite loop");
    const bool atFrom = e->AtFrom(node);
    if (!(m_markPassed && e->Has(EdgeFlags::c_Passed)) && Matches(e)) {
      ++matches;
      candidate = e;
      candidateForward = atFrom;
    }
    e = e->NextEdgeCW(atFrom);
  }
  if (m_unique && matches != 1) {
    m_done = true;
    m_current = nullptr;
    return r;
  }
  if (!candidate || candidate == m_start) {
    m_done = true;
    m_current = nullptr;
  } else {
    m_current = candidate;
    m_forward = candidateForward;
  }
  if (m_markPassed) r->Set(EdgeFlags::c_Passed);
  return r;
}

SegmentNodeIterator::SegmentNodeIterator(SegmentEdge* start, bool atFrom, bool clockwise, bool endless,
                                         size_t edgeCount) noexcept
    : m_current(start),
      m_start(start),
      m_clockwise(clockwise),
      m_atFrom(atFrom),
      m_endless(endless),
      m_node(start ? start->EndPoint(atFrom) : WKSPoint{}),
      m_limit(edgeCount + 2) {}

SegmentEdge* SegmentNodeIterator::Next(bool& atFrom) {
  SegmentEdge* r = m_current;
  atFrom = m_atFrom;
  if (!r) return nullptr;
  if (++m_steps > m_limit) throw SegmentGraphError("infinite loop");
  SegmentEdge* next = m_clockwise ? r->NextEdgeCW(m_atFrom) : r->NextEdgeCCW(m_atFrom);
  // A loop edge's end: from its own other end, the other one; from another edge, the end whose
  // link names that edge (flipping the previous edge's end would take a loop entered from a
  // neighbour by the wrong end, and the walk would circle without coming back).
  m_atFrom = next == r && IsLoop(next) ? !m_atFrom : LeavesForward(next, r, m_node, m_clockwise);
  m_current = (!m_endless && next == m_start) ? nullptr : next;
  return r;
}

}  // namespace KOVA
