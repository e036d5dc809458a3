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

// A one-dimensional geometry with a start and an end: segments, paths, rings and polycurves.
struct ICurve : public IGeometry {
  // The length (0 for an empty curve).
  virtual HRESULT get_Length(double* length) = 0;                                                   // 15
  // A new point at the start; the caller releases it.
  virtual HRESULT get_FromPoint(IPoint** from) = 0;                                                 // 16
  // Moves the start to a copy of from.
  virtual HRESULT put_FromPoint(IPoint* from) = 0;                                                  // 17
  // Copies the start into the caller's point.
  virtual HRESULT QueryFromPoint(IPoint* from) = 0;                                                 // 18
  // A new point at the end; the caller releases it.
  virtual HRESULT get_ToPoint(IPoint** to) = 0;                                                     // 19
  // Moves the end to a copy of to.
  virtual HRESULT put_ToPoint(IPoint* to) = 0;                                                      // 20
  // Copies the end into the caller's point.
  virtual HRESULT QueryToPoint(IPoint* to) = 0;                                                     // 21
  // The point distance along the curve (a ratio of its length when asRatio), extended past its ends as extension allows, into the caller's point.
  virtual HRESULT QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                             IPoint* point) = 0;                                                    // 22
  // The curve's point nearest to in, with the distance along the curve to it, the distance from in, and whether in lies on the right.
  virtual HRESULT QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                        IPoint* out, double* distanceAlong, double* distanceFrom,
                                        VARIANT_BOOL* rightSide) = 0;                               // 23
  // Writes into tangent the line of the given length tangent to the curve at distance.
  virtual HRESULT QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                               double length, ILine* tangent) = 0;                                  // 24
  // Writes into normal the line of the given length normal to the curve at distance (to the left).
  virtual HRESULT QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                              double length, ILine* normal) = 0;                                    // 25
  // A new curve of the piece between the two distances; the caller releases it.
  virtual HRESULT GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                              ICurve** subcurve) = 0;                                               // 26
  // Swaps start and end, reversing the curve's direction.
  virtual HRESULT ReverseOrientation() = 0;                                                         // 27
  // Whether start and end coincide (an empty curve is not closed).
  virtual HRESULT get_IsClosed(VARIANT_BOOL* closed) = 0;                                           // 28
};

// Adds setting both ends at once.
struct ICurve2 : public ICurve {
  // Sets start and end together, keeping the curve's shape where it can.
  virtual HRESULT PutCoordsEx(IPoint* from, IPoint* to) = 0;  // 29
};

// Adds every nearby point, not only the nearest.
struct ICurve3 : public ICurve2 {
  // A new enumeration of every point of the curve within searchRadius of in, with its distances; the caller releases it.
  virtual HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                          VARIANT_BOOL asRatio, double* distanceFrom,
                                          IEnumPointAndDistance** points) = 0;  // 30
};

