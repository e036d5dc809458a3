// Interfaces shared by every spatial reference and spatial-reference component: information
// strings, precision grids, resolutions, tolerances, text form, copies and comparisons.
#pragma once

#include "vexa/iids.h"
#include "vexa/platform/com.h"
#include "vexa/platform/oleauto.h"
#include "vexa/wks.h"

// Defined by other subsystems (IXMLSerialize and IXMLVersionSupport: vexa/xml.h).
struct ILinearUnit;
struct IEnvelope;

// {7D80B601-3883-47EA-ABB5-F2667FE5D3AA}
VX_DEFINE_GUID(IID_ISpatialReferenceInfo, 0x7D80B601, 0x3883, 0x47EA, 0xAB, 0xB5, 0xF2, 0x66, 0x7F, 0xE5, 0xD3, 0xAA);
// {596A9800-2B3F-4C65-9E11-D312E9CACE24}
VX_DEFINE_GUID(IID_ISpatialReference, 0x596A9800, 0x2B3F, 0x4C65, 0x9E, 0x11, 0xD3, 0x12, 0xE9, 0xCA, 0xCE, 0x24);
// {BF461740-9677-49B5-A49E-68C3CE6AA687}
VX_DEFINE_GUID(IID_ISpatialReference2, 0xBF461740, 0x9677, 0x49B5, 0xA4, 0x9E, 0x68, 0xC3, 0xCE, 0x6A, 0xA6, 0x87);
// {5A17FB83-EC23-45F5-9599-B2D7DF0D73A0}
VX_DEFINE_GUID(IID_ISpatialReference2GEN, 0x5A17FB83, 0xEC23, 0x45F5, 0x95, 0x99, 0xB2, 0xD7, 0xDF, 0x0D, 0x73, 0xA0);
// {096AE2E6-B40C-4952-9CF1-6F8076375B8E}
VX_DEFINE_GUID(IID_IUnknownCoordinateSystem, 0x096AE2E6, 0xB40C, 0x4952, 0x9C, 0xF1, 0x6F, 0x80, 0x76, 0x37, 0x5B, 0x8E);
// {C8E07E4B-E965-436E-B7BA-3D2E5B15742C}
VX_DEFINE_GUID(IID_IKOVASpatialReference, 0xC8E07E4B, 0xE965, 0x436E, 0xB7, 0xBA, 0x3D, 0x2E, 0x5B, 0x15, 0x74, 0x2C);
// {53CDA09C-147B-404C-863A-D984DC399BAD}
VX_DEFINE_GUID(IID_IKOVASpatialReferenceGEN, 0x53CDA09C, 0x147B, 0x404C, 0x86, 0x3A, 0xD9, 0x84, 0xDC, 0x39, 0x9B, 0xAD);
// {DB7B7925-C394-436E-8CF9-BE5236445A59}
VX_DEFINE_GUID(IID_IKOVASpatialReferenceGEN2, 0xDB7B7925, 0xC394, 0x436E, 0x8C, 0xF9, 0xBE, 0x52, 0x36, 0x44, 0x5A, 0x59);
// {4A2CC8FA-BA31-4E4F-A0F5-903F3531D39E}
VX_DEFINE_GUID(IID_IControlPrecision, 0x4A2CC8FA, 0xBA31, 0x4E4F, 0xA0, 0xF5, 0x90, 0x3F, 0x35, 0x31, 0xD3, 0x9E);
// {F3C35DFE-7A1B-4082-91F7-7210A85FEE0C}
VX_DEFINE_GUID(IID_IControlPrecision2, 0xF3C35DFE, 0x7A1B, 0x4082, 0x91, 0xF7, 0x72, 0x10, 0xA8, 0x5F, 0xEE, 0x0C);
// {5C24A5A1-1034-4FA1-B35E-A94668CBDBF7}
VX_DEFINE_GUID(IID_IControlPrecision3, 0x5C24A5A1, 0x1034, 0x4FA1, 0xB3, 0x5E, 0xA9, 0x46, 0x68, 0xCB, 0xDB, 0xF7);
// {2B74D36D-53EA-4FF2-A45A-308F6C581B64}
VX_DEFINE_GUID(IID_ISpatialReferenceResolution, 0x2B74D36D, 0x53EA, 0x4FF2, 0xA4, 0x5A, 0x30, 0x8F, 0x6C, 0x58, 0x1B, 0x64);
// {24472DC2-24AA-4D55-8200-E05D71453F90}
VX_DEFINE_GUID(IID_ISpatialReferenceTolerance, 0x24472DC2, 0x24AA, 0x4D55, 0x82, 0x00, 0xE0, 0x5D, 0x71, 0x45, 0x3F, 0x90);
// {5A2F20A3-E9A5-4D50-B53B-7035295CFB47}
VX_DEFINE_GUID(IID_ICompareCoordinateSystems, 0x5A2F20A3, 0xE9A5, 0x4D50, 0xB5, 0x3B, 0x70, 0x35, 0x29, 0x5C, 0xFB, 0x47);
// {3ADF3C15-1E96-4C75-ACCA-70B080A657EA}
VX_DEFINE_GUID(IID_IConstructUnknownCoordinateSystem, 0x3ADF3C15, 0x1E96, 0x4C75, 0xAC, 0xCA, 0x70, 0xB0, 0x80, 0xA6, 0x57, 0xEA);

