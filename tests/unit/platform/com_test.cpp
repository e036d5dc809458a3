/*
 * Covers the COM part of the platform layer: GUID text, ProgID lookup, component categories, class
 * object lookup and OleRun. Tests that touch the registry use a fixture with a private registry
 * file, write the keys they need through SetDefault, then call the COM function. Class lookup is
 * driven by two provider callbacks, one that counts and declines and one that hands out a static
 * factory, so a test can tell which source answered. Providers stay registered until they are
 * unregistered by module handle, so each test that adds them must also remove them.
 */
#include <gtest/gtest.h>

#include <string>

#include "registry_fixture.h"

namespace {

// All sixteen bytes differ, so a swapped or misplaced byte shows up in the text.
VX_DEFINE_GUID(kSample, 0x0A1B2C3D, 0x4E5F, 0x6071, 0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9);
VX_DEFINE_GUID(kProvided, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55);

TEST(GuidText, RoundTripsInUpperCase) {
  // The text has 38 characters and the terminator makes 39. The return value counts the
  // terminator, and a buffer of 38 is refused with 0 rather than cut short.
  wchar_t buf[39];
  EXPECT_EQ(StringFromGUID2(kSample, buf, 39), 39);
  EXPECT_STREQ(buf, L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(StringFromGUID2(kSample, buf, 38), 0);
  GUID back;
  ASSERT_EQ(CLSIDFromString(L"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", &back), S_OK);
  EXPECT_EQ(back, kSample);
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromIID(kSample, &text), S_OK);
  ASSERT_EQ(IIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, kSample);
  // StringFromIID allocates the text and the caller has to free it with the task allocator.
  CoTaskMemFree(text);
}

TEST(GuidText, MalformedTextsAreRefused) {
  const wchar_t* bad[] = {
      L"",
      L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}",    // short
      L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F90}",  // long
      L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}",   // not hex
      L"{0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9}",   // wrong separator
      L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",     // no braces
      L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",    // no closing brace
      L"{ A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",
  };
  for (const wchar_t* text : bad) {
    // Loaded with a known value first, so the check below can show that a refused text leaves the
    // output unchanged.
    GUID g = kSample;
    EXPECT_EQ(IIDFromString(text, &g), E_INVALIDARG) << static_cast<const void*>(text);
    EXPECT_EQ(g, kSample);
  }
  GUID g;
  // The same kind of bad text gives a different code from the one IIDFromString returns, because
  // CLSIDFromString also accepts ProgIDs.
  EXPECT_EQ(CLSIDFromString(L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", &g), CO_E_CLASSSTRING);
}

class Com : public PrivateRegistry {};

// Creates the key if needed and writes its default value, which is the one with a null name. The
// size is in bytes and includes the terminator: "Vexa.Sample.1" has 13 characters, so 14 * 4 = 56
// bytes.
void SetDefault(const std::wstring& path, const std::wstring& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

bool KeyExists(const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST_F(Com, ProgIdsResolveBothWaysAndFollowCurVer) {
  const std::wstring clsid = L"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
  // One link leads from the class to its ProgID and one leads back. The version-independent name
  // has no CLSID key of its own, so it resolves in two steps: Vexa.Sample to Vexa.Sample.1 by
  // CurVer, then to the class.
  SetDefault(L"CLSID\\" + clsid + L"\\ProgID", L"Vexa.Sample.1");
  SetDefault(L"Vexa.Sample.1\\CLSID", clsid);
  SetDefault(L"Vexa.Sample\\CurVer", L"Vexa.Sample.1");
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kSample, &progId), S_OK);
  EXPECT_STREQ(progId, L"Vexa.Sample.1");
  CoTaskMemFree(progId);
  GUID g;
  // Lower case on purpose: key names are matched without regard to case.
  ASSERT_EQ(CLSIDFromProgID(L"vexa.sample", &g), S_OK);
  EXPECT_EQ(g, kSample);
  ASSERT_EQ(CLSIDFromString(L"Vexa.Sample.1", &g), S_OK);  // a ProgID where a GUID text is expected
  EXPECT_EQ(g, kSample);
  EXPECT_EQ(CLSIDFromProgID(L"Vexa.Missing", &g), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(L"Vexa.Missing", &g), CO_E_CLASSSTRING);
  EXPECT_EQ(ProgIDFromCLSID(kProvided, &progId), REGDB_E_CLASSNOTREG);
}

TEST_F(Com, CategoryManagerWritesCategoryKeys) {
  ICatRegister* cats = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                             reinterpret_cast<void**>(&cats)),
            S_OK);
  CATEGORYINFO info{};
  info.catid = kSample;
  info.lcid = 0x409;
  wcscpy(info.szDescription, L"Sample things");
  ASSERT_EQ(cats->RegisterCategories(1, &info), S_OK);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Component Categories\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  wchar_t text[64];
  DWORD size = sizeof text;
  // The description is stored under the locale id written as hex without a prefix, so lcid 0x409
  // becomes the value name "409".
  ASSERT_EQ(RegQueryValueExW(key, L"409", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, L"Sample things");
  RegCloseKey(key);

  CATID both[2] = {kSample, CATID_Programmable};
  const std::wstring base = L"CLSID\\{11111111-2222-3333-4444-555555555555}\\Implemented Categories";
  ASSERT_EQ(cats->RegisterClassImplCategories(kProvided, 2, both), S_OK);
  EXPECT_TRUE(KeyExists(base + L"\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
  EXPECT_TRUE(KeyExists(base + L"\\{40FC6ED5-2438-11CF-A3DB-080036F12502}"));
  // The count of 1 limits the call to the first category, so the parent key must survive because
  // the second is still in it.
  ASSERT_EQ(cats->UnRegisterClassImplCategories(kProvided, 1, both), S_OK);
  EXPECT_FALSE(KeyExists(base + L"\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
  EXPECT_TRUE(KeyExists(base));
  ASSERT_EQ(cats->UnRegisterClassImplCategories(kProvided, 1, both + 1), S_OK);
  EXPECT_FALSE(KeyExists(base));  // dropped once empty

  ASSERT_EQ(cats->RegisterClassReqCategories(kProvided, 1, both), S_OK);
  EXPECT_TRUE(KeyExists(L"CLSID\\{11111111-2222-3333-4444-555555555555}\\Required Categories"));
  ASSERT_EQ(cats->UnRegisterCategories(1, both), S_OK);
  EXPECT_FALSE(KeyExists(L"Component Categories\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
  EXPECT_EQ(cats->RegisterClassImplCategories(kProvided, 1, nullptr), E_INVALIDARG);
  cats->Release();
}

// A class object for kProvided only.
class Factory : public IClassFactory {
 public:
  // Hands out the pointer without counting, which works because the factory is a static object and
  // its Release destroys nothing.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
    *ppv = nullptr;
    // Seeing this code from CoCreateInstance proves that the call reached this factory, since a
    // failed lookup gives a different one.
    return E_NOTIMPL;  // recognisable
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;
int g_declined = 0;

// Counts how often it is asked and declines, so that the search has to move on to the next
// provider.
HRESULT Declines(REFCLSID, REFIID, LPVOID* ppv) {
  ++g_declined;
  *ppv = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
HRESULT Serves(REFCLSID clsid, REFIID iid, LPVOID* ppv) {
  if (clsid != kProvided) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, ppv);
}

TEST_F(Com, ProvidersAreAskedInOrderThenTheRegistry) {
  // The handles serve only as keys for registering and unregistering here, so two distinct
  // addresses are enough.
  auto* first = reinterpret_cast<HMODULE>(&g_declined);
  auto* second = reinterpret_cast<HMODULE>(&g_factory);
  VxRegisterClassProvider(first, Declines);
  VxRegisterClassProvider(second, Serves);
  void* object = nullptr;
  ASSERT_EQ(CoGetClassObject(kProvided, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object), S_OK);
  EXPECT_EQ(object, static_cast<IClassFactory*>(&g_factory));
  // Declines was registered first, so it was asked once before Serves answered.
  EXPECT_EQ(g_declined, 1);
  EXPECT_EQ(CoCreateInstance(kProvided, nullptr, CLSCTX_ALL, IID_IUnknown, &object), E_NOTIMPL);
  // Providers supply in-process classes, so a request for a local server alone does not find them.
  EXPECT_EQ(CoGetClassObject(kProvided, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoGetClassObject(kSample, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);
  VxUnregisterClassProvider(first);
  VxUnregisterClassProvider(second);
  EXPECT_EQ(CoGetClassObject(kProvided, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);

  // With a server path in the registry the lookup gets as far as loading it, and the failure
  // changes from "class not registered" to "DLL not found".
  SetDefault(L"CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\\InprocServer32", L"/nonexistent/libNothing.so");
  EXPECT_EQ(CoGetClassObject(kSample, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object), CO_E_DLLNOTFOUND);
  EXPECT_EQ(object, nullptr);
}

TEST_F(Com, OneModuleMayOfferSeveralProviders) {
  auto* module = reinterpret_cast<HMODULE>(&g_factory);
  // The counter is a global shared with the test above, so it is reset before being compared.
  g_declined = 0;
  VxRegisterClassProvider(module, Declines);
  VxRegisterClassProvider(module, Serves);
  VxRegisterClassProvider(module, Serves);  // the same pair again is not added twice
  void* object = nullptr;
  ASSERT_EQ(CoGetClassObject(kProvided, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object), S_OK);
  // Declines is still asked, so a second provider under the same handle adds to the first instead
  // of replacing it.
  EXPECT_EQ(g_declined, 1);
  VxUnregisterClassProvider(module);  // removes both
  EXPECT_EQ(CoGetClassObject(kProvided, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object),
            REGDB_E_CLASSNOTREG);
}

// Counts calls to Run. Its reference counts are fixed numbers because the object lives on the
// test's stack.
class Runnable : public IRunnableObject {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IRunnableObject) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetRunningClass(CLSID*) override { return E_NOTIMPL; }
  HRESULT Run(void*) override {
    ++runs;
    return S_OK;
  }
  BOOL IsRunning() override { return runs > 0; }
  HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT SetContainedObject(BOOL) override { return S_OK; }
  int runs = 0;
};

TEST(OleRun, RunsRunnableObjectsOnly) {
  Runnable r;
  EXPECT_EQ(OleRun(&r), S_OK);
  EXPECT_EQ(r.runs, 1);
  // The factory refuses IID_IRunnableObject, so there is nothing to run, and OleRun treats that as
  // success.
  EXPECT_EQ(OleRun(&g_factory), S_OK);
}

}  // namespace
