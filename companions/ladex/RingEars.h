// Triangles of one outer ring and its holes by ear clipping: the fast road of TriangulateRings.
// It answers only where its answer is the tessellator's region by the odd winding rule:
//   - every ring is simple and no two rings touch (a sweep with exact orientation tests),
//   - the first ring turns counter-clockwise about the normal (mirrored if need be), every later
//     ring the other way (reversed if need be), so the rings' winding number is at most 1,
//   - every triangle it makes turns counter-clockwise (exact test).
// Clipping an ear takes its triangle's winding off the ring's, so once done the triangles'
// windings, none negative, sum to the rings'. That sum is then 0 or 1 everywhere: the triangles
// tile the odd region without overlap. Where the winding would go negative (a ring inside a
// hole) the clipping cannot finish and the rings are declined, as are rings outside the first,
// crossing or touching rings, groups of many holes, and a normal of no direction: they go to
// the tessellator.
#pragma once

#include <cstdint>
#include <vector>

#include "ladex/Tessellator.h"

namespace Ladex {

enum class EarResult { Ok, Declined, OutOfMemory };

// Same arguments as TriangulateRings, checked by it first (finite points, ascending ends). The
// triangles are input points only, counter-clockwise about the normal; a point repeated next
// to itself counts once, and points on a straight run are corners too unless the clipping gets
// stuck with them.
EarResult ClipRingEars(const TessPoint* points, int32_t pointCount, const int32_t* ringEnds, int32_t ringCount,
                       const TessPoint& normal, std::vector<TessPoint>& triangles);

}  // namespace Ladex
