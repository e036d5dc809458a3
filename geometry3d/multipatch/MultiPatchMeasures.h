// Measures of a multipatch on its triangle list as values: the 3D surface area and the volume
// the triangles enclose. No COM object is involved.
#pragma once

#include <cstdint>

#include "obcore/wks.h"

namespace KOVA::MultiPatchGeometry {

// Half the summed lengths of (B - A) x (C - A) over the triangles (A, B, C).
double SurfaceArea(const WKSPointZ* vertices, int64_t triangles);

// |sum of (P0 - R) . ((P1 - R) x (P2 - R))| / 6 over the triangles, R the first vertex: the
// volume a closed surface of consistently turning triangles encloses, whichever way they all
// turn. No test of closedness is made; 0 without triangles.
double EnclosedVolume(const WKSPointZ* vertices, int64_t triangles);

}  // namespace KOVA::MultiPatchGeometry
