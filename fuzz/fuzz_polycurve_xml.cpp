// The byte form of the polylines' and polygons' XML over arbitrary bytes: the first byte
// chooses the class, the rest is the shape buffer the document's Bytes element carries (as
// base64). A refusal is clean; a geometry read writes a document that reads back to the same
// shape buffer and the same text.
#include <string>
#include <vector>

#include "FuzzLibrary.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"
#include "xml/xmltext.h"

using KOVA::VxXmlRegisterType;
using KOVA::c_bstr_xml_serialize_XMLBinary;
using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_PolygonB;
using KOVA::c_xml_type_PolylineB;

namespace {

bool RegisterPolycurveTypes() {
  VxXmlRegisterType(c_xml_ns_kova, c_xml_type_PolygonB, CLSID_Polygon);
  VxXmlRegisterType(c_xml_ns_kova, c_xml_type_PolylineB, CLSID_Polyline);
  return true;
}

std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out += static_cast<char>(c);
  return out;
}

std::string Document(bool polygon, const uint8_t* data, size_t size) {
  const std::string type = polygon ? "PolygonB" : "PolylineB";
  return "<Fuzz xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
         "xmlns:v='" +
         Narrow(c_xml_ns_kova) + "' xsi:type='v:" + type + "'><Bytes xsi:type='xs:base64Binary'>" +
         Narrow(KOVA::vxxml::Base64Encode(data, size)) + "</Bytes></Fuzz>";
}

std::vector<BYTE> ShapeOf(IUnknown* object) {
  using namespace vxfuzz;
  Ref<IKOVAShape2> shape = Query<IKOVAShape2>(object, IID_IKOVAShape2);
  LONG n = 0;
  Check(shape->get_KOVAShapeSize(&n) == S_OK && n >= 0);
  std::vector<BYTE> out(static_cast<size_t>(n));
  Check(shape->ExportToKOVAShape(&n, out.data()) == S_OK);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The document the geometry writes in the byte form.
BSTR WriteBinaryDocument(IUnknown* object) {
  using namespace vxfuzz;
  Ref<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer, IID_IXMLSerializer);
  Ref<IPropertySet> props = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BOOL;
  V_BOOL(&v) = VARIANT_TRUE;
  Check(props->SetProperty(c_bstr_xml_serialize_XMLBinary, &v) == S_OK);
  BSTR name = SysAllocString(L"Fuzz");
  BSTR document = nullptr;
  HRESULT hr = serializer->WriteDocument(props.get(), name, nullptr, object, &document);
  SysFreeString(name);
  Check(hr == S_OK && document);
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  static bool registered = RegisterPolycurveTypes();
  (void)registered;
  if (size < 1 || size > (1u << 18)) return 0;
  Ref<IXMLReader> reader = LoadReader(Document(data[0] & 1, data + 1, size - 1), true);
  Check(bool(reader));
  Ref<IUnknown> object = ReadObject(reader.get());
  if (object) {
    const std::vector<BYTE> shape = ShapeOf(object.get());
    BSTR first = WriteBinaryDocument(object.get());
    Ref<IUnknown> back = ReadDocument(first);
    Check(bool(back));
    Check(ShapeOf(back.get()) == shape);
    BSTR second = WriteBinaryDocument(back.get());
    Check(std::wstring(first) == std::wstring(second));
    SysFreeString(first);
    SysFreeString(second);
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
