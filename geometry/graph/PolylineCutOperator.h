// The polyline cut: the polyline loaded as input 0 split by the polyline loaded as input 1 (the
// cutter) into the pieces that lie left of the cutter's direction of travel and those that lie
// right of it. A touch cut also splits where the cutter only touches the polyline.
//
// Values inside: the chains of the polyline are walked on the graph's edges and each piece is
// emitted whole into the output of its side; the caller turns the two outputs into polylines.
#pragma once

#include <cstdint>

#include "geometry/graph/GraphOperator.h"
#include "geometry/graph/GraphOutput.h"

namespace KOVA {

class PolylineCutOperator : public GraphOperator {
 public:
  // Which side a piece lies on.
  enum Side : int { c_NoSide = 0, c_Left = 1, c_Right = 2 };

  // Prepares the graph: stretches where the polyline runs along the cutter count as polyline,
  // split segments are joined again, and every chain runs from the start of its part.
  explicit PolylineCutOperator(SegmentGraph& graph);

  // Appends the pieces of the polyline to the two outputs, each piece between two cut nodes
  // whole to the side the cutter puts it on; the piece after the last cut node goes opposite
  // the one before it. A piece whose side contradicts the alternation goes where the cutter
  // says, and the alternation goes on from it. When the cutter cuts anything, a part it never
  // reaches goes left; when it cuts nothing, both outputs stay empty. Answers whether the
  // cutter cut. Failures throw (SegmentGraphError, std::bad_alloc).
  bool Extract(bool touchCut, GraphOutput& left, GraphOutput& right);

  // The side of the piece that ends at the edge's far node in walking direction (forward: its
  // to node), or c_NoSide when the cutter does not cut there.
  int FindOrientationByCutter(bool touchCut, const SegmentEdge* edge, bool forward) const;
  int FindOrientationAtToByCutter(bool touchCut, const SegmentEdge* edge) const {
    return AtNode(touchCut, edge, false);
  }
  int FindOrientationAtFromByCutter(bool touchCut, const SegmentEdge* edge) const {
    return AtNode(touchCut, edge, true);
  }

 private:
  int AtNode(bool touchCut, const SegmentEdge* edge, bool atFrom) const;
};

}  // namespace KOVA
