// Not built yet: the export refuses.
#include "geometry/core/QDXWrap.h"

namespace KOVA {

int g_ExportOBToQDX(IGeometry*, LONG, _HxShapeRecord** shape, ISpatialReference*, double) {
  if (shape) *shape = nullptr;
  return HX_SHAPE_E_NOTIMPL;
}

HRESULT g_ErrorQDXToOB(LONG) { return E_NOTIMPL; }

}  // namespace KOVA
