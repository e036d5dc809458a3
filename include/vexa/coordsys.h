// Geographic and projected coordinate systems: the interfaces of both classes, their edit and
// persistence interfaces, and the records their horizon and pole queries hand out.
#pragma once

#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/xml.h"

VX_DEFINE_GUID(IID_ISpatialReference3, 0x8B748DE8, 0xE737, 0x4F5B, 0xA9, 0x6A, 0x0E, 0x46, 0x59, 0x88, 0x44, 0x0E);
VX_DEFINE_GUID(IID_IGeographicCoordinateSystem, 0x6FEABA51, 0xA0CA, 0x40E5, 0x9F, 0x8D, 0x0D, 0xB9, 0xB3, 0x81, 0x52, 0x45);
VX_DEFINE_GUID(IID_IGeographicCoordinateSystem2, 0xB636DF3A, 0x16E5, 0x494E, 0xB4, 0x6D, 0xFF, 0xD0, 0x0D, 0x20, 0x5A, 0x2F);
VX_DEFINE_GUID(IID_IGeographicCoordinateSystemEdit, 0x383C67EE, 0xCA53, 0x4583, 0xAF, 0xCC, 0x57, 0xA8, 0x09, 0x16, 0x65, 0xC3);
VX_DEFINE_GUID(IID_IGeographicCoordinateSystemImpl, 0xB5E301C2, 0x4F6A, 0x414F, 0x9A, 0x43, 0x4F, 0xCB, 0xC7, 0xA1, 0xE7, 0xD2);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystem, 0x445B5ADE, 0xA3B2, 0x402F, 0x96, 0x5C, 0x0D, 0xB7, 0x8E, 0x80, 0xE5, 0x91);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystem2, 0x9A579724, 0x41A6, 0x4915, 0x8F, 0x80, 0x30, 0x90, 0x2A, 0x5C, 0x7E, 0xEF);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystem3, 0x33D18D4D, 0xC270, 0x40BD, 0x96, 0xE1, 0xFF, 0x7D, 0xE3, 0x39, 0x20, 0xF7);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystem4, 0xC074B236, 0x006F, 0x4F7B, 0xB6, 0xD9, 0x04, 0x8C, 0x4D, 0xBA, 0x7D, 0xBE);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystem5, 0x13A78BF1, 0xBA95, 0x484B, 0xB3, 0xF4, 0x9F, 0x37, 0xB4, 0x06, 0x9E, 0x79);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystem4GEN, 0xA363FB22, 0x6CF5, 0x4011, 0xA1, 0x02, 0xAE, 0xBC, 0xDE, 0xC3, 0xB4, 0x50);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystemEdit, 0xB8192FFB, 0x67E1, 0x448F, 0xA3, 0x8E, 0xC9, 0xDF, 0x8C, 0x63, 0xE1, 0xDB);
VX_DEFINE_GUID(IID_IProjectedCoordinateSystemImpl, 0xB99D2D55, 0x4D94, 0x46F1, 0x88, 0x5F, 0xB2, 0x37, 0xB9, 0x09, 0xE0, 0xED);
VX_DEFINE_GUID(IID_ISRPersistStream, 0xABC1370A, 0xB5FC, 0x4CE3, 0xAC, 0x34, 0x72, 0xEB, 0x59, 0x81, 0x32, 0x91);
VX_DEFINE_GUID(IID_IPRJSpatialReference, 0x63F8D428, 0xE92B, 0x4AD9, 0xB4, 0x8D, 0x8A, 0x9C, 0x6D, 0xBB, 0xAA, 0x0E);
VX_DEFINE_GUID(IID_IPRJSpatialReferenceGEN, 0xB898F49C, 0xFA76, 0x4675, 0x81, 0x77, 0xFF, 0x1A, 0x1E, 0x38, 0xA6, 0x6C);

// Where a pole lies in the plane of a projection. These values also travel in the engine's
// projection-information record (two bits each).
enum kovaSRPoleLocation : LONG {
  kovaSRPoleOutside = 0,   // no position: the pole maps to infinity or lies outside the horizon
  kovaSRPoleBoundary = 1,  // on the horizon's boundary (a cylindrical projection's top edge)
  kovaSRPoleCenter = 2,    // inside, where the meridians meet (a polar aspect's centre)
  kovaSRPoleInside = 3     // inside, as an ordinary point
};

