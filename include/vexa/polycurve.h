// Polylines and polygons: the interfaces of the multi-part curve classes beyond those they
// share with the other geometries. IPolycurve and IPolygon to IPolygon5 are the curve and
// ring-structure operations; ITopologicalOperator3 to 5 the later topological operations;
// IWin32Shape2, IOpenGLShape, ITriangulatedShape and INetworkShape the export forms for
// drawing, OpenGL, triangle and network clients; ISpatialIndex2 the segment index control;
// IPolycurve3D and IArea3D the 3D forms. IPolycurve2 to 4, IPolyline to IPolyline5,
// IConstructCurve to 3, IMSegmentation to 3, IZ, IZ2 and IVertexAttribute2 are the editing,
// construction and attribute operations; a polyline or polygon asked for one of them turns
// into editable parts first (a cost paid once).
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0. Yes/no queries answer S_OK for
// yes and S_FALSE for no. Buffers an export allocates because the caller's was too small come
// from CoTaskMemAlloc; the caller frees them with CoTaskMemFree.
#pragma once

#include "vexa/arrays.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/segments.h"

// {45398507-0BFE-4443-B33A-FC2632726BBB}
VX_DEFINE_GUID(IID_ITopologicalOperator3, 0x45398507, 0x0BFE, 0x4443, 0xB3, 0x3A, 0xFC, 0x26, 0x32, 0x72, 0x6B, 0xBB);
// {13E32B42-5DAB-4E0E-A5D0-C0883152079E}
VX_DEFINE_GUID(IID_ITopologicalOperator4, 0x13E32B42, 0x5DAB, 0x4E0E, 0xA5, 0xD0, 0xC0, 0x88, 0x31, 0x52, 0x07, 0x9E);
// {085E493F-9EED-43BE-ACC3-C23D764632CD}
VX_DEFINE_GUID(IID_ITopologicalOperator5, 0x085E493F, 0x9EED, 0x43BE, 0xAC, 0xC3, 0xC2, 0x3D, 0x76, 0x46, 0x32, 0xCD);
// {CE446CF0-B215-4D08-B6C5-B2FAF514AAAB}
VX_DEFINE_GUID(IID_IWin32Shape2, 0xCE446CF0, 0xB215, 0x4D08, 0xB6, 0xC5, 0xB2, 0xFA, 0xF5, 0x14, 0xAA, 0xAB);
// {4EAA6DBB-FE15-40FA-A4EB-A9872E33F812}
VX_DEFINE_GUID(IID_ISpatialIndex2, 0x4EAA6DBB, 0xFE15, 0x40FA, 0xA4, 0xEB, 0xA9, 0x87, 0x2E, 0x33, 0xF8, 0x12);
// {73C00C79-9B23-43BA-91F7-EE63805E5DBB}
VX_DEFINE_GUID(IID_IOpenGLShape, 0x73C00C79, 0x9B23, 0x43BA, 0x91, 0xF7, 0xEE, 0x63, 0x80, 0x5E, 0x5D, 0xBB);
// {3975255F-9D38-4D9C-97BF-FD635E83B4C7}
VX_DEFINE_GUID(IID_ITriangulatedShape, 0x3975255F, 0x9D38, 0x4D9C, 0x97, 0xBF, 0xFD, 0x63, 0x5E, 0x83, 0xB4, 0xC7);
// {CC374D6F-F2AC-4D57-B6FD-215C6209F07D}
VX_DEFINE_GUID(IID_INetworkShape, 0xCC374D6F, 0xF2AC, 0x4D57, 0xB6, 0xFD, 0x21, 0x5C, 0x62, 0x09, 0xF0, 0x7D);
// {D78AE1FA-4457-459A-9052-49CACB4E6788}
VX_DEFINE_GUID(IID_IPolycurve3D, 0xD78AE1FA, 0x4457, 0x459A, 0x90, 0x52, 0x49, 0xCA, 0xCB, 0x4E, 0x67, 0x88);
// {0D4676DA-064A-43EF-8E27-BDC0DE64F159}
VX_DEFINE_GUID(IID_IPolycurve, 0x0D4676DA, 0x064A, 0x43EF, 0x8E, 0x27, 0xBD, 0xC0, 0xDE, 0x64, 0xF1, 0x59);
// {FC80121D-B0AC-42E5-BE7B-4A72D10CF42E}
VX_DEFINE_GUID(IID_IPolygon2, 0xFC80121D, 0xB0AC, 0x42E5, 0xBE, 0x7B, 0x4A, 0x72, 0xD1, 0x0C, 0xF4, 0x2E);
// {76ACF0B7-C785-429D-82C1-B3DE4E458255}
VX_DEFINE_GUID(IID_IPolygon3, 0x76ACF0B7, 0xC785, 0x429D, 0x82, 0xC1, 0xB3, 0xDE, 0x4E, 0x45, 0x82, 0x55);
// {9FEBE566-F435-4454-899E-12237AC17C8E}
VX_DEFINE_GUID(IID_IPolygon4, 0x9FEBE566, 0xF435, 0x4454, 0x89, 0x9E, 0x12, 0x23, 0x7A, 0xC1, 0x7C, 0x8E);
// {9BB30C12-119C-41B6-8A37-E02BF41C3348}
VX_DEFINE_GUID(IID_IPolygon5, 0x9BB30C12, 0x119C, 0x41B6, 0x8A, 0x37, 0xE0, 0x2B, 0xF4, 0x1C, 0x33, 0x48);
// {11E7F07A-1FD0-4EBA-BECC-D17D62A7D7CF}
VX_DEFINE_GUID(IID_IArea3D, 0x11E7F07A, 0x1FD0, 0x4EBA, 0xBE, 0xCC, 0xD1, 0x7D, 0x62, 0xA7, 0xD7, 0xCF);

