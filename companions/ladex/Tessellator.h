// Triangles of planar rings: one outer ring and its holes, simple and apart, by our own ear
// clipping (RingEars.h); everything else over the GLU polygon tessellator. Each call keeps its
// state on its own stack (the callbacks reach it through GLU's per-polygon data pointer), so
// calls on several threads do not meet. Crossing and touching rings are split at the crossings:
// the tessellator's new vertices are made here, with Z interpolated by the tessellator.
#pragma once

#include <cstdint>
#include <vector>

namespace Ladex {

struct TessPoint {
  double x, y, z;
};

enum class TessResult { Ok, OutOfMemory, Failed };

// Fills triangles with three points per triangle covering the rings by the odd winding rule
// (holes come out whatever their orientation). Ring r is points[ringEnds[r - 1] .. ringEnds[r])
// (from 0 for the first), without a repeated closing point; ringEnds ascend up to pointCount.
// normal orients the plane the rings are projected on; all zeros lets the tessellator choose.
// Failed: a coordinate that is not finite or beyond the tessellator's range, ring ends that do
// not ascend, or a failure the tessellator reports. triangles is cleared first.
TessResult TriangulateRings(const TessPoint* points, int32_t pointCount, const int32_t* ringEnds, int32_t ringCount,
                            const TessPoint& normal, std::vector<TessPoint>& triangles);

// The same over the tessellator alone, whatever the rings: the road the ear clipping falls back on.
TessResult TessellateRings(const TessPoint* points, int32_t pointCount, const int32_t* ringEnds, int32_t ringCount,
                           const TessPoint& normal, std::vector<TessPoint>& triangles);

// The unit area normal of a ring by its own winding: the sum over its points p2 on of
// (p_prev - p0) x (p_k - p0), p_prev starting at p1, a point equal to p0 passed over. Given to
// TriangulateRings, the triangles run as the ring does. (0, 0, 0) for a ring that spans no
// area, which lets the tessellator choose.
TessPoint RingNormal(const TessPoint* points, int32_t count);

}  // namespace Ladex
