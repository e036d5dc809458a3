// Engine runs over several geometries at once: a polygon cut into pieces along a polyline, and
// the integration of polygons and polylines within the XY tolerance. Both keep to the run
// protocol of EngineOverlay.h and are all or nothing: a failure hands out nothing and changes
// no geometry.
#pragma once

#include "framework/Unknown.h"
#include "vexa/geometry.h"

namespace KOVA {

// The pieces of polygon cut along cutter, in a new geometry bag under the polygon's spatial
// reference, ascending by area: each a new polygon with the polygon's spatial reference and
// awareness, known simple, its curves kept where the polygon's or the cutter's lie. A cutter
// that does not divide the polygon gives one piece (none for an empty polygon). The inputs are
// only read. A failure records its error against iid and hands out nothing.
HRESULT g_EngineCutPolygon(UnknownErrorBase* self, IGeometry* polygon, IGeometry* cutter, REFIID iid,
                           IGeometryCollection** pieces);

// Integrates the polygons and polylines of both arrays within the XY tolerance of the run's
// spatial reference (the first geometry's, else the default grid of their extent): vertices
// within the tolerance of each other become one, vertices within it of a segment become its
// vertices, crossings become vertices of both sides. Each changed geometry takes its
// integrated shape in place (its class, spatial reference and awareness stay), its curves
// kept with keepCurves, else as their chords. A null entry ends its array. Nothing changes
// unless every geometry's new shape was made.
HRESULT g_EngineIntegrate(UnknownErrorBase* self, LONG count1, IGeometry* const* set1, LONG count2,
                          IGeometry* const* set2, bool keepCurves, REFIID iid);

// The preparation of an integration without the engine's run: the curves of both arrays' polygons
// and polylines are cut where other segments cross them, under the run's spatial reference (as
// g_EngineIntegrate chooses it), and, unless keepCurves, every curve becomes its chords within
// the run's densification tolerance (the finer one for a geometry that came within tolerance of a
// curve without a clean crossing). Geometries without curves are left as they are. Each changed
// geometry takes its new shape in place; nothing changes unless every new shape was made.
HRESULT g_EnginePrepareIntegration(UnknownErrorBase* self, LONG count1, IGeometry* const* set1, LONG count2,
                                   IGeometry* const* set2, bool keepCurves, REFIID iid);

}  // namespace KOVA
