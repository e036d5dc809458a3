// The distance between two geometries as the geometries' proximity interfaces reach it: the
// operands are checked, the pair looked up in the pair table and its kernel called with the
// operands in its order. No C++ exception leaves.
//   E_POINTER                       a null operand or distance (the distance unchanged)
//   VX_E_EMPTY                      an operand is empty (no record; the distance NaN)
//   VX_E_SPATIAL_REFERENCES_DIFFER  the spatial references differ (no record; NaN)
//   VX_E_WRONG_TYPE                 a pair without a distance (message 285; NaN)
//   E_NOTIMPL                       a pair whose kernel later work builds (message 60002; NaN)
//   VX_E_NOT_Z_AWARE                a 3D distance of an operand without Zs (message 267; NaN)
#pragma once

#include "geometry/core/PairFacts.h"
#include "vexa/geometry.h"

namespace KOVA {

struct DistanceDispatch {
  static HRESULT s_BasicReturnDistance(IGeometry* a, IGeometry* b, double* distance, bool is3D);
  // The lookup and the kernel only, for callers that have checked the operands.
  static HRESULT s_ReturnDistanceImpl(IGeometry* a, IGeometry* b, double* distance, bool is3D);

 private:
  static HRESULT ReturnDistance(PairOperand& a, PairOperand& b, double* distance, bool is3D);
};

inline constexpr unsigned short c_msgNoDistanceKernel = 285;

}  // namespace KOVA
