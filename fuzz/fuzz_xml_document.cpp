// Documents read through the serializer with the library's type map: the first byte chooses
// the recorded type and the way in (ReadDocument, or a reader loaded by LoadFromString or
// LoadFromBytes, then ReadObject); the rest is the inside of the document element, so that
// each class's Deserialize gets the bytes. What is read writes a document that reads back and
// writes the same text again.
#include <cstring>
#include <string>

#include "FuzzLibrary.h"
#include "xml/GeometryXmlTypes.h"

namespace {

using namespace vxfuzz;

const wchar_t* const* const c_types[] = {
    &c_xml_type_PointN,          &c_xml_type_PointB,         &c_xml_type_MultipointN,
    &c_xml_type_MultipointB,     &c_xml_type_EnvelopeN,      &c_xml_type_EnvelopeB,
    &c_xml_type_Envelope,        &c_xml_type_ArrayOfPoint,   &c_xml_type_ArrayOfSegment,
    &c_xml_type_ArrayOfPath,     &c_xml_type_ArrayOfRing,    &c_xml_type_ArrayOfGeometry,
    &c_xml_type_ArrayOfRelationResult, &c_xml_type_RelationResult, &c_xml_type_UnknownCoordinateSystem,
    &c_xml_type_LinearUnit,      &c_xml_type_AngularUnit,
};
constexpr int c_typeCount = sizeof c_types / sizeof c_types[0];

std::string Utf8(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);  // the names are ASCII
  return out;
}

// Byte to character, so that every byte stays a character the parser must judge.
BSTR Latin1(const std::string& bytes) {
  std::wstring wide;
  for (char c : bytes) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  Check(text != nullptr);
  return text;
}

Ref<IUnknown> ReadThroughReader(const std::string& document, bool bytes) {
  Ref<IXMLStream> stream = Create<IXMLStream>(CLSID_XMLReader, IID_IXMLStream);
  HRESULT hr;
  if (bytes) {
    SAFEARRAY* utf8 = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(document.size()));
    Check(utf8 != nullptr);
    void* at = nullptr;
    Check(SafeArrayAccessData(utf8, &at) == S_OK);
    if (!document.empty()) std::memcpy(at, document.data(), document.size());
    SafeArrayUnaccessData(utf8);
    hr = stream->LoadFromBytes(utf8);
    SafeArrayDestroy(utf8);
  } else {
    BSTR text = Latin1(document);
    hr = stream->LoadFromString(text);
    SysFreeString(text);
  }
  Ref<IUnknown> object;
  if (FAILED(hr)) return object;
  Ref<IXMLReader> reader = Query<IXMLReader>(stream.get(), IID_IXMLReader);
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  serializer->ReadObject(reader.get(), nullptr, nullptr, nullptr, object.out());
  return object;
}

Ref<IUnknown> ReadDocument(BSTR document) {
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  Ref<IUnknown> object;
  serializer->ReadDocument(document, nullptr, object.out());
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const wchar_t* type = *c_types[data[0] % c_typeCount];
  int way = (data[0] / c_typeCount) % 3;
  std::string document = "<Fuzz xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:vx=\"" +
                         Utf8(c_xml_ns_kova) + "\" xsi:type=\"vx:" + Utf8(type) + "\">" +
                         std::string(reinterpret_cast<const char*>(data + 1), size - 1) + "</Fuzz>";
  Ref<IUnknown> object;
  if (way == 0) {
    BSTR text = Latin1(document);
    object = ReadDocument(text);
    SysFreeString(text);
  } else {
    object = ReadThroughReader(document, way == 2);
  }
  if (object) {
    BSTR first = WriteDocument(object.get());
    Ref<IUnknown> back = ReadDocument(first);
    Check(bool(back));
    BSTR second = WriteDocument(back.get());
    Check(std::wstring(first) == std::wstring(second));
    SysFreeString(first);
    SysFreeString(second);
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
