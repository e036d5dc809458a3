// The edit representation of polylines and polygons: an array of part objects (paths for a
// polyline, rings for a polygon), each holding its own segments. Every editing, analysing
// and attribute operation of the two runs here; the facade (PolyBase) builds it from its
// shape representation the first time such an operation is asked for and hands out the
// interfaces below from then on. It is aggregated: its controlling unknown is the facade's
// IGeometry5, so facade and representation are one COM object to clients; it has no class
// factory.
//
// Caches (envelope, 2D length, the attribute summary, and the polygon's area, centroid,
// label point and ring order) follow the flag word: a reader refreshes first (UpdateEnvelope,
// UpdateLength, UpdateAttributes), which recomputes only when its bit is clear; every change
// ends with InvalThis, which clears the bits of what changed.
//
// Flat indexes number segments and vertices across the parts in part order; -1 as an index
// is the last element (or the end), -1 as a count runs to the end.
//
// Sources, each owning the operations it is named for (the regions below follow them):
//   EditPolyBase.cpp     lifecycle, identity, envelope, length, invalidation, spatial reference
//   EditParts.cpp        the part collection and the flat-index lookups
//   EditShape.cpp        the shape buffer written from the parts
//   EditWkb.cpp          the WKB written from and read into the parts
//   EditSegments.cpp     the segment collection
//   EditPoints.cpp       the point collection
//   EditShapes.cpp       rectangles, circles, moves and transformations
//   EditProject.cpp      projection and the longitude shift of geographic normalization
//   EditGeoNormalize.cpp geographic normalization and the rings around a pole
//   EditGeodesic.cpp     geodesic densification
//   EditClip.cpp         clipping segments and rings to a window
//   EditCurve.cpp        curve queries
//   EditSplit.cpp        splitting
//   EditHitTest.cpp      hit test
//   EditGeneralize.cpp   generalize, weed, smooth, Koch
//   EditDensify.cpp      densification
//   EditConstruct.cpp    Bezier approximation, offsets, extension
//   EditAttributes.cpp   awareness, Z, IDs and the generic vertex-attribute operations
//   EditMs.cpp           M values
//   EditMQueries.cpp     queries by M and the M index
//   EditCalibrate.cpp    calibration and M sequences
//   EditPending.cpp      what later collaborators serve (surface interpolation, simplicity,
//                        simplification, cut, boundary)
#pragma once

#include <cstdint>
#include <vector>

#include "framework/BaseArray.h"
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolycurveRepresentation.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/segments/SegmentDeclarations.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"

namespace KOVA {

class MIndexMgr;

// A segment and the part it goes to: the input of the part rebuilder SetSegments(count,
// records), which empties the representation and makes one part per run of equal part index.
struct SegPartMapping {
  ISegment* segment;  // one reference, taken over by the rebuilder
  LONG partIndex;
};

class EditPolyBase : public PolycurveRepresentation,
                     public IPolycurve4,
                     public IHitTest,
                     public IConstructCurve3,
                     public IMSegmentation3,
                     public IZ2,
                     public IVertexAttribute2,
                     public IAttributeAwareness {
 public:
  // Flag word.
  enum : uint16_t {
    c_EnvelopeValid = 0x1,
    c_AttributesValid = 0x2,
    c_LengthValid = 0x4,
    c_KnownSimple = 0x8,
    c_MIncreases = 0x10,
    c_MDecreases = 0x20,
    c_MLevel = 0x40,
    c_MEmpty = 0x80,
    c_MsAscend = 0x100,
    c_ZVertical = 0x400,
    c_LabelValid = 0x1000,     // polygon
    c_CentroidValid = 0x2000,  // polygon
    c_RingOrderValid = 0x4000, // polygon
    c_AreaValid = 0x8000,      // polygon
  };
  static constexpr double c_AutoDensifyFactor = 100.0;

  explicit EditPolyBase(IUnknown* outer);
  EditPolyBase(IUnknown* outer, const EditPolyBase& source);
  ~EditPolyBase() override;

  VX_DELEGATE_IUNKNOWN
  const wchar_t* GetClassNameW() override { return L"EditPolyBase"; }
  EditPolyBase* AsEdit() override { return this; }

  // The concrete class's.
  HRESULT get_GeometryType(kovaGeometryType* type) override = 0;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override = 0;

  // ---- EditPolyBase.cpp: lifecycle, identity, envelope, length, invalidation, spatial reference, simplicity ----
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  ISpatialReference* HeldSpatialReference() const override { return m_spatialReference; }
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT SnapToSpatialReference() override;
  // Internal (the facade and the other sources call these).
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) override;
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  HRESULT UpdateEnvelope() override;
  HRESULT get_IsOpen(VARIANT_BOOL* open) override;
  HRESULT Snap() override;
  // The base's copy after the concrete class's kind check (EditPolygon/EditPolyline::Assign).
  HRESULT Assign(IClone* source) override;
  // Construction from the shape representation; also the facade's shape import in edit mode.
  virtual HRESULT _Assign(const ShapePolyBase& shape);
  // Sets 0x8; the polygon also 0x4000.
  virtual void SetSimplified();
  virtual void UpdateLength();
  // Clears the cache bits of what changed, sets the changed flag, drops the M index and,
  // when notifyParts, calls every part's SegmentsChanged. Also clears the facade's
  // index-checked state through the facade (the spatial index must not survive edits).
  virtual void InvalThis(geometryInvalWhatEnum what, bool notifyParts);
  // Every part was turned (ReverseOrientation): what a class caches over the parts' senses.
  virtual void PartsReversed() {}
  bool get_Changed() const { return m_changed; }
  void put_Changed(bool changed) { m_changed = changed; }
  // Exchanges everything this representation holds (parts, spatial reference, awareness,
  // flags, caches, the M index) with other's, a representation of the same class; the two
  // objects keep their identities. Allocates nothing, so it can take back a staged state.
  virtual void SwapGeometry(EditPolyBase& other) noexcept;
  // The facade's segment index was checked against this geometry (the facade's CheckInvalidate
  // sets it, every invalidation clears it).
  static constexpr uint16_t c_IndexChecked = 0x800;
  bool IndexChecked() const { return (m_flags & c_IndexChecked) != 0; }
  void SetIndexChecked() { m_flags |= c_IndexChecked; }
  // A construction that cannot complete throws this with its result (the facade's switch
  // catches it and keeps its old representation).
  struct BuildFailure {
    HRESULT hr;
  };
  // Releases every part and leaves the array without a buffer.
  static void ReleaseParts(BaseArray<IPath*>& parts) noexcept;
  // A clone of part held through IPath, one reference for the caller.
  static HRESULT ClonePart(IUnknown* part, IPath** copy);
  // Clones every part of source into parts (throws BuildFailure or std::bad_alloc).
  static void ClonePartsInto(const EditPolyBase& source, BaseArray<IPath*>& parts);
  void DropMIndex() noexcept;
  // Stores sr as its ISpatialReference2 (none without it); the parts are not told.
  void StoreSpatialReference(ISpatialReference* sr);
  // Every part's snap in order; the first failure is the answer and leaves the caches alone.
  HRESULT SnapParts();
  // The lookup both kinds share: S_FALSE for an identifier it does not answer. The polygon
  // kind answers neither IConstructCurve3 nor IMSegmentation2/3.
  HRESULT AnswerEditFaces(REFIID iid, void** out, bool polyline);
  // ---- end EditPolyBase.cpp ----

