// The point geometry: one coordinate pair with optional Z, M and ID and a spatial reference.
#pragma once

#include "framework/Unknown.h"
#include "geometry/core/PointAttributes.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

class Point : public Unknown,
              public IGeometry5,
              public IPoint,
              public IMAware,
              public IZAware,
              public IPointIDAware,
              public IConstructPoint2,
              public IRelationalOperator,
              public IProximityOperator,
              public ITopologicalOperator,
              public IHitTest,
              public IWkb,
              public IKOVAShape2,
              public IWin32Shape,
              public IPersistStream,
              public IClone,
              public ITransform2D,
              public ITransform3D,
              public IPointAttributes2,
              public IMSnap,
              public IXMLSerialize,
              public IConversionMGRS,
              public IProximityOperator3D,
              public IRelationalOperator3D,
              public IXMLVersionSupport,
              public IVRXShape {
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

  Point& operator=(const Point& other);
  Point& operator=(const WKSPoint& point);
  Point& operator=(IClone* other);
  operator WKSPoint() const;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"Point"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.Point\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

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

  // IConstructPoint2
  HRESULT ConstructAlong(ICurve* curve, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio) override;
  HRESULT ConstructAngleDistance(IPoint* from, double angle, double distance) override;
  HRESULT ConstructDeflection(ILine* line, double distance, double angle) override;
  HRESULT ConstructDeflectionIntersection(ILine* baseLine, double startAngle, double endAngle,
                                          VARIANT_BOOL onRightSide) override;
  HRESULT ConstructThreePointResection(IPoint* p1, double angle1, IPoint* p2, double angle2, IPoint* p3,
                                       double* arcAngle) override;
  HRESULT ConstructOffset(ICurve* curve, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                          double offset) override;
  HRESULT ConstructParallel(ISegment* segment, kovaSegmentExtension extension, IPoint* p, double distance) override;
  HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double distance,
                                 VARIANT_BOOL useAcuteAngle) override;
  HRESULT ConstructPerpendicular(ISegment* segment, kovaSegmentExtension extension, IPoint* p, double distance,
                                 VARIANT_BOOL flip) override;
  HRESULT ConstructAngleIntersection(IPoint* p1, double angle1, IPoint* p2, double angle2) override;
  HRESULT ConstructAverage(IPointCollection* points, kovaGeometryAttributes weightAttribute) override;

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

  // ITopologicalOperator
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

  // IHitTest
  HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                  LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) override;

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

  // ITransform2D, ITransform3D
  HRESULT Move(double dx, double dy) override;
  HRESULT MoveVector(ILine* v) override;
  HRESULT Scale(IPoint* origin, double sx, double sy) override;
  HRESULT Rotate(IPoint* origin, double angle) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;
  HRESULT Move3D(double dx, double dy, double dz) override;
  HRESULT MoveVector3D(IVector3D* v) override;
  HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) override;
  HRESULT RotateVector3D(IVector3D* axis, double angle) override;
  HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) override;
  HRESULT ProjectToPlane(IPoint* origin, IVector3D* normal, IGeometry** result) override;

  // IPointAttributes2
  HRESULT get_AttributeAwareness(LONG* mask) override;
  HRESULT put_AttributeAwareness(LONG mask) override;
  HRESULT get_AttributeDefined(LONG* mask) override;
  HRESULT get_AttributeSimple(LONG* mask) override;
  HRESULT DropAttribute(LONG mask) override;
  HRESULT ClearAttributesAndAwareness() override;
  HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* record) override;
  HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* record) override;
  HRESULT PutCommonAttributes(IPoint* other) override;

  // IMSnap
  HRESULT Snap() override;

  // IXMLSerialize, IXMLVersionSupport
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

  // IConversionMGRS
  HRESULT PutCoordsFromMGRS(BSTR text, kovaMGRSModeEnum mode) override;
  HRESULT CreateMGRS(LONG precision, VARIANT_BOOL roundNumbers, kovaMGRSModeEnum mode, BSTR* text) override;

  // IVRXShape
  HRESULT ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR data,
                           IUnknown** geometry) override;
  HRESULT DbgIsSlowMode(VARIANT_BOOL* slow) override;

  // For the library's own code.
  bool IsEmptyPoint() const { return m_empty; }
  LONG Awareness() const { return m_attributes ? m_attributes->attributes.awareness : 0; }
  const PointAttributeStorage* Attributes() const { return m_attributes; }

 private:
  PointAttributeStorage* EnsureStorage();
  void DeleteStorage();
  void Cleanup();
  bool HasAware(LONG bit) const { return (Awareness() & bit) != 0; }
  HRESULT GetAware(LONG bit, VARIANT_BOOL* aware);
  HRESULT PutAware(LONG bit, VARIANT_BOOL aware);
  HRESULT GetSimple(LONG bit, VARIANT_BOOL* simple);
  LONG WrittenAttributes(LONG exportFlags) const;
  void SetSpatialReference(ISpatialReference* sr);
  HRESULT Later(REFIID iid);
  HRESULT NewCopy(REFIID iid, void** out);

  ISpatialReference2* m_spatialReference = nullptr;
  double m_x;
  double m_y;
  bool m_empty = true;
  bool m_changed = false;
  PointAttributeStorage* m_attributes = nullptr;
  bool m_uncounted = false;
};

}  // namespace KOVA

// The scratch point i (0..3) of the calling thread, built on first use and kept in its record;
// null for another index or when no memory is left.
KOVA::Point* GetScratchPoint(int i);

// The class factory hands out new points through the outer-unknown constructor.
