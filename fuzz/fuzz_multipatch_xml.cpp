// Reads arbitrary XML as the content of a multipatch element, of either form's type (the first
// byte chooses), through the serializer class. A refusal must be clean; a multipatch it reads
// writes a binary document that reads back to an equal multipatch and the same text, and a
// normal document that reads back to the same text.
#include "FuzzLibrary.h"

namespace {

std::string Wrapped(bool binary, const uint8_t* data, size_t size) {
  const std::string type = binary ? "MultiPatchB" : "MultiPatchN";
  std::string ns;
  for (const wchar_t* c = KOVA::c_xml_ns_kova; *c; ++c) ns += static_cast<char>(*c);
  return "<MultiPatch xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:vx='" + ns + "' xsi:type='vx:" +
         type + "'>" + std::string(reinterpret_cast<const char*>(data), size) + "</MultiPatch>";
}

// The document of the multipatch in the binary or the normal form.
std::wstring Written(IUnknown* object, bool binary = true) {
  using namespace vxfuzz;
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  Ref<IPropertySet> options = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  BSTR flag = SysAllocString(L"XMLBinary");
  VARIANT on;
  VariantInit(&on);
  V_VT(&on) = VT_BOOL;
  V_BOOL(&on) = binary ? VARIANT_TRUE : VARIANT_FALSE;
  Check(options->SetProperty(flag, &on) == S_OK);
  SysFreeString(flag);
  BSTR name = SysAllocString(L"Fuzz");
  BSTR document = nullptr;
  HRESULT hr = serializer->WriteDocument(options.get(), name, nullptr, object, &document);
  SysFreeString(name);
  Check(hr == S_OK && document);
  std::wstring text(document);
  SysFreeString(document);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  if (size < 1 || size > (1u << 18)) return 0;
  Ref<IXMLReader> reader = LoadReader(Wrapped(data[0] & 1, data + 1, size - 1), true);
  if (reader) {
    Ref<IUnknown> object = ReadObject(reader.get());
    if (object) {
      const std::wstring first = Written(object.get());
      Ref<IUnknown> back = ReadText(first);
      Check(bool(back));
      Check(Written(back.get()) == first);
      Check(CloneEqual(object.get(), back.get()));
      const std::wstring normal = Written(object.get(), false);
      Ref<IUnknown> parts = ReadText(normal);
      Check(bool(parts));
      Check(Written(parts.get(), false) == normal);
    }
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
