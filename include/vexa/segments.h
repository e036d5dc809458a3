// Segment interfaces: the curve chain every segment answers (IGeometry > ICurve > ISegment >
// ITopologicalSegment > ITopologicalSegment2), the curve record, the per-end Z, M and ID
// accessors, and the line's own interfaces.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
//
// Curve records (IKOVASegment): the record pointer addresses the segment-type word. An import
// reads at most maxBodyBytes bytes from there (type word included) and refuses a record that
// needs more; *bytesRead receives the bytes of type word and body it consumed. An export is
// given the room from the type word in *bytesWritten and answers the bytes it wrote there.
#pragma once

#include "vexa/geometry.h"
#include "vexa/spatialref.h"

struct IEnumPointAndDistance;
struct ITopologicalSegment;
struct ITopologicalSegment2;
struct ICurve3D;

// Segment type words of the curve record.
enum kovaSegmentType {
  kovaSegmentCircularArc = 1,
  kovaSegmentLine = 2,
  kovaSegmentBezier = 4,
  kovaSegmentEllipticArc = 5
};

// Turn codes of ReturnTurnDirection (a bit set: an arc may combine 1 or 2 with 4 or 8).
enum kovaTurnDirection {
  kovaTurnStraight = 1,
  kovaTurnBack = 2,
  kovaTurnLeft = 4,
  kovaTurnRight = 8
};

// ---- Interface identifiers ---------------------------------------------------------------

// {82D9CB03-200E-4D7E-B81A-A21DD3343DF9}
VX_DEFINE_GUID(IID_ICurve, 0x82D9CB03, 0x200E, 0x4D7E, 0xB8, 0x1A, 0xA2, 0x1D, 0xD3, 0x34, 0x3D, 0xF9);
// {EF93FF66-7165-482A-8B0F-A7980BB8DB4E}
VX_DEFINE_GUID(IID_ICurve2, 0xEF93FF66, 0x7165, 0x482A, 0x8B, 0x0F, 0xA7, 0x98, 0x0B, 0xB8, 0xDB, 0x4E);
// {497C688E-768D-43CF-B27D-E9C361E76006}
VX_DEFINE_GUID(IID_ICurve3, 0x497C688E, 0x768D, 0x43CF, 0xB2, 0x7D, 0xE9, 0xC3, 0x61, 0xE7, 0x60, 0x06);
// {3252DC71-7C93-499D-8682-076B8A7A0311}
VX_DEFINE_GUID(IID_ISegment, 0x3252DC71, 0x7C93, 0x499D, 0x86, 0x82, 0x07, 0x6B, 0x8A, 0x7A, 0x03, 0x11);
// {DCADE945-FA2E-4B77-964F-597CDCD58BC3}
VX_DEFINE_GUID(IID_ITopologicalSegment, 0xDCADE945, 0xFA2E, 0x4B77, 0x96, 0x4F, 0x59, 0x7C, 0xDC, 0xD5, 0x8B, 0xC3);
// {32BDBB94-8D34-46AF-B859-757FF4C8DC87}
VX_DEFINE_GUID(IID_ITopologicalSegment2, 0x32BDBB94, 0x8D34, 0x46AF, 0xB8, 0x59, 0x75, 0x7F, 0xF4, 0xC8, 0xDC, 0x87);
// {972DE86C-B766-4EF4-8AB9-9DE9BEE2F9D7}
VX_DEFINE_GUID(IID_IKOVASegment, 0x972DE86C, 0xB766, 0x4EF4, 0x8A, 0xB9, 0x9D, 0xE9, 0xBE, 0xE2, 0xF9, 0xD7);
// {F8152C96-E8E5-48CA-856F-782FE9CB6E78}
VX_DEFINE_GUID(IID_IKOVASegment2, 0xF8152C96, 0xE8E5, 0x48CA, 0x85, 0x6F, 0x78, 0x2F, 0xE9, 0xCB, 0x6E, 0x78);
// {E09F0950-A26A-49C3-A279-CF09C17E1AF4}
VX_DEFINE_GUID(IID_ISegmentZ, 0xE09F0950, 0xA26A, 0x49C3, 0xA2, 0x79, 0xCF, 0x09, 0xC1, 0x7E, 0x1A, 0xF4);
// {450EA3C0-7953-4B8F-BF3D-EBFF0C4B4BA3}
VX_DEFINE_GUID(IID_ISegmentZ2, 0x450EA3C0, 0x7953, 0x4B8F, 0xBF, 0x3D, 0xEB, 0xFF, 0x0C, 0x4B, 0x4B, 0xA3);
// {77170B78-44EC-4EE5-B950-162AA8CFBD7A}
VX_DEFINE_GUID(IID_ISegmentM, 0x77170B78, 0x44EC, 0x4EE5, 0xB9, 0x50, 0x16, 0x2A, 0xA8, 0xCF, 0xBD, 0x7A);
// {13B10DD7-5FDC-4965-9CDD-DC2DC40C2D7E}
VX_DEFINE_GUID(IID_ISegmentID, 0x13B10DD7, 0x5FDC, 0x4965, 0x9C, 0xDD, 0xDC, 0x2D, 0xC4, 0x0C, 0x2D, 0x7E);
// {B147BD1A-4C24-402F-82F8-2482C4AB7FB8}
VX_DEFINE_GUID(IID_ILine, 0xB147BD1A, 0x4C24, 0x402F, 0x82, 0xF8, 0x24, 0x82, 0xC4, 0xAB, 0x7F, 0xB8);
// {1E11E188-1847-4829-825E-B83B32D30007}
VX_DEFINE_GUID(IID_ILine2, 0x1E11E188, 0x1847, 0x4829, 0x82, 0x5E, 0xB8, 0x3B, 0x32, 0xD3, 0x00, 0x07);
// {7148FF81-AC93-4D49-A01B-A014F0F70C6C}
VX_DEFINE_GUID(IID_IConstructLine, 0x7148FF81, 0xAC93, 0x4D49, 0xA0, 0x1B, 0xA0, 0x14, 0xF0, 0xF7, 0x0C, 0x6C);
// {9BDD0649-5374-413F-96B4-76FBB6760B65}
VX_DEFINE_GUID(IID_ICurve3D, 0x9BDD0649, 0x5374, 0x413F, 0x96, 0xB4, 0x76, 0xFB, 0xB6, 0x76, 0x0B, 0x65);
// {D3A67788-0E4B-4245-8A37-D4C8B2DA1A62}
VX_DEFINE_GUID(IID_IWkbSegment, 0xD3A67788, 0x0E4B, 0x4245, 0x8A, 0x37, 0xD4, 0xC8, 0xB2, 0xDA, 0x1A, 0x62);

