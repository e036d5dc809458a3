// Geometry interfaces: the IGeometry family, the point and every interface it answers, and
// the enumerations and flag words of the geometry types and the shape buffer.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
#pragma once

#include "vexa/iids.h"
#include "vexa/platform/windows.h"
#include "vexa/wks.h"

struct ISpatialReference;
struct IEnvelope;
struct ILine;
struct ICurve;
struct ISegment;
struct IPointCollection;
struct IPolycurve;
struct IPolygon;
struct ITransformation;
struct IVector3D;
struct IEnumGeometry;
struct IGeometryCollection;
struct IPoint;

// ---- Enumerations ------------------------------------------------------------------------

enum kovaGeometryType {
  kovaGeometryNull = 0,
  kovaGeometryPoint = 1,
  kovaGeometryMultipoint = 2,
  kovaGeometryPolyline = 3,
  kovaGeometryPolygon = 4,
  kovaGeometryEnvelope = 5,
  kovaGeometryPath = 6,
  kovaGeometryAny = 7,
  kovaGeometryMultiPatch = 9,
  kovaGeometryRing = 11,
  kovaGeometryLine = 13,
  kovaGeometryCircularArc = 14,
  kovaGeometryBezier3Curve = 15,
  kovaGeometryEllipticArc = 16,
  kovaGeometryBag = 17,
  kovaGeometryTriangleStrip = 18,
  kovaGeometryTriangleFan = 19,
  kovaGeometryRay = 20,
  kovaGeometrySphere = 21,
  kovaGeometryTriangles = 22
};

enum kovaGeometryDimension {
  kovaGeometry0Dimension = 1,
  kovaGeometry1Dimension = 2,
  kovaGeometry2Dimension = 4,
  kovaGeometry25Dimension = 5,
  kovaGeometry3Dimension = 6,
  kovaGeometryNoDimension = -1
};

// Vertex attributes, as single codes and as masks.
enum kovaGeometryAttributes {
  kovaAttrPointID = 16,
  kovaAttrM = 64,
  kovaAttrZ = 128
};

enum kovaSegmentExtension {
  kovaNoExtension = 0,
  kovaExtendTangentAtFrom = 1,
  kovaExtendEmbeddedAtFrom = 2,
  kovaExtendTangentAtTo = 4,
  kovaExtendEmbeddedAtTo = 8,
  kovaExtendTangents = 5,
  kovaExtendEmbedded = 10
};

enum kovaTransformDirection { kovaTransformForward = 0, kovaTransformReverse = 1 };

enum kovaMGRSModeEnum { kovaMGRSMode_Automatic = 0, kovaMGRSMode_NewStyle = 1, kovaMGRSMode_OldStyle = 2 };

// Shape type codes: the low byte of a shape buffer's type word.
enum kovaShapeType {
  kovaShapeNull = 0,
  kovaShapePoint = 1,
  kovaShapePolyline = 3,
  kovaShapePolygon = 5,
  kovaShapeMultipoint = 8,
  kovaShapePointZ = 9,
  kovaShapePolylineZ = 10,
  kovaShapePointZM = 11,
  kovaShapePolylineZM = 13,
  kovaShapePolygonZM = 15,
  kovaShapeMultipointZM = 18,
  kovaShapePolygonZ = 19,
  kovaShapeMultipointZ = 20,
  kovaShapePointM = 21,
  kovaShapePolylineM = 23,
  kovaShapePolygonM = 25,
  kovaShapeMultipointM = 28,
  kovaShapeMultiPatchM = 31,
  kovaShapeMultiPatch = 32,
  kovaShapeGeneralPolyline = 50,
  kovaShapeGeneralPolygon = 51,
  kovaShapeGeneralPoint = 52,
  kovaShapeGeneralMultipoint = 53,
  kovaShapeGeneralMultiPatch = 54
};

// Modifier bits: the top byte of a type word.
enum kovaShapeModifiers : uint32_t {
  kovaShapeHasZs = 0x80000000u,
  kovaShapeHasMs = 0x40000000u,
  kovaShapeHasCurves = 0x20000000u,
  kovaShapeHasIDs = 0x10000000u,
  kovaShapeHasNormals = 0x08000000u,
  kovaShapeHasTextures = 0x04000000u,
  kovaShapeHasMaterials = 0x01000000u,
  kovaShapeModifierMask = 0xFF000000u,
  kovaShapeBasicTypeMask = 0x000000FFu
};

// Export flags of get_KOVAShapeSizeEx2 / ExportToKOVAShapeEx2.
enum kovaShapeExportFlags {
  kovaShapeExportDefaults = 0,
  kovaShapeExportAngularDensify = 1,
  kovaShapeExportDistanceDensify = 2,
  kovaShapeExportDeviationDensify = 4,
  kovaShapeExportNoNaNReplace = 8,
  kovaShapeExportStripZs = 16,
  kovaShapeExportStripMs = 32,
  kovaShapeExportStripIDs = 64,
  kovaShapeExportStripTextures = 128,
  kovaShapeExportStripNormals = 256,
  kovaShapeExportStripMaterials = 512,
  kovaShapeExportTrueCurves = 1024,
  kovaShapeExportMultiPatchOwn = 2048
};

// Import flags of ImportFromKOVAShapeEx.
enum kovaShapeImportFlags {
  kovaShapeImportDefaults = 0,
  kovaShapeImportNonTrusted = 2,
  kovaShapeImportAttach = 4
};

// ---- Interface identifiers ---------------------------------------------------------------

