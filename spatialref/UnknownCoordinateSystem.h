// The spatial reference without a coordinate system: it carries only the precision model
// (XY, Z and M grids on a 32- or 64-bit range, and a tolerance per dimension) that every
// geometry's spatial reference supplies.
#pragma once

#include "framework/Unknown.h"
#include "hx/hx.h"
#include "spatialref/PrecisionImpl.h"
#include "obcore/obstring.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

class UnknownCoordinateSystem : public Unknown,
                                public IClone,
                                public ICompareCoordinateSystems,
                                public ISpatialReference2,
                                public ISpatialReference2GEN,
                                public IUnknownCoordinateSystem,
                                public IKOVASpatialReference,
                                public IKOVASpatialReferenceGEN,
                                public IPersistStream,
                                public IControlPrecision3,
                                public IXMLSerialize,
                                public IXMLVersionSupport,
                                public ISpatialReferenceTolerance,
                                public ISpatialReferenceResolution,
                                public IConstructUnknownCoordinateSystem,
                                public IKOVAPrecisionImpl {
 public:
  // Stream version written for document versions 0, 1 and 2.
  static constexpr short cSupportedVersions[3] = {1, 1, 3};
  // Longest name, alias, abbreviation or remarks a stream may carry, in characters.
  static constexpr ULONG c_maxStoredChars = 1023;

  explicit UnknownCoordinateSystem(IUnknown* outer);
  ~UnknownCoordinateSystem() override;

  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"UnknownCoordinateSystem"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.UnknownCoordinateSystem\""; }
  const wchar_t* GetHelpFile() override { return L"\"Vexatwo.hlp\""; }

  // IClone
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;

  // ICompareCoordinateSystems
  HRESULT IsEqualNoVCS(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT IsEqualLeftLongitude(ISpatialReference* other, VARIANT_BOOL leftLongitude, VARIANT_BOOL* equal) override;

  // ISpatialReferenceInfo, ISpatialReference
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_Alias(BSTR* alias) override;
  HRESULT get_Abbreviation(BSTR* abbreviation) override;
  HRESULT get_Remarks(BSTR* remarks) override;
  HRESULT get_FactoryCode(LONG* code) override;
  HRESULT get_SpatialReferenceImpl(LONG_PTR* impl) override;
  HRESULT get_PrecisionImpl(LONG_PTR* impl) override;
  HRESULT get_PrecisionExImpl(LONG_PTR* impl) override;
  HRESULT HasXYPrecision(VARIANT_BOOL* has) override;
  HRESULT HasZPrecision(VARIANT_BOOL* has) override;
  HRESULT HasMPrecision(VARIANT_BOOL* has) override;
  HRESULT IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits) override;
  HRESULT SetZFalseOriginAndUnits(double falseZ, double zUnits) override;
  HRESULT SetMFalseOriginAndUnits(double falseM, double mUnits) override;
  HRESULT GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits) override;
  HRESULT GetZFalseOriginAndUnits(double* falseZ, double* zUnits) override;
  HRESULT GetMFalseOriginAndUnits(double* falseM, double* mUnits) override;
  HRESULT GetDomain(double* xMin, double* xMax, double* yMin, double* yMax) override;
  HRESULT SetDomain(double xMin, double xMax, double yMin, double yMax) override;
  HRESULT GetZDomain(double* zMin, double* zMax) override;
  HRESULT SetZDomain(double zMin, double zMax) override;
  HRESULT GetMDomain(double* mMin, double* mMax) override;
  HRESULT SetMDomain(double mMin, double mMax) override;
  HRESULT get_ZCoordinateUnit(ILinearUnit** unit) override;
  HRESULT put_ZCoordinateUnit(ILinearUnit* unit) override;
  HRESULT Changed() override;

  // ISpatialReference2, ISpatialReference2GEN
  HRESULT IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT ApplyXYPrecision(LONG count, WKSPoint* points) override;
  HRESULT ApplyPrecision(LONG count, WKSPoint* points, double* ms, double* zs) override;
  HRESULT ApplyXYPrecision(SAFEARRAY** points) override;
  HRESULT ApplyPrecision(SAFEARRAY** points, SAFEARRAY** ms, SAFEARRAY** zs) override;

  // IKOVASpatialReference, IKOVASpatialReferenceGEN
  HRESULT get_KOVASpatialReferenceSize(LONG* bytes) override;
  HRESULT ImportFromKOVASpatialReference(BSTR text, LONG* bytesRead) override;
  HRESULT ExportToKOVASpatialReference(wchar_t* buffer, LONG* bytes) override;
  HRESULT ExportToKOVASpatialReference(BSTR* text, LONG* bytes) override;

  // IPersistStream
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

  // IControlPrecision3
  HRESULT get_UsePrecision(VARIANT_BOOL* use) override;
  HRESULT put_UsePrecision(VARIANT_BOOL use) override;
  HRESULT get_IsHighPrecision(VARIANT_BOOL* high) override;
  HRESULT put_IsHighPrecision(VARIANT_BOOL high) override;
  HRESULT get_PrecisionLocked(VARIANT_BOOL* locked) override;
  HRESULT put_PrecisionLocked(VARIANT_BOOL locked) override;

  // IXMLSerialize, IXMLVersionSupport
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT get_MinNamespaceSupported(BSTR* ns) override;

  // ISpatialReferenceTolerance
  HRESULT SetDefaultXYTolerance() override;
  HRESULT SetMinimumXYTolerance() override;
  HRESULT get_XYTolerance(double* tolerance) override;
  HRESULT put_XYTolerance(double tolerance) override;
  HRESULT SetDefaultZTolerance() override;
  HRESULT SetMinimumZTolerance() override;
  HRESULT get_ZTolerance(double* tolerance) override;
  HRESULT put_ZTolerance(double tolerance) override;
  HRESULT SetDefaultMTolerance() override;
  HRESULT SetMinimumMTolerance() override;
  HRESULT get_MTolerance(double* tolerance) override;
  HRESULT put_MTolerance(double tolerance) override;
  HRESULT get_XYToleranceValid(kovaSRToleranceEnum* valid) override;
  HRESULT get_ZToleranceValid(kovaSRToleranceEnum* valid) override;
  HRESULT get_MToleranceValid(kovaSRToleranceEnum* valid) override;
  HRESULT IsXYToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT IsMToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;
  HRESULT IsZToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal) override;

  // ISpatialReferenceResolution
  HRESULT ConstructFromHorizon() override;
  HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution) override;
  HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution) override;
  HRESULT SetDefaultXYResolution() override;
  HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution) override;
  HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution) override;
  HRESULT SetDefaultZResolution() override;
  HRESULT put_MResolution(double resolution) override;
  HRESULT get_MResolution(double* resolution) override;
  HRESULT SetDefaultMResolution() override;

  // IConstructUnknownCoordinateSystem
  HRESULT ConstructFromEnvelope(IEnvelope* envelope) override;

  // IKOVAPrecisionImpl
  HxCoordRefEx* GetPrecisionPair() override { return &m_pair; }

  // The dimensions of the precision model.
  enum Dimension { XY, Z, M };

  // The mutable precision state (pair and tolerances) as one value, so that an operation can
  // build its result on a copy and swap it in only when every step succeeded.
  struct PrecisionState {
    HxCoordRefEx pair;
    double tolerance[3];
    PrecisionState() = default;
    PrecisionState(const PrecisionState&) = delete;
    PrecisionState& operator=(const PrecisionState&) = delete;
    ~PrecisionState() { HxCoordRefFree(pair.reference); }
  };

 private:
  class StateGuard;
  struct StreamContent;

  bool Has(const HxCoordRefEx& pair, Dimension d) const;
  bool Has(Dimension d) const { return Has(m_pair, d); }
  HRESULT EnsureReference();
  // Sets the grid of a dimension through set(grid limit) on the reference, marked set; the
  // state changes only when set succeeds, and a dimension without a tolerance then gets the
  // minimum of its new grid.
  template <class Set>
  HRESULT SetGrid(Dimension d, Set set);
  HRESULT ClearZMGrid(Dimension d, double origin);
  double Units(const HxCoordRefEx& pair, Dimension d) const;
  double& Tolerance(Dimension d);
  HRESULT CopyStateTo(PrecisionState& state) const;
  void SwapState(PrecisionState& state);
  double DefaultTolerance(const HxCoordRefEx& pair, Dimension d) const;
  HRESULT SetMinimumTolerance(Dimension d);
  HRESULT ToleranceValid(Dimension d, kovaSRToleranceEnum* valid);
  HRESULT ToleranceEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT SetZMOriginAndUnits(Dimension d, double origin, double units);
  HRESULT GetZMOriginAndUnits(Dimension d, double* origin, double* units);
  HRESULT SetZMDomain(Dimension d, double low, double high);
  HRESULT GetZMDomain(Dimension d, double* low, double* high);
  HRESULT PutResolution(Dimension d, double resolution);
  HRESULT XYGridOfResolution(double resolution);
  HRESULT ZMGridOfResolution(Dimension d, double resolution);
  HRESULT Resolution(Dimension d, double* resolution);
  HRESULT PutTolerance(Dimension d, double tolerance);
  HRESULT GridPrecisionEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT HasPrecision(Dimension d, VARIANT_BOOL* has);
  HRESULT ReadStream(IStream* stream, StreamContent& content);
  HRESULT SaveChecked(IStream* stream);

  bool m_precisionLocked = false;
  double m_xyTolerance;
  double m_zTolerance;
  double m_mTolerance;
  HxCoordRefEx m_pair;
  BString m_alias;
  BString m_abbreviation;
  BString m_remarks;
  BString m_name;
};

// One of the five shared default grids (64-bit, XY, Z and M domains of +-2^k for k = 33,
// 37, 41, 45, 49): the first whose XY domain holds the extent; when none does, the last one
// re-set to the extent. Never null; the caller releases it.
void g_SelectDefaultGrid(const WKSEnvelope& extent, ISpatialReference** grid);
