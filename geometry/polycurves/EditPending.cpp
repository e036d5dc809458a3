// What the edit representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/MIndexMgr.h"

namespace KOVA {

// ==== EditPending.cpp ====

HRESULT EditPolyBase::InterpolateFromSurface(IFunctionalSurface*) { return PendingAnswer(this, IID_IZ); }
HRESULT EditPolyBase::get_IsSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Simplify() { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Cut(IPolycurve*, IGeometry**, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_Boundary(IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_IsSimpleEx(kovaNonSimpleReasonEnum*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator3); }

// ==== end EditPending.cpp ====


}  // namespace KOVA
