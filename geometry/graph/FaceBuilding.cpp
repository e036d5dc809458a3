// The faces of an area graph: not built yet.
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"

namespace KOVA {

void SegmentGraph::BuildFaces() { throw SegmentGraphError("not yet implemented"); }

}  // namespace KOVA
