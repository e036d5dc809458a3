// COM activation, GUID text, ProgIDs and the component category manager.
#include <cwchar>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "internal.h"

namespace {

// ---- GUID text ----

bool HexValue(wchar_t c, unsigned& v) {
  // Both letter cases are accepted. For any other character, the terminator included, v stays
  // unset, so the caller must test the result before reading it.
  if (c >= L'0' && c <= L'9') v = static_cast<unsigned>(c - L'0');
  else if (c >= L'a' && c <= L'f') v = static_cast<unsigned>(c - L'a' + 10);
  else if (c >= L'A' && c <= L'F') v = static_cast<unsigned>(c - L'A' + 10);
  else return false;
  return true;
}

// Strict "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
bool ParseGuid(const wchar_t* text, GUID& guid) {
  static const char* pattern = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  uint8_t bytes[16];
  int nibble = 0;
  for (int i = 0; pattern[i]; ++i) {
    // A short text cannot be overrun: its terminator matches neither a brace or dash nor a hex
    // digit, so the loop returns at that position.
    wchar_t c = text[i];
    if (pattern[i] != 'x') {
      if (c != static_cast<wchar_t>(pattern[i])) return false;
      continue;
    }
    unsigned v;
    if (!HexValue(c, v)) return false;
    // The high digit comes first, and its plain assignment also clears the low half: "A5" stores
    // 0xA0, then ORs in 5 to give 0xA5.
    if (nibble % 2 == 0) bytes[nibble / 2] = static_cast<uint8_t>(v << 4);
    else bytes[nibble / 2] |= static_cast<uint8_t>(v);
    ++nibble;
  }
  // The pattern has 38 characters, so anything but a terminator at index 38 is trailing text and
  // is refused.
  if (text[38] != L'\0') return false;
  // The fields are built by shifts from the digits in reading order, whatever the machine's byte
  // order: 01 02 03 04 becomes 0x01020304. guid is written only from here on, so a failed parse
  // leaves it as it was.
  guid.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return true;
}

std::wstring GuidText(REFGUID g) {
  // 38 characters and the terminator: the smallest size StringFromGUID2 accepts. With less it
  // would return 0 and leave buf uninitialised.
  wchar_t buf[39];
  StringFromGUID2(g, buf, 39);
  return buf;
}

// Copies the text with its terminator into task memory, which the caller then owns and frees with
// CoTaskMemFree. On failure out is not touched, so the callers here set it to null first.
HRESULT TaskString(const std::wstring& text, LPOLESTR* out) {
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  *out = copy;
  return S_OK;
}

// ---- class providers ----

std::mutex& ProviderMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::pair<HMODULE, LPFNGETCLASSOBJECT>>& Providers() {
  // Built on first use and never destroyed, because libraries register from their load code and
  // unregister from their unload code, which can run before this file's statics are set up or
  // after they would be gone.
  static auto* list = new std::vector<std::pair<HMODULE, LPFNGETCLASSOBJECT>>();
  return *list;
}

// ---- the category manager ----

LONG CreateKey(const std::wstring& path) {
  // An existing key is simply opened, so registering the same thing twice succeeds.
  HKEY key;
  LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return rc;
}

// A key that cannot be opened counts as not empty, so Unregister does not go on to delete it.
bool KeyIsEmpty(const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  wchar_t name[256];
  DWORD length = 256;
  // Only "no more items" at index 0 proves there is no subkey; any other result, such as a name
  // too long for the buffer, keeps the key.
  bool empty = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
  // The enumeration call may have changed length, so the buffer size is set again.
  length = 256;
  if (empty) empty = RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  return empty;
}

HRESULT ResultOf(LONG rc) { return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc); }

class CategoryManager final : public vxp::HeapObject<CategoryManager, ICatRegister> {
 public:
  void* Lookup(REFIID riid) {
    return riid == IID_IUnknown || riid == IID_ICatRegister ? static_cast<ICatRegister*>(this) : nullptr;
  }

