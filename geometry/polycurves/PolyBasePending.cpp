// What the polycurve facade does not do yet: the intersection of every dimension and the 3D
// distance wait for their collaborators.
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

// The operations and distances between two geometries that the pair table does not serve yet.

HRESULT PolyBase::IntersectMultidimension(IGeometry*, IGeometryBag**) { return PendingAnswer(this, IID_ITopologicalOperator2); }
HRESULT PolyBase::ReturnDistance3D(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator3D); }

}  // namespace KOVA
