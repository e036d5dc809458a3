// The edges the sweep makes, closes and rings at one node: what the nodes of two pieces (their
// case table) and the merged nodes (their radial sort) share. An edge is a stretch of a sweep
// segment's piece; the piece's current edge is the last one made on it so far.
//
// Every end placed at the node gets the node's coordinates exactly: the walks around a node
// tell an edge's end there by comparing its from point with the node, so an end a little off
// the node would be taken for the other one. An end that already meets another node cannot be
// moved onto this one without breaking that node's ring; the sweep gives up there instead
// (DynamicSnapError at the node).
#pragma once

#include <cstddef>

#include "geometry/graph/GraphRecords.h"
#include "geometry/graph/SegmentEdge.h"
#include "obcore/wks.h"

namespace KOVA {

class SegmentGraph;

class NodeEdges {
 public:
  NodeEdges(SegmentGraph& graph, const WKSPoint& node) noexcept : m_graph(graph), m_node(node) {}

  const WKSPoint& Node() const noexcept { return m_node; }

  // A new edge of s's piece from `from` at parameter t, alone at both nodes, with s's labels
  // and parent (and the parent-closed mark); it becomes s's current edge. Not yet in the edge
  // array.
  SegmentEdge* Start(SweepSegment* s, const WKSPoint& from, double t);
  // The same from the node.
  SegmentEdge* StartAtNode(SweepSegment* s, double t) { return Start(s, m_node, t); }
  // The same from the piece's own start at 0.
  SegmentEdge* StartAtPieceStart(SweepSegment* s);
  // The edge's to end at the node with parameter t, made final. An end made final before that
  // meets another node throws.
  void Close(SegmentEdge* e, double t);
  // The edge of s's piece made already across parameter t, where the node comes late: s's
  // current edge closed beyond the node (its end was met first), or an edge before the current
  // one, where nodes further along the piece came first (the queue takes nodes less than the
  // tolerance apart in x by y, against the order along a steep falling piece). Null when t lies
  // on the open current edge or there is none. Throws when the edges of the piece before its
  // current one cannot be followed back.
  SegmentEdge* Across(SweepSegment* s, double t) const;
  // The edge of r's piece just before r, found in the ring at r's from node. Throws when there
  // is none.
  SegmentEdge* Before(SegmentEdge* r) const;
  // R, an edge of s's piece across the node (Across), is cut there. The part before is a new
  // edge from R's from end at R's from parameter (taking R's place in the ring at that node),
  // closed at the node with t; R goes on from the node with t. s's current edge stays. Answers
  // the new edge, not yet in the edge array.
  SegmentEdge* Cut(SweepSegment* s, SegmentEdge* r, double t);
  // The first edge of s's piece (followed back from its current one, as Before does), when the
  // piece starts within the tolerance of the node: its from end moves onto the node at 0. s's
  // current edge stays. Throws when there is none or its from end meets another node.
  SegmentEdge* SnapFirstEdge(SweepSegment* s);
  // An edge that exists already starts at the node: its from point becomes the node's. Throws
  // when its from end meets another node.
  void SnapFrom(SegmentEdge* e);

  // Where the parent's whole segment closes on itself (a full circle), the edge is marked so.
  static void MarkParentClosed(SegmentEdge* e);

  // One edge end at the node.
  struct End {
    SegmentEdge* edge;
    bool atFrom;
  };
  // `next` directly clockwise of `previous`: previous's CW link at its end and next's CCW link
  // at its end name each other. Linking each end to the next and the last to the first makes
  // the ring; a ring of one names itself, a ring of two names the other both ways.
  static void Link(const End& previous, const End& next) noexcept {
    previous.edge->LinkEdgeCW(previous.atFrom, next.edge);
    next.edge->LinkEdgeCCW(next.atFrom, previous.edge);
  }
  static void LinkRing(const End* ends, size_t count) noexcept {
    for (size_t i = 0; i < count; ++i) Link(ends[i], ends[(i + 1) % count]);
  }

  [[noreturn]] void Fail() const;

 private:
  SegmentGraph& m_graph;
  WKSPoint m_node;
};

}  // namespace KOVA
