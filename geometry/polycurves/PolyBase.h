// The polycurve facade: the base of polylines and polygons. It carries the COM interfaces the
// two share and holds almost no geometry itself: all of it lives in one representation object
// (PolycurveRepresentation), the shape representation (a view of one shape buffer, cheap to
// read and export) or the edit representation (part objects, for editing and the curve
// algorithms). A new geometry is in shape mode; operations that need parts switch it to edit
// mode (SwitchRepresentation); SwitchToShapeMode goes back. Besides forwarding, the facade
// owns the segment index, the AllowIndexing flag and the ring-orientation bit set.
//
// Until the edit representation exists, SwitchRepresentation fails with E_NOTIMPL and an
// error record, so every operation that needs it answers that and the geometry stays in shape
// mode.
//
// Sources, each owning the operations it is named for (the header's regions follow them):
//   PolyBase.cpp      construction, forwarding, counts, awareness, the segment index, moves,
//                     the M snap, the raw shape-mode accessors
//   PolyTopology.cpp  simplicity and the rest of the topological operators
//   Poly3D.cpp        3D lengths, points, subcurves, nearest points, weeding
//   PolyShape.cpp     the shape buffer entry points and the attribute offsets
//   PolyPersist.cpp   the stream and XML forms
//   PolyCompare.cpp   equality, convex hull, centroid, ring orientation, longitude windows
//   PolyTransform.cpp rotation, scaling, transformations
//   PolyClip.cpp      clipping to the domain and the display
//   PolyDraw.cpp      drawing, OpenGL, triangle and 3D-library exports
//   PolyBasePending.cpp what later collaborators serve: projection, buffers, the pairwise
//                     dispatchers and the edit representation's operations
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PairFacts.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/polycurves/PolycurveRepresentation.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "vexa/clsid.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/xml.h"

// {9995F75F-0709-494D-A2BD-CFD5930F6BA0}: answered by this library's polylines and polygons
// alone (with their IGeometry5 face), so that code reading another geometry's stored state
// asks for it before treating the object as one of ours; another maker's object, which may
// carry no type information to cast by, never answers it.
VX_DEFINE_GUID(IID_IKOVAPolycurveImpl, 0x9995F75F, 0x0709, 0x494D, 0xA2, 0xBD, 0xCF, 0xD5, 0x93, 0x0F, 0x6B, 0xA0);

