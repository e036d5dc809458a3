// Patch information, materials and textures of the multipatch. They read the material block
// through its layout's own reader, which comes with the material and texture classes; until
// then every query answers E_NOTIMPL with its record and writes nothing.
#include "geometry3d/multipatch/MultiPatch.h"

namespace KOVA {

#define VX_MULTIPATCH_INFO_PENDING(signature) \
  HRESULT MultiPatch::signature { return Pending(IID_IGeneralMultiPatchInfo); }

VX_MULTIPATCH_INFO_PENDING(get_VertexCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_PatchCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_NormalCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_TextureVertexCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_IdCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialCount(LONG*))
VX_MULTIPATCH_INFO_PENDING(get_PatchVertexCount(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_PatchType(LONG, kovaPatchType*))
VX_MULTIPATCH_INFO_PENDING(get_PatchPriority(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_PatchMaterialIndex(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_PatchVertex(LONG, LONG, WKSPointZ*))
VX_MULTIPATCH_INFO_PENDING(get_PatchM(LONG, LONG, double*))
VX_MULTIPATCH_INFO_PENDING(QueryPatchNormal(LONG, LONG, IVector3D*))
VX_MULTIPATCH_INFO_PENDING(get_PatchTextureVertexCount(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_PatchTextureVertex(LONG, LONG, WKSPoint*))
VX_MULTIPATCH_INFO_PENDING(get_PatchVertexID(LONG, LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialColor(LONG, ULONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialTransparencyPercent(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialCullBackface(LONG, VARIANT_BOOL*))
VX_MULTIPATCH_INFO_PENDING(get_IsMaterialTextured(LONG, VARIANT_BOOL*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialTextureRowCount(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialTextureColumnCount(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialTextureBytesPerPixel(LONG, LONG*))
VX_MULTIPATCH_INFO_PENDING(get_MaterialTexturePixelColor(LONG, LONG, LONG, ULONG*))

#undef VX_MULTIPATCH_INFO_PENDING

}  // namespace KOVA
