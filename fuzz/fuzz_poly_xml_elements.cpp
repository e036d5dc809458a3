// The element form of the polylines' and polygons' XML over arbitrary text: the first byte
// chooses the class, the rest is the body of its element. A refusal must be clean; a geometry
// read writes (a reader refuses what no writer could write), its document reads back to as
// many parts and writes the same document to the byte, and what that reads is equal to the
// geometry it was read from.
#include <string>

#include "FuzzLibrary.h"
#include "vexa/multipoint.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::c_xml_ns_kova;

namespace {

using namespace vxfuzz;

std::string Wrapped(bool polygon, const uint8_t* data, size_t size) {
  const std::string type = polygon ? "PolygonN" : "PolylineN";
  std::string ns;
  for (const wchar_t* c = c_xml_ns_kova; *c; ++c) ns += static_cast<char>(*c);
  return "<Fuzz xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='" + ns + "' xsi:type='v:" + type +
         "'>" + std::string(reinterpret_cast<const char*>(data), size) + "</Fuzz>";
}

LONG PartCount(IUnknown* object) {
  Ref<IGeometryCollection> parts = Query<IGeometryCollection>(object, IID_IGeometryCollection);
  LONG n = -1;
  Check(parts->get_GeometryCount(&n) == S_OK && n >= 0);
  return n;
}

std::wstring Written(IUnknown* object) {
  BSTR text = WriteDocument(object);  // checks that it writes
  std::wstring out(text);
  SysFreeString(text);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  Ref<IXMLReader> reader = LoadReader(Wrapped(data[0] & 1, data + 1, size - 1), true);
  if (reader) {
    Ref<IUnknown> object = ReadObject(reader.get());
    if (object) {
      const std::wstring first = Written(object.get());
      Ref<IUnknown> back = ReadText(first);
      Check(bool(back));
      Check(PartCount(back.get()) == PartCount(object.get()));
      const std::wstring second = Written(back.get());
      Check(second == first);
      Ref<IUnknown> again = ReadText(second);
      Check(bool(again));
      if (Comparable(back.get())) Check(CloneEqual(back.get(), again.get()));
    }
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