// Interfaces that only the edit representation serves; their declarations come with it.
// {2BC98DB4-7549-40D9-981E-522551CC8660}
VX_DEFINE_GUID(IID_IConstructCurve, 0x2BC98DB4, 0x7549, 0x40D9, 0x98, 0x1E, 0x52, 0x25, 0x51, 0xCC, 0x86, 0x60);
// {59856547-6E1C-4658-A882-50D26538D569}
VX_DEFINE_GUID(IID_IConstructCurve2, 0x59856547, 0x6E1C, 0x4658, 0xA8, 0x82, 0x50, 0xD2, 0x65, 0x38, 0xD5, 0x69);
// {9ECC712C-7086-4F11-81E2-CCEA1D290090}
VX_DEFINE_GUID(IID_IConstructCurve3, 0x9ECC712C, 0x7086, 0x4F11, 0x81, 0xE2, 0xCC, 0xEA, 0x1D, 0x29, 0x00, 0x90);
// {638E4C3A-0C26-4516-B87A-90AAC2189709}
VX_DEFINE_GUID(IID_IPolycurve2, 0x638E4C3A, 0x0C26, 0x4516, 0xB8, 0x7A, 0x90, 0xAA, 0xC2, 0x18, 0x97, 0x09);
// {D0547988-6738-441F-9F1A-A301F6E4D037}
VX_DEFINE_GUID(IID_IPolycurve3, 0xD0547988, 0x6738, 0x441F, 0x9F, 0x1A, 0xA3, 0x01, 0xF6, 0xE4, 0xD0, 0x37);
// {C466E21C-39CA-45AF-A11A-DF8A2813404C}
VX_DEFINE_GUID(IID_IPolycurve4, 0xC466E21C, 0x39CA, 0x45AF, 0xA1, 0x1A, 0xDF, 0x8A, 0x28, 0x13, 0x40, 0x4C);
// {F32062DA-1CE1-450F-ACC4-348464F4B711}
VX_DEFINE_GUID(IID_IMSegmentation, 0xF32062DA, 0x1CE1, 0x450F, 0xAC, 0xC4, 0x34, 0x84, 0x64, 0xF4, 0xB7, 0x11);
// {63DA116F-1DD8-4F21-B166-83CF506BC316}
VX_DEFINE_GUID(IID_IMSegmentation2, 0x63DA116F, 0x1DD8, 0x4F21, 0xB1, 0x66, 0x83, 0xCF, 0x50, 0x6B, 0xC3, 0x16);
// {277B353D-E8F7-4AC4-95D2-14EE51A68A83}
VX_DEFINE_GUID(IID_IMSegmentation3, 0x277B353D, 0xE8F7, 0x4AC4, 0x95, 0xD2, 0x14, 0xEE, 0x51, 0xA6, 0x8A, 0x83);
// {8CBAE9AE-3254-42CF-BDFD-DB240A68E754}
VX_DEFINE_GUID(IID_IZ, 0x8CBAE9AE, 0x3254, 0x42CF, 0xBD, 0xFD, 0xDB, 0x24, 0x0A, 0x68, 0xE7, 0x54);
// {447EB324-30BE-49D8-95AA-776CE05E584B}
VX_DEFINE_GUID(IID_IZ2, 0x447EB324, 0x30BE, 0x49D8, 0x95, 0xAA, 0x77, 0x6C, 0xE0, 0x5E, 0x58, 0x4B);
// {E1C30F56-2F0C-4543-8D56-9F818E2F8340}
VX_DEFINE_GUID(IID_IVertexAttribute2, 0xE1C30F56, 0x2F0C, 0x4543, 0x8D, 0x56, 0x9F, 0x81, 0x8E, 0x2F, 0x83, 0x40);
// {0BFCBD4A-4544-418D-860E-B386F9303151}
VX_DEFINE_GUID(IID_IPolyline2, 0x0BFCBD4A, 0x4544, 0x418D, 0x86, 0x0E, 0xB3, 0x86, 0xF9, 0x30, 0x31, 0x51);
// {FE1310F3-1FD5-4C96-ACAE-7F43F487BC7D}
VX_DEFINE_GUID(IID_IPolyline3, 0xFE1310F3, 0x1FD5, 0x4C96, 0xAC, 0xAE, 0x7F, 0x43, 0xF4, 0x87, 0xBC, 0x7D);
// {D4EB9657-3493-406C-98D1-5C9F45AA684D}
VX_DEFINE_GUID(IID_IPolyline4, 0xD4EB9657, 0x3493, 0x406C, 0x98, 0xD1, 0x5C, 0x9F, 0x45, 0xAA, 0x68, 0x4D);
// {0C97BF48-2BD0-46AB-A584-96CD3E9E9A09}
VX_DEFINE_GUID(IID_IPolyline5, 0x0C97BF48, 0x2BD0, 0x46AB, 0xA5, 0x84, 0x96, 0xCD, 0x3E, 0x9E, 0x9A, 0x09);