// Answer of the tolerance validity tests.
enum kovaSRToleranceEnum : int32_t {
  kovaSRToleranceNotSet = 1,    // the tolerance is NaN
  kovaSRToleranceTooSmall = 2,  // below twice the resolution
  kovaSRToleranceValid = 3,
};

// Copies and compares objects of the same class.
struct IClone : public IUnknown {
  // A new independent copy; the caller releases it.
  virtual HRESULT Clone(IClone** copy) = 0;
  // Makes this object a copy of source (same class); E_INVALIDARG for another class.
  virtual HRESULT Assign(IClone* source) = 0;
  // Whether other has the same content.
  virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) = 0;
  // Whether other is this very object.
  virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) = 0;
};

// The descriptive strings and factory code of a spatial reference or component.
struct ISpatialReferenceInfo : public IUnknown {
  // The name; the caller frees it with SysFreeString (likewise for the other texts).
  virtual HRESULT get_Name(BSTR* name) = 0;
  // The alias.
  virtual HRESULT get_Alias(BSTR* alias) = 0;
  // The abbreviation.
  virtual HRESULT get_Abbreviation(BSTR* abbreviation) = 0;
  // The remarks.
  virtual HRESULT get_Remarks(BSTR* remarks) = 0;
  // The factory code it was made from, 0 when none.
  virtual HRESULT get_FactoryCode(LONG* code) = 0;
};

