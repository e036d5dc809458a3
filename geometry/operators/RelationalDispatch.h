// The pairwise relational operations as the geometries' relational interfaces and the geometry
// environment reach them: each checks its operands in its own order (null pointers, spatial
// references, emptiness, the dimension test of Contains), puts the tolerance in force, looks
// the pair up in the pair table and calls its kernel with the operands in the kernel's order.
// No C++ exception leaves them: a kernel's becomes E_OUTOFMEMORY or E_FAIL with a record, and
// every tolerance scope is closed on the way out.
//
// Answers: VARIANT_TRUE with S_OK, VARIANT_FALSE with S_FALSE; on failure the result stays
// VARIANT_FALSE.
//   E_POINTER                       a null operand or result (no record)
//   VX_E_SPATIAL_REFERENCES_DIFFER  the operands' spatial references differ (no record)
//   E_INVALIDARG                    a pair the operation does not take (message 368); Contains
//                                   of a higher-dimensional geometry with Pre81Compatibility
//                                   off (369); a curve that is not one of the library's
//   E_NOTIMPL                       a pair whose kernel later work builds (message 60002)
// Touches, Overlaps and Crosses answer a pair they do not take with S_FALSE while
// Pre81Compatibility is on.
#pragma once

#include "vexa/geometry.h"

namespace KOVA {

struct RelationalDispatch {
  // a and b have no point in common within the tolerance (in 3D also in Z). The tolerance is
  // the one in force, else the common spatial reference's, else the pair's default grid.
  static HRESULT s_BasicDisjoint(IGeometry* a, IGeometry* b, VARIANT_BOOL* result, bool is3D);
  static HRESULT s_Contains(IGeometry* a, IGeometry* b, VARIANT_BOOL* result);
  // Exactly s_Contains(b, a).
  static HRESULT s_Within(IGeometry* a, IGeometry* b, VARIANT_BOOL* result);
  static HRESULT s_Touches(IGeometry* a, IGeometry* b, VARIANT_BOOL* result);
  static HRESULT s_Overlaps(IGeometry* a, IGeometry* b, VARIANT_BOOL* result);
  static HRESULT s_Crosses(IGeometry* a, IGeometry* b, VARIANT_BOOL* result);
  // Whether the relation a relation string describes holds (the shape library's language): a
  // DE-9IM pattern, alone or as RELATE(G1, G2, "pattern"). Points, multipoints, polylines and
  // polygons; an empty operand stands in no relation. A string that is not printable ASCII,
  // holds a zero, is longer than the cap or is malformed: VX_E_KERNEL_FAILURE with a record.
  static HRESULT s_Relation(IGeometry* a, IGeometry* b, BSTR relation, VARIANT_BOOL* result);
};

// The message numbers of the relational refusals.
inline constexpr unsigned short c_msgUnsupportedPair = 368;
inline constexpr unsigned short c_msgHigherDimension = 369;

}  // namespace KOVA