// Why a geometry is not simple (get_IsSimpleEx).
typedef LONG kovaNonSimpleReasonEnum;

// One record per vertex of a polyline for a network client: 52 bytes, packed.
#pragma pack(push, 4)
struct kovaGeometryNetworkVertexInfo {
  double X;
  double Y;
  short partEnd;       // 1 at the last point of a part
  short unused;        // not written
  LONG partIndex;
  double lengthRatio;  // distance from the start over the whole length
  double azimuthIn;    // degrees clockwise from north; -1 at a part's first point
  double azimuthOut;   // -1 at a part's last point
  LONG vertexIndex;
};
#pragma pack(pop)
static_assert(sizeof(kovaGeometryNetworkVertexInfo) == 52, "network vertex record is 52 bytes");

// Adds the reason a geometry is not simple and longitude normalization into a window.
struct ITopologicalOperator3 : public ITopologicalOperator2 {
  // Whether the geometry is simple and, when not, why.
  virtual HRESULT get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) = 0;  // 24
  // Longitudes brought into the window of sr (the geometry's own when null); a positive step
  // sets the densification of the parts that cross the window's edge.
  virtual HRESULT GeoNormalizeEx(ISpatialReference* sr, double step) = 0;  // 25
};

// Adds cutting into many pieces.
struct ITopologicalOperator4 : public ITopologicalOperator3 {
  // The pieces of a polygon cut by a polyline, in a bag ordered by area.
  virtual HRESULT Cut2(IPolyline* cutter, IGeometryCollection** pieces) = 0;  // 26
};

// The newest version; it adds no operation of its own.
struct ITopologicalOperator5 : public ITopologicalOperator4 {};

// Adds drawing records with restart, orientation and dicing control.
struct IWin32Shape2 : public IWin32Shape {
  // restart: closed parts restart before drawing; orient: curved polygons oriented for the
  // device; dice (may be null): non-zero allows dicing, stays non-zero only when diced.
  virtual HRESULT ExportToWin32ShapeEx(short restart, ITransformation* transformation, IGeometry* clip,
                                       LONG* size, BYTE** buffer, short orient, short* dice) = 0;  // 4
};

// Adds dropping the index only when it is stale.
struct ISpatialIndex2 : public ISpatialIndex {
  // Drops the segment index when the geometry changed since the index was built.
  virtual HRESULT CheckInvalidate() = 0;  // 6
};

// The shape buffer after its 44-byte header: part starts, points, Z, M and ID blocks.
struct IOpenGLShape : public IUnknown {
  // The bytes ExportToOpenGLShape writes.
  virtual HRESULT get_OpenGLShapeSize(LONG* size) = 0;  // 3
  // Writes the form into *buffer (capacity *size), or into a new CoTaskMemAlloc block when it is too small (*allocated set; the caller frees it with CoTaskMemFree).
  virtual HRESULT ExportToOpenGLShape(LONG* type, LONG* partCount, LONG* pointCount, BYTE** buffer, LONG* size,
                                      short* allocated) = 0;  // 4
};

