// The polygon's clipping family: every form runs through QueryClippedDenseEx.
#include "geometry/polycurves/Polygon.h"

namespace KOVA {

// The window's rings need the edit representation: the clip answers what its opening settles
// (a window that holds or misses the polygon, or a bad window).
HRESULT Polygon::QueryClippedDenseEx(IEnvelope* clipper, double, short, IGeometry* result, short) {
  return QueryClippedAnswered(clipper, result);
}

HRESULT Polygon::Clip(IEnvelope* clipper) {
  Invalidate();
  return QueryClippedDenseEx(clipper, 0.0, 0, static_cast<IGeometry5*>(this), 0);
}

HRESULT Polygon::QueryClipped(IEnvelope* clipper, IGeometry* result) {
  return QueryClippedDenseEx(clipper, 0.0, 0, result, 0);
}

HRESULT Polygon::QueryClippedDense(IEnvelope* clipper, double densifyDistance, IGeometry* result) {
  return QueryClippedDenseEx(clipper, densifyDistance, 0, result, 0);
}

HRESULT Polygon::ClipDense(IEnvelope* clipper, double densifyDistance) {
  return QueryClippedDenseEx(clipper, densifyDistance, 0, static_cast<IGeometry5*>(this), 0);
}

// Not offered by polygons.
HRESULT Polygon::ClipEx(IEnvelope*, short) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IPolygon); }

}  // namespace KOVA
