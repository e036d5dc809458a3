// The Bezier curve in another spatial reference, and across the edge of a geographic one: both
// act on the four control points.
#include "geometry/segments/BezierCurve.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT BezierCurve::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT BezierCurve::GeographicShift(double) { return PendingAnswer(this, IID_IGeometry); }

}  // namespace KOVA