// Independent triangles of the rings, three WKSPointZ (72 bytes) each.
struct ITriangulatedShape : public IUnknown {
  // The bytes ExportToTriangulatedShape writes.
  virtual HRESULT get_TriangulatedShapeSize(LONG* size) = 0;  // 3
  // Writes the triangles into *buffer (capacity *size), or into a new CoTaskMemAlloc block when it is too small (*allocated set; the caller frees it with CoTaskMemFree).
  virtual HRESULT ExportToTriangulatedShape(LONG* triangleCount, BYTE** buffer, LONG* size,
                                            short* allocated) = 0;  // 4
};

// One record per vertex into the caller's array of point-count records.
struct INetworkShape : public IUnknown {
  // Fills one record per vertex; the caller's array holds as many records as the polyline has points.
  virtual HRESULT ExportToNetworkShape(kovaGeometryNetworkVertexInfo* vertices) = 0;  // 3
};

// Densification and generalization measured in 3D.
struct IPolycurve3D : public IUnknown {
  // As IPolycurve::Densify, measuring lengths and deviations in 3D.
  virtual HRESULT Densify3D(double maxSegmentLength, double maxDeviation) = 0;  // 3
  // As IPolycurve::Generalize, measuring offsets in 3D.
  virtual HRESULT Generalize3D(double maxAllowableOffset) = 0;                  // 4
  // As IPolycurve::Weed, measuring offsets in 3D.
  virtual HRESULT Weed3D(double maxOffsetFactor) = 0;                           // 5
};

// A polyline or polygon: parts of connected segments, edited and split as a whole.
struct IPolycurve : public ICurve {
  // Replaces curves and long lines by lines no longer than maxSegmentLength and within maxDeviation.
  virtual HRESULT Densify(double maxSegmentLength, double maxDeviation) = 0;  // 29
  // Removes vertices within maxOffsetFactor times the tolerance of the line through their neighbours.
  virtual HRESULT Weed(double maxOffsetFactor) = 0;                           // 30
  // Removes vertices so every part stays within maxAllowableOffset; curves become lines.
  virtual HRESULT Generalize(double maxAllowableOffset) = 0;                  // 31
  // Replaces the parts by Bezier curves within maxAllowableOffset.
  virtual HRESULT Smooth(double maxAllowableOffset) = 0;                      // 32
  // Adds a vertex at splitPoint (projected onto the curve when projectOnto), starting a new part there when createPart.
  virtual HRESULT SplitAtPoint(IPoint* splitPoint, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart,
                               VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) = 0;  // 33
  // Adds a vertex at distance along the curve, starting a new part there when createPart.
  virtual HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart,
                                  VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) = 0;  // 34
};

// A polygon: exterior rings (clockwise) and the interior rings they hold.
struct IPolygon : public IPolycurve {
  // Simplifies while keeping each ring's start vertex.
  virtual HRESULT SimplifyPreserveFromTo() = 0;                                 // 35
  // The exterior ring that holds interiorRing; the caller releases it.
  virtual HRESULT FindExteriorRing(IRing* interiorRing, IRing** exteriorRing) = 0;  // 36
  // The number of exterior rings.
  virtual HRESULT get_ExteriorRingCount(LONG* count) = 0;                       // 37
  // Fills the caller's array with the exterior rings, one reference each; the array holds get_ExteriorRingCount entries.
  virtual HRESULT QueryExteriorRings(IRing** rings) = 0;                        // 38
  // The number of interior rings exteriorRing holds.
  virtual HRESULT get_InteriorRingCount(IRing* exteriorRing, LONG* count) = 0;  // 39
  // Fills the caller's array with the interior rings of exteriorRing, one reference each.
  virtual HRESULT QueryInteriorRings(IRing* exteriorRing, IRing** rings) = 0;   // 40
  // Closes every ring whose end differs from its start.
  virtual HRESULT Close() = 0;                                                  // 41
};

// Adds bounded ring queries and connected components.
struct IPolygon2 : public IPolygon {
  // Fills at most count exterior rings into the caller's array, one reference each.
  virtual HRESULT QueryExteriorRingsEx(LONG count, IRing** rings) = 0;                         // 42
  // Fills at most count interior rings of exteriorRing into the caller's array, one reference each.
  virtual HRESULT QueryInteriorRingsEx(IRing* exteriorRing, LONG count, IRing** rings) = 0;    // 43
  // Fills at most count new polygons, one per exterior ring with its holes; the caller releases each.
  virtual HRESULT GetConnectedComponents(LONG count, IPolygon** components) = 0;               // 44
  // Fills at most count new polygons of the outermost rings with what lies inside them; *more tells whether some were left out.
  virtual HRESULT GetOutermostComponents(LONG count, IPolygon** components, VARIANT_BOOL* more) = 0;  // 45
};

