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

HRESULT LoadObject(void** out, REFIID iid, IStream* stream, IUnknown* outer) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream) return E_POINTER;
  CLSID clsid = GUID_NULL;
  HRESULT hr = ObStreamReadValue(stream, clsid);
  if (FAILED(hr)) return hr;
  if (clsid == GUID_NULL) return S_OK;

  IClassFactory* factory = nullptr;
  hr = ObGetLocalClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (hr == CLASS_E_CLASSNOTAVAILABLE || (SUCCEEDED(hr) && !factory)) return REGDB_E_CLASSNOTREG;
  if (FAILED(hr)) return hr;

  // An aggregated object can only be asked for its inner IUnknown.
  IUnknown* object = nullptr;
  hr = factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&object));
  factory->Release();
  if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_UNEXPECTED;

  IPersistStream* persist = nullptr;
  hr = object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(hr) && persist) {
    hr = persist->Load(stream);
    persist->Release();
  } else if (SUCCEEDED(hr)) {
    hr = E_NOINTERFACE;
  }
  void* result = nullptr;
  if (SUCCEEDED(hr)) hr = object->QueryInterface(iid, &result);
  object->Release();
  if (FAILED(hr)) return hr;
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
