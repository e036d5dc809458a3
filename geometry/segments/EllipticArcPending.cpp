// What the elliptic arc does not do yet: each operation answers E_NOTIMPL with an error record
// until its source file takes it over. Grouped by the file that will own each.
#include "framework/NumericConstants.h"
#include "geometry/segments/EllipticArc.h"

namespace KOVA {

// ==== EllipticArcQueries.cpp ====

// Stays E_NOTIMPL here: its enumerator of point-and-distance records belongs to a later
// subsystem.
HRESULT EllipticArc::QueryPointsAndDistances(kovaSegmentExtension, double, IPoint*, VARIANT_BOOL, double* distanceFrom,
                                             IEnumPointAndDistance** points) {
  if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
  if (points) *points = nullptr;
  return PendingAnswer(this, IID_ICurve);
}

// ==== end EllipticArcQueries.cpp ====

}  // namespace KOVA
