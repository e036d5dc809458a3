#include "geometry/operators/TopologicalDispatch.h"

#include <algorithm>
#include <vector>

#include "framework/Messages.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/PairTable.h"
#include "geometry/operators/PointSetOperations.h"
#include "geometry/operators/PolycurveSetOperations.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/iids.h"
#include "vexa/multipoint.h"

namespace KOVA {

namespace {

using namespace PairDispatch;

bool Pre81() { return GetGlobals()->pre81Compatibility != VARIANT_FALSE; }

bool IsBag(IGeometry* g) { return TypeOf(g) == kovaGeometryBag; }

LONG DimensionOf(IGeometry* g) {
  kovaGeometryDimension d = kovaGeometry0Dimension;
  g->get_Dimension(&d);
  return static_cast<LONG>(d);
}

HRESULT NotYet() { return s_Error(c_source, L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITopologicalOperator); }

// Both operands known simple: E_NOINTERFACE for one without the topological interface.
HRESULT TestKnownSimple(IGeometry* a, IGeometry* b) {
  for (IGeometry* g : {a, b}) {
    ComPtr<ITopologicalOperator> topo;
    if (FAILED(topo.QueryFrom(g))) return E_NOINTERFACE;
    VARIANT_BOOL simple = VARIANT_FALSE;
    if (topo->get_IsKnownSimple(&simple) != S_OK || !simple) return VX_E_NOT_KNOWN_SIMPLE;
  }
  return S_OK;
}

HRESULT CopyOf(IGeometry* g, IGeometry** result) {
  ComPtr<IClone> source, copy;
  HRESULT hr = source.QueryFrom(g);
  if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
  if (SUCCEEDED(hr)) hr = copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(result));
  return hr;
}

// The row's kernel, guarded; the result gets the common spatial reference. noRow answers a key
// the operation does not take.
HRESULT Run(PairOperation op, IGeometry* a, IGeometry* b, ISpatialReference* common, HRESULT noRow,
            IGeometry** result, kovaGeometryDimension dimension = kovaGeometryNoDimension) {
  const PairRow* row = g_FindPairRow(op, false, PairTableKey(TypeOf(a), TypeOf(b)));
  if (!row) return noRow == E_NOTIMPL ? NotYet() : noRow;
  if (!row->setKernel && !row->overlay) return NotYet();
  IGeometry* first = row->swapped ? b : a;
  IGeometry* second = row->swapped ? a : b;
  ComPtr<IGeometry> made;
  auto kernel = [&]() -> HRESULT {
    // The engine's cells take the caller's order.
    return row->overlay ? row->overlay(a, b, dimension, made.Address())
                        : row->setKernel(first, second, !row->swapped, made.Address());
  };
  HRESULT hr;
  if (op == PairOperation::SymmetricDifference) {
    // Any exception of the symmetric difference is the kernel's failure.
    try {
      hr = kernel();
    } catch (...) {
      return VX_E_KERNEL_FAILURE;
    }
  } else {
    hr = vxGuardStatic(c_source, IID_ITopologicalOperator, kernel);
  }
  if (FAILED(hr)) return hr;
  if (!made) return E_UNEXPECTED;
  made->putref_SpatialReference(common);
  *result = made.Detach();
  return S_OK;
}

// The start every two-operand operation shares: null pointers, the result cleared, bags.
bool Null(IGeometry* a, IGeometry* b, IGeometry** result) { return !a || !b || !result; }

}  // namespace

HRESULT TopologicalDispatch::s_Intersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension,
                                         IGeometry** result) {
  if (Null(a, b, result)) return E_POINTER;
  LONG d = static_cast<LONG>(dimension);
  if (d != -1 && d != 1 && d != 2 && d != 4) return E_INVALIDARG;
  *result = nullptr;
  if (IsBag(a) || IsBag(b)) return E_NOTIMPL;
  return vxGuardStatic(c_source, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<ISpatialReference> common;
    if (!g_SpatialReferencesAreEqual(a, b, common.Address(), false, false)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    const LONG da = DimensionOf(a), db = DimensionOf(b);
    if (d == -1)
      d = std::min(da, db);
    else if (d > da || d > db)
      return VX_E_BAD_VALUE;
    if (IsEmpty(a) || IsEmpty(b)) {
      // An empty geometry of the lower dimension's operand (b's on a tie).
      ComPtr<IGeometry> empty;
      HRESULT hr = CopyOf(da < db ? a : b, empty.Address());
      if (SUCCEEDED(hr)) hr = empty->SetEmpty();
      if (FAILED(hr)) return hr;
      empty->putref_SpatialReference(common.Get());
      *result = empty.Detach();
      return S_OK;
    }
    if (!Pre81()) {
      HRESULT hr = TestKnownSimple(a, b);
      if (FAILED(hr)) return hr;
    }
    if (da > 1 && db > 1) {
      // The overlays of polycurves, envelopes and segments are the topology engine's.
      const PairRow* row = g_FindPairRow(PairOperation::Intersect, false, PairTableKey(TypeOf(a), TypeOf(b)));
      return row && row->overlay ? Run(PairOperation::Intersect, a, b, common.Get(), E_NOTIMPL, result,
                                       static_cast<kovaGeometryDimension>(d))
                                 : NotYet();
    }
    ToleranceScope scope(a, b, false, 0, true);
    return Run(PairOperation::Intersect, a, b, common.Get(), E_NOTIMPL, result);
  });
}