  // ---- EditParts.cpp: the part collection ----
  virtual HRESULT get_GeometryCount(LONG* count);
  virtual HRESULT get_Geometry(LONG index, IGeometry** geometry);
  virtual HRESULT AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after);
  virtual HRESULT QueryGeometries(LONG index, LONG count, IGeometry** geometries);
  virtual HRESULT AddGeometries(LONG count, IGeometry** geometries);
  virtual HRESULT AddGeometryCollection(IGeometryCollection* geometries);
  virtual HRESULT InsertGeometries(LONG index, LONG count, IGeometry** geometries);
  virtual HRESULT InsertGeometryCollection(LONG index, IGeometryCollection* geometries);
  virtual HRESULT SetGeometries(LONG count, IGeometry** geometries);
  virtual HRESULT SetGeometryCollection(IGeometryCollection* geometries);
  virtual HRESULT RemoveGeometries(LONG index, LONG count);
  virtual HRESULT GeometriesChanged();
  // Internal: the part factory, the part replacement and the flat-index lookups.
  // A new empty part of this kind (Path or Ring) with this representation's awareness and
  // spatial reference; one reference, the caller's (throws std::bad_alloc).
  virtual IPath* CreatePart();
  // The same built from shape-buffer arrays (PathBase::BuildCurves/BuildLines); *curveBytesUsed
  // receives the curve-record bytes consumed.
  virtual HRESULT CreatePart(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                             const LONG* ids, LONG firstPointIndex, const BYTE* records, const BYTE* recordsEnd,
                             LONG* curveBytesUsed, IPath** part) = 0;
  // Gives a geometry this representation's attribute awareness.
  HRESULT AssimilateGeometry(IGeometry* geometry);
  // Replaces goingAway parts at index by count new ones (each checked before any is changed).
  virtual HRESULT ReplaceParts(LONG index, LONG goingAway, LONG count, IGeometry** parts);
  // Flat index to part: the part holding flat vertex (or segment) index, and the index inside it.
  HRESULT FindPartIndexByPointIndex(LONG pointIndex, LONG* part, LONG* indexInPart);
  HRESULT FindPartIndexBySegmentIndex(LONG segmentIndex, LONG* part, LONG* indexInPart);
  // The flat segment index of a flat vertex index (empty parts count max(n - 1, 0)).
  HRESULT FindSegmentIndexByPointIndex(LONG pointIndex, LONG* segmentIndex);
  LONG PartCount() const { return m_parts.Count(); }
  // The part's COM face (not AddRef'ed).
  IPath* Part(LONG index) const { return m_parts[index]; }
  // The part's implementation: every part the library makes is a PathBase; null for a part
  // of another origin.
  PathBase* PartImpl(LONG index) const;
  // The same lookup with the end flag: true when the point ends its part's last segment.
  HRESULT FindSegmentIndexByPointIndex(LONG pointIndex, LONG* segmentIndex, bool* isEndPoint);
  // The point and segment counts of part index (0 for a part that cannot tell).
  LONG PartPointCount(LONG index) const;
  LONG PartSegmentCount(LONG index) const;
  // VX_E_INDEX_OUT_OF_RANGE with message 239 for iid.
  HRESULT OutOfCollection(REFIID iid);
  // The concrete CreatePart's body: builds fresh (whose COM face is face, one reference, given
  // up on failure) from the arrays with this representation's awareness and spatial reference.
  HRESULT BuildPart(PathBase* fresh, IPath* face, LONG pointCount, const WKSPoint* points, const double* zs,
                    const double* ms, const LONG* ids, LONG firstPointIndex, const BYTE* records,
                    const BYTE* recordsEnd, LONG* curveBytesUsed, IPath** part);
  // ReplaceParts with the parts of another collection, fetched first.
  HRESULT ReplaceByCollection(LONG index, LONG goingAway, IGeometryCollection* geometries);
  // The engine's simple form of this geometry taken in place of all parts, in one step, and the
  // geometry marked known simple; on failure nothing changes.
  HRESULT TakeSimpleForm(IGeometry* simple);
  // ---- end EditParts.cpp ----

  // ---- EditShape.cpp: the shape buffer written from the parts ----
  HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) override;
  HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) override;
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;
  // Internal: the writer behind ExportToKOVAShapeEx2; typeWord is the concrete class's plain
  // shape type (3 or 5), from which the written word follows the blocks written. *size is the
  // caller's capacity on entry, the bytes written on return.
  HRESULT WriteShape(LONG exportFlags, LONG typeWord, LONG* size, BYTE* buffer);
  // Internal: the plane shape buffer (XY only, NaNs kept) of parts that hold nothing but the
  // library's own lines, read in one walk, with the envelope the walk met; false, out
  // untouched, when a part is foreign, holds no segment or holds another kind of segment.
  // Those the general export writes. Caches are left as they are.
  bool WritePlaneOfOwnLines(LONG typeWord, std::vector<BYTE>& out, WKSEnvelope& extent) const;
  // The same points as arrays: each part's start (a vertex index) and its x, y pairs, appended;
  // false when WritePlaneOfOwnLines would be, leaving what was appended for the caller to drop.
  bool PlaneOfOwnLines(std::vector<int32_t>& starts, std::vector<double>& xy) const;
  // The kind the type words name: polygon or polyline.
  virtual bool IsPolygonShape() const;
  // The attribute blocks (Z 128, M 64, ID 16) an export with these flags writes.
  uint8_t BlocksDue(LONG exportFlags) const;
  // The deviation (or angle) the dense size estimate counts curves with.
  double DenseEstimateTolerance(bool byAngle);
  // ---- end EditShape.cpp ----

  // ---- EditSegments.cpp: the segment collection ----
  virtual HRESULT get_SegmentCount(LONG* count);
  virtual HRESULT get_Segment(LONG index, ISegment** segment);
  virtual HRESULT AddSegment(ISegment* segment, VARIANT* before, VARIANT* after);
  virtual HRESULT QuerySegments(LONG index, LONG count, ISegment** segments);
  virtual HRESULT AddSegments(LONG count, ISegment** segments);
  virtual HRESULT AddSegmentCollection(ISegmentCollection* source);
  virtual HRESULT InsertSegments(LONG index, LONG count, ISegment** segments);
  virtual HRESULT InsertSegmentCollection(LONG index, ISegmentCollection* source);
  virtual HRESULT InsertSegmentCollectionEx(LONG index, LONG start, LONG count, ISegmentCollection* source);
  virtual HRESULT ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments);
  virtual HRESULT ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source);
  virtual HRESULT RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap);
  virtual HRESULT SetSegments(LONG count, ISegment** segments);
  virtual HRESULT SetSegmentCollection(ISegmentCollection* source);
  virtual HRESULT get_EnumSegments(IEnumSegment** segments);
  virtual HRESULT get_EnumCurve(IEnumCurve** curve);
  virtual HRESULT HasNonLinearSegments(VARIANT_BOOL* nonLinear);
  virtual HRESULT get_IndexedEnumSegments(IGeometry* query, IEnumSegment** segments);
  virtual HRESULT SynchronizeEmptyAttributes();
  virtual HRESULT SegmentsChanged();
  // Internal: the part rebuilder behind densification. Empties the representation and makes
  // one part per run of equal part index (an index change starts a new part, so a first index
  // other than 0 leaves an empty part in front; no records give one empty part). It takes over
  // the records' segment references whatever it answers, and a failure leaves the
  // representation as it was.
  HRESULT SetSegments(LONG count, SegPartMapping* records);
  // The totals over all parts.
  LONG SegmentTotal() const;
  LONG PointTotal() const;
  // A part's segment collection; null when a part of foreign origin has none.
  static ComPtr<ISegmentCollection> SegmentsOf(IPath* part);
  // Calls a method of a part's segment or point collection (I, which the method names);
  // E_NOINTERFACE for a part of foreign origin without it.
  template <class I, class... Params, class... Args>
  static HRESULT PartCall(IPath* part, HRESULT (I::*method)(Params...), Args... args) {
    ComPtr<I> collection;
    if (FAILED(collection.QueryFrom(part))) return E_NOINTERFACE;
    return (collection.Get()->*method)(args...);
  }
  // A geometry without parts gets one empty part (*made tells); DropMadePart takes it out
  // again after a failed call, so that a refused edit leaves no part behind.
  HRESULT EnsurePart(bool* made);
  void DropMadePart(bool made, HRESULT hr);
  // The append forms: the method on the last part, made first when there is none;
  // invalidates whatever the part answered.
  template <class I, class... Params, class... Args>
  HRESULT AppendToLast(HRESULT (I::*method)(Params...), Args... args) {
    bool made = false;
    HRESULT hr = EnsurePart(&made);
    if (FAILED(hr)) return hr;
    hr = PartCall(Part(PartCount() - 1), method, args...);
    DropMadePart(made, hr);
    InvalThis(geometryInvalAll, false);
    return hr;
  }
  // The set forms: the geometry becomes one part that the method has filled. A single part is
  // filled in place; otherwise a new part is filled first and replaces every part only when
  // the method succeeds, so a refused set leaves the geometry as it was and a geometry may be
  // set from itself. Invalidates whatever the part answered.
  template <class I, class... Params, class... Args>
  HRESULT SetContent(REFIID iid, HRESULT (I::*method)(Params...), Args... args) {
    if (PartCount() == 1) {
      HRESULT hr = PartCall(Part(0), method, args...);
      InvalThis(geometryInvalAll, false);
      return hr;
    }
    HRESULT hr = vxGuard(this, iid, [&]() -> HRESULT {
      ComPtr<IPath> fresh;
      fresh.Attach(CreatePart());
      if (!fresh) return E_OUTOFMEMORY;
      HRESULT filled = PartCall(fresh.Get(), method, args...);
      if (FAILED(filled)) return filled;
      IPath* parts[1] = {fresh.Get()};
      ReplaceAllParts(1, parts);
      return filled;
    });
    InvalThis(geometryInvalAll, false);
    return hr;
  }
  // The insert and replace forms: the method on the part the flat point or segment index
  // maps to, with the index inside it first; invalidates when the part succeeds.
  template <class I, class... Params, class... Args>
  HRESULT AtMappedPart(bool points, LONG index, HRESULT (I::*method)(Params...), Args... args) {
    LONG part = 0, local = 0;
    HRESULT hr = points ? FindPartIndexByPointIndex(index, &part, &local)
                        : FindPartIndexBySegmentIndex(index, &part, &local);
    if (FAILED(hr)) return hr;
    hr = PartCall(Part(part), method, local, args...);
    if (SUCCEEDED(hr)) InvalThis(geometryInvalAll, false);
    return hr;
  }
  // Puts the count parts (their references added) in place of every part, which are released;
  // room is made first (throws std::bad_alloc), so a failure changes nothing. No invalidation.
  void ReplaceAllParts(LONG count, IPath* const* parts);
  // AddSegment's and AddPoint's placing: the optional flat index of before or after is mapped
  // onto a part, whose own AddSegment (segment) or AddPoint (point, when given) receives its
  // index in the same role; with neither the last part appends.
  HRESULT PlaceOne(ISegment* segment, IPoint* point, VARIANT* before, VARIANT* after);
  // The walk of the range reads: from (part, local) on, query(part, local, take, offset) on each
  // part with a share of the count, offset being the place of its first item in the caller's
  // array. *ranOut tells that the parts ended with items still wanted. Answers the last part's
  // result.
  template <class Query>
  HRESULT WalkRange(LONG part, LONG local, LONG count, bool points, bool* ranOut, Query&& query) {
    HRESULT hr = S_OK;
    LONGLONG remaining = count, offset = 0, at = local;
    for (; remaining > 0 && part < PartCount(); ++part, at = 0) {
      const LONGLONG n = points ? PartPointCount(part) : PartSegmentCount(part);
      const LONGLONG take = n - at < remaining ? n - at : remaining;
      if (take > 0) {
        hr = query(Part(part), static_cast<LONG>(at), static_cast<LONG>(take), static_cast<LONG>(offset));
        offset += take;
      }
      remaining -= n - at;
    }
    *ranOut = remaining > 0;
    return hr;
  }
  // The range reads: the flat index mapped, then the method on each part from there with its
  // share of count items, into consecutive entries of out. A count below 1 reads nothing; when
  // the parts end with items still wanted, shortFails makes the read fail after filling what
  // there is, else it succeeds.
  template <class I, class T>
  HRESULT ReadRange(bool points, LONG index, LONG count, T* out, HRESULT (I::*method)(LONG, LONG, T*),
                    bool shortFails) {
    if (!out) return E_POINTER;
    LONG part = 0, local = 0;
    HRESULT hr = points ? FindPartIndexByPointIndex(index, &part, &local)
                        : FindPartIndexBySegmentIndex(index, &part, &local);
    if (FAILED(hr) || count < 1) return hr;
    bool ranOut = false;
    hr = WalkRange(part, local, count, points, &ranOut, [&](IPath* p, LONG at, LONG take, LONG offset) {
      return PartCall(p, method, at, take, out + offset);
    });
    if (ranOut && shortFails && SUCCEEDED(hr)) return OutOfCollection(points ? IID_IPointCollection : IID_ISegmentCollection);
    return hr;
  }
  // RemoveSegments and RemovePoints: the whole range is checked before any part changes; parts
  // emptied whole (and parts without items met on the way) are removed.
  HRESULT RemoveRange(bool points, LONG index, LONG count, VARIANT_BOOL closeGap);
  // ---- end EditSegments.cpp ----

  // ---- EditPoints.cpp: the point collection ----
  virtual HRESULT get_PointCount(LONG* count);
  virtual HRESULT get_Point(LONG index, IPoint** point);
  virtual HRESULT AddPoint(IPoint* point, VARIANT* before, VARIANT* after);
  virtual HRESULT UpdatePoint(LONG index, IPoint* point);
  virtual HRESULT QueryPoints(LONG index, LONG count, IPoint** points);
  virtual HRESULT InsertPoints(LONG index, LONG count, IPoint** points);
  virtual HRESULT InsertPointCollection(LONG index, IPointCollection* points);
  virtual HRESULT AddPoints(LONG count, IPoint** points);
  virtual HRESULT AddPointCollection(IPointCollection* points);
  virtual HRESULT SetPoints(LONG count, IPoint** points);
  virtual HRESULT SetPointCollection(IPointCollection* points);
  virtual HRESULT RemovePoints(LONG index, LONG count);
  virtual HRESULT get_EnumVertices(IEnumVertex** vertices);
  virtual HRESULT AddWKSPoints(LONG count, WKSPoint* points);
  HRESULT SetWKSPoints(LONG count, WKSPoint* points) override;
  virtual HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points);
  virtual HRESULT InsertWKSPoints(LONG index, LONG count, WKSPoint* points);
  virtual HRESULT ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points);
  virtual HRESULT ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points);
  virtual HRESULT QueryPoint(LONG index, IPoint* point);
  virtual HRESULT GetPoints(LONG index, LONG count, IPoint** points);
  virtual HRESULT get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices);
  virtual HRESULT AddWKSPointZs(LONG count, WKSPointZ* points);
  virtual HRESULT SetWKSPointZs(LONG count, WKSPointZ* points);
  virtual HRESULT QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points);
  virtual HRESULT InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points);
  // ---- end EditPoints.cpp ----

  // ---- EditShapes.cpp: rectangles, circles, moves and transformations ----
  virtual HRESULT SetCircle(IPoint* center, double radius);
  virtual HRESULT SetRectangle(IEnvelope* envelope);
  HRESULT Move(double dx, double dy) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;
  HRESULT Move3D(double dx, double dy, double dz) override;
  // ---- end EditShapes.cpp ----

  // ---- EditCurve.cpp: curve queries ----
  VX_DECLARE_ICURVE_QUERIES
  // GetSubcurve over the parts' records, as the curve walker answers it; S_FALSE, nothing made,
  // where the walker must answer (EditCurve.cpp).
  HRESULT SubcurveOfRecords(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve);
  HRESULT ReverseOrientation() override;
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;
  // Internal: the 2D/3D forms the facade's 3D queries call.
  HRESULT BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                     double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide,
                                     bool threeD);
  HRESULT BasicGet_IsClosed(VARIANT_BOOL* closed, bool threeD);
  // The segment a distance along the whole curve falls in (the earlier one at a joint, the
  // first before the start, the last beyond the end), with one reference, and the distance
  // left inside it; null when no part holds a segment. asRatio scales by the 2D length.
  HRESULT AdvanceByDistance(double distance, bool asRatio, ISegment** segment, double* remainder, LONG* part);
  // No part, or every part empty (a one-point part is not empty).
  bool IsEmptyGeometry();
  // put_FromPoint (the first part's start) and put_ToPoint (the last part's end).
  HRESULT PutEnd(IPoint* point, bool atTo);
  // ---- end EditCurve.cpp ----

  // ---- EditSplit.cpp: splitting ----
  HRESULT SplitAtPoint(IPoint* splitPoint, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override;
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override;
  HRESULT SplitAtPoints(IEnumVertex* points, VARIANT_BOOL projectOnto, VARIANT_BOOL createParts, double cutoff, IEnumSplitPoint** splitPoints) override;
  HRESULT SplitAtDistances(LONG count, double* distances, VARIANT_BOOL asRatio, VARIANT_BOOL createParts, IEnumSplitPoint** splitPoints) override;
  // Internal.
  HRESULT _SplitAtPoint(IPoint* point, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex,
                        LONG* newSegmentIndex);
  // Cuts parts where consecutive segments do not meet; true when any part was cut.
  bool SplitAtDiscontinousParts();
  // 0, 2, 5 or 6 (kovaNonSimpleReasonEnum).
  LONG ValidateSegmentOrientationAndConnectivity(double unused);
  // The refusals every split shares: an empty geometry, new parts in a polygon.
  HRESULT CheckSplit(VARIANT_BOOL createPart, REFIID iid);
  // Splits segment s of part p at d along it (length its length): at an end within the
  // tolerance it names that vertex, inside it puts the halves in; with createPart the rest
  // of the part from the split on becomes a new part after p.
  HRESULT SplitSegment(LONG p, LONG s, double d, double length, double tolerance, VARIANT_BOOL createPart,
                       VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex);
  // Segment s's 2D length as its get_Length answers it (0 when it writes nothing), a line
  // measured from its ends in place. Throws std::bad_alloc.
  static double SegmentLengthOf(const PathBase& path, LONG s);
  // The same for a part of the library's own, over its records.
  HRESULT SplitOwnSegment(PathBase& own, LONG p, LONG s, double d, double length, double tolerance,
                          VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex,
                          LONG* newSegmentIndex);
  // ---- end EditSplit.cpp ----

  // ---- EditHitTest.cpp: hit test ----
  HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;
  // Internal.
  HRESULT BasicHitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                       LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit,
                       bool threeD);
  // ---- end EditHitTest.cpp ----

  // ---- EditGeneralize.cpp: generalize, weed, smooth, Koch ----
  HRESULT Weed(double maxOffsetFactor) override;
  HRESULT Generalize(double maxAllowableOffset) override;
  HRESULT Smooth(double maxAllowableOffset) override;
  HRESULT ConstructKoch(IPolycurve* input, double unused, LONG level) override;
  // Internal.
  HRESULT BasicGeneralize(double maxAllowableOffset, bool threeD);
  // Moves the start of a closed part with a corner there to the middle of its first segment.
  void SmoothFromToTangents();
  // ---- end EditGeneralize.cpp ----

  // ---- EditDensify.cpp: densification ----
  HRESULT Densify(double maxSegmentLength, double maxDeviation) override;
  HRESULT DensifyByAngle(double maxSegmentLength, double maxDeviation) override;
  HRESULT DensifyByAngleEx(double maxSegmentLength, double maxDeviation, VARIANT_BOOL reportUnchanged, LONG* count, kovaOriginalSegmentMapping** mappings) override;
  HRESULT DensifyEx(double maxSegmentLength, double maxDeviation, VARIANT_BOOL reportUnchanged, LONG* count, kovaOriginalSegmentMapping** mappings) override;
  // Internal: every densify form; mappings null for none; threeD measures in 3D.
  HRESULT BasicDensify(double maxSegmentLength, double maxDeviation, bool mapping, bool reportUnchanged,
                       LONG* count, kovaOriginalSegmentMapping** mappings, bool threeD);
  // ---- end EditDensify.cpp ----

  // ---- EditConstruct.cpp: Bezier approximation, offsets, extension ----
  HRESULT ConstructOffset(IPolycurve* input, double distance, VARIANT* offsetHow, VARIANT* bevelRatio) override;
  HRESULT ConstructExtended(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed) override;
  HRESULT ApproximateByBeziers(IPolycurve* input, VARIANT* fitTolerance, VARIANT* periodicWhenClosed) override;
  HRESULT ConstructExtendedEx(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed, IEnumSegment** added) override;
  // ---- end EditConstruct.cpp ----

  // ---- EditAttributes.cpp: awareness, Z, IDs, the generic vertex attributes ----
  HRESULT get_ZMin(double* z) override;
  HRESULT get_ZMax(double* z) override;
  HRESULT MultiplyZs(double factor) override;
  HRESULT OffsetZs(double offset) override;
  HRESULT get_ZVertical(VARIANT_BOOL* vertical) override;
  HRESULT InterpolateZsBetween(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) override;
  HRESULT CalculateNonSimpleZs() override;
  HRESULT SetConstantZ(double z) override;
  HRESULT SetNonSimpleZs(double z) override;
  HRESULT get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) override;
  HRESULT get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) override;
  HRESULT get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) override;
  HRESULT MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) override;
  HRESULT OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) override;
  HRESULT InterpolateVertexAttributesBetween(kovaGeometryAttributes attribute, LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) override;
  HRESULT ExtrapolateVertexAttributes(kovaGeometryAttributes attribute, LONG part, LONG fromPoint, LONG toPoint) override;
  HRESULT CalculateNonSimpleVertexAttributes(kovaGeometryAttributes attribute) override;
  HRESULT TransferAttributes(IGeometry* source, LONG attributes) override;
  HRESULT CalculateNonSimpleVertexAttributes2(kovaGeometryAttributes attribute, VARIANT_BOOL extrapolate, VARIANT_BOOL fillFromSingle) override;
  HRESULT ReplaceVertexAttributes(kovaGeometryAttributes attribute, double oldValue, double newValue) override;
  HRESULT get_AttributeAwareness(LONG* mask) override;
  HRESULT put_AttributeAwareness(LONG mask) override;
  HRESULT get_AttributeDefined(LONG* mask) override;
  HRESULT get_AttributeSimple(LONG* mask) override;
  HRESULT DropAttribute(LONG mask) override;
  HRESULT ClearAttributesAndAwareness() override;
  virtual HRESULT get_ZAware(VARIANT_BOOL* aware);
  virtual HRESULT put_ZAware(VARIANT_BOOL aware);
  virtual HRESULT get_ZSimple(VARIANT_BOOL* simple);
  virtual HRESULT DropZs();
  virtual HRESULT get_PointIDAware(VARIANT_BOOL* aware);
  virtual HRESULT put_PointIDAware(VARIANT_BOOL aware);
  virtual HRESULT get_PointIDSimple(VARIANT_BOOL* simple);
  virtual HRESULT DropPointIDs();
  // Internal: the attribute summary (range, defined and simple masks, M and Z marks).
  virtual void UpdateAttributes();
  // The generic extrapolation of ExtrapolateMs (how: kovaExtrapolationEnum).
  HRESULT ExtrapolateAttribute(kovaGeometryAttributes attribute, kovaExtrapolationEnum how, LONG fromPart,
                               LONG fromPoint, LONG toPart, LONG toPoint);
  uint8_t Awareness() const { return m_awareness; }
  // Vertex access for the attribute walks, straight on the parts' segments. A vertex is a part
  // index and a point index inside the part; a part has PartPointCount vertices (segments + 1,
  // 1 for a one-point part, 0 when empty). Flat order runs through the parts in order.
  struct VertexAt {
    LONG part;
    LONG point;
    bool operator==(const VertexAt&) const = default;
  };
  // Segment i of a part, borrowed: the part holds it.
  ISegment* PartSegment(LONG part, LONG i) const;
  // The 2D length of segment i of a part, NaN where the segment cannot say; a line record is
  // measured in place.
  double PartSegmentLength(LONG part, LONG i) const;
  // One attribute's value at a vertex (its empty value where the vertex has none).
  double VertexValue(VertexAt v, LONG attribute) const;
  // The attributes defined at a vertex (128 Z, 64 M, 16 ID) and their values.
  LONG VertexDefined(VertexAt v, double values[3]) const;
  // Writes one attribute at a vertex: every segment end there, or a one-point part's point.
  void PutVertexValue(VertexAt v, LONG attribute, double value);
  // The neighbouring vertex in flat order, skipping empty parts; false at the end. *step
  // receives the 2D length between the two, 0 when they lie in different parts.
  bool NextVertex(VertexAt& v, double* step, bool* acrossParts) const;
  bool PreviousVertex(VertexAt& v, double* step, bool* acrossParts) const;
  bool FirstVertex(VertexAt& v) const;
  bool LastVertex(VertexAt& v) const;
  // VX_E_INDEX_OUT_OF_RANGE (with an error record for iid) unless the vertex exists.
  HRESULT CheckVertex(VertexAt v, REFIID iid);
  // UpdateAttributes' M marks, once the rest of the cache is in place.
  void MarkMSteps();
  // get_VertexAttributeMin (max false) and get_VertexAttributeMax.
  HRESULT AttributeExtreme(LONG attribute, bool max, double* value);
  // The drop of the M index where Ms change while the attribute cache stays valid.
  void ReleaseMIndexForMs();
  // ---- end EditAttributes.cpp ----

  // ---- EditMs.cpp: M values ----
  HRESULT get_MMonotonic(kovaMMonotonicEnum* monotonic) override;
  HRESULT InsertMAtDistance(double m, double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override;
  HRESULT ReverseMsOrder() override;
  HRESULT InterpolateMsBetween(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) override;
  HRESULT SetAndInterpolateMsBetween(double startM, double endM) override;
  HRESULT SetMsAsDistance(VARIANT_BOOL asRatio) override;
  HRESULT ExtrapolateMs(kovaExtrapolationEnum how, LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) override;
  HRESULT CalculateNonSimpleMs() override;
  HRESULT get_MMonotonicity(LONG* monotonicity) override;
  HRESULT QueryFirstLastM(double* first, double* last) override;
  HRESULT OrientByMs() override;
  virtual HRESULT get_MAware(VARIANT_BOOL* aware);
  virtual HRESULT put_MAware(VARIANT_BOOL aware);
  virtual HRESULT get_MSimple(VARIANT_BOOL* simple);
  virtual HRESULT DropMs();
  HRESULT get_MMin(double* m) override;
  HRESULT get_MMax(double* m) override;
  HRESULT MultiplyMs(double factor) override;
  HRESULT OffsetMs(double offset) override;
  // ---- end EditMs.cpp ----

  // ---- EditMQueries.cpp: queries by M and the M index ----
  HRESULT GetMsAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT* ms) override;
  HRESULT GetDistancesAtM(VARIANT_BOOL asRatio, double m, VARIANT* distances) override;
  HRESULT GetPointsAtM(double m, double lateralOffset, IGeometryCollection** points) override;
  HRESULT GetSubcurveBetweenMs(double fromM, double toM, IGeometryCollection** subcurves) override;
  HRESULT GetSubcurveBetweenMsEx(double fromM, double toM, LONG* fromDetails, LONG* toDetails, IGeometryCollection** subcurves) override;
  HRESULT GetNormalsAtM(double m, double length, IGeometryCollection** normals) override;
  // Internal: the M index, built on first use (one reference held by this representation).
  MIndexMgr* GetMIndex();
  // The segments of one part: the part's own array when it is a PathBase, else read through
  // its segment collection (then each segment is held until the next At).
  class PartSegments {
   public:
    PartSegments(const EditPolyBase& poly, LONG part);
    LONG Count() const { return m_count; }
    // Inline for the library's own paths: exports walk every segment through here. An own
    // path's record is promoted (may throw std::bad_alloc).
    ISegment* At(LONG j) { return m_impl ? m_impl->SegmentAt(j) : ForeignAt(j); }
    // The own path whose records a walk may read in place; null for a foreign part.
    const PathBase* Own() const { return m_impl; }
    // Whether segment j is a line record of an own path, which a walk reads without an object.
    bool IsLineRecord(LONG j) const { return m_impl && m_impl->IsLineRecord(j); }
    // Segment j for one query, the slot left as it is: the object an own path's slot holds or
    // one made from its record for the caller alone; another maker's as At gives it. May throw
    // std::bad_alloc.
    ComPtr<ISegment> Query(LONG j) { return m_impl ? m_impl->QueryObject(j) : ComPtr<ISegment>(ForeignAt(j)); }

   private:
    ISegment* ForeignAt(LONG j);
    PathBase* m_impl = nullptr;
    ComPtr<ISegmentCollection> m_collection;
    ComPtr<ISegment> m_held, m_previous;
    LONG m_count = 0;
  };
  // Calls visit(segment, part, indexInPart, flatIndex) for every segment in part order until
  // it answers false; false when it stopped the walk.
  template <class Visit>
  bool WalkSegments(Visit&& visit) const {
    LONG flat = 0;
    for (LONG p = 0; p < PartCount(); ++p) {
      PartSegments part(*this, p);
      for (LONG j = 0; j < part.Count(); ++j, ++flat) {
        ISegment* s = part.At(j);
        if (s && !visit(s, p, j, flat)) return false;
      }
    }
    return true;
  }
  // Whether the index may answer the M queries: the facade allows indexing and no M is empty.
  bool UseMIndex();
  // ---- end EditMQueries.cpp ----

  // ---- EditCalibrate.cpp: calibration and M sequences ----
  HRESULT SetMsAsDistance2(IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps) override;
  HRESULT UpdateMsByDistance(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM, double toM, LONG updateHow, VARIANT_BOOL ignoreGaps) override;
  HRESULT UpdateMsByMs(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM, double toM, LONG updateHow) override;
  HRESULT CalibrateByDistance(IEnumVertex* points, LONG updateHow, VARIANT_BOOL ignoreGaps, double cutoff, IEnumSplitPoint** splitPoints) override;
  HRESULT CalibrateByMs(IEnumVertex* points, LONG updateHow, double cutoff, IEnumSplitPoint** splitPoints) override;
  HRESULT UpdateAllMsByMs(IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps) override;
  // Internal: the M sequences. A walk writes b + s x d at every vertex it passes, d measured
  // from its start by 2D length or, byMs, by the old M steps; crossing into another part adds
  // the gap between the two parts unless ignoreGaps. toPart -1 (forward) is the end of the
  // polycurve; fromSegment -1 (backward) is the last segment of the part before fromPart.
  void InterpolateSegmentsForward(bool ignoreGaps, bool byDistance, LONG fromPart, LONG fromSegment, LONG toPart,
                                  LONG toSegment, double s, double b);
  void InterpolateSegmentsBackward(bool ignoreGaps, bool byDistance, LONG fromPart, LONG fromSegment, LONG toPart,
                                   LONG toSegment, double s, double b);
  // The measure of the steps between parts fromPart and toPart (either order), walking
  // forward when fromPart < toPart.
  double CalibrateSumGaps(bool byDistance, LONG fromPart, LONG toPart);
  HRESULT Calibrate(bool byDistance, IEnumVertex* points, LONG updateHow, bool ignoreGaps, double cutoff,
                    IEnumSplitPoint** splitPoints);
  HRESULT UpdateMSequence(bool byDistance, LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM,
                          double toM, LONG updateHow, bool ignoreGaps);
  HRESULT UpdateMSequenceSinglePart(bool byDistance, LONG fromPoint, LONG toPoint, double fromM, double toM,
                                    LONG updateHow);
  // Several parts, through the segment graph's shortest paths (the graph's M roads).
  HRESULT UpdateMSequenceThroughGraph(bool byDistance, LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint,
                                      double fromM, double toM, LONG updateHow, bool ignoreGaps);
  HRESULT SetMsThroughGraph(IPoint* origin, double scale, double offset, bool ignoreGaps, bool byMs);
  // Ms from the end of the one part nearer origin: offset + scale x measure.
  void SetMsFromNearerEnd(IPoint* origin, double scale, double offset, bool byDistance);
  // Writes m at vertex of part through the part's point collection.
  void PutVertexM(LONG part, LONG vertex, double m);
  // ---- end EditCalibrate.cpp ----

  // ---- EditWkb.cpp: well-known binary of polylines and polygons ----
  virtual HRESULT get_WkbSize(LONG* size);
  virtual HRESULT ExportToWkb(LONG* size, BYTE* buffer);
  virtual HRESULT ImportFromWkb(LONG* size, BYTE* buffer);
  // ---- end EditWkb.cpp ----

  // ---- EditClip.cpp: window and dense clipping written through a result's parts ----
  // The window clip of polyline segments: walks segments (the source's, which it does not
  // change), cuts each against window (its crossings with the window's boundary, exactly on
  // the boundary when exactWindow) and replaces the parts of result by the pieces inside, as
  // new paths with the given spatial reference and awareness. tolerance is the XY tolerance
  // in force: a vertex within it of the boundary counts as outside, a segment within it of
  // the window is kept whole.
  static HRESULT ClipSegmentsToWindow(IEnumSegment* segments, IEnvelope* window, double tolerance, bool exactWindow,
                                      ISpatialReference* sr, LONG awareness, IGeometryCollection* result);
  // The dense clip of polygon rings, whose segments (the source's, only read) are walked
  // once and copied. The rings are followed inside window from where
  // they enter to where they leave, and the window's boundary from there to the next entry;
  // rings that do not cross are kept whole, dropped, or stand for the window itself. Window
  // edges that enter the result are lines no longer than |densify| (one line for 0).
  // carriesAttributes keeps the attributes of moved cut points. E_FAIL (no record) when the
  // crossings do not alternate along the window, as in a polygon that is not simple;
  // VX_E_KERNEL_FAILURE (no record: the caller reports it) when a ring walk does not close.
  static HRESULT ClipRingsToWindow(IEnumSegment* segments, IEnvelope* window,
                            double tolerance, double densify, bool carriesAttributes, ISpatialReference* sr,
                            LONG awareness, IGeometryCollection* result);
  // ---- end EditClip.cpp ----

  // ---- EditProject.cpp: the projection entry points and the shift at a longitude ----
  HRESULT Project(ISpatialReference* sr) override;
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                    VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) override;
  // Projects copies of every part into sr (each part's own Project); the parts and the spatial
  // reference change only when every part answered S_OK. Otherwise nothing changes and the
  // answer is the first part's result that was not S_OK (S_FALSE: a part lost a segment).
  // The direction and the double are not used.
  HRESULT BasicProject(kovaTransformDirection direction, ISpatialReference* sr, double unused);
  HRESULT GeoNormalize() override;
  // Shifts every segment that lies west of the cut longitude (longitude + h, less whole turns)
  // east by a turn, when the geometry reaches west of -h or across the cut. Every segment is
  // shifted on copies first: one that cannot be shifted (its answer is returned) leaves the
  // geometry as it was. A longitude or geometry that is not finite is refused.
  HRESULT GeoNormalizeFromLongitude(double longitude) override;
  // ---- end EditProject.cpp ----

  // ---- EditGeodesic.cpp: geodesic densification ----
  // Replaces every segment whose ends are apart by lines along the geodesic between them on the
  // spheroid of the geographic system, none longer than maxSegmentLength (raised to 1e-4 of the
  // semi-major axis). Parts without a replaced segment stay as they are; a refusal changes
  // nothing.
  HRESULT GeodesicDensify(double maxSegmentLength) override;
  // ---- end EditGeodesic.cpp ----

  // ---- EditGeoNormalize.cpp: longitudes into one window, rings around poles ----
  HRESULT GeoNormalizeEx(ISpatialReference* sr, double step, BitSet* ringOrientation) override;
  // A ring that circles a pole, as the normalization closes it.
  struct PoleRing {
    double value;   // the ring's greatest latitude
    int32_t part;   // its part index
    bool north;     // closed over the north pole, else the south pole
    // North records first, by value from greatest to least; then south ones by value from
    // least to greatest.
    static int qCompare(const void* a, const void* b);
  };
  // ---- end EditGeoNormalize.cpp ----

  // ---- EditPending.cpp: the base answers of simplicity, simplification, cut and boundary (the concrete classes override them) ----
  HRESULT InterpolateFromSurface(IFunctionalSurface* surface) override;
  virtual HRESULT get_IsSimple(VARIANT_BOOL* simple);
  virtual HRESULT Simplify();
  virtual HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right);
  virtual HRESULT get_Boundary(IGeometry** boundary);
  virtual HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple);
  // ---- end EditPending.cpp ----

  // Fields, in order.
  ISpatialReference* m_spatialReference = nullptr;  // held as its ISpatialReference2, or null
  BaseArray<IPath*> m_parts;                       // one owned reference per part
  WKSEnvelope m_envelope{};
  double m_length = 0.0;
  double m_zMin = 0.0, m_mMin = 0.0, m_zMax = 0.0, m_mMax = 0.0;
  uint16_t m_flags = c_KnownSimple;
  uint8_t m_awareness = 0;          // Z 128, M 64, ID 16
  uint8_t m_definedAttributes = 0;  // attributes that carry values
  uint8_t m_simpleAttributes = 0;   // attributes without empty values
  bool m_changed = false;
  // The block offsets of the last buffer written are the base's m_attributeOffsets.
  MIndexMgr* m_mIndex = nullptr;
};

}  // namespace KOVA