// ---- The curve chain ---------------------------------------------------------------------

struct ICurve : public IGeometry {
  virtual HRESULT get_Length(double* length) = 0;                                                   // 15
  virtual HRESULT get_FromPoint(IPoint** from) = 0;                                                 // 16
  virtual HRESULT put_FromPoint(IPoint* from) = 0;                                                  // 17
  virtual HRESULT QueryFromPoint(IPoint* from) = 0;                                                 // 18
  virtual HRESULT get_ToPoint(IPoint** to) = 0;                                                     // 19
  virtual HRESULT put_ToPoint(IPoint* to) = 0;                                                      // 20
  virtual HRESULT QueryToPoint(IPoint* to) = 0;                                                     // 21
  virtual HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                             IPoint* point) = 0;                                                    // 22
  virtual HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                        IPoint* out, double* distanceAlong, double* distanceFrom,
                                        VARIANT_BOOL* rightSide) = 0;                               // 23
  virtual HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                               double length, ILine* tangent) = 0;                                  // 24
  virtual HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                              double length, ILine* normal) = 0;                                    // 25
  virtual HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                              ICurve** subcurve) = 0;                                               // 26
  virtual HRESULT ReverseOrientation() = 0;                                                         // 27
  virtual HRESULT get_IsClosed(VARIANT_BOOL* closed) = 0;                                           // 28
};

struct ICurve2 : public ICurve {
  virtual HRESULT PutCoordsEx(IPoint* from, IPoint* to) = 0;  // 29
};

struct ICurve3 : public ICurve2 {
  virtual HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                          VARIANT_BOOL asRatio, double* distanceFrom,
                                          IEnumPointAndDistance** points) = 0;  // 30
};

