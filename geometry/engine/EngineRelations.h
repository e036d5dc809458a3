// Relations through the topology engine: whether two polylines or polygons stand in a relation,
// and every pair of members of two sets that does. Options are DE-9IM rules (the engine's
// QN_RELATE_* options, qn/qn_relate.h): 17 interiors intersect, 18 line touch, 19 point touch,
// 20 touches, 21 and 22 within, 23 overlaps, 26 crosses, 27 line coincidence, 32 intersects,
// 33 disjoint. Contacts within the run's XY tolerance count: the engine snaps both sides onto
// the run's grid and to each other at the tolerance before it computes the matrix.
//
// Both functions only read their inputs: curves crossed by other segments are cut on copies,
// and no spatial reference of the caller is changed (a reference without a usable tolerance
// gives way to the default grid of the inputs' extent for the run). Each input is exported
// once and converted once per call; no process lock is held around the engine (every thread
// has its own context). No COM object is made.
#pragma once

#include <cstdint>
#include <vector>

#include "qn/qn.h"
#include "vexa/arrays.h"
#include "vexa/geometry.h"

namespace KOVA {

// Engine runs counted on this thread (the relations' pre-filters decide without one).
uint64_t g_QNRelationRuns();

// Whether a option b holds, for a and b polylines or polygons (envelopes, rings, paths and
// segments are read as polygons and polylines, from copies). Envelopes apart by more than the
// tolerance, within asked of a higher dimension in a lower one, and within a polygon decided by
// its boxes or by one point far from its boundary give the answer without an engine run.
// Status {0,0} with *answer written; a failed run (an input that cannot be read, an engine
// failure, a curve split that fails) is that status with *answer left false. {2,13} for an
// unknown option or an input of another type; E_POINTER-like misuse (null a, b or answer)
// is {2,13} too.
QN_Status g_QNRelation(int32_t option, IGeometry* a, IGeometry* b, bool* answer);

// The option of each relation value 0 .. 10 of a bag's N x M RelationEx (its members first, the
// other bag's second); 0 for another value.
int32_t g_QNRelationOption(LONG relation);

// Every pair (i, j) for which first[i] option second[j] holds, i indexing first and j second
// whatever the dimensions (the engine may take the sets swapped; the pairs never are),
// ascending by i, then j. Members are polylines and polygons; an empty member stands in no
// relation but disjoint. Candidate pairs come from the members' envelopes grown by the
// tolerance (an STRtree over the second set, each member of the first prepared once);
// disjoint is the complement of the pairs that meet, so far pairs cost no relate. sr is the
// run's spatial reference (the first set's owner's; null: the first member's that has one,
// else the default grid of the extent). Status {0,0} with pairs replaced; on failure pairs is
// left empty. {2,13} for an unknown option, a null array with a positive count, a negative
// count or a member of another type; an engine tuple naming a member outside the sets is
// {3,109}, never a pair. Given curved, a run whose members hold curves is not made: status
// {0,0}, no pairs and *curved true (members read in place are straight ones alone).
QN_Status g_QNRelationNxM(int32_t option, ISpatialReference* sr, IGeometry* const* first, int32_t firstCount,
                          IGeometry* const* second, int32_t secondCount, std::vector<kovaRelationPair>& pairs,
                          bool* curved = nullptr);

}  // namespace KOVA
