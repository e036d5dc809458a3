// The edges that meet at a node of the sweep: not built yet.
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"

namespace KOVA {

void SegmentGraph::EmitIncidentEdges(SimpleIntersectionEvent*) { throw SegmentGraphError("not yet implemented"); }

void SegmentGraph::EmitIncidentEdges(ComplexIntersectionEvent*) { throw SegmentGraphError("not yet implemented"); }

}  // namespace KOVA