// The three ...Impl getters hand out addresses inside the library (engine definition, the
// shape library's coordinate reference, the precision pair): pointer-sized, not 32-bit.
// A coordinate system with its precision grid and domains for x,y, z and m.
struct ISpatialReference : public ISpatialReferenceInfo {
  // Internal addresses, not for clients; the object keeps ownership.
  virtual HRESULT get_SpatialReferenceImpl(LONG_PTR* impl) = 0;
  // Internal address, not for clients.
  virtual HRESULT get_PrecisionImpl(LONG_PTR* impl) = 0;
  // Internal address, not for clients.
  virtual HRESULT get_PrecisionExImpl(LONG_PTR* impl) = 0;
  // Whether an x,y grid is set (HasZPrecision, HasMPrecision likewise).
  virtual HRESULT HasXYPrecision(VARIANT_BOOL* has) = 0;
  // Whether a z grid is set.
  virtual HRESULT HasZPrecision(VARIANT_BOOL* has) = 0;
  // Whether an m grid is set.
  virtual HRESULT HasMPrecision(VARIANT_BOOL* has) = 0;
  // Whether every grid equals other's.
  virtual HRESULT IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Sets the x,y grid: origin and units per coordinate unit (the Z and M forms likewise).
  virtual HRESULT SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) = 0;
  // Sets the z grid: origin and units per coordinate unit.
  virtual HRESULT SetZFalseOriginAndUnits(double falseZ, double zUnits) = 0;
  // Sets the m grid: origin and units per unit.
  virtual HRESULT SetMFalseOriginAndUnits(double falseM, double mUnits) = 0;
  // The x,y grid (the Z and M forms likewise).
  virtual HRESULT GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) = 0;
  // The z grid.
  virtual HRESULT GetZFalseOriginAndUnits(double* falseZ, double* zUnits) = 0;
  // The m grid.
  virtual HRESULT GetMFalseOriginAndUnits(double* falseM, double* mUnits) = 0;
  // The x,y domain the grid covers (the Z and M forms likewise).
  virtual HRESULT GetDomain(double* xMin, double* xMax, double* yMin, double* yMax) = 0;
  // Sets the x,y grid from the domain it must cover (the Z and M forms likewise).
  virtual HRESULT SetDomain(double xMin, double xMax, double yMin, double yMax) = 0;
  // The z domain the grid covers.
  virtual HRESULT GetZDomain(double* zMin, double* zMax) = 0;
  // Sets the z grid from the domain it must cover.
  virtual HRESULT SetZDomain(double zMin, double zMax) = 0;
  // The m domain the grid covers.
  virtual HRESULT GetMDomain(double* mMin, double* mMax) = 0;
  // Sets the m grid from the domain it must cover.
  virtual HRESULT SetMDomain(double mMin, double mMax) = 0;
  // The unit of z values; the caller releases it.
  virtual HRESULT get_ZCoordinateUnit(ILinearUnit** unit) = 0;
  // Sets the unit of z values.
  virtual HRESULT put_ZCoordinateUnit(ILinearUnit* unit) = 0;
  // Tells the object its definition changed, so cached values are recomputed.
  virtual HRESULT Changed() = 0;
};

// Adds per-axis grid comparison and snapping coordinates to the grid.
struct ISpatialReference2 : public ISpatialReference {
  // Whether the x,y grid equals other's (the M and Z forms likewise).
  virtual HRESULT IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether the m grid equals other's.
  virtual HRESULT IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether the z grid equals other's.
  virtual HRESULT IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Snaps count points to the x,y grid in place.
  virtual HRESULT ApplyXYPrecision(LONG count, WKSPoint* points) = 0;
  // Snaps count points, and the m and z arrays when given, to their grids in place.
  virtual HRESULT ApplyPrecision(LONG count, WKSPoint* points, double* ms, double* zs) = 0;
};

// Automation form: the arrays come as SAFEARRAYs (points of 16-byte WKSPoint records,
// M and Z values of doubles).
struct ISpatialReference2GEN : public ISpatialReference {
  // As ISpatialReference2, with arrays as SAFEARRAYs.
  virtual HRESULT IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether the m grid equals other's.
  virtual HRESULT IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether the z grid equals other's.
  virtual HRESULT IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Snaps an array of WKSPoint records to the x,y grid in place.
  virtual HRESULT ApplyXYPrecision(SAFEARRAY** points) = 0;
  // Snaps the points, and the m and z arrays when given, to their grids in place.
  virtual HRESULT ApplyPrecision(SAFEARRAY** points, SAFEARRAY** ms, SAFEARRAY** zs) = 0;
};

// A spatial reference without a coordinate system: only grids and tolerances.
struct IUnknownCoordinateSystem : public ISpatialReference {};

// The engine text form of a spatial reference. The bytes counts are (characters + 1) x 4.
// The engine's text form of the definition.
struct IKOVASpatialReference : public IUnknown {
  // The bytes of the text form.
  virtual HRESULT get_KOVASpatialReferenceSize(LONG* bytes) = 0;
  // Defines the object from the text; bad text fails and leaves it as it was.
  virtual HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) = 0;
  // Writes the text into the caller's buffer, whose capacity in bytes *bytes gives.
  virtual HRESULT ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) = 0;
};

// The text form for automation clients.
struct IKOVASpatialReferenceGEN : public IUnknown {
  // The bytes of the text form.
  virtual HRESULT get_KOVASpatialReferenceSize(LONG* bytes) = 0;
  // Defines the object from the text; bad text fails and leaves it as it was.
  virtual HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) = 0;
  // The text as a new BSTR the caller frees with SysFreeString.
  virtual HRESULT ExportToKOVASpatialReference(BSTR* text, LONG* bytes) = 0;
};