// What a pole becomes in the plane.
enum kovaSRPoleGeometry : LONG {
  kovaSRPoleNone = 0,   // nothing
  kovaSRPolePoint = 1,  // a point
  kovaSRPoleLine = 2,   // a straight line
  kovaSRPoleCurve = 3   // a curve
};

// One horizon record: kind 1 is an envelope given by two corners (lower left, upper right).
// The points belong to the coordinate system and stay valid until its horizon is rebuilt.
struct kovaSRHorizon {
  LONG kind;
  LONG reserved;
  LONG pointCount;
  WKSPoint* points;
};

// ISpatialReference2 with the vertical coordinate system and the projection hint.
struct ISpatialReference3 : public ISpatialReference2 {
  // The vertical coordinate system, or null (still S_OK); the caller releases it.
  virtual HRESULT get_VerticalCoordinateSystem(IVerticalCoordinateSystem** vcs) = 0;
  // Attaches a vertical coordinate system (null removes it).
  virtual HRESULT putref_VerticalCoordinateSystem(IVerticalCoordinateSystem* vcs) = 0;
  // How a geometry of this system is to be projected to target: the hint bits, and the
  // geographic transformation (with its direction) to pass on the way, or null.
  virtual HRESULT ProjectionHint(IGeometry* geometry, ISpatialReference* target, kovaTransformDirection* direction,
                                 ITransformation** transformation, LONG* hint) = 0;
};

// A geographic coordinate system: longitude and latitude on a datum.
struct IGeographicCoordinateSystem : public ISpatialReference {
  // Where the system suits; the caller frees it with SysFreeString.
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  // A new datum object with a copy of the definition's datum.
  virtual HRESULT get_Datum(IDatum** datum) = 0;
  // A new prime meridian object with a copy of the definition's prime meridian.
  virtual HRESULT get_PrimeMeridian(IPrimeMeridian** primeMeridian) = 0;
  // A new angular unit object with a copy of the definition's unit.
  virtual HRESULT get_CoordinateUnit(IAngularUnit** unit) = 0;
};

// Adds the longitude window, the horizon and the angular constants.
struct IGeographicCoordinateSystem2 : public IGeographicCoordinateSystem {
  // 180 degrees and 2e-7 radians, both in the system's angular unit.
  virtual HRESULT GetGCSParams(double* halfTurn, double* smallAngle) = 0;
  // The whole world in the longitude window.
  virtual HRESULT GetHorizon(WKSEnvelope* horizon) = 0;
  // The factor that turns an angle in this system's unit into other's.
  virtual HRESULT get_AngularConversionFactor(IGeographicCoordinateSystem2* other, double* factor) = 0;
  // West edge of the window, in degrees when inDegrees is non-zero, else in the native unit.
  virtual HRESULT get_LeftLongitude(VARIANT_BOOL inDegrees, double* longitude) = 0;
  // Moves the window so that its west edge is longitude.
  virtual HRESULT put_LeftLongitude(VARIANT_BOOL inDegrees, double longitude) = 0;
  // East edge of the window.
  virtual HRESULT get_RightLongitude(VARIANT_BOOL inDegrees, double* longitude) = 0;
  // Moves the window so that its east edge is longitude.
  virtual HRESULT put_RightLongitude(VARIANT_BOOL inDegrees, double longitude) = 0;
  // Chooses the window that best holds the extent (null resets it).
  virtual HRESULT put_ExtentHint(WKSEnvelope* extent) = 0;
};

// Defines a geographic coordinate system; null arguments keep the current component.
struct IGeographicCoordinateSystemEdit : public IUnknown {
  virtual HRESULT DefineEx(wchar_t* name, wchar_t* alias, wchar_t* abbreviation, wchar_t* remarks, wchar_t* usage,
                           IDatum* datum, IPrimeMeridian* primeMeridian, IAngularUnit* geographicUnit) = 0;
  // As DefineEx; a null or VT_ERROR argument is omitted.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* usage,
                         VARIANT* datum, VARIANT* primeMeridian, VARIANT* geographicUnit) = 0;
};

// MGRS conversions of a geographic coordinate system.
struct IGeographicCoordinateSystemImpl : public IUnknown {
  // The point an MGRS text names (the first 30 characters are read).
  virtual HRESULT CoordsFromMGRS(wchar_t* text, kovaMGRSModeEnum mode, double* x, double* y) = 0;
  // The MGRS text of a point, with precision digits per coordinate (0-5).
  virtual HRESULT MGRSFromCoords(double x, double y, int precision, short roundUp, kovaMGRSModeEnum mode,
                                 BSTR* text) = 0;
};

