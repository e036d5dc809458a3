// The multipoint geometry: an ordered collection of points under one spatial reference with
// optional Z, M and ID awareness, kept in an embedded point collection.
#pragma once

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "geometry/core/PointCollectionImpl.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

class Multipoint : public Unknown,
                   public IGeometry5,
                   public IMultipoint,
                   public IMAware,
                   public IMCollection,
                   public IZAware,
                   public IZCollection,
                   public IPointIDAware,
                   public IVertexAttribute,
                   public IPointCollection5,
                   public IGeometryCollection,
                   public IWkb,
                   public IKOVAShape2,
                   public IWin32Shape,
                   public IRelationalOperator,
                   public IProximityOperator,
                   public ITopologicalOperator2,
                   public IConstructMultipoint,
                   public IHitTest,
                   public IPersistStream,
                   public IClone,
                   public ITransform2D,
                   public IAttributeAwareness,
                   public ISpatialIndex,
                   public IMSnap,
                   public IXMLSerialize,
                   public IProximityOperator3D,
                   public IRelationalOperator3D,
                   public IXMLVersionSupport {
 public:
  static constexpr short cCurVers = 2;
  // The shape-buffer form of n points, 64-bit: header, coordinates and the written blocks.
  static LONGLONG s_ShapeSize(LONGLONG n, LONG written);

  explicit Multipoint(IUnknown* outer);
  Multipoint(LONG count, const WKSPoint* points);
  Multipoint(const Multipoint& other);
  ~Multipoint() override;
  HRESULT AssignFrom(IPointCollection* source);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Multipoint"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.Multipoint\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  PointCollectionImpl& Points() { return m_points; }

  // IGeometry5
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT Project(ISpatialReference* sr) override;
  HRESULT SnapToSpatialReference() override;
  HRESULT GeoNormalize() override;
  HRESULT GeoNormalizeFromLongitude(double longitude) override;
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                    VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) override;
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  HRESULT get_Changed(VARIANT_BOOL* changed) override;
  HRESULT put_Changed(VARIANT_BOOL changed) override;
  HRESULT Project5(ISpatialReference* sr, LONG hint) override;
  HRESULT ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                     VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation, LONG hint) override;
  HRESULT get_CentroidEx(IPoint** centroid) override;

  // IMAware, IMCollection, IZAware, IZCollection, IPointIDAware
  HRESULT get_MAware(VARIANT_BOOL* aware) override;
  HRESULT put_MAware(VARIANT_BOOL aware) override;
  HRESULT get_MSimple(VARIANT_BOOL* simple) override;
  HRESULT DropMs() override;
  HRESULT get_MMin(double* m) override;
  HRESULT get_MMax(double* m) override;
  HRESULT MultiplyMs(double factor) override;
  HRESULT OffsetMs(double offset) override;
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  HRESULT put_ZAware(VARIANT_BOOL aware) override;
  HRESULT get_ZSimple(VARIANT_BOOL* simple) override;
  HRESULT DropZs() override;
  HRESULT get_ZMin(double* z) override;
  HRESULT get_ZMax(double* z) override;
  HRESULT MultiplyZs(double factor) override;
  HRESULT OffsetZs(double offset) override;
  HRESULT get_PointIDAware(VARIANT_BOOL* aware) override;
  HRESULT put_PointIDAware(VARIANT_BOOL aware) override;
  HRESULT get_PointIDSimple(VARIANT_BOOL* simple) override;
  HRESULT DropPointIDs() override;

  // IVertexAttribute
  HRESULT get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) override;
  HRESULT get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) override;
  HRESULT get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) override;
  HRESULT MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) override;
  HRESULT OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) override;
  HRESULT InterpolateVertexAttributesBetween(kovaGeometryAttributes attribute, LONG fromPart, LONG fromPoint,
                                             LONG toPart, LONG toPoint) override;
  HRESULT ExtrapolateVertexAttributes(kovaGeometryAttributes attribute, LONG part, LONG fromPoint,
                                      LONG toPoint) override;
  HRESULT CalculateNonSimpleVertexAttributes(kovaGeometryAttributes attribute) override;
  HRESULT TransferAttributes(IGeometry* source, LONG attributes) override;

  // IPointCollection5
  HRESULT get_PointCount(LONG* count) override;
  HRESULT get_Point(LONG index, IPoint** point) override;
  HRESULT AddPoint(IPoint* point, VARIANT* before, VARIANT* after) override;
  HRESULT UpdatePoint(LONG index, IPoint* point) override;
  HRESULT QueryPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT InsertPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT InsertPointCollection(LONG index, IPointCollection* points) override;
  HRESULT AddPoints(LONG count, IPoint** points) override;
  HRESULT AddPointCollection(IPointCollection* points) override;
  HRESULT SetPoints(LONG count, IPoint** points) override;
  HRESULT SetPointCollection(IPointCollection* points) override;
  HRESULT RemovePoints(LONG index, LONG count) override;
  HRESULT get_EnumVertices(IEnumVertex** vertices) override;
  HRESULT AddWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT SetWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT InsertWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) override;
  HRESULT ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) override;
  HRESULT QueryPoint(LONG index, IPoint* point) override;
  HRESULT GetPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices) override;
  HRESULT AddWKSPointZs(LONG count, WKSPointZ* points) override;
  HRESULT SetWKSPointZs(LONG count, WKSPointZ* points) override;
  HRESULT QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) override;
  HRESULT InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) override;
  HRESULT AddWKSPointVA(LONG count, _WKSPointVA* points) override;
  HRESULT SetWKSPointVA(LONG count, _WKSPointVA* points) override;
  HRESULT QueryWKSPointVA(LONG index, LONG count, _WKSPointVA* points) override;
  HRESULT InsertWKSPointVA(LONG index, LONG count, _WKSPointVA* points) override;

  // IGeometryCollection
  HRESULT get_GeometryCount(LONG* count) override;
  HRESULT get_Geometry(LONG index, IGeometry** geometry) override;
  HRESULT AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) override;
  HRESULT QueryGeometries(LONG index, LONG count, IGeometry** geometries) override;
  HRESULT AddGeometries(LONG count, IGeometry** geometries) override;
  HRESULT AddGeometryCollection(IGeometryCollection* geometries) override;
  HRESULT InsertGeometries(LONG index, LONG count, IGeometry** geometries) override;
  HRESULT InsertGeometryCollection(LONG index, IGeometryCollection* geometries) override;
  HRESULT SetGeometries(LONG count, IGeometry** geometries) override;
  HRESULT SetGeometryCollection(IGeometryCollection* geometries) override;
  HRESULT RemoveGeometries(LONG index, LONG count) override;
  HRESULT GeometriesChanged() override;

  // IWkb
  HRESULT get_WkbSize(LONG* size) override;
  HRESULT ExportToWkb(LONG* size, BYTE* buffer) override;
  HRESULT ImportFromWkb(LONG* size, BYTE* buffer) override;

  // IKOVAShape2
  HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) override;
  HRESULT get_KOVAShapeSize(LONG* size) override;
  HRESULT get_KOVAShapeSizeEx(LONG modifiers, LONG* size) override;
  HRESULT ImportFromKOVAShape(LONG* size, BYTE* buffer) override;
  HRESULT NonTrustedImportFromKOVAShape(LONG* size, BYTE* buffer) override;
  HRESULT AttachToKOVAShape(LONG* size, BYTE* buffer) override;
  HRESULT ExportToKOVAShape(LONG* size, BYTE* buffer) override;
  HRESULT ExportToKOVAShapeEx(LONG modifiers, VARIANT_BOOL replaceNaNs, LONG* size, BYTE* buffer) override;
  HRESULT GetModifierOffset(LONG modifier, LONG* offset) override;
  HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) override;
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;
  HRESULT ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer) override;

  // IWin32Shape
  HRESULT ExportToWin32Shape(ITransformation* transformation, WKSEnvelope* clip, LONG* size, BYTE** buffer,
                             VARIANT_BOOL flag, LONG* flags) override;

  // IRelationalOperator, IRelationalOperator3D
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* equals) override;
  HRESULT Touches(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Contains(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Within(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Crosses(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Overlaps(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Relation(IGeometry* other, BSTR description, VARIANT_BOOL* result) override;
  HRESULT Disjoint3D(IGeometry* other, VARIANT_BOOL* result) override;

  // IProximityOperator, IProximityOperator3D
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT ReturnDistance(IGeometry* other, double* distance) override;
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT ReturnDistance3D(IGeometry* other, double* distance) override;

  // ITopologicalOperator2
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT Simplify() override;
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConvexHull(IGeometry** hull) override;
  HRESULT Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) override;
  HRESULT Union(IGeometry* other, IGeometry** result) override;
  HRESULT ConstructUnion(IEnumGeometry* geometries) override;
  HRESULT Difference(IGeometry* other, IGeometry** result) override;
  HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) override;
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) override;
  HRESULT QueryClippedDense(IEnvelope* clipper, double denseDistance, IGeometry* result) override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  HRESULT ClipDense(IEnvelope* clipper, double denseDistance) override;
  HRESULT get_TopologyCache(LONG_PTR* cache) override;
  HRESULT ConstructBuffers(IEnumGeometry* sources, double distance, IGeometryCollection* buffers) override;
  HRESULT ClipToDomain() override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) override;
  HRESULT IntersectMultidimension(IGeometry* other, IGeometryBag** result) override;

  // IConstructMultipoint
  HRESULT ConstructTangent(ICurve* curve, IPoint* point) override;
  HRESULT ConstructDivideEqual(ICurve* curve, LONG count) override;
  HRESULT ConstructDivideLength(ICurve* curve, double length) override;
  HRESULT ConstructArcPoints(ICircularArc* arc) override;
  HRESULT ConstructIntersectionEx(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                  kovaSegmentExtension extensionB, IMultipoint** paramsA,
                                  IMultipoint** paramsB) override;
  HRESULT ConstructIntersection(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                kovaSegmentExtension extensionB, IMultipoint** paramsA, IMultipoint** paramsB,
                                IMultipoint** flags) override;

  // IHitTest
  HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                  LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // ITransform2D
  HRESULT Move(double dx, double dy) override;
  HRESULT MoveVector(ILine* v) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Rotate(IPoint* origin, double angle) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;

  // IAttributeAwareness
  HRESULT get_AttributeAwareness(LONG* mask) override;
  HRESULT put_AttributeAwareness(LONG mask) override;
  HRESULT get_AttributeDefined(LONG* mask) override;
  HRESULT get_AttributeSimple(LONG* mask) override;
  HRESULT DropAttribute(LONG mask) override;
  HRESULT ClearAttributesAndAwareness() override;

  // ISpatialIndex, IMSnap
  HRESULT put_AllowIndexing(VARIANT_BOOL allow) override;
  HRESULT get_AllowIndexing(VARIANT_BOOL* allow) override;
  HRESULT Invalidate() override;
  HRESULT Snap() override;

  // IXMLSerialize, IXMLVersionSupport
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

 private:
  HRESULT Fail(HRESULT hr, REFIID iid);
  HRESULT Done(HRESULT hr, REFIID iid) { return FAILED(hr) ? Fail(hr, iid) : hr; }
  HRESULT Later(REFIID iid);
  void Edited(bool notSimple);
  LONG WrittenAttributes(LONG exportFlags) const;
  HRESULT NotAware(LONG attribute, REFIID iid);
  HRESULT ImportShape(const BYTE* buffer, size_t size, LONG* bytesRead);
  HRESULT WriteShape(LONG exportFlags, BYTE* buffer, size_t capacity, LONG* written);

  PointCollectionImpl m_points;
  enum : uint8_t { c_KnownSimple = 1, c_AllowIndexing = 2, c_Changed = 4 };
  uint8_t m_state = 0;
  LONG m_zOffset = -1;
  LONG m_mOffset = -1;
  LONG m_idOffset = -1;
};

}  // namespace KOVA