namespace KOVA {

class SpatialIndexMgr;
class AttributeToleranceScope;
class ToleranceScope;

class PolyBase : public Unknown,
                 public IGeometry5,
                 public ShapeForms<PolyBase>,
                 public IWin32Shape2,
                 public PersistStreamBase<PolyBase>,
                 public ProximityOperatorPending<PolyBase>,
                 public RelationalOperatorByTable<PolyBase>,
                 public ITopologicalOperator5,
                 public ISegmentCollection,
                 public IPointCollection4,
                 public IGeometryCollection,
                 public IWkb,
                 public IMAware,
                 public IZAware,
                 public IPointIDAware,
                 public IAttributeAwareness,
                 public IClone,
                 public ISpatialIndex2,
                 public ITransform2D,
                 public ITransform3D,
                 public IOpenGLShape,
                 public IMSnap,
                 public ITriangulatedShape,
                 public IXMLSerialize,
                 public ICurve3D,
                 public IPolycurve3D,
                 public ProximityOperator3DPending<PolyBase>,
                 public RelationalOperator3DByTable<PolyBase>,
                 public XMLVersionSupport90,
                 public IVRXShape,
                 public IKOVAPairFacts,
                 public SpatialIndexPolycurve {
 public:
  enum Mode : uint8_t { c_ShapeMode = 0, c_EditMode = 1 };

  explicit PolyBase(IUnknown* outer);
  // Copies the mode and AllowIndexing; the concrete copy builds the representation.
  PolyBase(const PolyBase& source);
  ~PolyBase() override;

  VX_DELEGATE_IUNKNOWN
  const wchar_t* GetClassNameW() override { return L"PolyBase"; }
  const wchar_t* GetProgID() override { return L"\"kova.PolyBase\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // Supplied by the concrete class.
  virtual HRESULT QueryClippedDenseEx(IEnvelope* clipper, double densifyDistance, short flags, IGeometry* result,
                                      short exFlags) = 0;
  virtual HRESULT SwitchRepresentation() = 0;
  virtual HRESULT SwitchToShapeMode(bool attach, LONG bufferSize, BYTE* buffer, LONG* size) = 0;
  // A copy of the representation as it is now, changed flag included, which the geometry does
  // not hold (throws std::bad_alloc or EditPolyBase::BuildFailure). TakeBackRepresentation
  // puts it in place again.
  virtual PolycurveRepresentation* CopyRepresentation() = 0;
  // A new edit representation of the class's kind built from the shape representation, which
  // stays as it is (throws std::bad_alloc or EditPolyBase::BuildFailure).
  virtual PolycurveRepresentation* MakeEditForm() = 0;

  // ---- PolyBase.cpp: forwarding, counts, awareness, the segment index, moves, the M snap ---
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT SnapToSpatialReference() override;
  HRESULT GeoNormalizeFromLongitude(double longitude) override;
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  void ReadPairFacts(bool z, PairFacts* facts) override;
  HRESULT get_Changed(VARIANT_BOOL* changed) override;
  HRESULT put_Changed(VARIANT_BOOL changed) override;
  HRESULT get_PointCount(LONG* count) override;
  HRESULT SetWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT get_GeometryCount(LONG* count) override;
  HRESULT get_SegmentCount(LONG* count) override;
  HRESULT get_EnumSegments(IEnumSegment** segments) override;
  HRESULT get_EnumCurve(IEnumCurve** curve) override;
  HRESULT HasNonLinearSegments(VARIANT_BOOL* nonLinear) override;
  HRESULT get_IndexedEnumSegments(IGeometry* query, IEnumSegment** segments) override;
  HRESULT SegmentsChanged() override;
  HRESULT get_MAware(VARIANT_BOOL* aware) override;
  HRESULT put_MAware(VARIANT_BOOL aware) override;
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  HRESULT put_ZAware(VARIANT_BOOL aware) override;
  HRESULT get_PointIDAware(VARIANT_BOOL* aware) override;
  // IAttributeAwareness: the readers leave shape mode in place (building the parts rewrites a
  // vertex with one NaN coordinate as an empty one); the writers need the parts.
  HRESULT get_AttributeAwareness(LONG* mask) override;
  HRESULT put_AttributeAwareness(LONG mask) override;
  HRESULT get_AttributeDefined(LONG* mask) override;
  HRESULT get_AttributeSimple(LONG* mask) override;
  HRESULT DropAttribute(LONG mask) override;
  HRESULT ClearAttributesAndAwareness() override;
  HRESULT put_PointIDAware(VARIANT_BOOL aware) override;
  HRESULT put_AllowIndexing(VARIANT_BOOL allow) override;
  HRESULT get_AllowIndexing(VARIANT_BOOL* allow) override;
  HRESULT Invalidate() override;
  HRESULT CheckInvalidate() override;
  HRESULT Move(double dx, double dy) override;
  HRESULT Move3D(double dx, double dy, double dz) override;
  HRESULT Snap() override;
  HRESULT DbgIsSlowMode(VARIANT_BOOL* slow) override;
  // What the spatial index reads of its source.
  IGeometry* IndexGeometry() override { return static_cast<IGeometry5*>(this); }
  ITriangulatedShape* IndexTriangulatedShape() override { return static_cast<ITriangulatedShape*>(this); }
  LONG IndexPartCount() override { return PartCount(); }
  LONG IndexSegmentCount() override;
  HRESULT IndexEnumSegments(IEnumSegment** segments) override { return get_EnumSegments(segments); }
  HRESULT IndexedEnumerator(LONG count, SegmentIndex* pairs, IEnumSegment** segments) override;
  bool IndexStraightPoints(const WKSPoint** points, const int32_t** partStarts, LONG* partCount,
                           LONG* pointCount) override;
  // ---- end PolyBase.cpp --------------------------------------------------------------------

  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // ---- PolyTopology.cpp: the topological operators the facade answers itself ---
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT Simplify() override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) override;
  HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) override;
  HRESULT get_TopologyCache(LONG_PTR* cache) override;
  HRESULT Cut2(IPolyline* cutter, IGeometryCollection** pieces) override;
  // ---- end PolyTopology.cpp ----------------------------------------------------------------