  // Entries are written one by one and the first error ends the call; categories registered before
  // it stay registered.
  HRESULT RegisterCategories(ULONG count, CATEGORYINFO* info) override {
    if (count && !info) return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i) {
      std::wstring path = L"Component Categories\\" + GuidText(info[i].catid);
      HKEY key;
      LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
      if (rc != ERROR_SUCCESS) return ResultOf(rc);
      wchar_t name[16];
      // The value name is the language id in hex without padding, so 1033 gives "409". One
      // category key can thus hold a description for each language.
      std::swprintf(name, 16, L"%x", info[i].lcid);
      // The bound keeps the read inside the description field even when it has no terminator.
      size_t n = wcsnlen(info[i].szDescription, 127);
      std::wstring text(info[i].szDescription, n);
      rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((n + 1) * sizeof(wchar_t)));
      // Closed before rc is tested, so the error return does not leak the key.
      RegCloseKey(key);
      if (rc != ERROR_SUCCESS) return ResultOf(rc);
    }
    return S_OK;
  }
  HRESULT UnRegisterCategories(ULONG count, CATID* catids) override {
    if (count && !catids) return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i) {
      std::wstring path = L"Component Categories\\" + GuidText(catids[i]);
      LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
      // A category that is already absent counts as removed, so the call can be repeated.
      if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return ResultOf(rc);
    }
    return S_OK;
  }
  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return Register(clsid, L"Implemented Categories", count, catids);
  }
  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return Unregister(clsid, L"Implemented Categories", count, catids);
  }
  HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return Register(clsid, L"Required Categories", count, catids);
  }
  HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return Unregister(clsid, L"Required Categories", count, catids);
  }

 private:
  // Membership is the mere presence of the key CLSID\{clsid}\kind\{catid}; no value is written.
  // Both the implemented and the required lists go through here and differ only in kind.
  static HRESULT Register(REFCLSID clsid, const wchar_t* kind, ULONG count, CATID* catids) {
    if (count && !catids) return E_INVALIDARG;
    std::wstring base = L"CLSID\\" + GuidText(clsid) + L"\\" + kind;
    for (ULONG i = 0; i < count; ++i) {
      LONG rc = CreateKey(base + L"\\" + GuidText(catids[i]));
      if (rc != ERROR_SUCCESS) return ResultOf(rc);
    }
    return S_OK;
  }
  static HRESULT Unregister(REFCLSID clsid, const wchar_t* kind, ULONG count, CATID* catids) {
    if (count && !catids) return E_INVALIDARG;
    std::wstring base = L"CLSID\\" + GuidText(clsid) + L"\\" + kind;
    for (ULONG i = 0; i < count; ++i) {
      LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, (base + L"\\" + GuidText(catids[i])).c_str());
      if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return ResultOf(rc);
    }
    // The parent goes only once its last category and value are gone. Its result is ignored: a
    // leftover empty key does not make the call fail.
    if (KeyIsEmpty(base)) RegDeleteKeyW(HKEY_CLASSES_ROOT, base.c_str());
    return S_OK;
  }
};

// The class object of the category manager: static, never freed.
class CategoryFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object is static; Release never reports zero and nothing
  // is deleted.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) CategoryManager();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    // Drops the creation reference. After a successful query the caller holds the only one left;
    // after a failed query this frees the object.
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

CategoryFactory g_categoryFactory;

// Libraries loaded for activation stay loaded for the process.
std::mutex& ServerMutex() {
  static std::mutex m;
  return m;
}

// Last resort of CoGetClassObject: loads the library named by the class's InprocServer32 key and
// asks its DllGetClassObject.
HRESULT FromRegistry(REFCLSID clsid, REFIID iid, LPVOID* ppv) {
  std::wstring path;
  if (!vxp::RegReadString(HKEY_CLASSES_ROOT, L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32", nullptr, path) ||
      path.empty())
    return REGDB_E_CLASSNOTREG;
  HMODULE module;
  {
    // Covers both the load and the kept list, so two threads cannot both take the same module for
    // new. Providers have a separate mutex, which lets a library register its own while it loads
    // here.
    std::lock_guard<std::mutex> lock(ServerMutex());
    module = LoadLibraryW(path.c_str());
    if (!module) return CO_E_DLLNOTFOUND;
    // One reference is kept for the process; drop the extra one of a repeated load.
    static std::vector<HMODULE> kept;
    bool known = false;
    for (HMODULE m : kept) known = known || m == module;
    // A second activation raises the module's load count to 2 and this brings it back to 1, so the
    // count does not grow with use.
    if (known) FreeLibrary(module);
    else kept.push_back(module);
  }
  auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
  if (!entry) return CO_E_ERRORINDLL;
  // Called after the lock is released, so the library may activate further classes from inside its
  // entry without blocking on ServerMutex.
  return entry(clsid, iid, ppv);
}

}  // namespace

VXAPI HRESULT CoInitialize(LPVOID) { return S_OK; }
VXAPI HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }
VXAPI void CoUninitialize(void) {}

VXAPI INT StringFromGUID2(REFGUID g, LPOLESTR buffer, INT size) {
  // Nothing is written when the buffer is too small; the 39 returned on success includes the
  // terminator.
  if (!buffer || size < 39) return 0;
  std::swprintf(buffer, 39, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return 39;
}

VXAPI HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = nullptr;
  return TaskString(GuidText(clsid), text);
}

