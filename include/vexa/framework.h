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

// {2F6C61C3-8E0B-4C1B-9A53-5D4A6B1E7C20}
VX_DEFINE_GUID(IID_ISet, 0x2F6C61C3, 0x8E0B, 0x4C1B, 0x9A, 0x53, 0x5D, 0x4A, 0x6B, 0x1E, 0x7C, 0x20);
// {8B3E9A41-52D7-4F0E-A6C1-3E7D90B4F218}
VX_DEFINE_GUID(CLSID_Set, 0x8B3E9A41, 0x52D7, 0x4F0E, 0xA6, 0xC1, 0x3E, 0x7D, 0x90, 0xB4, 0xF2, 0x18);

// An ordered set of objects without duplicates (by COM identity), with a cursor.
struct ISet : public IUnknown {
  // Appends the object (one reference held); an object already in the set is not added again.
  virtual HRESULT Add(IUnknown* object) = 0;
  // S_FALSE when the object is not in the set.
  virtual HRESULT Remove(IUnknown* object) = 0;
  virtual HRESULT RemoveAll() = 0;
  // S_OK when the object is in the set, else S_FALSE.
  virtual HRESULT Find(IUnknown* object) = 0;
  // The object at the cursor (one reference for the caller) and the cursor moves on; S_FALSE
  // with null past the last.
  virtual HRESULT Next(IUnknown** object) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT get_Count(LONG* count) = 0;
};

VX_INTERFACE_IID(ISet, IID_ISet);
