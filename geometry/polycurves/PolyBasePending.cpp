// What the polycurve facade does not do yet: buffers and the pairwise operations wait for their
// collaborators (the topology-engine bridge, the geometry environment's dispatchers).
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

// Buffers.

HRESULT PolyBase::Buffer(double, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::ConstructBuffers(LONG, double*, IEnumGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator2); }

// The operations and distances between two geometries.

HRESULT PolyBase::Intersect(IGeometry*, kovaGeometryDimension, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Union(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::ConstructUnion(IEnumGeometry*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Difference(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::SymmetricDifference(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::IntersectMultidimension(IGeometry*, IGeometryBag**) { return PendingAnswer(this, IID_ITopologicalOperator2); }
HRESULT PolyBase::ReturnDistance(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator); }
HRESULT PolyBase::ReturnDistance3D(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator3D); }

}  // namespace KOVA
