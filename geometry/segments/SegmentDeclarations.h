// What the segment classes (Line, Arc, EllipticArc, BezierCurve) share of their declarations,
// so that a class's header states what the class builds rather than the interfaces again.
//
// The methods of IGeometry and ICurve reach every segment class on two branches: through the
// segment base's ITopologicalSegment2 and through the class's own ILine2 or ICurve3. Only a
// declaration in the class itself overrides both slots, so every family is a macro expanded in
// the class, never a base (as VX_DECLARE_IGEOMETRY5 in geometry/core/GeometryInterfaces.h).
// Besides declarations, the macros define inline what the four answer alike: the segment base's
// methods passed on, and the accessors over what only the class knows, its traits:
//   - IsEmptySegment(): whether the segment holds no geometry;
//   - MakeEmpty(): drops the geometry and the end attribute values (awareness and spatial
//     reference stay);
//   - From(), To(): the stored end points, as the class holds them.
// The curves (CurveSegment<T>) take IsEmptySegment() from their value's IsEmpty().
#pragma once

#include "geometry/core/GeometryInterfaces.h"
#include "geometry/segments/Segment.h"
#include "vexa/clsid.h"

namespace KOVA {

// The object-base members of segment class Name (source "kova.Name"), its class identifier and
// its geometry type. The class defines its InternalQueryInterface (a curve's is CurveSegment's).
#define VX_DECLARE_SEGMENT_OBJECT(Name, Clsid, GeometryType)                                          \
  VX_DELEGATE_IUNKNOWN                                                                                  \
  VX_DECLARE_SEGMENT_IDENTITY(Name, Clsid, GeometryType)
// The same without the IUnknown methods, for a class that ends its objects in its own release.
#define VX_DECLARE_SEGMENT_IDENTITY(Name, Clsid, GeometryType)                                        \
  const wchar_t* GetClassNameW() override { return L"" #Name; }                                         \
  HRESULT GetCLSID(CLSID* out) override { return Segment::AnswerValue(out, Clsid); }                    \
  const wchar_t* GetProgID() override { return L"\"kova." #Name "\""; }                                \
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }                                      \
  HRESULT get_GeometryType(kovaGeometryType* type) override { return Segment::AnswerValue(type, GeometryType); }

// IGeometry: emptiness over the traits, the segment base's members, the class's own. Geographic
// normalization is not a segment's: a segment in a polycurve is normalized there.
#define VX_DECLARE_SEGMENT_IGEOMETRY                                                                    \
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override { return Segment::get_Dimension(dimension); } \
  HRESULT get_SpatialReference(ISpatialReference** sr) override { return Segment::get_SpatialReference(sr); } \
  HRESULT putref_SpatialReference(ISpatialReference* sr) override { return Segment::putref_SpatialReference(sr); } \
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override { return Segment::AnswerEmpty(empty, IsEmptySegment()); } \
  HRESULT SetEmpty() override {                                                                         \
    MakeEmpty();                                                                                        \
    return S_OK;                                                                                        \
  }                                                                                                     \
  HRESULT QueryEnvelope(IEnvelope* envelope) override;                                                  \
  HRESULT get_Envelope(IEnvelope** envelope) override { return Segment::get_Envelope(envelope); }      \
  HRESULT Project(ISpatialReference* sr) override;                                                      \
  HRESULT SnapToSpatialReference() override;                                                            \
  HRESULT GeoNormalize() override { return E_NOTIMPL; }                                                 \
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }

// The ICurve methods a class defines itself, the segments and the polycurves' rings alike:
// the length, the ends but their getters, and the measures along the curve but the normal.
#define VX_DECLARE_ICURVE_OWN                                                                           \
  HRESULT get_Length(double* length) override;                                                          \
  HRESULT put_FromPoint(IPoint* from) override;                                                         \
  HRESULT QueryFromPoint(IPoint* from) override;                                                        \
  HRESULT put_ToPoint(IPoint* to) override;                                                             \
  HRESULT QueryToPoint(IPoint* to) override;                                                            \
  HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) override; \
  HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out, \
                                double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) override; \
  HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, \
                       ILine* tangent) override;

