// What the curves' densification needs beyond their kernel values, for whoever densifies a
// curve value without its segment object (a part's curve records, the engine's input arrays).
#pragma once

#include <vector>

#include "geometry/formats/CurveRecords.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/DensePlaces.h"

namespace KOVA {

// The deviation a Bezier curve's densification within a deviation retries with when count lines
// do not hold it (BezierCurveImpl::DenseFallback): the chord height that count lines of equal
// turn leave on the circular arc of the curve's length through its ends. 0 or NaN where that
// arc is a line or cannot be made. Leaves no error record.
double g_BezierFallbackDeviation(const BezierCurveImpl& curve, LONG count, void* context);

// The most lines one curve becomes in a densification within a deviation.
inline constexpr LONG c_CurveDensifyPieceLimit = 12000;

// How the pieces of a densified curve take Z, M and IDs from the curve's ends: by the linear
// rule at each vertex's ratio (DenseAttributes::LinearAt), or by the curve's own interpolation
// between consecutive ratios (DenseAttributes::Subsegment, a Bezier curve's).
enum class DenseValues { Linear, Subsegment };

// The vertices of a curve's densification into at most capacity chords, as the segments'
// Densify places them: points from the curve's start to its end (points a kernel could not
// compute are left out) and, with ratios, each one's ratio along the curve by which its Z, M and
// ID are given (an arc's summed step by step, as its equal division counts them). Covers circular
// arcs, Bezier curves within a deviation (or of no size) and elliptic arcs that are neither a
// point nor a line; false, writing nothing, for the others, which divide as their chord or
// their equal lengths. The curve's caches refresh as its segment's would. Runs under kernel
// tolerance scopes of the curve's own size; throws std::bad_alloc.
struct DenseCurvePlaces {
  std::vector<WKSPoint> points;
  std::vector<double> ratios;
  DenseValues values = DenseValues::Linear;
  // Scratch kept between calls.
  std::vector<DensePlace> places;
  std::vector<double> vs;
};
bool g_DenseCurvePlaces(CurveRecords::CurveValue& curve, double maxDeviation, bool byAngle, double angularTolerance,
                        LONG capacity, bool ratios, DenseCurvePlaces& out);

}  // namespace KOVA
