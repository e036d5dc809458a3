// Shape records: not built yet; every function refuses.
#include "hx/hx.h"

int HxShapeCreate(const _HxCoordRefRecord*, _HxShapeRecord** shape) {
  if (shape) *shape = nullptr;
  return HX_SHAPE_E_NOTIMPL;
}
void HxShapeFree(_HxShapeRecord*) {}
int HxShapeFromBinary(const void*, int32_t, int32_t*, _HxShapeRecord*) { return HX_SHAPE_E_NOTIMPL; }
int HxShapeGetBinarySize(const _HxShapeRecord*, int32_t*) { return HX_SHAPE_E_NOTIMPL; }
int HxShapeToBinary(const _HxShapeRecord*, int32_t, int32_t*, void*) { return HX_SHAPE_E_NOTIMPL; }
int HxShapeGetType(const _HxShapeRecord*, int32_t*) { return HX_SHAPE_E_NOTIMPL; }
int HxShapeGetNumPoints(const _HxShapeRecord*, int32_t, int32_t, int32_t*) { return HX_SHAPE_E_NOTIMPL; }
int HxShapeGetCoordRef(const _HxShapeRecord*, _HxCoordRefRecord*) { return HX_SHAPE_E_NOTIMPL; }
int HxCoordRefSetXYByEnvelope(_HxCoordRefRecord*, double, double, double, double) { return HX_SHAPE_E_NOTIMPL; }
int HxShapeGenerateLabelPoint(const _HxShapeRecord*, WKSPoint*) { return HX_SHAPE_E_NOTIMPL; }