// Adds simplification of unordered rings and its options.
struct IPolygon3 : public IPolygon2 {
  // Simplifies rings of any orientation and order into a proper polygon.
  virtual HRESULT SimplifySpaghetti() = 0;  // 46
  // Simplifies, optionally keeping start vertices and closing open rings.
  virtual HRESULT SimplifyEx(VARIANT_BOOL preserveFromTo, VARIANT_BOOL closeRings,
                             VARIANT_BOOL reserved) = 0;  // 47
};

// Adds the ring and component queries as geometry bags.
struct IPolygon4 : public IPolygon3 {
  // A new bag of the exterior rings; the caller releases it.
  virtual HRESULT get_ExteriorRingBag(IGeometryBag** bag) = 0;                        // 48
  // A new bag of the interior rings of exteriorRing; the caller releases it.
  virtual HRESULT get_InteriorRingBag(IRing* exteriorRing, IGeometryBag** bag) = 0;   // 49
  // A new bag of the connected components as polygons; the caller releases it.
  virtual HRESULT get_ConnectedComponentBag(IGeometryBag** bag) = 0;                  // 50
  // A new bag of the outermost components as polygons; the caller releases it.
  virtual HRESULT get_OutermostComponentBag(IGeometryBag** bag) = 0;                  // 51
};

// Adds the rectangle test.
struct IPolygon5 : public IPolygon4 {
  // Whether the polygon is an axis-parallel rectangle (its area equals its envelope's).
  virtual HRESULT get_IsEnvelope(VARIANT_BOOL* isEnvelope) = 0;  // 52
};

struct IFunctionalSurface;

// Hit-test part types; they combine as bits.
enum kovaGeometryHitPartType : LONG {
  kovaGeometryPartNone = 0,
  kovaGeometryPartVertex = 1,
  kovaGeometryPartBoundary = 4,
  kovaGeometryPartMidpoint = 8,
  kovaGeometryPartEndpoint = 16,
  kovaGeometryPartCentroid = 32,
};

// Which way M values run over the whole polycurve.
enum kovaMMonotonicEnum : LONG {
  kovaMDescending = -1,
  kovaMNotMonotonic = 0,
  kovaMAscending = 1,
};

// Which ends an extrapolation fills.
enum kovaExtrapolationEnum : LONG {
  kovaExtrapolateBefore = -1,
  kovaExtrapolateBeforeAndAfter = 0,
  kovaExtrapolateAfter = 1,
};

// One input segment of a densification and the result segments that replace it. The array
// DensifyEx hands out comes from CoTaskMemAlloc: the caller releases each record's segment,
// then frees the array with CoTaskMemFree. Natural LP64 layout: 24 bytes.
struct kovaOriginalSegmentMapping {
  ISegment* segment;        // the input segment; one reference, the caller's
  LONG partIndex;           // part of the result that holds its replacement
  LONG firstSegmentIndex;   // first replacing segment, counted over all parts of the result
  LONG segmentCount;        // replacing segments; 1 for a segment kept unchanged
};
static_assert(sizeof(kovaOriginalSegmentMapping) == 24, "segment mapping record is 24 bytes on LP64");

// Adds splitting at many places at once.
struct IPolycurve2 : public IPolycurve {
  // Adds a vertex where each point (projected onto the curve when projectOnto) lies within
  // cutoff (-1: any distance); *splitPoints (may be null) lists the new vertices.
  virtual HRESULT SplitAtPoints(IEnumVertex* points, VARIANT_BOOL projectOnto, VARIANT_BOOL createParts,
                                double cutoff, IEnumSplitPoint** splitPoints) = 0;  // 35
  // Adds a vertex at each of count distances along the curve.
  virtual HRESULT SplitAtDistances(LONG count, double* distances, VARIANT_BOOL asRatio,
                                   VARIANT_BOOL createParts, IEnumSplitPoint** splitPoints) = 0;  // 36
};

// Adds densification by angle and the mapping from new segments to old.
struct IPolycurve3 : public IPolycurve2 {
  // As Densify, maxDeviation being the largest turn in radians.
  virtual HRESULT DensifyByAngle(double maxSegmentLength, double maxDeviation) = 0;  // 37
  // As DensifyEx, maxDeviation being an angle.
  virtual HRESULT DensifyByAngleEx(double maxSegmentLength, double maxDeviation, VARIANT_BOOL reportUnchanged,
                                   LONG* count, kovaOriginalSegmentMapping** mappings) = 0;  // 38
  // As Densify, and lists which result segments replace each input segment (all of them
  // when reportUnchanged, else only those replaced).
  virtual HRESULT DensifyEx(double maxSegmentLength, double maxDeviation, VARIANT_BOOL reportUnchanged,
                            LONG* count, kovaOriginalSegmentMapping** mappings) = 0;  // 39
};