// A single segment between two vertices: line, circular arc, elliptic arc or Bezier curve.
struct ISegment : public ICurve {
  // Fills the attribute records of both ends (values and/or awareness).
  virtual HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                                  _kovaPointAttributes* to) = 0;                                    // 29
  // Takes the attribute records of both ends (values and/or awareness).
  virtual HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                                _kovaPointAttributes* to) = 0;                                      // 30
  // Whether the segment is aware of the attribute.
  virtual HRESULT get_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL* aware) = 0;  // 31
  // Makes the segment aware of the attribute or not.
  virtual HRESULT put_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL aware) = 0;   // 32
  // Whether the attribute is set at each end.
  virtual HRESULT HasVertexAttributes(kovaGeometryAttributes attribute, VARIANT_BOOL* atFrom,
                                      VARIANT_BOOL* atTo) = 0;                                      // 33
  // Where the attribute takes value along the segment (a where code: before, on or after).
  virtual HRESULT VertexAttributeOn(kovaGeometryAttributes attribute, double value, LONG* where) = 0;  // 34
  // The attribute at both ends.
  virtual HRESULT QueryVertexAttributes(kovaGeometryAttributes attribute, double* from, double* to) = 0;  // 35
  // Sets the attribute at both ends.
  virtual HRESULT PutVertexAttributes(kovaGeometryAttributes attribute, double from, double to) = 0;     // 36
  // The attribute interpolated at distance along the segment.
  virtual HRESULT GetVertexAttributeAtDistance(kovaGeometryAttributes attribute, double distance,
                                               VARIANT_BOOL asRatio, double* value) = 0;            // 37
  // The distance along the segment where the interpolated attribute reaches value.
  virtual HRESULT GetDistanceAtVertexAttribute(kovaGeometryAttributes attribute, double value,
                                               VARIANT_BOOL asRatio, double* distance) = 0;         // 38
  // Two new segments split where the attribute reaches value; the caller releases both.
  virtual HRESULT SplitAtVertexAttribute(kovaGeometryAttributes attribute, double value, ISegment** fromPart,
                                         ISegment** toPart) = 0;                                    // 39
  // A new collection of the points where the attribute reaches value, offset sideways; the caller releases it.
  virtual HRESULT GetPointsAtVertexAttribute(kovaGeometryAttributes attribute, double value,
                                             double lateralOffset, IPointCollection** points) = 0;  // 40
  // A new segment of the piece between two attribute values; the caller releases it.
  virtual HRESULT GetSubSegmentBetweenVertexAttributes(kovaGeometryAttributes attribute, double from,
                                                       double to, ISegment** part) = 0;             // 41
  // Writes the attributes interpolated at distance into the caller's point.
  virtual HRESULT InterpolateVertexAttributes(double distance, VARIANT_BOOL asRatio, IPoint* point) = 0;  // 42
  // Fills attributes missing at the shared end from next's, and the other way.
  virtual HRESULT SynchronizeEmptyAttributes(ISegment* next) = 0;                                   // 43
  // The curvature at distance and, into unitNormal, the unit normal there.
  virtual HRESULT QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature,
                                 ILine* unitNormal) = 0;                                            // 44
  // How the path turns from this segment into next: kovaTurnDirection bits.
  virtual HRESULT ReturnTurnDirection(ISegment* next, LONG* direction) = 0;                         // 45
  // Where the segment crosses the envelope's boundary: parameters along both, their count and how it relates.
  virtual HRESULT EnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                       double* alongBoundary, LONG* count, LONG* relation) = 0;     // 46
  // The area between the segment and its chord, for ring areas.
  virtual HRESULT QueryAreaCorrection(double* area) = 0;                                            // 47
  // The centroid and area between the segment and its chord, for ring centroids.
  virtual HRESULT QueryCentroidCorrection(double* x, double* y, double* area) = 0;                  // 48
  // Writes the segment's x,y extent.
  virtual HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) = 0;                                      // 49
  // How often the ray from point to the right crosses the segment, and whether point lies on it.
  virtual HRESULT HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) = 0;  // 50
  // Two new segments split at distance; the caller releases both.
  virtual HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart,
                                  ISegment** toPart) = 0;                                           // 51
  // Splits into pieces of length after offset; fills the caller's array (count says how many) with one reference each.
  virtual HRESULT SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                                    ISegment** pieces) = 0;                                         // 52
  // Approximates the segment by at most capacity lines within maxDeviation; fills the caller's array (count says how many) with one reference each.
  virtual HRESULT Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) = 0;      // 53
  // The largest distance of the piece between from and to from the line a-b, its ratio and the farthest point.
  virtual HRESULT MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double from, double to, double tolerance,
                                      double* maxDistance, double* ratio, WKSPoint* farthest) = 0;  // 54
  // The ratio of the segment's length that a distance measure corresponds to.
  virtual HRESULT ConvertDistanceMeasureToRatio(double measure, double* ratio) = 0;                 // 55
  // Writes the start's x,y.
  virtual HRESULT QueryWKSFromPoint(WKSPoint* from) = 0;                                            // 56
  // Writes the end's x,y.
  virtual HRESULT QueryWKSToPoint(WKSPoint* to) = 0;                                                // 57
  // Moves the segment by 360 degrees across splitLongitude, for geographic coordinates.
  virtual HRESULT GeographicShift(double splitLongitude) = 0;                                       // 58
};

