// The shared storage of an ordered set of point objects with one spatial reference and one
// attribute awareness, and two lazily filled caches (the XY extent, the Z and M extremes).
// Not a COM object: the multipoint and the surface patches embed it and turn its result
// codes into error records.
//
// Points are held by reference: a point handed in as an object is stored itself (one added
// reference) and takes the collection's awareness and spatial reference; only operations
// that take coordinates make new points.
#pragma once

#include <vector>

#include "framework/BaseArray.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/PointAttributes.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/spatialref.h"

namespace KOVA {

// What an InvalThis clears: the envelope; the envelope and lengths (the geometry); the
// attribute summary; everything.
enum geometryInvalWhatEnum {
  geometryInvalEnvelope = 0,
  geometryInvalEnvelopeAndLength = 1,
  geometryInvalGeometry = 1,
  geometryInvalAttributes = 2,
  geometryInvalAll = 3
};

// The insertion index that the optional before/after positions of an addition name among count
// elements: neither, count; before, its value; after, its value + 1, or 0 among no elements when
// afterOnEmptyIsFirst. Missing is null or VT_ERROR; both given is DISP_E_BADPARAMCOUNT; a value
// that is no number answers the conversion's code.
HRESULT g_PositionFromVariants(VARIANT* before, VARIANT* after, LONG count, bool afterOnEmptyIsFirst,
                               LONGLONG* index);

// Points made for a collection before it takes them. Whatever the batch still holds when it
// goes is released, so a failure part-way through making points leaks none.
class PointBatch {
 public:
  PointBatch() = default;
  PointBatch(const PointBatch&) = delete;
  PointBatch& operator=(const PointBatch&) = delete;
  ~PointBatch() { Clear(); }

  HRESULT Reserve(LONG n);
  // Takes the point's one reference; null (a point that could not be made) is E_OUTOFMEMORY.
  HRESULT Add(IPoint* point);
  LONG Count() const { return static_cast<LONG>(m_points.size()); }
  IPoint* operator[](LONG i) const { return m_points[static_cast<size_t>(i)]; }
  IPoint* const* Data() const { return m_points.data(); }
  // The references went to a collection: the batch no longer holds them.
  void Forget() { m_points.clear(); }
  void Clear();

 private:
  std::vector<IPoint*> m_points;
};

class PointCollectionImpl {
 public:
  PointCollectionImpl();
  // Throws std::bad_alloc when the points cannot be made; none of them is left behind.
  PointCollectionImpl(LONG count, const WKSPoint* points, double* zs, double* ms, LONG* ids, LONG awareness,
                      ISpatialReference* sr);
  // Copies throw when a point cannot be cloned (std::bad_alloc for memory) and then leave
  // the target as it was.
  PointCollectionImpl(const PointCollectionImpl& other);
  PointCollectionImpl& operator=(const PointCollectionImpl& other);
  ~PointCollectionImpl();
  // The collection becomes a copy with clones of the other's points; a point that cannot be
  // cloned fails the copy, which then changes nothing.
  HRESULT CopyFrom(const PointCollectionImpl& other);
  // The collection becomes a copy (new point objects) of another point collection, or stays
  // as it was when that fails.
  HRESULT CopyFrom(IPointCollection* other);

  // A new point at the coordinates with the spatial reference and awareness; empty when X or
  // Y is NaN, the rule of every reader. Null when out of memory.
  static IPoint* NewPoint(const WKSPoint& xy, ISpatialReference* sr, LONG awareness);
  // Test hook: the n-th point NewPoint makes on this thread from now on (0: the next) fails as
  // out of memory would; -1, the default, ends it.
  static void FailNewPointAt(LONG n);
  // Gives a point made by NewPoint the attribute values read with it (null: not read). An
  // empty point takes none: it stays empty, whatever its record holds.
  static void PutAttributes(IPoint* point, const double* z, const double* m, const LONG* id);
  // A point's X and Y, NaN for an empty point: judged by its empty flag, and never asking an
  // empty point for coordinates, which it refuses.
  static WKSPoint CoordsOf(IPoint* point);