// The text form for automation clients, second form.
struct IKOVASpatialReferenceGEN2 : public IUnknown {
  // The bytes of the text form.
  virtual HRESULT get_KOVASpatialReferenceSize(LONG* bytes) = 0;
  // Defines the object from the text; bad text fails and leaves it as it was.
  virtual HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) = 0;
  // The text as a new BSTR the caller frees with SysFreeString.
  virtual HRESULT ExportToKOVASpatialReference2(BSTR* text, LONG* bytes) = 0;
};

// The authority (name, version, code) that defines the object.
struct ISpatialReferenceAuthority : public IUnknown {
  // The authority's name; the caller frees it with SysFreeString.
  virtual HRESULT get_AuthorityName(BSTR* name) = 0;
  // The authority's version; the caller frees it with SysFreeString.
  virtual HRESULT get_Version(BSTR* version) = 0;
  // The authority's code.
  virtual HRESULT get_Code(LONG* code) = 0;
  // Defines the object from the authority's code.
  virtual HRESULT Define(BSTR name, LONG code, BSTR version) = 0;
};

// Whether the grid is applied.
struct IControlPrecision : public IUnknown {
  // Whether coordinates snap to the grid.
  virtual HRESULT get_UsePrecision(VARIANT_BOOL* use) = 0;
  // Turns snapping to the grid on or off.
  virtual HRESULT put_UsePrecision(VARIANT_BOOL use) = 0;
};

// Adds the choice between the low and high precision grid.
struct IControlPrecision2 : public IControlPrecision {
  // Whether the grid uses 53-bit (high) rather than 31-bit integers.
  virtual HRESULT get_IsHighPrecision(VARIANT_BOOL* high) = 0;
  // Chooses the high or low precision grid.
  virtual HRESULT put_IsHighPrecision(VARIANT_BOOL high) = 0;
};

// Adds locking the grid.
struct IControlPrecision3 : public IControlPrecision2 {
  // Whether the grid may no longer change.
  virtual HRESULT get_PrecisionLocked(VARIANT_BOOL* locked) = 0;
  // Locks or unlocks the grid.
  virtual HRESULT put_PrecisionLocked(VARIANT_BOOL locked) = 0;
};

// The grid expressed as resolutions.
struct ISpatialReferenceResolution : public IUnknown {
  // Sets the x,y domain and resolution from the coordinate system's horizon.
  virtual HRESULT ConstructFromHorizon() = 0;
  // Sets the x,y resolution (in meters when standardUnits, else in coordinate units); the Z and M forms likewise.
  virtual HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
  // The x,y resolution (the Z and M forms likewise).
  virtual HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
  // Sets the default x,y resolution for the coordinate system (the Z and M forms likewise).
  virtual HRESULT SetDefaultXYResolution() = 0;
  // Sets the z resolution (in meters when standardUnits).
  virtual HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
  // The z resolution.
  virtual HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
  // Sets the default z resolution.
  virtual HRESULT SetDefaultZResolution() = 0;
  // Sets the m resolution.
  virtual HRESULT put_MResolution(double resolution) = 0;
  // The m resolution.
  virtual HRESULT get_MResolution(double* resolution) = 0;
  // Sets the default m resolution.
  virtual HRESULT SetDefaultMResolution() = 0;
};

