// The polyline's clipping family, through QueryClippedDenseEx, and its boundary.
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

// The window's pieces need the edit representation: the clip answers what its opening
// settles (a window that holds or misses the polyline, or a bad window).
HRESULT Polyline::QueryClippedDenseEx(IEnvelope* clipper, double, short, IGeometry* result, short) {
  return QueryClippedAnswered(clipper, result);
}

HRESULT Polyline::Clip(IEnvelope* clipper) {
  Invalidate();
  return QueryClippedDenseEx(clipper, 0.0, 0, static_cast<IGeometry5*>(this), 0);
}

HRESULT Polyline::QueryClipped(IEnvelope* clipper, IGeometry* result) {
  return QueryClippedDenseEx(clipper, 0.0, 0, result, 0);
}

HRESULT Polyline::QueryClippedDense(IEnvelope* clipper, double densifyDistance, IGeometry* result) {
  return QueryClippedDenseEx(clipper, densifyDistance, 0, result, 0);
}

HRESULT Polyline::ClipDense(IEnvelope* clipper, double densifyDistance) {
  return QueryClippedDenseEx(clipper, densifyDistance, 0, static_cast<IGeometry5*>(this), 0);
}

// The part ends come from the edit representation's parts.
HRESULT Polyline::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  return PendingAnswer(this, IID_ITopologicalOperator);
}

}  // namespace KOVA
