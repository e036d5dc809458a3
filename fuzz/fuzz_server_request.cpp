// Request documents into the geometry server: the bytes go whole to HandleBinaryRequest of one
// constructed server, as a host hands them on. A failure must answer no response; a success
// must answer a document that the library's reader loads back with the response's element.
#include <string>

#include "FuzzLibrary.h"
#include "vexa/server.h"

namespace {

using namespace vxfuzz;

IRequestHandler2* Server() {
  static IRequestHandler2* server = [] {
    Ref<IObjectConstruct> construct = Create<IObjectConstruct>(CLSID_GeometryServerImpl, IID_IObjectConstruct);
    Ref<IPropertySet> properties = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
    Check(construct->Construct(properties.get()) == S_OK);
    IRequestHandler2* handler = nullptr;
    Check(construct->QueryInterface(IID_IRequestHandler2, reinterpret_cast<void**>(&handler)) == S_OK);
    return handler;  // kept for the run
  }();
  return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  SAFEARRAY* request = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  Check(request != nullptr);
  void* bytes = nullptr;
  SafeArrayAccessData(request, &bytes);
  if (size) std::memcpy(bytes, data, size);
  SafeArrayUnaccessData(request);
  SAFEARRAY* response = reinterpret_cast<SAFEARRAY*>(0x1);
  const HRESULT hr = Server()->HandleBinaryRequest(request, &response);
  SafeArrayDestroy(request);
  if (FAILED(hr)) {
    Check(response == nullptr);
    return 0;
  }
  Check(response != nullptr);
  Ref<IXMLStream> reader = Create<IXMLStream>(CLSID_XMLReader, IID_IXMLStream);
  Check(reader->LoadFromBytes(response) == S_OK);
  SafeArrayDestroy(response);
  Ref<IXMLReader> read = reader.As<IXMLReader>(IID_IXMLReader);
  BSTR name = nullptr;
  Check(read->GetLocalName(&name) == S_OK);
  const std::wstring local = name ? name : L"";
  SysFreeString(name);
  Check(local.size() > 8 && local.compare(local.size() - 8, 8, L"Response") == 0);
  return 0;
}
