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
    if (IsEmpty(a) || IsEmpty(b)) return VX_E_EMPTY;
    if (!g_SpatialReferencesAreEqual(a, b, nullptr, false, false)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    return s_ReturnDistanceImpl(a, b, distance, is3D);
  });
}

HRESULT DistanceDispatch::s_ReturnDistanceImpl(IGeometry* a, IGeometry* b, double* distance, bool is3D) {
  if (!a || !b || !distance) return E_POINTER;
  REFIID iid = is3D ? IID_IProximityOperator3D : IID_IProximityOperator;
  const PairRow* row = g_FindPairRow(PairOperation::Distance, is3D, PairTableKey(TypeOf(a), TypeOf(b)));
  if (!row) return s_Error(c_source, L"vexa.hlp", VX_E_WRONG_TYPE, c_msgNoDistanceKernel, 0, iid);
  PairAnswer answer;
  HRESULT hr = CallRow(*row, a, b, is3D, iid, answer);
  if (FAILED(hr)) return hr;
  *distance = answer.distance;
  return S_OK;
}

}  // namespace KOVA
