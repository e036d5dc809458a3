// What the elliptic arc does not do yet: each operation answers E_NOTIMPL with an error record
// until its source file takes it over. Grouped by the file that will own each.
#include "geometry/segments/EllipticArc.h"

namespace KOVA {

// ==== EllipticArc.cpp ====

HRESULT EllipticArc::put_FromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::put_ToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryFromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::ReverseOrientation() { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::PutCoordsEx(IPoint*, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::Clone(IClone**) { return PendingAnswer(this, IID_IClone); }
HRESULT EllipticArc::Assign(IClone*) { return PendingAnswer(this, IID_IClone); }
HRESULT EllipticArc::IsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IClone); }
HRESULT EllipticArc::Move(double, double) { return PendingAnswer(this, IID_ITransform2D); }

// ==== end EllipticArc.cpp ====

// ==== EllipticArcAccessors.cpp ====

HRESULT EllipticArc::QueryCoords(VARIANT_BOOL, IPoint*, IPoint*, IPoint*, double*, double*, VARIANT_BOOL*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::PutCoords(VARIANT_BOOL, IPoint*, IPoint*, IPoint*, double, double, kovaArcOrientation) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::QueryCoordsByAngle(VARIANT_BOOL, IPoint*, double*, double*, double*, double*, double*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::PutCoordsByAngle(VARIANT_BOOL, IPoint*, double, double, double, double, double) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_CenterPoint(IPoint**) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::QueryCenterPoint(IPoint*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::GetAxes(double*, double*, double*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::PutAxes(double, double) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_FromAngle(VARIANT_BOOL, double*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::put_FromAngle(VARIANT_BOOL, double) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_ToAngle(VARIANT_BOOL, double*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::put_ToAngle(VARIANT_BOOL, double) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_CentralAngle(double*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::put_CentralAngle(double) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_IsPoint(VARIANT_BOOL*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_IsLine(VARIANT_BOOL*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_IsCounterClockwise(VARIANT_BOOL*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::put_IsCounterClockwise(VARIANT_BOOL) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_IsMinor(VARIANT_BOOL*) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::put_IsMinor(VARIANT_BOOL) { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::Complement() { return PendingAnswer(this, IID_IEllipticArc); }
HRESULT EllipticArc::get_IsCircular(VARIANT_BOOL*) { return PendingAnswer(this, IID_IEllipticArc); }

// ==== end EllipticArcAccessors.cpp ====

// ==== EllipticArcConstructionOps.cpp ====

HRESULT EllipticArc::ConstructEnvelope(IEnvelope*) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructUpToFivePoints(IPoint*, IPoint*, IPoint*, IPoint*, IPoint*) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructQuarterEllipse(IPoint*, IPoint*, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructTwoPointsEnvelope(IPoint*, IPoint*, IEnvelope*, kovaArcOrientation) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructCircularArc(ICircularArc*) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructUpToFivePointsEx(IPoint*, IPoint*, IPoint*, IPoint*, IPoint*, LONG*) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructClosedUpToFivePoints(VARIANT_BOOL, IPoint*, IPoint*, IPoint*, IPoint*, IPoint*, LONG*) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::ConstructUpToFivePointsImpl(const VARIANT_BOOL*, IPoint*, IPoint*, IPoint*, IPoint*, IPoint*, LONG*) { return PendingAnswer(this, IID_IConstructEllipticArc); }
HRESULT EllipticArc::Reconstruct5Points(bool, WKSPoint*) { return PendingAnswer(this, IID_IConstructEllipticArc); }

// ==== end EllipticArcConstructionOps.cpp ====

// ==== EllipticArcRecords.cpp ====

HRESULT EllipticArc::get_KOVASegmentSize(LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT EllipticArc::ImportFromKOVASegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT EllipticArc::ExportToKOVASegment(BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT EllipticArc::ExportToKOVASegment2(short, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT EllipticArc::get_WkbSegmentSize(LONG*) { return PendingAnswer(this, IID_IWkbSegment); }
HRESULT EllipticArc::ImportFromWkbSegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) { return PendingAnswer(this, IID_IWkbSegment); }
HRESULT EllipticArc::ExportToWkbSegment(LONG*, BYTE*) { return PendingAnswer(this, IID_IWkbSegment); }
HRESULT EllipticArc::ExportToWin32Shape(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*) { return PendingAnswer(this, IID_IWin32Shape); }
LONG EllipticArc::GetWin32ShapeSize() { return 0; }
HRESULT EllipticArc::get_MaxDenseSegments(double, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }

// ==== end EllipticArcRecords.cpp ====

// ==== EllipticArcQueries.cpp ====

HRESULT EllipticArc::QueryEnvelope(IEnvelope*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EllipticArc::get_IsClosed(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::get_Length(double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryPointsAndDistances(kovaSegmentExtension, double, IPoint*, VARIANT_BOOL, double*, IEnumPointAndDistance**) { return PendingAnswer(this, IID_ICurve); }
HRESULT EllipticArc::QueryWKSEnvelope(WKSEnvelope*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::QueryCurvature(double, VARIANT_BOOL, double*, ILine*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::ConvertDistanceMeasureToRatio(double, double*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::QueryAreaCorrection(double*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::QueryCentroidCorrection(double*, double*, double*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::HorizontalIntersectionCount(WKSPoint*, VARIANT_BOOL*, LONG*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::MaxDistanceFromLine(WKSPoint*, WKSPoint*, double, double, double, double*, double*, WKSPoint*) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::get_YAtX(WKSPoint*, double*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT EllipticArc::get_IsShort(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT EllipticArc::get_IsCounterClockwise2(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT EllipticArc::QueryNearestPoint(IPoint*, kovaSegmentExtension, IPoint*) { return PendingAnswer(this, IID_IProximityOperator); }
HRESULT EllipticArc::BasicEnvelopeIntersection(IEnvelope*, VARIANT_BOOL, double*, double*, LONG*, LONG*, VARIANT_BOOL) { return PendingAnswer(this, IID_ISegment); }

// ==== end EllipticArcQueries.cpp ====

// ==== EllipticArcSplit.cpp ====

HRESULT EllipticArc::BreakOverlap(ITopologicalSegment*, ITopologicalSegment*, ITopologicalSegment**, LONG*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT EllipticArc::SplitYMonotonic(LONG*, ITopologicalSegment**, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalSegment); }
HRESULT EllipticArc::SplitYMonotonicEx(LONG*, ITopologicalSegment**, VARIANT_BOOL*, ITopologicalSegment2**) { return PendingAnswer(this, IID_ITopologicalSegment); }

// ==== end EllipticArcSplit.cpp ====

// ==== EllipticArcTransform.cpp ====

HRESULT EllipticArc::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EllipticArc::SnapToSpatialReference() { return PendingAnswer(this, IID_IGeometry); }
HRESULT EllipticArc::GeographicShift(double) { return PendingAnswer(this, IID_ISegment); }
HRESULT EllipticArc::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_ITransform2D); }

// ==== end EllipticArcTransform.cpp ====

}  // namespace KOVA
