// The engine's relations: DE-9IM matrices of two shapes on the run's grid, the relate options
// as rules over a matrix, and the relation of every pair of members of two sets. No GEOS type
// appears here.
//
// Contacts within the tolerance count: both shapes are placed on the run's grid, then snapped
// to each other at the tolerance (the first's vertices to the second's, the second's onto the
// snapped first's vertices and edges) before the matrix is computed. Away from the tolerance
// the matrix is the inputs' own.
#pragma once

#include <cstdint>
#include <vector>

#include "qn/qn_shape.h"

// Relate options, each a rule over the matrix of (a, b) and their dimensions (0 points,
// 1 lines, 2 areas). Empty shapes stand in no relation but disjoint.
enum QN_RelateOption : int32_t {
  QN_RELATE_INTERIORS = 17,     // the interiors meet: T********
  QN_RELATE_LINE_TOUCH = 18,    // touches along a line (some contact of dimension 1)
  QN_RELATE_POINT_TOUCH = 19,   // touches in points only
  QN_RELATE_TOUCHES = 20,       // F and the boundaries or an interior and a boundary meet
  QN_RELATE_WITHIN = 21,        // T*F**F***
  QN_RELATE_WITHIN_TOO = 22,    // the same rule
  QN_RELATE_OVERLAPS = 23,      // equal dimensions: T*T***T** (1*T***T** for lines)
  QN_RELATE_CROSSES = 26,       // T*T****** lower in higher, 0******** two lines
  QN_RELATE_LINE_COINCIDENCE = 27,  // the lines (an area's boundary) share a stretch
  QN_RELATE_INTERSECTS = 32,    // not disjoint
  QN_RELATE_DISJOINT = 33       // FF*FF****
};

bool QN_Relate_Known(int32_t option);
// The dimension of a shape kind: 2 areas, 1 paths, 0 points; -1 for another kind.
int32_t QN_Relate_Dimension(int32_t kind);
// Whether the matrix (9 characters of F012) of a of dimension dimA and b of dimB meets the
// option. False for an unknown option or a malformed matrix.
bool QN_Relate_Holds(int32_t option, int32_t dimA, int32_t dimB, const char* matrix);

// The DE-9IM matrix of a and b (QN_SHAPE_AREA or QN_SHAPE_PATHS each), snapped to each other
// at tolerance (0: not snapped), into matrix: 9 characters and a zero. An empty shape gives
// FF*FF**** with the other's dimensions (FFFFFFFF2 style, as GEOS writes it). Statuses as the
// shape operations'.
QN_Status QN_Shape_Relate(void* context, const QN_Grid& grid, double tolerance, const QN_Paths& a, int32_t kindA,
                          const QN_Paths& b, int32_t kindB, char matrix[10]);

// One pair reported by an N x M relation: set 0 or 1 and an index into it, for each element.
struct QN_RelationTuple {
  int32_t set1, id1, set2, id2;
};

// Every pair (first[i], second[j]) that meets the option, as tuples {0, i, 1, j} in ascending
// order of i, then j; each member converted once. Candidate pairs are those whose boxes, grown
// by the tolerance, meet (a tree over the second set; each member of the first prepared once),
// each decided as QN_Shape_Relate and QN_Relate_Holds decide it; disjoint is the complement of
// the candidates that meet. kinds1 and kinds2 give each member's kind.
QN_Status QN_Shape_RelateNxM(void* context, const QN_Grid& grid, double tolerance, int32_t option,
                             const QN_Paths* first, const int32_t* kinds1, int32_t count1, const QN_Paths* second,
                             const int32_t* kinds2, int32_t count2, std::vector<QN_RelationTuple>* tuples);
