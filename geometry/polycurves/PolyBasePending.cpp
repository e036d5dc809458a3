// What the polycurve facade does not do yet. Each block goes to the source file it is named
// for; projection, buffers and the pairwise operations wait for their collaborators (the
// coordinate systems, the topology-engine bridge, the geometry environment's dispatchers),
// and the last block for the edit representation, which serves those operations.
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

// ==== PolyBase.cpp ====

HRESULT PolyBase::SnapToSpatialReference() { return PendingAnswer(this, IID_IGeometry); }
HRESULT PolyBase::QueryWKSEnvelope(WKSEnvelope*) { return PendingAnswer(this, IID_IGeometry3); }
HRESULT PolyBase::get_Changed(VARIANT_BOOL*) { return PendingAnswer(this, IID_IGeometry4); }
HRESULT PolyBase::put_Changed(VARIANT_BOOL) { return PendingAnswer(this, IID_IGeometry4); }
HRESULT PolyBase::get_PointCount(LONG*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::SetWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::QueryWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::get_SegmentCount(LONG*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::get_EnumSegments(IEnumSegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::get_EnumCurve(IEnumCurve**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::HasNonLinearSegments(VARIANT_BOOL*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::get_IndexedEnumSegments(IGeometry*, IEnumSegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::SegmentsChanged() { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::get_MAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT PolyBase::put_MAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IMAware); }
HRESULT PolyBase::get_ZAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT PolyBase::put_ZAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IZAware); }
HRESULT PolyBase::get_PointIDAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PolyBase::put_PointIDAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PolyBase::CheckInvalidate() { return PendingAnswer(this, IID_ISpatialIndex2); }
HRESULT PolyBase::Move(double, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PolyBase::Move3D(double, double, double) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PolyBase::Snap() { return PendingAnswer(this, IID_IMSnap); }
WKSPoint* PolyBase::SetIDsAndWKSPoints(LONG, LONG*) { return nullptr; }
HRESULT PolyBase::SetWKSPointsWithAttributes(LONG, WKSPoint*, bool, double*, double*, LONG*, LONG*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT PolyBase::get_IsOpen(VARIANT_BOOL*) { return PendingAnswer(this, IID_IGeometry); }
bool PolyBase::FakeEnvelope() { return false; }
void PolyBase::InvalEnvelope() {}
HRESULT PolyBase::UpdateEnvelope() { return PendingAnswer(this, IID_IGeometry); }
void PolyBase::SetSimplified() {}

// ==== end PolyBase.cpp ====

// ==== PolyTopology.cpp ====

HRESULT PolyBase::get_IsSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::get_IsKnownSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Simplify() { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::put_IsKnownSimple(VARIANT_BOOL) { return PendingAnswer(this, IID_ITopologicalOperator2); }
HRESULT PolyBase::get_IsSimpleEx(kovaNonSimpleReasonEnum*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ITopologicalOperator3); }
HRESULT PolyBase::get_TopologyCache(LONG_PTR*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Cut2(IPolyline*, IGeometryCollection**) { return PendingAnswer(this, IID_ITopologicalOperator4); }

// ==== end PolyTopology.cpp ====

// ==== Poly3D.cpp ====

HRESULT PolyBase::get_Length3D(double*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PolyBase::QueryPoint3D(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PolyBase::GetSubcurve3D(double, double, VARIANT_BOOL, ICurve3D**) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PolyBase::QueryPointAndDistance3D(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PolyBase::get_IsClosed3D(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PolyBase::Densify3D(double, double) { return PendingAnswer(this, IID_IPolycurve3D); }
HRESULT PolyBase::Generalize3D(double) { return PendingAnswer(this, IID_IPolycurve3D); }
HRESULT PolyBase::Weed3D(double) { return PendingAnswer(this, IID_IPolycurve3D); }
HRESULT PolyBase::QueryNearestPoint(IPoint*, kovaSegmentExtension, IPoint*) { return PendingAnswer(this, IID_IProximityOperator); }
HRESULT PolyBase::ReturnNearestPoint(IPoint*, kovaSegmentExtension, IPoint**) { return PendingAnswer(this, IID_IProximityOperator); }
HRESULT PolyBase::QueryNearestPoint3D(IPoint*, kovaSegmentExtension, IPoint*) { return PendingAnswer(this, IID_IProximityOperator3D); }
HRESULT PolyBase::ReturnNearestPoint3D(IPoint*, kovaSegmentExtension, IPoint**) { return PendingAnswer(this, IID_IProximityOperator3D); }

// ==== end Poly3D.cpp ====

// ==== PolyShape.cpp ====

HRESULT PolyBase::QueryKOVAShapeType(LONG*, LONG*) { return PendingAnswer(this, IID_IKOVAShape); }
HRESULT PolyBase::GetModifierOffset(LONG, LONG*) { return PendingAnswer(this, IID_IKOVAShape); }
HRESULT PolyBase::get_KOVAShapeSizeEx2(LONG, LONG*) { return PendingAnswer(this, IID_IKOVAShape2); }
HRESULT PolyBase::ExportToKOVAShapeEx2(LONG, LONG*, BYTE*) { return PendingAnswer(this, IID_IKOVAShape2); }
LONG* PolyBase::GetAttributeOffsets(LONG&) { return nullptr; }
HRESULT PolyBase::NonTrustedAttachToKOVAShape(LONG*, BYTE*) { return PendingAnswer(this, IID_IGeometry); }

// ==== end PolyShape.cpp ====

// ==== PolyPersist.cpp ====

HRESULT PolyBase::Load(IStream*) { return PendingAnswer(this, IID_IPersistStream); }
HRESULT PolyBase::Save(IStream*, BOOL) { return PendingAnswer(this, IID_IPersistStream); }
HRESULT PolyBase::GetSizeMax(ULARGE_INTEGER*) { return PendingAnswer(this, IID_IPersistStream); }
HRESULT PolyBase::Serialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }
HRESULT PolyBase::Deserialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }

// ==== end PolyPersist.cpp ====

// ==== PolyCompare.cpp ====

HRESULT PolyBase::Equals(IGeometry*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IRelationalOperator); }
HRESULT PolyBase::ConvexHull(IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::GeoNormalizeEx(ISpatialReference*, double) { return PendingAnswer(this, IID_ITopologicalOperator5); }
HRESULT PolyBase::get_CentroidEx(IPoint**) { return PendingAnswer(this, IID_IGeometry5); }
HRESULT PolyBase::GeoNormalize() { return PendingAnswer(this, IID_IGeometry); }
HRESULT PolyBase::BaseIsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IGeometry); }
void PolyBase::SetRingOrientation(bool) {}
void PolyBase::DeleteRingOrientation() {}

// ==== end PolyCompare.cpp ====

// ==== PolyTransform.cpp ====

HRESULT PolyBase::MoveVector(ILine*) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PolyBase::Scale(IPoint*, double, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PolyBase::Rotate(IPoint*, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PolyBase::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PolyBase::MoveVector3D(IVector3D*) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PolyBase::Scale3D(IPoint*, double, double, double) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PolyBase::RotateVector3D(IVector3D*, double) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PolyBase::Transform3D(kovaTransformDirection, IUnknown*) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PolyBase::ProjectToPlane(IPoint*, IVector3D*, IVector3D*, IGeometry**) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PolyBase::BasicTransform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_IGeometry); }

// ==== end PolyTransform.cpp ====

// ==== PolyClip.cpp ====

HRESULT PolyBase::ClipToDomain() { return PendingAnswer(this, IID_ITopologicalOperator2); }

// ==== end PolyClip.cpp ====

// ==== PolyDraw.cpp ====

HRESULT PolyBase::get_TriangulatedShapeSize(LONG*) { return PendingAnswer(this, IID_ITriangulatedShape); }
HRESULT PolyBase::ExportToTriangulatedShape(LONG*, BYTE**, LONG*, short*) { return PendingAnswer(this, IID_ITriangulatedShape); }
HRESULT PolyBase::ExportToVRXShape(IUnknown*, WKSEnvelope*, LONG, LONG_PTR, IUnknown**) { return PendingAnswer(this, IID_IVRXShape); }

// ==== end PolyDraw.cpp ====

// ==== PolyProject.cpp ====

HRESULT PolyBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT PolyBase::ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IGeometry2); }
HRESULT PolyBase::Project5(ISpatialReference*, LONG) { return PendingAnswer(this, IID_IGeometry5); }
HRESULT PolyBase::ProjectEx5(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double, LONG) { return PendingAnswer(this, IID_IGeometry5); }

// ==== end PolyProject.cpp ====

// ==== PolyBuffer.cpp ====

HRESULT PolyBase::Buffer(double, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::ConstructBuffers(LONG, double*, IEnumGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator2); }

// ==== end PolyBuffer.cpp ====

// ==== PolyDispatch.cpp ====

HRESULT PolyBase::Intersect(IGeometry*, kovaGeometryDimension, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Union(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::ConstructUnion(IEnumGeometry*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::Difference(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::SymmetricDifference(IGeometry*, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::IntersectMultidimension(IGeometry*, IGeometryBag**) { return PendingAnswer(this, IID_ITopologicalOperator2); }
HRESULT PolyBase::ReturnDistance(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator); }
HRESULT PolyBase::ReturnDistance3D(IGeometry*, double*) { return PendingAnswer(this, IID_IProximityOperator3D); }

// ==== end PolyDispatch.cpp ====

// ==== PolyBaseEdit.cpp ====

HRESULT PolyBase::get_Point(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::AddPoint(IPoint*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::UpdatePoint(LONG, IPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::QueryPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::InsertPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::InsertPointCollection(LONG, IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::AddPoints(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::AddPointCollection(IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::SetPoints(LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::SetPointCollection(IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::RemovePoints(LONG, LONG) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::get_EnumVertices(IEnumVertex**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::AddWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::InsertWKSPoints(LONG, LONG, WKSPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::ReplacePoints(LONG, LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::ReplacePointCollection(LONG, LONG, IPointCollection*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::QueryPoint(LONG, IPoint*) { return PendingAnswer(this, IID_IPointCollection); }
HRESULT PolyBase::GetPoints(LONG, LONG, IPoint**) { return PendingAnswer(this, IID_IPointCollection2); }
HRESULT PolyBase::get_IndexedEnumVertices(IGeometry*, IEnumVertex**) { return PendingAnswer(this, IID_IPointCollection3); }
HRESULT PolyBase::AddWKSPointZs(LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT PolyBase::SetWKSPointZs(LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT PolyBase::QueryWKSPointZs(LONG, LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT PolyBase::InsertWKSPointZs(LONG, LONG, WKSPointZ*) { return PendingAnswer(this, IID_IPointCollection4); }
HRESULT PolyBase::get_Geometry(LONG, IGeometry**) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::AddGeometry(IGeometry*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::QueryGeometries(LONG, LONG, IGeometry**) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::AddGeometries(LONG, IGeometry**) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::AddGeometryCollection(IGeometryCollection*) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::InsertGeometries(LONG, LONG, IGeometry**) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::InsertGeometryCollection(LONG, IGeometryCollection*) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::SetGeometries(LONG, IGeometry**) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::SetGeometryCollection(IGeometryCollection*) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::RemoveGeometries(LONG, LONG) { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::GeometriesChanged() { return PendingAnswer(this, IID_IGeometryCollection); }
HRESULT PolyBase::get_Segment(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::QuerySegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::AddSegment(ISegment*, VARIANT*, VARIANT*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::AddSegments(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::AddSegmentCollection(ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::InsertSegments(LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::InsertSegmentCollection(LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::InsertSegmentCollectionEx(LONG, LONG, LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::ReplaceSegments(LONG, LONG, LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::ReplaceSegmentCollection(LONG, LONG, ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::RemoveSegments(LONG, LONG, VARIANT_BOOL) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::SetCircle(IPoint*, double) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::SetRectangle(IEnvelope*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::SetSegments(LONG, ISegment**) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::SetSegmentCollection(ISegmentCollection*) { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::SynchronizeEmptyAttributes() { return PendingAnswer(this, IID_ISegmentCollection); }
HRESULT PolyBase::get_MSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT PolyBase::DropMs() { return PendingAnswer(this, IID_IMAware); }
HRESULT PolyBase::get_ZSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT PolyBase::DropZs() { return PendingAnswer(this, IID_IZAware); }
HRESULT PolyBase::get_PointIDSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PolyBase::DropPointIDs() { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PolyBase::Cut(IPolycurve*, IGeometry**, IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT PolyBase::get_WkbSize(LONG*) { return PendingAnswer(this, IID_IWkb); }
HRESULT PolyBase::ExportToWkb(LONG*, BYTE*) { return PendingAnswer(this, IID_IWkb); }
HRESULT PolyBase::ImportFromWkb(LONG*, BYTE*) { return PendingAnswer(this, IID_IWkb); }

// ==== end PolyBaseEdit.cpp ====


}  // namespace KOVA
