/*
 * Writes the classes of g_components into the registry and takes them out again. ObRegisterServer
 * and ObUnregisterServer walk the table inside one registry batch. A class is registered through
 * RegisterUnknown, RegisterDispatch and SimpleRegister, which write its class key and two ProgID
 * keys; SimpleRegister must come first, as it clears an earlier registration. The way back starts
 * at UnregisterUnknown, which takes the library name from the registered ProgID and has the keys
 * deleted with all that lies below them. Categories go through the system's category manager.
 */
#include "module/ComReg.h"

#include <dlfcn.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "module/InProcServer.h"
#include "obcore/obcore.h"
#include "vexa/platform/utf8.h"

namespace KOVA {

// The keys written and deleted here lie under this handle. The ProgID lookups and the category
// manager are not given it, so a change to it does not reach them.
HKEY hkey_classes_root = HKEY_CLASSES_ROOT;

namespace {

// Counts characters, not bytes. RegisterDispatch puts three buffers of this size on the stack.
constexpr size_t c_bufferChars = 4096;
constexpr REGSAM c_readWrite = 0x2001F;
constexpr REGSAM c_allAccess = 0xF003F;
// Ends the versioned ProgID, as in Lib.Point.1. UnregisterUnknown deletes the key with this
// number, so raising it strands keys registered under the old one.
constexpr DWORD c_version = 1;

// Takes a single kind: 1, 2 or 4. Another value, a combination such as 3 included, gives null,
// which SimpleRegister reports as failure.
const wchar_t* ServerSubkey(DWORD kind) {
  switch (kind) {
    case 1:
      return L"InprocServer32";
    case 2:
      return L"InprocHandler32";
    case 4:
      return L"LocalServer32";
    default:
      return nullptr;
  }
}

const wchar_t* ThreadingModelText(ThreadingModel model) {
  switch (model) {
    case ThreadingModel::Free:
      return L"Free";
    case ThreadingModel::Both:
      return L"Both";
    default:
      return L"Apartment";
  }
}

// A key opened or created for writing, closed when it goes out of scope.
class Key {
 public:
  Key() = default;
  ~Key() { Close(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // A key that exists is opened with its content kept, which lets RegisterDispatch add to the
  // class key that SimpleRegister made.
  bool Create(HKEY parent, const wchar_t* name) {
    Close();
    return RegCreateKeyExW(parent, name, 0, const_cast<LPWSTR>(L""), 0, c_readWrite, nullptr, &m_key, nullptr) ==
           ERROR_SUCCESS;
  }
  bool Open(HKEY parent, const wchar_t* name, REGSAM access) {
    Close();
    return RegOpenKeyExW(parent, name, 0, access, &m_key) == ERROR_SUCCESS;
  }
  bool SetText(const wchar_t* valueName, const wchar_t* text) {
    // REG_SZ data is counted in bytes with its terminator: "Both" takes (4 + 1) * 4 = 20 where
    // wchar_t has four bytes.
    DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(m_key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
  }
  void Close() {
    if (m_key) RegCloseKey(m_key);
    // Cleared so that the destructor does not close the handle again after an explicit Close.
    m_key = nullptr;
  }
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

// Creates parent\sub with the given default value.
bool CreateWithDefault(HKEY parent, const wchar_t* sub, const wchar_t* value) {
  Key key;
  return key.Create(parent, sub) && key.SetText(nullptr, value);
}

// The manager is lent to use() and released here, so the callback must neither keep nor release
// it. When it cannot be created, use() does not run and that error is returned.
template <class F>
HRESULT WithCategoryManager(F&& use) {
  ICatRegister* manager = nullptr;
  HRESULT hr = ObCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, 0x17, IID_ICatRegister,
                                reinterpret_cast<void**>(&manager));
  if (FAILED(hr)) return hr;
  hr = use(manager);
  manager->Release();
  return hr;
}

}  // namespace

// The buffer needs 39 places: 38 characters with braces and hyphens, and the terminator. Success
// gives 39 - 1 = 38, and 0 means failure, so callers test the result as a truth value.
int StringFromGuidA(REFGUID g, wchar_t* buffer) {
  // The platform writes the same registry form; this answers characters without the terminator.
  int n = StringFromGUID2(g, buffer, 39);
  return n > 0 ? n - 1 : 0;
}

HRESULT CreateComponentCategory(CATID catid, const wchar_t* description) {
  return WithCategoryManager([&](ICatRegister* manager) {
    CATEGORYINFO info{};
    info.catid = catid;
    info.lcid = 0x409;
    wcsncpy(info.szDescription, description, 127);
    // wcsncpy writes no terminator when the description has 127 characters or more.
    info.szDescription[127] = 0;
    return manager->RegisterCategories(1, &info);
  });
}

HRESULT RegisterCLSIDInCategory(REFCLSID clsid, CATID catid) {
  return WithCategoryManager(
      [&](ICatRegister* manager) { return manager->RegisterClassImplCategories(clsid, 1, &catid); });
}

HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, CATID catid) {
  return WithCategoryManager(
      [&](ICatRegister* manager) { return manager->UnRegisterClassImplCategories(clsid, 1, &catid); });
}

HRESULT DeleteComponentCategories(ULONG count, const CATID* const* catids) {
  return WithCategoryManager([&](ICatRegister* manager) {
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < count; ++i) {
      CATID catid = *catids[i];
      hr = manager->UnRegisterCategories(1, &catid);
    }
    return hr;
  });
}

// Works depth first, because RegDeleteKeyW does not remove a key that still has subkeys. A key
// that does not exist gives FALSE too.
BOOL DeleteKeyAndSubKeys(HKEY parent, const wchar_t* subKey) {
  Key key;
  if (!key.Open(parent, subKey, c_allAccess)) return FALSE;
  // Each level's name buffer is on the heap: a key nested some hundred levels deep (as a
  // registry file may hold) would otherwise take 16 KB of stack per level and overflow it.
  std::unique_ptr<wchar_t[]> name(new (std::nothrow) wchar_t[c_bufferChars]);
  if (!name) return FALSE;
  for (;;) {
    // Set anew each time, since the call replaces it with the length of the name found.
    DWORD length = c_bufferChars;
    // Always index 0, because the next child moves up once one is deleted. With children A and B,
    // A goes, then B is found at 0 and goes, and the third call ends the loop.
    if (RegEnumKeyExW(key.Get(), 0, name.get(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // A child that cannot be deleted would be found at index 0 again without end. Leaving the loop
    // lets the delete below fail on the child that remains.
    if (!DeleteKeyAndSubKeys(key.Get(), name.get())) break;
  }
  key.Close();
  return RegDeleteKeyW(parent, subKey) == ERROR_SUCCESS;
}

// The file this library was loaded from, under the name the loader opened: a library loaded
// through its SONAME link is registered by that link, which a compatible upgrade keeps
// naming a valid file. Code linked into a program (no absolute loader name) falls back to the
// module's own path.
static bool ServerFile(wchar_t* out, DWORD chars) {
  Dl_info info{};
  std::wstring name;
  if (dladdr(reinterpret_cast<const void*>(&ServerFile), &info) && info.dli_fname && info.dli_fname[0] == '/' &&
      vx::Utf8ToWide(info.dli_fname, name) && !name.empty() && name.size() < chars) {
    wmemcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    return true;
  }
  DWORD n = GetModuleFileNameW(g_hInstance, out, chars);
  // A path that does not fit is cut and reported as chars, so only a smaller count means the whole
  // path.
  return n != 0 && n < chars;
}

BOOL SimpleRegister(const wchar_t* progID, REFCLSID clsid, ThreadingModel model, DWORD serverKind) {
  // Has to precede the writes, since it deletes the whole class key with all below it. Its failure
  // does not stop the registration.
  UnregisterUnknown(progID, clsid);  // registering twice leaves the same content
  wchar_t clsidText[64];
  if (!StringFromGuidA(clsid, clsidText)) return FALSE;
  const wchar_t* serverName = ServerSubkey(serverKind);
  if (!serverName) return FALSE;
  wchar_t path[c_bufferChars];
  swprintf(path, c_bufferChars, L"CLSID\\%ls", clsidText);
  Key classKey;
  if (!classKey.Create(hkey_classes_root, path) || !classKey.SetText(nullptr, progID)) return FALSE;
  Key server;
  if (!server.Create(classKey.Get(), serverName)) return FALSE;
  wchar_t module[c_bufferChars + 1] = {};
  if (!ServerFile(module, c_bufferChars)) return FALSE;
  if (!server.SetText(nullptr, module) || !server.SetText(L"ThreadingModel", ThreadingModelText(model)))
    return FALSE;
  server.Close();
  classKey.Close();
  CreateComponentCategory(CATID_Tarvessa, L"Tarvessa Objects");  // may exist already
  return SUCCEEDED(RegisterCLSIDInCategory(clsid, CATID_Tarvessa));
}

BOOL RegisterDispatch(const wchar_t* typeLibraryName, const wchar_t* name, LONG version, REFGUID libid,
                      REFCLSID clsid, ThreadingModel model, DWORD serverKind) {
  wchar_t progID[c_bufferChars], versioned[c_bufferChars], clsidText[64], libidText[64], path[c_bufferChars];
  swprintf(progID, c_bufferChars, L"%ls.%ls", typeLibraryName, name);
  // Goes first because it clears and recreates the class key, to which the ProgID and TypeLib
  // subkeys are added further down.
  if (!SimpleRegister(progID, clsid, model, serverKind)) return FALSE;
  if (!StringFromGuidA(clsid, clsidText) || !StringFromGuidA(libid, libidText)) return FALSE;
  // For library Lib, name Point and version 1, progID is Lib.Point and this is Lib.Point.1.
  swprintf(versioned, c_bufferChars, L"%ls.%ls.%d", typeLibraryName, name, version);
  {
    Key key;
    if (!key.Create(hkey_classes_root, progID) || !key.SetText(nullptr, progID)) return FALSE;
    if (!CreateWithDefault(key.Get(), L"CLSID", clsidText)) return FALSE;
    if (!CreateWithDefault(key.Get(), L"CurVer", versioned)) return FALSE;
  }
  {
    Key key;
    if (!key.Create(hkey_classes_root, versioned) || !key.SetText(nullptr, progID)) return FALSE;
    if (!CreateWithDefault(key.Get(), L"CLSID", clsidText)) return FALSE;
  }
  {
    swprintf(path, c_bufferChars, L"CLSID\\%ls", clsidText);
    Key key;
    if (!key.Create(hkey_classes_root, path)) return FALSE;
    if (!CreateWithDefault(key.Get(), L"VersionIndependentProgID", progID)) return FALSE;
    // ProgIDFromCLSID answers from this subkey, and UnregisterUnknown needs that answer to find
    // the keys it must delete.
    if (!CreateWithDefault(key.Get(), L"ProgID", versioned)) return FALSE;
    if (!CreateWithDefault(key.Get(), L"TypeLib", libidText)) return FALSE;
  }
  return SUCCEEDED(RegisterCLSIDInCategory(clsid, CATID_Programmable));
}

BOOL RegisterUnknown(const wchar_t* typeLibraryName, REFGUID libid, const wchar_t* name, REFCLSID clsid,
                     ThreadingModel model, DWORD serverKind) {
  return RegisterDispatch(typeLibraryName, name, c_version, libid, clsid, model, serverKind);
}

BOOL SimpleUnregister(REFCLSID clsid) {
  wchar_t clsidText[64];
  if (!StringFromGuidA(clsid, clsidText)) return FALSE;
  Key classes;
  if (!classes.Open(hkey_classes_root, L"CLSID", c_allAccess)) return FALSE;
  return DeleteKeyAndSubKeys(classes.Get(), clsidText);
}

BOOL UnregisterDispatch(const wchar_t* typeLibraryName, const wchar_t* name, LONG version, REFCLSID clsid) {
  // A class key that is missing or cannot be deleted ends the work here, with both ProgID keys
  // left in place.
  if (!SimpleUnregister(clsid)) return FALSE;
  wchar_t key[c_bufferChars];
  swprintf(key, c_bufferChars, L"%ls.%ls", typeLibraryName, name);
  // A missing version-independent key is a failure, but the versioned key still goes.
  BOOL independent = DeleteKeyAndSubKeys(hkey_classes_root, key);
  swprintf(key, c_bufferChars, L"%ls.%ls.%d", typeLibraryName, name, version);
  BOOL versioned = DeleteKeyAndSubKeys(hkey_classes_root, key);
  return independent && versioned;
}

BOOL UnregisterUnknown(const wchar_t* name, REFCLSID clsid) {
  // SimpleRegister passes Lib.Point and UnregisterTable just Point; both give Point as the class
  // part.
  const wchar_t* dot = wcschr(name, L'.');
  const wchar_t* classPart = dot ? dot + 1 : name;
  LPOLESTR progID = nullptr;
  if (FAILED(ProgIDFromCLSID(clsid, &progID)) || !progID) return TRUE;  // nothing registered
  BOOL result = TRUE;
  if (const wchar_t* libDot = wcschr(progID, L'.')) {
    // The library is the text before the first dot, Lib for Lib.Point.1, so a library name must
    // hold no dot.
    std::wstring library(progID, static_cast<size_t>(libDot - progID));
    result = UnregisterDispatch(library.c_str(), classPart, c_version, clsid);
  }
  CoTaskMemFree(progID);
  return result;
}

namespace {
// Runs `apply()` inside one registry batch, so the whole table is one read and one write of
// the registry file. A failure drops the batch unless `keepOnFailure`.
template <class F>
HRESULT InOneBatch(bool keepOnFailure, F&& apply) {
  LONG rc = VxRegistryBeginBatch();
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  HRESULT hr;
  try {
    hr = apply();
  } catch (...) {
    VxRegistryEndBatch(FALSE);  // an open batch would stall every other thread's registry calls
    throw;
  }
  rc = VxRegistryEndBatch(SUCCEEDED(hr) || keepOnFailure);
  // An error from apply() outranks one from ending the batch. The latter is reported only after
  // apply() succeeded, when nothing else would show that the write failed.
  return SUCCEEDED(hr) && rc != ERROR_SUCCESS ? HRESULT_FROM_WIN32(rc) : hr;
}

HRESULT RegisterTable(REFGUID libid, const wchar_t* typeLibraryName) {
  HRESULT hr = S_OK;
  // Stops at the first failure, as hr is tested before each entry is used.
  for (const ClassTableEntry* e = g_components; SUCCEEDED(hr) && e->name; ++e) {
    if (e->isCategory) {
      // A category entry has its CATID in the first slot, which must be set.
      hr = CreateComponentCategory(*e->categories[0], e->name);
      continue;
    }
    if (!RegisterUnknown(typeLibraryName, libid, e->name, *e->clsid, e->threadingModel, 1)) {
      hr = SELFREG_E_CLASS;
      continue;
    }
    for (const CATID* category : e->categories) {
      if (category && FAILED(RegisterCLSIDInCategory(*e->clsid, *category))) {
        hr = E_FAIL;
        // Leaves the inner loop only; the failed hr then ends the outer one.
        break;
      }
    }
    // Must follow RegisterUnknown, which deletes the old class key together with its
    // ExtendedErrors subkey.
    if (SUCCEEDED(hr) && e->errorLookupClsid && !RegisterELSWithCLSID(*e->clsid, *e->errorLookupClsid, nullptr))
      hr = E_FAIL;
  }
  return hr;
}

HRESULT UnregisterTable() {
  // Goes on past a class whose keys cannot be removed, so one damaged registration does not
  // leave every later class registered; the first failure is reported at the end.
  HRESULT result = S_OK;
  for (const ClassTableEntry* e = g_components; e->name; ++e) {
    HRESULT hr = S_OK;
    if (e->isCategory) {
      hr = DeleteComponentCategories(1, &e->categories[0]);
    } else {
      for (const CATID* category : e->categories) {
        if (category && FAILED(UnRegisterCLSIDInCategory(*e->clsid, *category))) {
          hr = E_FAIL;
          break;
        }
      }
      // A class that is not registered counts as done, since UnregisterUnknown answers TRUE when
      // it finds no ProgID.
      if (SUCCEEDED(hr) && !UnregisterUnknown(e->name, *e->clsid)) hr = SELFREG_E_CLASS;
    }
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}
}  // namespace

// A failed registration leaves the registry as it was; unregistration keeps what it removed.
HRESULT ObRegisterServer(REFGUID libid, const wchar_t* typeLibraryName) {
  return InOneBatch(false, [&] { return RegisterTable(libid, typeLibraryName); });
}

HRESULT ObUnregisterServer() {
  return InOneBatch(true, [] { return UnregisterTable(); });
}

BOOL RegisterELSWithCLSID(REFCLSID clsid, REFCLSID errorLookupClsid, const wchar_t* name) {
  wchar_t clsidText[64], lookupText[64], path[c_bufferChars];
  if (!StringFromGuidA(clsid, clsidText) || !StringFromGuidA(errorLookupClsid, lookupText)) return FALSE;
  swprintf(path, c_bufferChars, L"CLSID\\%ls\\ExtendedErrors", clsidText);
  Key errors;
  if (!errors.Create(hkey_classes_root, path)) return FALSE;
  Key lookup;
  if (!lookup.Create(errors.Get(), lookupText)) return FALSE;
  if (name) return lookup.SetText(nullptr, name);
  LPOLESTR progID = nullptr;
  BOOL ok;
  // Without a given name the lookup class's ProgID labels the key, and a fixed text does when it
  // has none.
  if (SUCCEEDED(ProgIDFromCLSID(errorLookupClsid, &progID)) && progID) {
    ok = lookup.SetText(nullptr, progID);
    CoTaskMemFree(progID);
  } else {
    ok = lookup.SetText(nullptr, L"Error Lookup Service");
  }
  return ok;
}

namespace kovaSystemUI {
// Copies the path unchanged and returns its length without the terminator. For "abc", size 4 gives
// 3, while size 3 gives 4 and leaves the buffer untouched.
DWORD ObGetLongPathName(const wchar_t* path, wchar_t* buffer, DWORD size) {
  if (!path || !buffer || size == 0) return 0;
  size_t length = wcslen(path);
  if (length >= size) return static_cast<DWORD>(length + 1);  // the size it would need
  wcscpy(buffer, path);
  return static_cast<DWORD>(length);
}
}  // namespace kovaSystemUI

}  // namespace KOVA
