// Geodesic densification of the edit representation.
#include "geometry/polycurves/EditPolyBase.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT EditPolyBase::GeodesicDensify(double) { return PendingAnswer(this, IID_IPolycurve4); }

}  // namespace KOVA
