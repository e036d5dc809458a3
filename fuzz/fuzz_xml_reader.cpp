// Feeds bytes to the XML reader, walks the whole tree through IXMLReader, then hands the
// document to the serializer with an empty type map (which must refuse every type).
#include <cstddef>
#include <cstdint>

#include "obcore/obcore.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"

namespace {

void Walk(IXMLReader* reader, int depth) {
  BSTR text = nullptr;
  reader->GetLocalName(&text);
  SysFreeString(text);
  text = nullptr;
  reader->ReadText(&text);
  SysFreeString(text);
  BSTR typeName = nullptr, typeNs = nullptr;
  reader->GetTypeAttribute(&typeName, &typeNs);
  SysFreeString(typeName);
  SysFreeString(typeNs);
  double d;
  reader->ReadDouble(&d);
  SAFEARRAY* bytes = nullptr;
  if (SUCCEEDED(reader->ReadBinary(&bytes))) SafeArrayDestroy(bytes);
  IXMLAttributes* attributes = nullptr;
  if (SUCCEEDED(reader->GetAttributes(&attributes))) {
    LONG count = 0;
    attributes->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
      BSTR n = nullptr, u = nullptr, v = nullptr;
      attributes->GetAttribute(i, &n, &u, &v);
      SysFreeString(n);
      SysFreeString(u);
      SysFreeString(v);
    }
    attributes->Release();
  }
  if (depth > 300 || FAILED(reader->OpenElement())) return;
  for (;;) {
    Walk(reader, depth + 1);
    VARIANT_BOOL last = VARIANT_TRUE;
    reader->IsLastChild(&last);
    if (last || FAILED(reader->NextSibling())) break;
  }
  reader->CloseElement();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VxXmlClearTypes();
  auto* reader = new vxxml::XMLReader(nullptr);
  if (SUCCEEDED(reader->Load(reinterpret_cast<const char*>(data), size))) {
    Walk(reader, 0);
    reader->Reset();
    auto* serializer = new vxxml::XMLSerializer(nullptr);
    IUnknown* object = nullptr;
    if (SUCCEEDED(serializer->ReadObject(reader, nullptr, nullptr, nullptr, &object))) __builtin_trap();
    serializer->Release();
  }
  reader->Release();
  SetErrorInfo(0, nullptr);
  return 0;
}