// {BDE28565-3F9F-419C-A0B2-D8AC09B97E44}
VX_DEFINE_GUID(IID_IGeometry, 0xBDE28565, 0x3F9F, 0x419C, 0xA0, 0xB2, 0xD8, 0xAC, 0x09, 0xB9, 0x7E, 0x44);
// {D61AD3F3-EFAE-4740-9B24-E063E45BC08A}
VX_DEFINE_GUID(IID_IGeometry2, 0xD61AD3F3, 0xEFAE, 0x4740, 0x9B, 0x24, 0xE0, 0x63, 0xE4, 0x5B, 0xC0, 0x8A);
// {C619B2F0-7E6F-44D5-A170-069558B4BFEA}
VX_DEFINE_GUID(IID_IGeometry3, 0xC619B2F0, 0x7E6F, 0x44D5, 0xA1, 0x70, 0x06, 0x95, 0x58, 0xB4, 0xBF, 0xEA);
// {F6214D45-C425-4A67-9017-98A1585298A2}
VX_DEFINE_GUID(IID_IGeometry4, 0xF6214D45, 0xC425, 0x4A67, 0x90, 0x17, 0x98, 0xA1, 0x58, 0x52, 0x98, 0xA2);
// {A9072946-2212-4122-811E-C7D6172225F8}
VX_DEFINE_GUID(IID_IGeometry5, 0xA9072946, 0x2212, 0x4122, 0x81, 0x1E, 0xC7, 0xD6, 0x17, 0x22, 0x25, 0xF8);
// {FD52E295-14FA-42B2-97BE-DB2887B86146}
VX_DEFINE_GUID(IID_IPoint, 0xFD52E295, 0x14FA, 0x42B2, 0x97, 0xBE, 0xDB, 0x28, 0x87, 0xB8, 0x61, 0x46);
// {79420CC2-2D95-4AD0-95A1-8308CA86BD44}
VX_DEFINE_GUID(IID_IMAware, 0x79420CC2, 0x2D95, 0x4AD0, 0x95, 0xA1, 0x83, 0x08, 0xCA, 0x86, 0xBD, 0x44);
// {6B54EE82-7190-4806-8CF5-33265B36E6C9}
VX_DEFINE_GUID(IID_IZAware, 0x6B54EE82, 0x7190, 0x4806, 0x8C, 0xF5, 0x33, 0x26, 0x5B, 0x36, 0xE6, 0xC9);
// {0AD5A79C-F804-4058-A449-C1F5106B4AFC}
VX_DEFINE_GUID(IID_IPointIDAware, 0x0AD5A79C, 0xF804, 0x4058, 0xA4, 0x49, 0xC1, 0xF5, 0x10, 0x6B, 0x4A, 0xFC);
// {BEFFFF6E-236A-4846-BC54-5177EDECD007}
VX_DEFINE_GUID(IID_IConstructPoint, 0xBEFFFF6E, 0x236A, 0x4846, 0xBC, 0x54, 0x51, 0x77, 0xED, 0xEC, 0xD0, 0x07);
// {E08B8580-CE08-4728-B408-4CD212AA0E23}
VX_DEFINE_GUID(IID_IConstructPoint2, 0xE08B8580, 0xCE08, 0x4728, 0xB4, 0x08, 0x4C, 0xD2, 0x12, 0xAA, 0x0E, 0x23);
// {5D2CAC35-FB46-4C22-8087-6367D1E55333}
VX_DEFINE_GUID(IID_IRelationalOperator, 0x5D2CAC35, 0xFB46, 0x4C22, 0x80, 0x87, 0x63, 0x67, 0xD1, 0xE5, 0x53, 0x33);
// {99D32C58-1627-4958-BB32-D12289380533}
VX_DEFINE_GUID(IID_IProximityOperator, 0x99D32C58, 0x1627, 0x4958, 0xBB, 0x32, 0xD1, 0x22, 0x89, 0x38, 0x05, 0x33);
// {DBDA42C0-8823-4E40-912C-C37B81C7DC87}
VX_DEFINE_GUID(IID_ITopologicalOperator, 0xDBDA42C0, 0x8823, 0x4E40, 0x91, 0x2C, 0xC3, 0x7B, 0x81, 0xC7, 0xDC, 0x87);
// {E75F20C6-A1FD-4EF1-A607-7A1F2068F261}
VX_DEFINE_GUID(IID_IHitTest, 0xE75F20C6, 0xA1FD, 0x4EF1, 0xA6, 0x07, 0x7A, 0x1F, 0x20, 0x68, 0xF2, 0x61);
// {F44FCC91-AA23-4980-996D-55182649C33B}
VX_DEFINE_GUID(IID_IWkb, 0xF44FCC91, 0xAA23, 0x4980, 0x99, 0x6D, 0x55, 0x18, 0x26, 0x49, 0xC3, 0x3B);
// {E9CEA62C-065A-49BE-BB40-1105D27F4E26}
VX_DEFINE_GUID(IID_IKOVAShape, 0xE9CEA62C, 0x065A, 0x49BE, 0xBB, 0x40, 0x11, 0x05, 0xD2, 0x7F, 0x4E, 0x26);
// {1F88D844-983D-43BB-987A-6B2AC9613254}
VX_DEFINE_GUID(IID_IKOVAShape2, 0x1F88D844, 0x983D, 0x43BB, 0x98, 0x7A, 0x6B, 0x2A, 0xC9, 0x61, 0x32, 0x54);
// {8A5BDBEE-2A33-4E9B-A4EB-AECAF7F2A126}
VX_DEFINE_GUID(IID_IWin32Shape, 0x8A5BDBEE, 0x2A33, 0x4E9B, 0xA4, 0xEB, 0xAE, 0xCA, 0xF7, 0xF2, 0xA1, 0x26);
// {F6BE26D9-A22C-4883-9E9E-2CF89B0CC607}
VX_DEFINE_GUID(IID_ITransform2D, 0xF6BE26D9, 0xA22C, 0x4883, 0x9E, 0x9E, 0x2C, 0xF8, 0x9B, 0x0C, 0xC6, 0x07);
// {DD2FEBA7-7372-4867-84ED-01DE52B186C4}
VX_DEFINE_GUID(IID_ITransform3D, 0xDD2FEBA7, 0x7372, 0x4867, 0x84, 0xED, 0x01, 0xDE, 0x52, 0xB1, 0x86, 0xC4);
// {76673E96-FE39-4F0E-BFCF-3D246798D9DF}
VX_DEFINE_GUID(IID_IAttributeAwareness, 0x76673E96, 0xFE39, 0x4F0E, 0xBF, 0xCF, 0x3D, 0x24, 0x67, 0x98, 0xD9, 0xDF);
// {60AD58E1-20D2-4BA2-BB2F-68F2546B4129}
VX_DEFINE_GUID(IID_IPointAttributes, 0x60AD58E1, 0x20D2, 0x4BA2, 0xBB, 0x2F, 0x68, 0xF2, 0x54, 0x6B, 0x41, 0x29);
// {83FFBC51-886F-41F8-95CA-CA03EC464CE0}
VX_DEFINE_GUID(IID_IPointAttributes2, 0x83FFBC51, 0x886F, 0x41F8, 0x95, 0xCA, 0xCA, 0x03, 0xEC, 0x46, 0x4C, 0xE0);
// {3D48A310-BAB4-47CD-A861-0605A68D8CB3}
VX_DEFINE_GUID(IID_IMSnap, 0x3D48A310, 0xBAB4, 0x47CD, 0xA8, 0x61, 0x06, 0x05, 0xA6, 0x8D, 0x8C, 0xB3);
// {285317F0-9332-4207-8E6C-389D129413B6}
VX_DEFINE_GUID(IID_IConversionMGRS, 0x285317F0, 0x9332, 0x4207, 0x8E, 0x6C, 0x38, 0x9D, 0x12, 0x94, 0x13, 0xB6);
// {47D53176-0CB2-4D2A-94AD-D10037E7A8AC}
VX_DEFINE_GUID(IID_IProximityOperator3D, 0x47D53176, 0x0CB2, 0x4D2A, 0x94, 0xAD, 0xD1, 0x00, 0x37, 0xE7, 0xA8, 0xAC);
// {CA0E9817-159E-4275-B31A-BEBE788E5068}
VX_DEFINE_GUID(IID_IRelationalOperator3D, 0xCA0E9817, 0x159E, 0x4275, 0xB3, 0x1A, 0xBE, 0xBE, 0x78, 0x8E, 0x50, 0x68);
// {8EEB9FD0-566E-46AD-ADBF-DF0990F71F59}
VX_DEFINE_GUID(IID_IVRXShape, 0x8EEB9FD0, 0x566E, 0x46AD, 0xAD, 0xBF, 0xDF, 0x09, 0x90, 0xF7, 0x1F, 0x59);
// {706AB6C4-559B-49D0-B910-90BDB940659F}
VX_DEFINE_GUID(IID_IEnvelope, 0x706AB6C4, 0x559B, 0x49D0, 0xB9, 0x10, 0x90, 0xBD, 0xB9, 0x40, 0x65, 0x9F);

