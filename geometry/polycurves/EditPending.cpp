// What the edit representation does not do yet: each operation answers E_NOTIMPL with an
// error record until the topology engine and the surfaces serve it.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/MIndexMgr.h"

namespace KOVA {

HRESULT EditPolyBase::get_IsSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Simplify() { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Cut(IPolycurve*, IGeometry**, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_Boundary(IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_IsSimpleEx(kovaNonSimpleReasonEnum*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator3); }

}  // namespace KOVA
