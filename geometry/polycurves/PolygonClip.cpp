// The polygon's clipping family: every form runs through QueryClippedDenseEx.
#include "geometry/polycurves/Polygon.h"

namespace KOVA {

// The window's rings need the edit representation: the clip answers what its opening settles
// (a window that holds or misses the polygon, or a bad window).
HRESULT Polygon::QueryClippedDenseEx(IEnvelope* clipper, double, short, IGeometry* result, short) {
  return QueryClippedAnswered(clipper, result);
}

// Not offered by polygons.
HRESULT Polygon::ClipEx(IEnvelope*, short) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IPolygon); }

}  // namespace KOVA