// ---- The IGeometry family ----------------------------------------------------------------

// What every geometry answers: its type, spatial reference, emptiness, extent and projection.
struct IGeometry : public IUnknown {
  // The geometry's type (kovaGeometryPoint, kovaGeometryPolyline, ...).
  virtual HRESULT get_GeometryType(kovaGeometryType* type) = 0;                       // 3
  // The topological dimension: 0 for points, 1 for curves, 2 for areas and envelopes.
  virtual HRESULT get_Dimension(kovaGeometryDimension* dimension) = 0;                // 4
  // The spatial reference (null when none); the caller releases it.
  virtual HRESULT get_SpatialReference(ISpatialReference** sr) = 0;                   // 5
  // Takes sr by reference (AddRef) without changing coordinates; null removes it.
  virtual HRESULT putref_SpatialReference(ISpatialReference* sr) = 0;                 // 6
  // Whether the geometry has no coordinates.
  virtual HRESULT get_IsEmpty(VARIANT_BOOL* empty) = 0;                               // 7
  // Drops every coordinate; attribute awareness and the spatial reference stay.
  virtual HRESULT SetEmpty() = 0;                                                     // 8
  // Writes the extent into the caller's envelope (set empty for an empty geometry).
  virtual HRESULT QueryEnvelope(IEnvelope* envelope) = 0;                             // 9
  // A new envelope of the extent; the caller releases it.
  virtual HRESULT get_Envelope(IEnvelope** envelope) = 0;                             // 10
  // Converts the coordinates into sr and takes it as spatial reference; E_NOTIMPL where a geometry cannot project yet.
  virtual HRESULT Project(ISpatialReference* sr) = 0;                                 // 11
  // Rounds the coordinates to the spatial reference's resolution.
  virtual HRESULT SnapToSpatialReference() = 0;                                       // 12
  // Moves longitudes into the geographic system's range around its central meridian.
  virtual HRESULT GeoNormalize() = 0;                                                 // 13
  // As GeoNormalize, with the range starting at longitude.
  virtual HRESULT GeoNormalizeFromLongitude(double longitude) = 0;                    // 14
};

// Adds projection with a datum transformation and densification.
struct IGeometry2 : public IGeometry {
  // Projects into sr through transformation in direction, densifying curves by angle, length or deviation while doing so.
  virtual HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                            VARIANT_BOOL bAngularDensify, double maxSegmentLength, double maxDeviation) = 0;  // 15
};

// Adds the extent as a plain record.
struct IGeometry3 : public IGeometry2 {
  // Writes the x,y extent into a WKSEnvelope (NaN for an empty geometry).
  virtual HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) = 0;  // 16
};

// Adds the change flag that every edit sets.
struct IGeometry4 : public IGeometry3 {
  // Whether the geometry changed since the flag was last cleared.
  virtual HRESULT get_Changed(VARIANT_BOOL* changed) = 0;  // 17
  // Sets or clears the change flag.
  virtual HRESULT put_Changed(VARIANT_BOOL changed) = 0;   // 18
};

// Adds projection with a hint and the true centroid.
struct IGeometry5 : public IGeometry4 {
  // Projects as Project; the hint lets the projection engine choose a faster path.
  virtual HRESULT Project5(ISpatialReference* sr, LONG projectionHint) = 0;  // 19
  // Projects as ProjectEx with a projection hint.
  virtual HRESULT ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                             VARIANT_BOOL bAngularDensify, double maxSegmentLength, double maxDeviation,
                             LONG projectionHint) = 0;  // 20
  // A new point at the geometry's centroid; the caller releases it.
  virtual HRESULT get_CentroidEx(IPoint** centroid) = 0;  // 21
};

