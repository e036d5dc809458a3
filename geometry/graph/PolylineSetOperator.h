// A planarized graph read along its edges rather than its faces: what input 0 and input 1 share
// (the edges lying on both, as a polyline, and the nodes where they cross or touch without
// sharing an edge, as points), and the clean walk through a planarized raw offset curve that
// steps around the loops the offset forms.
//
// Values inside: results go into a GraphOutput or a vector of points; only the forms taking COM
// outputs touch COM, each writing its output once, when its values are complete. Failures
// throw (SegmentGraphError, GraphResultError, std::bad_alloc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/graph/GraphOperator.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/polycurves/core/CoreTypes.h"
#include "obcore/wks.h"

struct IPolyline;
struct IMultipoint;
struct IPath;

namespace KOVA {

// A point the operators emit at a node, with its Z, M and ID (empty: NaN, NaN, 0).
struct GraphPoint {
  WKSPoint point;
  PolyCore::EndAttributes attributes;
};

class PolylineSetOperator : public GraphOperator {
 public:
  // The interpolation label matches no input (255) and the mask is input 0's, until one of the
  // SetInterpolate forms says otherwise.
  explicit PolylineSetOperator(SegmentGraph& graph) : GraphOperator(graph, c_NoLabel, c_NoLabel) {}

  // Points take their attributes from the edges of input 0 (input0) or input 1, and every
  // emission carries the attributes of `mask` (0: none).
  void SetInterpolate(bool input0, int32_t mask);
  // Points take no edge's attributes; emission carries those of `mask`.
  void SetInterpolate(int32_t mask) noexcept;
  uint8_t InterpolationLabel() const noexcept { return m_interpolationLabel; }

  // Each output may be null. The points first: one at every node where edges of different
  // labels meet and none carries both inputs' labels, in the order the edge array discovers
  // the nodes; with a mask, a node with an edge of exactly the interpolation label takes that
  // edge's segment point and attributes there (the last such edge around the node), else the
  // node's coordinates alone. Then the polyline: every edge not lying on both inputs is removed
  // from the graph and the rest is extracted as simple chains (SimplePolylineOperator, not by
  // roots). Nothing but emptying should follow on the graph after a polyline was asked for.
  void ExtractIntersection(IPolyline* polyline, IMultipoint* points);
  void ExtractIntersection(GraphOutput* lines, std::vector<GraphPoint>* points);

  // The walk through a planarized raw offset of one part: from the first root's edge in the
  // root's direction, turning at every node to the next edge clockwise when `clockwise` (the
  // offset's side flag, its distance <= 0) or counter-clockwise, until it comes to a dead end
  // or back to its first edge; an edge met again is walked through but emitted once. The
  // segments are appended to the last part of `part` (a part begun when it has none). A graph
  // with no edge or no resolved root leaves it unchanged. More than ten times the edge count of steps
  // throws SegmentGraphError "inf loop".
  void ExtractOffsetPart(bool clockwise, GraphOutput& part);
  // The same appended to a path or ring in one step, in its awareness.
  void ExtractOffsetPart(bool clockwise, IPath* part);

 private:
  // Walks the node at e's end (atFrom or the to end) once, marking every end there visited;
  // appends the node's point when edges of different labels meet and none carries `both`.
  void VisitNode(SegmentEdge* e, bool atFrom, uint8_t both, std::vector<GraphPoint>& points);

  // Unlinks every edge that does not lie on both inputs and drops it from the edge array.
  void KeepSharedEdges();

  uint8_t m_interpolationLabel = 255;
};

}  // namespace KOVA