  // ---- Reading ---------------------------------------------------------------------------
  HRESULT get_SpatialReference(ISpatialReference** sr) const;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) const;
  HRESULT get_GeometryCount(LONG* count) const;
  HRESULT get_Point(LONG index, IPoint** point) const;
  HRESULT get_Geometry(LONG index, IGeometry** geometry) const;
  HRESULT QueryPoint(LONG index, IPoint* point) const;
  HRESULT QueryPoints(LONG index, LONG count, IPoint** points) const;
  HRESULT GetPoints(LONG index, LONG count, IPoint** points) const;
  HRESULT QueryGeometries(LONG index, LONG count, IGeometry** geometries) const;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) const;
  HRESULT QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) const;
  HRESULT QueryWKSPointVA(LONG index, LONG count, _WKSPointVA* points) const;
  HRESULT get_Centroid(IPoint** centroid) const;
  HRESULT QueryEnvelope(IEnvelope* envelope);
  HRESULT CleanGeometry(IGeometry* geometry) const;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) const;
  HRESULT get_VertexAttributeAware(LONG attribute, VARIANT_BOOL* aware) const;
  HRESULT get_AttributeAwareness(LONG* mask) const;
  HRESULT get_AttributeDefined(LONG* mask) const;
  HRESULT get_AttributeSimple(LONG* mask);
  HRESULT get_VertexAttributeSimple(LONG attribute, VARIANT_BOOL* simple);
  HRESULT get_VertexAttributeMin(LONG attribute, double* value);
  HRESULT get_VertexAttributeMax(LONG attribute, double* value);

  // ---- Caches ----------------------------------------------------------------------------
  void InvalThis(geometryInvalWhatEnum what);
  HRESULT GeometriesChanged();
  void UpdateEnvelope();
  void UpdateAttributes();
  // Imports set the extent they were given; 0 flags leave both caches to the next reader.
  const WKSEnvelope& CachedEnvelope() const { return m_envelope; }

  // ---- Editing ---------------------------------------------------------------------------
  HRESULT BasicReplacePoints(REFIID iid, LONG index, LONG insertCount, LONG removeCount, IUnknown** items);
  HRESULT SetEmpty();
  HRESULT InsertWKSPoints(LONG index, LONG count, const WKSPoint* points);
  HRESULT InsertWKSPointZs(LONG index, LONG count, const WKSPointZ* points);
  HRESULT InsertWKSPointVA(LONG index, LONG count, const _WKSPointVA* points);
  HRESULT SetWKSPoints(LONG count, const WKSPoint* points);
  HRESULT SetWKSPointZs(LONG count, const WKSPointZ* points);
  HRESULT SetWKSPointVA(LONG count, const _WKSPointVA* points);
  HRESULT InsertPointCollection(LONG index, IPointCollection* points);
  HRESULT ReplacePointCollection(LONG index, LONG removeCount, IPointCollection* points);
  HRESULT SetPointCollection(IPointCollection* points);
  HRESULT InsertGeometryCollection(LONG index, IGeometryCollection* geometries);
  HRESULT SetGeometryCollection(IGeometryCollection* geometries);
  HRESULT AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after);
  HRESULT UpdatePoint(LONG index, IPoint* point);
  HRESULT Assign(IClone* other);

  HRESULT put_AttributeAwareness(LONG mask);
  HRESULT put_VertexAttributeAware(LONG attribute, VARIANT_BOOL aware);
  HRESULT DropAttribute(LONG mask);
  HRESULT ClearAttributesAndAwareness();
  HRESULT OffsetVertexAttributes(LONG attribute, double offset);
  HRESULT MultiplyVertexAttributes(LONG attribute, double factor);

  // ---- Moving and projecting -------------------------------------------------------------
  HRESULT Move(double dx, double dy);
  HRESULT MoveVector(ILine* line);
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation);
  HRESULT Rotate(IPoint* origin, double angle);
  HRESULT Scale(IPoint* origin, double sx, double sy);
  virtual HRESULT Move3D(double dx, double dy, double dz);
  virtual HRESULT MoveVector3D(IVector3D* vector);
  virtual HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz);
  virtual HRESULT RotateVector3D(IVector3D* axis, double angle);
  virtual HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation);
  HRESULT GetLocalPoint(IPoint* point, WKSPointZ& local) const;
  HRESULT putref_SpatialReference(ISpatialReference* sr);
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                    VARIANT_BOOL densify, double maxSegmentLength, double maxDeviation, LONG hint);
  HRESULT SnapToSpatialReference();
  HRESULT Snap();

  // ---- For the owners --------------------------------------------------------------------
  LONG Count() const { return m_points.count; }
  LONG Capacity() const { return m_points.capacity; }
  IPoint* PointAt(LONG index) const { return m_points.data[index]; }
  LONG Awareness() const { return m_awareness; }
  ISpatialReference2* SpatialReference() const { return m_spatialReference; }
  // Keeps the reference as ISpatialReference2 without touching the points.
  void SetSpatialReferenceOnly(ISpatialReference* sr);
  // Takes over another collection's points and state; the other is left empty.
  void Swap(PointCollectionImpl& other);
  // Appends the batch's points, which already carry the collection's awareness and spatial
  // reference, taking over their references; on failure the batch keeps them and nothing changes.
  HRESULT Adopt(PointBatch& batch);

 private:
  HRESULT FillFrom(IPointCollection* other);
  // Puts k new points in place of [index, index + r) (both checked by the caller), taking over
  // their references; when giveState they first get the collection's awareness and spatial
  // reference. Allocates before anything changes: on failure the caller keeps the points.
  HRESULT Place(LONG index, LONG r, IPoint* const* fresh, LONG k, bool giveState);
  HRESULT CheckZ3D();
  HRESULT ApplyToPoints(bool (*op)(IPoint*, void*), void* context);
  HRESULT CoordinateInsert(LONG index, LONG count, const void* records, int kind);
  HRESULT CoordinateSet(LONG count, const void* records, int kind);
  // Takes a staged collection's points in place of its own, which the stage then releases.
  void TakePoints(PointCollectionImpl& staged);
  void ReleaseAll();

  ISpatialReference2* m_spatialReference = nullptr;
  BaseArray<IPoint*> m_points;
  WKSEnvelope m_envelope;
  double m_minZ;
  double m_minM;
  double m_maxZ;
  double m_maxM;
  uint8_t m_flags = 0;  // 1: envelope valid; 2: attributes valid
  LONG m_awareness = 0;
  LONG m_definedOrUnaware = 0;
  LONG m_simple = 0;
};

}  // namespace KOVA
