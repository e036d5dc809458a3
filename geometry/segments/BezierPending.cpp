// What the Bezier curve does not do yet: each operation answers E_NOTIMPL with an error record
// until its source file takes it over. Grouped by the file that will own each.
#include "geometry/segments/BezierCurve.h"

namespace KOVA {

// ==== BezierCurve.cpp ====

HRESULT BezierCurve::QueryEnvelope(IEnvelope*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::SnapToSpatialReference() { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::GeoNormalize() { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::GeoNormalizeFromLongitude(double) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::put_FromPoint(IPoint*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::put_ToPoint(IPoint*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::QueryFromPoint(IPoint*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::QueryToPoint(IPoint*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::ReverseOrientation() { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::get_IsClosed(VARIANT_BOOL*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::PutCoordsEx(IPoint*, IPoint*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::QueryWKSEnvelope(WKSEnvelope*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::Clone(IClone**) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::Assign(IClone*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::IsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::Move(double, double) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_IBezierCurve); }

// ==== end BezierCurve.cpp ====

// ==== BezierTangents.cpp ====

HRESULT BezierCurve::QueryChordLengthTangentAtFrom(IPoint*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::QueryChordLengthTangentAtTo(IPoint*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::SetChordLengthTangentAtFrom(IPoint*, VARIANT_BOOL) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::SetChordLengthTangentAtTo(IPoint*, VARIANT_BOOL) { return PendingAnswer(this, IID_IBezierCurve); }
HRESULT BezierCurve::ConstructTangentsAtEndpoints(ILine*, ILine*) { return PendingAnswer(this, IID_IBezierCurve); }

// ==== end BezierTangents.cpp ====

// ==== BezierRecords.cpp ====

HRESULT BezierCurve::get_KOVASegmentSize(LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::ImportFromKOVASegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::ExportToKOVASegment(BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::ExportToKOVASegment2(short, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::get_WkbSegmentSize(LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::ImportFromWkbSegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::ExportToWkbSegment(LONG*, BYTE*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT BezierCurve::ExportToWin32Shape(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*) { return PendingAnswer(this, IID_IKOVASegment); }
LONG BezierCurve::GetWin32ShapeSize() { return 0; }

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

HRESULT BezierCurve::HorizontalIntersectionCount(WKSPoint*, VARIANT_BOOL*, LONG*) { return PendingAnswer(this, IID_ISegment); }
HRESULT BezierCurve::MaxDistanceFromLine(WKSPoint*, WKSPoint*, double, double, double, double*, double*, WKSPoint*) { return PendingAnswer(this, IID_ISegment); }
HRESULT BezierCurve::BasicEnvelopeIntersection(IEnvelope*, VARIANT_BOOL, double*, double*, LONG*, LONG*, VARIANT_BOOL) { return PendingAnswer(this, IID_ISegment); }

// ==== end BezierCrossings.cpp ====

}  // namespace KOVA
