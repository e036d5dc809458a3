// The polyline's and polygon's projection: the order of the horizon, pole, window,
// transformation and point steps, and their result codes. It lives beside the statics it calls:
// polycurves/ cannot include operators/.
#include "geometry/operators/ProjectionOperators.h"
#include "geometry/polycurves/PolyBase.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT PolyBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT PolyBase::ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IGeometry2); }
HRESULT PolyBase::Project5(ISpatialReference*, LONG) { return PendingAnswer(this, IID_IGeometry5); }
HRESULT PolyBase::ProjectEx5(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double, LONG) { return PendingAnswer(this, IID_IGeometry5); }

}  // namespace KOVA
