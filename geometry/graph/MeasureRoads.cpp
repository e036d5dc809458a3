// Ms of multi-part polycurves along shortest paths through their touching parts.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/graph/GraphRoads.h"

namespace KOVA {

HRESULT g_RoadUpdateMs(UnknownErrorBase& self, IPolycurve*, bool, LONG, LONG, LONG, LONG, double, double, LONG,
                       bool) {
  return PendingAnswer(&self, IID_IMSegmentation2);
}

HRESULT g_RoadSetMs(UnknownErrorBase& self, IPolycurve*, IPoint*, double, double, bool, bool) {
  return PendingAnswer(&self, IID_IMSegmentation2);
}

}  // namespace KOVA
