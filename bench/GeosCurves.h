// GEOS as the reference side of the curve benchmarks: chords of a curve as a LineString, the
// points of an intersection result, and the check that the library's points match GEOS's.
#pragma once

#include <geos_c.h>

#include <cmath>
#include <vector>

#include "vexa/platform/windows.h"
#include "vexa/wks.h"

namespace geosbench {

inline GEOSGeometry* LineString(GEOSContextHandle_t h, const std::vector<WKSPoint>& points) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(points.size()), 2);
  for (size_t i = 0; i < points.size(); ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), points[i].X, points[i].Y);
  return GEOSGeom_createLineString_r(h, s);
}

// The points of a GEOS result (points and multipoints; anything else counts as none).
inline std::vector<WKSPoint> PointsOf(GEOSContextHandle_t h, const GEOSGeometry* g) {
  std::vector<WKSPoint> out;
  const int n = GEOSGetNumGeometries_r(h, g);
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    if (GEOSGeomTypeId_r(h, part) != GEOS_POINT || GEOSisEmpty_r(h, part)) continue;
    WKSPoint p{};
    GEOSGeomGetX_r(h, part, &p.X);
    GEOSGeomGetY_r(h, part, &p.Y);
    out.push_back(p);
  }
  return out;
}

// The same number of points as GEOS found, each within the distance of one of GEOS's.
inline bool Agree(GEOSContextHandle_t h, const GEOSGeometry* geos, const WKSPoint* points, ULONG count,
                  double distance) {
  const std::vector<WKSPoint> theirs = PointsOf(h, geos);
  if (theirs.size() != count) return false;
  for (ULONG i = 0; i < count; ++i) {
    bool found = false;
    for (const WKSPoint& q : theirs) found = found || std::hypot(q.X - points[i].X, q.Y - points[i].Y) <= distance;
    if (!found) return false;
  }
  return true;
}

}  // namespace geosbench
