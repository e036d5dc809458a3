// The set operations as the geometries' topological interfaces and the geometry environment
// reach them: each checks its operands in the operation's order (null pointers, bags, spatial
// references, dimensions, emptiness, known simplicity), puts the tolerance in force, looks the
// pair up in the pair table and calls its kernel, and gives the result the operands' common
// spatial reference. a is the geometry whose method was called.
//
//   E_POINTER                   a null operand, result, target or enumeration (no record)
//   E_NOTIMPL                   a geometry bag; an intersection pair without a row; a row whose
//                               kernel later work builds (message 60002 with a record); the
//                               topology engine's cells while the thread has no engine roads
//   VX_E_KERNEL_FAILURE         a failed engine overlay (intersection, difference, the
//                               polylines' symmetric difference), nothing handed out; the
//                               polygons' unions and symmetric difference answer the engine's
//                               mapped status instead
//   E_INVALIDARG                Intersect's dimension not -1, 1, 2 or 4 (the result untouched);
//                               a Union pair without a row (no record); a ConstructUnion member
//                               that is neither a point nor a point collection (with a record,
//                               the target unchanged)
//   VX_E_SPATIAL_REFERENCES_DIFFER   the operands' references differ
//   VX_E_BAD_VALUE              Intersect's dimension above an operand's; SymmetricDifference of
//                               two dimensions
//   VX_E_SET_OPERATION_PAIR     Union of two dimensions; Difference and SymmetricDifference of a
//                               pair without a row
//   VX_E_NOT_KNOWN_SIMPLE, E_NOINTERFACE   the known-simple test (always for Union and
//                               SymmetricDifference, for Intersect and Difference only with
//                               Pre81Compatibility off)
//   VX_E_KERNEL_FAILURE         any exception in a symmetric difference's kernel
// Other exceptions become E_OUTOFMEMORY or E_FAIL with a record. On every failure after the
// null test the result is null.
#pragma once

#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/results.h"

namespace KOVA {

struct TopologicalDispatch {
  static HRESULT s_Intersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);
  static HRESULT s_Union(IGeometry* a, IGeometry* b, IGeometry** result);
  // a minus b.
  static HRESULT s_Difference(IGeometry* a, IGeometry* b, IGeometry** result);
  static HRESULT s_SymmetricDifference(IGeometry* a, IGeometry* b, IGeometry** result);
  // The target (a multipoint) becomes every point of the members, in enumeration order,
  // duplicates kept, not known simple; it takes the first member's spatial reference. The
  // members are all read before the target changes, so the target may be one of them. An
  // empty point adds nothing. A polygon target is the members' union through the topology
  // engine, a polyline target their paths joined and planarized, both taking the first
  // member's spatial reference; a member of another kind refuses the call (E_INVALIDARG), the
  // target unchanged. Other targets E_NOTIMPL, emptied.
  static HRESULT s_ConstructUnion(IGeometry* target, IEnumGeometry* members);
};

}  // namespace KOVA
