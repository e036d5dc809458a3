// The polygon cut: an open cutter through the cut operator, a closed one through the set
// operator.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/graph/GraphRoads.h"

namespace KOVA {

HRESULT g_RoadCutPolygon(UnknownErrorBase& self, IPolygon*, IPolycurve*, IGeometry**, IGeometry**) {
  return PendingAnswer(&self, IID_ITopologicalOperator);
}

}  // namespace KOVA