// Tolerances for x,y, z and m, the distances within which coordinates count as equal.
struct ISpatialReferenceTolerance : public IUnknown {
  // Sets the default x,y tolerance (the Z and M forms likewise).
  virtual HRESULT SetDefaultXYTolerance() = 0;
  // Sets the smallest valid x,y tolerance, twice the resolution (the Z and M forms likewise).
  virtual HRESULT SetMinimumXYTolerance() = 0;
  // The x,y tolerance (NaN when not set); the Z and M forms likewise.
  virtual HRESULT get_XYTolerance(double* tolerance) = 0;
  // Sets the x,y tolerance (the Z and M forms likewise).
  virtual HRESULT put_XYTolerance(double tolerance) = 0;
  // Sets the default z tolerance.
  virtual HRESULT SetDefaultZTolerance() = 0;
  // Sets the smallest valid z tolerance, twice the resolution.
  virtual HRESULT SetMinimumZTolerance() = 0;
  // The z tolerance (NaN when not set).
  virtual HRESULT get_ZTolerance(double* tolerance) = 0;
  // Sets the z tolerance.
  virtual HRESULT put_ZTolerance(double tolerance) = 0;
  // Sets the default m tolerance.
  virtual HRESULT SetDefaultMTolerance() = 0;
  // Sets the smallest valid m tolerance, twice the resolution.
  virtual HRESULT SetMinimumMTolerance() = 0;
  // The m tolerance (NaN when not set).
  virtual HRESULT get_MTolerance(double* tolerance) = 0;
  // Sets the m tolerance.
  virtual HRESULT put_MTolerance(double tolerance) = 0;
  // Whether the x,y tolerance is set and at least twice the resolution (the Z and M forms likewise).
  virtual HRESULT get_XYToleranceValid(kovaSRToleranceEnum* valid) = 0;
  // Whether the z tolerance is set and at least twice the resolution.
  virtual HRESULT get_ZToleranceValid(kovaSRToleranceEnum* valid) = 0;
  // Whether the m tolerance is set and at least twice the resolution.
  virtual HRESULT get_MToleranceValid(kovaSRToleranceEnum* valid) = 0;
  // Whether the x,y tolerance equals other's (the M and Z forms likewise).
  virtual HRESULT IsXYToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether the m tolerance equals other's.
  virtual HRESULT IsMToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether the z tolerance equals other's.
  virtual HRESULT IsZToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
};

// Comparisons that ignore parts of a definition.
struct ICompareCoordinateSystems : public IUnknown {
  // Whether other is equal apart from the vertical coordinate system.
  virtual HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  // Whether other is equal, comparing the left longitude or not.
  virtual HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL leftLongitude,
                                       VARIANT_BOOL* equal) = 0;
};

// Builds an unknown coordinate system around data.
struct IConstructUnknownCoordinateSystem : public IUnknown {
  // Sets the domain and resolution to cover the envelope.
  virtual HRESULT ConstructFromEnvelope(IEnvelope* envelope) = 0;
};

VX_INTERFACE_IID(IClone, IID_IClone);
VX_INTERFACE_IID(ISpatialReferenceInfo, IID_ISpatialReferenceInfo);
VX_INTERFACE_IID(ISpatialReference, IID_ISpatialReference);
VX_INTERFACE_IID(ISpatialReference2, IID_ISpatialReference2);
VX_INTERFACE_IID(ISpatialReference2GEN, IID_ISpatialReference2GEN);
VX_INTERFACE_IID(IUnknownCoordinateSystem, IID_IUnknownCoordinateSystem);
VX_INTERFACE_IID(IKOVASpatialReference, IID_IKOVASpatialReference);
VX_INTERFACE_IID(IKOVASpatialReferenceGEN, IID_IKOVASpatialReferenceGEN);
VX_INTERFACE_IID(IKOVASpatialReferenceGEN2, IID_IKOVASpatialReferenceGEN2);
VX_INTERFACE_IID(ISpatialReferenceAuthority, IID_ISpatialReferenceAuthority);
VX_INTERFACE_IID(IControlPrecision, IID_IControlPrecision);
VX_INTERFACE_IID(IControlPrecision2, IID_IControlPrecision2);
VX_INTERFACE_IID(IControlPrecision3, IID_IControlPrecision3);
VX_INTERFACE_IID(ISpatialReferenceResolution, IID_ISpatialReferenceResolution);
VX_INTERFACE_IID(ISpatialReferenceTolerance, IID_ISpatialReferenceTolerance);
VX_INTERFACE_IID(ICompareCoordinateSystems, IID_ICompareCoordinateSystems);
VX_INTERFACE_IID(IConstructUnknownCoordinateSystem, IID_IConstructUnknownCoordinateSystem);