// What the polygon and polyline kinds of the edit representation declare alike: the three
// constructors (empty, from the kind's shape form, a copy), identity and lookup, the type and
// dimension, and the forwarders below. Name is the facade's class name (Polygon, Polyline).
#define VX_DECLARE_EDITPOLY_KIND(Class, ShapeForm, Name)                          \
  explicit Class(IUnknown* outer);                                                \
  Class(IUnknown* outer, const ShapeForm& shape);                                 \
  Class(IUnknown* outer, const Class& source);                                    \
                                                                                  \
  VX_DELEGATE_IUNKNOWN                                                            \
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;                \
  const wchar_t* GetClassNameW() override { return L"Edit" #Name; }               \
  const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; }          \
  const wchar_t* GetHelpFile() override { return L"\"Vexa.hlp\""; }              \
                                                                                  \
  HRESULT get_GeometryType(kovaGeometryType* type) override;                      \
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;               \
  VX_EDITPOLY_FORWARD_IGEOMETRY                                                   \
  VX_EDITPOLY_FORWARD_ICURVE                                                      \
  VX_EDITPOLY_FORWARD_IPOLYCURVE

// The operations IPolygon4, IPolyline5 and ICurve3 declare a second time: each forwards to
// the one implementation of EditPolyBase.
#define VX_EDITPOLY_FORWARD_IGEOMETRY \
  HRESULT get_SpatialReference(ISpatialReference** sr) override { return EditPolyBase::get_SpatialReference(sr); } \
  HRESULT putref_SpatialReference(ISpatialReference* sr) override { return EditPolyBase::putref_SpatialReference(sr); } \
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override { return EditPolyBase::get_IsEmpty(empty); } \
  HRESULT SetEmpty() override { return EditPolyBase::SetEmpty(); } \
  HRESULT QueryEnvelope(IEnvelope* envelope) override { return EditPolyBase::QueryEnvelope(envelope); } \
  HRESULT get_Envelope(IEnvelope** envelope) override { return EditPolyBase::get_Envelope(envelope); } \
  HRESULT Project(ISpatialReference* sr) override { return EditPolyBase::Project(sr); } \
  HRESULT SnapToSpatialReference() override { return EditPolyBase::SnapToSpatialReference(); } \
  HRESULT GeoNormalize() override { return EditPolyBase::GeoNormalize(); } \
  HRESULT GeoNormalizeFromLongitude(double longitude) override { return EditPolyBase::GeoNormalizeFromLongitude(longitude); }