// Adds densification along geodesics.
struct IPolycurve4 : public IPolycurve3 {
  // Replaces segments by lines along the geodesics between their vertices, at most
  // maxSegmentLength long, in the geographic coordinate system of the geometry.
  virtual HRESULT GeodesicDensify(double maxSegmentLength) = 0;  // 40
};

// Makes the polycurve from another curve.
struct IConstructCurve : public IUnknown {
  // The offset of input at a signed distance; offsetHow (join, VT_I4) and bevelRatio (VT_R8) may be missing.
  virtual HRESULT ConstructOffset(IPolycurve* input, double distance, VARIANT* offsetHow,
                                  VARIANT* bevelRatio) = 0;  // 3
  // Input with every segment replaced by a zig-zag of lines, level times over (0..20).
  virtual HRESULT ConstructKoch(IPolycurve* input, double unused, LONG level) = 0;  // 4
  // A copy of from whose free ends are prolonged to meet to; *performed tells whether any was.
  virtual HRESULT ConstructExtended(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed) = 0;  // 5
};

// Adds smoothing into Bezier curves.
struct IConstructCurve2 : public IConstructCurve {
  // Input's parts fitted by Bezier curves within fitTolerance (VT_R8, may be missing);
  // periodicWhenClosed (VT_BOOL, default TRUE) makes closed parts smooth at their start.
  virtual HRESULT ApproximateByBeziers(IPolycurve* input, VARIANT* fitTolerance, VARIANT* periodicWhenClosed) = 0;  // 6
};

// Adds the extension that lists what it added.
struct IConstructCurve3 : public IConstructCurve2 {
  // As ConstructExtended; *added (may be null) walks the segments the extension made.
  virtual HRESULT ConstructExtendedEx(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed,
                                      IEnumSegment** added) = 0;  // 7
};

// M values as a measure along the polycurve: monotonicity, interpolation, M from distance.
struct IMSegmentation : public IMCollection {
  // 1 when Ms only ascend, -1 when they only descend, else 0.
  virtual HRESULT get_MMonotonic(kovaMMonotonicEnum* monotonic) = 0;  // 7
  // The Ms at a distance along: VT_ARRAY | VT_R8, two values at the joint of two parts.
  virtual HRESULT GetMsAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT* ms) = 0;  // 8
  // Splits at distance and gives the new vertex M m.
  virtual HRESULT InsertMAtDistance(double m, double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart,
                                    VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) = 0;  // 9
  // The distances at which m occurs, ascending: VT_ARRAY | VT_R8.
  virtual HRESULT GetDistancesAtM(VARIANT_BOOL asRatio, double m, VARIANT* distances) = 0;  // 10
  // Reverses the order of the Ms along the polycurve, keeping the points.
  virtual HRESULT ReverseMsOrder() = 0;  // 11
  // Ms between two vertices by distance between their values.
  virtual HRESULT InterpolateMsBetween(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) = 0;  // 12
  // Ms from startM at the start to endM at the end, by distance.
  virtual HRESULT SetAndInterpolateMsBetween(double startM, double endM) = 0;  // 13
  // Ms = distance along (a ratio of the length when asRatio).
  virtual HRESULT SetMsAsDistance(VARIANT_BOOL asRatio) = 0;  // 14
  // Ms before and/or after the stretch between two vertices extrapolated from the Ms inside it.
  virtual HRESULT ExtrapolateMs(kovaExtrapolationEnum how, LONG fromPart, LONG fromPoint, LONG toPart,
                                LONG toPoint) = 0;  // 15
  // Fills empty Ms from the Ms around them.
  virtual HRESULT CalculateNonSimpleMs() = 0;  // 16
  // A new multipoint of the points carrying m, each moved lateralOffset sideways.
  virtual HRESULT GetPointsAtM(double m, double lateralOffset, IGeometryCollection** points) = 0;  // 17
  // A new polyline of the stretches whose Ms run from fromM to toM.
  virtual HRESULT GetSubcurveBetweenMs(double fromM, double toM, IGeometryCollection** subcurves) = 0;  // 18
};

