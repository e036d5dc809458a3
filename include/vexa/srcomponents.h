// Interfaces of the spatial-reference components: units, spheroid, datums, prime meridian,
// parameter, projection, vertical datum and vertical coordinate system.
#pragma once

#include "vexa/iids.h"
#include "vexa/platform/com.h"
#include "vexa/platform/oleauto.h"
#include "vexa/spatialref.h"

// {22FBCC59-047E-448C-80D4-DFBF20B7B7BB}
VX_DEFINE_GUID(IID_IUnit, 0x22FBCC59, 0x047E, 0x448C, 0x80, 0xD4, 0xDF, 0xBF, 0x20, 0xB7, 0xB7, 0xBB);
// {CC4A3D9D-9531-4F95-8F13-EE36EAED0D52}
VX_DEFINE_GUID(IID_ILinearUnit, 0xCC4A3D9D, 0x9531, 0x4F95, 0x8F, 0x13, 0xEE, 0x36, 0xEA, 0xED, 0x0D, 0x52);
// {33EAA13C-FC3B-4614-A00D-DF39794B2B82}
VX_DEFINE_GUID(IID_ILinearUnitEdit, 0x33EAA13C, 0xFC3B, 0x4614, 0xA0, 0x0D, 0xDF, 0x39, 0x79, 0x4B, 0x2B, 0x82);
// {147B34AD-3DAC-4A09-B150-F6FF1129E9B1}
VX_DEFINE_GUID(IID_IAngularUnit, 0x147B34AD, 0x3DAC, 0x4A09, 0xB1, 0x50, 0xF6, 0xFF, 0x11, 0x29, 0xE9, 0xB1);
// {51DE8650-073E-420B-8625-CB3BBCFDEB12}
VX_DEFINE_GUID(IID_IAngularUnitEdit, 0x51DE8650, 0x073E, 0x420B, 0x86, 0x25, 0xCB, 0x3B, 0xBC, 0xFD, 0xEB, 0x12);
// {D4BC3D88-DDD1-4E0C-9ED3-F7140D8EB350}
VX_DEFINE_GUID(IID_ISpheroid, 0xD4BC3D88, 0xDDD1, 0x4E0C, 0x9E, 0xD3, 0xF7, 0x14, 0x0D, 0x8E, 0xB3, 0x50);
// {606B8928-95D2-4CD5-9B45-97B5F06E7F04}
VX_DEFINE_GUID(IID_ISpheroidEdit, 0x606B8928, 0x95D2, 0x4CD5, 0x9B, 0x45, 0x97, 0xB5, 0xF0, 0x6E, 0x7F, 0x04);
// {1E77AAD7-DFF3-4010-AD6C-BC88CE942E17}
VX_DEFINE_GUID(IID_IHVDatum, 0x1E77AAD7, 0xDFF3, 0x4010, 0xAD, 0x6C, 0xBC, 0x88, 0xCE, 0x94, 0x2E, 0x17);
// {0E2EBB1E-BD90-483E-B142-0E0D8A66E2F8}
VX_DEFINE_GUID(IID_IDatum, 0x0E2EBB1E, 0xBD90, 0x483E, 0xB1, 0x42, 0x0E, 0x0D, 0x8A, 0x66, 0xE2, 0xF8);
// {9636AF7E-C448-4A3E-B5CE-07F654DC3BEC}
VX_DEFINE_GUID(IID_IDatumEdit, 0x9636AF7E, 0xC448, 0x4A3E, 0xB5, 0xCE, 0x07, 0xF6, 0x54, 0xDC, 0x3B, 0xEC);
// {CF4C7864-E7B5-40D7-BB83-C9E7E22D8F96}
VX_DEFINE_GUID(IID_IPrimeMeridian, 0xCF4C7864, 0xE7B5, 0x40D7, 0xBB, 0x83, 0xC9, 0xE7, 0xE2, 0x2D, 0x8F, 0x96);
// {42F6E8B3-5597-4FD9-9FD5-F6EE620F6E87}
VX_DEFINE_GUID(IID_IPrimeMeridianEdit, 0x42F6E8B3, 0x5597, 0x4FD9, 0x9F, 0xD5, 0xF6, 0xEE, 0x62, 0x0F, 0x6E, 0x87);
// {956F11DB-CBFC-4656-B456-E75200464D3F}
VX_DEFINE_GUID(IID_IParameter, 0x956F11DB, 0xCBFC, 0x4656, 0xB4, 0x56, 0xE7, 0x52, 0x00, 0x46, 0x4D, 0x3F);
// {B9115D41-43A0-4788-A793-EB8EF447F5CD}
VX_DEFINE_GUID(IID_IParameterEdit, 0xB9115D41, 0x43A0, 0x4788, 0xA7, 0x93, 0xEB, 0x8E, 0xF4, 0x47, 0xF5, 0xCD);
// {5C595BB2-38F0-46AB-8B1A-A065D21C0A3C}
VX_DEFINE_GUID(IID_IProjection, 0x5C595BB2, 0x38F0, 0x46AB, 0x8B, 0x1A, 0xA0, 0x65, 0xD2, 0x1C, 0x0A, 0x3C);
// {534C0A9B-30AC-4487-BB27-5820A0887587}
VX_DEFINE_GUID(IID_IProjectionGEN, 0x534C0A9B, 0x30AC, 0x4487, 0xBB, 0x27, 0x58, 0x20, 0xA0, 0x88, 0x75, 0x87);
// {6FB79E32-EA0C-4349-BA32-30F2E80B5136}
VX_DEFINE_GUID(IID_IVerticalDatum, 0x6FB79E32, 0xEA0C, 0x4349, 0xBA, 0x32, 0x30, 0xF2, 0xE8, 0x0B, 0x51, 0x36);
// {325303CE-AD6D-45AF-9B16-EF53B452763D}
VX_DEFINE_GUID(IID_IVerticalDatumEdit, 0x325303CE, 0xAD6D, 0x45AF, 0x9B, 0x16, 0xEF, 0x53, 0xB4, 0x52, 0x76, 0x3D);
// {17C91C72-2D05-4DC1-A001-0E44344E7C57}
VX_DEFINE_GUID(IID_IVerticalCoordinateSystem, 0x17C91C72, 0x2D05, 0x4DC1, 0xA0, 0x01, 0x0E, 0x44, 0x34, 0x4E, 0x7C, 0x57);
// {EE07D207-D5BB-49C2-9387-878B01DCAF5F}
VX_DEFINE_GUID(IID_IVerticalCoordinateSystemGEN, 0xEE07D207, 0xD5BB, 0x49C2, 0x93, 0x87, 0x87, 0x8B, 0x01, 0xDC, 0xAF, 0x5F);
// {65F232BE-0B4E-4348-A21A-72379FC0F488}
VX_DEFINE_GUID(IID_IVerticalCoordinateSystemEdit, 0x65F232BE, 0x0B4E, 0x4348, 0xA2, 0x1A, 0x72, 0x37, 0x9F, 0xC0, 0xF4, 0x88);

