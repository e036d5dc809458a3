// What the edit representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/MIndexMgr.h"

namespace KOVA {

// ==== EditPending.cpp ====

HRESULT EditPolyBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeoNormalize() { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeoNormalizeFromLongitude(double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeodesicDensify(double) { return PendingAnswer(this, IID_IPolycurve4); }
HRESULT EditPolyBase::InterpolateFromSurface(IFunctionalSurface*) { return PendingAnswer(this, IID_IZ); }
HRESULT EditPolyBase::get_IsSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Simplify() { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Cut(IPolycurve*, IGeometry**, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_Boundary(IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_IsSimpleEx(kovaNonSimpleReasonEnum*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator3); }
HRESULT EditPolyBase::ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IGeometry2); }
HRESULT EditPolyBase::GeoNormalizeEx(ISpatialReference*, double, BitSet*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::BasicProject(kovaTransformDirection, ISpatialReference*, double) { return PendingAnswer(this, IID_IPolycurve); }

// ==== end EditPending.cpp ====


}  // namespace KOVA
