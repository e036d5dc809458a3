// The multipatch: a three-dimensional surface geometry kept whole in one multipatch shape
// buffer (MultiPatchBuffer), answering the shape-buffer, stream, clone and basic geometry
// interfaces. What waits for the multipatch geometry operations answers E_NOTIMPL with its
// record through the pending mixins.
#pragma once

#include <vector>

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "geometry/engine/BufferFootprintImpl.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/TriangleIndexOwner.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/multipatch/MultiPatchExtrusion.h"
#include "geometry3d/multipatch/MultiPatchInfo.h"
#include "geometry3d/multipatch/MultiPatchFootprint.h"
#include "geometry3d/multipatch/MultiPatchTriangles.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/envelope.h"
#include "vexa/polycurve.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

struct IKOVAPairRoads3D;  // MultiPatchQueries3D.cpp: the environment's pairs in space
namespace MultiPatchGeometry {
class TriangleTree;
}

template <class T>
class VRXShapePending : public IVRXShape {
 public:
  HRESULT ExportToVRXShape(IUnknown*, WKSEnvelope*, LONG, LONG_PTR, IUnknown** geometry) override {
    if (geometry) *geometry = nullptr;
    return PendingAnswer(static_cast<T*>(this), IID_IVRXShape);
  }
  HRESULT DbgIsSlowMode(VARIANT_BOOL* slow) override {
    if (slow) *slow = VARIANT_FALSE;
    return S_FALSE;
  }
};

template <class T>
class Area3DPending : public IArea3D {
 public:
  HRESULT get_Centroid3D(IPoint**) override { return Pending(); }
  HRESULT get_LabelPoint3D(IPoint**) override { return Pending(); }
  HRESULT QueryCentroid3D(IPoint*) override { return Pending(); }
  HRESULT QueryLabelPoint3D(IPoint*) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_IArea3D); }
};

template <class T>
class TopologicalOperator3Pending : public TopologicalOperatorPending<T, ITopologicalOperator3> {
 public:
  HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum*, VARIANT_BOOL*) override { return Pending(); }
  HRESULT GeoNormalizeEx(ISpatialReference*, double) override { return Pending(); }

 private:
  HRESULT Pending() { return PendingAnswer(static_cast<T*>(this), IID_ITopologicalOperator3); }
};

