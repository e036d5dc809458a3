// What the ring does not do yet: reshaping waits for the planar segment graph.
#include "geometry/polycurves/Ring.h"

namespace KOVA {

// Reshaping runs through the planar segment graph.
HRESULT Ring::Reshape(IPath*, VARIANT_BOOL* success) {
  if (success) *success = VARIANT_FALSE;
  return PendingAnswer(this, IID_IRing);
}
HRESULT Ring::ReshapeEx(IPath*, IGeometry** firstPart, IGeometry** secondPart) {
  if (firstPart) *firstPart = nullptr;
  if (secondPart) *secondPart = nullptr;
  return PendingAnswer(this, IID_IRing2);
}

}  // namespace KOVA
