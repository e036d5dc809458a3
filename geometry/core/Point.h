// The point geometry: one coordinate pair with optional Z, M and ID and a spatial reference.
#pragma once

#include <cstddef>
#include <new>

#include "framework/Unknown.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PairFacts.h"
#include "geometry/core/PointAttributes.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

class Point : public Unknown,
              public IGeometry5,
              public IPoint,
              public MAwareMask<Point>,
              public ZAwareMask<Point>,
              public PointIDAwareMask<Point>,
              public IConstructPoint2,
              public RelationalOperatorByTable<Point>,
              public ProximityOperatorByTable<Point>,
              public TopologicalOperatorByTable<Point>,
              public IHitTest,
              public IWkb,
              public ShapeForms<Point>,
              public IWin32Shape,
              public PersistStreamBase<Point>,
              public CloneBase<Point>,
              public Transform2DPending<Point>,
              public Transform3DPending<Point>,
              public IPointAttributes2,
              public IMSnap,
              public IXMLSerialize,
              public ConversionMGRSPending<Point>,
              public ProximityOperator3DByTable<Point, Pending3D::ZChecked>,
              public RelationalOperator3DByTable<Point>,
              public XMLVersionSupport90,
              public VRXShapeExport<Point>,
              public IKOVAPairFacts {
 public:
  // Stream version the point writes; above it nothing is read.
  static constexpr short cCurVers = 2;
  static constexpr LONG c_WkbSize = 21;
  static constexpr LONG c_MaxShapeSize = 40;

  explicit Point(IUnknown* outer);
  Point(const WKSPoint& point, ISpatialReference* sr);
  // Never empty: no NaN test.
  Point(double x, double y, ISpatialReference* sr);
  Point(const Point& other);
  ~Point() override;

  // A point the library keeps for itself: not counted among the live objects.
  struct Uncounted {};
  Point(double x, double y, ISpatialReference* sr, Uncounted);

  // Point objects live in the per-thread pool (geometry/core/PointPool.h).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;

  Point& operator=(const Point& other);
  Point& operator=(const WKSPoint& point);
  Point& operator=(IClone* other);
  operator WKSPoint() const;

  VX_DECLARE_GEOMETRY_OBJECT(Point)

  VX_DECLARE_IGEOMETRY5
  // The projections, the 2D and 3D moves and the MGRS conversions: PointProjection.cpp.
  VX_DECLARE_PROJECTION
  HRESULT Move(double dx, double dy) override;
  // By the vector of a line, projected first when it lies in another spatial reference.
  HRESULT MoveVector(ILine* line) override;
  // The transformation through any ITransformation, geographic ones included (Point.cpp).
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;
  HRESULT Move3D(double dx, double dy, double dz) override;
  // Scales, rotations and transformations through a matrix on the stack (PointTransform3D.cpp).
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Rotate(IPoint* origin, double angle) override;
  HRESULT MoveVector3D(IVector3D* v) override;
  HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) override;
  HRESULT RotateVector3D(IVector3D* axis, double angle) override;
  HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) override;
  HRESULT ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) override;
  HRESULT PutCoordsFromMGRS(BSTR text, kovaMGRSModeEnum mode) override;
  HRESULT CreateMGRS(LONG precision, VARIANT_BOOL roundNumbers, kovaMGRSModeEnum mode, BSTR* text) override;

  // IPoint
  HRESULT QueryCoords(double* x, double* y) override;
  HRESULT PutCoords(double x, double y) override;
  HRESULT get_X(double* x) override;
  HRESULT put_X(double x) override;
  HRESULT get_Y(double* y) override;
  HRESULT put_Y(double y) override;
  HRESULT get_Z(double* z) override;
  HRESULT put_Z(double z) override;
  HRESULT get_M(double* m) override;
  HRESULT put_M(double m) override;
  HRESULT get_ID(LONG* id) override;
  HRESULT put_ID(LONG id) override;
  HRESULT get_VertexAttribute(kovaGeometryAttributes attribute, double* value) override;
  HRESULT put_VertexAttribute(kovaGeometryAttributes attribute, double value) override;
  HRESULT ConstrainDistance(double distance, IPoint* anchor) override;
  HRESULT ConstrainAngle(double angle, IPoint* anchor, VARIANT_BOOL allowOpposite) override;
  HRESULT Compare(IPoint* other, LONG* result) override;

  VX_DECLARE_IMAWARE_REST
  VX_DECLARE_IZAWARE_REST
  VX_DECLARE_IPOINTIDAWARE_REST

  // IConstructPoint2. The constructions on curves, segments, lines and collections
  // (PointConstructions.cpp) reach their arguments only through interfaces; a failure of a
  // query they call is passed on and leaves the point empty.
  HRESULT ConstructAlong(ICurve* curve, kovaSegmentExtension extension, double distance,
                         VARIANT_BOOL asRatio) override;
  HRESULT ConstructAngleDistance(IPoint* from, double angle, double distance) override;
  HRESULT ConstructDeflection(ILine* line, double distance, double angle) override;
  HRESULT ConstructDeflectionIntersection(ILine* baseLine, double startAngle, double endAngle,
                                          VARIANT_BOOL onRightSide) override;
  HRESULT ConstructOffset(ICurve* curve, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                          double offset) override;
  HRESULT ConstructParallel(ISegment* segment, kovaSegmentExtension extension, IPoint* p, double distance) override;
  HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double distance,
                                 VARIANT_BOOL useAcuteAngle) override;
  HRESULT ConstructPerpendicular(ISegment* segment, kovaSegmentExtension extension, IPoint* p, double distance,
                                 VARIANT_BOOL flip) override;
  HRESULT ConstructAngleIntersection(IPoint* p1, double angle1, IPoint* p2, double angle2) override;
  HRESULT ConstructAverage(IPointCollection* points, kovaGeometryAttributes weightAttribute) override;
  HRESULT ConstructThreePointResection(IPoint* p1, double angle1, IPoint* p2, double angle2, IPoint* p3,
                                       double* arcAngle) override;

  // IRelationalOperator, IProximityOperator, IProximityOperator3D
  HRESULT Equals(IGeometry* other, VARIANT_BOOL* equals) override;
  HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) override;
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;
  HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;
  HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) override;

  // ITopologicalOperator: the set operations go through the pair table.
  HRESULT get_IsSimple(VARIANT_BOOL* simple) override;
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT Simplify() override;
  HRESULT Buffer(double distance, IGeometry** result) override;
  HRESULT ConvexHull(IGeometry** hull) override;
  HRESULT ConstructUnion(IEnumGeometry* geometries) override;
  HRESULT Clip(IEnvelope* clipper) override;
  HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) override;
  HRESULT QueryClippedDense(IEnvelope* clipper, double denseDistance, IGeometry* result) override;
  HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) override;
  HRESULT ClipDense(IEnvelope* clipper, double denseDistance) override;
  HRESULT get_Boundary(IGeometry** boundary) override;
  HRESULT get_TopologyCache(LONG_PTR* cache) override;

  VX_DECLARE_IHITTEST
  VX_DECLARE_IWKB
  VX_DECLARE_IKOVASHAPE2
  VX_DECLARE_IWIN32SHAPE
  VX_DECLARE_IPERSISTSTREAM
  VX_DECLARE_ICLONE

  // IPointAttributes2
  VX_DECLARE_IATTRIBUTEAWARENESS
  HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* record) override;
  HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* record) override;
  HRESULT PutCommonAttributes(IPoint* other) override;

  // IMSnap
  HRESULT Snap() override;

  VX_DECLARE_IXMLSERIALIZE

  void ReadPairFacts(bool z, PairFacts* facts) override;

  // For the library's own code.
  // The point behind an IGeometry pointer that g_OwnPairFacts found to be one of ours of kind Point.
  static const Point* FromOwnFace(IGeometry* face) { return static_cast<const Point*>(static_cast<IGeometry5*>(face)); }
  bool IsEmptyPoint() const { return m_empty; }
  ISpatialReference* HeldSpatialReference() const { return m_spatialReference; }
  // X and Y of a point that is not empty.
  WKSPoint XY() const { return {m_x, m_y}; }
  LONG Awareness() const { return m_attributes ? m_attributes->attributes.awareness : 0; }
  const PointAttributeStorage* Attributes() const { return m_attributes; }
  // Empty, or outside the clip box: nothing for the 3D library to draw.
  bool DrawsNothingIn(const WKSEnvelope* clip) const;
  // One open part of one vertex, its extent the point.
  void GetVrxFigure(VrxFigure& figure) const;

 private:
  PointAttributeStorage* EnsureStorage();
  void DeleteStorage();
  void Cleanup();
  bool HasAware(LONG bit) const { return (Awareness() & bit) != 0; }
  HRESULT PutAware(LONG bit, VARIANT_BOOL aware);
  HRESULT GetSimple(LONG bit, VARIANT_BOOL* simple);
  LONG WrittenAttributes(LONG exportFlags) const;
  void SetSpatialReference(ISpatialReference* sr);
  HRESULT NewCopy(REFIID iid, void** out);
  HRESULT AnchorCoords(IPoint* anchor, WKSPoint* a);
  // The constructions' shared steps (PointConstructions.cpp).
  HRESULT Failed(HRESULT hr);
  void InheritAttributes(IUnknown* reference, kovaSegmentExtension extension);

  ISpatialReference2* m_spatialReference = nullptr;
  double m_x;
  double m_y;
  bool m_empty = true;
  bool m_changed = false;
  PointAttributeStorage* m_attributes = nullptr;
  bool m_uncounted = false;
};

}  // namespace KOVA

namespace KOVA {
// The move by a line vector that the envelope and the multipoint share: the line's to point
// minus its from point, read through its ISegment. A null line is E_POINTER, a line without
// ISegment E_INVALIDARG, an empty one VX_E_EMPTY; a line in another spatial reference than own
// would first be projected as a polyline, which is not built yet: E_NOTIMPL. Failures carry an
// error record for ITransform2D from reporter (none with a null reporter).
HRESULT g_LineMoveVector(UnknownErrorBase* reporter, ISpatialReference* own, ILine* line, WKSPoint* vector);
}  // namespace KOVA

// The scratch point i (0..3) of the calling thread, built on first use and kept in its record;
// null for another index or when no memory is left.
KOVA::Point* GetScratchPoint(int i);

// The class factory hands out new points through the outer-unknown constructor.