// A projected coordinate system: a geographic system, a projection with its parameters and a
// linear unit. Angles of the parameters are in the geographic system's unit.
struct IProjectedCoordinateSystem : public ISpatialReference {
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  // The geographic part; every caller gets the same object, owned by this system.
  virtual HRESULT get_GeographicCoordinateSystem(IGeographicCoordinateSystem** gcs) = 0;
  // A new projection object with a copy of the definition's projection.
  virtual HRESULT get_Projection(IProjection** projection) = 0;
  // Fills the caller's 16 places with new parameter objects, packed; the rest null.
  virtual HRESULT GetParameters(IParameter** parameters) = 0;
  // A new linear unit object with a copy of the definition's unit.
  virtual HRESULT get_CoordinateUnit(ILinearUnit** unit) = 0;
  // Projects longitude/latitude to x/y in place; S_FALSE when some points failed (NaN).
  virtual HRESULT Forward(LONG count, WKSPoint* points) = 0;
  // Unprojects x/y to longitude/latitude in place; S_FALSE when some points failed (NaN).
  virtual HRESULT Inverse(LONG count, WKSPoint* points) = 0;
  virtual HRESULT get_HorizonCount(LONG* count) = 0;
  virtual HRESULT get_Horizon(LONG index, kovaSRHorizon* horizon) = 0;
  // Central meridian, in degrees when inDegrees, else in the geographic unit.
  virtual HRESULT get_CentralMeridian(VARIANT_BOOL inDegrees, double* value) = 0;
  virtual HRESULT put_CentralMeridian(VARIANT_BOOL inDegrees, double value) = 0;
  // The named parameters; a projection without the parameter answers VX_E_BAD_VALUE.
  virtual HRESULT get_LongitudeOfOrigin(double* value) = 0;
  virtual HRESULT put_LongitudeOfOrigin(double value) = 0;
  virtual HRESULT get_LatitudeOf1st(double* value) = 0;
  virtual HRESULT put_LatitudeOf1st(double value) = 0;
  virtual HRESULT get_LatitudeOf2nd(double* value) = 0;
  virtual HRESULT put_LatitudeOf2nd(double value) = 0;
  virtual HRESULT get_FalseEasting(double* value) = 0;
  virtual HRESULT put_FalseEasting(double value) = 0;
  virtual HRESULT get_FalseNorthing(double* value) = 0;
  virtual HRESULT put_FalseNorthing(double value) = 0;
  virtual HRESULT get_CentralParallel(double* value) = 0;
  virtual HRESULT put_CentralParallel(double value) = 0;
  virtual HRESULT get_StandardParallel1(double* value) = 0;
  virtual HRESULT put_StandardParallel1(double value) = 0;
  virtual HRESULT get_StandardParallel2(double* value) = 0;
  virtual HRESULT put_StandardParallel2(double value) = 0;
  virtual HRESULT get_LongitudeOf1st(double* value) = 0;
  virtual HRESULT put_LongitudeOf1st(double value) = 0;
  virtual HRESULT get_LongitudeOf2nd(double* value) = 0;
  virtual HRESULT put_LongitudeOf2nd(double value) = 0;
  virtual HRESULT get_ScaleFactor(double* value) = 0;
  virtual HRESULT put_ScaleFactor(double value) = 0;
  virtual HRESULT get_Azimuth(double* value) = 0;
  virtual HRESULT put_Azimuth(double value) = 0;
};

