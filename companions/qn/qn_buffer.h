// The engine's buffers of points, lines and areas, on coordinate arrays. No GEOS type appears here.
//
// Each feature is buffered by its distance (or the run's single one) with round joins; the
// outline is densified so that no chord strays more than the deviation from its circle. Result
// rings come as QN_Shape_Simplify gives them (exteriors clockwise, each followed by its holes);
// buffers carry no Z or M. The vertices of a result lie where GEOS put them (origin added back),
// except images of input vertices (an outside-only buffer's hole), which take the input's exact
// coordinates.
//
// Arc runs: a result edge that is a chord of the circle of radius |d| about one input vertex is
// marked, so the caller can give it back as a true arc: arc[i] = 1 + k when the edge from vertex
// i to vertex i + 1 of its part is a chord of centres[k], else 0 (a part's last vertex starts no
// edge). Consecutive edges with one word form one arc.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qn/qn_shape.h"

enum QN_BufferOption : int32_t {
  QN_BUFFER_FULL_AREA = 4,
  QN_BUFFER_SIDE_RIGHT = 11,  // one-sided, on the right of the line's direction (a positive distance)
  QN_BUFFER_SIDE_LEFT = 12,   // one-sided, on the left
  QN_BUFFER_UNION = 34,       // overlapping buffers united (the cascaded union)
  QN_BUFFER_EXPLODE = 44,     // a result per polygon of a buffer
  QN_BUFFER_WHOLE = 45,
  QN_BUFFER_NO_UNION = 46,
  QN_BUFFER_OUTSIDE_ONLY = 49,  // an area's buffer minus the area
  QN_BUFFER_BOTH_SIDES = 66,
  QN_BUFFER_END_FLAT = 67,  // a line's ends cut square at its end vertices
  QN_BUFFER_END_ROUND = 68
};

// One input: an area's rings, a polyline's paths or points (every vertex a point, whatever the
// parts); its distance (used when the run has none) and the ID reported when its buffer is empty.
struct QN_BufferFeature {
  QN_Paths shape;
  double distance = 0;
  int32_t id = 0;
  // QN_SHAPE_POINTS, QN_SHAPE_PATHS or QN_SHAPE_AREA; -1: the kind of the call (QN_Buffer_Mixed
  // takes no -1).
  int32_t kind = -1;
};

// Called after each feature is buffered with the count done and the total; a status with a
// code other than 0 stops the run, which answers it (a client's cancel: {-1, its HRESULT}).
using QN_BufferProgress = QN_Status (*)(void* user, int32_t done, int32_t total);

struct QN_BufferOptions {
  double distance = std::numeric_limits<double>::quiet_NaN();  // NaN: each feature's own
  double deviation = 0;  // > 0: the largest distance of a chord from its circle
  int32_t side = QN_BUFFER_BOTH_SIDES;
  int32_t end = QN_BUFFER_END_ROUND;
  int32_t unite = QN_BUFFER_NO_UNION;
  int32_t explode = QN_BUFFER_WHOLE;
  int32_t outside = QN_BUFFER_FULL_AREA;
  QN_BufferProgress progress = nullptr;
  void* user = nullptr;
};

struct QN_BufferCentre {
  double x = 0, y = 0, radius = 0;
};

struct QN_BufferShape {
  int32_t feature = -1;  // the index of the feature buffered; -1 for a union of several
  QN_PathsResult shape;
  std::vector<int32_t> arc;  // per vertex, as above
  std::vector<QN_BufferCentre> centres;
};

// Segments per quarter circle that keep chords within the deviation of a circle of radius |d|:
// ceil(pi / (4 acos(1 - deviation / |d|))), at least 1 and at most c_QN_MaxQuadrantSegments.
inline constexpr int32_t c_QN_MaxQuadrantSegments = 1024;
int32_t QN_Buffer_QuadrantSegments(double deviation, double distance);

// Statuses: {2,13} for malformed or non-finite input, a distance that is not finite, a deviation
// not above 0 or an unknown option; {3,109} when GEOS fails; {0,2} out of memory; {3,1} no
// context. A feature whose buffer is empty (an empty input, distance 0 for points and lines, an
// area shrunk away) gives no result and its ID goes to emptyIds (when given), in feature order.
QN_Status QN_Buffer_Points(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                           const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                           std::vector<int32_t>* emptyIds);
// Lines: sides and ends as the options say (a one-sided buffer has flat ends).
QN_Status QN_Buffer_Lines(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                          const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                          std::vector<int32_t>* emptyIds);
// Areas: the rings' odd-parity interior grown (or, for a negative distance, shrunk); outside
// only takes the area itself away from a grown buffer.
QN_Status QN_Buffer_Areas(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                          const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                          std::vector<int32_t>* emptyIds);
// Features of several kinds in one run (each names its kind), so that a union dissolves the
// buffers of points, lines and areas together.
QN_Status QN_Buffer_Mixed(void* context, const QN_Grid& grid, const QN_BufferFeature* features, int32_t count,
                          const QN_BufferOptions& options, std::vector<QN_BufferShape>* results,
                          std::vector<int32_t>* emptyIds);
