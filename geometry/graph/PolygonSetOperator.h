// The intersection and the difference of two polygons loaded into one planarized graph, input 0
// first and input 1 second, read from the labels of its faces: the intersection as rings (and,
// when asked, the boundary both inputs share as a polyline and the points where their boundaries
// only meet as a multipoint), the difference as input 0 minus input 1.
//
// Order on one graph: ExtractIntersection, then SegmentGraph::ClearAllVisitedFlags (the
// intersection leaves the visited mark on every face outside it, and the difference passes over
// visited faces), then ExtractDifference. The difference relabels faces, unlinks edges and builds
// the faces again, so it is always the last extraction made on a graph; after it only emptying
// or destruction follows.
//
// Rings come out as the faces lie: an outer ring clockwise, a hole counter-clockwise, arcs and
// other curves as curves. With the interpolate flag (set when input 0 was loaded aware of Z, M or
// IDs) each emitted segment takes its input segment's attributes interpolated at its ends.
//
// Values inside: the rings are emitted into a GraphOutput; only the forms taking COM outputs
// touch COM, each writing its output once. Failures throw (SegmentGraphError, GraphResultError,
// std::bad_alloc); a COM output is written only when its values are complete, so a throw leaves
// it as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/graph/GraphOperator.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/PolylineSetOperator.h"

struct IPolygon;
struct IPolyline;
struct IMultipoint;

namespace KOVA {

struct SegmentFace;

class PolygonSetOperator : public GraphOperator {
 public:
  // Input 0's label first, input 1's second (a graph of fewer inputs throws SegmentGraphError
  // "no such input"); interpolate when input 0 was loaded aware of any attribute.
  explicit PolygonSetOperator(SegmentGraph& graph) : GraphOperator(graph, 0, 1) {}

  void SetInterpolate(bool on) noexcept { m_attributeFlag = on; }
  bool Interpolate() const noexcept { return m_attributeFlag; }

  // Each output may be null. The polygon takes the faces covered by exactly both inputs (a face
  // also covered by a third input is not part of it) and is marked known simple; the polyline
  // the edges lying on both inputs, the multipoint the nodes where the boundaries of different
  // inputs cross or touch without sharing an edge (PolylineSetOperator::ExtractIntersection,
  // with input 0's attributes when interpolating). Asking for a polyline removes every edge not
  // shared by both inputs.
  void ExtractIntersection(IPolygon* polygon, IPolyline* polyline, IMultipoint* points);
  // The same into values; `rings` takes one ring part per ring, each component's outer ring
  // before its holes.
  void ExtractIntersection(GraphOutput* rings, GraphOutput* lines, std::vector<GraphPoint>* points);

  // Input 0 minus input 1, marked known simple.
  void ExtractDifference(IPolygon* polygon);
  void ExtractDifference(GraphOutput& rings);
  // Relabels, prunes, rebuilds and emits. exactKeep: every face whose label is not exactly
  // `keep` gets label 0; otherwise every face whose label is exactly `clear` does. Edges with
  // label 0 (or no face) on both sides are unlinked; when any was, the faces are built again.
  // Then each face sharing a bit with `keep` that is not visited is emitted as the intersection
  // emits its faces (EmitIntersectionComponent): its ring clockwise, then the outline of each of
  // its holes counter-clockwise, once however many faces lie along it.
  void BasicExtractDifference(bool exactKeep, uint8_t clear, uint8_t keep, GraphOutput& rings);

  // The face's outer ring, then the hole rings of its children whose coloured-right mark is not
  // set, each a new ring part.
  void EmitIntersectionComponent(SegmentFace* face, GraphOutput& rings);
  // The face's boundary as a new ring part: an outer ring walked with the face on its right
  // (clockwise), a hole ring the other way from the face's start edge, which traces the
  // boundary of the face across (the parent's hole around the face) counter-clockwise; a face
  // that does not touch its parent gives none. Every face on the left of the walk gets its
  // coloured-right mark.
  void EmitIntersectionRing(SegmentFace* face, GraphOutput& rings, bool outer);

 private:
  // Sets up the polyline set operator for the intersection's lower-dimension parts, the edges'
  // visited marks cleared.
  void PrepareSharedParts(PolylineSetOperator& shared);
};

}  // namespace KOVA
