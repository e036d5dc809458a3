#include "obcore/obpersist.h"

#include <atomic>

#include "obcore/obstream.h"

namespace {
std::atomic<ObClassSourceProc> g_classSource{nullptr};
}

void ObSetLocalClassSource(ObClassSourceProc getClassObject) { g_classSource.store(getClassObject); }

ObClassSourceProc ObGetLocalClassSource() { return g_classSource.load(); }

HRESULT ObGetLocalClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ObClassSourceProc source = g_classSource.load();
  if (!source) return CLASS_E_CLASSNOTAVAILABLE;
  HRESULT hr = source(clsid, iid, ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  if (!object) return ObStreamWriteValue(stream, GUID_NULL);
  IPersistStream* persist = nullptr;
  HRESULT hr = object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (FAILED(hr) || !persist) return E_NOINTERFACE;
  CLSID clsid = GUID_NULL;
  hr = persist->GetClassID(&clsid);
  if (SUCCEEDED(hr)) hr = ObStreamWriteValue(stream, clsid);
  if (SUCCEEDED(hr)) hr = persist->Save(stream, clearDirty);
  persist->Release();
  return hr;
}

namespace {

// Objects loading on this thread right now, the caller's own load included.
thread_local int t_loadDepth = 0;

class LoadDepthGuard {
 public:
  LoadDepthGuard() : m_entered(t_loadDepth < c_obMaxLoadDepth) {
    if (m_entered) ++t_loadDepth;
  }
  ~LoadDepthGuard() {
    if (m_entered) --t_loadDepth;
  }
  LoadDepthGuard(const LoadDepthGuard&) = delete;
  LoadDepthGuard& operator=(const LoadDepthGuard&) = delete;
  bool Entered() const { return m_entered; }

 private:
  bool m_entered;
};

// The error record of a stream whose content LoadObject refuses; answers hr.
HRESULT RefuseStream(HRESULT hr, const wchar_t* text) {
  ICreateErrorInfo* builder = nullptr;
  if (FAILED(CreateErrorInfo(&builder)) || !builder) return hr;
  builder->SetGUID(IID_IPersistStream);
  builder->SetSource(const_cast<LPOLESTR>(L"\"kova.LoadObject\""));
  builder->SetDescription(const_cast<LPOLESTR>(text));
  IErrorInfo* record = nullptr;
  if (SUCCEEDED(builder->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&record))) && record) {
    SetErrorInfo(0, record);
    record->Release();
  }
  builder->Release();
  return hr;
}

}  // namespace

HRESULT LoadObject(void** out, REFIID iid, IStream* stream, IUnknown* outer) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream) return E_POINTER;
  // An aggregated object's other interfaces hold the outer object, not the new one.
  if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  CLSID clsid = GUID_NULL;
  HRESULT hr = ObStreamReadValue(stream, clsid);
  if (FAILED(hr)) return hr;
  if (clsid == GUID_NULL) return S_OK;

  LoadDepthGuard depth;
  if (!depth.Entered())
    return RefuseStream(OB_E_LOADTOODEEP, L"The stream nests objects more than 64 levels deep.");

  IClassFactory* factory = nullptr;
  hr = ObGetLocalClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (hr == CLASS_E_CLASSNOTAVAILABLE || (SUCCEEDED(hr) && !factory))
    return RefuseStream(REGDB_E_CLASSNOTREG, L"The stream names a class this library does not provide.");
  if (FAILED(hr)) return hr;

  IUnknown* object = nullptr;
  hr = factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&object));
  factory->Release();
  if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_UNEXPECTED;

  // The class must be what the caller asked for before it reads a byte: an object of another
  // kind would read a stream meant for something else, and could nest without end.
  void* result = nullptr;
  hr = object->QueryInterface(iid, &result);
  if (FAILED(hr) || !result) {
    object->Release();
    return RefuseStream(E_NOINTERFACE, L"The stream holds an object of a kind that does not belong here.");
  }
  IPersistStream* persist = nullptr;
  hr = object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(hr) && persist) {
    hr = persist->Load(stream);
    persist->Release();
  } else {
    hr = RefuseStream(E_NOINTERFACE, L"The stream names a class that cannot read itself from a stream.");
  }
  object->Release();
  if (FAILED(hr)) {
    static_cast<IUnknown*>(result)->Release();
    return hr;
  }
  *out = result;
  return S_OK;
}

HRESULT ObCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
  if (context & CLSCTX_INPROC_SERVER) {
    IClassFactory* factory = nullptr;
    hr = ObGetLocalClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr) && factory) {
      hr = factory->CreateInstance(outer, iid, out);
      factory->Release();
      if (FAILED(hr)) *out = nullptr;
      return hr;
    }
    if (SUCCEEDED(hr)) hr = CLASS_E_CLASSNOTAVAILABLE;
  }
  if (hr != CLASS_E_CLASSNOTAVAILABLE) return hr;
  return CoCreateInstance(clsid, outer, context, iid, out);
}
