// Interfaces every object and singleton factory of the library answers.
#pragma once

#include "vexa/iids.h"
#include "vexa/platform/com.h"

// {91199589-5B40-4FEE-B17F-71858E305A85}
VX_DEFINE_GUID(IID_IClassID, 0x91199589, 0x5B40, 0x4FEE, 0xB1, 0x7F, 0x71, 0x85, 0x8E, 0x30, 0x5A, 0x85);

// Tells an object's class identifier and its registered program identifier.
struct IClassID : public IUnknown {
  // The class identifier the object was created by.
  virtual HRESULT GetCLSID(CLSID* clsid) = 0;
  // The versioned program identifier the registry holds for the class ("kovaGeometry.<Class>.1");
  // REGDB_E_CLASSNOTREG when the library is not registered. The caller frees it with SysFreeString.
  virtual HRESULT GetProgID(BSTR* progID) = 0;
};

// Answered by the factories that keep one instance per thread: drops the calling thread's
// instance when no client holds it any more.
struct ISingleton : public IUnknown {
  // Releases the calling thread's instance if only the factory holds it; S_OK whether or not there was one to drop.
  virtual HRESULT ReleaseInstanceIfUnused() = 0;
};

VX_INTERFACE_IID(IClassID, IID_IClassID);
VX_INTERFACE_IID(ISingleton, IID_ISingleton);
