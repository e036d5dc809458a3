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
// ---- end SpatialReferenceEnvironment.cpp ----