// A unit of measure.
struct IUnit : public ISpatialReferenceInfo {
  // The unit in the base unit (meters or radians).
  virtual HRESULT get_ConversionFactor(double* factor) = 0;
};

// Meters per unit.
struct ILinearUnit : public IUnit {
  // Meters per unit.
  virtual HRESULT get_MetersPerUnit(double* metersPerUnit) = 0;
};

// A null argument of DefineEx (or an absent VARIANT of Define) keeps the current value.
struct ILinearUnitEdit : public IUnknown {
  // Defines the unit; VX_E_DEFINE_REFUSED when the values make no definition, leaving it as it was.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* metersPerUnit) = 0;
  // As DefineEx, with VARIANT arguments for automation clients.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* metersPerUnit) = 0;
};

// Radians per unit.
struct IAngularUnit : public IUnit {
  // Radians per unit.
  virtual HRESULT get_RadiansPerUnit(double* radiansPerUnit) = 0;
};

struct IAngularUnitEdit : public IUnknown {
  // Defines the unit; VX_E_DEFINE_REFUSED when the values make no definition.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* radiansPerUnit) = 0;
  // As DefineEx, with VARIANT arguments.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* radiansPerUnit) = 0;
};

// An ellipsoid of revolution.
struct ISpheroid : public ISpatialReferenceInfo {
  // The semi-major axis in meters.
  virtual HRESULT get_SemiMajorAxis(double* axis) = 0;
  // The semi-minor axis in meters.
  virtual HRESULT get_SemiMinorAxis(double* axis) = 0;
  // The flattening, (a - b) / a.
  virtual HRESULT get_Flattening(double* flattening) = 0;
};

struct ISpheroidEdit : public IUnknown {
  // Defines the spheroid; VX_E_DEFINE_REFUSED without both axis and flattening.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* semiMajorAxis,
                           double* flattening) = 0;
  // As DefineEx, with VARIANT arguments.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* semiMajorAxis, VARIANT* flattening) = 0;
};

