// The engine's shape operations: validation and simplification of one linear polygon or set of
// paths, given and answered as coordinate arrays. No GEOS type appears here.
//
// Coordinates are taken on the run's grid: the false origin subtracted and, with units > 0,
// rounded to the nearest multiple of 1 / units (snap-rounding). A result vertex that is an
// input vertex's image on the grid takes back that vertex's exact coordinates, Z, M and ID; a
// new vertex (a crossing) lies on an input edge and takes Z and M interpolated along it (NaN
// when an end has none) and the ends' ID when they share one, else 0. Rings of an area result come grouped by
// containment, each exterior clockwise followed by its holes, counter-clockwise.
#pragma once

#include <cstdint>
#include <vector>

#include "qn/qn.h"

struct QN_Grid {
  double xOrigin = 0;
  double yOrigin = 0;
  double units = 0;  // grid cells per coordinate unit; 0: coordinates are not rounded
};

// Areas (one polygon's rings), paths (a polyline's), points (an overlay's point results: each
// point a part of one vertex).
enum QN_ShapeKind : int32_t { QN_SHAPE_AREA = 0, QN_SHAPE_PATHS = 2, QN_SHAPE_POINTS = 6 };

// Overlay options.
enum QN_Option : int32_t {
  QN_OPTION_INTERSECTION = 17,
  QN_OPTION_CLIP = 47,
  QN_OPTION_DIFFERENCE = 49,  // the second taken away from the first
  QN_OPTION_SYMMETRIC_DIFFERENCE = 51
};

// Validation reasons.
enum QN_Reason : int32_t {
  QN_REASON_SIMPLE = 0,
  QN_REASON_SELF_INTERSECTION = 3,  // rings or paths cross, touch along a stretch or overlap
  QN_REASON_RING_ORIENTATION = 7,   // a clockwise ring inside no exterior, or a hole outside all
  QN_REASON_DEGENERATE = 9          // a part collapses on the grid (too few distinct points)
};

// One polygon's rings or a polyline's paths: part p is points [partStarts[p], partStarts[p+1])
// (the last up to pointCount); xy holds pointCount pairs. z, m and id are per vertex or null.
struct QN_Paths {
  int32_t partCount = 0;
  const int32_t* partStarts = nullptr;
  int32_t pointCount = 0;
  const double* xy = nullptr;
  const double* z = nullptr;
  const double* m = nullptr;
  const int32_t* id = nullptr;
};

// Where a result vertex lies on the inputs: the input (0 the first of an overlay, else its
// index among a union's inputs), the index into that input's arrays of the vertex starting the
// input edge it lies on, and its fraction along that edge toward the part's next vertex (0: the
// input vertex's image itself; a ring's last edge runs back to its first vertex). A vertex on
// several inputs names the lowest input; an input vertex's image names that vertex (the lowest
// input's where images of several meet) even where it also lies on a lower input's edge.
// input -1: on no input edge (should not happen).
struct QN_Source {
  int32_t input = -1;
  int32_t vertex = -1;
  double t = 0;
};

// A result in the same form; z, m and id are filled when the (first) input had them: an input
// vertex's image takes its values back, a new vertex interpolates Z and M along its source
// edge. source holds one entry per result vertex.
struct QN_PathsResult {
  std::vector<int32_t> partStarts;
  std::vector<double> xy;
  std::vector<double> z;
  std::vector<double> m;
  std::vector<int32_t> id;
  std::vector<QN_Source> source;
};

// Statuses (never an exception): {2,13} for non-finite coordinates, coordinates beyond the
// grid's range or malformed part starts, refused before GEOS; {3,109} when GEOS fails; {0,2}
// out of memory; {3,1} for a null or unusable context.
QN_Status QN_Shape_Validate(void* context, const QN_Grid& grid, const QN_Paths& shape, int32_t kind,
                            int32_t* reason);
// Areas: the interior is what an odd number of rings encloses (a ring's orientation does not
// matter; a ring given twice is kept once); self-crossings become vertices. Paths: planarized,
// the paths cut where they cross or touch and overlaps kept once.
QN_Status QN_Shape_Simplify(void* context, const QN_Grid& grid, const QN_Paths& shape, int32_t kind,
                            QN_PathsResult* result);

// Overlay of a and b (each QN_SHAPE_AREA or QN_SHAPE_PATHS) by one option into resultKind:
// QN_SHAPE_AREA (both inputs areas), QN_SHAPE_PATHS (the lines of the result), QN_SHAPE_POINTS
// (the isolated crossings and touches of two path shapes). Both inputs on the one grid. Area
// results as QN_Shape_Simplify gives them; path results planarized and merged at vertices where
// only two of them meet.
// A path with an area (either first): the path's stretches inside the area for an intersection
// or clip, outside it for a difference or symmetric difference, each in the path's direction.
// Two paths: the lines of the set operation, each stretch in the direction of the input it lies
// on (the first where both). Two areas into paths, and any pair into points: the areas' rings
// taken as paths; points are the crossings and touches of the two, whatever the option. An
// unknown option, kind or pair: {2,13}. One retry on valid copies of area inputs when GEOS
// fails. On a grid the answer is GEOS's floating one rounded onto the grid when that stays
// valid (inputs lie on the grid, so it nearly always does), else the snap-rounded one.
QN_Status QN_Shape_Overlay(void* context, const QN_Grid& grid, const QN_Paths& a, int32_t kindA, const QN_Paths& b,
                           int32_t kindB, int32_t option, int32_t resultKind, QN_PathsResult* result);

// The union of count area shapes (with symmetricDifference: what an odd number of them covers).
// Inputs clustered by overlapping envelopes, each cluster unioned pairwise bottom-up, a lone
// input taken without overlay (as it is when valid, else its valid form). Pairs combine without
// the grid and each cluster's answer is snapped onto it once, all on the caller's context.
// Empty inputs are skipped. Sources name the input's index.
QN_Status QN_Shape_UnionAreas(void* context, const QN_Grid& grid, const QN_Paths* inputs, int32_t count,
                              bool symmetricDifference, QN_PathsResult* result);
