// The engine's operations over several shapes at once: an area split along lines, and the
// integration of areas and paths within a tolerance. Given and answered as coordinate arrays,
// on the run's grid, with each result vertex's source as the shape operations give it.
#pragma once

#include <cstdint>
#include <vector>

#include "qn/qn_shape.h"

// The areas of one polygon (QN_SHAPE_AREA) split along the paths of lines: the paths whose
// boxes meet the polygon's are noded (unary union) with the ring edges near them (the rings of
// a simple polygon are noded already), the faces of the noded lines formed, and every face
// whose interior point the polygon contains is a piece.
// One result per piece (exterior clockwise, its holes counter-clockwise); sources name input 0
// (the polygon) or 1 (the lines). Lines that do not cross the polygon leave it one piece; an
// empty polygon gives none. Statuses as the shape operations answer them.
QN_Status QN_Areas_Split_With_Lines(void* context, const QN_Grid& grid, const QN_Paths& area, const QN_Paths& lines,
                                    std::vector<QN_PathsResult>* pieces);

// Integration of count shapes (kinds[i] QN_SHAPE_AREA or QN_SHAPE_PATHS) within tolerance:
//   - the vertices of all inputs closer than the tolerance are clustered (a chain of such
//     pairs is one cluster) and every vertex moves to its cluster's first vertex (lowest input,
//     then part and vertex), whose exact coordinates it takes;
//   - a cluster within the tolerance of another segment's interior becomes a vertex of it;
//   - where the snapped segments cross, the crossing (on the grid) becomes a vertex of each.
// results[i] is input i integrated (sources may name another input: the cluster's first
// vertex), changed[i] whether it differs from the input. A ring left with fewer than three
// distinct vertices, a path with fewer than two, is dropped. Statuses as the shape operations
// answer them; on failure the results are left untouched.
QN_Status QN_Graph_Integrate(void* context, const QN_Grid& grid, const QN_Paths* inputs, const int32_t* kinds,
                             int32_t count, double tolerance, std::vector<QN_PathsResult>* results,
                             std::vector<uint8_t>* changed);
