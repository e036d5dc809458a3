// The element form of the polylines' and polygons' XML over arbitrary text: the first byte
// chooses the class, the rest is the body of its element. A refusal must be clean; a geometry
// read writes a document that reads back to as many parts and to a text that is a fixed point.
#include <string>

#include "FuzzLibrary.h"
#include "vexa/multipoint.h"
#include "xml/GeometryXmlTypes.h"

namespace {

std::string Wrapped(bool polygon, const uint8_t* data, size_t size) {
  const std::string type = polygon ? "PolygonN" : "PolylineN";
  std::string ns;
  for (const wchar_t* c = c_xml_ns_kova; *c; ++c) ns += static_cast<char>(*c);
  return "<Fuzz xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='" + ns + "' xsi:type='v:" + type +
         "'>" + std::string(reinterpret_cast<const char*>(data), size) + "</Fuzz>";
}

LONG PartCount(IUnknown* object) {
  vxfuzz::Ref<IGeometryCollection> parts = vxfuzz::Query<IGeometryCollection>(object, IID_IGeometryCollection);
  LONG n = -1;
  vxfuzz::Check(parts->get_GeometryCount(&n) == S_OK && n >= 0);
  return n;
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
      Ref<IUnknown> back = ReadDocument(text);
      SysFreeString(text);
      Check(bool(back));
      Check(PartCount(back.get()) == PartCount(object.get()));
      CheckXmlRoundTrip(back.get());
    }
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
