// Curves cut where other segments cross them, before an engine run. The engine sees a curve only
// as the chords it was densified into, so a crossing left alone would be found on a chord, off
// the curve. Every crossing of a curve (circular arc, Bezier curve or elliptic arc) with any
// segment of the inputs, the curve's own geometry included, becomes one vertex that both
// segments share: the same point, bit for bit, on both sides, each side cut into its own
// pieces (sub-arcs of the same circle or ellipse, the Bezier curve's own subdivision).
//
// Geometries whose segments come close to a curve without a clean crossing (a near miss within
// the tolerance, a touch, a thin sliver between two crossings, a pair the kernels cannot
// settle) are marked: they are densified with the finer deviation.
//
// The search and the cuts run on segment values (lines as their ends, curves as their kernel
// values); the geometries are read once and each cut segment is replaced in its part's records
// by the records of its pieces, no segment object made. Every call keeps its own scratch, so
// calls on several threads share nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kernel/SegmentValue.h"
#include "vexa/geometry.h"

namespace KOVA {

// One segment of the inputs, as a value borrowed for the search. A call's segments are listed
// by geometry, part and index ascending.
struct SplitSegment {
  int32_t geometry, part, index;
  SegmentRef value;
};

// Where one segment is cut: its ratio along the segment's length (strictly inside) and the
// vertex both crossing segments take there.
struct CurveCut {
  int32_t geometry, part, index;
  double ratio;
  WKSPoint point;
};

// The order the cuts are applied in: geometry and part ascending, then segment index and ratio
// descending (so a cut never moves the index or ratio of one still to come), a NaN ratio after
// every number. A strict weak order on every input.
bool g_CurveCutBefore(const CurveCut& p, const CurveCut& q);

// Sorts the cuts in that order and drops every cut of a segment that lies within xyTolerance of
// the one kept before it on that segment (a crossing found twice, or two closer than the
// tolerance), and every cut whose ratio is not a number. A kept cut on another segment at the
// point of a dropped one takes the kept point in its place, so that crossing segments still
// share one vertex.
void g_SortCurveCuts(std::vector<CurveCut>& cuts, double xyTolerance);

// Whether segment a and curve b, which cross at the given points (ratios along each), leave a
// region the engine could not resolve: an end of either lies over the other (projecting
// strictly inside it) farther than xyTolerance but nearer than gap, or between two consecutive
// crossings the two stretches never part by more than gap.
bool g_UnsafeGap(SegmentRef a, SegmentRef b, double xyTolerance, double gap, int crossings, const WKSPoint* points,
                 const double* ratiosA, const double* ratiosB);

// The cuts of the segments and the geometries to mark. Each curve meets every segment (curves
// included, each pair once) whose box, grown by tolerance, meets its box. marks holds one entry
// per geometry (grown when needed); a set entry skips the closeness tests of pairs whose both
// geometries are marked. Answers the cuts sorted and without repeats (g_SortCurveCuts). Runs
// under the tolerance in force; throws std::bad_alloc.
std::vector<CurveCut> g_FindCurveCuts(std::span<const SplitSegment> segments, double tolerance, double xyTolerance,
                                      std::vector<uint8_t>& marks);

// The engine's status record: code 0 is success whatever the category.
struct SplitStatus {
  int32_t category;
  int32_t code;
};

// Cuts the curves of the inputs and the segments that cross them, under the tolerances of sr,
// and marks the geometries whose segments come within tolerance of a curve without a clean
// crossing. Only the library's own polylines and polygons take part; null entries and other
// geometries are passed over. With splitCopy, a geometry that is cut or marked is cloned first,
// the clone takes its place in the array (the array's reference to the original is released)
// and the caller's geometry is left exactly as it was; without it the geometries are cut and
// marked in place. {0, 0} when the call ends normally (also when nothing was cut), {0, 2} when
// memory runs out, {-1, VX_E_KERNEL_FAILURE} for any other failure; cuts made stay made.
SplitStatus g_SplitAtCurves(ISpatialReference* sr, double tolerance, bool splitCopy, LONG count,
                            IGeometry** geometries);

}  // namespace KOVA
