// Normals of a multipatch's parts computed from their triangles, on the buffer's arrays (no
// part object). Each vertex takes the unit normal of a triangle of its own part; where that
// triangle has no area (repeated or collinear corners, a NaN) the vertex takes (0, 0, 1).
#pragma once

#include <cstdint>

#include "obcore/wks.h"

namespace KOVA::MultiPatchFormat {

// Writes 3 count floats for one part of the kind, nothing past them:
// - fewer than three points: (0, 0, 1) each;
// - a strip: vertex i the triangle (i, i+1, i+2), the last two vertices the last triangle;
//   every second triangle is taken in the strip's winding (i+1, i, i+2), so a flat strip faces
//   one side throughout;
// - a fan: vertex 0 the first triangle, vertex i (0, i, i+1), the last vertex the last one;
// - a triangles part: each whole group of three its triangle's, one or two trailing points
//   (0, 0, 1);
// - a ring (and any other kind): its area normal for every vertex, which its first corner
//   alone would turn over where that corner is reflex.
void ComputeNormals(int32_t kind, int32_t count, const WKSPoint* xy, const double* zs, float* normals);

// The normals of every part of a buffer's arrays, written once into normals (3 points floats):
// each part as ComputeNormals has it, except that the rings following a group's beginning ring
// (inner rings after an outer ring, rings after a first ring) take the beginning ring's normal:
// a hole, wound against its face, still faces the face's side. Part starts are the caller's to
// have checked (ascending, within points).
void ComputePartsNormals(int32_t parts, const int32_t* starts, const int32_t* descriptors, int32_t points,
                         const WKSPoint* xy, const double* zs, float* normals);

}  // namespace KOVA::MultiPatchFormat
