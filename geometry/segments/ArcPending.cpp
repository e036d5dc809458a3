// What the arc does not do yet: each operation answers E_NOTIMPL with an error record until
// its source file takes it over. Grouped by the file that will own each.
#include "geometry/segments/Arc.h"

namespace KOVA {

// ==== Arc.cpp ====

HRESULT Arc::QueryEnvelope(IEnvelope*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::SnapToSpatialReference() { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::GeoNormalize() { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::GeoNormalizeFromLongitude(double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::Clone(IClone**) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::Assign(IClone*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::IsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::Move(double, double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::Scale(IPoint*, double, double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_IGeometry); }

// ==== end Arc.cpp ====

// ==== ArcProperties.cpp ====

// ==== end ArcProperties.cpp ====

// ==== ArcSegmentQueries.cpp ====

HRESULT Arc::get_Length(double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryFromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryPointsAndDistances(kovaSegmentExtension, double, IPoint*, VARIANT_BOOL, double*, IEnumPointAndDistance**) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryCurvature(double, VARIANT_BOOL, double*, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryAreaCorrection(double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryCentroidCorrection(double*, double*, double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryWKSEnvelope(WKSEnvelope*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::HorizontalIntersectionCount(WKSPoint*, VARIANT_BOOL*, LONG*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::MaxDistanceFromLine(WKSPoint*, WKSPoint*, double, double, double, double*, double*, WKSPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::ConvertDistanceMeasureToRatio(double, double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryWKSFromPoint(WKSPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryWKSToPoint(WKSPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::get_YAtX(WKSPoint*, double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::SplitYMonotonic(LONG*, ITopologicalSegment**, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::get_IsShort(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::QueryNearestPoint(IPoint*, kovaSegmentExtension, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Arc::BasicEnvelopeIntersection(IEnvelope*, VARIANT_BOOL, double*, double*, LONG*, LONG*, VARIANT_BOOL) { return PendingAnswer(this, IID_ICurve); }

// ==== end ArcSegmentQueries.cpp ====

// ==== ArcRecords.cpp ====

HRESULT Arc::get_KOVASegmentSize(LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::get_MaxDenseSegments(double, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::ImportFromKOVASegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::ExportToKOVASegment(BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::ExportToKOVASegment2(short, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::get_WkbSegmentSize(LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::ImportFromWkbSegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::ExportToWkbSegment(LONG*, BYTE*) { return PendingAnswer(this, IID_IKOVASegment); }
HRESULT Arc::ExportToWin32Shape(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*) { return PendingAnswer(this, IID_IKOVASegment); }
LONG Arc::GetWin32ShapeSize() { return 0; }

// ==== end ArcRecords.cpp ====

// ==== ArcConstructions.cpp ====

HRESULT Arc::ConstructCircle(IPoint*, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructEndPointsAngle(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructEndPointsArc(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructEndPointsTangent(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructThreePoints(IPoint*, IPoint*, IPoint*, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructArcDistance(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructChordDistance(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructChordDistanceEx(IPoint*, IPoint*, VARIANT_BOOL, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentDistance(IPoint*, IPoint*, VARIANT_BOOL, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusAndDistance(ISegment*, short, short, double, double, DistanceEnum, short) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructLineArc(ISegment*, short, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructLineArc(IPoint*, IPoint*) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructLineArc(IPoint*, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }

// ==== end ArcConstructions.cpp ====

// ==== ArcTangentConstructions.cpp ====

HRESULT Arc::ConstructTangentRadiusArc(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusChord(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusChordEx(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentRadiusAngle(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAngleArc(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAngleChord(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAngleTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentChordArc(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentChordTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentArcTangent(ISegment*, VARIANT_BOOL, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructTangentAndPoint(ISegment*, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingRadiusAngle(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingRadiusArc(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingRadiusChord(IPoint*, double, VARIANT_BOOL, double, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingRadiusTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingAngleArc(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingAngleChord(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingAngleTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingChordArc(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingChordTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }
HRESULT Arc::ConstructBearingArcTangent(IPoint*, double, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IConstructCircularArc); }

// ==== end ArcTangentConstructions.cpp ====

// ==== ArcDensify.cpp ====

HRESULT Arc::GetSubcurve(double, double, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_ISegment); }
HRESULT Arc::SplitAtDistance(double, VARIANT_BOOL, ISegment**, ISegment**) { return PendingAnswer(this, IID_ISegment); }
HRESULT Arc::SplitDivideLength(double, double, VARIANT_BOOL, LONG*, ISegment**) { return PendingAnswer(this, IID_ISegment); }
HRESULT Arc::Densify(LONG, double, LONG*, ILine**) { return PendingAnswer(this, IID_ISegment); }
HRESULT Arc::SplitYMonotonicEx(LONG*, ITopologicalSegment**, VARIANT_BOOL*, ITopologicalSegment2**) { return PendingAnswer(this, IID_ISegment); }

// ==== end ArcDensify.cpp ====

// ==== ArcOverlap.cpp ====

HRESULT Arc::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::GeographicShift(double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Arc::BreakOverlap(ITopologicalSegment*, ITopologicalSegment*, ITopologicalSegment**, LONG*) { return PendingAnswer(this, IID_IGeometry); }

// ==== end ArcOverlap.cpp ====

// ==== ArcFillets.cpp ====

// ==== end ArcFillets.cpp ====

}  // namespace KOVA