// Adds centre parameters, the geographic horizon, the shifted inverse and unit changes.
struct IProjectedCoordinateSystem2 : public IProjectedCoordinateSystem {
  virtual HRESULT get_LongitudeOfCenter(double* value) = 0;
  virtual HRESULT put_LongitudeOfCenter(double value) = 0;
  virtual HRESULT get_LatitudeOfCenter(double* value) = 0;
  virtual HRESULT put_LatitudeOfCenter(double value) = 0;
  // The geographic part's half turn and small angle.
  virtual HRESULT GetGCSParams(double* halfTurn, double* smallAngle) = 0;
  // The geographic horizon: its envelope, a flag (always true) and its polygon or null.
  virtual HRESULT GetHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) = 0;
  // The horizon polygon moved by shift full turns.
  virtual HRESULT GetShiftedHorizon(int shift, IGeometry** polygon) = 0;
  virtual HRESULT get_PseudoStandardParallel1(double* value) = 0;
  virtual HRESULT put_PseudoStandardParallel1(double value) = 0;
  virtual HRESULT get_XScaleFactor(double* value) = 0;
  virtual HRESULT put_XScaleFactor(double value) = 0;
  virtual HRESULT get_YScaleFactor(double* value) = 0;
  virtual HRESULT put_YScaleFactor(double value) = 0;
  virtual HRESULT get_Rotation(double* value) = 0;
  virtual HRESULT put_Rotation(double value) = 0;
  // Inverse, then longitudes moved into the one-turn window that starts at shift.
  virtual HRESULT InverseWithShift(double shift, LONG count, WKSPoint* points) = 0;
  // Re-expresses the definition in other units (null keeps a unit).
  virtual HRESULT PutLinearAndAngularUnits(ILinearUnit* linear, IAngularUnit* angular) = 0;
  virtual HRESULT get_LatitudeOfOrigin(double* value) = 0;
  virtual HRESULT put_LatitudeOfOrigin(double value) = 0;
  // Whether other is equal when names are ignored.
  virtual HRESULT IsEqualNoNames(IProjectedCoordinateSystem* other, VARIANT_BOOL* equal) = 0;
};

struct IProjectedCoordinateSystem3 : public IProjectedCoordinateSystem2 {
  virtual HRESULT get_Height(double* value) = 0;
  virtual HRESULT put_Height(double value) = 0;
};

