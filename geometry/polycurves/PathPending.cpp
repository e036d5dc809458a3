// What the path base and the path do not do yet: each operation answers E_NOTIMPL with an
// error record until its source file takes it over. Grouped by the file that will own each.
#include "geometry/polycurves/Path.h"

namespace KOVA {

// ==== PathBase.cpp ====

HRESULT PathBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT PathBase::SnapToSpatialReference() { return PendingAnswer(this, IID_IGeometry); }
HRESULT PathBase::SynchronizeEmptyAttributes() { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::Assign(IClone*) { return PendingAnswer(this, IID_IClone); }
HRESULT PathBase::BuildCurves(LONG, const WKSPoint*, const double*, const double*, const LONG*, uint8_t, LONG, const BYTE*, const BYTE*, ISpatialReference*, LONG*) { return PendingAnswer(this, IID_IGeometry); }

// ==== end PathBase.cpp ====

// ==== Path.cpp ====

HRESULT Path::UpdatePoint(LONG, IPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT Path::Assign(IClone*) { return PendingAnswer(this, IID_IClone); }
HRESULT Path::IsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IClone); }
HRESULT Path::Serialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }
void Path::RemoveDegenerateSegments() {}

// ==== end Path.cpp ====

// ==== PathEnumerators.cpp ====

HRESULT PathBase::get_EnumVertices(IEnumVertex**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::get_EnumSegments(IEnumSegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::get_EnumCurve(IEnumCurve**) { return PendingAnswer(this, IID_ISegmentCollection); }

// ==== end PathEnumerators.cpp ====

// ==== PathEnds.cpp ====

HRESULT PathBase::get_FromPoint(IPoint**) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::put_FromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryFromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::get_ToPoint(IPoint**) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::put_ToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::ReverseOrientation() { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::get_IsClosed(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::get_IsClosed3D(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::BasicGet_IsClosed(bool, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }

// ==== end PathEnds.cpp ====

// ==== PathPoints.cpp ====

HRESULT PathBase::get_PointCount(LONG*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::get_Point(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::AddPoint(IPoint*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::QueryPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::InsertPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::InsertPointCollection(LONG, IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::AddPoints(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::AddPointCollection(IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::SetPoints(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::SetPointCollection(IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::RemovePoints(LONG, LONG) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::AddWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::SetWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::QueryWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::InsertWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::ReplacePoints(LONG, LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::ReplacePointCollection(LONG, LONG, IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::QueryPoint(LONG, IPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::AddWKSPointZs(LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::SetWKSPointZs(LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::QueryWKSPointZs(LONG, LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::InsertWKSPointZs(LONG, LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::ReplaceWKSPoints(LONG, LONG, LONG, const WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PathBase::ReplaceWKSPointZs(LONG, LONG, LONG, const WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection); }

// ==== end PathPoints.cpp ====

// ==== PathSegments.cpp ====

HRESULT PathBase::AddSegment(ISegment*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::QuerySegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::AddSegments(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::AddSegmentCollection(ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::InsertSegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::InsertSegmentCollection(LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::InsertSegmentCollectionEx(LONG, LONG, LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::ReplaceSegments(LONG, LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::ReplaceSegmentCollection(LONG, LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::RemoveSegments(LONG, LONG, VARIANT_BOOL) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::SetSegments(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::SetSegmentCollection(ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::HasNonLinearSegments(VARIANT_BOOL*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::SegmentsChanged() { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::CloseGap(LONG) { return PendingAnswer(this, IID_ISegmentCollection); }

// ==== end PathSegments.cpp ====

// ==== PathShapes.cpp ====

HRESULT PathBase::SetCircle(IPoint*, double) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PathBase::SetRectangle(IEnvelope*) { return PendingAnswer(this, IID_ISegmentCollection); }

// ==== end PathShapes.cpp ====

// ==== PathQueries.cpp ====

HRESULT PathBase::QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryNormal(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::GetSubcurve(double, double, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::Generalize(double) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::QueryPoint3D(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::GetSubcurve3D(double, double, VARIANT_BOOL, ICurve3D**) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::QueryPointAndDistance3D(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::get_MaxDenseSegments(double, LONG*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::BasicQueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*, bool) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::BasicQueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*, bool) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::BasicGeneralize(double, bool) { return PendingAnswer(this, IID_ICurve); }

// ==== end PathQueries.cpp ====

// ==== PathSmooth.cpp ====

HRESULT PathBase::Smooth(double) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::SmoothLocal(LONG) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::QueryChordLengthTangents(LONG, IPoint*, VARIANT_BOOL*, IPoint*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::SetChordLengthTangents(LONG, IPoint*, IPoint*) { return PendingAnswer(this, IID_IPath); }
void PathBase::SmoothBezierTangents(LONG) {}

// ==== end PathSmooth.cpp ====

// ==== PathAttributes.cpp ====

HRESULT PathBase::get_MAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::put_MAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::get_MSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::DropMs() { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::get_ZAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::put_ZAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::get_ZSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::DropZs() { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::get_PointIDAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::put_PointIDAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::get_PointIDSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::DropPointIDs() { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::get_AttributeAwareness(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::put_AttributeAwareness(LONG) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::get_AttributeDefined(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::get_AttributeSimple(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::DropAttribute(LONG) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::ClearAttributesAndAwareness() { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::get_VertexAttributeSimple(kovaGeometryAttributes, VARIANT_BOOL*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::get_VertexAttributeMin(kovaGeometryAttributes, double*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::get_VertexAttributeMax(kovaGeometryAttributes, double*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::InterpolateVertexAttributesBetween(kovaGeometryAttributes, LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::ExtrapolateVertexAttributes(kovaGeometryAttributes, LONG, LONG, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::TransferAttributes(IGeometry*, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::get_MMonotonicity(LONG*) { return PendingAnswer(this, IID_IMSegmentationInternal); }
HRESULT PathBase::QueryFirstLastM(double*, double*) { return PendingAnswer(this, IID_IMSegmentationInternal); }
HRESULT PathBase::OrientByMs() { return PendingAnswer(this, IID_IMSegmentationInternal); }
void PathBase::UpdateAttributes() {}

// ==== end PathAttributes.cpp ====

// ==== PathXml.cpp ====

HRESULT PathBase::Serialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }
HRESULT PathBase::Deserialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }
HRESULT PathBase::PathBaseEqual(IPath*, VARIANT_BOOL&) { return PendingAnswer(this, IID_IClone); }

// ==== end PathXml.cpp ====

}  // namespace KOVA