// ---- The point ---------------------------------------------------------------------------

// A point with x, y and optional z, m and point identifier.
struct IPoint : public IGeometry {
  // The x and y; VX_E_EMPTY (with NaN) for an empty point.
  virtual HRESULT QueryCoords(double* x, double* y) = 0;                        // 15
  // Sets x and y; the point is no longer empty.
  virtual HRESULT PutCoords(double x, double y) = 0;                            // 16
  // The x; VX_E_EMPTY (with NaN) for an empty point.
  virtual HRESULT get_X(double* x) = 0;                                         // 17
  // Sets the x.
  virtual HRESULT put_X(double x) = 0;                                          // 18
  // The y; VX_E_EMPTY (with NaN) for an empty point.
  virtual HRESULT get_Y(double* y) = 0;                                         // 19
  // Sets the y.
  virtual HRESULT put_Y(double y) = 0;                                          // 20
  // The z (NaN when unset); VX_E_EMPTY for an empty point.
  virtual HRESULT get_Z(double* z) = 0;                                         // 21
  // Sets the z; the point need not be z aware to keep it.
  virtual HRESULT put_Z(double z) = 0;                                          // 22
  // The m (NaN when unset); VX_E_EMPTY for an empty point.
  virtual HRESULT get_M(double* m) = 0;                                         // 23
  // Sets the m.
  virtual HRESULT put_M(double m) = 0;                                          // 24
  // The point identifier (0 when unset); VX_E_EMPTY for an empty point.
  virtual HRESULT get_ID(LONG* id) = 0;                                         // 25
  // Sets the point identifier.
  virtual HRESULT put_ID(LONG id) = 0;                                          // 26
  // One of x, y, z, m and identifier by kovaGeometryAttributes.
  virtual HRESULT get_VertexAttribute(kovaGeometryAttributes attribute, double* value) = 0;  // 27
  // Sets one of x, y, z, m and identifier by kovaGeometryAttributes.
  virtual HRESULT put_VertexAttribute(kovaGeometryAttributes attribute, double value) = 0;   // 28
  // Moves the point along the ray from anchor so it lies distance away from it.
  virtual HRESULT ConstrainDistance(double distance, IPoint* anchor) = 0;                    // 29
  // Moves the point onto the line through anchor at angle (radians); allowOpposite keeps it on the opposite ray.
  virtual HRESULT ConstrainAngle(double angle, IPoint* anchor, VARIANT_BOOL allowOpposite) = 0;  // 30
  // Orders by x, then y, then attributes, within the xy resolution: -1, 0 or 1; an empty point comes first.
  virtual HRESULT Compare(IPoint* other, LONG* result) = 0;                                  // 31
};

// Whether a geometry's m values count.
struct IMAware : public IUnknown {
  // Whether m values are part of the geometry.
  virtual HRESULT get_MAware(VARIANT_BOOL* aware) = 0;    // 3
  // Makes m values part of the geometry or not; the values are kept either way.
  virtual HRESULT put_MAware(VARIANT_BOOL aware) = 0;     // 4
  // Whether every m value is a number (not NaN).
  virtual HRESULT get_MSimple(VARIANT_BOOL* simple) = 0;  // 5
  // Sets every m value to NaN.
  virtual HRESULT DropMs() = 0;                           // 6
};

// Whether a geometry's z values count.
struct IZAware : public IUnknown {
  // Whether z values are part of the geometry.
  virtual HRESULT get_ZAware(VARIANT_BOOL* aware) = 0;    // 3
  // Makes z values part of the geometry or not; the values are kept either way.
  virtual HRESULT put_ZAware(VARIANT_BOOL aware) = 0;     // 4
  // Whether every z value is a number (not NaN).
  virtual HRESULT get_ZSimple(VARIANT_BOOL* simple) = 0;  // 5
  // Sets every z value to NaN.
  virtual HRESULT DropZs() = 0;                           // 6
};

// Whether a geometry's point identifiers count.
struct IPointIDAware : public IUnknown {
  // Whether point identifiers are part of the geometry.
  virtual HRESULT get_PointIDAware(VARIANT_BOOL* aware) = 0;    // 3
  // Makes point identifiers part of the geometry or not; the values are kept either way.
  virtual HRESULT put_PointIDAware(VARIANT_BOOL aware) = 0;     // 4
  // Whether the point identifiers are valid.
  virtual HRESULT get_PointIDSimple(VARIANT_BOOL* simple) = 0;  // 5
  // Sets every point identifier to 0.
  virtual HRESULT DropPointIDs() = 0;                           // 6
};

// Constructs the point from other geometries; each method replaces its coordinates.
struct IConstructPoint : public IUnknown {
  // The point distance along curve (a ratio of its length when asRatio), extended past its ends as extension allows.
  virtual HRESULT ConstructAlong(ICurve* curve, kovaSegmentExtension extension, double distance,
                                 VARIANT_BOOL asRatio) = 0;                                        // 3
  // The point distance away from from, in the direction angle (radians, counter-clockwise from the x axis).
  virtual HRESULT ConstructAngleDistance(IPoint* from, double angle, double distance) = 0;         // 4
  // The point distance beyond line's end, turned by angle (radians) from its direction.
  virtual HRESULT ConstructDeflection(ILine* line, double distance, double angle) = 0;             // 5
  // The apex of the triangle over baseLine with the given angles at its ends, on the chosen side.
  virtual HRESULT ConstructDeflectionIntersection(ILine* baseLine, double startAngle, double endAngle,
                                                  VARIANT_BOOL onRightSide) = 0;                   // 6
  // The point from which p1-p2 and p2-p3 are seen under the given angles; *arcAngle tells how well conditioned it is.
  virtual HRESULT ConstructThreePointResection(IPoint* p1, double angle1, IPoint* p2, double angle2, IPoint* p3,
                                               double* arcAngle) = 0;                              // 7
  // The point along curve (as ConstructAlong), then offset to its side (left positive).
  virtual HRESULT ConstructOffset(ICurve* curve, kovaSegmentExtension extension, double distance,
                                  VARIANT_BOOL asRatio, double offset) = 0;                        // 8
  // The point distance from p along the direction of segment.
  virtual HRESULT ConstructParallel(ISegment* segment, kovaSegmentExtension extension, IPoint* p,
                                    double distance) = 0;                                          // 9
  // The point distance from through along the bisector of the angle from-through-to.
  virtual HRESULT ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double distance,
                                         VARIANT_BOOL useAcuteAngle) = 0;                          // 10
  // The point distance from p perpendicular to segment (flip for the other side).
  virtual HRESULT ConstructPerpendicular(ISegment* segment, kovaSegmentExtension extension, IPoint* p,
                                         double distance, VARIANT_BOOL flip) = 0;                  // 11
  // The intersection of the rays from p1 at angle1 and from p2 at angle2; VX_E_DEGENERATE_CONSTRUCTION for parallel rays.
  virtual HRESULT ConstructAngleIntersection(IPoint* p1, double angle1, IPoint* p2, double angle2) = 0;  // 12
};