// Segment operations the topology engine uses.
struct ITopologicalSegment : public ISegment {
  // The segment's y at point's x.
  virtual HRESULT get_YAtX(WKSPoint* point, double* y) = 0;                                         // 59
  // Splits two overlapping segments into their common and separate pieces; fills the caller's array and the configuration.
  virtual HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source,
                               ITopologicalSegment** pieces, LONG* configuration) = 0;              // 60
  // Splits into pieces monotonic in y; fills the caller's array (count says how many) with one reference each.
  virtual HRESULT SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) = 0;  // 61
  // Whether the segment is shorter than the tolerance.
  virtual HRESULT get_IsShort(VARIANT_BOOL* isShort) = 0;                                           // 62
};

// Adds orientation and y-monotonic splitting that names each piece's parent.
struct ITopologicalSegment2 : public ITopologicalSegment {
  // Whether a curved segment turns counter-clockwise.
  virtual HRESULT get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) = 0;                      // 63
  // As SplitYMonotonic, also filling each piece's parent.
  virtual HRESULT SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                                    ITopologicalSegment2** parents) = 0;                            // 64
};

// ---- Curve records -----------------------------------------------------------------------

// Reads and writes a segment's curve record, the per-segment part of the shape buffer.
struct IKOVASegment : public IUnknown {
  // The bytes of the curve record, 0 for a line (which has none).
  virtual HRESULT get_KOVASegmentSize(LONG* bytes) = 0;                                             // 3
  // The most lines densifying within tolerance produces.
  virtual HRESULT get_MaxDenseSegments(double tolerance, LONG* count) = 0;                          // 4
  // Takes the ends and their attributes and the curve record at record; bad records fail and leave the segment as it was.
  virtual HRESULT ImportFromKOVASegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                        LONG maxBodyBytes, BYTE* record, LONG* bytesRead) = 0;      // 5
  // Writes the curve record at record, within the room *bytesWritten gives.
  virtual HRESULT ExportToKOVASegment(BYTE* record, LONG* bytesWritten) = 0;                        // 6
};

// Adds export with an option word.
struct IKOVASegment2 : public IKOVASegment {
  // As ExportToKOVASegment, the option choosing the record's form.
  virtual HRESULT ExportToKOVASegment2(short option, BYTE* record, LONG* bytesWritten) = 0;         // 7
};

// Well-known binary of one curve segment (the curve classes answer it, without a form yet).
struct IWkbSegment : public IUnknown {
  // The bytes of the segment's WKB form.
  virtual HRESULT get_WkbSegmentSize(LONG* bytes) = 0;                                              // 3
  // Takes the ends and the WKB form at record; E_NOTIMPL while the segment has none.
  virtual HRESULT ImportFromWkbSegment(WKSPoint* from, WKSPoint* to, double* zs, double* ms, LONG* ids,
                                       LONG maxBytes, BYTE* record, LONG* bytesRead) = 0;           // 4
  // Writes the WKB form into the caller's memory; E_NOTIMPL while the segment has none.
  virtual HRESULT ExportToWkbSegment(LONG* bytes, BYTE* record) = 0;                                // 5
};

// ---- Per-end attributes ------------------------------------------------------------------

// The z of both ends.
struct ISegmentZ : public IUnknown {
  // The z at start and end.
  virtual HRESULT GetZs(double* from, double* to) = 0;  // 3
  // Sets the z at start and end.
  virtual HRESULT SetZs(double from, double to) = 0;    // 4
};