// The ICurve methods but the orientation and closedness, all defined by the class itself, as
// the polycurves and rings declare them.
#define VX_DECLARE_ICURVE_QUERIES                                                                       \
  VX_DECLARE_ICURVE_OWN                                                                                 \
  HRESULT get_FromPoint(IPoint** from) override;                                                        \
  HRESULT get_ToPoint(IPoint** to) override;                                                            \
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, \
                      ILine* normal) override;                                                          \
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override;

// ICurve: the class's part and the segment base's.
#define VX_DECLARE_SEGMENT_ICURVE                                                                       \
  VX_DECLARE_ICURVE_OWN                                                                                 \
  HRESULT get_FromPoint(IPoint** from) override { return Segment::get_FromPoint(from); }                \
  HRESULT get_ToPoint(IPoint** to) override { return Segment::get_ToPoint(to); }                        \
  HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, \
                      ILine* normal) override {                                                         \
    return Segment::QueryNormal(extension, distance, asRatio, length, normal);                          \
  }                                                                                                     \
  HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) override; \
  HRESULT ReverseOrientation() override;                                                                \
  HRESULT get_IsClosed(VARIANT_BOOL* closed) override;

// ICurve2 and ICurve3 of a curve, which holds them as its own faces.
#define VX_DECLARE_SEGMENT_ICURVE3                                                                      \
  HRESULT PutCoordsEx(IPoint* from, IPoint* to) override;                                               \
  HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,      \
                                  VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) override;

// ISegment: the class's part, but for the ends (VX_DECLARE_SEGMENT_ENDS).
#define VX_DECLARE_SEGMENT_ISEGMENT                                                                     \
  HRESULT QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) override; \
  HRESULT QueryAreaCorrection(double* area) override;                                                   \
  HRESULT QueryCentroidCorrection(double* x, double* y, double* area) override;                         \
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;                                             \
  HRESULT HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) override; \
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) override; \
  HRESULT SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,            \
                            ISegment** pieces) override;                                                \
  HRESULT Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) override;             \
  HRESULT MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double from, double to, double tolerance,       \
                              double* maxDistance, double* ratio, WKSPoint* farthest) override;         \
  HRESULT ConvertDistanceMeasureToRatio(double measure, double* ratio) override;                        \
  HRESULT GeographicShift(double splitLongitude) override;

// The stored ends as the segment base's internal interface reads them, and ISegment's ends over
// the same traits (a class whose ISegment ends read otherwise declares those itself).
#define VX_DECLARE_SEGMENT_STORED_ENDS                                                                  \
  HRESULT QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) override {                                 \
    return Segment::AnswerEnds(from, to, From(), To());                                                 \
  }
#define VX_DECLARE_SEGMENT_ENDS                                                                         \
  HRESULT QueryWKSFromPoint(WKSPoint* from) override { return Segment::AnswerValue(from, From()); }     \
  HRESULT QueryWKSToPoint(WKSPoint* to) override { return Segment::AnswerValue(to, To()); }

// ITopologicalSegment and ITopologicalSegment2, all the class's.
#define VX_DECLARE_SEGMENT_ITOPOLOGICALSEGMENT2                                                         \
  HRESULT get_YAtX(WKSPoint* point, double* y) override;                                                \
  HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces, \
                       LONG* configuration) override;                                                   \
  HRESULT SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) override;  \
  HRESULT get_IsShort(VARIANT_BOOL* isShort) override;                                                  \
  HRESULT get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) override;                             \
  HRESULT SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,          \
                            ITopologicalSegment2** parents) override;

// IKOVASegment2, the curve record: Virt is `override` for a curve, which holds the interface as a
// base, and empty for the line, whose tear-off calls these.
#define VX_DECLARE_SEGMENT_IKOVASEGMENT2(Virt)                                                          \
  HRESULT get_KOVASegmentSize(LONG* bytes) Virt;                                                        \
  HRESULT get_MaxDenseSegments(double tolerance, LONG* count) Virt;                                     \
  HRESULT ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids, LONG maxBodyBytes, \
                                BYTE* record, LONG* bytesRead) Virt;                                    \
  HRESULT ExportToKOVASegment(BYTE* record, LONG* bytesWritten) Virt;                                   \
  HRESULT ExportToKOVASegment2(short option, BYTE* record, LONG* bytesWritten) Virt;