struct ISegment : public ICurve {
  virtual HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                                  _kovaPointAttributes* to) = 0;                                    // 29
  virtual HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                                _kovaPointAttributes* to) = 0;                                      // 30
  virtual HRESULT get_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL* aware) = 0;  // 31
  virtual HRESULT put_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL aware) = 0;   // 32
  virtual HRESULT HasVertexAttributes(kovaGeometryAttributes attribute, VARIANT_BOOL* atFrom,
                                      VARIANT_BOOL* atTo) = 0;                                      // 33
  virtual HRESULT VertexAttributeOn(kovaGeometryAttributes attribute, double value, LONG* where) = 0;  // 34
  virtual HRESULT QueryVertexAttributes(kovaGeometryAttributes attribute, double* from, double* to) = 0;  // 35
  virtual HRESULT PutVertexAttributes(kovaGeometryAttributes attribute, double from, double to) = 0;     // 36
  virtual HRESULT GetVertexAttributeAtDistance(kovaGeometryAttributes attribute, double distance,
                                               VARIANT_BOOL asRatio, double* value) = 0;            // 37
  virtual HRESULT GetDistanceAtVertexAttribute(kovaGeometryAttributes attribute, double value,
                                               VARIANT_BOOL asRatio, double* distance) = 0;         // 38
  virtual HRESULT SplitAtVertexAttribute(kovaGeometryAttributes attribute, double value, ISegment** fromPart,
                                         ISegment** toPart) = 0;                                    // 39
  virtual HRESULT GetPointsAtVertexAttribute(kovaGeometryAttributes attribute, double value,
                                             double lateralOffset, IPointCollection** points) = 0;  // 40
  virtual HRESULT GetSubSegmentBetweenVertexAttributes(kovaGeometryAttributes attribute, double from,
                                                       double to, ISegment** part) = 0;             // 41
  virtual HRESULT InterpolateVertexAttributes(double distance, VARIANT_BOOL asRatio, IPoint* point) = 0;  // 42
  virtual HRESULT SynchronizeEmptyAttributes(ISegment* next) = 0;                                   // 43
  virtual HRESULT QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature,
                                 ILine* unitNormal) = 0;                                            // 44
  virtual HRESULT ReturnTurnDirection(ISegment* next, LONG* direction) = 0;                         // 45
  virtual HRESULT EnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                       double* alongBoundary, LONG* count, LONG* relation) = 0;     // 46
  virtual HRESULT QueryAreaCorrection(double* area) = 0;                                            // 47
  virtual HRESULT QueryCentroidCorrection(double* x, double* y, double* area) = 0;                  // 48
  virtual HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) = 0;                                      // 49
  virtual HRESULT HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) = 0;  // 50
  virtual HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart,
                                  ISegment** toPart) = 0;                                           // 51
  virtual HRESULT SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                                    ISegment** pieces) = 0;                                         // 52
  virtual HRESULT Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) = 0;      // 53
  virtual HRESULT MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double from, double to, double tolerance,
                                      double* maxDistance, double* ratio, WKSPoint* farthest) = 0;  // 54
  virtual HRESULT ConvertDistanceMeasureToRatio(double measure, double* ratio) = 0;                 // 55
  virtual HRESULT QueryWKSFromPoint(WKSPoint* from) = 0;                                            // 56
  virtual HRESULT QueryWKSToPoint(WKSPoint* to) = 0;                                                // 57
  virtual HRESULT GeographicShift(double splitLongitude) = 0;                                       // 58
};

struct ITopologicalSegment : public ISegment {
  virtual HRESULT get_YAtX(WKSPoint* point, double* y) = 0;                                         // 59
  virtual HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source,
                               ITopologicalSegment** pieces, LONG* configuration) = 0;              // 60
  virtual HRESULT SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) = 0;  // 61
  virtual HRESULT get_IsShort(VARIANT_BOOL* isShort) = 0;                                           // 62
};

struct ITopologicalSegment2 : public ITopologicalSegment {
  virtual HRESULT get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) = 0;                      // 63
  virtual HRESULT SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                                    ITopologicalSegment2** parents) = 0;                            // 64
};

// ---- Curve records -----------------------------------------------------------------------

struct IKOVASegment : public IUnknown {
  virtual HRESULT get_KOVASegmentSize(LONG* bytes) = 0;                                             // 3
  virtual HRESULT get_MaxDenseSegments(double tolerance, LONG* count) = 0;                          // 4
  virtual HRESULT ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                        LONG maxBodyBytes, BYTE* record, LONG* bytesRead) = 0;      // 5
  virtual HRESULT ExportToKOVASegment(BYTE* record, LONG* bytesWritten) = 0;                        // 6
};

struct IKOVASegment2 : public IKOVASegment {
  virtual HRESULT ExportToKOVASegment2(short option, BYTE* record, LONG* bytesWritten) = 0;         // 7
};

// Well-known binary of one curve segment (the curve classes answer it, without a form yet).
struct IWkbSegment : public IUnknown {
  virtual HRESULT get_WkbSegmentSize(LONG* bytes) = 0;                                              // 3
  virtual HRESULT ImportFromWkbSegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                       LONG maxBytes, BYTE* record, LONG* bytesRead) = 0;           // 4
  virtual HRESULT ExportToWkbSegment(LONG* bytes, BYTE* record) = 0;                                // 5
};