// Adds calibration and M sequences.
struct IMSegmentation2 : public IMSegmentation {
  // Ms = offset + scale times the distance from the end nearest origin (may be null); gaps count unless ignoreGaps.
  virtual HRESULT SetMsAsDistance2(IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps) = 0;  // 19
  // Ms between two vertices, from fromM to toM by distance; updateHow: 1 interpolate, 2 extrapolate before, 4 after.
  virtual HRESULT UpdateMsByDistance(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM,
                                     double toM, LONG updateHow, VARIANT_BOOL ignoreGaps) = 0;  // 20
  // As UpdateMsByDistance, proportional to the Ms already there.
  virtual HRESULT UpdateMsByMs(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM,
                               double toM, LONG updateHow) = 0;  // 21
  // Splits at the calibration points and sets Ms between them by distance.
  virtual HRESULT CalibrateByDistance(IEnumVertex* points, LONG updateHow, VARIANT_BOOL ignoreGaps, double cutoff,
                                      IEnumSplitPoint** splitPoints) = 0;  // 22
  // Splits at the calibration points and sets Ms between them by the Ms already there.
  virtual HRESULT CalibrateByMs(IEnumVertex* points, LONG updateHow, double cutoff,
                                IEnumSplitPoint** splitPoints) = 0;  // 23
  // As GetSubcurveBetweenMs; *fromDetails and *toDetails (may be null) tell how each end was found.
  virtual HRESULT GetSubcurveBetweenMsEx(double fromM, double toM, LONG* fromDetails, LONG* toDetails,
                                         IGeometryCollection** subcurves) = 0;  // 24
  // Ms = offset + scale times the M-measure from the end nearest origin, across all parts.
  virtual HRESULT UpdateAllMsByMs(IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps) = 0;  // 25
  // A new bag of lines normal to the curve at m, length long.
  virtual HRESULT GetNormalsAtM(double m, double length, IGeometryCollection** normals) = 0;  // 26
};

// Adds the kinds of M steps present, the end Ms and orientation by M.
struct IMSegmentation3 : public IMSegmentation2 {
  // Bits: 1 some M ascends, 2 some stays level, 4 some descends, 8 some is empty.
  virtual HRESULT get_MMonotonicity(LONG* monotonicity) = 0;  // 27
  // The first and last M of the polycurve.
  virtual HRESULT QueryFirstLastM(double* first, double* last) = 0;  // 28
  // Orients and orders the parts so Ms ascend.
  virtual HRESULT OrientByMs() = 0;  // 29
};

// Z values along the polycurve.
struct IZ : public IZCollection {
  // Whether some segment is vertical (2D length 0).
  virtual HRESULT get_ZVertical(VARIANT_BOOL* vertical) = 0;  // 7
  // Zs read from a surface at every vertex.
  virtual HRESULT InterpolateFromSurface(IFunctionalSurface* surface) = 0;  // 8
  // Zs between two vertices by distance between their values.
  virtual HRESULT InterpolateZsBetween(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) = 0;  // 9
  // Fills empty Zs from the Zs around them.
  virtual HRESULT CalculateNonSimpleZs() = 0;  // 10
};

// Adds setting Zs at once.
struct IZ2 : public IZ {
  // Every vertex gets z.
  virtual HRESULT SetConstantZ(double z) = 0;  // 11
  // Every empty Z becomes z.
  virtual HRESULT SetNonSimpleZs(double z) = 0;  // 12
};

// Adds filling with options and replacing one value.
struct IVertexAttribute2 : public IVertexAttribute {
  // Fills empty values of the attribute; extrapolate fills the ends too, fillFromSingle lets
  // a part with one value fill all of it.
  virtual HRESULT CalculateNonSimpleVertexAttributes2(kovaGeometryAttributes attribute, VARIANT_BOOL extrapolate,
                                                      VARIANT_BOOL fillFromSingle) = 0;  // 12
  // Every value equal to oldValue (NaN: every empty value) becomes newValue.
  virtual HRESULT ReplaceVertexAttributes(kovaGeometryAttributes attribute, double oldValue, double newValue) = 0;  // 13
};

// A polyline: paths, reshaped, simplified as a network.
struct IPolyline : public IPolycurve {
  // Replaces the stretch between the reshape path's first and last crossings by the path.
  virtual HRESULT Reshape(IPath* reshapePath, VARIANT_BOOL* reshaped) = 0;  // 35
  // Removes degenerate segments and empty parts, splits and merges parts at their ends.
  virtual HRESULT SimplifyNetwork() = 0;  // 36
  // Not served.
  virtual HRESULT get_EnumShortestPath(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint,
                                       IEnumSegment** segments) = 0;  // 37
};

// Adds cutting that keeps pieces touching the cutter.
struct IPolyline2 : public IPolyline {
  // As Cut, also where the cutter only touches.
  virtual HRESULT TouchCut(IPolyline* cutter, IGeometry** left, IGeometry** right) = 0;  // 38
};