class MultiPatch : public Unknown,
                   public ShapeForms<MultiPatch>,
                   public IWin32Shape,
                   public PersistStreamBase<MultiPatch>,
                   public IGeometry5,
                   public MAwareMask<MultiPatch>,
                   public IZAware,
                   public PointIDAwareMask<MultiPatch>,
                   public CloneBase<MultiPatch>,
                   public ITextureAware,
                   public INormalAware,
                   public IAttributeAwareness,
                   public IOpenGLShape,
                   public Transform2DPending<MultiPatch>,
                   public Transform3DPending<MultiPatch>,
                   public IZCollection,
                   public IMCollection,
                   public IPointCollection4,
                   public ITriangulatedShape,
                   public IXMLSerialize,
                   public XMLVersionSupport90,
                   public TopologicalOperator3Pending<MultiPatch>,
                   public IHitTest,
                   public IArea,
                   public Area3DPending<MultiPatch>,
                   public IGeneralMultiPatchInfo,
                   public IVolume,
                   public ProximityOperator3DPending<MultiPatch>,
                   public RelationalOperator3DPending<MultiPatch>,
                   public VRXShapePending<MultiPatch>,
                   public IConstructMultiPatch,
                   // Buffer runs: the footprint handed to the engine
                   public IKOVAFootprintImpl,
                   // parts and rings (MultiPatchParts.cpp, MultiPatchRings.cpp)
                   public IGeometryCollection,
                   public IMultiPatch2,
                   // the triangle index the pair table reads (MultiPatchQueries3D.cpp)
                   public IKOVATriangleIndexOwner {
 public:
  static constexpr short cCurVers = 2;

  explicit MultiPatch(IUnknown* outer);
  MultiPatch(const MultiPatch& other);
  ~MultiPatch() override;

  VX_DECLARE_GEOMETRY_OBJECT(MultiPatch)
  VX_DECLARE_IGEOMETRY5
  VX_DECLARE_PROJECTION

  // Awareness as kovaAttr bits (Z 128, M 64, ID 16) of the type word.
  LONG Awareness() const;
  const MultiPatchFormat::MultiPatchBuffer& BufferValues() const { return m_buffer; }

  // IKOVAShape2 (the pass-on entries come from ShapeForms)
  VX_DECLARE_IKOVASHAPE2

  VX_DECLARE_IPERSISTSTREAM
  VX_DECLARE_ICLONE

  // ITopologicalOperator: known simplicity is live; simplicity itself waits for the multipatch
  // geometry with the rest.
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) override;

  // ---- MultiPatchTextures.cpp: patch information, materials and textures ----
  HRESULT get_VertexCount(LONG* count) override;
  HRESULT get_PatchCount(LONG* count) override;
  HRESULT get_MCount(LONG* count) override;
  HRESULT get_NormalCount(LONG* count) override;
  HRESULT get_TextureVertexCount(LONG* count) override;
  HRESULT get_IdCount(LONG* count) override;
  HRESULT get_MaterialCount(LONG* count) override;
  HRESULT get_PatchVertexCount(LONG patch, LONG* count) override;
  HRESULT get_PatchType(LONG patch, kovaPatchType* type) override;
  HRESULT get_PatchPriority(LONG patch, LONG* priority) override;
  HRESULT get_PatchMaterialIndex(LONG patch, LONG* material) override;
  HRESULT get_PatchVertex(LONG patch, LONG vertex, WKSPointZ* point) override;
  HRESULT get_PatchM(LONG patch, LONG vertex, double* m) override;
  HRESULT QueryPatchNormal(LONG patch, LONG vertex, IVector3D* normal) override;
  HRESULT get_PatchTextureVertexCount(LONG patch, LONG* count) override;
  HRESULT get_PatchTextureVertex(LONG patch, LONG vertex, WKSPoint* point) override;
  HRESULT get_PatchVertexID(LONG patch, LONG vertex, LONG* id) override;
  HRESULT get_MaterialColor(LONG material, ULONG* color) override;
  HRESULT get_MaterialTransparencyPercent(LONG material, LONG* percent) override;
  HRESULT get_MaterialCullBackface(LONG material, VARIANT_BOOL* cull) override;
  HRESULT get_IsMaterialTextured(LONG material, VARIANT_BOOL* textured) override;
  HRESULT get_MaterialTextureRowCount(LONG material, LONG* rows) override;
  HRESULT get_MaterialTextureColumnCount(LONG material, LONG* columns) override;
  HRESULT get_MaterialTextureBytesPerPixel(LONG material, LONG* bytes) override;
  HRESULT get_MaterialTexturePixelColor(LONG material, LONG row, LONG column, ULONG* color) override;
  // ---- end MultiPatchTextures.cpp ----

  // ---- MultiPatchXml.cpp ----
  // The binary form ("MultiPatchB": the shape buffer, through the bounded reader) and the normal
  // form ("MultiPatchN": the parts as patch and ring objects in a surface patch array). A read
  // is staged: the multipatch takes it whole or not at all.
  VX_DECLARE_IXMLSERIALIZE
  HRESULT SerializeParts(IXMLSerializeData* data);
  HRESULT DeserializeParts(IXMLSerializeData* data, MultiPatch& staged);
  // ---- end MultiPatchXml.cpp ----

  // ---- MultiPatchAwareness.cpp ----
  // IMAware, IZAware, IPointIDAware, IAttributeAwareness: a multipatch is always Z aware; a
  // switch that needs a section missing rebuilds the buffer, one that turns awareness off
  // keeps the section.
  VX_DECLARE_IMAWARE_REST
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  VX_DECLARE_IZAWARE_REST
  VX_DECLARE_IPOINTIDAWARE_REST
  VX_DECLARE_IATTRIBUTEAWARENESS
  // IZCollection, IMCollection
  HRESULT get_ZMin(double* z) override;
  HRESULT get_ZMax(double* z) override;
  HRESULT MultiplyZs(double factor) override;
  HRESULT OffsetZs(double offset) override;
  HRESULT get_MMin(double* m) override;
  HRESULT get_MMax(double* m) override;
  HRESULT MultiplyMs(double factor) override;
  HRESULT OffsetMs(double offset) override;
  // ---- end MultiPatchAwareness.cpp ----

  // ---- MultiPatchPoints.cpp: IPointCollection4, the points of all parts as one sequence ----
  // Edits run on the buffer's arrays: each is one replacement at an insertion position (the
  // part holding it takes the points, the later parts' starts move), the type word kept, the
  // caches dropped. A removed run stays within the part holding its position.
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
  // Replaces goingAway points before point index by count records.
  HRESULT ReplaceWKSPointZs(LONG index, LONG count, LONG goingAway, WKSPointZ* points);
  // One value of point i written in place (what: 0 X, 1 Y, 2 Z, 3 M, 4 ID; M and ID only where
  // their section exists), as the vertex enumerator writes.
  HRESULT WriteVertex(LONG i, int what, double value);
  // ---- end MultiPatchPoints.cpp ----

  // ---- MultiPatchVertexAttributes.cpp: texture coordinates and normals ----
  // ITextureAware, INormalAware. A section exists or not: switching on makes it with its start
  // values (texture coordinates 0 in two dimensions, normals (0, 0, 1)), switching off and
  // dropping remove it.
  HRESULT get_TextureAware(VARIANT_BOOL* aware) override;
  HRESULT put_TextureAware(VARIANT_BOOL aware) override;
  HRESULT get_TextureDimension(kovaGeometryDimension* dimension) override;
  HRESULT put_TextureDimension(kovaGeometryDimension dimension) override;
  HRESULT get_TextureSimple(VARIANT_BOOL* simple) override;
  HRESULT DropTextures() override;
  HRESULT get_NormalAware(VARIANT_BOOL* aware) override;
  HRESULT put_NormalAware(VARIANT_BOOL aware) override;
  HRESULT get_NormalSimple(VARIANT_BOOL* simple) override;
  HRESULT DropNormals() override;
  // ---- end MultiPatchVertexAttributes.cpp ----

  // ---- MultiPatchTransform.cpp: moves, transformations, projection and snapping ----
  // Each works on aligned copies of the buffer's values and writes them back only when the
  // whole change succeeded, so a refused argument or a failed transformation leaves the
  // multipatch as it was. Moves keep the envelope and Z range by moving them; everything else
  // recomputes them.
  VX_DECLARE_ITRANSFORM2D
  HRESULT Move3D(double dx, double dy, double dz) override;
  HRESULT MoveVector3D(IVector3D* vector) override;
  HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) override;
  HRESULT RotateVector3D(IVector3D* axis, double angle) override;
  HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) override;
  // The footprint follows an affine change of the plane; any other drops it.
  HRESULT TransformPlane(kovaTransformDirection direction, ITransformation* transformation, bool affine);
  // ---- end MultiPatchTransform.cpp ----

  // ---- MultiPatchQueries3D.cpp: 3D proximity and disjointness ----
  // Points over the triangle list; a query point in another spatial reference is searched in
  // the multipatch's. Other geometries through the environment's pairs in space (OtherInSpace).
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT ReturnDistance3D(IGeometry* other, double* distance) override;
  HRESULT Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) override;
  HRESULT QueryPoints3D(IGeometry* other, std::vector<WKSPointZ>& points, REFIID iid);
  HRESULT OtherInSpace(IGeometry* other, REFIID iid, ComPtr<IGeometry>& local, ComPtr<IKOVAPairRoads3D>& roads);
  // The footprint's centroid and label point lifted to the highest Z of the vertices.
  HRESULT get_Centroid3D(IPoint** centroid) override;
  HRESULT get_LabelPoint3D(IPoint** label) override;
  HRESULT QueryCentroid3D(IPoint* centroid) override;
  HRESULT QueryLabelPoint3D(IPoint* label) override;
  HRESULT LiftToZMax(IPoint* point);
  // The triangle index: made on first use over this multipatch's triangle list (which it reads
  // through ITriangulatedShape) and dropped with the other caches on every change; null when
  // there is no memory. Not referenced for the caller.
  SpatialIndexMgr* get_SpatialIndexMgr();
  SpatialIndexMgr* TriangleIndex() override;
  // The box tree the point queries search, kept with the index; the triangle list's failure
  // (with its record for `iid`) when there is none.
  HRESULT TriangleTreeOf(const MultiPatchGeometry::TriangleTree** tree, REFIID iid);
  // ---- end MultiPatchQueries3D.cpp ----

  // ---- MultiPatchUnion.cpp: union ----
  // With a multipatch: its parts after this one's in a new multipatch (the other projected on a
  // copy when in another spatial reference); with anything else: the footprint's union.
  HRESULT Union(IGeometry* other, IGeometry** result) override;
  // Folds the enumeration's multipatches into this one, in their order.
  HRESULT ConstructUnion(IEnumGeometry* geometries) override;
  // The union's current-form buffer of this multipatch and another, on values; `iid` names
  // the interface of the record when an operand cannot be read.
  HRESULT UniteWith(IGeometry* other, std::vector<BYTE>& united, REFIID iid);
  // ---- end MultiPatchUnion.cpp ----

  // ---- MultiPatchVrx.cpp: the export into the 3D library ----
  HRESULT ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR buffer,
                           IUnknown** geometry) override;
  // ---- end MultiPatchVrx.cpp ----

  // ---- MultiPatchExtrusion.cpp: IConstructMultiPatch ----
  // The input is read through one shape-buffer export (a polygon simplified on a copy, curves
  // densified by the export); the result is written into one buffer. A refused input leaves the
  // multipatch as it was.
  HRESULT ConstructExtrudeFromTo(double fromZ, double toZ, IGeometry* shape) override;
  HRESULT ConstructExtrudeAbsolute(double toZ, IGeometry* shape) override;
  HRESULT ConstructExtrudeBetween(IFunctionalSurface* fromSurface, IFunctionalSurface* toSurface,
                                  IGeometry* shape) override;
  HRESULT ConstructExtrudeAlongLine(ILine* line, IGeometry* shape) override;
  HRESULT ConstructExtrudeRelative(IVector3D* vector, IGeometry* shape) override;
  HRESULT ConstructExtrude(double offset, IGeometry* shape) override;
  // ---- end MultiPatchExtrusion.cpp ----

  // ---- MultiPatchTriangles.cpp: the triangle list ----
  HRESULT get_TriangulatedShapeSize(LONG* size) override;
  HRESULT ExportToTriangulatedShape(LONG* triangleCount, BYTE** vertices, LONG* size, short* allocated) override;
  // The cached triangle list (three vertices per triangle, null for none), built on first
  // demand; valid until the buffer changes. A lone inner ring (E_FAIL, message 471), a refused
  // ring group or no memory is an error with its record for `iid`, and nothing is cached.
  HRESULT TriangleList(const WKSPointZ** vertices, int64_t* triangles, REFIID iid);
  // The drawing exports: the in-memory buffer from its part starts on, without a copy; the
  // device records.
  HRESULT get_OpenGLShapeSize(LONG* size) override;
  HRESULT ExportToOpenGLShape(LONG* modifiers, LONG* partCount, LONG* pointCount, BYTE** buffer, LONG* size,
                              short* allocated) override;
  HRESULT ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer, short flag,
                             short* allocated) override;
  // ---- end MultiPatchTriangles.cpp ----

  // ---- MultiPatchMeasures.cpp: 3D area and enclosed volume ----
  HRESULT get_Area3D(double* area) override;
  HRESULT get_Volume(double* volume) override;
  // ---- end MultiPatchMeasures.cpp ----

  // ---- MultiPatchFootprint.cpp: the XY footprint and what runs on it ----
  // The footprint: the union of the parts' shadows on the plane (XY when null) on the grid of
  // the XY tolerance, exteriors clockwise; a shadow of no area gives the rectangle of the
  // projected extent, an empty multipatch an empty polygon. S_FALSE when a part was left out
  // (a lone inner ring, an unknown kind); a failed union is an error with nothing made.
  HRESULT GenerateFootprint(const MultiPatchGeometry::ProjectionPlane* plane, IGeometry** footprint, REFIID iid);
  // The union of plane triangles (three points each) on the grid of the tolerance, exteriors
  // clockwise; a failure of the union is an error with its record for `iid`.
  HRESULT UniteShadows(const std::vector<WKSPoint>& shadows, double tolerance, std::vector<int32_t>& starts,
                       std::vector<double>& xy, REFIID iid);
  // Makes the cached footprint when there is none; a failure is not cached.
  HRESULT UpdateFootprint(REFIID iid);

  // ---- Buffer runs: the footprint handed to the engine (MultiPatch.cpp) ----
  HRESULT CopyXYFootprint(IGeometry** footprint) override;
  // The silhouette on the plane through the origin with the X axis and the normal given, in the
  // plane's coordinates; none of the three: a copy of the XY footprint.
  HRESULT ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** projected) override;
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConvexHull(IGeometry** hull) override;
  HRESULT Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) override;
  HRESULT Difference(IGeometry* other, IGeometry** result) override;
  HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) override;
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) override;
  HRESULT QueryClippedDense(IEnvelope* clipper, double distance, IGeometry* result) override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  HRESULT ClipDense(IEnvelope* clipper, double distance) override;
  HRESULT get_TopologyCache(LONG_PTR* cache) override;
  HRESULT ConstructBuffers(LONG count, double* distances, IEnumGeometry** buffers) override;
  HRESULT ClipToDomain() override;
  HRESULT IntersectMultidimension(IGeometry* other, IGeometryBag** result) override;
  HRESULT HitTest(IPoint* query, double radius, LONG part, IPoint* hit, double* distance, LONG* partIndex,
                  LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* found) override;
  HRESULT get_Area(double* area) override;
  HRESULT get_Centroid(IPoint** centroid) override;
  HRESULT get_LabelPoint(IPoint** label) override;
  HRESULT QueryCentroid(IPoint* centroid) override;
  HRESULT QueryLabelPoint(IPoint* label) override;
  // ---- end MultiPatchFootprint.cpp ----

  // ---- MultiPatchParts.cpp: parts as geometries, the part collection ----
  // Each part is handed out as a patch or ring object made from its values once and shared
  // until the buffer changes otherwise; a replacement rebuilds the buffer once from the values
  // of the parts kept and of the geometries coming in, keeping the awareness bits. Edits the
  // caller makes to a part object reach the buffer through GeometriesChanged.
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
  // At part index (-1: the end) remove `remove` parts (-1: all from index) and insert the n
  // geometries. A failed check or read changes nothing.
  HRESULT ReplaceGeometries(LONG index, LONG n, LONG remove, IGeometry** geometries);
  // ---- end MultiPatchParts.cpp ----

  // ---- MultiPatchRings.cpp: IMultiPatch ----
  HRESULT FindBeginningRing(IRing* ring, IRing** beginning) override;
  HRESULT get_BeginningRingCount(LONG mask, LONG* count) override;
  HRESULT QueryBeginningRings(LONG mask, LONG count, IRing** rings) override;
  HRESULT get_FollowingRingCount(IRing* beginning, LONG* count) override;
  HRESULT QueryFollowingRings(IRing* beginning, LONG count, IRing** rings) override;
  HRESULT GetRingType(IRing* ring, VARIANT_BOOL* isBeginning, kovaMultiPatchRingType* type) override;
  HRESULT PutRingType(IRing* ring, kovaMultiPatchRingType type) override;
  HRESULT get_XYFootprint(IGeometry** footprint) override;
  HRESULT InvalXYFootprint() override;
  HRESULT putref_XYFootprint(IGeometry* footprint) override;
  // The part of a ring object: its first two vertices against each ring part's; -1 for none.
  LONG FindRing(IRing* ring) const;
  // ---- end MultiPatchRings.cpp ----

  // ---- MultiPatchSimplicity.cpp: a multipatch is simple when every ring part is closed ----
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT Simplify() override;
  HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override;
  // ---- end MultiPatchSimplicity.cpp ----

 private:
  HRESULT Pending(REFIID iid) { return PendingAnswer(this, iid); }
  // Every change of the buffer drops what was derived from it.
  void Changed();
  HRESULT ShapeSize(LONG flags, LONG* size, REFIID iid);
  // Sets the type word's modifier bits and rebuilds when a section they ask for is missing.
  HRESULT SetModifiers(uint32_t modifiers, REFIID iid);
  HRESULT NoMs();
  HRESULT NoIDs();

  // ---- MultiPatchVertexAttributes.cpp ----
  HRESULT SetSections(bool normals, bool textures, int32_t dimension, REFIID iid);
  // ---- MultiPatchPoints.cpp ----
  HRESULT OutOfPoints(REFIID iid);
  // A point prepared for the multipatch's values (emptied, its awareness and spatial reference),
  // then filled with point i.
  HRESULT PreparePoint(IPoint* point);
  HRESULT FillPoint(LONG i, IPoint* point);
  template <class Record, class Put>
  HRESULT QueryRecords(LONG index, LONG count, Record* records, REFIID iid, Put&& put);
  // The replacement: n new points (Zs may be null) at the insertion position that index and
  // before name (-1: the end of the last part), m removed (-1: to the end of the part); set
  // keeps the first part alone, holding the new points. objects give Ms and IDs.
  HRESULT ReplaceWKSPoints(LONG index, bool before, LONG n, LONG m, const WKSPoint* xy, const double* zs,
                           IPoint** objects, bool set, REFIID iid);
  HRESULT ReplacePointsEx(LONG index, bool before, LONG n, LONG m, IPoint** objects, bool set, REFIID iid);
  HRESULT ReplaceWKSPointZs(LONG index, bool before, LONG n, LONG m, const WKSPointZ* points, bool set, REFIID iid);
  HRESULT ReplaceFromCollection(LONG index, LONG goingAway, IPointCollection* points, bool set);
  // ---- end MultiPatchPoints.cpp ----
  MultiPatchFormat::MultiPatchBuffer m_buffer;
  MultiPatchFormat::SectionOffsets m_offsets;
  ISpatialReference* m_sr = nullptr;
  VARIANT_BOOL m_changed = VARIANT_FALSE;
  bool m_knownSimple = false;
  // ---- MultiPatchExtrusion.cpp ----
  HRESULT BasicConstructExtrude(const MultiPatchFormat::ExtrusionInfo& rule, IGeometry* shape);
  HRESULT ClipToDomains(const MultiPatchFormat::ExtrusionInfo& rule, bool polygon, ComPtr<IGeometry>& shape);
  HRESULT ReadVertices(IGeometry* shape, MultiPatchFormat::PolyVertices& input);
  static HRESULT RectangleOf(IGeometry* envelope, ComPtr<IGeometry>& polygon);
  // Takes a current-form buffer the library wrote as the multipatch's content.
  HRESULT TakeBuffer(std::vector<BYTE>& bytes);
  static bool ThreadNoBottoms();
  MultiPatchFormat::ExtrusionInfo m_extrusion;
  // The thread's setting when the multipatch was made: every extrusion starts from it.
  bool m_noBottoms = ThreadNoBottoms();
  bool m_downward = false;
  // ---- MultiPatchTextures.cpp ----
  MultiPatchInfoReader m_info;
  // ---- MultiPatchTriangles.cpp ----
  MultiPatchGeometry::TriangleCache m_triangles;
  // ---- MultiPatchQueries3D.cpp: the triangle index, null until made ----
  SpatialIndexMgr* m_triangleIndex = nullptr;
  // ---- MultiPatchMeasures.cpp: the volume, -1 while unknown ----
  double m_volume = -1.0;
  // ---- MultiPatchFootprint.cpp: the cached footprint, null until made ----
  ComPtr<IGeometry> m_footprint;
  template <class I, class F>
  HRESULT OnFootprint(REFIID iid, F&& operation);
  template <class I, class F>
  HRESULT OnFootprintCopy(REFIID iid, F&& operation);
  // ---- MultiPatchParts.cpp: the part objects, one per part once made; empty when dropped ----
  std::vector<ComPtr<IPointCollection>> m_partObjects;
  HRESULT MakePartObjects();
};

}  // namespace KOVA
