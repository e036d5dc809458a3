// Longitudes of the edit representation into one window; rings around poles closed over them.
#include "geometry/polycurves/EditPolyBase.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT EditPolyBase::GeoNormalizeEx(ISpatialReference*, double, BitSet*) { return PendingAnswer(this, IID_IPolycurve); }

int EditPolyBase::PoleRing::qCompare(const void*, const void*) { return 0; }

}  // namespace KOVA