// Adds planar simplification.
struct IPolyline3 : public IPolyline2 {
  // Simplifies as a network, also splitting at crossings when planar.
  virtual HRESULT SimplifyEx(VARIANT_BOOL planar) = 0;  // 39
};

// Adds reshaping with attribute interpolation.
struct IPolyline4 : public IPolyline3 {
  // As Reshape; interpolate sets the attributes of the new vertices from their neighbours.
  virtual HRESULT ReshapeEx(IPath* reshapePath, VARIANT_BOOL interpolate, VARIANT_BOOL* reshaped) = 0;  // 40
};

// Adds the two curve operations of ICurve2 and ICurve3.
struct IPolyline5 : public IPolyline4 {
  // Not served by polylines: E_NOTIMPL.
  virtual HRESULT PutCoordsEx(IPoint* from, IPoint* to) = 0;  // 41
  // Every point of the polyline nearest to point within searchRadius, with its distance along.
  virtual HRESULT QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* point,
                                          VARIANT_BOOL asRatio, double* distanceFrom,
                                          IEnumPointAndDistance** points) = 0;  // 42
};

// Area, centroid and label point measured in 3D.
struct IArea3D : public IUnknown {
  // The area of the surface in 3D.
  virtual HRESULT get_Area3D(double* area) = 0;               // 3
  // A new point at the 3D centroid; the caller releases it.
  virtual HRESULT get_Centroid3D(IPoint** centroid) = 0;      // 4
  // A new label point with z; the caller releases it.
  virtual HRESULT get_LabelPoint3D(IPoint** labelPoint) = 0;  // 5
  // Writes the 3D centroid into the caller's point.
  virtual HRESULT QueryCentroid3D(IPoint* centroid) = 0;      // 6
  // Writes the label point with z into the caller's point.
  virtual HRESULT QueryLabelPoint3D(IPoint* labelPoint) = 0;  // 7
};

VX_INTERFACE_IID(ITopologicalOperator3, IID_ITopologicalOperator3);
VX_INTERFACE_IID(ITopologicalOperator4, IID_ITopologicalOperator4);
VX_INTERFACE_IID(ITopologicalOperator5, IID_ITopologicalOperator5);
VX_INTERFACE_IID(IWin32Shape2, IID_IWin32Shape2);
VX_INTERFACE_IID(ISpatialIndex2, IID_ISpatialIndex2);
VX_INTERFACE_IID(IOpenGLShape, IID_IOpenGLShape);
VX_INTERFACE_IID(ITriangulatedShape, IID_ITriangulatedShape);
VX_INTERFACE_IID(INetworkShape, IID_INetworkShape);
VX_INTERFACE_IID(IPolycurve3D, IID_IPolycurve3D);
VX_INTERFACE_IID(IPolycurve, IID_IPolycurve);
VX_INTERFACE_IID(IPolygon, IID_IPolygon);
VX_INTERFACE_IID(IPolygon2, IID_IPolygon2);
VX_INTERFACE_IID(IPolygon3, IID_IPolygon3);
VX_INTERFACE_IID(IPolygon4, IID_IPolygon4);
VX_INTERFACE_IID(IPolygon5, IID_IPolygon5);
VX_INTERFACE_IID(IArea3D, IID_IArea3D);
VX_INTERFACE_IID(IPolycurve2, IID_IPolycurve2);
VX_INTERFACE_IID(IPolycurve3, IID_IPolycurve3);
VX_INTERFACE_IID(IPolycurve4, IID_IPolycurve4);
VX_INTERFACE_IID(IConstructCurve, IID_IConstructCurve);
VX_INTERFACE_IID(IConstructCurve2, IID_IConstructCurve2);
VX_INTERFACE_IID(IConstructCurve3, IID_IConstructCurve3);
VX_INTERFACE_IID(IMSegmentation, IID_IMSegmentation);
VX_INTERFACE_IID(IMSegmentation2, IID_IMSegmentation2);
VX_INTERFACE_IID(IMSegmentation3, IID_IMSegmentation3);
VX_INTERFACE_IID(IZ, IID_IZ);
VX_INTERFACE_IID(IZ2, IID_IZ2);
VX_INTERFACE_IID(IVertexAttribute2, IID_IVertexAttribute2);
VX_INTERFACE_IID(IPolyline, IID_IPolyline);
VX_INTERFACE_IID(IPolyline2, IID_IPolyline2);
VX_INTERFACE_IID(IPolyline3, IID_IPolyline3);
VX_INTERFACE_IID(IPolyline4, IID_IPolyline4);
VX_INTERFACE_IID(IPolyline5, IID_IPolyline5);
