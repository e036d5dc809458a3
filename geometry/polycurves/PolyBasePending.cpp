// What the polycurve facade does not do yet. Each block goes to the source file it is named
// for; projection, buffers and the pairwise operations wait for their collaborators (the
// coordinate systems, the topology-engine bridge, the geometry environment's dispatchers),
// and the last block for the edit representation, which serves those operations.
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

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
