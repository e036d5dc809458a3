// GEOS's point on surface of a figure, the label point's independent peer (unit and client
// tests alike: no library headers). The rings go over exactly, without a text form between.
#pragma once

#include <geos_c.h>

#include <cmath>
#include <utility>
#include <vector>

#include "support/GeosBuild.h"

namespace vxtest {
inline namespace geos_point_on_surface_h {

// x0 y0 x1 y1 ... of one closed ring.
using PeerRing = std::vector<double>;
// Each polygon's shell first, then its holes.
using PeerPolygons = std::vector<std::vector<PeerRing>>;

// The point's coordinates, NaN for an empty or missing point; the point is destroyed.
inline std::pair<double, double> TakeXY(GEOSContextHandle_t h, GEOSGeometry* point) {
  std::pair<double, double> xy{NAN, NAN};
  if (!point) return xy;
  GEOSGeomGetX_r(h, point, &xy.first);
  GEOSGeomGetY_r(h, point, &xy.second);
  GEOSGeom_destroy_r(h, point);
  return xy;
}

inline std::pair<double, double> PointOnSurface(const PeerPolygons& polygons) {
  const vxtest::Context h;
  auto ring = [&](const PeerRing& r) { return vxtest::Ring(h, vxtest::FlatSequence(h, r)); };
  std::vector<GEOSGeometry*> made;
  for (const auto& rings : polygons) {
    std::vector<GEOSGeometry*> holes;
    for (size_t k = 1; k < rings.size(); ++k) holes.push_back(ring(rings[k]));
    made.push_back(vxtest::Polygon(h, ring(rings[0]), std::move(holes)));
  }
  const vxtest::Geom all(
      h, GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, made.data(), static_cast<unsigned>(made.size())));
  return TakeXY(h, GEOSPointOnSurface_r(h, all));
}

}  // namespace geos_point_on_surface_h
}  // namespace vxtest
