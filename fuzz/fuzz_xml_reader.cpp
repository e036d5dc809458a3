// Feeds bytes to the XML reader through LoadFromBytes, walks the whole tree through
// IXMLReader, then hands the document to the serializer with the library's type map: an
// object it reads writes a document that reads back to the same text.
#include "FuzzLibrary.h"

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
  using namespace vxfuzz;
  if (size > (1u << 20)) return 0;
  Ref<IXMLReader> reader = LoadReader(std::string(reinterpret_cast<const char*>(data), size), true);
  if (reader) {
    Walk(reader.get(), 0);
    Check(reader->Reset() == S_OK);
    Ref<IUnknown> object = ReadObject(reader.get());
    if (object) CheckXmlRoundTrip(object.get());
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