// Adds the average of a point collection.
struct IConstructPoint2 : public IConstructPoint {
  // The average of the collection's points, weighted by one of their attributes (kovaAttrX for none).
  virtual HRESULT ConstructAverage(IPointCollection* points, kovaGeometryAttributes weightAttribute) = 0;  // 13
};

// Spatial relations between two geometries, within the spatial reference's tolerance.
struct IRelationalOperator : public IUnknown {
  // Whether both cover the same point set.
  virtual HRESULT Equals(IGeometry* other, VARIANT_BOOL* equals) = 0;                      // 3
  // Whether they meet only at their boundaries.
  virtual HRESULT Touches(IGeometry* other, VARIANT_BOOL* touches) = 0;                    // 4
  // Whether other lies inside this geometry.
  virtual HRESULT Contains(IGeometry* other, VARIANT_BOOL* contains) = 0;                  // 5
  // Whether this geometry lies inside other.
  virtual HRESULT Within(IGeometry* other, VARIANT_BOOL* within) = 0;                      // 6
  // Whether they have no point in common.
  virtual HRESULT Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) = 0;                  // 7
  // Whether their interiors meet in a geometry of lower dimension.
  virtual HRESULT Crosses(IGeometry* other, VARIANT_BOOL* crosses) = 0;                    // 8
  // Whether they share part of their interiors, of their own dimension, and neither contains the other.
  virtual HRESULT Overlaps(IGeometry* other, VARIANT_BOOL* overlaps) = 0;                  // 9
  // Evaluates a relation given as a matrix description text.
  virtual HRESULT Relation(IGeometry* other, BSTR relationDescription, VARIANT_BOOL* relation) = 0;  // 10
};

// Nearest points and distances.
struct IProximityOperator : public IUnknown {
  // The geometry's point nearest to p (extension: whether segment ends extend), into the caller's point.
  virtual HRESULT QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) = 0;     // 3
  // As QueryNearestPoint, as a new point the caller releases.
  virtual HRESULT ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) = 0;   // 4
  // The shortest distance between the two geometries (0 when they meet).
  virtual HRESULT ReturnDistance(IGeometry* other, double* distance) = 0;                               // 5
};

// Simplification and the operations that build new geometries from two.
struct ITopologicalOperator : public IUnknown {
  // Whether the geometry is topologically simple (no self-intersections, proper ring orientation).
  virtual HRESULT get_IsSimple(VARIANT_BOOL* simple) = 0;                                  // 3
  // Whether simplicity is already known, without checking.
  virtual HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) = 0;                        // 4
  // Makes the geometry simple in place.
  virtual HRESULT Simplify() = 0;                                                          // 5
  // A new polygon of every point within distance; the caller releases it.
  virtual HRESULT Buffer(double distance, IGeometry** result) = 0;                         // 6
  // A new geometry of the convex hull; the caller releases it.
  virtual HRESULT ConvexHull(IGeometry** hull) = 0;                                        // 7
  // A new geometry of the common part, of the given dimension; the caller releases it.
  virtual HRESULT Intersect(IGeometry* other, kovaGeometryDimension dimension, IGeometry** result) = 0;  // 8
  // A new geometry of both together; the caller releases it.
  virtual HRESULT Union(IGeometry* other, IGeometry** result) = 0;                         // 9
  // Replaces this geometry with the union of every geometry enumerated.
  virtual HRESULT ConstructUnion(IEnumGeometry* geometries) = 0;                           // 10
  // A new geometry of this one without other; the caller releases it.
  virtual HRESULT Difference(IGeometry* other, IGeometry** result) = 0;                    // 11
  // A new geometry of what lies in exactly one of the two; the caller releases it.
  virtual HRESULT SymmetricDifference(IGeometry* other, IGeometry** result) = 0;           // 12
  // Cuts the geometry to the envelope in place.
  virtual HRESULT Clip(IEnvelope* clipper) = 0;                                            // 13
  // Writes the part inside the envelope into the caller's geometry.
  virtual HRESULT QueryClipped(IEnvelope* clipper, IGeometry* result) = 0;                 // 14
  // As QueryClipped, densifying the clipped edges at denseDistance.
  virtual HRESULT QueryClippedDense(IEnvelope* clipper, double denseDistance, IGeometry* result) = 0;  // 15
  // Splits the geometry by cutter into new left and right geometries; the caller releases both.
  virtual HRESULT Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) = 0;        // 16
  // A new geometry of the boundary (a polygon's rings as a polyline, a polyline's ends as a multipoint); the caller releases it.
  virtual HRESULT get_Boundary(IGeometry** boundary) = 0;                                  // 17
  // Clips in place as Clip, densifying the clipped edges at denseDistance.
  virtual HRESULT ClipDense(IEnvelope* clipper, double denseDistance) = 0;                 // 18
  // An internal handle to the topology engine's cache; not for clients.
  virtual HRESULT get_TopologyCache(LONG_PTR* cache) = 0;                                  // 19
};

