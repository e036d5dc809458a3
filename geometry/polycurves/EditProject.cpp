// The edit representation's projection entry points and its shift at a longitude.
#include "geometry/polycurves/EditPolyBase.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT EditPolyBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeoNormalize() { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeoNormalizeFromLongitude(double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IGeometry2); }
HRESULT EditPolyBase::BasicProject(kovaTransformDirection, ISpatialReference*, double) { return PendingAnswer(this, IID_IPolycurve); }

}  // namespace KOVA
