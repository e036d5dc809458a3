// The horizon clips and pole helpers of polylines and polygons.
#include "framework/Messages.h"
#include "geometry/operators/ProjectionOperators.h"

namespace KOVA {

namespace {
// Every function below ends in this refusal, an E_NOTIMPL with its record, and leaves its
// geometries untouched.
HRESULT Waiting() {
  return s_Error(L"kovaGeometry.GeometryEnvironment", L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0,
                 IID_IGeometryEnvironmentImpl);
}
}  // namespace

HRESULT GeometryEnvironmentStatics::s_ClipToGCSHorizon(IGeometry3*, IGeographicCoordinateSystem2*,
                                                       IProjectedCoordinateSystem2*, double, bool* clipped) {
  // Optional outputs get a definite value before the refusal, so a caller that reads them after
  // the failure finds no stray memory.
  if (clipped) *clipped = false;
  return Waiting();
}

HRESULT GeometryEnvironmentStatics::s_ClipToPCSHorizon(IGeometry*, IGeometry*, bool*, PoPbRelationEnum* relation) {
  // The relation reads as inside, though the call fails.
  if (relation) *relation = c_PoPbInside;
  return Waiting();
}

HRESULT GeometryEnvironmentStatics::s_CutPoleNeighborhood(IGeometry*, int) { return Waiting(); }

HRESULT GeometryEnvironmentStatics::s_PolesInPolygon(IGeometry*, IProjectedCoordinateSystem4*, int* byLocation,
                                                     int* byGeometry) {
  // Both counts are 0 on return; either pointer may be null.
  if (byLocation) *byLocation = 0;
  if (byGeometry) *byGeometry = 0;
  return Waiting();
}

}  // namespace KOVA