// The records of a curve: its curve record, no WKB form of a single segment yet, and its drawing
// record.
#define VX_DECLARE_SEGMENT_CURVE_RECORDS                                                                \
  VX_DECLARE_SEGMENT_IKOVASEGMENT2(override)                                                            \
  HRESULT get_WkbSegmentSize(LONG*) override { return E_NOTIMPL; }                                      \
  HRESULT ImportFromWkbSegment(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*) override { \
    return E_NOTIMPL;                                                                                   \
  }                                                                                                     \
  HRESULT ExportToWkbSegment(LONG*, BYTE*) override { return E_NOTIMPL; }                               \
  VX_DECLARE_IWIN32SHAPE                                                                                \
  LONG GetWin32ShapeSize() override;

// IClone: a copy by the class's copy constructor.
#define VX_DECLARE_SEGMENT_ICLONE                                                                       \
  HRESULT Clone(IClone** copy) override { return CloneSegment(*this, copy); }                           \
  HRESULT Assign(IClone* source) override;                                                              \
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

// The class's part of ITransform2D, and the envelope crossings the segment base's
// EnvelopeIntersection is built on.
#define VX_DECLARE_SEGMENT_TRANSFORM                                                                    \
  HRESULT Move(double dx, double dy) override;                                                          \
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;        \
  HRESULT BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,     \
                                    double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) override;

// Every family a curve class declares alike, the nearest point of its IProximityOperator face
// among them (a curve whose ISegment ends read as the stored ones adds VX_DECLARE_SEGMENT_ENDS).
#define VX_DECLARE_CURVE_SEGMENT(Name, Clsid, GeometryType)                                           \
  VX_DECLARE_SEGMENT_OBJECT(Name, Clsid, GeometryType)                                                  \
  VX_DECLARE_SEGMENT_IGEOMETRY                                                                          \
  VX_DECLARE_SEGMENT_ICURVE                                                                             \
  VX_DECLARE_SEGMENT_ICURVE3                                                                            \
  VX_DECLARE_SEGMENT_ISEGMENT                                                                           \
  VX_DECLARE_SEGMENT_STORED_ENDS                                                                        \
  VX_DECLARE_SEGMENT_ITOPOLOGICALSEGMENT2                                                               \
  VX_DECLARE_SEGMENT_CURVE_RECORDS                                                                      \
  HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) override;       \
  VX_DECLARE_SEGMENT_ICLONE                                                                             \
  VX_DECLARE_SEGMENT_TRANSFORM

// A curve class's embedded value, Type in member, and the class as a segment.
#define VX_DECLARE_CURVE_VALUE(Type, member)                                                            \
  operator Type&() { return member; }                                                                   \
  Type& Value() { return member; }                                                                      \
  const Type& Value() const { return member; }                                                          \
  ISegment* AsSegment() { return static_cast<ITopologicalSegment2*>(this); }

// What ICircularArc and IEllipticArc share, name and signature alike: the center, the central
// angle, the shape's flags and the complement.
#define VX_DECLARE_ARC_SHARED                                                                           \
  HRESULT get_CenterPoint(IPoint** center) override;                                                    \
  HRESULT QueryCenterPoint(IPoint* center) override;                                                    \
  HRESULT get_CentralAngle(double* angle) override;                                                     \
  HRESULT put_CentralAngle(double angle) override;                                                      \
  HRESULT get_IsLine(VARIANT_BOOL* isLine) override;                                                    \
  HRESULT get_IsPoint(VARIANT_BOOL* isPoint) override;                                                  \
  HRESULT get_IsCounterClockwise(VARIANT_BOOL* isCCW) override;                                         \
  HRESULT put_IsCounterClockwise(VARIANT_BOOL isCCW) override;                                          \
  HRESULT get_IsMinor(VARIANT_BOOL* isMinor) override;                                                  \
  HRESULT put_IsMinor(VARIANT_BOOL isMinor) override;                                                   \
  HRESULT Complement() override;

}  // namespace KOVA
