#include "module/InProcServer.h"

#include <cstring>
#include <cwchar>

#include "framework/ClassFactory.h"
#include "framework/ProcessLocks.h"
#include "module/ClassTable.h"
#include "module/ComReg.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "qn/QNSection.h"
#include "qn/qn.h"
#include "qv/qv.h"
#include "xml/xml.h"
#include "vexa/clsid.h"
#include "vexa/iids.h"

namespace KOVA {

HMODULE g_hInstance = nullptr;
char s_QVDataHomeA[4097] = {};

namespace {

constexpr DWORD c_dataHomeLimitBytes = 4096;

#define VX_WIDE_TEXT(text) L##text
#define VX_WIDE(text) VX_WIDE_TEXT(text)

// The data folder from the registry: only a string value, cut at its terminator.
bool ReadDataHomeFromRegistry(wchar_t* out, size_t outChars) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SoftWare\\KOVA\\CoreRuntime", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  wchar_t buffer[c_dataHomeLimitBytes / sizeof(wchar_t) + 1] = {};
  DWORD type = 0;
  DWORD size = c_dataHomeLimitBytes;
  LONG rc = RegQueryValueExW(key, L"qvdata", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  buffer[std::min<size_t>(size / sizeof(wchar_t), c_dataHomeLimitBytes / sizeof(wchar_t))] = 0;
  if (buffer[0] == 0) return false;
  wcsncpy(out, buffer, outChars - 1);
  out[outChars - 1] = 0;
  return true;
}

void FindDataHome() {
  wchar_t directory[4097] = {};
  if (!ReadDataHomeFromRegistry(directory, 4097)) {
    wchar_t modulePath[4097] = {};
    DWORD n = GetModuleFileNameW(g_hInstance, modulePath, 4096);
    modulePath[std::min<DWORD>(n, 4096)] = 0;
    static wchar_t drive[_MAX_DRIVE], folder[_MAX_DIR];
    _wsplitpath(modulePath, drive, folder, nullptr, nullptr);
    _wmakepath(directory, drive, folder, L"qvdatahome", nullptr);
  }
  std::memset(s_QVDataHomeA, 0, sizeof s_QVDataHomeA);
  if (Mwwcstombs(s_QVDataHomeA, directory, 4096) == static_cast<size_t>(-1)) s_QVDataHomeA[0] = 0;
  s_QVDataHomeA[4096] = 0;
}

void ChooseResourceLibrary() {
  g_hResInstance = nullptr;
  bool load = false;
  if (g_kovaLangID != 9) load = g_rightToLeftUI || (g_kovaLangID != 1 && g_kovaLangID != 13);
  if (load) {
    // The resource library lies beside this one.
    wchar_t path[4097] = {};
    DWORD n = GetModuleFileNameW(g_hInstance, path, 4096);
    path[std::min<DWORD>(n, 4096)] = 0;
    static wchar_t drive[_MAX_DRIVE], folder[_MAX_DIR], resourcePath[4097 + 16];
    _wsplitpath(path, drive, folder, nullptr, nullptr);
    _wmakepath(resourcePath, drive, folder, VX_WIDE(VEXA_RESOURCE_LIBRARY_FILE), nullptr);
    g_hResInstance = LoadLibraryW(resourcePath);
  }
  if (!g_hResInstance) g_hResInstance = g_hInstance;
}

void ReleaseThreadState(ThreadGlobals* g) {
  if (g->topologyEngineContext) {
    QN_Context_Close(g->topologyEngineContext);
    g->topologyEngineContext = nullptr;
  }
}

void ReleaseEnvironmentPointers(ThreadGlobals* g) {
  if (g->spatialReferenceFactory) {
    auto* p = g->spatialReferenceFactory;
    g->spatialReferenceFactory = nullptr;
    p->Release();
  }
  if (g->spatialReferenceSingletonManager) {
    auto* p = g->spatialReferenceSingletonManager;
    g->spatialReferenceSingletonManager = nullptr;
    p->Release();
  }
}

}  // namespace

const char* s_GetQVDataHome() { return s_QVDataHomeA; }


// ---- Class table ------------------------------------------------------------------------

void ObInitializeClassTable() {
  for (int i = 0; i < c_classCount; ++i)
    if (g_components[i].clsid && !g_components[i].factory) g_components[i].factory = g_components[i].makeFactory();
}

void ObTeardownClassTable() {
  for (int i = c_classCount; i >= 0; --i) {
    ClassTableEntry& e = g_components[i];
    if (e.factory) e.factory->Release();
    e.factory = nullptr;
    e.clsid = nullptr;
    e.name = nullptr;
    for (auto& c : e.categories) c = nullptr;
    e.errorLookupClsid = nullptr;
  }
}

HRESULT ObGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  for (const ClassTableEntry* e = g_components; e->clsid; ++e) {
    if (IsEqualGUID(clsid, *e->clsid) && !e->isCategory) {
      if (!e->factory) return CLASS_E_CLASSNOTAVAILABLE;
      return e->factory->QueryInterface(iid, out);
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

static void DropUnusedSingletons() {
  for (const ClassTableEntry* e = g_components; e->clsid; ++e) {
    if (!e->isSingleton || !e->factory) continue;
    ISingleton* singleton = nullptr;
    if (SUCCEEDED(e->factory->QueryInterface(IID_ISingleton, reinterpret_cast<void**>(&singleton))) && singleton) {
      singleton->ReleaseInstanceIfUnused();
      singleton->Release();
    }
  }
}

HRESULT ObCanUnloadNow() {
  DropUnusedSingletons();
  return vxLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT ObCanUnloadNowNoUnload() {
  DropUnusedSingletons();
  return S_FALSE;
}

// ---- Static initialisation ------------------------------------------------------------------

void vxStaticInitialize() {
  InitLanguageSwitches();
  ObInitializeClassTable();
  ObRegisterXmlTypes();
  // The engine's own lock, which exists from its first use on: the default grids take it even
  // before this runs (unit tests without the library's entry).
  if (!s_QNSection) s_QNSection = &QNSection();
  ObSetLocalClassSource(&ObGetClassObject);
}

void vxStaticDestroy() {
  ObSetLocalClassSource(nullptr);
  s_QNSection = nullptr;
  ObUnregisterXmlTypes();
  ObTeardownClassTable();
}

namespace {
const wchar_t* BuiltInStrings(UINT id) { return vxBuiltInMessage(id); }
}  // namespace

void vxStartLibrary(HMODULE self) {
  vxStaticInitialize();
  VxRegisterModuleStrings(self, &BuiltInStrings);
  VxRegisterClassProvider(self, &DllGetClassObject);
  // The XML objects are creatable by class identifier too, as a companion library's would be.
  VxRegisterClassProvider(self, &VxXmlGetClassObject);
  VxRegisterDllMain(self, &DllMain);
  DllMain(self, DLL_PROCESS_ATTACH, nullptr);
}

void vxStopLibrary(HMODULE self) {
  DllMain(self, DLL_PROCESS_DETACH, nullptr);
  VxUnregisterDllMain(self);
  VxUnregisterClassProvider(self);
  VxUnregisterModuleStrings(self);
  vxStaticDestroy();
}

}  // namespace KOVA

// ---- Entry points ---------------------------------------------------------------------------

// The entry points keep their C names outside the library's namespace.
using KOVA::ChooseResourceLibrary;
using KOVA::DeleteGlobals;
using KOVA::FindDataHome;
using KOVA::FreeGlobalsSlot;
using KOVA::g_hInstance;
using KOVA::g_hResInstance;
using KOVA::ObCanUnloadNow;
using KOVA::ObGetClassObject;
using KOVA::ObRegisterServer;
using KOVA::ObUnregisterServer;
using KOVA::PeekGlobals;
using KOVA::ReleaseEnvironmentPointers;
using KOVA::ReleaseThreadState;
using KOVA::SpatialReferenceEnvironment;
using KOVA::ThreadGlobals;
using KOVA::c_classFactorySource;
using KOVA::s_GetQVDataHome;
using KOVA::vxDropThreadSingletons;
using KOVA::vxGuardStatic;

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) { return ObGetClassObject(clsid, iid, out); }

HRESULT DllCanUnloadNow(void) { return ObCanUnloadNow(); }

// Registration builds key paths and texts: no exception may reach the caller.
HRESULT DllRegisterServer(void) {
  return vxGuardStatic(c_classFactorySource, IID_IClassFactory,
                       [] { return ObRegisterServer(LIBID_kovaGeometry, L"kovaGeometry"); });
}

HRESULT DllUnregisterServer(void) {
  return vxGuardStatic(c_classFactorySource, IID_IClassFactory, [] { return ObUnregisterServer(); });
}

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      g_hInstance = module;
      ChooseResourceLibrary();
      OutputDebugStringW(L"Vexa.DLL Initializing!\n");
      FindDataHome();
      qv_datahome_setfunc(&s_GetQVDataHome);
      break;
    case DLL_PROCESS_DETACH: {
      if (g_hResInstance && g_hResInstance != g_hInstance) FreeLibrary(g_hResInstance);
      g_hResInstance = g_hInstance;
      OutputDebugStringW(L"Vexa.DLL Terminating!\n");
      ThreadGlobals* g = PeekGlobals();
      if (g) ReleaseThreadState(g);
      QN_Engine_Stop();
      if (g) {
        g->shuttingDown = true;
        // The environment's cached transformation sets go before its pointers do.
        if (g->spatialReferenceSingletonManager)
          static_cast<SpatialReferenceEnvironment*>(g->spatialReferenceSingletonManager)->Cleanup();
        ReleaseEnvironmentPointers(g);
      }
      // The unloading thread's singletons go with the library, as an ending thread's do.
      vxDropThreadSingletons();
      DeleteGlobals();
      FreeGlobalsSlot();
      break;
    }
    case DLL_THREAD_DETACH: {
      // A thread that never used the library has no record and nothing to release.
      ThreadGlobals* g = PeekGlobals();
      if (g) {
        ReleaseThreadState(g);
        g->shuttingDown = true;
        // The ending thread's own environment gives its sets up while the record still names
        // it: their coordinate systems hand their cache entries back to it. Left to the
        // environment's destructor, the entries would find no environment and stay held.
        if (g->spatialReferenceSingletonManager)
          static_cast<SpatialReferenceEnvironment*>(g->spatialReferenceSingletonManager)->Cleanup();
        ReleaseEnvironmentPointers(g);
      }
      // The thread's identifier may come back for a new thread, which must not find these.
      vxDropThreadSingletons();
      if (g) DeleteGlobals();
      break;
    }
    default:
      break;
  }
  return TRUE;
}

}  // extern "C"
