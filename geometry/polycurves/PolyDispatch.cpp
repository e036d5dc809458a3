// The polycurve's set operations and distance: the polycurve is the first operand of the pair
// table's row, reached through the thread's geometry environment.
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

namespace {

// The faces of the thread's environment, or null (no class table) for a pending answer.
ThreadGlobals* Faces() {
  ThreadGlobals* g = GetGlobals();
  // The environment has to be ensured before its pointers are used. A false answer becomes null,
  // so the methods below test one pointer and then dereference the faces unchecked.
  return g_EnsureEnvironment(g) ? g : nullptr;
}

}  // namespace

// The cast settles which interface pointer of this object is passed on. The operand and result
// pointers are forwarded unchecked.
HRESULT PolyBase::Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) {
  ThreadGlobals* g = Faces();
  if (!g) return PendingAnswer(this, IID_ITopologicalOperator);
  return g->environmentSetOperations->Intersect(static_cast<IGeometry5*>(this), other, dimension, result);
}

HRESULT PolyBase::Union(IGeometry* other, IGeometry** result) {
  ThreadGlobals* g = Faces();
  if (!g) return PendingAnswer(this, IID_ITopologicalOperator);
  return g->environmentSetOperations->Union(static_cast<IGeometry5*>(this), other, result);
}

// There is no result parameter: this geometry goes in as the first argument, and the enumeration
// is forwarded without being walked here.
HRESULT PolyBase::ConstructUnion(IEnumGeometry* geometries) {
  ThreadGlobals* g = Faces();
  if (!g) return PendingAnswer(this, IID_ITopologicalOperator);
  return g->environmentSetOperations->ConstructUnion(static_cast<IGeometry5*>(this), geometries);
}

// Operand order matters here: A minus B is not B minus A, so this geometry must stay first.
HRESULT PolyBase::Difference(IGeometry* other, IGeometry** result) {
  ThreadGlobals* g = Faces();
  if (!g) return PendingAnswer(this, IID_ITopologicalOperator);
  return g->environmentSetOperations->Difference(static_cast<IGeometry5*>(this), other, result);
}

HRESULT PolyBase::SymmetricDifference(IGeometry* other, IGeometry** result) {
  ThreadGlobals* g = Faces();
  if (!g) return PendingAnswer(this, IID_ITopologicalOperator);
  return g->environmentSetOperations->SymmetricDifference(static_cast<IGeometry5*>(this), other, result);
}

HRESULT PolyBase::ReturnDistance(IGeometry* other, double* distance) {
  ThreadGlobals* g = Faces();
  // On this path distance is left unwritten, so callers must test the HRESULT before reading it.
  if (!g) return PendingAnswer(this, IID_IProximityOperator);
  return g->environmentDistances->ReturnDistance(static_cast<IGeometry5*>(this), other, distance);
}

// This bypasses Faces(): the 3D roads come through a ComPtr that releases them on return.
HRESULT PolyBase::ReturnDistance3D(IGeometry* other, double* distance) {
  ComPtr<IKOVAPairRoads3D> roads;
  // A failure code from the lookup is dropped in favour of PendingAnswer's.
  if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(this, IID_IProximityOperator3D);
  return roads->ReturnDistance3D(static_cast<IGeometry5*>(this), other, distance);
}

}  // namespace KOVA
