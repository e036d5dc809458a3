// The geometries behind the GML elements as shape buffers: one import builds a read geometry
// from all its positions, one export of a writer's clone gives its parts and points, and the
// Z defaults of a read geometry are set in one buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Unknown.h"
#include "gml/GmlLists.h"
#include "vexa/geometry.h"

namespace KOVA::gml {

// Parts (paths or rings) and their positions: part k runs from starts[k] to the next start.
struct Parts {
  std::vector<int32_t> starts;
  Positions points;
  size_t PartSize(size_t k) const {
    const size_t end = k + 1 < starts.size() ? static_cast<size_t>(starts[k + 1]) : points.xy.size();
    return end - static_cast<size_t>(starts[k]);
  }
};

// Replaces the geometry's content with the parts (a polyline or polygon: kovaShapeGeneralPolyline
// or kovaShapeGeneralPolygon) or the points (a multipoint: kovaShapeGeneralMultipoint); the
// geometry becomes Z aware when the positions carry Z.
HRESULT ImportParts(IGeometry* geometry, uint32_t basicType, const Parts& parts);
// The parts and points of the geometry's shape buffer (no Z); a multipoint gives one part.
HRESULT ExportParts(IGeometry* geometry, Parts& parts);
// Gives every vertex the Z value and makes the geometry Z aware.
HRESULT SetZDefaults(IGeometry* geometry, double z);
// The signed area of a ring, positive for a clockwise one (the library's exterior rings).
double RingArea(const WKSPoint* points, size_t count);

}  // namespace KOVA::gml
