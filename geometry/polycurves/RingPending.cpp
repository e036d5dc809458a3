// Reshaping and dividing a ring: the planar work runs through the segment graph, which lies
// above the ring and answers through its internal operations interface.
#include "geometry/polycurves/GraphRoads.h"
#include "geometry/polycurves/Ring.h"

namespace KOVA {

HRESULT Ring::Reshape(IPath* reshapePath, VARIANT_BOOL* success) {
  if (success) *success = VARIANT_FALSE;
  if (!reshapePath || !success) return E_POINTER;
  ComPtr<ISegmentGraphOperations> roads;
  HRESULT hr = g_GraphOperations(roads);
  return SUCCEEDED(hr) ? roads->ReshapeRing(static_cast<IRing*>(static_cast<IRing2*>(this)), reshapePath, success)
                       : hr;
}

HRESULT Ring::ReshapeEx(IPath* reshapePath, IGeometry** firstPart, IGeometry** secondPart) {
  if (firstPart) *firstPart = nullptr;
  if (secondPart) *secondPart = nullptr;
  if (!reshapePath || !firstPart || !secondPart) return E_POINTER;
  ComPtr<ISegmentGraphOperations> roads;
  HRESULT hr = g_GraphOperations(roads);
  return SUCCEEDED(hr)
             ? roads->DivideRing(static_cast<IRing*>(static_cast<IRing2*>(this)), reshapePath, firstPart, secondPart)
             : hr;
}

}  // namespace KOVA