// Adds the projected horizon, the poles and the horizon's shape flags.
struct IProjectedCoordinateSystem4 : public IProjectedCoordinateSystem3 {
  // The projected horizon: envelope, a flag (always true) and its polygon or null.
  virtual HRESULT GetPCSHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) = 0;
  virtual HRESULT GetCentralLongitude(double* longitude) = 0;
  // The projected pole; S_FALSE with an empty point when the pole has no position.
  virtual HRESULT GetNorthPole(WKSPoint* pole) = 0;
  virtual HRESULT GetSouthPole(WKSPoint* pole) = 0;
  virtual HRESULT GetNorthPoleLocation(kovaSRPoleLocation* location) = 0;
  virtual HRESULT GetSouthPoleLocation(kovaSRPoleLocation* location) = 0;
  virtual HRESULT GetNorthPoleGeometry(kovaSRPoleGeometry* geometry) = 0;
  virtual HRESULT GetSouthPoleGeometry(kovaSRPoleGeometry* geometry) = 0;
  virtual HRESULT IsHorizonEdgeDuplicated(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsHorizonConvexHull(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsHorizonEntireWorld(VARIANT_BOOL* answer) = 0;
};

struct IProjectedCoordinateSystem5 : public IProjectedCoordinateSystem4 {
  // Whether the central longitude maps to a vertical line.
  virtual HRESULT IsCentralLongitudeVertical(VARIANT_BOOL* answer) = 0;
};

// Automation form of IProjectedCoordinateSystem4: the point and parameter arrays are
// one-dimensional SAFEARRAYs (of WKSPoint records, of IParameter pointers, room for 16).
struct IProjectedCoordinateSystem4GEN : public ISpatialReference {
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  virtual HRESULT get_GeographicCoordinateSystem(IGeographicCoordinateSystem** gcs) = 0;
  virtual HRESULT get_Projection(IProjection** projection) = 0;
  virtual HRESULT GetParameters(SAFEARRAY** parameters) = 0;
  virtual HRESULT get_CoordinateUnit(ILinearUnit** unit) = 0;
  virtual HRESULT Forward(SAFEARRAY** points) = 0;
  virtual HRESULT Inverse(SAFEARRAY** points) = 0;
  virtual HRESULT get_HorizonCount(LONG* count) = 0;
  virtual HRESULT get_Horizon(LONG index, kovaSRHorizon* horizon) = 0;
  virtual HRESULT get_CentralMeridian(VARIANT_BOOL inDegrees, double* value) = 0;
  virtual HRESULT put_CentralMeridian(VARIANT_BOOL inDegrees, double value) = 0;
  virtual HRESULT get_LongitudeOfOrigin(double* value) = 0;
  virtual HRESULT put_LongitudeOfOrigin(double value) = 0;
  virtual HRESULT get_LatitudeOf1st(double* value) = 0;
  virtual HRESULT put_LatitudeOf1st(double value) = 0;
  virtual HRESULT get_LatitudeOf2nd(double* value) = 0;
  virtual HRESULT put_LatitudeOf2nd(double value) = 0;
  virtual HRESULT get_FalseEasting(double* value) = 0;
  virtual HRESULT put_FalseEasting(double value) = 0;
  virtual HRESULT get_FalseNorthing(double* value) = 0;
  virtual HRESULT put_FalseNorthing(double value) = 0;
  virtual HRESULT get_CentralParallel(double* value) = 0;
  virtual HRESULT put_CentralParallel(double value) = 0;
  virtual HRESULT get_StandardParallel1(double* value) = 0;
  virtual HRESULT put_StandardParallel1(double value) = 0;
  virtual HRESULT get_StandardParallel2(double* value) = 0;
  virtual HRESULT put_StandardParallel2(double value) = 0;
  virtual HRESULT get_LongitudeOf1st(double* value) = 0;
  virtual HRESULT put_LongitudeOf1st(double value) = 0;
  virtual HRESULT get_LongitudeOf2nd(double* value) = 0;
  virtual HRESULT put_LongitudeOf2nd(double value) = 0;
  virtual HRESULT get_ScaleFactor(double* value) = 0;
  virtual HRESULT put_ScaleFactor(double value) = 0;
  virtual HRESULT get_Azimuth(double* value) = 0;
  virtual HRESULT put_Azimuth(double value) = 0;
  virtual HRESULT get_LongitudeOfCenter(double* value) = 0;
  virtual HRESULT put_LongitudeOfCenter(double value) = 0;
  virtual HRESULT get_LatitudeOfCenter(double* value) = 0;
  virtual HRESULT put_LatitudeOfCenter(double value) = 0;
  virtual HRESULT GetGCSParams(double* halfTurn, double* smallAngle) = 0;
  virtual HRESULT GetHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) = 0;
  virtual HRESULT GetShiftedHorizon(int shift, IGeometry** polygon) = 0;
  virtual HRESULT get_PseudoStandardParallel1(double* value) = 0;
  virtual HRESULT put_PseudoStandardParallel1(double value) = 0;
  virtual HRESULT get_XScaleFactor(double* value) = 0;
  virtual HRESULT put_XScaleFactor(double value) = 0;
  virtual HRESULT get_YScaleFactor(double* value) = 0;
  virtual HRESULT put_YScaleFactor(double value) = 0;
  virtual HRESULT get_Rotation(double* value) = 0;
  virtual HRESULT put_Rotation(double value) = 0;
  virtual HRESULT InverseWithShift(double shift, SAFEARRAY** points) = 0;
  virtual HRESULT PutLinearAndAngularUnits(ILinearUnit* linear, IAngularUnit* angular) = 0;
  virtual HRESULT get_LatitudeOfOrigin(double* value) = 0;
  virtual HRESULT put_LatitudeOfOrigin(double value) = 0;
  virtual HRESULT IsEqualNoNames(IProjectedCoordinateSystem* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT get_Height(double* value) = 0;
  virtual HRESULT put_Height(double value) = 0;
  virtual HRESULT GetPCSHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) = 0;
  virtual HRESULT GetCentralLongitude(double* longitude) = 0;
  virtual HRESULT GetNorthPole(WKSPoint* pole) = 0;
  virtual HRESULT GetSouthPole(WKSPoint* pole) = 0;
  virtual HRESULT GetNorthPoleLocation(kovaSRPoleLocation* location) = 0;
  virtual HRESULT GetSouthPoleLocation(kovaSRPoleLocation* location) = 0;
  virtual HRESULT GetNorthPoleGeometry(kovaSRPoleGeometry* geometry) = 0;
  virtual HRESULT GetSouthPoleGeometry(kovaSRPoleGeometry* geometry) = 0;
  virtual HRESULT IsHorizonEdgeDuplicated(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsHorizonConvexHull(VARIANT_BOOL* answer) = 0;
  virtual HRESULT IsHorizonEntireWorld(VARIANT_BOOL* answer) = 0;
};

// Defines a projected coordinate system; null arguments keep the current component.
// parameters, when given, has 16 places (null = unused).
struct IProjectedCoordinateSystemEdit : public IUnknown {
  virtual HRESULT DefineEx(wchar_t* name, wchar_t* alias, wchar_t* abbreviation, wchar_t* remarks, wchar_t* usage,
                           IGeographicCoordinateSystem* gcs, ILinearUnit* projectedUnit, IProjection* projection,
                           IParameter** parameters) = 0;
  // As DefineEx; parameters is an array of IParameter pointers, read up to its first null.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* usage,
                         VARIANT* gcs, VARIANT* projectedUnit, VARIANT* projection, VARIANT* parameters) = 0;
};

