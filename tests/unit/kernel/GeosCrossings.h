// GEOS as the independent side of the curve intersection tests: polylines (curves densified
// far below the tolerance under test) met and measured by GEOS.
#pragma once

#include <geos_c.h>

#include <vector>

#include "vexa/wks.h"

namespace kernel_test {

class GeosPolylines {
 public:
  GeosPolylines() : m_h(GEOS_init_r()) {}
  ~GeosPolylines() { GEOS_finish_r(m_h); }
  GeosPolylines(const GeosPolylines&) = delete;
  GeosPolylines& operator=(const GeosPolylines&) = delete;

  // The points where the polylines cross; false when GEOS answers anything but points.
  bool Crossings(const std::vector<WKSPoint>& a, const std::vector<WKSPoint>& b, std::vector<WKSPoint>* points) {
    points->clear();
    GEOSGeometry* x = LineString(a);
    GEOSGeometry* y = LineString(b);
    GEOSGeometry* g = GEOSIntersection_r(m_h, x, y);
    bool ok = g != nullptr;
    const int parts = ok && !GEOSisEmpty_r(m_h, g) ? GEOSGetNumGeometries_r(m_h, g) : 0;
    for (int i = 0; ok && i < parts; ++i) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(m_h, g, i);
      ok = GEOSGeomTypeId_r(m_h, part) == GEOS_POINT;
      WKSPoint p{};
      if (ok) {
        GEOSGeomGetX_r(m_h, part, &p.X);
        GEOSGeomGetY_r(m_h, part, &p.Y);
        points->push_back(p);
      }
    }
    if (g) GEOSGeom_destroy_r(m_h, g);
    GEOSGeom_destroy_r(m_h, x);
    GEOSGeom_destroy_r(m_h, y);
    return ok;
  }

 private:
  GEOSGeometry* LineString(const std::vector<WKSPoint>& points) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(m_h, static_cast<unsigned>(points.size()), 2);
    for (size_t i = 0; i < points.size(); ++i)
      GEOSCoordSeq_setXY_r(m_h, s, static_cast<unsigned>(i), points[i].X, points[i].Y);
    return GEOSGeom_createLineString_r(m_h, s);
  }

  GEOSContextHandle_t m_h;
};

}  // namespace kernel_test
