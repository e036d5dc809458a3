// The geometry bag: an ordered list of geometries of any type under one spatial reference. It
// holds one reference to each member (members are shared, not copied), enumerates them, and
// keeps the caches that its persistence, relations and operations use: the members' envelope,
// the shape geometry and the spatial index over the members' extents.
#pragma once

#include "framework/BaseArray.h"
#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryInterfaces.h"
#include "vexa/arrays.h"
#include "vexa/bag.h"
#include "vexa/environment.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"

// {5C0E7A31-9B2D-4E6F-A184-3D7F2B9C0E52}: answered by this library's bags alone, so that the N x M
// relations read the other bag's members only when it is one of ours.
VX_DEFINE_GUID(IID_IKOVAGeometryBagImpl, 0x5C0E7A31, 0x9B2D, 0x4E6F, 0xA1, 0x84, 0x3D, 0x7F, 0x2B, 0x9C, 0x0E, 0x52);

namespace KOVA {

class SpatialIndexMgr;

class GeometryBag : public Unknown,
                    public IGeometry5,
                    public IGeometryBag,
                    public IRelationalOperator,
                    public IRelationalOperatorNxM,
                    public ITopologicalOperator,
                    public IConstructGeometryCollection,
                    public IGeometryCollection,
                    public IEnumGeometry,
                    public IWkb,
                    public IClone,
                    public PersistStreamBase<GeometryBag>,
                    public IDocumentVersionSupport,
                    public ITransform2D,
                    public ShapeForms<GeometryBag>,
                    public ISpatialIndex {
 public:
  // The relational tests query the index only above this many members.
  static constexpr LONG c_DefaultIndexThreshold = 10;

  explicit GeometryBag(IUnknown* outer);
  // A bag under sr (one reference taken), for the library's temporary bags.
  explicit GeometryBag(ISpatialReference* sr);
  // Every non-null geometry the source hands out, in order, keeping the reference it handed
  // out; the first one's spatial reference becomes the bag's. Throws when memory runs out.
  explicit GeometryBag(IEnumGeometry* source);
  ~GeometryBag() override;

  GeometryBag(const GeometryBag&) = delete;
  GeometryBag& operator=(const GeometryBag&) = delete;

  VX_DECLARE_GEOMETRY_OBJECT(GeometryBag)

  // IGeometry5 and IGeometryBag (IGeometryBag's IGeometry slots are these too).
  VX_DECLARE_IGEOMETRY5
  VX_DECLARE_PROJECTION
  HRESULT get_LosslessExport(VARIANT_BOOL* lossless) override;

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

  // IEnumGeometry: one cursor shared by every user of the bag's enumerator face.
  HRESULT Next(IGeometry** geometry) override;
  HRESULT Reset() override;
  HRESULT get_Count(LONG* count) override;

  VX_DECLARE_IWKB
  VX_DECLARE_ICLONE
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  VX_DECLARE_IPERSISTSTREAM
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(LONG version, IUnknown** converted) override;
  VX_DECLARE_IKOVASHAPE2
  // The three plain imports are not offered (E_NOTIMPL); ImportFromKOVAShapeEx is.
  HRESULT ImportFromKOVAShape(LONG* size, BYTE* buffer) override;
  HRESULT NonTrustedImportFromKOVAShape(LONG* size, BYTE* buffer) override;
  HRESULT AttachToKOVAShape(LONG* size, BYTE* buffer) override;

  // ISpatialIndex
  // IRelationalOperatorNxM (BagRelations.cpp): pairs (index here, index in other). The fixed
  // relations run once over all pairs in the topology engine; Relation tests the pairs one by
  // one. The other bag must be one of ours (E_INVALIDARG otherwise); neither bag changes.
  HRESULT Equals(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Touches(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Contains(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Within(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Disjoint(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Intersects(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Crosses(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Overlaps(IGeometryBag* other, IRelationResult** result) override;
  HRESULT Relation(IGeometryBag* other, wchar_t* description, IRelationResult** result) override;
  HRESULT RelationEx(IGeometryBag* other, kovaSpatialRelationEnum relation, IRelationResult** result) override;
  // Keeps the members the chosen side of the relation names, in their order, and renumbers
  // that side of its pairs; a pair naming no member of this bag: E_INVALIDARG, nothing changed.
  HRESULT Compress(IRelationResult* relation, VARIANT_BOOL left) override;
  // The bag behind one of our faces; null for null or another maker's.
  static GeometryBag* OwnOf(IUnknown* face);

  // IRelationalOperator (BagRelations.cpp): the bag as a whole against one geometry, each member
  // tested by the pairwise dispatch. Some member answers touches, contains, within, crosses and
  // overlaps; every member disjoint. Above the index threshold an indexing bag tests only the
  // members whose cells meet the other's envelope. True is -1 with S_OK, false 0 with S_FALSE.
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* equal) override;
  HRESULT Touches(IGeometry* other, VARIANT_BOOL* result) override;
  // Lowers the index threshold to 1 first, for this and every later test.
  HRESULT Contains(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Within(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Crosses(IGeometry* other, VARIANT_BOOL* result) override;
  HRESULT Overlaps(IGeometry* other, VARIANT_BOOL* result) override;
  // True when the relation text holds for some member, members tested in order.
  HRESULT Relation(IGeometry* other, BSTR description, VARIANT_BOOL* result) override;

  // ITopologicalOperator (BagOperations.cpp): Simplify, Buffer and Clip member by member; no set
  // operation, hull, boundary or simplicity test (E_NOTIMPL).
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  // Simplifies every member that can be; drops those that cannot or come out empty.
  HRESULT Simplify() override;
  // A new bag of the members' buffers, in order.
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConvexHull(IGeometry** hull) override;
  HRESULT Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) override;
  HRESULT Union(IGeometry* other, IGeometry** result) override;
  HRESULT ConstructUnion(IEnumGeometry* geometries) override;
  HRESULT Difference(IGeometry* other, IGeometry** result) override;
  HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) override;
  // Clips every member, dropping those that fail or come out empty; the lowest failure is the answer.
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) override;
  HRESULT QueryClippedDense(IEnvelope* clipper, double denseDistance, IGeometry* result) override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  HRESULT ClipDense(IEnvelope* clipper, double denseDistance) override;
  HRESULT get_TopologyCache(LONG_PTR* cache) override;

  // ITransform2D: each member that moves, moves.
  HRESULT Move(double dx, double dy) override;
  HRESULT MoveVector(ILine* v) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Rotate(IPoint* origin, double angle) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;

  // IConstructGeometryCollection: the bag becomes the polyline divided every distance (mode 0
  // one polyline split there, 1 a new part there, 2 a polyline per piece), under the
  // polyline's spatial reference. No positive distance, or above 10^8 pieces: VX_E_TOO_MANY_PIECES.
  HRESULT ConstructDivideEqual(IPolyline* polyline, LONG count, kovaConstructDivideEnum mode) override;
  HRESULT ConstructDivideLength(IPolyline* polyline, double distance, VARIANT_BOOL asRatio,
                                kovaConstructDivideEnum mode) override;

  HRESULT put_AllowIndexing(VARIANT_BOOL allow) override;
  HRESULT get_AllowIndexing(VARIANT_BOOL* allow) override;
  HRESULT Invalidate() override;

  // What the index reads of the members (the bag's SpatialIndexCollection, IndexSource).
  LONG IndexItemCount() const { return m_members.count; }
  void IndexItemEnvelope(LONG item, WKSEnvelope* envelope);
  void IndexEnvelope(WKSEnvelope* envelope);

  // ---- For the library's own code ----
  // Adopts the caller's array of n members (and their references), never freeing or growing
  // it; every member gets the bag's spatial reference.
  HRESULT Attach(IGeometry** members, LONG n);
  // Hands out the member buffer with its references (read the count first); the bag is left
  // empty and owning no buffer.
  IGeometry** Detach();
  // Orders the members by ascending area (IArea); members without an area, or with NaN, compare
  // equal to anything. The envelope stays; the index, which lists members by position, goes.
  HRESULT SortByArea();
  // The members' envelope, built when none is cached (never null after success).
  HRESULT CachedEnvelope(IEnvelope** envelope);
  // The index over the members' extents, built on first use; null when indexing is not allowed.
  // Not held for the caller.
  SpatialIndexMgr* SpatialIndex();
  LONG IndexThreshold() const { return m_indexThreshold; }
  void SetIndexThreshold(LONG threshold) { m_indexThreshold = threshold; }
  IGeometry* Member(LONG index) const { return m_members.data[index]; }
  LONG MemberRoom() const { return m_members.capacity; }
  // The cached shape geometry (one reference, or null) that the shape-buffer forms keep.
  IGeometry* ShapeGeometry() const { return m_shapeGeometry; }
  void SetShapeGeometry(IGeometry* geometry);
  // Copies of every member of other (IClone), its spatial reference shared and its indexing
  // switch copied, into this empty bag.
  HRESULT CopyFrom(GeometryBag& other);

 private:
  // Drops the envelope, the spatial index and the shape geometry.
  void DropCaches();
  void DropIndex();
  HRESULT UpdateEnvelope();
  void UpdateDimension();
  // Builds the cached shape geometry when none is cached; fails when none can be formed.
  HRESULT UpdateShapeGeometry();
  // call(shape face of the shape geometry), building it first.
  template <class Call>
  HRESULT WithShape(Call&& call);
  HRESULT IndexError(REFIID iid = IID_IGeometryCollection);
  // Whether object is this bag (or its outer object).
  bool IsSelf(IUnknown* object);
  // Refuses, with a record, geometries that are this bag or bags that hold it at any depth:
  // a bag inside itself would have every walk over the members recurse without end.
  HRESULT RefuseCycles(LONG n, IGeometry* const* geometries);
  // Drops the caches, then calls call(member) for every member in order.
  template <class Call>
  HRESULT EachMember(Call&& call);
  // As EachMember for the members that answer ITransform2D.
  template <class Call>
  HRESULT EachTransform(Call&& call);
  // Takes a member into the bag's ways: indexing switch and spatial reference.
  void Adopt(IGeometry* geometry);
  // Inserts n already adopted pointers before index; a refused insertion answers its failure
  // with a record and leaves the members as they were.
  HRESULT InsertPointers(LONG index, LONG n, IGeometry* const* geometries);
  HRESULT AddCollection(LONG index, IGeometryCollection* geometries, LONG count);

  // The index's view of the bag, made with the index and dropped with it.
  struct IndexSource;

  BaseArray<IGeometry*> m_members;
  LONG m_cursor = 0;
  LONG m_indexThreshold = c_DefaultIndexThreshold;
  IGeometry* m_shapeGeometry = nullptr;
  IEnvelope* m_envelope = nullptr;
  ISpatialReference* m_spatialReference = nullptr;
  kovaGeometryDimension m_dimension = kovaGeometryNoDimension;
  bool m_allowIndexing = false;
  SpatialIndexMgr* m_spatialIndex = nullptr;
  IndexSource* m_indexSource = nullptr;
};

}  // namespace KOVA
