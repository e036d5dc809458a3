// Merged intersection nodes and the radial sort of their edge ends: not built yet.
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"

namespace KOVA {

ComplexIntersectionEvent::ComplexIntersectionEvent(const SimpleIntersectionEvent&) {
  throw SegmentGraphError("not yet implemented");
}

bool ComplexIntersectionEvent::Merge(const WKSPoint&, SweepSegment*, SweepSegment*, double, double, bool) {
  throw SegmentGraphError("not yet implemented");
}

void ComplexIntersectionEvent::SortRadial(SegmentGraph&, std::vector<RadialSortElement>&) {
  throw SegmentGraphError("not yet implemented");
}

}  // namespace KOVA
