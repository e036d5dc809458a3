// Inside the shape library only: shape records as GEOS geometries, on the thread's own context.
#pragma once

#include <geos_c.h>

#include "hx/hx.h"

// The calling thread's GEOS context of the shape library (made on first use, ended with the
// thread); null when none can be made.
GEOSContextHandle_t HxGeosContext();
// The record's geometry: points, a multipoint, lines, or polygons of its rings grouped as the
// label point groups them. Null on failure; the caller destroys it.
GEOSGeometry* HxShapeGeometry(GEOSContextHandle_t h, const _HxShapeRecord* shape);
// Whether the record holds no point.
bool HxShapeIsEmptyRecord(const _HxShapeRecord* shape);
