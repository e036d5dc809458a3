// What the edit representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/MIndexMgr.h"

namespace KOVA {

// ==== EditSegments.cpp ====

HRESULT EditPolyBase::get_SegmentCount(LONG*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::get_Segment(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::AddSegment(ISegment*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::QuerySegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::AddSegments(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::AddSegmentCollection(ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::InsertSegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::InsertSegmentCollection(LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::InsertSegmentCollectionEx(LONG, LONG, LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::ReplaceSegments(LONG, LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::ReplaceSegmentCollection(LONG, LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::RemoveSegments(LONG, LONG, VARIANT_BOOL) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::SetSegments(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::SetSegmentCollection(ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::get_EnumSegments(IEnumSegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::get_EnumCurve(IEnumCurve**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::HasNonLinearSegments(VARIANT_BOOL*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::get_IndexedEnumSegments(IGeometry*, IEnumSegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::SynchronizeEmptyAttributes() { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::SegmentsChanged() { return PendingAnswer(this, IID_ISegmentCollection); }

// ==== end EditSegments.cpp ====

// ==== EditPoints.cpp ====

HRESULT EditPolyBase::get_PointCount(LONG*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::get_Point(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::AddPoint(IPoint*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::UpdatePoint(LONG, IPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::QueryPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::InsertPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::InsertPointCollection(LONG, IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::AddPoints(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::AddPointCollection(IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::SetPoints(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::SetPointCollection(IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::RemovePoints(LONG, LONG) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::get_EnumVertices(IEnumVertex**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::AddWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::SetWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::QueryWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::InsertWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::ReplacePoints(LONG, LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::ReplacePointCollection(LONG, LONG, IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT EditPolyBase::QueryPoint(LONG, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::GetPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection2); }
HRESULT EditPolyBase::get_IndexedEnumVertices(IGeometry*, IEnumVertex**) { return PendingAnswer(this, IID_IPointCollection3); }
HRESULT EditPolyBase::AddWKSPointZs(LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT EditPolyBase::SetWKSPointZs(LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT EditPolyBase::QueryWKSPointZs(LONG, LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT EditPolyBase::InsertWKSPointZs(LONG, LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }

// ==== end EditPoints.cpp ====

// ==== EditShapes.cpp ====

HRESULT EditPolyBase::SetCircle(IPoint*, double) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::SetRectangle(IEnvelope*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT EditPolyBase::Move(double, double) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::Move3D(double, double, double) { return PendingAnswer(this, IID_IPolycurve); }

// ==== end EditShapes.cpp ====

// ==== EditCurve.cpp ====

HRESULT EditPolyBase::get_Length(double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::get_FromPoint(IPoint**) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::put_FromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::QueryFromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::get_ToPoint(IPoint**) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::put_ToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::QueryToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::QueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::QueryNormal(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::GetSubcurve(double, double, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::ReverseOrientation() { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::get_IsClosed(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT EditPolyBase::BasicQueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*, bool) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::BasicGet_IsClosed(VARIANT_BOOL*, bool) { return PendingAnswer(this, IID_IPolycurve); }

// ==== end EditCurve.cpp ====

// ==== EditSplit.cpp ====

HRESULT EditPolyBase::SplitAtPoint(IPoint*, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::SplitAtDistance(double, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::SplitAtPoints(IEnumVertex*, VARIANT_BOOL, VARIANT_BOOL, double, IEnumSplitPoint**) { return PendingAnswer(this, IID_IPolycurve2); }
HRESULT EditPolyBase::SplitAtDistances(LONG, double*, VARIANT_BOOL, VARIANT_BOOL, IEnumSplitPoint**) { return PendingAnswer(this, IID_IPolycurve2); }
HRESULT EditPolyBase::_SplitAtPoint(IPoint*, VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*) { return PendingAnswer(this, IID_IPolycurve); }
bool EditPolyBase::SplitAtDiscontinousParts() { return false; }
LONG EditPolyBase::ValidateSegmentOrientationAndConnectivity(double) { return 0; }

// ==== end EditSplit.cpp ====

// ==== EditHitTest.cpp ====

HRESULT EditPolyBase::HitTest(IPoint*, double, LONG, IPoint*, double*, LONG*, LONG*, VARIANT_BOOL*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IHitTest); }
HRESULT EditPolyBase::BasicHitTest(IPoint*, double, LONG, IPoint*, double*, LONG*, LONG*, VARIANT_BOOL*, VARIANT_BOOL*, bool) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolygon::HitTest(IPoint*, double, LONG, IPoint*, double*, LONG*, LONG*, VARIANT_BOOL*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IHitTest); }
HRESULT EditPolyline::HitTest(IPoint*, double, LONG, IPoint*, double*, LONG*, LONG*, VARIANT_BOOL*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IHitTest); }

// ==== end EditHitTest.cpp ====

// ==== EditDensify.cpp ====

HRESULT EditPolyBase::Densify(double, double) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::DensifyByAngle(double, double) { return PendingAnswer(this, IID_IPolycurve3); }
HRESULT EditPolyBase::DensifyByAngleEx(double, double, VARIANT_BOOL, LONG*, kovaOriginalSegmentMapping**) { return PendingAnswer(this, IID_IPolycurve3); }
HRESULT EditPolyBase::DensifyEx(double, double, VARIANT_BOOL, LONG*, kovaOriginalSegmentMapping**) { return PendingAnswer(this, IID_IPolycurve3); }
HRESULT EditPolyBase::BasicDensify(double, double, bool, bool, LONG*, kovaOriginalSegmentMapping**, bool) { return PendingAnswer(this, IID_IPolycurve); }

// ==== end EditDensify.cpp ====

// ==== EditConstruct.cpp ====

HRESULT EditPolyBase::ConstructOffset(IPolycurve*, double, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_IConstructCurve); }
HRESULT EditPolyBase::ConstructExtended(ICurve*, ICurve*, LONG, VARIANT_BOOL*) { return PendingAnswer(this, IID_IConstructCurve); }
HRESULT EditPolyBase::ApproximateByBeziers(IPolycurve*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_IConstructCurve2); }
HRESULT EditPolyBase::ConstructExtendedEx(ICurve*, ICurve*, LONG, VARIANT_BOOL*, IEnumSegment**) { return PendingAnswer(this, IID_IConstructCurve3); }

// ==== end EditConstruct.cpp ====

// ==== EditAttributes.cpp ====

HRESULT EditPolyBase::get_ZMin(double*) { return PendingAnswer(this, IID_IZCollection); }
HRESULT EditPolyBase::get_ZMax(double*) { return PendingAnswer(this, IID_IZCollection); }
HRESULT EditPolyBase::MultiplyZs(double) { return PendingAnswer(this, IID_IZCollection); }
HRESULT EditPolyBase::OffsetZs(double) { return PendingAnswer(this, IID_IZCollection); }
HRESULT EditPolyBase::get_ZVertical(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZ); }
HRESULT EditPolyBase::InterpolateZsBetween(LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IZ); }
HRESULT EditPolyBase::CalculateNonSimpleZs() { return PendingAnswer(this, IID_IZ); }
HRESULT EditPolyBase::SetConstantZ(double) { return PendingAnswer(this, IID_IZ2); }
HRESULT EditPolyBase::SetNonSimpleZs(double) { return PendingAnswer(this, IID_IZ2); }
HRESULT EditPolyBase::get_VertexAttributeSimple(kovaGeometryAttributes, VARIANT_BOOL*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::get_VertexAttributeMin(kovaGeometryAttributes, double*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::get_VertexAttributeMax(kovaGeometryAttributes, double*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::MultiplyVertexAttributes(kovaGeometryAttributes, double) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::OffsetVertexAttributes(kovaGeometryAttributes, double) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::InterpolateVertexAttributesBetween(kovaGeometryAttributes, LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::ExtrapolateVertexAttributes(kovaGeometryAttributes, LONG, LONG, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::TransferAttributes(IGeometry*, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT EditPolyBase::CalculateNonSimpleVertexAttributes2(kovaGeometryAttributes, VARIANT_BOOL, VARIANT_BOOL) { return PendingAnswer(this, IID_IVertexAttribute2); }
HRESULT EditPolyBase::ReplaceVertexAttributes(kovaGeometryAttributes, double, double) { return PendingAnswer(this, IID_IVertexAttribute2); }
HRESULT EditPolyBase::get_AttributeAwareness(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT EditPolyBase::put_AttributeAwareness(LONG) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT EditPolyBase::get_AttributeDefined(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT EditPolyBase::get_AttributeSimple(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT EditPolyBase::DropAttribute(LONG) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT EditPolyBase::ClearAttributesAndAwareness() { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT EditPolyBase::get_ZAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT EditPolyBase::put_ZAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IZAware); }
HRESULT EditPolyBase::get_ZSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT EditPolyBase::DropZs() { return PendingAnswer(this, IID_IZAware); }
HRESULT EditPolyBase::get_PointIDAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT EditPolyBase::put_PointIDAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT EditPolyBase::get_PointIDSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT EditPolyBase::DropPointIDs() { return PendingAnswer(this, IID_IPointIDAware); }
void EditPolyBase::UpdateAttributes() {}
HRESULT EditPolyBase::ExtrapolateAttribute(kovaGeometryAttributes, kovaExtrapolationEnum, LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolygon::CalculateNonSimpleZs() { return PendingAnswer(this, IID_IZ); }

// ==== end EditAttributes.cpp ====

// ==== EditMs.cpp ====

HRESULT EditPolyBase::get_MMonotonic(kovaMMonotonicEnum*) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::InsertMAtDistance(double, double, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::ReverseMsOrder() { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::InterpolateMsBetween(LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::SetAndInterpolateMsBetween(double, double) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::SetMsAsDistance(VARIANT_BOOL) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::ExtrapolateMs(kovaExtrapolationEnum, LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::CalculateNonSimpleMs() { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::get_MMonotonicity(LONG*) { return PendingAnswer(this, IID_IMSegmentation3); }
HRESULT EditPolyBase::QueryFirstLastM(double*, double*) { return PendingAnswer(this, IID_IMSegmentation3); }
HRESULT EditPolyBase::OrientByMs() { return PendingAnswer(this, IID_IMSegmentation3); }
HRESULT EditPolyBase::get_MAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT EditPolyBase::put_MAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IMAware); }
HRESULT EditPolyBase::get_MSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT EditPolyBase::DropMs() { return PendingAnswer(this, IID_IMAware); }
HRESULT EditPolyBase::get_MMin(double*) { return PendingAnswer(this, IID_IMCollection); }
HRESULT EditPolyBase::get_MMax(double*) { return PendingAnswer(this, IID_IMCollection); }
HRESULT EditPolyBase::MultiplyMs(double) { return PendingAnswer(this, IID_IMCollection); }
HRESULT EditPolyBase::OffsetMs(double) { return PendingAnswer(this, IID_IMCollection); }

// ==== end EditMs.cpp ====

// ==== EditMQueries.cpp ====

HRESULT EditPolyBase::GetMsAtDistance(double, VARIANT_BOOL, VARIANT*) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::GetDistancesAtM(VARIANT_BOOL, double, VARIANT*) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::GetPointsAtM(double, double, IGeometryCollection**) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::GetSubcurveBetweenMs(double, double, IGeometryCollection**) { return PendingAnswer(this, IID_IMSegmentation); }
HRESULT EditPolyBase::GetSubcurveBetweenMsEx(double, double, LONG*, LONG*, IGeometryCollection**) { return PendingAnswer(this, IID_IMSegmentation2); }
HRESULT EditPolyBase::GetNormalsAtM(double, double, IGeometryCollection**) { return PendingAnswer(this, IID_IMSegmentation2); }
MIndexMgr* EditPolyBase::GetMIndex() { return nullptr; }

// ==== end EditMQueries.cpp ====

// ==== EditCalibrate.cpp ====

HRESULT EditPolyBase::SetMsAsDistance2(IPoint*, double, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IMSegmentation2); }
HRESULT EditPolyBase::UpdateMsByDistance(LONG, LONG, LONG, LONG, double, double, LONG, VARIANT_BOOL) { return PendingAnswer(this, IID_IMSegmentation2); }
HRESULT EditPolyBase::UpdateMsByMs(LONG, LONG, LONG, LONG, double, double, LONG) { return PendingAnswer(this, IID_IMSegmentation2); }
HRESULT EditPolyBase::CalibrateByDistance(IEnumVertex*, LONG, VARIANT_BOOL, double, IEnumSplitPoint**) { return PendingAnswer(this, IID_IMSegmentation2); }
HRESULT EditPolyBase::CalibrateByMs(IEnumVertex*, LONG, double, IEnumSplitPoint**) { return PendingAnswer(this, IID_IMSegmentation2); }
HRESULT EditPolyBase::UpdateAllMsByMs(IPoint*, double, double, VARIANT_BOOL) { return PendingAnswer(this, IID_IMSegmentation2); }

// ==== end EditCalibrate.cpp ====

// ==== EditPending.cpp ====

HRESULT EditPolyBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeoNormalize() { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeoNormalizeFromLongitude(double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT EditPolyBase::GeodesicDensify(double) { return PendingAnswer(this, IID_IPolycurve4); }
HRESULT EditPolyBase::InterpolateFromSurface(IFunctionalSurface*) { return PendingAnswer(this, IID_IZ); }
HRESULT EditPolyBase::get_IsSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Simplify() { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::Cut(IPolycurve*, IGeometry**, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_Boundary(IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT EditPolyBase::get_IsSimpleEx(kovaNonSimpleReasonEnum*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator3); }
HRESULT EditPolyBase::get_WkbSize(LONG*) { return PendingAnswer(this, IID_IWkb); }
HRESULT EditPolyBase::ExportToWkb(LONG*, BYTE*) { return PendingAnswer(this, IID_IWkb); }
HRESULT EditPolyBase::ImportFromWkb(LONG*, BYTE*) { return PendingAnswer(this, IID_IWkb); }
HRESULT EditPolyBase::ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IGeometry2); }
HRESULT EditPolyBase::GeoNormalizeEx(ISpatialReference*, double, BitSet*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT EditPolyBase::BasicProject(kovaTransformDirection, ISpatialReference*, double) { return PendingAnswer(this, IID_IPolycurve); }

// ==== end EditPending.cpp ====

// ==== EditPolygonPending.cpp ====

HRESULT EditPolygon::get_Area(double*) { return PendingAnswer(this, IID_IArea); }
HRESULT EditPolygon::get_Centroid(IPoint**) { return PendingAnswer(this, IID_IArea); }
HRESULT EditPolygon::get_LabelPoint(IPoint**) { return PendingAnswer(this, IID_IArea); }
HRESULT EditPolygon::QueryCentroid(IPoint*) { return PendingAnswer(this, IID_IArea); }
HRESULT EditPolygon::QueryLabelPoint(IPoint*) { return PendingAnswer(this, IID_IArea); }
HRESULT EditPolygon::SimplifyPreserveFromTo() { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::FindExteriorRing(IRing*, IRing**) { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::get_ExteriorRingCount(LONG*) { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::QueryExteriorRings(IRing**) { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::get_InteriorRingCount(IRing*, LONG*) { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::QueryInteriorRings(IRing*, IRing**) { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::Close() { return PendingAnswer(this, IID_IPolygon); }
HRESULT EditPolygon::QueryExteriorRingsEx(LONG, IRing**) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT EditPolygon::QueryInteriorRingsEx(IRing*, LONG, IRing**) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT EditPolygon::GetConnectedComponents(LONG, IPolygon**) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT EditPolygon::GetOutermostComponents(LONG, IPolygon**, VARIANT_BOOL*) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT EditPolygon::SimplifySpaghetti() { return PendingAnswer(this, IID_IPolygon3); }
HRESULT EditPolygon::SimplifyEx(VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL) { return PendingAnswer(this, IID_IPolygon3); }
HRESULT EditPolygon::get_ExteriorRingBag(IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }
HRESULT EditPolygon::get_InteriorRingBag(IRing*, IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }
HRESULT EditPolygon::get_ConnectedComponentBag(IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }
HRESULT EditPolygon::get_OutermostComponentBag(IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }

// ==== end EditPolygonPending.cpp ====

// ==== EditPolylinePending.cpp ====

HRESULT EditPolyline::Reshape(IPath*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IPolyline); }
HRESULT EditPolyline::SimplifyNetwork() { return PendingAnswer(this, IID_IPolyline); }
HRESULT EditPolyline::TouchCut(IPolyline*, IGeometry**, IGeometry**) { return PendingAnswer(this, IID_IPolyline2); }
HRESULT EditPolyline::SimplifyEx(VARIANT_BOOL) { return PendingAnswer(this, IID_IPolyline3); }
HRESULT EditPolyline::ReshapeEx(IPath*, VARIANT_BOOL, VARIANT_BOOL*) { return PendingAnswer(this, IID_IPolyline4); }
HRESULT EditPolyline::QueryPointsAndDistances(kovaSegmentExtension, double, IPoint*, VARIANT_BOOL, double*, IEnumPointAndDistance**) { return PendingAnswer(this, IID_IPolyline5); }
HRESULT EditPolyline::ConstructExtended(ICurve*, ICurve*, LONG, VARIANT_BOOL*) { return PendingAnswer(this, IID_IConstructCurve); }
HRESULT EditPolyline::ConstructExtendedEx(ICurve*, ICurve*, LONG, VARIANT_BOOL*, IEnumSegment**) { return PendingAnswer(this, IID_IConstructCurve3); }

// ==== end EditPolylinePending.cpp ====

// ==== EditEnumerators.cpp ====

IEnumSegment* NewEditEnumSegment(EditPolyBase&) { return nullptr; }
IEnumVertex* NewEditEnumVertex(EditPolyBase&) { return nullptr; }
IEnumCurve* NewEditEnumCurve(EditPolyBase&, double) { return nullptr; }

// ==== end EditEnumerators.cpp ====

// ==== SplitPointEnumVertex.cpp ====

IEnumSplitPoint* NewSplitPointEnumVertex(LONG, SplitPoint*, SplitPoint**) { return nullptr; }
IEnumSplitPoint* NewSplitPointEnumVertex(LONG, SplitPoint*) { return nullptr; }
IEnumPointAndDistance* NewPointAndDistanceEnumVertex(LONG, PointAndDistance*) { return nullptr; }

// ==== end SplitPointEnumVertex.cpp ====

// ==== MIndexMgr.cpp ====

MIndexMgr::MIndexMgr(EditPolyBase& owner) : m_owner(&owner) {}
MIndexMgr::~MIndexMgr() = default;
HRESULT MIndexMgr::GetPointsAtM(double, double, IGeometryCollection*) { return E_NOTIMPL; }
HRESULT MIndexMgr::GetNormalsAtM(double, double, IGeometryCollection*) { return E_NOTIMPL; }
HRESULT MIndexMgr::GetSubcurveBetweenMs(double, double, IGeometryCollection*) { return E_NOTIMPL; }

// ==== end MIndexMgr.cpp ====

}  // namespace KOVA
