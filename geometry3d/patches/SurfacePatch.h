// The surface patches: triangle strips, triangle fans and sets of independent triangles, the
// stand-alone part objects of a multipatch. One implementation serves the three classes; a
// patch is a point collection that is always Z aware, and the class alone says how its points
// make triangles. Failures of the point storage come back with an error record naming the
// interface of the call.
#pragma once

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PointCollectionImpl.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/patches.h"
#include "vexa/results.h"
#include "vexa/xml.h"

namespace KOVA {

// What tells the three classes apart.
struct TriangleStripKind {
  using Interface = ITriangleStrip;
  // Kind constants are read through the template parameter at compile time, so a patch object
  // holds no field that says which class it is. A new kind has to define the same names, or the
  // template's uses of them do not compile.
  static constexpr kovaGeometryType c_type = kovaGeometryTriangleStrip;
  static constexpr const wchar_t* c_name = L"TriangleStrip";
  // The quotation marks are part of the string. It is 20 characters long, 18 for
  // kova.TriangleStrip and one for each quote, so a comparison with the bare name fails.
  static constexpr const wchar_t* c_progID = L"\"kova.TriangleStrip\"";
  // Assigning another geometry type.
  static constexpr HRESULT c_wrongType = VX_E_NOT_A_TRIANGLE_STRIP;
  static constexpr unsigned short c_wrongTypeMessage = 259;
};
// In a fan, each point after the second closes a triangle with point 0 and the point before it:
// points 0 to 5 give 0-1-2, 0-2-3, 0-3-4 and 0-4-5. A strip of the same six points also has four
// triangles, but builds each on the two points before.
struct TriangleFanKind {
  using Interface = ITriangleFan;
  static constexpr kovaGeometryType c_type = kovaGeometryTriangleFan;
  static constexpr const wchar_t* c_name = L"TriangleFan";
  static constexpr const wchar_t* c_progID = L"\"kova.TriangleFan\"";
  static constexpr HRESULT c_wrongType = VX_E_NOT_A_TRIANGLE_FAN;
  static constexpr unsigned short c_wrongTypeMessage = 258;
};
// Triangles share no stored points here, so points count in threes: six give 0-1-2 and 3-4-5.
// Inserting or removing a single point regroups the ones behind it.
struct TrianglesKind {
  using Interface = ITriangles;
  static constexpr kovaGeometryType c_type = kovaGeometryTriangles;
  static constexpr const wchar_t* c_name = L"Triangles";
  static constexpr const wchar_t* c_progID = L"\"kova.Triangles\"";
  // E_FAIL is the general failure code, so unlike the other two kinds the result alone does not
  // tell a caller that the type was wrong; the message number does.
  static constexpr HRESULT c_wrongType = E_FAIL;
  static constexpr unsigned short c_wrongTypeMessage = 485;
};

// The interface bases each bring their own IUnknown, so converting a patch straight to IUnknown is
// ambiguous and must go by way of one chosen interface. The instantiations are unrelated types: a
// TriangleFan cannot be passed where a TriangleStrip reference is expected.
template <class Kind>
class SurfacePatch : public Unknown,
                     public IGeometry2,
                     public ITransform2D,
                     public ITransform3D,
                     public IPointCollection4,
                     public IGeometryCollection,
                     public IClone,
                     public IMAware,
                     public IZAware,
                     public IPointIDAware,
                     public IAttributeAwareness,
                     public IVertexAttribute,
                     public Kind::Interface,
                     public IXMLSerialize {
 public:
  // Under COM aggregation outer is the controlling unknown; it is null for an object that stands
  // alone.
  explicit SurfacePatch(IUnknown* outer);
  // Built from arrays; the awareness is taken as given.
  SurfacePatch(LONG count, const WKSPoint* points, double* zs, double* ms, LONG* ids, LONG awareness,
               ISpatialReference* sr);
  // Throws, as the collection's copy does, when a point cannot be copied.
  SurfacePatch(const SurfacePatch& other);
  // It overrides a virtual destructor of the base, so deleting a patch through Unknown also
  // destroys the point storage.
  ~SurfacePatch() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return Kind::c_name; }
  // The kind structs carry no class id, so this cannot be a plain read of Kind like the
  // neighbouring methods. A new kind needs its id supplied where this is defined.
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return Kind::c_progID; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // Hands out the storage itself, not a copy: the reference is good only while the patch lives,
  // and a failure met through it does not pass through Done.
  PointCollectionImpl& Points() { return m_points; }

