// Reads arbitrary XML as the content of a path or a ring element (the first byte chooses)
// through the serializer class. A refusal must be clean; a path it reads writes a document
// that reads back to an equal path and the same text, to the byte.
#include "FuzzLibrary.h"
#include "vexa/path.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::VxXmlRegisterType;
using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_Path;
using KOVA::c_xml_type_Ring;

namespace {

// The document element types this target reads; registered here only, for its own process.
bool RegisterPathTypes() {
  VxXmlRegisterType(c_xml_ns_kova, c_xml_type_Path, CLSID_Path);
  VxXmlRegisterType(c_xml_ns_kova, c_xml_type_Ring, CLSID_Ring);
  return true;
}

std::string Wrapped(bool ring, const uint8_t* data, size_t size) {
  std::string type = ring ? "Ring" : "Path";
  std::string ns;
  for (const wchar_t* c = c_xml_ns_kova; *c; ++c) ns += static_cast<char>(*c);
  return "<" + type + " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='" + ns + "' xsi:type='v:" +
         type + "'>" + std::string(reinterpret_cast<const char*>(data), size) + "</" + type + ">";
}

// The document the path writes; empty while its class cannot write one yet.
std::wstring Written(IUnknown* path) {
  using namespace vxfuzz;
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  BSTR name = SysAllocString(L"Fuzz");
  BSTR document = nullptr;
  HRESULT hr = serializer->WriteDocument(nullptr, name, nullptr, path, &document);
  SysFreeString(name);
  if (hr == E_NOTIMPL) return std::wstring();
  Check(hr == S_OK && document);
  std::wstring text(document);
  SysFreeString(document);
  return text;
}

vxfuzz::Ref<IUnknown> ReadBack(const std::wstring& text) {
  BSTR document = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  vxfuzz::Ref<IUnknown> back = vxfuzz::ReadDocument(document);
  SysFreeString(document);
  return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  static bool registered = RegisterPathTypes();
  (void)registered;
  if (size < 1 || size > (1u << 18)) return 0;
  Ref<IXMLReader> reader = LoadReader(Wrapped(data[0] & 1, data + 1, size - 1), true);
  if (reader) {
    Ref<IUnknown> object = ReadObject(reader.get());
    if (object) {
      Ref<IPath> path = Query<IPath>(object.get(), IID_IPath);
      std::wstring first = Written(object.get());
      if (!first.empty()) {
        // What was written reads back as an equal path that writes the same text: a segment is
        // written as the reader rebuilds it.
        Ref<IUnknown> back = ReadBack(first);
        Check(bool(back));
        const std::wstring second = Written(back.get());
        Check(second == first);
        Ref<IClone> a = Query<IClone>(object.get(), IID_IClone);
        Ref<IClone> b = Query<IClone>(back.get(), IID_IClone);
        VARIANT_BOOL equal = VARIANT_FALSE;
        HRESULT hr = a->IsEqual(b.get(), &equal);
        // An empty coordinate equals nothing, itself included.
        if (hr != E_NOTIMPL && second.find(L"NaN") == std::wstring::npos) Check(equal == VARIANT_TRUE);
      }
    }
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
