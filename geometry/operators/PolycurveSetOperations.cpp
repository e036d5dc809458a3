/*
 * Hands set operations on polylines and polygons to the topology engine of the current thread and
 * maps its outcomes to the statuses callers see. Intersection, difference and symmetric difference
 * run through one overlay call with an option number each, while polygon unions and the polygon
 * symmetric difference run through the engine's polygon union. Polylines go another way: their
 * paths are gathered into one new polyline, which is then simplified. The two functions that
 * rewrite a target first collect the enumerated members as held references, because the target may
 * be among them.
 */
#include "geometry/operators/PolycurveSetOperations.h"

#include <vector>

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/core/EngineRoads.h"
#include "vexa/clsid.h"
#include "vexa/iids.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace KOVA::SetKernels {

namespace {

using PairDispatch::c_source;
using PairDispatch::TypeOf;

HRESULT NoRoads() { return s_Error(c_source, L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ITopologicalOperator); }

HRESULT Overlay(LONG option, IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result) {
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return NoRoads();
  const HRESULT hr = roads->Overlay(option, a, b, dimension, IID_ITopologicalOperator, result);
  // Any success code passes unchanged, not just S_OK. Of the failures only these two keep their
  // identity, so a caller can tell a missing engine or lack of memory from a run that went wrong;
  // E_FAIL, for example, comes out as VX_E_KERNEL_FAILURE.
  if (SUCCEEDED(hr) || hr == E_NOTIMPL || hr == E_OUTOFMEMORY) return hr;
  return VX_E_KERNEL_FAILURE;  // the run failed: its record tells why
}

HRESULT Union(bool symmetricDifference, IGeometry* a, IGeometry* b, IGeometry** result) {
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return NoRoads();
  // The engine fills this polygon in place. It is handed over only after success, so on a failure
  // it is released here and *result stays unwritten.
  ComPtr<IGeometry> made;
  HRESULT hr = made.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return hr;
  IGeometry* inputs[] = {a, b};
  hr = roads->UnionPolygons(symmetricDifference ? VARIANT_TRUE : VARIANT_FALSE, made.Get(), 2, inputs,
                            IID_ITopologicalOperator);
  if (FAILED(hr)) return hr;
  *result = made.Detach();
  return S_OK;
}

HRESULT WrongMember() {
  return s_Error(c_source, L"vexa.hlp", E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_ITopologicalOperator);
}

// Every member, read before the target changes: a member that is the target is copied.
HRESULT Members(IGeometry* target, IEnumGeometry* members, int type, std::vector<ComPtr<IGeometry>>& out) {
  HRESULT hr = members->Reset();
  if (FAILED(hr)) return hr;
  for (;;) {
    ComPtr<IGeometry> member;
    if (members->Next(member.Address()) != S_OK || !member) break;
    if (TypeOf(member.Get()) != type) return WrongMember();
    if (member.Get() == target) {
      // ConstructUnionPo empties its target before the engine runs, which would wipe this input
      // too if the list held the target itself instead of a clone.
      ComPtr<IClone> source, copy;
      if (FAILED(hr = source.QueryFrom(target)) || FAILED(hr = source->Clone(copy.Address()))) return hr;
      member.Reset();
      if (FAILED(hr = member.QueryFrom(copy.Get()))) return hr;
    }
    out.push_back(member);
  }
  return S_OK;
}

// The members' paths joined into a new polyline and planarized; it takes the first member's
// spatial reference and awareness.
HRESULT JoinPaths(const std::vector<ComPtr<IGeometry>>& members, ComPtr<IGeometry>& made) {
  if (!g_EngineOperations()) return NoRoads();  // the planarization is the engine's
  HRESULT hr = made.CreateInstance(CLSID_Polyline);
  // No members is a success with an empty polyline. The return must come before the calls to
  // front() below, which an empty vector does not allow.
  if (FAILED(hr) || members.empty()) return hr;
  ComPtr<ISpatialReference> sr;
  members.front()->get_SpatialReference(sr.Address());
  made->putref_SpatialReference(sr.Get());
  ComPtr<IAttributeAwareness> from, to;
  LONG mask = 0;
  // Awareness is optional: a first member without the interface leaves the mask at 0 and is no
  // error.
  if (SUCCEEDED(from.QueryFrom(members.front().Get()))) from->get_AttributeAwareness(&mask);
  if (SUCCEEDED(to.QueryFrom(made.Get()))) to->put_AttributeAwareness(mask);
  ComPtr<IGeometryCollection> paths;
  if (FAILED(hr = paths.QueryFrom(made.Get()))) return hr;
  for (const ComPtr<IGeometry>& m : members) {
    ComPtr<IGeometryCollection> more;
    // A failure here can leave made partly filled; both callers drop it unless the whole join
    // succeeds.
    if (FAILED(hr = more.QueryFrom(m.Get())) || FAILED(hr = paths->AddGeometryCollection(more.Get()))) return hr;
  }
  ComPtr<IPolyline3> polyline;
  if (FAILED(hr = polyline.QueryFrom(made.Get()))) return hr;
  return polyline->SimplifyEx(VARIANT_TRUE);
}

}  // namespace

