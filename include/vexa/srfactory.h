// The spatial-reference environment: one per thread, the factory of every spatial-reference
// object and the owner of the thread's coordinate-system cache.
#pragma once

#include "vexa/coordsys.h"

// The cache of coordinate-system definitions that equal objects of one thread share. Entries
// pass as pointer-sized integers; they are the library's own records, not for clients.
struct ISpatialReferenceSingletonManager : public IUnknown {
  // Replaces *entry by a new private copy (not in the cache, one holder).
  virtual HRESULT CreateOwnedCS(LONG_PTR* entry) = 0;
  // Replaces *entry by an equal cached entry, or adds it to the cache.
  virtual HRESULT CommitIdentity(LONG_PTR* entry) = 0;
  // The cached entry of a factory code (one reference for the caller), null when unknown.
  virtual HRESULT FindFactoryCS(LONG code, LONG_PTR* entry) = 0;
  // Drops one reference; the entry is freed when nobody holds it.
  virtual HRESULT ReleaseCoordSys(LONG_PTR entry) = 0;
};
VX_INTERFACE_IID(ISpatialReferenceSingletonManager, IID_ISpatialReferenceSingletonManager);

// ---- SpatialReferenceEnvironment.cpp: the factory interfaces ----
struct ISet;
struct ITransformation;
struct IGeoTransformation;
struct IGeoTransformationOperationSet;

// Every spatial-reference object by factory code, engine text or PRJ text and file. Objects
// come back with one reference, the caller's. Unknown codes fail with E_INVALIDARG.
struct ISpatialReferenceFactory : public IUnknown {
  // From engine text; *count is accepted and left as it is.
  virtual HRESULT CreateKOVASpatialReference(BSTR text, ISpatialReference** reference, LONG* count) = 0;
  virtual HRESULT CreateKOVASpatialReferenceFromPRJ(BSTR text, ISpatialReference** reference) = 0;
  // A path without an extension gets ".prj".
  virtual HRESULT CreateKOVASpatialReferenceFromPRJFile(BSTR path, ISpatialReference** reference) = 0;
  virtual HRESULT ExportKOVASpatialReferenceToPRJFile(BSTR path, ISpatialReference* reference) = 0;
  // An angular unit for 9100-9199 and 209100-209199, a linear one for 9000-9099,
  // 109000-109099 and 209000-209099.
  virtual HRESULT CreateUnit(LONG code, IUnit** unit) = 0;
  virtual HRESULT CreateSpheroid(LONG code, ISpheroid** spheroid) = 0;
  virtual HRESULT CreateDatum(LONG code, IDatum** datum) = 0;
  virtual HRESULT CreatePrimeMeridian(LONG code, IPrimeMeridian** primeMeridian) = 0;
  virtual HRESULT CreateProjection(LONG code, IProjection** projection) = 0;
  virtual HRESULT CreateParameter(LONG code, IParameter** parameter) = 0;
  // Coordinate systems by code share the thread's cached definition of that code.
  virtual HRESULT CreateProjectedCoordinateSystem(LONG code, IProjectedCoordinateSystem** pcs) = 0;
  virtual HRESULT CreateGeographicCoordinateSystem(LONG code, IGeographicCoordinateSystem** gcs) = 0;
  virtual HRESULT CreateGeoTransformation(LONG code, ITransformation** transformation) = 0;
  virtual HRESULT CreatePredefinedProjections(ISet** projections) = 0;
  virtual HRESULT CreatePredefinedLinearUnits(ISet** units) = 0;
  virtual HRESULT CreatePredefinedDatums(ISet** datums) = 0;
  virtual HRESULT CreatePredefinedAngularUnits(ISet** units) = 0;
  virtual HRESULT CreatePredefinedPrimeMeridians(ISet** primeMeridians) = 0;
  virtual HRESULT CreatePredefinedSpheroids(ISet** spheroids) = 0;
};

struct ISpatialReferenceFactory2 : public ISpatialReferenceFactory {
  virtual HRESULT CreatePredefinedGeographicTransformations(ISet** transformations) = 0;
  // A projected or geographic coordinate system by code.
  virtual HRESULT CreateSpatialReference(LONG code, ISpatialReference** reference) = 0;
  // The thread's one default operation set, shared by every caller on the thread.
  virtual HRESULT get_GeoTransformationDefaults(IGeoTransformationOperationSet** defaults) = 0;
  virtual HRESULT GetPredefinedGeographicTransformations(ISet** transformations) = 0;
};

struct ISpatialReferenceFactory3 : public ISpatialReferenceFactory2 {
  virtual HRESULT CreateVerticalCoordinateSystem(LONG code, IVerticalCoordinateSystem** vcs) = 0;
  virtual HRESULT CreateVerticalDatum(LONG code, IVerticalDatum** datum) = 0;
  virtual HRESULT CreatePredefinedVerticalDatums(ISet** datums) = 0;
  virtual HRESULT CreatePredefinedVerticalCoordinateSystems(ISet** systems) = 0;
  virtual HRESULT CreateVerticalCoordinateSystemFromKOVASpatialReference(BSTR text, IVerticalCoordinateSystem** vcs) = 0;
  // From engine text; *count is accepted and left as it is.
  virtual HRESULT CreateKOVASpatialReferenceInfo(BSTR text, ISpatialReferenceInfo** info, LONG* count) = 0;
  virtual HRESULT CreateKOVASpatialReferenceInfoFromPRJ(BSTR text, ISpatialReferenceInfo** info) = 0;
  virtual HRESULT CreateKOVASpatialReferenceInfoFromPRJFile(BSTR path, ISpatialReferenceInfo** info) = 0;
  virtual HRESULT ExportKOVASpatialReferenceInfoToPRJFile(BSTR path, ISpatialReferenceInfo* info) = 0;
  // Copies on a finer grid: each count halves the resolution once more.
  virtual HRESULT ConstructHighPrecisionSpatialReference(ISpatialReference* source, LONG xyCount, LONG zCount,
                                                         LONG mCount, ISpatialReference** reference) = 0;
  virtual HRESULT ConstructLowPrecisionSpatialReference(VARIANT_BOOL preserveResolution, ISpatialReference* source,
                                                        IEnvelope* extent, ISpatialReference** reference) = 0;
};

// The library's own services of the environment.
struct ISpatialReferenceFactoryImpl : public IUnknown {
  // Fills the caller's arrays of n resolutions each; *index tells the source's place.
  virtual HRESULT ConstructResolutions(ISpatialReference* source, LONG n, LONG* index, double* xy, double* z,
                                       double* m) = 0;
  // From an engine pair handle, which it takes over.
  virtual HRESULT CreateKOVASpatialReferenceInfoFromQV(LONG_PTR pair, ISpatialReferenceInfo** info) = 0;
  // S_FALSE with no result when the two need none or none is known.
  virtual HRESULT GetDefaultGeoTransformation(ISpatialReference* from, ISpatialReference* to,
                                              IGeoTransformation** transformation) = 0;
};

VX_INTERFACE_IID(ISpatialReferenceFactory, IID_ISpatialReferenceFactory);
VX_INTERFACE_IID(ISpatialReferenceFactory2, IID_ISpatialReferenceFactory2);
VX_INTERFACE_IID(ISpatialReferenceFactory3, IID_ISpatialReferenceFactory3);
VX_INTERFACE_IID(ISpatialReferenceFactoryImpl, IID_ISpatialReferenceFactoryImpl);
// ---- end SpatialReferenceEnvironment.cpp ----