// ---- Per-end attributes ------------------------------------------------------------------

struct ISegmentZ : public IUnknown {
  virtual HRESULT GetZs(double* from, double* to) = 0;  // 3
  virtual HRESULT SetZs(double from, double to) = 0;    // 4
};

struct ISegmentZ2 : public ISegmentZ {
  virtual HRESULT Densify3D(LONG capacity, double maxDeviation, LONG* count, ILine** lines) = 0;    // 5
  virtual HRESULT MaxDistanceFromLine3D(WKSPointZ* a, WKSPointZ* b, double from, double to, double tolerance,
                                        double* maxDistance, double* ratio, WKSPointZ* farthest) = 0;  // 6
};

struct ISegmentM : public IUnknown {
  virtual HRESULT GetMs(double* from, double* to) = 0;  // 3
  virtual HRESULT SetMs(double from, double to) = 0;    // 4
};

struct ISegmentID : public IUnknown {
  virtual HRESULT GetIDs(LONG* from, LONG* to) = 0;  // 3
  virtual HRESULT SetIDs(LONG from, LONG to) = 0;    // 4
};

// ---- The line ----------------------------------------------------------------------------

struct ILine : public ICurve {
  virtual HRESULT PutCoords(IPoint* from, IPoint* to) = 0;    // 29
  virtual HRESULT QueryCoords(IPoint* from, IPoint* to) = 0;  // 30
  virtual HRESULT get_Angle(double* angle) = 0;               // 31
};

struct ILine2 : public ILine {
  virtual HRESULT PutWKSCoords(WKSPoint* from, WKSPoint* to) = 0;    // 32
  virtual HRESULT QueryWKSCoords(WKSPoint* from, WKSPoint* to) = 0;  // 33
};

struct IConstructLine : public IUnknown {
  virtual HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double length,
                                         VARIANT_BOOL useAcuteAngle) = 0;                  // 3
  virtual HRESULT ConstructExtended(ILine* line, kovaSegmentExtension extension) = 0;     // 4
};

struct ICurve3D : public IUnknown {
  virtual HRESULT get_Length3D(double* length) = 0;                                                 // 3
  virtual HRESULT QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                               IPoint* point) = 0;                                                  // 4
  virtual HRESULT GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                                ICurve3D** subcurve) = 0;                                           // 5
  virtual HRESULT QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                          IPoint* out, double* distanceAlong, double* distanceFrom) = 0;  // 6
  virtual HRESULT get_IsClosed3D(VARIANT_BOOL* closed) = 0;                                         // 7
};

// The XML serializer of a segment (the classes XMLLine, XMLCircularArc, XMLEllipticArc,
// XMLBezierCurve): it holds one segment, writes it, and hands out the one it read.
struct IXMLSerializeImpl : public IUnknown {
  virtual HRESULT putref_Segment(ISegment* segment) = 0;   // 3
  virtual HRESULT get_Segment(ISegment** segment) = 0;     // 4
};

VX_INTERFACE_IID(ICurve, IID_ICurve);
VX_INTERFACE_IID(ICurve2, IID_ICurve2);
VX_INTERFACE_IID(ICurve3, IID_ICurve3);
VX_INTERFACE_IID(ISegment, IID_ISegment);
VX_INTERFACE_IID(ITopologicalSegment, IID_ITopologicalSegment);
VX_INTERFACE_IID(ITopologicalSegment2, IID_ITopologicalSegment2);
VX_INTERFACE_IID(IKOVASegment, IID_IKOVASegment);
VX_INTERFACE_IID(IKOVASegment2, IID_IKOVASegment2);
VX_INTERFACE_IID(IWkbSegment, IID_IWkbSegment);
VX_INTERFACE_IID(ISegmentZ, IID_ISegmentZ);
VX_INTERFACE_IID(ISegmentZ2, IID_ISegmentZ2);
VX_INTERFACE_IID(ISegmentM, IID_ISegmentM);
VX_INTERFACE_IID(ISegmentID, IID_ISegmentID);
VX_INTERFACE_IID(ILine, IID_ILine);
VX_INTERFACE_IID(ILine2, IID_ILine2);
VX_INTERFACE_IID(IConstructLine, IID_IConstructLine);
VX_INTERFACE_IID(IXMLSerializeImpl, IID_IXMLSerializeImpl);
VX_INTERFACE_IID(ICurve3D, IID_ICurve3D);
