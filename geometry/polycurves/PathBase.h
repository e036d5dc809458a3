// The path base: the chain of segments behind paths and rings. It holds its segments in a part
// store (records of plain values, in path order; a slot holds a segment object only once one is
// handed in or handed out, see SegmentSlots.h), the spatial reference, the vertex of a
// one-point path, lazily computed caches (2D envelope, 2D and 3D length, the attribute
// summary) behind one 16-bit flag word and the optional attribute record. The segments' records
// share the path's spatial reference and awareness. Operations that need a segment object ask
// SegmentAt, which makes one from the record when the slot has none (promotion); a path thus
// works with every segment kind through their interfaces. An edit turns objects that nobody
// else holds any more, and that a record stands for, back into records (DemoteUnheld).
//
// Vertex view: with n segments, vertex i < n is segment i's from-point and vertex n segment
// n-1's to-point; a one-point path has one vertex, m_point; the point count is n + 1, 1 or 0.
//
// Sources, each owning the operations it is named for:
//   PathBase.cpp        construction and the builders, copy, caches, emptiness, envelope,
//                       lengths, spatial reference, projection, snapping, the curve cursor
//   PathAttributes.cpp  attribute awareness, the attribute summary, the M operations
//   PathXml.cpp         the XML form and equality
//   PathPoints.cpp      the point collection
//   PathSegments.cpp    the segment collection
//   PathEnds.cpp        end points, closure and reversal
//   PathShapes.cpp      rectangles and circles
//   PathTransform.cpp   2D and 3D transformations, attribute arithmetic
//   PathQueries.cpp     points, nearest points, tangents, subcurves, generalization
//   PathSmooth.cpp      smoothing into Bezier curves and chord-length tangents
//   PathStretch.cpp     the rigid stretch
//   PathEnumerators.cpp the vertex, segment and curve enumerators (get_EnumVertices,
//                       get_EnumSegments, get_EnumCurve)
#pragma once

#include <cstdint>
#include <vector>

#include "framework/BaseArray.h"
#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/segments/SegmentDeclarations.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

class AffineMatrix;

// The attribute record of a path aware of some attribute; everything but the awareness is
// the summary, current while c_AttributesValid is set.
struct PathAttributeState {
  uint8_t awareness = 0;  // Z 128, M 64, ID 16
  uint8_t simpleMask = 0;   // non-empty at every vertex
  uint8_t definedMask = 0;  // non-empty at some vertex
  double zMin, mMin, zMax, mMax;
  double firstM, lastM;
  PathAttributeState();
};

