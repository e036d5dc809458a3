/*
 * Finds the pair table's row for two geometries and runs its kernel. Both public entries wrap the
 * geometries as PairOperands and end in the private ReturnDistance; only s_BasicReturnDistance
 * first checks for empty operands and differing references.
 */
#include "geometry/operators/DistanceDispatch.h"

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/DispatchCommon.h"
#include "obcore/wks.h"

namespace KOVA {

using namespace PairDispatch;

HRESULT DistanceDispatch::s_BasicReturnDistance(IGeometry* a, IGeometry* b, double* distance, bool is3D) {
  if (!a || !b || !distance) return E_POINTER;
  *distance = c_WKSNaN;
  return vxGuardStatic(c_source, is3D ? IID_IProximityOperator3D : IID_IProximityOperator, [&]() -> HRESULT {
    PairOperand pa(a, is3D), pb(b, is3D);
    // Emptiness is tested first, so an empty operand with another reference answers VX_E_EMPTY.
    if (pa.IsEmpty() || pb.IsEmpty()) return VX_E_EMPTY;
    if (!g_PairReferencesAreEqual(pa, pb, nullptr)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    return ReturnDistance(pa, pb, distance, is3D);
  });
}

// Unlike the checked entry this does not preset NaN, so a failure leaves the caller's value in
// place.
HRESULT DistanceDispatch::s_ReturnDistanceImpl(IGeometry* a, IGeometry* b, double* distance, bool is3D) {
  if (!a || !b || !distance) return E_POINTER;
  PairOperand pa(a, is3D), pb(b, is3D);
  return ReturnDistance(pa, pb, distance, is3D);
}

HRESULT DistanceDispatch::ReturnDistance(PairOperand& a, PairOperand& b, double* distance, bool is3D) {
  REFIID iid = is3D ? IID_IProximityOperator3D : IID_IProximityOperator;
  const int ta = a.Type();
  const PairRow* row = g_FindPairRow(PairOperation::Distance, is3D, PairTableKey(ta, b.Type()));
  if (!row) return s_Error(c_source, L"vexa.hlp", VX_E_WRONG_TYPE, c_msgNoDistanceKernel, 0, iid);
  PairAnswer answer;
  // Operands and facts go in the caller's order; CallRow rearranges them for the row.
  HRESULT hr = CallRow(*row, a.Geometry(), b.Geometry(), is3D, iid, answer, a.Facts(), b.Facts());
  if (FAILED(hr)) return hr;
  *distance = answer.distance;
  return S_OK;
}

}  // namespace KOVA