// Finds the vertex, boundary or centroid nearest to a query point within a radius.
struct IHitTest : public IUnknown {
  // Searches the part types asked for within searchRadius; fills the hit point, distance, part and segment, side, and *hit.
  virtual HRESULT HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint,
                          double* hitDistance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                          VARIANT_BOOL* hit) = 0;  // 3
};

// Well-known binary.
// Reads and writes the geometry in well-known binary.
struct IWkb : public IUnknown {
  // The bytes ExportToWkb writes.
  virtual HRESULT get_WkbSize(LONG* size) = 0;                    // 3
  // Writes the WKB into the caller's buffer, whose capacity *size gives; *size says the bytes written.
  virtual HRESULT ExportToWkb(LONG* size, BYTE* buffer) = 0;      // 4
  // Replaces the geometry with the WKB of *size bytes; bad bytes fail and leave it as it was.
  virtual HRESULT ImportFromWkb(LONG* size, BYTE* buffer) = 0;    // 5
};

// The shape buffer. Importers take the buffer's length in *size and answer the bytes read.
// Reads and writes the geometry in the shape buffer.
struct IKOVAShape : public IUnknown {
  // The shape type word and modifier bits the geometry exports as.
  virtual HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) = 0;                          // 3
  // The bytes ExportToKOVAShape writes.
  virtual HRESULT get_KOVAShapeSize(LONG* size) = 0;                                            // 4
  // The bytes ExportToKOVAShapeEx writes with the given modifiers.
  virtual HRESULT get_KOVAShapeSizeEx(LONG modifiers, LONG* size) = 0;                          // 5
  // Replaces the geometry with a trusted buffer of *size bytes, copying it.
  virtual HRESULT ImportFromKOVAShape(LONG* size, BYTE* buffer) = 0;                            // 6
  // As ImportFromKOVAShape, checking every count and value; bad bytes fail and leave the geometry as it was.
  virtual HRESULT NonTrustedImportFromKOVAShape(LONG* size, BYTE* buffer) = 0;                  // 7
  // Uses the caller's buffer in place instead of copying it: the buffer must outlive the geometry's use of it.
  virtual HRESULT AttachToKOVAShape(LONG* size, BYTE* buffer) = 0;                              // 8
  // Writes the buffer into the caller's memory, whose capacity *size gives; *size says the bytes written.
  virtual HRESULT ExportToKOVAShape(LONG* size, BYTE* buffer) = 0;                              // 9
  // As ExportToKOVAShape with the given modifiers; replaceNaNs writes no-data values for NaN.
  virtual HRESULT ExportToKOVAShapeEx(LONG modifiers, VARIANT_BOOL replaceNaNs, LONG* size, BYTE* buffer) = 0;  // 10
  // The byte offset of a modifier's block (z, m, curves, ids) in the exported buffer, -1 when absent.
  virtual HRESULT GetModifierOffset(LONG modifier, LONG* offset) = 0;                           // 11
};

// Adds export and import controlled by flag words.
struct IKOVAShape2 : public IKOVAShape {
  // The bytes ExportToKOVAShapeEx2 writes with exportFlags.
  virtual HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) = 0;                       // 12
  // Writes the buffer with kovaShapeExportFlags (densify, strip attributes, keep NaN) into the caller's memory.
  virtual HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) = 0;         // 13
  // Imports with kovaShapeImportFlags: non-trusted checks everything, attach uses the buffer in place.
  virtual HRESULT ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer) = 0;        // 14
};

// Integer drawing records; buffer points at the caller's pointer to the record memory. *size is
// the capacity of that memory on entry and the bytes written on return. A point, envelope or
// segment whose record does not fit writes nothing and fails with E_INVALIDARG; a polyline or
// polygon instead writes into a new block from CoTaskMemAlloc, stored through buffer, which
// the caller frees with CoTaskMemFree. clip, flag and allocated serve the polycurve forms,
// which write *allocated (a short; a polycurve's flag is whether it diced the records).
// Writes drawing records in device coordinates.
struct IWin32Shape : public IUnknown {
  // Writes the drawing record of the geometry transformed (and clipped to clip) into the caller's memory.
  virtual HRESULT ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer,
                                     short flag, short* allocated) = 0;  // 3
};

// Moves, scales, rotates and transforms in the plane, in place.
struct ITransform2D : public IUnknown {
  // Moves by dx, dy.
  virtual HRESULT Move(double dx, double dy) = 0;                                     // 3
  // Moves by the vector from the line's start to its end.
  virtual HRESULT MoveVector(ILine* v) = 0;                                           // 4
  // Scales by sx, sy about origin.
  virtual HRESULT Scale(IPoint* origin, double sx, double sy) = 0;                    // 5
  // Rotates about origin by angle (radians, counter-clockwise).
  virtual HRESULT Rotate(IPoint* origin, double angle) = 0;                           // 6
  // Applies transformation in direction; VX_E_TRANSFORM_UNSUPPORTED for a transformation the geometry cannot follow.
  virtual HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) = 0;  // 7
};

// Moves, scales, rotates and transforms in space, in place.
struct ITransform3D : public IUnknown {
  // Moves by dx, dy, dz.
  virtual HRESULT Move3D(double dx, double dy, double dz) = 0;                        // 3
  // Moves by the vector.
  virtual HRESULT MoveVector3D(IVector3D* v) = 0;                                     // 4
  // Scales by sx, sy, sz about origin.
  virtual HRESULT Scale3D(IPoint* origin, double sx, double sy, double sz) = 0;       // 5
  // Rotates about the axis through the origin by angle (radians).
  virtual HRESULT RotateVector3D(IVector3D* axis, double angle) = 0;                  // 6
  // Applies a 3D transformation in direction.
  virtual HRESULT Transform3D(kovaTransformDirection direction, IUnknown* transformation) = 0;  // 7
  // A new geometry of this one projected onto the plane given by origin, x axis and normal; the caller releases it.
  virtual HRESULT ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) = 0;  // 8
};

// One vertex's attribute record as it crosses the interfaces.
struct _kovaPointAttributes {
  double z;
  double m;
  LONG id;
  BYTE awareness;
};

