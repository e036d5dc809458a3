// Points read as values (_WKSPointVA records) and the three orders and equalities that the
// multipoint and the point-set operations apply to them. They are kept apart on purpose:
//  - g_ComparePointRecords: a total order (X, then Y, then the attribute record, exactly; NaN
//    first), the only order a sort may use;
//  - g_ComparePointRecordsWithin: X and Y equal within a resolution, then the asking point's
//    attributes exactly; the equality test of a sorted merge, never a sort comparator (its
//    slack makes it no strict weak order);
//  - g_PointRecordsEqual: the point equality of the point operations, XY within the tolerance
//    in force (L1), Z and M within theirs, IDs exactly.
// A record with X or Y NaN stands for an empty point.
#pragma once

#include <vector>

#include "vexa/geometry.h"
#include "vexa/multipoint.h"

namespace KOVA {

// A point's record and its place in the operand it was read from.
struct IndexedPointRecord {
  _WKSPointVA point;
  LONG index;
};

inline bool g_IsEmptyRecord(const _WKSPointVA& p) { return p.m_x != p.m_x || p.m_y != p.m_y; }

// -1, 0 or 1; the attributes of the bits in awareness take part.
int g_ComparePointRecords(const _WKSPointVA& a, const _WKSPointVA& b, LONG awareness);
// Compare's rule, a asking: X and Y within the resolution, then, when a carries attributes
// (awarenessA not 0), the attributes both are aware of, without tolerance.
int g_ComparePointRecordsWithin(const _WKSPointVA& a, LONG awarenessA, const _WKSPointVA& b, LONG awarenessB,
                                double resolution);
// IsEqual's rule under the tolerances in force: both empty, or both not and within them.
bool g_PointRecordsEqual(const _WKSPointVA& a, LONG awarenessA, const _WKSPointVA& b, LONG awarenessB);

// Sorts by the total order, index as the last key (so equal records keep their index order).
void g_SortPointRecords(std::vector<IndexedPointRecord>& points, LONG awareness);

// The XY resolution of the reference (0 without one, or without an answer).
double g_XYResolutionOf(ISpatialReference* sr);

}  // namespace KOVA
