// What the ring does not do yet. The label point waits for the polygon's label point and
// reshaping for the planar segment graph; the other blocks until their source files take
// them over.
#include "geometry/polycurves/Ring.h"

namespace KOVA {

// The label point relays the polygon's, and reshaping runs through the planar segment graph.
HRESULT Ring::get_LabelPoint(IPoint** label) {
  if (label) *label = nullptr;
  return PendingAnswer(this, IID_IArea);
}
HRESULT Ring::QueryLabelPoint(IPoint*) { return PendingAnswer(this, IID_IArea); }
void Ring::UpdateLabel() {}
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
