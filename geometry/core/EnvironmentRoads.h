// The pair table and its dispatchers lie above the core and the polycurves: the geometries reach
// them through the faces of the thread's geometry environment, made by class identifier on the
// thread's first pairwise call and kept, uncounted, in the thread's record. A dispatch is then a
// read of the record and a virtual call, the geometry being the first operand.
#pragma once

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PairRoads3D.h"
#include "vexa/clsid.h"
#include "vexa/environment.h"

namespace KOVA {

// Makes the thread's environment when the record names none; false when it cannot be made (a
// layer's unit test has no class table), and the caller answers as pending.
inline bool g_EnsureEnvironment(ThreadGlobals* g) {
  if (g->environmentRelations) return true;
  if (g->shuttingDown) return false;
  // The singleton factory keeps the new instance, which enters itself in the record.
  ComPtr<IUnknown> made;
  if (FAILED(made.CreateInstance(CLSID_GeometryEnvironment))) return false;
  return g->environmentRelations != nullptr;
}

// IRelationalOperator of a geometry class T (an IGeometry5 object): the relations the pair
// table answers go through it; Equals stays the class's, Relation is pending.
template <class T>
class RelationalOperatorByTable : public RelationalOperatorPending<T> {
 public:
  HRESULT Touches(IGeometry* other, VARIANT_BOOL* r) override {
    return Through([&](IRelationalOperatorImpl* f) { return f->Touches(Self(), other, r); });
  }
  HRESULT Contains(IGeometry* other, VARIANT_BOOL* r) override {
    return Through([&](IRelationalOperatorImpl* f) { return f->Contains(Self(), other, r); });
  }
  HRESULT Within(IGeometry* other, VARIANT_BOOL* r) override {
    return Through([&](IRelationalOperatorImpl* f) { return f->Within(Self(), other, r); });
  }
  HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* r) override {
    return Through([&](IRelationalOperatorImpl* f) { return f->Disjoint(Self(), other, r); });
  }
  HRESULT Crosses(IGeometry* other, VARIANT_BOOL* r) override {
    return Through([&](IRelationalOperatorImpl* f) { return f->Crosses(Self(), other, r); });
  }
  HRESULT Overlaps(IGeometry* other, VARIANT_BOOL* r) override {
    return Through([&](IRelationalOperatorImpl* f) { return f->Overlaps(Self(), other, r); });
  }

 private:
  IGeometry* Self() { return static_cast<IGeometry5*>(static_cast<T*>(this)); }
  template <class Call>
  HRESULT Through(Call&& call) {
    ThreadGlobals* g = GetGlobals();
    return g_EnsureEnvironment(g) ? call(g->environmentRelations)
                                  : PendingAnswer(static_cast<T*>(this), IID_IRelationalOperator);
  }
};

// IProximityOperator of T: the distance through the pair table; the nearest points stay the
// class's (or pending).
template <class T>
class ProximityOperatorByTable : public ProximityOperatorPending<T> {
 public:
  HRESULT ReturnDistance(IGeometry* other, double* distance) override {
    ThreadGlobals* g = GetGlobals();
    if (!g_EnsureEnvironment(g)) return PendingAnswer(static_cast<T*>(this), IID_IProximityOperator);
    return g->environmentDistances->ReturnDistance(static_cast<IGeometry5*>(static_cast<T*>(this)), other, distance);
  }
};

// The environment's face for pairs in space; a failure (no class table) means a pending answer.
inline HRESULT g_PairRoads3D(ComPtr<IKOVAPairRoads3D>& roads) {
  return roads.CreateInstance(CLSID_GeometryEnvironment);
}

// IRelationalOperator3D of T: disjointness in space through the pair table.
template <class T>
class RelationalOperator3DByTable : public IRelationalOperator3D {
 public:
  HRESULT Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) override {
    ComPtr<IKOVAPairRoads3D> roads;
    if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(static_cast<T*>(this), IID_IRelationalOperator3D);
    return roads->Disjoint3D(static_cast<IGeometry5*>(static_cast<T*>(this)), other, disjoint);
  }
};

// IProximityOperator3D of T: the distance in space through the pair table (a geometry that is
// not Z aware refused first with ZChecked); the nearest points stay the class's (or pending).
template <class T, Pending3D kind = Pending3D::Plain>
class ProximityOperator3DByTable : public ProximityOperator3DPending<T, kind> {
 public:
  HRESULT ReturnDistance3D(IGeometry* other, double* distance) override {
    T* self = static_cast<T*>(this);
    if constexpr (kind == Pending3D::ZChecked)
      if (!(self->Awareness() & kovaAttrZ)) return self->Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
    ComPtr<IKOVAPairRoads3D> roads;
    if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(self, IID_IProximityOperator3D);
    return roads->ReturnDistance3D(static_cast<IGeometry5*>(self), other, distance);
  }
};

// ITopologicalOperator (or a later version, through its pending family Base) of T: the set
// operations of two geometries through the pair table; the rest stays the class's (or pending).
template <class T, class Base = TopologicalOperatorPending<T>>
class TopologicalOperatorByTable : public Base {
 public:
  HRESULT Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) override {
    return Through([&](ITopologicalOperatorImpl3* f) { return f->Intersect(Self(), other, dimension, result); });
  }
  HRESULT Union(IGeometry* other, IGeometry** result) override {
    return Through([&](ITopologicalOperatorImpl3* f) { return f->Union(Self(), other, result); });
  }
  HRESULT Difference(IGeometry* other, IGeometry** result) override {
    return Through([&](ITopologicalOperatorImpl3* f) { return f->Difference(Self(), other, result); });
  }
  HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) override {
    return Through([&](ITopologicalOperatorImpl3* f) { return f->SymmetricDifference(Self(), other, result); });
  }

 private:
  IGeometry* Self() { return static_cast<IGeometry5*>(static_cast<T*>(this)); }
  template <class Call>
  HRESULT Through(Call&& call) {
    ThreadGlobals* g = GetGlobals();
    return g_EnsureEnvironment(g) ? call(g->environmentSetOperations)
                                  : PendingAnswer(static_cast<T*>(this), IID_ITopologicalOperator);
  }
};

}  // namespace KOVA
