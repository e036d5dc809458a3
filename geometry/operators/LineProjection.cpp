// The line's projection. It lives beside the point-array projection it ends in: segments/
// cannot include operators/.
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/ProjectionOperators.h"
#include "geometry/segments/Line.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT Line::Project(ISpatialReference* sr) {
  ComPtr<IUnknown> mine, theirs;
  if (SpatialReference()) mine.QueryFrom(SpatialReference());
  if (sr) theirs.QueryFrom(sr);
  if (mine.Get() == theirs.Get()) return S_OK;
  // Without a reference on either side, or between equal ones, only the label changes.
  if (!SpatialReference() || !sr || g_SpatialReferencesAreEqual(SpatialReference(), sr, true, false)) {
    SetSpatialReference(sr);
    return S_OK;
  }
  return PendingAnswer(this, IID_IGeometry);
}

}  // namespace KOVA