HRESULT OverlayIntersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result) {
  return Overlay(17, a, b, dimension, result);
}

HRESULT OverlayDifference(IGeometry* a, IGeometry* b, kovaGeometryDimension, IGeometry** result) {
  return Overlay(49, a, b, kovaGeometryNoDimension, result);
}

HRESULT OverlaySymmetricDifference(IGeometry* a, IGeometry* b, kovaGeometryDimension, IGeometry** result) {
  return Overlay(51, a, b, kovaGeometryNoDimension, result);
}

HRESULT UnionPoPo(IGeometry* a, IGeometry* b, kovaGeometryDimension, IGeometry** result) { return Union(false, a, b, result); }

HRESULT SymmetricDifferencePoPo(IGeometry* a, IGeometry* b, kovaGeometryDimension, IGeometry** result) {
  return Union(true, a, b, result);
}

HRESULT UnionPlPl(IGeometry* a, IGeometry* b, kovaGeometryDimension, IGeometry** result) {
  ComPtr<IGeometry> made;
  // The order of the list matters: a comes first, so the result takes its spatial reference and
  // awareness from a.
  const HRESULT hr = JoinPaths({ComPtr<IGeometry>(a), ComPtr<IGeometry>(b)}, made);
  if (FAILED(hr)) return hr;
  *result = made.Detach();
  return S_OK;
}

HRESULT ConstructUnionPo(IGeometry* target, IEnumGeometry* members) {
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return NoRoads();
  std::vector<ComPtr<IGeometry>> all;
  HRESULT hr = Members(target, members, kovaGeometryPolygon, all);
  if (FAILED(hr)) return hr;
  // Emptied only after every member was read and accepted, so a member of the wrong type leaves
  // the target as it was.
  target->SetEmpty();
  std::vector<IGeometry*> inputs;
  // Borrowed pointers: the references in all must live until the engine call returns.
  for (const ComPtr<IGeometry>& m : all) inputs.push_back(m.Get());
  return roads->UnionPolygons(VARIANT_FALSE, target, static_cast<LONG>(inputs.size()), inputs.data(),
                              IID_ITopologicalOperator);
}

HRESULT ConstructUnionPl(IGeometry* target, IEnumGeometry* members) {
  std::vector<ComPtr<IGeometry>> all;
  HRESULT hr = Members(target, members, kovaGeometryPolyline, all);
  if (FAILED(hr)) return hr;
  // The target changes only once the union is made.
  ComPtr<IGeometry> made;
  if (FAILED(hr = JoinPaths(all, made))) return hr;
  // JoinPaths runs even for an empty list, so without an engine the call fails before this line
  // and the target keeps its content.
  if (all.empty()) return target->SetEmpty();
  ComPtr<IClone> to, from;
  if (FAILED(hr = to.QueryFrom(target)) || FAILED(hr = from.QueryFrom(made.Get()))) return hr;
  // Assigning into the target keeps the caller's object and replaces only its content.
  return to->Assign(from.Get());
}

}  // namespace KOVA::SetKernels
