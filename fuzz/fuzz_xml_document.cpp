// Documents read through the serializer with the library's type map: the first byte chooses
// the recorded type and the way in (ReadDocument, or a reader loaded by LoadFromString or
// LoadFromBytes, then ReadObject); the rest is the inside of the document element, so that
// each class's Deserialize gets the bytes. What is read writes a document that reads back and
// writes the same text again (a unit at once).
#include <string>

#include "FuzzLibrary.h"
#include "xml/GeometryXmlTypes.h"

using KOVA::c_xml_ns_kova;
using KOVA::c_xml_type_AngularUnit;
using KOVA::c_xml_type_ArrayOfGeometry;
using KOVA::c_xml_type_ArrayOfPath;
using KOVA::c_xml_type_ArrayOfPoint;
using KOVA::c_xml_type_ArrayOfRelationResult;
using KOVA::c_xml_type_ArrayOfRing;
using KOVA::c_xml_type_ArrayOfSegment;
using KOVA::c_xml_type_Envelope;
using KOVA::c_xml_type_EnvelopeB;
using KOVA::c_xml_type_EnvelopeN;
using KOVA::c_xml_type_LinearUnit;
using KOVA::c_xml_type_MultipointB;
using KOVA::c_xml_type_MultipointN;
using KOVA::c_xml_type_PointB;
using KOVA::c_xml_type_PointN;
using KOVA::c_xml_type_RelationResult;
using KOVA::c_xml_type_UnknownCoordinateSystem;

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
    Ref<IXMLReader> reader = LoadReader(document, way == 2);
    if (reader) object = ReadObject(reader.get());
  }
  if (object) {
    CheckXmlRoundTrip(object.get());
    // A unit writes what reads back to itself at once, not only after one more trip.
    if (type == c_xml_type_LinearUnit || type == c_xml_type_AngularUnit) {
      BSTR text = WriteDocument(object.get());
      std::wstring first(text);
      SysFreeString(text);
      Check(WrittenBack(first) == first);
    }
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
