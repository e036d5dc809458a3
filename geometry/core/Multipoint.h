// The multipoint geometry: an ordered collection of points under one spatial reference with
// optional Z, M and ID awareness, kept in an embedded point collection.
#pragma once

#include <vector>

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PointCollectionImpl.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

class SpatialIndexMgr;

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
                   public ShapeForms<Multipoint>,
                   public IWin32Shape,
                   public RelationalOperatorByTable<Multipoint>,
                   public ProximityOperatorByTable<Multipoint>,
                   public TopologicalOperatorByTable<Multipoint, ITopologicalOperator2>,
                   public IConstructMultipoint,
                   public IHitTest,
                   public PersistStreamBase<Multipoint>,
                   public IClone,
                   public ITransform2D,
                   public IAttributeAwareness,
                   public ISpatialIndex,
                   public IMSnap,
                   public IXMLSerialize,
                   public ProximityOperator3DPending<Multipoint>,
                   public RelationalOperator3DPending<Multipoint>,
                   public XMLVersionSupport90 {
 public:
  static constexpr short cCurVers = 2;
  // The shape-buffer form of n points, 64-bit: header, coordinates and the written blocks.
  static LONGLONG s_ShapeSize(LONGLONG n, LONG written);

  explicit Multipoint(IUnknown* outer);
  Multipoint(LONG count, const WKSPoint* points);
  Multipoint(const Multipoint& other);
  ~Multipoint() override;
  HRESULT AssignFrom(IPointCollection* source);

  VX_DECLARE_GEOMETRY_OBJECT(Multipoint)

  PointCollectionImpl& Points() { return m_points; }

  VX_DECLARE_IGEOMETRY5
  VX_DECLARE_PROJECTION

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

  VX_DECLARE_IWKB
  VX_DECLARE_IKOVASHAPE2
  VX_DECLARE_IWIN32SHAPE

  // ITopologicalOperator2: Intersect, Union, Difference and SymmetricDifference go through the
  // pair table (TopologicalOperatorByTable); the rest is the multipoint's own.
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) override;
  // ---- MultipointSimplify.cpp ----
  // Snaps the points to the grid, sorts them (X, Y, attributes) and drops the duplicates:
  // equal snapped X and Y and, where attributes take part, equal records.
  HRESULT Simplify() override;
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  // The order of the sort: g_ComparePointRecords over the multipoint's awareness.
  static int s_LexicographicSort(const _WKSPointVA& a, const _WKSPointVA& b, LONG awareness);
  // ---- end MultipointSimplify.cpp ----
  // ---- MultipointTopology.cpp ----
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConvexHull(IGeometry** hull) override;
  HRESULT ConstructUnion(IEnumGeometry* geometries) override;
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) override;
  HRESULT QueryClippedDense(IEnvelope* clipper, double density, IGeometry* result) override;
  HRESULT ClipDense(IEnvelope* clipper, double density) override;
  HRESULT ClipToDomain() override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  HRESULT get_TopologyCache(LONG_PTR* cache) override;
  HRESULT ConstructBuffers(LONG count, double* distances, IEnumGeometry** buffers) override;
  HRESULT IntersectMultidimension(IGeometry* other, IGeometryBag** result) override;
  // ---- end MultipointTopology.cpp ----
  // ---- MultipointProximity.cpp ----
  // Touches … Overlaps and the planar distance go through the pair table (the *ByTable
  // mixins); the relation string, the 3D pair and the nearest points are answered here.
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* equal) override;
  HRESULT Relation(IGeometry* other, BSTR description, VARIANT_BOOL* holds) override;
  HRESULT Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) override;
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT ReturnDistance3D(IGeometry* other, double* distance) override;
  // The nearest point within the radius (any distance for -1) of the vertex kinds asked;
  // ties go to the later point.
  HRESULT HitTest(IPoint* query, double radius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                  LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;
  // ---- end MultipointProximity.cpp ----

  // ---- MultipointConstructions.cpp ----
  // The most meetings any pair of segments has: the room of the intersection staging.
  static constexpr short c_MaxSegmentMeetings = 31;
  // The most points a division makes (start and end included): the count is refused above
  // it before anything is made.
  static constexpr double c_MaxDividePoints = 1e8;
  // Each construction builds its points, spatial reference and awareness apart and takes them
  // only when it succeeded: a failure leaves the multipoint as it was.
  HRESULT ConstructTangent(ICurve* curve, IPoint* point) override;
  HRESULT ConstructDivideEqual(ICurve* curve, LONG count) override;
  HRESULT ConstructDivideLength(ICurve* curve, double separation) override;
  HRESULT ConstructArcPoints(ICircularArc* arc) override;
  HRESULT ConstructIntersectionEx(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                  kovaSegmentExtension extensionB, double* paramsA, double* paramsB,
                                  LONG* flags) override;
  HRESULT ConstructIntersection(ISegment* a, kovaSegmentExtension extensionA, ISegment* b,
                                kovaSegmentExtension extensionB, VARIANT* paramsA, VARIANT* paramsB,
                                VARIANT* flags) override;
  // ---- end MultipointConstructions.cpp ----

  VX_DECLARE_IPERSISTSTREAM
  VX_DECLARE_ICLONE
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  VX_DECLARE_ITRANSFORM2D

  VX_DECLARE_IATTRIBUTEAWARENESS

  // ISpatialIndex, IMSnap
  HRESULT put_AllowIndexing(VARIANT_BOOL allow) override;
  HRESULT get_AllowIndexing(VARIANT_BOOL* allow) override;
  HRESULT Invalidate() override;
  HRESULT Snap() override;

  VX_DECLARE_IXMLSERIALIZE

 private:
  HRESULT Fail(HRESULT hr, REFIID iid);
  HRESULT Done(HRESULT hr, REFIID iid) { return FAILED(hr) ? Fail(hr, iid) : hr; }
  void Edited(bool notSimple);
  HRESULT Edit(HRESULT hr, bool notSimple, REFIID iid);
  LONG WrittenAttributes(LONG exportFlags) const;
  HRESULT NotAware(LONG attribute, REFIID iid);
  HRESULT ImportShape(const BYTE* buffer, size_t size, LONG* bytesRead);
  HRESULT WriteShape(LONG exportFlags, BYTE* buffer, size_t capacity, LONG* written);
  // A construction's points, apart from the multipoint's: the source's spatial reference and
  // awareness; Commit then takes them in place of the multipoint's own.
  static void StageFrom(IGeometry* source, PointCollectionImpl& staged);
  // The points as Simplify leaves them (snapped, sorted, without duplicates), the multipoint
  // unchanged; a snap the grid refuses twice fails.
  HRESULT SimplifiedRecords(std::vector<_WKSPointVA>& kept);
  // The points inside the box into result (this multipoint or another geometry).
  HRESULT ClipInto(const WKSEnvelope& box, IGeometry* result);
  void Commit(PointCollectionImpl& staged);

  PointCollectionImpl m_points;
  enum : uint8_t { c_KnownSimple = 1, c_AllowIndexing = 2, c_Changed = 4 };
  uint8_t m_state = 0;
  // ---- Multipoint.cpp: the spatial index ----
  // The grid over the points, made by the first indexed enumeration and dropped by Invalidate.
  SpatialIndexMgr* m_spatialIndex = nullptr;
  // ---- end Multipoint.cpp ----
  LONG m_zOffset = -1;
  LONG m_mOffset = -1;
  LONG m_idOffset = -1;
};

}  // namespace KOVA
