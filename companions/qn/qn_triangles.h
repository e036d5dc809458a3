// The union of many triangles, for callers whose areas are all triangles (a footprint of
// shadows): the general union's answer without its per-input bookkeeping.
#pragma once

#include "qn/qn_shape.h"

// The union of count triangles (each one closed ring of four points), as QN_Shape_UnionAreas
// gives it, by one cascaded union of the triangles that keep area on the grid: no validity pass
// and no source edges (new vertices carry no Z, M or ID). Falls back to QN_Shape_UnionAreas when
// GEOS fails. Any other input: {2,13}.
QN_Status QN_Shape_UnionTriangles(void* context, const QN_Grid& grid, const QN_Paths* inputs, int32_t count,
                                  QN_PathsResult* result);
