// What the polycurve facade does not do yet. Each block goes to the source file it is named
// for; projection, buffers and the pairwise operations wait for their collaborators (the
// coordinate systems, the topology-engine bridge, the geometry environment's dispatchers).
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

// ==== PolyBuffer.cpp ====

HRESULT PolyBase::Buffer(double, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::ConstructBuffers(LONG, double*, IEnumGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator2); }

// ==== end PolyBuffer.cpp ====

// ==== PolyDispatch.cpp ====

HRESULT PolyBase::Intersect(IGeometry*, kovaGeometryDimension, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Union(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::ConstructUnion(IEnumGeometry*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Difference(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::SymmetricDifference(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::IntersectMultidimension(IGeometry*, IGeometryBag**) { return PendingAnswer(this, IID_ITopologicalOperator2); }
HRESULT PolyBase::ReturnDistance(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator); }
HRESULT PolyBase::ReturnDistance3D(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator3D); }

// ==== end PolyDispatch.cpp ====

}  // namespace KOVA
