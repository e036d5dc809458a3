// The line across the edge of a geographic coordinate system: geodesic densification and the
// shift by a full turn.
#include "geometry/segments/Line.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT Line::GeographicShift(double) { return PendingAnswer(this, IID_ISegment); }

void Line::GeodesicDensify(double, double, double, double, LONG* count, ILine*** lines) {
  if (count) *count = 0;
  if (lines) *lines = nullptr;
}

}  // namespace KOVA
