// The circular arc in another spatial reference, and across the edge of a geographic one.
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"

namespace KOVA {

namespace {

bool IsUnknownSystem(ISpatialReference* sr) { return vxAnswers(sr, IID_IUnknownCoordinateSystem); }

}  // namespace

HRESULT Arc::Project(ISpatialReference* sr) {
  ISpatialReference* held = SpatialReference();
  ComPtr<IUnknown> mine, theirs;
  if (held) mine.QueryFrom(held);
  if (sr) theirs.QueryFrom(sr);
  if (mine.Get() == theirs.Get()) return S_OK;
  // Nothing to project from or to, an unknown system on either side, or an equal system: only
  // the label changes.
  if (!held || !sr || IsUnknownSystem(held) || IsUnknownSystem(sr) || g_SpatialReferencesAreEqual(held, sr, true, false)) {
    SetSpatialReference(sr);
    return S_OK;
  }
  // Moving the characteristic points between two systems waits for the projection engine.
  return PendingAnswer(this, IID_IGeometry);
}

HRESULT Arc::GeographicShift(double) { return PendingAnswer(this, IID_ISegment); }

}  // namespace KOVA
