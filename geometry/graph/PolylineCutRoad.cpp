// The polyline cut and touch cut.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/graph/GraphRoads.h"

namespace KOVA {

HRESULT g_RoadCutPolyline(UnknownErrorBase& self, IPolyline*, IPolycurve*, bool, IGeometry**, IGeometry**) {
  return PendingAnswer(&self, IID_ITopologicalOperator);
}

}  // namespace KOVA
