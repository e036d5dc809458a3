// GEOS's point on surface of a figure, the label point's independent peer (unit and client
// tests alike: no library headers). The rings go over exactly, without a text form between.
#pragma once

#include <geos_c.h>

#include <cmath>
#include <utility>
#include <vector>

#include "support/GeosBuild.h"

namespace geospeer {

// x0 y0 x1 y1 ... of one closed ring.
using Ring = std::vector<double>;
// Each polygon's shell first, then its holes.
using Polygons = std::vector<std::vector<Ring>>;

// The point's coordinates, NaN for an empty or missing point; the point is destroyed.
inline std::pair<double, double> TakeXY(GEOSContextHandle_t h, GEOSGeometry* point) {
  std::pair<double, double> xy{NAN, NAN};
  if (!point) return xy;
  GEOSGeomGetX_r(h, point, &xy.first);
  GEOSGeomGetY_r(h, point, &xy.second);
  GEOSGeom_destroy_r(h, point);
  return xy;
}

inline std::pair<double, double> PointOnSurface(const Polygons& polygons) {
  const geosbuild::Context h;
  auto ring = [&](const Ring& r) { return geosbuild::Ring(h, geosbuild::FlatSequence(h, r)); };
  std::vector<GEOSGeometry*> made;
  for (const auto& rings : polygons) {
    std::vector<GEOSGeometry*> holes;
    for (size_t k = 1; k < rings.size(); ++k) holes.push_back(ring(rings[k]));
    made.push_back(geosbuild::Polygon(h, ring(rings[0]), std::move(holes)));
  }
  const geosbuild::Geom all(
      h, GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, made.data(), static_cast<unsigned>(made.size())));
  return TakeXY(h, GEOSPointOnSurface_r(h, all));
}

}  // namespace geospeer