class PathBase : public Unknown,
                 public IPath,
                 public IConstructPath,
                 public IPointCollection4,
                 public ISegmentCollection,
                 public IClone,
                 public ITransform2D,
                 public ITransform3D,
                 public IMAware,
                 public IZAware,
                 public IPointIDAware,
                 public IAttributeAwareness,
                 public IVertexAttribute,
                 public IMSegmentationInternal,
                 public IXMLSerialize,
                 public ICurve3D {
 public:
  // Bits of m_flags.
  enum : uint16_t {
    c_EnvelopeValid = 0x0001,
    c_AttributesValid = 0x0002,
    c_LengthValid = 0x0004,
    c_OnePoint = 0x0008,
    c_MIncreases = 0x0010,
    c_MDecreases = 0x0020,
    c_MLevel = 0x0040,
    c_MEmpty = 0x0080,
    c_Length3DValid = 0x0100,
    // 0x0200, 0x0400, 0x0800 are the ring's.
  };
  static constexpr uint8_t c_SupportedPointPolyAttributes = 0xD0;  // Z, M, ID
  static constexpr uint8_t c_SupportedEnvelopeAttributes = 0xC0;   // Z, M
  static constexpr LONG c_MaxSegmentModifierBytes = 128;           // room of one curve record

  explicit PathBase(IUnknown* outer);
  // Copies are made by Clone (an empty part, then Assign), which reports a copy that fails; a
  // constructor could only hand out an empty one.
  PathBase(const PathBase&) = delete;
  PathBase& operator=(const PathBase&) = delete;
  ~PathBase() override;

  // The lines builder: straight lines through the points; one point makes a one-point path
  // (with its Z, M and ID where given). zs, ms and ids may be null, else one per point; an M
  // below -1e38 is empty.
  HRESULT BuildLines(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms, const LONG* ids,
                     uint8_t attributeFlags, ISpatialReference* sr);
  // The curve builder: lines, or curves where a record of the section [records, recordsEnd)
  // names the segment's start vertex (each record: a 32-bit start-vertex index counted from
  // the shape's first vertex, then the curve record). Records come in ascending vertex order;
  // an out-of-order, unknown or overlong record is a malformed buffer (VX_E_WRONG_TYPE) and
  // leaves the path empty. A record past this part's last segment is left for the next part.
  // Each record is read within the bytes left before recordsEnd, at most
  // c_MaxSegmentModifierBytes. Fewer than two points give an empty path. *curveBytesUsed
  // receives the bytes of the section used.
  HRESULT BuildCurves(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms, const LONG* ids,
                      uint8_t attributeFlags, LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd,
                      ISpatialReference* sr, LONG* curveBytesUsed);

  // ---- IGeometry, ICurve, IPath -----------------------------------------------------------
  // PathBase.cpp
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
  // ICurve: the length here, the ends (PathEnds.cpp), the measures along the path and the
  // subcurve (PathQueries.cpp)
  VX_DECLARE_ICURVE_QUERIES
  // PathEnds.cpp
  HRESULT ReverseOrientation() override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  // PathQueries.cpp
  HRESULT Generalize(double maxAllowableOffset) override;
  // PathSmooth.cpp
  HRESULT Smooth(double maxAllowableOffset) override;
  HRESULT SmoothLocal(LONG vertexIndex) override;
  HRESULT QueryChordLengthTangents(LONG vertexIndex, IPoint* inTangent, VARIANT_BOOL* inFixed, IPoint* outTangent,
                                   VARIANT_BOOL* outFixed) override;
  HRESULT SetChordLengthTangents(LONG vertexIndex, IPoint* inTangent, IPoint* outTangent) override;

  // ---- IConstructPath (PathStretch.cpp) -----------------------------------------------------
  HRESULT ConstructRigidStretch(IPath* source, LONG movedIndex, LONG anchorIndex1, LONG anchorIndex2,
                                IPoint* newPoint) override;

  // ---- IPointCollection4 (PathPoints.cpp; UpdatePoint is each class's own) ------------------
  HRESULT get_PointCount(LONG* count) override;
  HRESULT get_Point(LONG index, IPoint** point) override;
  HRESULT AddPoint(IPoint* point, VARIANT* before, VARIANT* after) override;
  HRESULT QueryPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT InsertPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT InsertPointCollection(LONG index, IPointCollection* source) override;
  HRESULT AddPoints(LONG count, IPoint** points) override;
  HRESULT AddPointCollection(IPointCollection* source) override;
  HRESULT SetPoints(LONG count, IPoint** points) override;
  HRESULT SetPointCollection(IPointCollection* source) override;
  HRESULT RemovePoints(LONG index, LONG count) override;
  HRESULT get_EnumVertices(IEnumVertex** vertices) override;
  HRESULT AddWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT SetWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT InsertWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) override;
  HRESULT ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* source) override;
  HRESULT QueryPoint(LONG index, IPoint* point) override;
  HRESULT AddWKSPointZs(LONG count, WKSPointZ* points) override;
  HRESULT SetWKSPointZs(LONG count, WKSPointZ* points) override;
  HRESULT QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) override;
  HRESULT InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) override;
  // PathBase.cpp
  HRESULT GetPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices) override;

  // ---- ISegmentCollection (PathSegments.cpp unless noted) -----------------------------------
  HRESULT get_SegmentCount(LONG* count) override;
  HRESULT get_Segment(LONG index, ISegment** segment) override;
  HRESULT AddSegment(ISegment* segment, VARIANT* before, VARIANT* after) override;
  HRESULT QuerySegments(LONG index, LONG count, ISegment** segments) override;
  HRESULT AddSegments(LONG count, ISegment** segments) override;
  HRESULT AddSegmentCollection(ISegmentCollection* source) override;
  HRESULT InsertSegments(LONG index, LONG count, ISegment** segments) override;
  HRESULT InsertSegmentCollection(LONG index, ISegmentCollection* source) override;
  HRESULT InsertSegmentCollectionEx(LONG index, LONG start, LONG count, ISegmentCollection* source) override;
  HRESULT ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments) override;
  HRESULT ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source) override;
  HRESULT RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) override;
  HRESULT SetSegments(LONG count, ISegment** segments) override;
  HRESULT SetSegmentCollection(ISegmentCollection* source) override;
  HRESULT get_EnumSegments(IEnumSegment** segments) override;
  HRESULT HasNonLinearSegments(VARIANT_BOOL* nonLinear) override;
  HRESULT SegmentsChanged() override;
  // PathShapes.cpp
  HRESULT SetCircle(IPoint* center, double radius) override;
  HRESULT SetRectangle(IEnvelope* envelope) override;
  // PathBase.cpp
  HRESULT get_EnumCurve(IEnumCurve** curve) override;
  HRESULT get_IndexedEnumSegments(IGeometry* query, IEnumSegment** segments) override;
  HRESULT SynchronizeEmptyAttributes() override;

  // ---- IClone: Clone, IsEqual, IsIdentical are each class's own; Assign is the base copy ---
  HRESULT Assign(IClone* source) override;  // PathBase.cpp

  // ---- ITransform2D, ITransform3D, attribute arithmetic (PathTransform.cpp) -----------------
  VX_DECLARE_ITRANSFORM2D
  HRESULT Move3D(double dx, double dy, double dz) override;
  HRESULT MoveVector3D(IVector3D* v) override;
  HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) override;
  HRESULT RotateVector3D(IVector3D* axis, double angle) override;
  HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) override;
  HRESULT ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) override;
  HRESULT MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) override;
  HRESULT OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) override;

  // ---- Awareness, the attribute summary, M operations (PathAttributes.cpp) ------------------
  HRESULT get_MAware(VARIANT_BOOL* aware) override;
  VX_DECLARE_IMAWARE_REST
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  VX_DECLARE_IZAWARE_REST
  HRESULT get_PointIDAware(VARIANT_BOOL* aware) override;
  VX_DECLARE_IPOINTIDAWARE_REST
  VX_DECLARE_IATTRIBUTEAWARENESS
  HRESULT get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) override;
  HRESULT get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) override;
  HRESULT get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) override;
  HRESULT InterpolateVertexAttributesBetween(kovaGeometryAttributes attribute, LONG fromPart, LONG fromPoint,
                                             LONG toPart, LONG toPoint) override;
  HRESULT ExtrapolateVertexAttributes(kovaGeometryAttributes attribute, LONG part, LONG fromPoint,
                                      LONG toPoint) override;
  HRESULT CalculateNonSimpleVertexAttributes(kovaGeometryAttributes attribute) override;
  HRESULT TransferAttributes(IGeometry* source, LONG attributes) override;
  HRESULT get_MMonotonicity(LONG* monotonicity) override;
  HRESULT QueryFirstLastM(double* first, double* last) override;
  HRESULT OrientByMs() override;
  // Brings the summary in m_attributes up to date.
  void UpdateAttributes();

  // ---- IXMLSerialize and equality (PathXml.cpp) ---------------------------------------------
  VX_DECLARE_IXMLSERIALIZE
  virtual HRESULT PathBaseEqual(IPath* other, VARIANT_BOOL& equal);

  // ---- ICurve3D -----------------------------------------------------------------------------
  HRESULT get_Length3D(double* length) override;  // PathBase.cpp
  // PathQueries.cpp
  HRESULT QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override;
  HRESULT GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve) override;
  HRESULT QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                  double* distanceAlong, double* distanceFrom) override;
  HRESULT get_IsClosed3D(VARIANT_BOOL* closed) override;  // PathEnds.cpp

  // ---- The class's own virtual operations -------------------------------------------------
  virtual HRESULT get_MaxDenseSegments(double maxDeviation, LONG* count);               // PathQueries.cpp
  virtual HRESULT ReplaceWKSPoints(LONG index, LONG comingIn, LONG goingAway, const WKSPoint* points);    // PathPoints.cpp
  virtual HRESULT ReplaceWKSPointZs(LONG index, LONG comingIn, LONG goingAway, const WKSPointZ* points);  // PathPoints.cpp
  virtual void InvalThis(geometryInvalWhatEnum what);  // PathBase.cpp
  virtual void UpdateEnvelope();                       // PathBase.cpp
  virtual void UpdateLength(bool threeD);              // PathBase.cpp

  // ---- Helpers the other sources share (PathBase.cpp) ---------------------------------------
  // A new line in the path's spatial reference with the path's awareness and, where given,
  // the attribute pairs (an M below -1e38 is empty); one reference, the caller's.
  ISegment* MakeAssimilatedSegment(const WKSPoint& from, const WKSPoint& to, const double* zs, const double* ms,
                                   const LONG* ids);
  // Sorts doubles by magnitude: -1, 0 or 1; equal magnitudes and NaN compare equal.
  static int CompareDoubles(const void* a, const void* b);
  // Sums by increasing magnitude (the sum does not depend on the order of the terms); the
  // core's MagnitudeSum, which has the rule.
  static double SumSmallestFirst(double* terms, LONG n);
  // The same with the sort's scratch room for n doubles (null: it takes its own).
  static double SumSmallestFirst(double* terms, LONG n, double* scratch);
  // Empties a caller's output geometry and gives it the path's awareness and reference.
  void CleanGeometry(IGeometry* g) const;
  // The storing rule of the spatial reference (kept as its ISpatialReference2).
  void StoreSpatialReference(ISpatialReference* sr);
  // The path's awareness mask; 0 without an attribute record.
  uint8_t Awareness() const { return m_attributes ? m_attributes->awareness : 0; }
  bool IsOnePoint() const { return (m_flags & c_OnePoint) != 0; }
  LONG SegmentCount() const { return static_cast<LONG>(m_store.Count()); }
  // The segment object of slot i, which the path keeps holding: a slot that holds a record is
  // promoted first (an object is made from the record, as it reads, and the slot holds it from
  // then on, as one handed in). Throws std::bad_alloc when no object can be made; the path is
  // then as it was. The pointer is valid while the slot holds the object.
  ISegment* SegmentAt(LONG i) const;
  // The object slot i holds; null for a record, which nothing is made for.
  ISegment* LiveSegmentAt(LONG i) const;
  // Null for a line record, whose ends Store() holds; else the segment object (a curve record
  // promoted, which may throw std::bad_alloc).
  ISegment* SegmentUnlessLineRecord(LONG i) const;
  // Whether slot i is a plain line record (no special: no curve, no object).
  bool IsLineRecord(LONG i) const { return !m_store.FindSpecial(static_cast<size_t>(i)); }
  // Slot i holds segment from now on (a reference of its own), shared with whoever else holds
  // it; what the slot held goes. Throws std::bad_alloc, the path unchanged.
  void SetSegment(LONG i, ISegment* segment);
  void AppendSegment(ISegment* segment);
  // The one edit of the slots: goingAway slots from `at` replaced by the count segments, each
  // held from then on (a reference of its own). Completes or throws std::bad_alloc having
  // changed nothing.
  void ReplaceSlots(LONG at, LONG goingAway, ISegment* const* segments, LONG count);
  // Slots that hold objects take the segments (references of their own), each in place. All
  // are adopted before the first exchange, which then cannot fail: throws std::bad_alloc only
  // before anything changed.
  void ExchangeLiveSlots(const LONG* indices, ISegment* const* segments, size_t n);
  // The records, side arrays and specials; read only. A live special's entries are stale.
  const PolyCore::PartStore& Store() const { return m_store; }
  // The 2D length of segment i, a line record measured in place (NaN for an empty one), a curve
  // record on its value, a live segment through get_Length (0 when it refuses).
  double PlanarSegmentLength(LONG i) const;
  // The same for the first count segments, into out, in one walk over the records.
  void PlanarLengths(double* out, LONG count) const;
  ISpatialReference* SpatialReference() const { return m_spatialReference; }
  // The envelope cache, refreshed first (may throw std::bad_alloc).
  const WKSEnvelope& EnvelopeValue() {
    UpdateEnvelope();
    return m_envelope;
  }
  // Gives a segment about to join the path the path's awareness and spatial reference.
  HRESULT Assimilate(ISegment* segment) const;
  // The library's own path or ring behind a face (asked through QueryInterface first, so another
  // maker's object is never cast); null for any other.
  static PathBase* OwnOf(IUnknown* face);
  // Answers interfaces of the base's faces in `order`; S_FALSE when none matches. Shared by
  // the concrete classes' lookups.
  HRESULT QueryPathFaces(REFIID iid, void** out);

  // ==== PathBase.cpp private ====
  // Sets the attribute record a builder starts from: awareness = flags, none for 0.
  void SetBuiltAwareness(uint8_t attributeFlags);
  // Projects (project) or snaps copies of the segments, or of the one-point vertex, and takes
  // them, with the new reference when projecting, only when every one succeeded.
  HRESULT ChangeOnCopies(bool project, ISpatialReference* sr);
  // Every slot promoted: operations that work through the objects on several slots make
  // them all before the first changes. Throws std::bad_alloc; the path answers as before.
  void PromoteAll() const;
  // Slots at .. at + count - 1 promoted in one edit: all or, when memory runs out (throws
  // std::bad_alloc), none.
  void PromoteRange(LONG at, LONG count) const;
  // QueryEnvelope's body, inside its guard.
  HRESULT FillEnvelope(IEnvelope* envelope);
  // A copy of segment i as a new object: a record's made from it, a live one cloned.
  HRESULT CopySegment(LONG i, ISegment** copy) const;
  // The promotion of slot i, which holds no live special.
  ISegment* Promote(LONG i) const;
  // The store with a PathBase source's segments: records and curve records as they are, an own
  // live segment whose state a record holds by value, any other cloned. Throws
  // std::bad_alloc; fails with a clone's failure.
  HRESULT CopyStoreOf(const PathBase& source, PolyCore::PartStore& into) const;
  // Slots whose object nobody but the store holds any more, and whose state a record holds
  // exactly (own class, not aggregated, the path's spatial reference, attributes as a record
  // gives them), go back to being records; the kept segments (those an edit is bringing in)
  // stay. Run when the specials have doubled since the last run, so that edits stay amortized
  // constant time. Throws std::bad_alloc having changed nothing.
  void DemoteUnheld(ISegment* const* kept, size_t keptCount);
  // ==== end PathBase.cpp private ====
  // ==== PathPoints.cpp private ====
  // The point count: n + 1, 1 for a one-point path, 0 for an empty one.
  LONG VertexCount() const;
  // Reads vertex i (0 <= i <= n) of a path with segments into point.
  HRESULT ReadVertex(LONG i, IPoint* point) const;
  // Normalises and checks a range of the vertex reads (index -1: vertex n; count -1: to the
  // end of the segments' vertices; a one-point path answers only index 0 with count 1).
  HRESULT CheckVertexRange(LONG index, LONG count, LONGLONG* first, LONGLONG* n);
  // The slot that holds vertex first + k of a read range, and which of its ends it is; -1 for
  // the vertex of a one-point path.
  LONG RangeVertex(LONGLONG first, LONG k, bool* from) const;
  // The insertion index that AddPoint's and AddSegment's optional positions name among count
  // elements: neither, count; before, its value; after, its value + 1, or 0 among no elements
  // when afterOnEmptyIsFirst (the vertex form).
  HRESULT PositionFromVariants(VARIANT* before, VARIANT* after, LONG count, bool afterOnEmptyIsFirst, REFIID iid,
                               LONGLONG* index);
  // The one vertex edit: removes goingAway vertices from index on and brings in the source's
  // vertices there. Every new segment is made before the path changes, so a failure leaves the
  // path as it was. The caller has checked the range and the source.
  template <class Source>
  HRESULT EditVertices(LONGLONG index, LONGLONG goingAway, const Source& incoming);
  // A vertex as a point answers a line that is made from it or has an end moved onto it: its
  // coordinates unless it is empty, its defined attributes and its Z, M and ID as read.
  struct VertexValue {
    bool read = false;  // not empty, and its coordinates read
    WKSPoint xy{NumericConstants::TheNaN, NumericConstants::TheNaN};
    LONG defined = 0;
    double z = NumericConstants::TheNaN, m = NumericConstants::TheNaN;
    int32_t id = 0;
  };
  // What a line holds as the vertex edits compute it (see PathPoints.cpp).
  struct LineState;
  static VertexValue ValueOfPoint(IPoint* point);
  // An end of slot s (its from- or to-point) into point, as the segment's QueryFromPoint or
  // QueryToPoint fills it; a line record is read in place, other slots through their object (a
  // curve record promoted: may throw std::bad_alloc).
  HRESULT FillSlotEnd(LONG s, bool atTo, IPoint* point) const;
  // The same end as a value.
  HRESULT SlotEndValue(LONG s, bool atTo, VertexValue* value) const;
  // A vertex write moves an end of slot s onto a point (value is what it reads): a line record
  // is written in place, an object that the slot holds is moved through put_FromPoint or
  // put_ToPoint, so that whoever shares it sees the move. PrepareEndWrite makes the object
  // first where the write needs one (a curve record; a line whose values a record cannot hold)
  // and is the only step that can fail for memory (throws std::bad_alloc); WriteEnd answers the
  // object's result.
  void PrepareEndWrite(LONG s, bool atTo, const VertexValue& value) const;
  HRESULT WriteEnd(LONG s, bool atTo, IPoint* point, const VertexValue& value);
  // Appends the lines through count vertices (vertex 0 the start, the path's last or one a
  // reader begins with): each new line gets its from-point, then its to-point, then the path's
  // awareness, as a line object would take them, and stays a record wherever a record holds
  // it. Throws std::bad_alloc having changed nothing.
  void AppendLinesThrough(const VertexValue* vertices, size_t count);
  // ==== end PathPoints.cpp private ====
  // ==== PathSegments.cpp private ====
  // Moves the two segments around index (0 < index < n) to meet halfway across their gap.
  HRESULT CloseGap(LONG index);
  // The index an insertion at optional before/after positions names (count: neither given);
  // DISP_E_BADPARAMCOUNT for both, the VARIANT's failure for a value that is no integer.

  // ReplaceSegments with the source's segments start to start + count - 1 (-1: to its end).
  HRESULT SpliceCollection(LONG index, LONG goingAway, ISegmentCollection* source, LONG start, LONG count);
  // The whole content replaced by the segments, or by the source's when it is given.
  HRESULT ReplaceContent(LONG count, ISegment** segments, ISegmentCollection* source);
  // ==== end PathSegments.cpp private ====
  // ==== PathEnds.cpp private ====
  HRESULT BasicGet_IsClosed(bool threeD, VARIANT_BOOL* closed);
  HRESULT QueryEnd(IPoint* point, bool from);
  HRESULT PutEnd(IPoint* point, bool from);
  // ==== end PathEnds.cpp private ====
  // ==== PathQueries.cpp private ====
  HRESULT BasicQueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point,
                          bool threeD);
  HRESULT BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                     double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide,
                                     bool threeD);
  HRESULT BasicGeneralize(double maxAllowableOffset, bool threeD);
  // The 2D or 3D length of segment i; 0 where the segment cannot say. Line records are
  // measured in place with their object's arithmetic.
  double SegmentLength(LONG i, bool threeD) const;
  // Segment i as an object for one query, the slot left as it is: the object it holds, or one
  // made from its record for the caller alone (the record stays a record).
  ComPtr<ISegment> QueryObject(LONG i) const;
  // The nearest point's distances from q to line record i, with the arithmetic of the line's
  // QueryPointAndDistance (3D: QueryPointAndDistance3D) under the tolerance in force; false for
  // an empty line, which its object refuses.
  bool LineRecordDistance(LONG i, kovaSegmentExtension extension, const WKSPointZ& q, bool threeD, double* along,
                          double* from, bool* right) const;
  // 3D walks reach the segments through ICurve3D, which only some kinds answer: fails with
  // VX_E_WRONG_SEGMENT_KIND (message 263) for `iid` when a segment does not.
  HRESULT RequireCurves3D(REFIID iid);
  HRESULT QueryVector(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                      ILine* line, bool normal);
  // get_IsClosed (get_IsClosed3D); a path that cannot tell counts as open.
  bool IsClosedPath(bool threeD);
  // ==== end PathQueries.cpp private ====
  // ==== PathSmooth.cpp private ====
  // The local smoothing around vertex k (0 <= k <= n; k < n on a closed path), which the
  // caller checked, closed saying whether the path closes (and has more than two segments).
  HRESULT SmoothAround(LONG k, bool closed);
  // The tangents at vertex vertexIndex (wrapped on a closed path) of the two curves that meet
  // there; nothing where either is no Bezier curve. pathCloses: as SmoothAround's closed.
  void SmoothBezierTangents(LONG vertexIndex, bool pathCloses);
  // The value of slot i when it holds a Bezier curve record; null otherwise. Valid until the
  // next edit of the slots.
  const BezierCurveImpl* BezierRecordAt(LONG i) const;
  // A smoothing tangent at one end of the Bezier curve in slot i, unless fixed there: on a
  // curve record's value, else through the curve's object.
  void WriteSmoothingTangent(LONG i, bool atFrom, const WKSPoint& tangent);
  // The segments first .. last (indices wrapped on the segment count) that are not Bezier
  // curves become straight ones between their ends. Records: line records become curve
  // records in place, or false, nothing changed, where a segment needs the objects' way
  // (throws std::bad_alloc having changed nothing). Objects: every slot promoted, the curves
  // made as objects.
  bool StraightCurveRecords(LONGLONG first, LONGLONG last);
  HRESULT StraightCurveObjects(LONGLONG first, LONGLONG last);
  // Smoothing without an offset first drops the segments without length, here from the
  // records in one edit: false, nothing changed, where a slot holds an object or an empty line
  // (the objects' way then). Throws std::bad_alloc having changed nothing.
  bool DropLengthlessRecords();
  // The segments before (k - 1) and after (k) vertex k, wrapped once on a closed path; -1
  // where there is none.
  void SegmentsAtVertex(LONG k, bool closed, LONG* before, LONG* after) const;
  // ==== end PathSmooth.cpp private ====
  // ==== PathTransform.cpp private ====
  // Transform with step applied about the origin point's coordinates.
  HRESULT TransformAbout(IPoint* origin, const AffineMatrix& step);
  // The segment's from- or to-point with its Z.
  static WKSPointZ QuerySegmentEnd(ISegment* segment, bool atTo);
  // What the 3D operations ask first: Z aware, and a Z at every vertex.
  HRESULT CheckZForTransform3D();
  // op(value, operand) on every non-empty value of the attribute, the one-point vertex's too.
  void ApplyToVertexAttribute(kovaGeometryAttributes attribute, double (*op)(double, double), double operand);
  // Every segment in order shifted by a turn where west of longitude, as its GeographicShift
  // does: line records in place, the rest through their objects. The first failure stops the
  // walk (the segments before it shifted) and is the answer; else the last segment's answer.
  // The caller says SegmentsChanged. Throws std::bad_alloc (a curve record's object).
  HRESULT GeographicShiftSegments(double longitude);
  // ==== end PathTransform.cpp private ====
  // ==== PathStretch.cpp private ====
  // The stretch on the path's own content; indices within 0 .. n, to's Z NaN for none.
  HRESULT StretchVertex(LONG moved, LONG anchor1, LONG anchor2, const WKSPointZ& to);
  // t := the similarity about pivot that carries from onto to; with both pointers, the Z
  // scale about the pivot's Z (1 and 0 where it is not finite).
  static void FindRigidStretch(AffineMatrix& t, const WKSPointZ& from, const WKSPointZ& pivot, const WKSPointZ& to,
                               double* zScale, double* zPivot);
  // Applies t to segments [first, end), and the Z scale to their Zs when given.
  void StretchSubPath(const AffineMatrix& t, LONG first, LONG end, const double* zScale, const double* zPivot);
  // Vertex index (0 .. n) of a segmented path with its Z.
  WKSPointZ VertexAt(LONG index) const;
  // Puts the vertex's XY (and Z) on every segment end that meets there, the closing vertex
  // of a ring on both.
  void PutVertex(LONG index, const WKSPointZ& p, bool withZ);
  // ==== end PathStretch.cpp private ====
  // ==== PathAttributes.cpp private ====
  struct AwarenessFamily;  // an attribute's bit, not-aware code, message and interface
  HRESULT GetAware(uint8_t bit, VARIANT_BOOL* aware);
  HRESULT PutAware(uint8_t bit, VARIANT_BOOL aware);
  HRESULT FamilySimple(const AwarenessFamily& family, VARIANT_BOOL* simple);
  HRESULT FamilyDrop(const AwarenessFamily& family);
  HRESULT AttributeExtreme(kovaGeometryAttributes attribute, bool max, double* value);
  // The values at segment i's ends as QueryAttributes (one attribute's as
  // QueryVertexAttributes) gives them, a record read without an object.
  void EndValuesAt(LONG i, _kovaPointAttributes* from, _kovaPointAttributes* to) const;
  void EndAttributeAt(LONG i, kovaGeometryAttributes attribute, double* from, double* to) const;
  // Writes one attribute's value at end `end` (0 from, 1 to) of segment i: a record's side
  // array in place, else the slot's object (promoted; may throw std::bad_alloc), as the
  // segment's PutVertexAttributes would. The path's attribute summary and 3D length are
  // dropped; the caller tells whoever caches more.
  void PutEndAttribute(LONG i, int end, kovaGeometryAttributes attribute, double value);
  // The empty attributes of segment before's to-end and segment after's from-end filled from
  // each other, as the first segment's SynchronizeEmptyAttributes(second) does: on records in
  // place, through the objects where either slot holds one (the other promoted first).
  HRESULT SynchronizeEmptyPair(LONG before, LONG after);
  // SynchronizeEmptyPair's body, without its guard (throws std::bad_alloc).
  HRESULT SynchronizePair(LONG before, LONG after);
  // Every record next to a slot that holds an object promoted (with the closing pair's
  // neighbours when wrap), so that the pairs that are the objects' work cannot fail later.
  void PromoteBesideLive(bool wrap);
  // ==== end PathAttributes.cpp private ====
  // ==== PathXml.cpp private ====
  LONG PointCountOf() const;
  HRESULT VertexCopy(LONG vertex, ComPtr<IPoint>& point);
  HRESULT EndPointCopy(LONG slot, bool atTo, ComPtr<IPoint>& point);
  HRESULT ReadPointArray(IXMLSerializeData* data, LONG index);
  HRESULT ReadSegmentArray(IXMLSerializeData* data, LONG index);
  // Appends segments that were all read and made; nothing changes when room cannot be made.
  HRESULT Append(std::vector<ComPtr<ISegment>>& made);
  // ==== end PathXml.cpp private ====
  // ==== PathEnumerators.cpp private ====
  // The vertex of a one-point path, which the vertex enumerator reads and writes in place.
  Point& OnePointVertex() { return m_point; }
  // ==== end PathEnumerators.cpp private ====
  // ==== EditDensify.cpp ====
  // An empty path takes a store built for it (its ring kind and awareness), whole, in one
  // step: lines written as records, no object each. Nothing can fail.
  void TakeStore(PolyCore::PartStore&& store) {
    m_store = std::move(store);
    InvalThis(geometryInvalAll);
  }
  // ==== end EditDensify.cpp ====
  // ==== PathGeneralize.cpp ====
  // The generalization from the line records: they answer from their records and the kept
  // lines are written as records, no object each; curves and held objects answer through their
  // objects. S_FALSE where the records cannot serve (another maker's segment, an empty line, in
  // 3D an empty Z or no Z awareness, more lines than the cap): the segments' objects then do.
  HRESULT GeneralizeLineRecords(double maxAllowableOffset, bool threeD);
  // ==== end PathGeneralize.cpp ====
  // ==== EditSplit.cpp ====
  // The store's one edit with a run a caller built (a split's halves, a part's tail or a
  // subcurve's pieces as records): goingAway slots from `at` replaced by the run, after side
  // arrays are made for the attributes in hold that have none (values a part keeps without
  // being aware of them). Completes or throws std::bad_alloc; only the side arrays may then
  // have been made.
  void ReplaceRecords(LONG at, LONG goingAway, const PolyCore::SegmentRun& run, uint8_t hold) {
    m_store.Hold(hold);
    m_store.Replace(static_cast<size_t>(at), static_cast<size_t>(goingAway), run);
    InvalThis(geometryInvalAll);
  }
  // ==== end EditSplit.cpp ====
  // ==== EditGeoNormalize.cpp ====
  // The store for writing in place, line records only (a special's entries are not the
  // caller's to write, and no segment comes or goes); the caller calls SegmentsChanged once it
  // wrote.
  PolyCore::PartStore& StoreForWrite() { return m_store; }
  // ==== end EditGeoNormalize.cpp ====
  // ==== PolyXml.cpp ====
  // The from- (or to-) point of slot s read into point as its segment hands it out; a line
  // record's from the record, with no object made for it.
  HRESULT QuerySlotEnd(LONG s, bool atTo, IPoint* point) const { return FillSlotEnd(s, atTo, point); }
  // ==== end PolyXml.cpp ====

 protected:
  ISpatialReference* m_spatialReference = nullptr;
  // The segments. Mutable: promotion makes and keeps an object from a getter, which changes
  // no answer of the path.
  mutable PolyCore::PartStore m_store;
  Point m_point;
  WKSEnvelope m_envelope;
  double m_length = 0.0;
  double m_length3D = 0.0;
  uint16_t m_flags = 0;
  PathAttributeState* m_attributes = nullptr;
  // The specials the store held after the last DemoteUnheld.
  uint32_t m_specialsAtDemotion = 0;
};

}  // namespace KOVA
