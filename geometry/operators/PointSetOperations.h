// The set operations of points and multipoints with each other: intersection, union,
// difference and symmetric difference, as rows of the pair table (PairTable.h). Each kernel
// reads its operands once as point records, computes on those and writes one new result; the
// operands are never changed and the result shares no point object with them.
//
// Which points are the same: IsEqual's rule (XY within the tolerance in force, L1) in the point
// kernels, Compare's (XY within the resolution) in the sorted merges of two multipoints. The
// caller's first operand decides whose point survives and whose awareness the result takes;
// `inCallerOrder` is false when the table handed the operands swapped.
#pragma once

#include <vector>

#include "geometry/core/PointRecords.h"
#include "geometry/operators/PairTable.h"
#include "vexa/geometry.h"

namespace KOVA {

// A point or multipoint read once.
struct PointOperand {
  std::vector<_WKSPointVA> points;  // index order; a point's one record (NaN X, Y when empty)
  LONG awareness = 0;
  bool knownSimple = false;
  ISpatialReference* spatialReference = nullptr;  // the operand's, not held
};
// E_INVALIDARG for a geometry that is neither a point nor a point collection.
HRESULT g_ReadPointOperand(IGeometry* g, PointOperand& out);

namespace SetKernels {

// Results: a new point (the point pairs' intersection and difference, a point minus a
// multipoint) or a new multipoint (everything else), reference count 1.
HRESULT IntersectPtPt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT IntersectPtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result);
HRESULT IntersectMptMpt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT UnionPtPt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT UnionPtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result);
HRESULT UnionMptMpt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT DifferencePtPt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT DifferencePtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result);
HRESULT DifferenceMptPt(IGeometry* multipoint, IGeometry* point, bool inCallerOrder, IGeometry** result);
HRESULT DifferenceMptMpt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT SymmetricDifferencePtPt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);
HRESULT SymmetricDifferencePtMpt(IGeometry* point, IGeometry* multipoint, bool inCallerOrder, IGeometry** result);
HRESULT SymmetricDifferenceMptMpt(IGeometry* a, IGeometry* b, bool inCallerOrder, IGeometry** result);

// Points and multipoints with polylines and polygons (PointPolycurveSetOperations.cpp). A
// vertex meets a polygon inside it or on its boundary, a polyline on it, within the tolerance.
// Differences keep the vertices that meet nothing, in index order, each with its own
// awareness and values in a result aware of nothing. Intersections keep those that meet, in
// index order: when the polycurve is the caller's first operand and aware of an attribute, a
// vertex on the boundary (on the polyline) becomes the segment's nearest point with the
// attributes the segment has there; otherwise a copy, aware as the caller's first operand is.
HRESULT DifferencePtPl(IGeometry* point, IGeometry* polyline, bool inCallerOrder, IGeometry** result);
HRESULT DifferencePtPo(IGeometry* point, IGeometry* polygon, bool inCallerOrder, IGeometry** result);
HRESULT DifferenceMptPl(IGeometry* multipoint, IGeometry* polyline, bool inCallerOrder, IGeometry** result);
HRESULT DifferenceMptPo(IGeometry* multipoint, IGeometry* polygon, bool inCallerOrder, IGeometry** result);
HRESULT IntersectPlPt(IGeometry* polyline, IGeometry* point, bool inCallerOrder, IGeometry** result);
HRESULT IntersectPoPt(IGeometry* polygon, IGeometry* point, bool inCallerOrder, IGeometry** result);
HRESULT IntersectPlMpt(IGeometry* polyline, IGeometry* multipoint, bool inCallerOrder, IGeometry** result);
HRESULT IntersectPoMpt(IGeometry* polygon, IGeometry* multipoint, bool inCallerOrder, IGeometry** result);

}  // namespace SetKernels

// The records of a that have (keep) or have not (!keep) a partner in b by Compare's rule with
// the resolution, a asking, in ascending order; duplicates within a all share their fate.
std::vector<_WKSPointVA> g_MergePointRecords(const PointOperand& a, const PointOperand& b, double resolution,
                                             bool keep);

}  // namespace KOVA
