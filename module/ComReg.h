// Registration of the class table under the classes root, and component categories.
#pragma once

#include "module/ClassTable.h"
#include "vexa/clsid.h"

namespace KOVA {

extern HKEY hkey_classes_root;

// DllRegisterServer passes LIBID_kovaGeometry and "kovaGeometry" and makes the call inside
// vxGuardStatic, so an exception thrown while registering stops there. A direct C++ caller has no
// such guard around it.
HRESULT ObRegisterServer(REFGUID libid, const wchar_t* typeLibraryName);
// Takes no library name or id, unlike registration; DllUnregisterServer runs it under the same
// guard.
HRESULT ObUnregisterServer();

BOOL RegisterUnknown(const wchar_t* typeLibraryName, REFGUID libid, const wchar_t* name, REFCLSID clsid,
                     ThreadingModel model, DWORD serverKind);
BOOL RegisterDispatch(const wchar_t* typeLibraryName, const wchar_t* name, LONG version, REFGUID libid,
                      REFCLSID clsid, ThreadingModel model, DWORD serverKind);
BOOL SimpleRegister(const wchar_t* progID, REFCLSID clsid, ThreadingModel model, DWORD serverKind);
BOOL UnregisterUnknown(const wchar_t* name, REFCLSID clsid);
BOOL UnregisterDispatch(const wchar_t* typeLibraryName, const wchar_t* name, LONG version, REFCLSID clsid);
BOOL SimpleUnregister(REFCLSID clsid);
BOOL DeleteKeyAndSubKeys(HKEY parent, const wchar_t* subKey);
// Registry form of an identifier into a buffer of at least 39 characters; 0 on failure.
int StringFromGuidA(REFGUID guid, wchar_t* buffer);

HRESULT CreateComponentCategory(CATID catid, const wchar_t* description);
HRESULT RegisterCLSIDInCategory(REFCLSID clsid, CATID catid);
HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, CATID catid);
// catids points to count pointers, one per CATID, while ICatRegister::UnRegisterCategories wants
// count CATIDs side by side. The array cannot be handed to the manager as it is.
HRESULT DeleteComponentCategories(ULONG count, const CATID* const* catids);
BOOL RegisterELSWithCLSID(REFCLSID clsid, REFCLSID errorLookupClsid, const wchar_t* name);

namespace kovaSystemUI {
DWORD ObGetLongPathName(const wchar_t* path, wchar_t* buffer, DWORD size);
}

}  // namespace KOVA
