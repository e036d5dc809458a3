// GEOS as the independent side of the curve intersection tests: polylines (curves densified
// far below the tolerance under test) met and measured by GEOS.
#pragma once

#include <geos_c.h>

#include <vector>

#include "support/GeosBuild.h"
#include "vexa/wks.h"

namespace vxtest::kernel {
inline namespace geos_crossings_h {

class GeosPolylines {
 public:
  // The points where the polylines cross; false when GEOS answers anything but points.
  bool Crossings(const std::vector<WKSPoint>& a, const std::vector<WKSPoint>& b, std::vector<WKSPoint>* points) {
    points->clear();
    const vxtest::Geom x(m_h, vxtest::LineString(m_h, a));
    const vxtest::Geom y(m_h, vxtest::LineString(m_h, b));
    const vxtest::Geom g(m_h, GEOSIntersection_r(m_h, x, y));
    bool ok = g.get() != nullptr;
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
    return ok;
  }

 private:
  vxtest::Context m_h;
};

}  // namespace geos_crossings_h
}  // namespace vxtest::kernel