VXAPI HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

VXAPI HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
  if (!iid) return E_INVALIDARG;
  if (!text) {
    *iid = GUID_NULL;
    return S_OK;
  }
  // Parsed into a local first, so a bad text leaves the caller's iid unchanged.
  GUID g;
  if (!ParseGuid(text, g)) return E_INVALIDARG;
  *iid = g;
  return S_OK;
}

VXAPI HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = GUID_NULL;
    return S_OK;
  }
  GUID g;
  if (ParseGuid(text, g)) {
    *clsid = g;
    return S_OK;
  }
  // A leading brace marks a malformed GUID, so "{1234}" fails here without a registry lookup.
  if (text[0] == L'{') return CO_E_CLASSSTRING;
  // Not a GUID: the text may be a ProgID.
  return CLSIDFromProgID(text, clsid) == S_OK ? S_OK : CO_E_CLASSSTRING;
}

VXAPI HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progID) {
  if (!progID) return E_INVALIDARG;
  *progID = nullptr;
  std::wstring text;
  if (!vxp::RegReadString(HKEY_CLASSES_ROOT, L"CLSID\\" + GuidText(clsid) + L"\\ProgID", nullptr, text) || text.empty())
    return REGDB_E_CLASSNOTREG;
  return TaskString(text, progID);
}

VXAPI HRESULT CLSIDFromProgID(LPCOLESTR progID, LPCLSID clsid) {
  if (!progID || !clsid || !*progID) return E_INVALIDARG;
  std::wstring name = progID;
  // A backslash would make the name reach into a subkey when the key paths are built below. The
  // CurVer text gets the same test, since it becomes the next name.
  if (name.find(L'\\') != std::wstring::npos) return CO_E_CLASSSTRING;
  // A version-independent ProgID may forward through CurVer; bound the chain.
  for (int hop = 0; hop < 8; ++hop) {
    std::wstring text;
    GUID g;
    // A CLSID key on the name itself wins over CurVer. If "App.Doc" has only CurVer "App.Doc.2",
    // the next round reads App.Doc.2\CLSID.
    if (vxp::RegReadString(HKEY_CLASSES_ROOT, name + L"\\CLSID", nullptr, text)) {
      if (!ParseGuid(text.c_str(), g)) return CO_E_CLASSSTRING;
      *clsid = g;
      return S_OK;
    }
    if (!vxp::RegReadString(HKEY_CLASSES_ROOT, name + L"\\CurVer", nullptr, text) || text.empty() ||
        text.find(L'\\') != std::wstring::npos)
      break;
    name = text;
  }
  return CO_E_CLASSSTRING;
}

VXAPI void VxRegisterClassProvider(HMODULE module, LPFNGETCLASSOBJECT getClassObject) {
  if (!getClassObject) return;
  std::lock_guard<std::mutex> lock(ProviderMutex());
  // A module may offer several providers (its own classes and those of a companion layer).
  for (auto& p : Providers())
    if (p.first == module && p.second == getClassObject) return;
  // Providers are asked in the order they were added.
  Providers().emplace_back(module, getClassObject);
}

VXAPI void VxUnregisterClassProvider(HMODULE module) {
  std::lock_guard<std::mutex> lock(ProviderMutex());
  auto& list = Providers();
  // Drops every provider of the module at once: a library that registered two needs a single call.
  std::erase_if(list, [module](const auto& p) { return p.first == module; });
}

VXAPI HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if (!(context & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
  if (clsid == CLSID_StdComponentCategoriesMgr) return g_categoryFactory.QueryInterface(iid, ppv);
  std::vector<std::pair<HMODULE, LPFNGETCLASSOBJECT>> providers;
  {
    std::lock_guard<std::mutex> lock(ProviderMutex());
    // The list is copied so that the providers run without the lock; one that registers another or
    // activates a class would otherwise block on this mutex.
    providers = Providers();
  }
  for (auto& p : providers) {
    HRESULT hr = p.second(clsid, iid, ppv);
    // Only "class not available" passes the request on. Any other failure, such as a missing
    // interface, comes from a provider that answered for the class and is final.
    if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
    *ppv = nullptr;
  }
  return FromRegistry(clsid, iid, ppv);
}

VXAPI HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, ppv);
  // The factory was needed only for this one creation and is released whether or not that
  // succeeded.
  factory->Release();
  return hr;
}

VXAPI HRESULT OleRun(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  IRunnableObject* runnable = nullptr;
  // An object without IRunnableObject has nothing to start, so that counts as success.
  if (FAILED(object->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&runnable))) || !runnable) return S_OK;
  HRESULT hr = runnable->Run(nullptr);
  runnable->Release();
  return hr;
}