// Marks a datum, horizontal or vertical, that a vertical coordinate system can stand on.
struct IHVDatum : public IUnknown {};

// A horizontal datum: a spheroid placed on the earth.
struct IDatum : public ISpatialReferenceInfo {
  // A new spheroid over a copy of the datum's own on every call.
  virtual HRESULT get_Spheroid(ISpheroid** spheroid) = 0;
};

struct IDatumEdit : public IUnknown {
  // Defines the datum on a copy of spheroid; VX_E_DEFINE_REFUSED without one.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, ISpheroid* spheroid) = 0;
  // As DefineEx, with VARIANT arguments.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* spheroid) = 0;
};

// Longitude in degrees.
// The meridian longitudes are counted from.
struct IPrimeMeridian : public ISpatialReferenceInfo {
  // Its longitude from Greenwich in degrees.
  virtual HRESULT get_Longitude(double* longitude) = 0;
};

struct IPrimeMeridianEdit : public IUnknown {
  // Defines the meridian.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* longitude) = 0;
  // As DefineEx, with VARIANT arguments.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* longitude) = 0;
};

// One named value of a projection.
struct IParameter : public ISpatialReferenceInfo {
  // Sets the value.
  virtual HRESULT put_Value(double value) = 0;
  // The value.
  virtual HRESULT get_Value(double* value) = 0;
  // Position among the 16 projection parameter slots, -1 when it has none.
  virtual HRESULT get_Index(LONG* index) = 0;
};

// Adds renaming the parameter.
struct IParameterEdit : public IParameter {
  // Sets the name, which also sets the slot.
  virtual HRESULT put_Name(BSTR name) = 0;
  // The index follows from the name: only -1 (no change) is accepted.
  virtual HRESULT put_Index(LONG index) = 0;
};

// The caller's array of GetDefaultParameters holds 16 entries; it receives one reference per
// parameter, packed from entry 0, the rest null.
// A map projection method.
struct IProjection : public ISpatialReferenceInfo {
  // Where the projection suits; the caller frees it with SysFreeString.
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  // Its class (conic, cylindrical, ...); the caller frees it with SysFreeString.
  virtual HRESULT get_Classification(BSTR* classification) = 0;
  // The parameters the projection takes, with their default values; the caller releases each.
  virtual HRESULT GetDefaultParameters(IParameter** parameters) = 0;
  // The engine definition's address inside the library (0 when undefined): pointer-sized.
  virtual HRESULT get_ProjectionImpl(LONG_PTR* projection) = 0;
};

// Automation form: a new one-dimensional VT_UNKNOWN array of the parameters.
// The projection for automation clients.
struct IProjectionGEN : public ISpatialReferenceInfo {
  // Where the projection suits; the caller frees it with SysFreeString.
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  // Its class; the caller frees it with SysFreeString.
  virtual HRESULT get_Classification(BSTR* classification) = 0;
  // A new array of the parameters the caller destroys with SafeArrayDestroy.
  virtual HRESULT GetDefaultParameters(SAFEARRAY** parameters) = 0;
};

// The reference surface heights are measured from.
struct IVerticalDatum : public ISpatialReferenceInfo {};

// Defines a vertical datum.
struct IVerticalDatumEdit : public IUnknown {
  // Defines the datum by its names.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks) = 0;
  // As DefineEx, with VARIANT arguments.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks) = 0;
};

// Whether an object can be written into a document of the given version (a kovaVemoraVersion
// value: 0 to 3), and the object to write in its place where it cannot.
struct IDocumentVersionSupportGEN : public IUnknown {
  // Whether the object can be written at version.
  virtual HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) = 0;
  // The object to write in its place, in a VARIANT the caller clears with VariantClear.
  virtual HRESULT ConvertToSupportedObject(LONG version, VARIANT* object) = 0;
};

