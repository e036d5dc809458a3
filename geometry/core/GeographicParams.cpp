#include "geometry/core/GeographicParams.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "vexa/coordsys.h"

namespace KOVA {

bool g_GetGCSParams(IUnknown* coordinateSystem, double* halfTurn, double* tolerance) {
  double h = NumericConstants::TheNaN, t = NumericConstants::TheNaN;
  if (!coordinateSystem) return false;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  ComPtr<IProjectedCoordinateSystem2> pcs;
  HRESULT hr = E_FAIL;
  if (SUCCEEDED(gcs.QueryFrom(coordinateSystem)))
    hr = gcs->GetGCSParams(&h, &t);
  else if (SUCCEEDED(pcs.QueryFrom(coordinateSystem)))
    hr = pcs->GetGCSParams(&h, &t);
  if (FAILED(hr) || !(h > 0) || !std::isfinite(h)) return false;
  if (halfTurn) *halfTurn = h;
  if (tolerance) *tolerance = std::isfinite(t) && t >= 0 ? t : 0;
  return true;
}

}  // namespace KOVA