  // IGeometry, IGeometry2 and the class's own interface
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  // Fills an envelope the caller already owns, where get_Envelope gives one back that the caller
  // must release.
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT Project(ISpatialReference* sr) override;
  HRESULT SnapToSpatialReference() override;
  HRESULT GeoNormalize() override;
  HRESULT GeoNormalizeFromLongitude(double longitude) override;
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                    VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) override;

  VX_DECLARE_ITRANSFORM2D
  HRESULT Move3D(double dx, double dy, double dz) override;
  HRESULT MoveVector3D(IVector3D* v) override;
  HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) override;
  HRESULT RotateVector3D(IVector3D* axis, double angle) override;
  HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) override;
  HRESULT ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) override;

  // IPointCollection4
  HRESULT get_PointCount(LONG* count) override;
  HRESULT get_Point(LONG index, IPoint** point) override;
  // The two optional positions are passed by pointer and may be left out: Ray::Intersect calls
  // this interface method with both null when it adds its hits one after another.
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
  // WKSPoint carries X and Y only, so the calls that take it bring no Z values; the WKSPointZ
  // calls further down bring all three coordinates.
  HRESULT AddWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT SetWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT QueryWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  HRESULT InsertWKSPoints(LONG index, LONG count, WKSPoint* points) override;
  // The two counts are independent. With ten points, index 2, comingIn 3 and goingAway 1, twelve
  // points remain. ReplacePointCollection takes goingAway right after the index, so the arguments
  // cannot be carried over by position.
  HRESULT ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) override;
  HRESULT ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) override;
  // Writes into a point the caller supplies, so one object can serve for one index after another,
  // where get_Point hands a point back through its out parameter.
  HRESULT QueryPoint(LONG index, IPoint* point) override;
  HRESULT GetPoints(LONG index, LONG count, IPoint** points) override;
  HRESULT get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices) override;
  HRESULT AddWKSPointZs(LONG count, WKSPointZ* points) override;
  HRESULT SetWKSPointZs(LONG count, WKSPointZ* points) override;
  HRESULT QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) override;
  HRESULT InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) override;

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

  VX_DECLARE_ICLONE
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // IMAware, IZAware, IPointIDAware
  HRESULT get_MAware(VARIANT_BOOL* aware) override;
  HRESULT put_MAware(VARIANT_BOOL aware) override;
  HRESULT get_MSimple(VARIANT_BOOL* simple) override;
  HRESULT DropMs() override;
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  HRESULT put_ZAware(VARIANT_BOOL aware) override;
  HRESULT get_ZSimple(VARIANT_BOOL* simple) override;
  HRESULT DropZs() override;
  HRESULT get_PointIDAware(VARIANT_BOOL* aware) override;
  HRESULT put_PointIDAware(VARIANT_BOOL aware) override;
  HRESULT get_PointIDSimple(VARIANT_BOOL* simple) override;
  HRESULT DropPointIDs() override;

  VX_DECLARE_IATTRIBUTEAWARENESS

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

  VX_DECLARE_IXMLSERIALIZE

 private:
  // The storage's failure recorded for the interface of the call; successes pass unchanged.
  HRESULT Done(HRESULT hr, REFIID iid);
  // Covers insertion, removal and exchange in one call: removeCount 0 only inserts, insertCount 0
  // only removes. The items are plain IUnknown pointers, so the compiler does not check what they
  // are. The two counts, like the two interface ids, can be swapped without a compile error.
  HRESULT Replace(REFIID kind, LONG index, LONG insertCount, LONG removeCount, IUnknown** items, REFIID iid);

  // The only data member of the class. The point, geometry and awareness interfaces are views of
  // this one store, so a change made through one shows in the others. Held by value, it lives
  // exactly as long as the patch.
  PointCollectionImpl m_points;
};

using TriangleStrip = SurfacePatch<TriangleStripKind>;
using TriangleFan = SurfacePatch<TriangleFanKind>;
using Triangles = SurfacePatch<TrianglesKind>;

// These stop including files from instantiating the members themselves. One source file must hold
// the matching explicit instantiations, and a new kind needs a line in both places, or the link
// fails.
extern template class SurfacePatch<TriangleStripKind>;
extern template class SurfacePatch<TriangleFanKind>;
extern template class SurfacePatch<TrianglesKind>;

}  // namespace KOVA