// Attribute awareness as bit masks (z, m, ids), for all attributes at once.
struct IAttributeAwareness : public IUnknown {
  // The attributes the geometry is aware of.
  virtual HRESULT get_AttributeAwareness(LONG* mask) = 0;    // 3
  // Sets the attributes the geometry is aware of; the values are kept.
  virtual HRESULT put_AttributeAwareness(LONG mask) = 0;     // 4
  // The attributes that have a value at some vertex.
  virtual HRESULT get_AttributeDefined(LONG* mask) = 0;      // 5
  // The attributes whose values are all valid.
  virtual HRESULT get_AttributeSimple(LONG* mask) = 0;       // 6
  // Clears the values of the attributes in mask.
  virtual HRESULT DropAttribute(LONG mask) = 0;              // 7
  // Clears every attribute value and all awareness.
  virtual HRESULT ClearAttributesAndAwareness() = 0;         // 8
};

// A point's attributes and awareness as one record.
struct IPointAttributes : public IAttributeAwareness {
  // Fills the record's values and/or awareness.
  virtual HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* record) = 0;  // 9
  // Takes the record's values and/or awareness.
  virtual HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* record) = 0;    // 10
};

// Adds copying attributes from another point.
struct IPointAttributes2 : public IPointAttributes {
  // Takes the attribute values of other for the attributes both are aware of.
  virtual HRESULT PutCommonAttributes(IPoint* other) = 0;  // 11
};

// Snaps M values to the spatial reference's M precision.
struct IMSnap : public IUnknown {
  // Rounds every m value to the spatial reference's m resolution.
  virtual HRESULT Snap() = 0;  // 3
};

// Reads and writes a point as a military grid reference.
struct IConversionMGRS : public IUnknown {
  // Sets the point from the grid reference text; the point needs a geographic spatial reference.
  virtual HRESULT PutCoordsFromMGRS(BSTR text, kovaMGRSModeEnum mode) = 0;                              // 3
  // The point's grid reference with precision digits; the caller frees the text with SysFreeString.
  virtual HRESULT CreateMGRS(LONG precision, VARIANT_BOOL roundNumbers, kovaMGRSModeEnum mode, BSTR* text) = 0;  // 4
};

// Nearest points and distances in space.
struct IProximityOperator3D : public IUnknown {
  // The geometry's point nearest to p in 3D, into the caller's point.
  virtual HRESULT QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) = 0;    // 3
  // As QueryNearestPoint3D, as a new point the caller releases.
  virtual HRESULT ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) = 0;  // 4
  // The shortest distance in 3D between the two geometries.
  virtual HRESULT ReturnDistance3D(IGeometry* other, double* distance) = 0;                              // 5
};

// Spatial relations in space.
struct IRelationalOperator3D : public IUnknown {
  // Whether the two geometries have no point in common in 3D.
  virtual HRESULT Disjoint3D(IGeometry* other, VARIANT_BOOL* disjoint) = 0;  // 3
};

// Hands the geometry to the 3D library's engine; engine, data and the result are its objects.
struct IVRXShape : public IUnknown {
  // Builds the engine's geometry of this one; the caller releases *geometry.
  virtual HRESULT ExportToVRXShape(IUnknown* engine, WKSEnvelope* clip, LONG flags, LONG_PTR data,
                                   IUnknown** geometry) = 0;  // 3
  // Diagnostics: whether the geometry is in its slower editing form.
  virtual HRESULT DbgIsSlowMode(VARIANT_BOOL* slow) = 0;      // 4
};

