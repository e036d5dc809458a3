// A host that loads libVexa.so, uses the XML framework and returns from main without
// unloading it, as most COM hosts do. At exit the C++ runtime destroys the library's statics
// before the loader runs its fini, so anything its unload step touches must outlive them.
// A program of its own, not a gtest case: the fault shows only in the process's exit, which
// the sanitizers then report with a non-zero exit code.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ComPtr.h"
#include "vexa/geometry.h"
#include "vexa/vexa.h"
#include "vexa/xml.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "exit-without-unload: %s\n", what);
  return 1;
}

template <class I>
bool Create(REFCLSID clsid, ComPtr<I>& out) {
  return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), out.VoidAddress())) && out;
}

// A point through the serializer and back: the read looks its XML type up in the type map.
int UsePointXml() {
  ComPtr<IXMLSerializer> serializer;
  ComPtr<IPoint> point;
  if (!Create(CLSID_XMLSerializer, serializer) || !Create(CLSID_Point, point)) return Fail("create");
  if (FAILED(point->PutCoords(1.5, -2))) return Fail("PutCoords");
  BSTR name = SysAllocString(L"Point");
  BSTR document = nullptr;
  HRESULT hr = serializer->WriteDocument(nullptr, name, nullptr, point.Get(), &document);
  SysFreeString(name);
  if (FAILED(hr)) return Fail("WriteDocument");
  ComPtr<IUnknown> back;
  hr = serializer->ReadDocument(document, nullptr, back.Address());
  SysFreeString(document);
  if (FAILED(hr) || !back) return Fail("ReadDocument");
  ComPtr<IPoint> backPoint;
  if (FAILED(back->QueryInterface(IID_IPoint, backPoint.VoidAddress()))) return Fail("read back no point");
  double x = 0, y = 0;
  if (FAILED(backPoint->QueryCoords(&x, &y)) || x != 1.5 || y != -2) return Fail("read back other coordinates");
  return 0;
}

}  // namespace

int main() {
  std::string registry = "/tmp/vexa-exit-without-unload-" + std::to_string(getpid());
  setenv("VEXA_REGISTRY", registry.c_str(), 1);
  // Loaded as a host loads it and never closed; the class provider it registers serves
  // CoCreateInstance.
  if (!dlopen(VEXA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) return Fail(dlerror());
  int rc = UsePointXml();
  std::remove(registry.c_str());
  return rc;
}