HRESULT TopologicalDispatch::s_Union(IGeometry* a, IGeometry* b, IGeometry** result) {
  if (Null(a, b, result)) return E_POINTER;
  *result = nullptr;
  if (IsBag(a) || IsBag(b)) return E_NOTIMPL;
  return vxGuardStatic(c_source, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<ISpatialReference> common;
    if (!g_SpatialReferencesAreEqual(a, b, common.Address(), false, false)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    if (DimensionOf(a) != DimensionOf(b)) return VX_E_SET_OPERATION_PAIR;
    HRESULT hr = TestKnownSimple(a, b);
    if (FAILED(hr)) return hr;
    // The point equality takes the tolerance in force, else the common reference's.
    ToleranceScope scope(a, b, false, 0, true);
    return Run(PairOperation::Union, a, b, common.Get(), E_INVALIDARG, result);
  });
}

HRESULT TopologicalDispatch::s_Difference(IGeometry* a, IGeometry* b, IGeometry** result) {
  if (Null(a, b, result)) return E_POINTER;
  *result = nullptr;
  if (IsBag(a) || IsBag(b)) return E_NOTIMPL;
  return vxGuardStatic(c_source, IID_ITopologicalOperator, [&]() -> HRESULT {
    // Nothing to take away: a copy of a, with a's own spatial reference.
    if (IsEmpty(a) || IsEmpty(b)) return CopyOf(a, result);
    ComPtr<ISpatialReference> common;
    if (!g_SpatialReferencesAreEqual(a, b, common.Address(), false, false)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    ToleranceScope scope(a, b, false, 0, true);
    WKSEnvelope box = BoxOf(a);
    const double t = Vector2D::ToleranceOrZero();
    WKS::Expand(box, t, t);
    if (!WKS::Intersects(box, BoxOf(b))) return CopyOf(a, result);
    if (!Pre81()) {
      HRESULT hr = TestKnownSimple(a, b);
      if (FAILED(hr)) return hr;
    }
    return Run(PairOperation::Difference, a, b, common.Get(), VX_E_SET_OPERATION_PAIR, result);
  });
}

HRESULT TopologicalDispatch::s_SymmetricDifference(IGeometry* a, IGeometry* b, IGeometry** result) {
  if (Null(a, b, result)) return E_POINTER;
  *result = nullptr;
  if (IsBag(a) || IsBag(b)) return E_NOTIMPL;
  return vxGuardStatic(c_source, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<ISpatialReference> common;
    if (!g_SpatialReferencesAreEqual(a, b, common.Address(), false, false)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    if (DimensionOf(a) != DimensionOf(b)) return VX_E_BAD_VALUE;
    HRESULT hr = TestKnownSimple(a, b);
    if (FAILED(hr)) return hr;
    ToleranceScope scope(a, b, false, 0, true);
    return Run(PairOperation::SymmetricDifference, a, b, common.Get(), VX_E_SET_OPERATION_PAIR, result);
  });
}

HRESULT TopologicalDispatch::s_ConstructUnion(IGeometry* target, IEnumGeometry* members) {
  if (!target || !members) return E_POINTER;
  return vxGuardStatic(c_source, IID_ITopologicalOperator, [&]() -> HRESULT {
    const LONG dimension = DimensionOf(target);
    if (dimension == 2 || dimension == 4) {
      // The members' union through the topology engine (polygons) or their joined paths
      // planarized (polylines); the target takes the first member's spatial reference.
      HRESULT hr = dimension == 4 ? SetKernels::ConstructUnionPo(target, members)
                                  : SetKernels::ConstructUnionPl(target, members);
      members->Reset();
      if (FAILED(hr)) return hr;
      ComPtr<IGeometry> first;
      if (members->Next(first.Address()) == S_OK && first) {
        ComPtr<ISpatialReference> sr;
        first->get_SpatialReference(sr.Address());
        target->putref_SpatialReference(sr.Get());
      }
      return S_OK;
    }
    ComPtr<IPointCollection5> points;
    if (dimension != 1 || FAILED(points.QueryFrom(target))) {
      target->SetEmpty();
      return NotYet();
    }
    // Every member read before the target changes: the target may be one of them, and a
    // member that is not a point set refuses the call with the target as it was.
    std::vector<_WKSPointVA> all;
    ComPtr<ISpatialReference> first;
    bool any = false;
    HRESULT hr = members->Reset();
    if (FAILED(hr)) return hr;
    for (;;) {
      ComPtr<IGeometry> member;
      if (members->Next(member.Address()) != S_OK || !member) break;
      const int type = TypeOf(member.Get());
      PointOperand read;
      if (type == kovaGeometryBag || type == kovaGeometryEnvelope || FAILED(g_ReadPointOperand(member.Get(), read)))
        return s_Error(c_source, L"vexa.hlp", E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_ITopologicalOperator);
      if (!any) member->get_SpatialReference(first.Address()), any = true;
      for (const _WKSPointVA& p : read.points)
        if (!g_IsEmptyRecord(p)) all.push_back(p);  // an empty point adds nothing
    }
    members->Reset();
    _WKSPointVA none{};  // the setter wants records even for none
    hr = points->SetWKSPointVA(static_cast<LONG>(all.size()), all.empty() ? &none : all.data());
    if (FAILED(hr)) return hr;
    ComPtr<ITopologicalOperator2> topo;
    if (SUCCEEDED(topo.QueryFrom(target))) topo->put_IsKnownSimple(VARIANT_FALSE);
    if (any) target->putref_SpatialReference(first.Get());
    // The enumeration stays after its first member, as the target took its reference from it.
    if (any) {
      ComPtr<IGeometry> skipped;
      members->Next(skipped.Address());
    }
    return S_OK;
  });
}

}  // namespace KOVA
