// The spatial-reference environment: one per thread, handed out by the singleton class
// factory; the factory of every spatial-reference object and the owner of the thread's
// coordinate-system cache.
#pragma once

#include <string>

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "spatialref/CoordSysCache.h"
#include "vexa/framework.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"

namespace KOVA {

// An object of a singleton factory that gives itself up once only the factory holds it.
class UnknownSingletonAuto : public Unknown {
 public:
  explicit UnknownSingletonAuto(IUnknown* outer) noexcept : Unknown(outer) {}
  const wchar_t* GetClassNameW() override { return L"UnknownSingletonAuto"; }
  // The factory that made the object; no reference is kept (the factory outlives it).
  virtual HRESULT SetClassFactory(ISingleton* factory) {
    m_factory = factory;
    return S_OK;
  }
  ULONG InternalRelease() override;

 private:
  ISingleton* m_factory = nullptr;
};

class SpatialReferenceEnvironment final : public UnknownSingletonAuto,
                                          public ISpatialReferenceFactory3,
                                          public ISpatialReferenceSingletonManager,
                                          public ISpatialReferenceFactoryImpl {
 public:
  explicit SpatialReferenceEnvironment(IUnknown* outer);
  ~SpatialReferenceEnvironment() override;

  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"SpatRefEnvironment"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.SpatRefEnvironment\""; }
  const wchar_t* GetHelpFile() override { return L"\"vexatwo.hlp\""; }

  // Releases the kept transformation sets; they are made afresh on the next request.
  void Cleanup();
  CoordSysCache& Cache() { return m_cache; }

  // ISpatialReferenceFactory
  HRESULT CreateKOVASpatialReference(BSTR text, ISpatialReference** reference, LONG* count) override;
  HRESULT CreateKOVASpatialReferenceFromPRJ(BSTR text, ISpatialReference** reference) override;
  HRESULT CreateKOVASpatialReferenceFromPRJFile(BSTR path, ISpatialReference** reference) override;
  HRESULT ExportKOVASpatialReferenceToPRJFile(BSTR path, ISpatialReference* reference) override;
  HRESULT CreateUnit(LONG code, IUnit** unit) override;
  HRESULT CreateSpheroid(LONG code, ISpheroid** spheroid) override;
  HRESULT CreateDatum(LONG code, IDatum** datum) override;
  HRESULT CreatePrimeMeridian(LONG code, IPrimeMeridian** primeMeridian) override;
  HRESULT CreateProjection(LONG code, IProjection** projection) override;
  HRESULT CreateParameter(LONG code, IParameter** parameter) override;
  HRESULT CreateProjectedCoordinateSystem(LONG code, IProjectedCoordinateSystem** pcs) override;
  HRESULT CreateGeographicCoordinateSystem(LONG code, IGeographicCoordinateSystem** gcs) override;
  HRESULT CreateGeoTransformation(LONG code, ITransformation** transformation) override;
  HRESULT CreatePredefinedProjections(ISet** projections) override;
  HRESULT CreatePredefinedLinearUnits(ISet** units) override;
  HRESULT CreatePredefinedDatums(ISet** datums) override;
  HRESULT CreatePredefinedAngularUnits(ISet** units) override;
  HRESULT CreatePredefinedPrimeMeridians(ISet** primeMeridians) override;
  HRESULT CreatePredefinedSpheroids(ISet** spheroids) override;
  // ISpatialReferenceFactory2
  HRESULT CreatePredefinedGeographicTransformations(ISet** transformations) override;
  HRESULT CreateSpatialReference(LONG code, ISpatialReference** reference) override;
  HRESULT get_GeoTransformationDefaults(IGeoTransformationOperationSet** defaults) override;
  HRESULT GetPredefinedGeographicTransformations(ISet** transformations) override;
  // ISpatialReferenceFactory3
  HRESULT CreateVerticalCoordinateSystem(LONG code, IVerticalCoordinateSystem** vcs) override;
  HRESULT CreateVerticalDatum(LONG code, IVerticalDatum** datum) override;
  HRESULT CreatePredefinedVerticalDatums(ISet** datums) override;
  HRESULT CreatePredefinedVerticalCoordinateSystems(ISet** systems) override;
  HRESULT CreateVerticalCoordinateSystemFromKOVASpatialReference(BSTR text, IVerticalCoordinateSystem** vcs) override;
  HRESULT CreateKOVASpatialReferenceInfo(BSTR text, ISpatialReferenceInfo** info, LONG* count) override;
  HRESULT CreateKOVASpatialReferenceInfoFromPRJ(BSTR text, ISpatialReferenceInfo** info) override;
  HRESULT CreateKOVASpatialReferenceInfoFromPRJFile(BSTR path, ISpatialReferenceInfo** info) override;
  HRESULT ExportKOVASpatialReferenceInfoToPRJFile(BSTR path, ISpatialReferenceInfo* info) override;
  HRESULT ConstructHighPrecisionSpatialReference(ISpatialReference* source, LONG xyCount, LONG zCount, LONG mCount,
                                                 ISpatialReference** reference) override;
  HRESULT ConstructLowPrecisionSpatialReference(VARIANT_BOOL preserveResolution, ISpatialReference* source,
                                                IEnvelope* extent, ISpatialReference** reference) override;
  // ISpatialReferenceFactoryImpl
  HRESULT ConstructResolutions(ISpatialReference* source, LONG n, LONG* index, double* xy, double* z,
                               double* m) override;
  HRESULT CreateKOVASpatialReferenceInfoFromQV(LONG_PTR pair, ISpatialReferenceInfo** info) override;
  HRESULT GetDefaultGeoTransformation(ISpatialReference* from, ISpatialReference* to,
                                      IGeoTransformation** transformation) override;
  // ISpatialReferenceSingletonManager
  HRESULT CreateOwnedCS(LONG_PTR* entry) override;
  HRESULT CommitIdentity(LONG_PTR* entry) override;
  HRESULT FindFactoryCS(LONG code, LONG_PTR* entry) override;
  HRESULT ReleaseCoordSys(LONG_PTR entry) override;

