// Reshaping polylines and rings along a path, and dividing a ring by one.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/graph/GraphRoads.h"

namespace KOVA {

HRESULT g_RoadReshapePolyline(UnknownErrorBase& self, IPolyline*, IPath*, bool, VARIANT_BOOL*) {
  return PendingAnswer(&self, IID_IPolyline4);
}

HRESULT g_RoadReshapeRing(UnknownErrorBase& self, IRing*, IPath*, VARIANT_BOOL*) {
  return PendingAnswer(&self, IID_IRing);
}

HRESULT g_RoadDivideRing(UnknownErrorBase& self, IRing*, IPath*, IGeometry**, IGeometry**) {
  return PendingAnswer(&self, IID_IRing2);
}

}  // namespace KOVA