// Internal queries of a projected coordinate system.
struct IProjectedCoordinateSystemImpl : public IUnknown {
  // The geographic points where the central longitude crosses the horizon, by part. The
  // arrays stay the object's and are valid until its horizon is rebuilt.
  virtual HRESULT GetCentralLongitudeVertices(LONG* count, WKSPoint** vertices, LONG* partCount, LONG** partSizes,
                                              VARIANT_BOOL* vertical) = 0;
  // Linear units per meter.
  virtual HRESULT GetMeter(double* unitsPerMeter) = 0;
};

// IPersistStream with the precision model on its own.
struct ISRPersistStream : public IPersistStream {
  virtual HRESULT GetPrecisionSizeMax(LONG* size) = 0;
  virtual HRESULT LoadPrecision(IStream* stream) = 0;
  virtual HRESULT SavePrecision(IStream* stream, LONG unused) = 0;
};

// The PRJ text form. Byte counts are (characters + 1) x 4.
struct IPRJSpatialReference : public IUnknown {
  virtual HRESULT get_PRJSpatialReferenceSize(LONG* bytes) = 0;
  virtual HRESULT ImportSpatialReferenceFromPRJ(wchar_t* text, LONG* bytesRead) = 0;
  // Writes into the caller's buffer of at least get_PRJSpatialReferenceSize bytes.
  virtual HRESULT ExportSpatialReferenceToPRJ(wchar_t* buffer, LONG* bytesWritten) = 0;
};

struct IPRJSpatialReferenceGEN : public IUnknown {
  virtual HRESULT get_PRJSpatialReferenceSize(LONG* bytes) = 0;
  virtual HRESULT ImportSpatialReferenceFromPRJ(wchar_t* text, LONG* bytesRead) = 0;
  // The text as a new BSTR the caller frees with SysFreeString.
  virtual HRESULT ExportSpatialReferenceToPRJ(BSTR* text, LONG* bytesWritten) = 0;
};

VX_INTERFACE_IID(ISpatialReference3, IID_ISpatialReference3);
VX_INTERFACE_IID(IGeographicCoordinateSystem, IID_IGeographicCoordinateSystem);
VX_INTERFACE_IID(IGeographicCoordinateSystem2, IID_IGeographicCoordinateSystem2);
VX_INTERFACE_IID(IGeographicCoordinateSystemEdit, IID_IGeographicCoordinateSystemEdit);
VX_INTERFACE_IID(IGeographicCoordinateSystemImpl, IID_IGeographicCoordinateSystemImpl);
VX_INTERFACE_IID(IProjectedCoordinateSystem, IID_IProjectedCoordinateSystem);
VX_INTERFACE_IID(IProjectedCoordinateSystem2, IID_IProjectedCoordinateSystem2);
VX_INTERFACE_IID(IProjectedCoordinateSystem3, IID_IProjectedCoordinateSystem3);
VX_INTERFACE_IID(IProjectedCoordinateSystem4, IID_IProjectedCoordinateSystem4);
VX_INTERFACE_IID(IProjectedCoordinateSystem5, IID_IProjectedCoordinateSystem5);
VX_INTERFACE_IID(IProjectedCoordinateSystem4GEN, IID_IProjectedCoordinateSystem4GEN);
VX_INTERFACE_IID(IProjectedCoordinateSystemEdit, IID_IProjectedCoordinateSystemEdit);
VX_INTERFACE_IID(IProjectedCoordinateSystemImpl, IID_IProjectedCoordinateSystemImpl);
VX_INTERFACE_IID(ISRPersistStream, IID_ISRPersistStream);
VX_INTERFACE_IID(IPRJSpatialReference, IID_IPRJSpatialReference);
VX_INTERFACE_IID(IPRJSpatialReferenceGEN, IID_IPRJSpatialReferenceGEN);
