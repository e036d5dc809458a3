// The road to the shape library: a geometry into a new shape record through its shape
// buffer, and the shape library's status codes as result codes.
#pragma once

#include "hx/hx.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"

namespace KOVA {

// One geometry into a new record (*shape, the caller's, freed with HxShapeFree on every path
// once it is set) on sr's grid, else the geometry's own spatial reference's, else a private
// 64-bit grid over the geometry's envelope grown by margin. Answers the shape library's status.
int g_ExportOBToQDX(IGeometry* geometry, LONG flags, _HxShapeRecord** shape, ISpatialReference* sr, double margin);

// The record of a shape buffer the geometry wrote itself, on the grid g_ExportOBToQDX picks
// with no sr and no margin; extent is the geometry's envelope. Same ownership of *shape.
int g_RecordOfShapeBuffer(IGeometry* geometry, const BYTE* buffer, LONG size, const WKSEnvelope& extent,
                          _HxShapeRecord** shape);

// The result code of a shape-library status.
HRESULT g_ErrorQDXToOB(LONG code);

}  // namespace KOVA
