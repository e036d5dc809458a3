#include "geometry/graph/RingReshapeOperator.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/ReshapeWalks.h"
#include "geometry/graph/SegmentFace.h"

namespace KOVA {

namespace {

using ReshapeWalks::Pure;
using ReshapeWalks::PurePathNeighbour;
using ReshapeWalks::StepBound;

constexpr PolyCore::EndAttributes c_NoAttributes{NAN, NAN, 0};

}  // namespace

bool RingReshapeOperator::Extract(GraphOutput& out) {
  auto scope = m_graph.SetActive();
  ResetReshape();
  const uint8_t path = PathLabel();
  const uint8_t ring = RingLabel();

  m_graph.MergeYMonotonicEdges();
  m_graph.UnlinkDanglingChains(0xFF, LabelContainment::Shared);
  const size_t edges = m_graph.EdgeCount();
  // A junction: the path alone leaves the node, and three or more edge ends meet there.
  const auto junction = [&](const SegmentEdge* e, bool atFrom) {
    return e->IsBranching(atFrom) && PurePathNeighbour(e, atFrom, path);
  };

  // The portions of the ring between junctions, each walked along the ring's boundary from an
  // edge at a junction; the longest is kept.
  std::vector<std::pair<SegmentEdge*, bool>> best, current;
  double bestLength = 0;
  bool found = false;
  for (size_t i = 0; i < edges; ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    if (e->Has(EdgeFlags::c_Visited) || e->Has(EdgeFlags::c_Deleted) ||
        !e->HasEdgeLabels(ring, LabelContainment::Shared))
      continue;
    const bool fromJunction = junction(e, true);
    if (!fromJunction && !junction(e, false)) continue;
    const bool inside = e->leftFace && (e->leftFace->labels & ring) != 0;
    SegmentEdgeIterator walk(e, fromJunction, false, fromJunction == inside, edges, true);
    StepBound bound(edges);
    bool open = false, forward = true;
    double length = 0;
    while (SegmentEdge* g = walk.Next(forward)) {
      bound.Step();
      if (!open) {
        if (Pure(g, path) || g->Has(EdgeFlags::c_Visited)) continue;
        open = true;
        current.clear();
        length = 0;
      }
      g->Set(EdgeFlags::c_Visited);
      length += g->Length();
      current.emplace_back(g, forward);
      if (!PurePathNeighbour(g, !forward, path)) continue;
      open = false;
      if (!found || length > bestLength) {
        best.swap(current);
        bestLength = length;
        found = true;
      }
    }
  }
  if (!found) return false;

  // Every other portion goes.
  m_graph.ClearAllVisitedFlags();
  for (const auto& [e, forward] : best) e->Set(EdgeFlags::c_Visited);
  for (size_t i = 0; i < edges; ++i) {
    SegmentEdge* e = m_graph.Edge(i);
    if (!e->Has(EdgeFlags::c_Deleted) && !e->Has(EdgeFlags::c_Visited) && Pure(e, ring)) e->Unlink();
  }

  // The new ring: the kept portion and the path, walked with the ring's inside kept on one side.
  SegmentEdge* first = best.front().first;
  const bool clockwise = !first->HasRightLabels(ring, LabelContainment::Shared);
  SegmentEdgeIterator walk(first, true, false, clockwise, edges, false);
  StepBound bound(edges);
  out.BeginPart(true);
  PolyCore::EndAttributes ringStart = c_NoAttributes, previousEnd = c_NoAttributes;
  int32_t index = 0;
  bool onPath = false, pathSeen = false;
  bool forward = true;
  while (SegmentEdge* g = walk.Next(forward)) {
    bound.Step();
    PolyCore::EndAttributes ends[2] = {c_NoAttributes, c_NoAttributes};
    const SegmentValue value = m_attributeFlag ? g->EmitSegment(forward, ends) : g->EmitSegment(forward);
    const bool onRing = g->HasEdgeLabels(ring, LabelContainment::Shared);
    if (index == 0) ringStart = ends[0];
    if (!onRing && !onPath) {
      // The path's stretch begins: the junction takes the ring's values there.
      if (!pathSeen) {
        m_first = index;
        m_junction[0] = JunctionRecord(previousEnd, m_attributeMask);
      }
      onPath = pathSeen = true;
    } else if (onRing && onPath) {
      onPath = false;
      m_last = index;
      m_junction[1] = JunctionRecord(ends[0], m_attributeMask);
    }
    previousEnd = ends[1];
    out.Append(value, ends);
    ++index;
  }
  // A path stretch that runs up to the walk's start ends at the ring's first vertex.
  if (onPath) {
    m_last = index;
    m_junction[1] = JunctionRecord(ringStart, m_attributeMask);
  }
  if (!m_attributeFlag) m_junction[0] = m_junction[1] = PointAttributes::Empty();
  return true;
}

}  // namespace KOVA
