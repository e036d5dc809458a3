// The multipatch's shadow on a plane as values: every part turned into plane triangles (strips,
// fans and triangle parts directly, ring groups through the tessellator by the odd rule), the
// triangles that cover no area dropped. Their union is the footprint (the XY plane) or the
// projection on another plane; the union and the polygon are the COM side's.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry3d/multipatch/MultiPatchTriangles.h"
#include "obcore/wks.h"

namespace KOVA::MultiPatchGeometry {

// A plane: origin O, unit X axis U, V = W x U, unit normal W and D = (V x W) . U.
struct ProjectionPlane {
  WKSPointZ o, u, v, w;
  double d;
};

// The plane from an origin, an X axis and a normal (neither of zero length).
ProjectionPlane PlaneOf(const WKSPointZ& origin, const WKSPointZ& xAxis, const WKSPointZ& normal);
// The point in the plane's coordinates: c = (O - P) x W, then (c . V / D, -(c . U) / D), which
// is ((P - O) . U, (P - O) . V) for an orthonormal set.
WKSPoint MapToPlane(const ProjectionPlane& plane, const WKSPointZ& p);

enum class ShadowStatus {
  Ok,
  Skipped,  // a part was left out: an inner ring that follows no outer ring, or an unknown kind
  OutOfMemory,
  Failed,  // a ring group the tessellator refused
};

// The shadows as triangles, three points each, on the XY plane (plane null) or mapped onto the
// plane. Ring groups: a ring stands alone, an outer ring takes the inner rings that follow it,
// a first ring the rings that follow it. `triangles` is cleared first.
ShadowStatus PartShadows(const PartReader& parts, const ProjectionPlane* plane, std::vector<WKSPoint>& triangles);

}  // namespace KOVA::MultiPatchGeometry
