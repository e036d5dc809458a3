// What the elliptic arc does not do yet: each operation answers E_NOTIMPL with an error record
// until the subsystem that serves it comes.
#include "framework/NumericConstants.h"
#include "geometry/segments/EllipticArc.h"

namespace KOVA {

// Stays E_NOTIMPL here: its enumerator of point-and-distance records belongs to a later
// subsystem.
HRESULT EllipticArc::QueryPointsAndDistances(kovaSegmentExtension, double, IPoint*, VARIANT_BOOL, double* distanceFrom,
                                             IEnumPointAndDistance** points) {
  if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
  if (points) *points = nullptr;
  return PendingAnswer(this, IID_ICurve);
}

}  // namespace KOVA
