// The polygon cut by an open cutter: the polygon loaded as input 0 (an area) split by the
// polyline loaded as input 1 into the rings left of the cutter's direction of travel and the
// rings right of it. A part of the polygon the cutter never reaches goes left.
//
// Values inside: the cutter's stretches inside the polygon are found on the graph's edges, the
// faces rebuilt along them, and each face's rings emitted into the output of its side; the
// caller turns the two outputs into polygons.
#pragma once

#include "geometry/graph/GraphOperator.h"
#include "geometry/graph/GraphOutput.h"

namespace KOVA {

class PolygonCutOperator : public GraphOperator {
 public:
  // Reads the labels and the attribute flag; the graph is not touched.
  explicit PolygonCutOperator(SegmentGraph& graph) : GraphOperator(graph, 1, 0) {}

  // True when the cutter divides the polygon: the rings are appended to the two outputs (each
  // face's with its holes; with the attribute flag, the segments carry their own records' Z, M
  // and ID). False, the outputs untouched, when no stretch of the cutter lies inside the
  // polygon (one along its boundary is not inside), when one inside has the same face on both
  // sides, or when some face would go to both sides; the graph is then only fit to be emptied.
  // Failures throw (SegmentGraphError, std::bad_alloc).
  bool Extract(GraphOutput& left, GraphOutput& right);

 private:
  // Marks the ends of the edges other than the cutter's around both nodes of a crossing edge.
  void MarkEndsOnCutter(SegmentEdge* crossing);
};

}  // namespace KOVA