  // ---- Poly3D.cpp: 3D queries and nearest points -------------------------------
  HRESULT get_Length3D(double* length) override;
  HRESULT QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override;
  HRESULT GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve) override;
  HRESULT QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out, double* distanceAlong, double* distanceFrom) override;
  HRESULT get_IsClosed3D(VARIANT_BOOL* closed) override;
  HRESULT Densify3D(double maxSegmentLength, double maxDeviation) override;
  HRESULT Generalize3D(double maxAllowableOffset) override;
  HRESULT Weed3D(double maxOffsetFactor) override;
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  // VX_E_NOT_Z_AWARE (message 267) for iid unless the geometry is Z aware.
  HRESULT RequireZAware(REFIID iid);
  // VX_E_WRONG_SEGMENT_KIND (message 263) for iid when a segment has no 3D measures (only lines have them).
  HRESULT RequireLines3D(REFIID iid);
  HRESULT BasicQueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest, bool threeD);
  bool PartIsClosed(LONG part);
  // The same in space (the part's get_IsClosed3D).
  bool PartIsClosed3D(LONG part);
  // What the 3D kernels of the edit representation need first: Z awareness (VX_E_NOT_Z_AWARE,
  // message 267, for iid) and the switch; *edit receives the representation.
  HRESULT SwitchFor3D(REFIID iid, EditPolyBase** edit);
  // ---- end Poly3D.cpp ----------------------------------------------------------------------

  // ---- PolyShape.cpp: the shape buffer -----------------------------------------
  HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) override;
  HRESULT GetModifierOffset(LONG modifier, LONG* offset) override;
  HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) override;
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;
  // ---- end PolyShape.cpp -------------------------------------------------------------------

  // ---- PolyPersist.cpp: stream and XML forms -----------------------------------
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  // Imports a shape buffer read from a stream or XML: all of it, or nothing changes. With
  // takeReference it is read under sr, which the geometry then carries.
  HRESULT ImportPersisted(std::vector<BYTE>& bytes, REFIID iid, bool takeReference, ISpatialReference* sr);
  // ---- end PolyPersist.cpp -----------------------------------------------------------------

  // ---- PolyXml.cpp: the element form of XML -------------------------------------------------
  // The body after the opened element: awareness, extent, the parts as a path or ring array,
  // then the spatial reference.
  HRESULT SerializeElements(IXMLSerializeData* data);
  // Reads the whole body first and takes it in one step: a refused document leaves the
  // geometry as it was. Parts get the geometry's spatial reference and awareness.
  HRESULT DeserializeElements(IXMLSerializeData* data);
  // ---- end PolyXml.cpp ---------------------------------------------------------------------

  // ---- PolyCompare.cpp: equality, hull, centroid, ring orientation, longitude normalization ---
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* equals) override;
  HRESULT ConvexHull(IGeometry** hull) override;
  HRESULT GeoNormalizeEx(ISpatialReference* sr, double step) override;
  HRESULT get_CentroidEx(IPoint** centroid) override;
  HRESULT GeoNormalize() override;
  // ---- end PolyCompare.cpp -----------------------------------------------------------------

  // ---- PolyTransform.cpp: transformations --------------------------------------
  HRESULT MoveVector(ILine* v) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Rotate(IPoint* origin, double angle) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;
  HRESULT MoveVector3D(IVector3D* v) override;
  HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) override;
  HRESULT RotateVector3D(IVector3D* axis, double angle) override;
  HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) override;
  HRESULT ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) override;
  // ---- end PolyTransform.cpp ---------------------------------------------------------------

  // ---- PolyClip.cpp: clipping to the domain and the display --------------------
  HRESULT ClipToDomain() override;
  // The clipping family: each form is QueryClippedDenseEx, into the geometry itself for Clip
  // and ClipDense.
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) override;
  HRESULT QueryClippedDense(IEnvelope* clipper, double denseDistance, IGeometry* result) override;
  HRESULT ClipDense(IEnvelope* clipper, double denseDistance) override;
  // The opening every window clip shares: prepares the result (the geometry itself, or
  // another one emptied and given this one's awareness and spatial reference) and settles a
  // window that holds or misses the geometry (S_OK). S_FALSE: the window cuts the geometry,
  // and *parts is the collection to clip.
  HRESULT QueryClippedIni(const WKSEnvelope& clip, IGeometry* result, IGeometryCollection** parts);
  // The tolerances of a window clip, in force while the two scopes live: the Z and M
  // tolerances of the window and the geometry for the attributes the clip carries, and the
  // XY tolerance in force, else the window's spatial reference's, else the default grid's for
  // both extents; for display, or where that is coarse against the window (above a tenth of
  // its smaller side), the default grid's for the window. Answers the XY tolerance, 0 for none.
  double BeginClipTolerances(IEnvelope* clipper, const WKSEnvelope& window, bool forDisplay, bool attributes,
                             std::optional<AttributeToleranceScope>& attributeScope,
                             std::optional<ToleranceScope>& xyScope);
  // The geometry to draw within a display extent (may be null): this one, a clipped copy or
  // null for nothing to draw, with one reference for the caller. hr (may be null) receives
  // the clip's failure.
  PolyBase* ClipToDisplayExtent(IGeometry* extent, HRESULT* hr = nullptr);
  // ---- end PolyClip.cpp --------------------------------------------------------------------

  // ---- PolyDraw.cpp: drawing, OpenGL, triangle and 3D-library exports ----------
  HRESULT ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer, short flag, short* allocated) override;
  HRESULT ExportToWin32ShapeEx(short restart, ITransformation* transformation, IGeometry* clip, LONG* size, BYTE** buffer, short orient, short* dice) override;
  HRESULT get_OpenGLShapeSize(LONG* size) override;
  HRESULT ExportToOpenGLShape(LONG* type, LONG* partCount, LONG* pointCount, BYTE** buffer, LONG* size, short* allocated) override;
  HRESULT get_TriangulatedShapeSize(LONG* size) override;
  HRESULT ExportToTriangulatedShape(LONG* triangleCount, BYTE** buffer, LONG* size, short* allocated) override;
  HRESULT ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR data, IUnknown** geometry) override;
  // ---- end PolyDraw.cpp --------------------------------------------------------------------

  // ---- PolyProject.cpp: projection ------------------------------------------------------
  HRESULT Project(ISpatialReference* sr) override;
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation, VARIANT_BOOL bAngularDensify, double maxSegmentLength, double maxDeviation) override;
  HRESULT Project5(ISpatialReference* sr, LONG projectionHint) override;
  HRESULT ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation, VARIANT_BOOL bAngularDensify, double maxSegmentLength, double maxDeviation, LONG projectionHint) override;
  // ---- end PolyProject.cpp -----------------------------------------------------------------

  // ---- PolyBuffer.cpp: buffers (with the topology-engine bridge) ---------------
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConstructBuffers(LONG count, double* distances, IEnumGeometry** buffers) override;
  // ---- end PolyBuffer.cpp ------------------------------------------------------------------

  // ---- PolyDispatch.cpp: pairwise operations (with the geometry environment's dispatchers) ---
  HRESULT Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) override;
  HRESULT Union(IGeometry* other, IGeometry** result) override;
  HRESULT ConstructUnion(IEnumGeometry* geometries) override;
  HRESULT Difference(IGeometry* other, IGeometry** result) override;
  HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) override;
  HRESULT IntersectMultidimension(IGeometry* other, IGeometryBag** result) override;
  HRESULT ReturnDistance(IGeometry* other, double* distance) override;
  HRESULT ReturnDistance3D(IGeometry* other, double* distance) override;
  // ---- end PolyDispatch.cpp ----------------------------------------------------------------

  // ---- PolyWkb.cpp: well-known binary -------------------------------------------
  HRESULT get_WkbSize(LONG* size) override;
  HRESULT ExportToWkb(LONG* size, BYTE* buffer) override;
  HRESULT ImportFromWkb(LONG* size, BYTE* buffer) override;
  // call(representation) on a copy densified as Densify(-1, -1) when there are curves, else
  // on this geometry's: the shape representation unless it leaves the answer to the edit one.
  template <class ShapeCall, class EditCall>
  HRESULT OnWkbForm(ShapeCall&& shape, EditCall&& edit);
  // A polygon's canonical ring order, established by the edit representation before the form
  // is written (VX_E_NOT_KNOWN_SIMPLE, message 269, when it cannot be); S_OK for a polyline, a polygon of
  // fewer than two rings, and one not known simple, which the writer refuses.
  HRESULT OrderRingsForWkb();
  // ---- end PolyWkb.cpp ---------------------------------------------------------------------

  // ---- PolyBaseEdit.cpp: what the edit representation serves -------------------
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
  HRESULT get_Segment(LONG index, ISegment** segment) override;
  HRESULT QuerySegments(LONG index, LONG count, ISegment** segments) override;
  HRESULT AddSegment(ISegment* segment, VARIANT* before, VARIANT* after) override;
  HRESULT AddSegments(LONG count, ISegment** segments) override;
  HRESULT AddSegmentCollection(ISegmentCollection* source) override;
  HRESULT InsertSegments(LONG index, LONG count, ISegment** segments) override;
  HRESULT InsertSegmentCollection(LONG index, ISegmentCollection* source) override;
  HRESULT InsertSegmentCollectionEx(LONG index, LONG start, LONG count, ISegmentCollection* source) override;
  HRESULT ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments) override;
  HRESULT ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source) override;
  HRESULT RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) override;
  HRESULT SetCircle(IPoint* center, double radius) override;
  HRESULT SetRectangle(IEnvelope* envelope) override;
  HRESULT SetSegments(LONG count, ISegment** segments) override;
  HRESULT SetSegmentCollection(ISegmentCollection* source) override;
  HRESULT SynchronizeEmptyAttributes() override;
  HRESULT get_MSimple(VARIANT_BOOL* simple) override;
  HRESULT DropMs() override;
  HRESULT get_ZSimple(VARIANT_BOOL* simple) override;
  HRESULT DropZs() override;
  HRESULT get_PointIDSimple(VARIANT_BOOL* simple) override;
  HRESULT DropPointIDs() override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  // The edit representation after the switch (which *hr reports); null when it failed.
  EditPolyBase* EditRep(HRESULT* hr);
  // call(edit representation) after the switch; a failed switch is the answer.
  template <class Call>
  HRESULT OnEdit(Call&& call) {
    HRESULT hr = S_OK;
    EditPolyBase* edit = EditRep(&hr);
    return edit ? call(edit) : hr;
  }
  // ---- end PolyBaseEdit.cpp ----------------------------------------------------------------

  // ---- PolyBase.cpp: non-interface members ----------------------------------------------------
  // The interfaces both classes answer themselves in either mode; S_FALSE for any other.
  // pointCollections and topologicalOperators list the aliases of IPointCollection4 and
  // ITopologicalOperator5 the class answers (they differ).
  HRESULT AnswerShared(REFIID iid, void** out, std::initializer_list<const IID*> pointCollections,
                       std::initializer_list<const IID*> topologicalOperators);
  // The end of a lookup: in shape mode an identifier that needs the edit representation
  // switches first; in edit mode the representation is asked; then the object base answers.
  HRESULT AnswerFromRepresentation(REFIID iid, void** out, bool switches);
  // Whether iid is one of ids (the lookups of the facade and its representations).
  static bool AnyOf(REFIID iid, std::initializer_list<const IID*> ids);
  // One of this library's polylines or polygons behind face (any of its interfaces), read as
  // an operand by another geometry's operation; null for another maker's geometry.
  static PolyBase* OwnOf(IUnknown* face);
  // The representation as it is now, read in place: asking for it switches nothing.
  PolycurveRepresentation* Representation() const { return m_rep; }
  // Set by curve splitting before an engine run on a geometry whose segments come close to a
  // curve without a clean crossing: it is densified with the finer deviation. Copied by Clone;
  // only the engine's preparation clears it.
  bool SplitMark() const { return m_splitMark; }
  void SetSplitMark(bool mark) { m_splitMark = mark; }
  // The shape representation in shape mode, else null: the mode and the representation are
  // always set together, so the mode says which it is without a call.
  ShapePolyBase* Shape() const { return m_mode == c_ShapeMode && m_rep ? static_cast<ShapePolyBase*>(m_rep) : nullptr; }
  bool InShapeMode() const { return m_mode == c_ShapeMode; }
  // Shape mode and no curve records: what "shape if straight" operations run on.
  bool StraightShape() const { ShapePolyBase* s = Shape(); return s && s->m_curveCount == 0; }
  LONG PointCount();
  LONG PartCount();
  // Raw shape-mode arrays; callers switch to shape mode first.
  WKSPoint* PointsReference() { return Shape()->m_points; }
  int32_t* PartsReference() { return Shape()->m_partStarts; }
  int32_t* IDsReference() { return Shape()->m_ids; }
  double* MsReference() { return Shape()->m_ms; }
  double* ZsReference() { return Shape()->m_zs; }
  LONG get_ID(LONG index) { return Shape()->m_ids[index]; }
  void put_ID(LONG index, LONG id) { Shape()->m_ids[index] = id; }
  // The points whose ID is 0, in a new array the caller deletes with delete[]; each gets ID
  // firstID + k. Null when there are none.
  WKSPoint* SetIDsAndWKSPoints(LONG firstID, LONG* count);
  HRESULT SetWKSPointsWithAttributes(LONG count, WKSPoint* points, bool closeRing, double* zs, double* ms,
                                     LONG* ids, LONG* indices);
  HRESULT get_IsOpen(VARIANT_BOOL* open);
  SpatialIndexMgr* get_SpatialIndexMgr() { return m_spatialIndex; }
  // The index get_IndexedEnumSegments answers a query with: the one held, else a new one when
  // force is set or indexing is allowed and there are enough segments; null when the plain
  // enumerator serves (or the index cannot be made).
  SpatialIndexMgr* IndexForQuery(bool force);
  bool FakeEnvelope();
  void InvalEnvelope();
  HRESULT UpdateEnvelope();
  void SetSimplified();
  // Stays in shape mode for a buffer without curve records, else switches to edit mode.
  HRESULT ShapeIfStraight();
  // A shape-mode awareness answer from the type word; bit is the attribute's modifier bit.
  HRESULT ShapeAwareness(uint32_t bit, VARIANT_BOOL* aware);
  // What Assign of both concrete classes does: the source's AllowIndexing, then the
  // representation's own copy.
  HRESULT AssignFrom(IClone* source);
  // IsEqual of a concrete class: FALSE unless other is a geometry of that type, else BaseIsEqual.
  HRESULT IsEqualOfType(IClone* other, VARIANT_BOOL* equal, kovaGeometryType type);
  // The common part of the concrete classes' SwitchToShapeMode: exports the edit
  // representation and installs fresh (a new empty shape representation of the class's kind,
  // which this call owns from now on) over the buffer.
  HRESULT ReplaceEditByShape(ShapePolyBase* fresh, bool attach, LONG bufferSize, BYTE* buffer, LONG* size);
  // Puts back a copy CopyRepresentation made and takes it over, allocating nothing: an edit
  // representation takes the copy's geometry into itself (clients may hold its interfaces),
  // any other is replaced by the copy, whose mode becomes the geometry's. The segment index goes.
  void TakeBackRepresentation(PolycurveRepresentation* copy) noexcept;
  // The common part of the concrete classes' SwitchRepresentation: make builds the edit
  // representation of the class's kind from the shape representation; a build that fails
  // leaves the shape representation and the mode in place.
  HRESULT SwitchToEdit(PolycurveRepresentation* (*make)(PolyBase* self));
  // ---- end PolyBase.cpp: non-interface members ------------------------------------------------

  // ---- PolyTransform.cpp: non-interface -----------------------------------------------------------
  HRESULT BasicTransform(kovaTransformDirection direction, ITransformation* transformation);
  // ---- end PolyTransform.cpp: non-interface -------------------------------------------------------

  // ---- PolyCompare.cpp: non-interface -------------------------------------------------------------
  // The comparison behind the concrete classes' IsEqual.
  HRESULT BaseIsEqual(IClone* other, VARIANT_BOOL* equal);
  void SetRingOrientation(bool flag);
  void DeleteRingOrientation();
  // A new empty geometry of this one's class, with its one reference (throws std::bad_alloc).
  PolyBase* NewEmptyOfKind();
  bool IsPolygonKind();
  // ---- end PolyCompare.cpp: non-interface ---------------------------------------------------------

  // ---- PolyPoles.cpp: pole neighbours and segment ranges for the projection ------------------
  // For each pole in poleMask (bit 0 north, bit 1 south), gives the two neighbours of the first
  // vertex at that pole (within poleLatitude * 1e-8 of +-poleLatitude) the pole's latitude.
  void AdjustPoleNeighbors(unsigned int poleMask, double poleLatitude);
  // Raises each bound that is given (null: not asked) to the widest (highest) segment extent
  // beyond it; true when one was raised.
  bool MaxSegmentRange(double* maxWidth, double* maxHeight);
  // ---- end PolyPoles.cpp -----------------------------------------------------------------------

  // ---- PolyShape.cpp: non-interface ---------------------------------------------------------------
  // The current representation's four attribute offsets; count becomes 16 (bytes).
  LONG* GetAttributeOffsets(LONG& count);
  HRESULT NonTrustedAttachToKOVAShape(LONG* size, BYTE* buffer);
  // The dense export of a geometry with curves: a densified clone writes the buffer.
  HRESULT ExportDensified(LONG flags, LONG* size, BYTE* buffer);
  // ---- end PolyShape.cpp: non-interface -----------------------------------------------------------

  // Fields, in order.
  PolycurveRepresentation* m_rep = nullptr;  // never null after construction; one internal reference
  SpatialIndexMgr* m_spatialIndex = nullptr;
  uint8_t m_mode = c_ShapeMode;
  bool m_allowIndexing = false;
  bool m_splitMark = false;
  BitSet* m_ringOrientation = nullptr;
};

}  // namespace KOVA
