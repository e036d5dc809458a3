// The multipatch's 3D queries as values: the nearest point of its triangle list to a point.
#pragma once

#include <cstdint>

#include "obcore/wks.h"

namespace KOVA::MultiPatchGeometry {

// The nearest point of count triangles (three vertices each) to p and its distance; false
// when there are no triangles or p has a NaN coordinate. Triangles are measured with their
// interiors; one with no area as its edges.
bool NearestOnTriangles(const WKSPointZ* vertices, int64_t count, const WKSPointZ& p, WKSPointZ* nearest,
                        double* distance);

}  // namespace KOVA::MultiPatchGeometry
