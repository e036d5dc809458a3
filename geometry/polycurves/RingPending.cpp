// What the ring does not do yet. The label point waits for the polygon's label point and
// reshaping for the planar segment graph; the other blocks until their source files take
// them over.
#include "geometry/polycurves/Ring.h"

namespace KOVA {

// ==== Ring.cpp ====

HRESULT Ring::Assign(IClone*) { return PendingAnswer(this, IID_IClone); }
HRESULT Ring::IsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IClone); }
HRESULT Ring::Close() { return PendingAnswer(this, IID_IRing); }
HRESULT Ring::get_IsClosed(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Ring::GetSubcurveEx(double, double, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_IRing); }
HRESULT Ring::Move(double, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT Ring::ReverseOrientation() { return PendingAnswer(this, IID_ICurve); }
HRESULT Ring::UpdatePoint(LONG, IPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT Ring::QueryPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT Ring::RemovePoints(LONG, LONG) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT Ring::QueryWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT Ring::QuerySegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT Ring::RemoveSegments(LONG, LONG, VARIANT_BOOL) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT Ring::SynchronizeEmptyAttributes() { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT Ring::Serialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }

// ==== end Ring.cpp ====

// ==== RingArea.cpp ====

HRESULT Ring::get_Area(double*) { return PendingAnswer(this, IID_IArea); }
HRESULT Ring::get_Centroid(IPoint**) { return PendingAnswer(this, IID_IArea); }
HRESULT Ring::QueryCentroid(IPoint*) { return PendingAnswer(this, IID_IArea); }
HRESULT Ring::get_IsExterior(VARIANT_BOOL*) { return PendingAnswer(this, IID_IArea); }
void Ring::UpdateArea() {}
void Ring::UpdateCenter() {}

// ==== end RingArea.cpp ====

// ==== RingInteriorPoint.cpp ====

HRESULT Ring::QueryInnerRingPoint(VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_IRingImpl); }

// ==== end RingInteriorPoint.cpp ====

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
