// The graph's side of ISegmentGraphOperations: one function per road, each in the file of its
// operator family. `self` is the graph object the caller made, which records the errors.
#pragma once

#include "framework/Unknown.h"
#include "vexa/graph.h"

namespace KOVA {

// PolygonCutRoad.cpp
HRESULT g_RoadCutPolygon(UnknownErrorBase& self, IPolygon* polygon, IPolycurve* cutter, IGeometry** left,
                         IGeometry** right);
// PolylineCutRoad.cpp
HRESULT g_RoadCutPolyline(UnknownErrorBase& self, IPolyline* polyline, IPolycurve* cutter, bool touchCut,
                          IGeometry** left, IGeometry** right);
// ReshapeRoads.cpp
HRESULT g_RoadReshapePolyline(UnknownErrorBase& self, IPolyline* polyline, IPath* path, bool interpolate,
                              VARIANT_BOOL* reshaped);
HRESULT g_RoadReshapeRing(UnknownErrorBase& self, IRing* ring, IPath* path, VARIANT_BOOL* reshaped);
HRESULT g_RoadDivideRing(UnknownErrorBase& self, IRing* ring, IPath* path, IGeometry** first, IGeometry** second);
// MeasureRoads.cpp
HRESULT g_RoadUpdateMs(UnknownErrorBase& self, IPolycurve* curve, bool byDistance, LONG fromPart, LONG fromPoint,
                       LONG toPart, LONG toPoint, double fromM, double toM, LONG updateHow, bool ignoreGaps);
HRESULT g_RoadSetMs(UnknownErrorBase& self, IPolycurve* curve, IPoint* origin, double scale, double offset,
                    bool ignoreGaps, bool byMs);

}  // namespace KOVA
