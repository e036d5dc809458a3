// What the Bezier curve does not do yet: each operation answers E_NOTIMPL with an error record
// until its source file takes it over. Grouped by the file that will own each.
#include "geometry/segments/BezierCurve.h"

namespace KOVA {

// ==== BezierCurve.cpp ====

// ==== end BezierCurve.cpp ====

// ==== BezierTangents.cpp ====

// ==== end BezierTangents.cpp ====

// ==== BezierRecords.cpp ====

// ==== end BezierRecords.cpp ====

// ==== BezierTopology.cpp ====

HRESULT BezierCurve::QueryAreaCorrection(double*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::QueryCentroidCorrection(double*, double*, double*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::get_YAtX(WKSPoint*, double*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::BreakOverlap(ITopologicalSegment*, ITopologicalSegment*, ITopologicalSegment**, LONG*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::SplitYMonotonic(LONG*, ITopologicalSegment**, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::get_IsShort(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::get_IsCounterClockwise2(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::SplitYMonotonicEx(LONG*, ITopologicalSegment**, VARIANT_BOOL*, ITopologicalSegment2**) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT BezierCurve::CompareYMonotonicSegments(ISegment*, short*, SegmentOrderEnum*) { return PendingAnswer(this, IID_ITopologicalSegment); }

// ==== end BezierTopology.cpp ====

// ==== BezierProjection.cpp ====

HRESULT BezierCurve::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT BezierCurve::GeographicShift(double) { return PendingAnswer(this, IID_IGeometry); }

// ==== end BezierProjection.cpp ====

// ==== BezierCurveQueries.cpp ====

// ==== end BezierCurveQueries.cpp ====

// ==== BezierDensify.cpp ====

HRESULT BezierCurve::Densify(LONG, double, LONG*, ILine**) { return PendingAnswer(this, IID_ISegment); }
HRESULT BezierCurve::get_MaxDenseSegments(double, LONG*) { return PendingAnswer(this, IID_ISegment); }

// ==== end BezierDensify.cpp ====

// ==== BezierSplit.cpp ====

HRESULT BezierCurve::GetSubcurve(double, double, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_ISegment); }
HRESULT BezierCurve::SplitAtDistance(double, VARIANT_BOOL, ISegment**, ISegment**) { return PendingAnswer(this, IID_ISegment); }
HRESULT BezierCurve::SplitDivideLength(double, double, VARIANT_BOOL, LONG*, ISegment**) { return PendingAnswer(this, IID_ISegment); }

// ==== end BezierSplit.cpp ====

// ==== BezierCrossings.cpp ====

// ==== end BezierCrossings.cpp ====

}  // namespace KOVA