// Heights: datum, linear unit, vertical shift (slot 0, "Vertical_Shift") and positive
// direction (slot 1, "Direction"). GetParameters fills a caller's array of 16 entries.
struct IVerticalCoordinateSystem : public ISpatialReferenceInfo {
  // Where the system suits; the caller frees it with SysFreeString.
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  // The datum; the caller releases it.
  virtual HRESULT get_Datum(IHVDatum** datum) = 0;
  // The unit of heights; the caller releases it.
  virtual HRESULT get_CoordinateUnit(ILinearUnit** unit) = 0;
  // Sets the unit of heights.
  virtual HRESULT put_CoordinateUnit(ILinearUnit* unit) = 0;
  // The shift added to heights.
  virtual HRESULT get_VerticalShift(double* shift) = 0;
  // Sets the shift added to heights.
  virtual HRESULT put_VerticalShift(double shift) = 0;
  // 1 when heights grow upwards, -1 for depths.
  virtual HRESULT get_PositiveDirection(int* direction) = 0;
  // Sets the positive direction (1 or -1).
  virtual HRESULT put_PositiveDirection(int direction) = 0;
  // Fills the caller's 16 entries with the two parameters, one reference each, the rest null.
  virtual HRESULT GetParameters(IParameter** parameters) = 0;
};

// Automation form: GetParameters fills a caller's one-dimensional VT_UNKNOWN array of at
// least 16 elements.
struct IVerticalCoordinateSystemGEN : public IUnknown {
  // Where the system suits; the caller frees it with SysFreeString.
  virtual HRESULT get_Usage(BSTR* usage) = 0;
  // The datum; the caller releases it.
  virtual HRESULT get_Datum(IHVDatum** datum) = 0;
  // The unit of heights; the caller releases it.
  virtual HRESULT get_CoordinateUnit(ILinearUnit** unit) = 0;
  // Sets the unit of heights.
  virtual HRESULT put_CoordinateUnit(ILinearUnit* unit) = 0;
  // The shift added to heights.
  virtual HRESULT get_VerticalShift(double* shift) = 0;
  // Sets the shift added to heights.
  virtual HRESULT put_VerticalShift(double shift) = 0;
  // 1 when heights grow upwards, -1 for depths.
  virtual HRESULT get_PositiveDirection(int* direction) = 0;
  // Fills the caller's array with the parameters, one reference each.
  virtual HRESULT GetParameters(SAFEARRAY** parameters) = 0;
};

// Defines a vertical coordinate system.
struct IVerticalCoordinateSystemEdit : public IUnknown {
  // Defines the system; a null argument keeps the current value.
  virtual HRESULT DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, BSTR usage, IHVDatum* datum,
                           ILinearUnit* unit, double* verticalShift, int* positiveDirection) = 0;
  // As DefineEx, with VARIANT arguments.
  virtual HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* usage,
                         VARIANT* datum, VARIANT* unit, VARIANT* verticalShift, VARIANT* positiveDirection) = 0;
};

VX_INTERFACE_IID(IUnit, IID_IUnit);
VX_INTERFACE_IID(ILinearUnit, IID_ILinearUnit);
VX_INTERFACE_IID(ILinearUnitEdit, IID_ILinearUnitEdit);
VX_INTERFACE_IID(IAngularUnit, IID_IAngularUnit);
VX_INTERFACE_IID(IAngularUnitEdit, IID_IAngularUnitEdit);
VX_INTERFACE_IID(ISpheroid, IID_ISpheroid);
VX_INTERFACE_IID(ISpheroidEdit, IID_ISpheroidEdit);
VX_INTERFACE_IID(IHVDatum, IID_IHVDatum);
VX_INTERFACE_IID(IDatum, IID_IDatum);
VX_INTERFACE_IID(IDatumEdit, IID_IDatumEdit);
VX_INTERFACE_IID(IPrimeMeridian, IID_IPrimeMeridian);
VX_INTERFACE_IID(IPrimeMeridianEdit, IID_IPrimeMeridianEdit);
VX_INTERFACE_IID(IParameter, IID_IParameter);
VX_INTERFACE_IID(IParameterEdit, IID_IParameterEdit);
VX_INTERFACE_IID(IProjection, IID_IProjection);
VX_INTERFACE_IID(IProjectionGEN, IID_IProjectionGEN);
VX_INTERFACE_IID(IVerticalDatum, IID_IVerticalDatum);
VX_INTERFACE_IID(IVerticalDatumEdit, IID_IVerticalDatumEdit);
VX_INTERFACE_IID(IVerticalCoordinateSystem, IID_IVerticalCoordinateSystem);
VX_INTERFACE_IID(IVerticalCoordinateSystemGEN, IID_IVerticalCoordinateSystemGEN);
VX_INTERFACE_IID(IVerticalCoordinateSystemEdit, IID_IVerticalCoordinateSystemEdit);
VX_INTERFACE_IID(IDocumentVersionSupportGEN, IID_IDocumentVersionSupportGEN);
