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

struct IClone : public IUnknown {
  virtual HRESULT Clone(IClone** copy) = 0;
  virtual HRESULT Assign(IClone* source) = 0;
  virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) = 0;
};

struct ISpatialReferenceInfo : public IUnknown {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Alias(BSTR* alias) = 0;
  virtual HRESULT get_Abbreviation(BSTR* abbreviation) = 0;
  virtual HRESULT get_Remarks(BSTR* remarks) = 0;
  virtual HRESULT get_FactoryCode(LONG* code) = 0;
};

// The three ...Impl getters hand out addresses inside the library (engine definition, the
// shape library's coordinate reference, the precision pair): pointer-sized, not 32-bit.
struct ISpatialReference : public ISpatialReferenceInfo {
  virtual HRESULT get_SpatialReferenceImpl(LONG_PTR* impl) = 0;
  virtual HRESULT get_PrecisionImpl(LONG_PTR* impl) = 0;
  virtual HRESULT get_PrecisionExImpl(LONG_PTR* impl) = 0;
  virtual HRESULT HasXYPrecision(VARIANT_BOOL* has) = 0;
  virtual HRESULT HasZPrecision(VARIANT_BOOL* has) = 0;
  virtual HRESULT HasMPrecision(VARIANT_BOOL* has) = 0;
  virtual HRESULT IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) = 0;
  virtual HRESULT SetZFalseOriginAndUnits(double falseZ, double zUnits) = 0;
  virtual HRESULT SetMFalseOriginAndUnits(double falseM, double mUnits) = 0;
  virtual HRESULT GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) = 0;
  virtual HRESULT GetZFalseOriginAndUnits(double* falseZ, double* zUnits) = 0;
  virtual HRESULT GetMFalseOriginAndUnits(double* falseM, double* mUnits) = 0;
  virtual HRESULT GetDomain(double* xMin, double* xMax, double* yMin, double* yMax) = 0;
  virtual HRESULT SetDomain(double xMin, double xMax, double yMin, double yMax) = 0;
  virtual HRESULT GetZDomain(double* zMin, double* zMax) = 0;
  virtual HRESULT SetZDomain(double zMin, double zMax) = 0;
  virtual HRESULT GetMDomain(double* mMin, double* mMax) = 0;
  virtual HRESULT SetMDomain(double mMin, double mMax) = 0;
  virtual HRESULT get_ZCoordinateUnit(ILinearUnit** unit) = 0;
  virtual HRESULT put_ZCoordinateUnit(ILinearUnit* unit) = 0;
  virtual HRESULT Changed() = 0;
};

struct ISpatialReference2 : public ISpatialReference {
  virtual HRESULT IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT ApplyXYPrecision(LONG count, WKSPoint* points) = 0;
  virtual HRESULT ApplyPrecision(LONG count, WKSPoint* points, double* ms, double* zs) = 0;
};

// Automation form: the arrays come as SAFEARRAYs (points of 16-byte WKSPoint records,
// M and Z values of doubles).
struct ISpatialReference2GEN : public ISpatialReference {
  virtual HRESULT IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT ApplyXYPrecision(SAFEARRAY** points) = 0;
  virtual HRESULT ApplyPrecision(SAFEARRAY** points, SAFEARRAY** ms, SAFEARRAY** zs) = 0;
};

struct IUnknownCoordinateSystem : public ISpatialReference {};

// The engine text form of a spatial reference. The bytes counts are (characters + 1) x 4.
struct IKOVASpatialReference : public IUnknown {
  virtual HRESULT get_KOVASpatialReferenceSize(LONG* bytes) = 0;
  virtual HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) = 0;
  virtual HRESULT ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) = 0;
};

struct IKOVASpatialReferenceGEN : public IUnknown {
  virtual HRESULT get_KOVASpatialReferenceSize(LONG* bytes) = 0;
  virtual HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) = 0;
  virtual HRESULT ExportToKOVASpatialReference(BSTR* text, LONG* bytes) = 0;
};

struct IKOVASpatialReferenceGEN2 : public IUnknown {
  virtual HRESULT get_KOVASpatialReferenceSize(LONG* bytes) = 0;
  virtual HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) = 0;
  virtual HRESULT ExportToKOVASpatialReference2(BSTR* text, LONG* bytes) = 0;
};

struct ISpatialReferenceAuthority : public IUnknown {
  virtual HRESULT get_AuthorityName(BSTR* name) = 0;
  virtual HRESULT get_Version(BSTR* version) = 0;
  virtual HRESULT get_Code(LONG* code) = 0;
  virtual HRESULT Define(BSTR name, LONG code, BSTR version) = 0;
};

struct IControlPrecision : public IUnknown {
  virtual HRESULT get_UsePrecision(VARIANT_BOOL* use) = 0;
  virtual HRESULT put_UsePrecision(VARIANT_BOOL use) = 0;
};

struct IControlPrecision2 : public IControlPrecision {
  virtual HRESULT get_IsHighPrecision(VARIANT_BOOL* high) = 0;
  virtual HRESULT put_IsHighPrecision(VARIANT_BOOL high) = 0;
};

struct IControlPrecision3 : public IControlPrecision2 {
  virtual HRESULT get_PrecisionLocked(VARIANT_BOOL* locked) = 0;
  virtual HRESULT put_PrecisionLocked(VARIANT_BOOL locked) = 0;
};

struct ISpatialReferenceResolution : public IUnknown {
  virtual HRESULT ConstructFromHorizon() = 0;
  virtual HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
  virtual HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
  virtual HRESULT SetDefaultXYResolution() = 0;
  virtual HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) = 0;
  virtual HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) = 0;
  virtual HRESULT SetDefaultZResolution() = 0;
  virtual HRESULT put_MResolution(double resolution) = 0;
  virtual HRESULT get_MResolution(double* resolution) = 0;
  virtual HRESULT SetDefaultMResolution() = 0;
};

struct ISpatialReferenceTolerance : public IUnknown {
  virtual HRESULT SetDefaultXYTolerance() = 0;
  virtual HRESULT SetMinimumXYTolerance() = 0;
  virtual HRESULT get_XYTolerance(double* tolerance) = 0;
  virtual HRESULT put_XYTolerance(double tolerance) = 0;
  virtual HRESULT SetDefaultZTolerance() = 0;
  virtual HRESULT SetMinimumZTolerance() = 0;
  virtual HRESULT get_ZTolerance(double* tolerance) = 0;
  virtual HRESULT put_ZTolerance(double tolerance) = 0;
  virtual HRESULT SetDefaultMTolerance() = 0;
  virtual HRESULT SetMinimumMTolerance() = 0;
  virtual HRESULT get_MTolerance(double* tolerance) = 0;
  virtual HRESULT put_MTolerance(double tolerance) = 0;
  virtual HRESULT get_XYToleranceValid(kovaSRToleranceEnum* valid) = 0;
  virtual HRESULT get_ZToleranceValid(kovaSRToleranceEnum* valid) = 0;
  virtual HRESULT get_MToleranceValid(kovaSRToleranceEnum* valid) = 0;
  virtual HRESULT IsXYToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsMToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsZToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
};

struct ICompareCoordinateSystems : public IUnknown {
  virtual HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL leftLongitude,
                                       VARIANT_BOOL* equal) = 0;
};

struct IConstructUnknownCoordinateSystem : public IUnknown {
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