// Adds densification and deviation in 3D.
struct ISegmentZ2 : public ISegmentZ {
  // As Densify, with z interpolated; one reference each for the caller.
  virtual HRESULT Densify3D(LONG capacity, double maxDeviation, LONG* count, ILine** lines) = 0;    // 5
  // As MaxDistanceFromLine, measured in 3D.
  virtual HRESULT MaxDistanceFromLine3D(WKSPointZ* a, WKSPointZ* b, double from, double to, double tolerance,
                                        double* maxDistance, double* ratio, WKSPointZ* farthest) = 0;  // 6
};

// The m of both ends.
struct ISegmentM : public IUnknown {
  // The m at start and end.
  virtual HRESULT GetMs(double* from, double* to) = 0;  // 3
  // Sets the m at start and end.
  virtual HRESULT SetMs(double from, double to) = 0;    // 4
};

// The point identifiers of both ends.
struct ISegmentID : public IUnknown {
  // The identifiers at start and end.
  virtual HRESULT GetIDs(LONG* from, LONG* to) = 0;  // 3
  // Sets the identifiers at start and end.
  virtual HRESULT SetIDs(LONG from, LONG to) = 0;    // 4
};

// ---- The line ----------------------------------------------------------------------------

// A straight segment.
struct ILine : public ICurve {
  // Sets both ends from copies of the points.
  virtual HRESULT PutCoords(IPoint* from, IPoint* to) = 0;    // 29
  // Copies both ends into the caller's points.
  virtual HRESULT QueryCoords(IPoint* from, IPoint* to) = 0;  // 30
  // The direction from start to end in radians, counter-clockwise from the x axis.
  virtual HRESULT get_Angle(double* angle) = 0;               // 31
};

// Adds the ends as x,y records.
struct ILine2 : public ILine {
  // Sets both ends from x,y records.
  virtual HRESULT PutWKSCoords(WKSPoint* from, WKSPoint* to) = 0;    // 32
  // Writes both ends' x,y.
  virtual HRESULT QueryWKSCoords(WKSPoint* from, WKSPoint* to) = 0;  // 33
};

// Constructs the line from other geometries; each method replaces its ends.
struct IConstructLine : public IUnknown {
  // The line of the given length from through along the bisector of from-through-to.
  virtual HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double length,
                                         VARIANT_BOOL useAcuteAngle) = 0;                  // 3
  // line extended to the spatial reference's domain at the ends extension names; VX_E_NO_GEOGRAPHIC_SYSTEM without one.
  virtual HRESULT ConstructExtended(ILine* line, kovaSegmentExtension extension) = 0;     // 4
};

// Lengths, points and pieces of a curve measured in 3D.
struct ICurve3D : public IUnknown {
  // The length in 3D.
  virtual HRESULT get_Length3D(double* length) = 0;                                                 // 3
  // The point at distance along the curve measured in 3D, into the caller's point.
  virtual HRESULT QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                               IPoint* point) = 0;                                                  // 4
  // A new curve of the piece between two 3D distances; the caller releases it.
  virtual HRESULT GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                                ICurve3D** subcurve) = 0;                                           // 5
  // The nearest point in 3D with the distances along and from.
  virtual HRESULT QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                          IPoint* out, double* distanceAlong, double* distanceFrom) = 0;  // 6
  // Whether start and end coincide in x, y and z.
  virtual HRESULT get_IsClosed3D(VARIANT_BOOL* closed) = 0;                                         // 7
};

// The XML serializer of a segment (the classes XMLLine, XMLCircularArc, XMLEllipticArc,
// XMLBezierCurve): it holds one segment, writes it, and hands out the one it read.
struct IXMLSerializeImpl : public IUnknown {
  // Holds segment (AddRef) for the next write.
  virtual HRESULT putref_Segment(ISegment* segment) = 0;   // 3
  // The segment last read or held; the caller releases it.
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