#define VX_EDITPOLY_FORWARD_ICURVE \
  HRESULT get_Length(double* length) override { return EditPolyBase::get_Length(length); } \
  HRESULT get_FromPoint(IPoint** from) override { return EditPolyBase::get_FromPoint(from); } \
  HRESULT put_FromPoint(IPoint* from) override { return EditPolyBase::put_FromPoint(from); } \
  HRESULT QueryFromPoint(IPoint* from) override { return EditPolyBase::QueryFromPoint(from); } \
  HRESULT get_ToPoint(IPoint** to) override { return EditPolyBase::get_ToPoint(to); } \
  HRESULT put_ToPoint(IPoint* to) override { return EditPolyBase::put_ToPoint(to); } \
  HRESULT QueryToPoint(IPoint* to) override { return EditPolyBase::QueryToPoint(to); } \
  HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override { return EditPolyBase::QueryPoint(extension, distance, asRatio, point); } \
  HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out, double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) override { return EditPolyBase::QueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide); } \
  HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, ILine* tangent) override { return EditPolyBase::QueryTangent(extension, distance, asRatio, length, tangent); } \
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, ILine* normal) override { return EditPolyBase::QueryNormal(extension, distance, asRatio, length, normal); } \
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override { return EditPolyBase::GetSubcurve(fromDistance, toDistance, asRatio, subcurve); } \
  HRESULT ReverseOrientation() override { return EditPolyBase::ReverseOrientation(); } \
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override { return EditPolyBase::get_IsClosed(closed); }

#define VX_EDITPOLY_FORWARD_IPOLYCURVE \
  HRESULT Densify(double maxSegmentLength, double maxDeviation) override { return EditPolyBase::Densify(maxSegmentLength, maxDeviation); } \
  HRESULT Weed(double maxOffsetFactor) override { return EditPolyBase::Weed(maxOffsetFactor); } \
  HRESULT Generalize(double maxAllowableOffset) override { return EditPolyBase::Generalize(maxAllowableOffset); } \
  HRESULT Smooth(double maxAllowableOffset) override { return EditPolyBase::Smooth(maxAllowableOffset); } \
  HRESULT SplitAtPoint(IPoint* splitPoint, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override { return EditPolyBase::SplitAtPoint(splitPoint, projectOnto, createPart, splitHappened, newPartIndex, newSegmentIndex); } \
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) override { return EditPolyBase::SplitAtDistance(distance, asRatio, createPart, splitHappened, newPartIndex, newSegmentIndex); }
