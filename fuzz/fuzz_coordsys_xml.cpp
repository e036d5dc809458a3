// The XML form of the geographic and projected coordinate systems over arbitrary text: the
// first byte chooses the class, the rest is the body of its element. What is read writes a
// document that reads back to an object writing the very same document.
#include <string>

#include "FuzzLibrary.h"
#include "obcore/obxml.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_GeographicCoordinateSystem;
using KOVA::c_xml_type_ProjectedCoordinateSystem;

namespace {

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (const wchar_t* c = text; *c; ++c) out += static_cast<char>(*c);
  return out;
}

std::string Wrapped(bool projected, const uint8_t* data, size_t size) {
  const std::string type = Narrow(projected ? c_xml_type_ProjectedCoordinateSystem
                                            : c_xml_type_GeographicCoordinateSystem);
  return "<Fuzz xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='" + Narrow(c_xml_ns_kova) +
         "' xsi:type='v:" + type + "'>" + std::string(reinterpret_cast<const char*>(data), size) + "</Fuzz>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  if (size < 1 || size > (1u << 18)) return 0;
  Ref<IXMLReader> reader = LoadReader(Wrapped(data[0] & 1, data + 1, size - 1), true);
  if (reader) {
    Ref<IUnknown> object = ReadObject(reader.get());
    if (object) {
      BSTR text = WriteDocument(object.get());
      std::wstring first(text);
      SysFreeString(text);
      Check(WrittenBack(first) == first);
      // The stream form of what was read round-trips too.
      Ref<IPersistStream> persist = Query<IPersistStream>(object.get(), IID_IPersistStream);
      CLSID clsid{};
      Check(persist->GetClassID(&clsid) == S_OK);
      CheckStreamRoundTrip(clsid, persist.get());
    }
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