// The envelope's first interface (the envelope class implements it).
struct IEnvelope : public IGeometry {
  // The width (xmax - xmin); NaN for an empty envelope.
  virtual HRESULT get_Width(double* width) = 0;                       // 15
  // Sets the width about the center; VX_E_EMPTY for an empty envelope.
  virtual HRESULT put_Width(double width) = 0;                        // 16
  // The height (ymax - ymin); NaN for an empty envelope.
  virtual HRESULT get_Height(double* height) = 0;                     // 17
  // Sets the depth (zmax - zmin).
  virtual HRESULT put_Depth(double depth) = 0;                        // 18
  // The depth (zmax - zmin); an error record says so when the envelope has no z range.
  virtual HRESULT get_Depth(double* depth) = 0;                       // 19
  // Sets the height about the center; VX_E_EMPTY for an empty envelope.
  virtual HRESULT put_Height(double height) = 0;                      // 20
  // A new point at the lower left corner; the caller releases it.
  virtual HRESULT get_LowerLeft(IPoint** p) = 0;                      // 21
  // Moves the lower left corner to p, keeping the upper right; VX_E_SPATIAL_REFERENCES_DIFFER when p has another spatial reference.
  virtual HRESULT put_LowerLeft(IPoint* p) = 0;                       // 22
  // A new point at the upper left corner; the caller releases it.
  virtual HRESULT get_UpperLeft(IPoint** p) = 0;                      // 23
  // Moves the upper left corner to p, keeping the lower right.
  virtual HRESULT put_UpperLeft(IPoint* p) = 0;                       // 24
  // A new point at the upper right corner; the caller releases it.
  virtual HRESULT get_UpperRight(IPoint** p) = 0;                     // 25
  // Moves the upper right corner to p, keeping the lower left.
  virtual HRESULT put_UpperRight(IPoint* p) = 0;                      // 26
  // A new point at the lower right corner; the caller releases it.
  virtual HRESULT get_LowerRight(IPoint** p) = 0;                     // 27
  // Moves the lower right corner to p, keeping the upper left.
  virtual HRESULT put_LowerRight(IPoint* p) = 0;                      // 28
  // xmin (NaN for an empty envelope).
  virtual HRESULT get_XMin(double* v) = 0;                            // 29
  // Sets xmin.
  virtual HRESULT put_XMin(double v) = 0;                             // 30
  // ymin (NaN for an empty envelope).
  virtual HRESULT get_YMin(double* v) = 0;                            // 31
  // Sets ymin.
  virtual HRESULT put_YMin(double v) = 0;                             // 32
  // xmax (NaN for an empty envelope).
  virtual HRESULT get_XMax(double* v) = 0;                            // 33
  // Sets xmax.
  virtual HRESULT put_XMax(double v) = 0;                             // 34
  // ymax (NaN for an empty envelope).
  virtual HRESULT get_YMax(double* v) = 0;                            // 35
  // Sets ymax.
  virtual HRESULT put_YMax(double v) = 0;                             // 36
  // mmin (NaN when there is no m range).
  virtual HRESULT get_MMin(double* v) = 0;                            // 37
  // Sets mmin; past mmax it moves both.
  virtual HRESULT put_MMin(double v) = 0;                             // 38
  // mmax (NaN when there is no m range).
  virtual HRESULT get_MMax(double* v) = 0;                            // 39
  // Sets mmax; below mmin it moves both.
  virtual HRESULT put_MMax(double v) = 0;                             // 40
  // zmin (NaN when there is no z range).
  virtual HRESULT get_ZMin(double* v) = 0;                            // 41
  // Sets zmin; past zmax it moves both.
  virtual HRESULT put_ZMin(double v) = 0;                             // 42
  // zmax (NaN when there is no z range).
  virtual HRESULT get_ZMax(double* v) = 0;                            // 43
  // Sets zmax; below zmin it moves both.
  virtual HRESULT put_ZMax(double v) = 0;                             // 44
  // Grows to cover other too.
  virtual HRESULT Union(IEnvelope* other) = 0;                        // 45
  // Shrinks to the common part; empty when they do not meet.
  virtual HRESULT Intersect(IEnvelope* other) = 0;                    // 46
  // Moves by dx, dy.
  virtual HRESULT Offset(double dx, double dy) = 0;                   // 47
  // Moves the z range by dz.
  virtual HRESULT OffsetZ(double dz) = 0;                             // 48
  // Moves the m range by dm.
  virtual HRESULT OffsetM(double dm) = 0;                             // 49
  // Grows by dx, dy on each side, or scales about the center by them when asRatio; VX_E_EMPTY for an empty envelope.
  virtual HRESULT Expand(double dx, double dy, VARIANT_BOOL asRatio) = 0;  // 50
  // Grows the z range by dz at each end, or scales it by dz when asRatio.
  virtual HRESULT ExpandZ(double dz, VARIANT_BOOL asRatio) = 0;       // 51
  // Grows the m range by dm at each end, or scales it by dm when asRatio.
  virtual HRESULT ExpandM(double dm, VARIANT_BOOL asRatio) = 0;       // 52
  // Sets the envelope to the extent of count points.
  virtual HRESULT DefineFromWKSPoints(LONG count, WKSPoint* points) = 0;  // 53
  // Sets the envelope to the extent of count points, attributes included.
  virtual HRESULT DefineFromPoints(LONG count, IPoint** points) = 0;  // 54
  // Writes the bounds into a WKSEnvelope.
  virtual HRESULT QueryWKSCoords(WKSEnvelope* e) = 0;                 // 55
  // Sets the bounds from a WKSEnvelope.
  virtual HRESULT PutWKSCoords(WKSEnvelope* e) = 0;                   // 56
  // Sets the bounds, putting each pair in order.
  virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;  // 57
  // The bounds (NaN for an empty envelope).
  virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;  // 58
  // Moves the envelope so its center is p.
  virtual HRESULT CenterAt(IPoint* p) = 0;                            // 59
  // A copy of the (minimum, maximum) attribute records, null when there are none; the caller frees it with CoTaskMemFree.
  virtual HRESULT get_MinMaxAttributes(_kovaPointAttributes** records) = 0;  // 60
  // Takes the attribute ranges from a pair of records.
  virtual HRESULT put_MinMaxAttributes(_kovaPointAttributes* records) = 0;   // 61
};

VX_INTERFACE_IID(IGeometry, IID_IGeometry);
VX_INTERFACE_IID(IGeometry2, IID_IGeometry2);
VX_INTERFACE_IID(IGeometry3, IID_IGeometry3);
VX_INTERFACE_IID(IGeometry4, IID_IGeometry4);
VX_INTERFACE_IID(IGeometry5, IID_IGeometry5);
VX_INTERFACE_IID(IPoint, IID_IPoint);
VX_INTERFACE_IID(IMAware, IID_IMAware);
VX_INTERFACE_IID(IZAware, IID_IZAware);
VX_INTERFACE_IID(IPointIDAware, IID_IPointIDAware);
VX_INTERFACE_IID(IConstructPoint, IID_IConstructPoint);
VX_INTERFACE_IID(IConstructPoint2, IID_IConstructPoint2);
VX_INTERFACE_IID(IRelationalOperator, IID_IRelationalOperator);
VX_INTERFACE_IID(IProximityOperator, IID_IProximityOperator);
VX_INTERFACE_IID(ITopologicalOperator, IID_ITopologicalOperator);
VX_INTERFACE_IID(IHitTest, IID_IHitTest);
VX_INTERFACE_IID(IWkb, IID_IWkb);
VX_INTERFACE_IID(IKOVAShape, IID_IKOVAShape);
VX_INTERFACE_IID(IKOVAShape2, IID_IKOVAShape2);
VX_INTERFACE_IID(IWin32Shape, IID_IWin32Shape);
VX_INTERFACE_IID(ITransform2D, IID_ITransform2D);
VX_INTERFACE_IID(ITransform3D, IID_ITransform3D);
VX_INTERFACE_IID(IAttributeAwareness, IID_IAttributeAwareness);
VX_INTERFACE_IID(IPointAttributes, IID_IPointAttributes);
VX_INTERFACE_IID(IPointAttributes2, IID_IPointAttributes2);
VX_INTERFACE_IID(IMSnap, IID_IMSnap);
VX_INTERFACE_IID(IConversionMGRS, IID_IConversionMGRS);
VX_INTERFACE_IID(IProximityOperator3D, IID_IProximityOperator3D);
VX_INTERFACE_IID(IRelationalOperator3D, IID_IRelationalOperator3D);
VX_INTERFACE_IID(IVRXShape, IID_IVRXShape);
VX_INTERFACE_IID(IEnvelope, IID_IEnvelope);