 // ---- SpatialReferenceTransformations.cpp: custom transformation files ----
  // Adds the transformation of every readable custom transformation file to the set.
  void AddCustomGTs(ISet* set);
  // Reads one custom transformation file; false (result null) when it cannot be read.
  bool GetCustomGT(const wchar_t* path, IGeoTransformation** result);
  // ---- end SpatialReferenceTransformations.cpp ----

  // ---- SpatialReferenceTexts.cpp: text forms and PRJ files ----
  // The path itself, or the path with ".prj" appended when it has no extension.
  static std::wstring VerifyPRJExtension(const std::wstring& path);
  // Largest PRJ file read, in bytes.
  static constexpr size_t c_maxPrjFileBytes = 1u << 20;

 private:
  // The spatial reference (or vertical system) of an engine pair, which is deleted; S_FALSE
  // with *info null when the pair holds neither part.
  HRESULT InfoFromPair(qv_struct_t* pair, ISpatialReferenceInfo** info);
  // The same from the two parts, taken over (either may be null).
  HRESULT InfoFromParts(qv_struct_t* horizontal, qv_struct_t* vertical, ISpatialReferenceInfo** info);
  // The path of a BSTR with ".prj" when it has no extension; E_INVALIDARG (recorded) for a
  // path with a NUL inside.
  HRESULT PrjPath(BSTR path, std::wstring& name);

 public:
  // ---- end SpatialReferenceTexts.cpp ----

 private:
  // ---- SpatialReferencePredefined.cpp: private helpers ----
  // ---- end SpatialReferencePredefined.cpp ----
  // ---- SpatialReferencePrecision.cpp: private helpers ----
 public:
  // The lower-left corner of the XY grid that the horizon gives the system, rounded outward
  // to its tolerance; false for an unknown coordinate system. The system is not changed.
  static bool s_QueryHorizonLL(ISpatialReference* reference, WKSPoint* lowerLeft);
  // Shifts both coordinates by -shift and rounds them away from zero onto the power of ten
  // nearest the step (finer below 1, coarser above); a NaN or zero step only shifts.
  static void s_NormalizeLL(WKSPoint* point, double shift, double step);

 private:
  // The high-precision copy, its failures recorded on this object.
  HRESULT HighPrecisionCopy(ISpatialReference* source, LONG xyCount, LONG zCount, LONG mCount,
                            ISpatialReference** reference);
  HRESULT LowPrecisionCopy(bool preserveResolution, ISpatialReference* source, IEnvelope* extent,
                           ISpatialReference** reference);
  // ---- end SpatialReferencePrecision.cpp ----

  // Clears *out and answers E_NOTIMPL with its record: what needs a collaborator not built.
  template <class T>
  HRESULT Pending(T** out, REFIID iid) {
    if (out) *out = nullptr;
    return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
  }
  // A coordinate system by code through the cache: geographic, projected, or either.
  enum class SystemKind { Geographic, Projected, Any };
  HRESULT CreateSystem(LONG code, SystemKind kind, REFIID iid, void** out, unsigned short message);

  // Both sets are made on first request (by the transformation services) and kept.
  ISet* m_predefinedTransformations = nullptr;
  IGeoTransformationOperationSet* m_defaultOperationSet = nullptr;
  CoordSysCache m_cache;
  DWORD m_thread;
};

}  // namespace KOVA
