// GEOS's point on surface of a figure, the label point's independent peer (unit and client
// tests alike: no library headers). The rings go over exactly, without a text form between.
#pragma once

#include <geos_c.h>

#include <cmath>
#include <utility>
#include <vector>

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
  GEOSContextHandle_t h = GEOS_init_r();
  auto ring = [&](const Ring& r) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() / 2), 2);
    for (size_t i = 0; i < r.size() / 2; ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), r[2 * i], r[2 * i + 1]);
    return GEOSGeom_createLinearRing_r(h, seq);
  };
  std::vector<GEOSGeometry*> made;
  for (const auto& rings : polygons) {
    std::vector<GEOSGeometry*> holes;
    for (size_t k = 1; k < rings.size(); ++k) holes.push_back(ring(rings[k]));
    made.push_back(GEOSGeom_createPolygon_r(h, ring(rings[0]), holes.data(), static_cast<unsigned>(holes.size())));
  }
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, made.data(), static_cast<unsigned>(made.size()));
  const std::pair<double, double> xy = TakeXY(h, GEOSPointOnSurface_r(h, all));
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return xy;
}

}  // namespace geospeer
