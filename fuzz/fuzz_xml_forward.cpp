// The XML reader's forward mode over arbitrary bytes: the bytes come through a stream, the
// cursor walks the whole document as a client would, then Reset reads the stream again for each
// of the five GML element classes, which read at the cursor through COM. A refusal must be clean
// (no geometry held); a geometry read writes, and what it writes reads again (forward) and writes
// the same text.
#include <string>

#include "FuzzLibrary.h"
#include "vexa/gml.h"
#include "vexa/srfactory.h"

namespace {

using namespace vxfuzz;

const CLSID* const c_gmlClasses[] = {&CLSID_GMLPoint, &CLSID_GMLMultiPoint, &CLSID_GMLEnvelope, &CLSID_GMLPolyline,
                                     &CLSID_GMLPolygon};

void Put(IPropertySet* set, const wchar_t* name, VARIANT v) {
  BSTR key = SysAllocString(name);
  set->SetProperty(key, &v);
  SysFreeString(key);
}

Ref<IPropertySet> Options() {
  Ref<IPropertySet> set = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  Ref<ISpatialReferenceFactory3> factory =
      Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceFactory3);
  Ref<ISpatialReference> sr;
  Check(factory->CreateSpatialReference(3857, sr.out()) == S_OK);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_UNKNOWN;
  V_UNKNOWN(&v) = sr.get();
  Put(set.get(), L"spatialRef", v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 1;
  Put(set.get(), L"defaultAxisOrder", v);
  Put(set.get(), L"requestSRSFormat", v);
  return set;
}

// A forward reader over the bytes; null when loading refuses them.
Ref<IXMLReader> Forward(const uint8_t* data, size_t size) {
  Ref<IStream> stream = StreamOf(data, size);
  Ref<IXMLForwardStream> forward = Create<IXMLForwardStream>(CLSID_XMLReader, IID_IXMLForwardStream);
  if (FAILED(forward->LoadFromStream(stream.get()))) return Ref<IXMLReader>();
  return Query<IXMLReader>(forward.get(), IID_IXMLReader);
}

// Every element below the current one, depth first; stops at the first failure.
bool Walk(IXMLReader* reader, int depth) {
  Check(depth <= 256);
  BSTR text = nullptr;
  if (SUCCEEDED(reader->ReadText(&text))) SysFreeString(text);
  VARIANT_BOOL children = VARIANT_FALSE;
  if (FAILED(reader->HasChildren(&children))) return false;
  if (children == VARIANT_FALSE) return true;
  if (FAILED(reader->OpenElement())) return false;
  for (;;) {
    if (!Walk(reader, depth + 1)) return false;
    VARIANT_BOOL last = VARIANT_TRUE;
    if (FAILED(reader->IsLastChild(&last))) return false;
    if (last != VARIANT_FALSE) break;
    if (FAILED(reader->NextSibling())) return false;
  }
  return SUCCEEDED(reader->CloseElement());
}

std::wstring Write(IGMLGeometry* element, IPropertySet* options, IXMLFlags* flags) {
  Ref<IXMLWriter> writer = Create<IXMLWriter>(CLSID_XMLWriter, IID_IXMLWriter);
  Ref<IXMLObjectElement> xml = Query<IXMLObjectElement>(element, IID_IXMLObjectElement);
  Check(xml->WriteXML(writer.get(), options, flags, nullptr, nullptr) == S_OK);
  BSTR text = nullptr;
  Check(Query<IXMLStream>(writer.get(), IID_IXMLStream)->SaveToString(&text) == S_OK);
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Ref<IXMLReader> reader = Forward(data, size);
  if (!reader) return 0;
  Walk(reader.get(), 0);
  static Ref<IPropertySet> options = Options();
  Ref<IXMLFlags> flags = Create<IXMLFlags>(CLSID_XMLFlags, IID_IXMLFlags);
  for (const CLSID* clsid : c_gmlClasses) {
    // The stream seeks, and its start was read once already: reading it again must succeed.
    Check(reader->Reset() == S_OK);
    Ref<IGMLGeometry> element = Create<IGMLGeometry>(*clsid, IID_IGMLGeometry);
    Ref<IXMLObjectElement> xml = Query<IXMLObjectElement>(element.get(), IID_IXMLObjectElement);
    const HRESULT hr = xml->ReadXML(reader.get(), options.get(), flags.get());
    Ref<IGeometry> held;
    Check(element->get_Geometry(held.out()) == S_OK);
    if (FAILED(hr)) {
      Check(!held);
      continue;
    }
    Check(bool(held));
    const std::wstring first = Write(element.get(), options.get(), flags.get());
    const std::string bytes(first.begin(), first.end());
    Ref<IXMLReader> again = Forward(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Check(bool(again));
    Ref<IGMLGeometry> second = Create<IGMLGeometry>(*clsid, IID_IGMLGeometry);
    Check(Query<IXMLObjectElement>(second.get(), IID_IXMLObjectElement)->ReadXML(again.get(), options.get(),
                                                                                 flags.get()) == S_OK);
    Check(Write(second.get(), options.get(), flags.get()) == first);
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
