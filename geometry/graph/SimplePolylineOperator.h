// The edges of a planarized graph as a polyline of simple chains: every path runs between two
// branch nodes (a free end, or a node of three or more edges), so no path crosses or branches
// inside itself; a ring of edges without any branch node is one path. With an attribute mask the
// emitted segments carry Z, M and ID, and chains also break at nodes where the attributes of the
// two edges meeting there differ.
//
// Values inside: the chains are walked on the edges and emitted into a GraphOutput; only Extract
// of a polyline touches COM, reading the polyline once and writing its new content once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/graph/GraphOperator.h"
#include "geometry/graph/GraphOutput.h"

struct IPolyline;

namespace KOVA {

class SimplePolylineOperator : public GraphOperator {
 public:
  // Force cloning off, building by roots on, the mask input 0 answered when it was loaded.
  explicit SimplePolylineOperator(SegmentGraph& graph) : GraphOperator(graph, c_NoLabel, c_NoLabel) {}

  // Emission always makes new values (the graph never hands out or moves an input's segment),
  // so forced cloning changes nothing in what comes out; the option is kept for its callers.
  void SetForceCloning(bool on) noexcept { m_forceCloning = on; }
  bool ForceCloning() const noexcept { return m_forceCloning; }
  // Paths start at the loaded parts' own starts first.
  void SetBuildRoots(bool on) noexcept { m_buildRoots = on; }
  // Non-zero: emission carries attributes, and chains break where they jump. The caller may
  // give its own mask in place of input 0's.
  void SetAttributeMask(int32_t mask) noexcept { m_attributeMask = mask; }

  // Replaces the polyline's content by the graph's simple chains, in its spatial reference and
  // awareness, in one step; the pending reorientation markers of the polyline as an input are
  // dropped (its content is replaced). Failures throw (SegmentGraphError, GraphResultError with
  // the polyline's result code, std::bad_alloc) and leave the polyline as it was.
  void Extract(IPolyline* polyline);
  // The same into values: the y-monotone pieces rejoined, the attribute breaks made (with a
  // mask), the chains from the roots' free ends first (when building by roots), then those
  // from branch ends, then the rings that have none, one path each.
  void Extract(GraphOutput& out);

  // One path for each root, in root order, whose edge is not visited and is alone at the
  // root's own end: the chain walked from there. Answers the number of edges emitted.
  size_t ExtractChainsByRoots(GraphOutput& out);
  // One path for each edge, in edge-array order, that is not visited yet: with
  // onlyFromBranchEnds only from an edge with a branch node at its from end (walked forward) or
  // else at its to end (walked backward); without, from any (forward), which finds the rings
  // without a branch node. Answers the number of edges emitted.
  size_t ExtractUnclaimedChains(GraphOutput& out, bool onlyFromBranchEnds);
  // Detaches each edge end at a node of exactly two edges where the two edges' attributes there
  // differ (PointAttributes::IsEqual over the mask, under the thread's Z and M tolerances), so
  // that the node ends both chains.
  void IntroduceAttributeBreaks();

 private:
  // The chain from start in the direction given, each edge marked visited and emitted into a
  // new path; answers the number of edges.
  size_t EmitChain(SegmentEdge* start, bool forward, GraphOutput& out);

  bool m_forceCloning = false;
  bool m_buildRoots = true;
};

}  // namespace KOVA
