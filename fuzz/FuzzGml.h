// The five GML element classes reading at a reader's cursor, as both GML targets drive them: a
// refusal holds no geometry; a geometry read writes, and what it writes reads again (through the
// same kind of reader) and writes the same text.
#pragma once

#include <string>

#include "FuzzLibrary.h"
#include "vexa/gml.h"
#include "vexa/srfactory.h"

namespace vxfuzz {

inline const CLSID* const c_gmlClasses[] = {&CLSID_GMLPoint, &CLSID_GMLMultiPoint, &CLSID_GMLEnvelope,
                                            &CLSID_GMLPolyline, &CLSID_GMLPolygon};

inline void PutOption(IPropertySet* set, const wchar_t* name, VARIANT v) {
  BSTR key = SysAllocString(name);
  set->SetProperty(key, &v);
  SysFreeString(key);
}

// Options that let every document be read: a spatial reference for elements without srsName,
// an axis order for latitude-first systems, and the name form for writing.
inline Ref<IPropertySet> GmlOptions() {
  Ref<IPropertySet> set = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  Ref<ISpatialReferenceFactory3> factory =
      Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceFactory3);
  Ref<ISpatialReference> sr;
  Check(factory->CreateSpatialReference(3857, sr.out()) == S_OK);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_UNKNOWN;
  V_UNKNOWN(&v) = sr.get();
  PutOption(set.get(), L"spatialRef", v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = 1;
  PutOption(set.get(), L"defaultAxisOrder", v);
  PutOption(set.get(), L"requestSRSFormat", v);
  return set;
}

inline std::wstring WriteGml(IGMLGeometry* element, IPropertySet* options, IXMLFlags* flags) {
  Ref<IXMLWriter> writer = Create<IXMLWriter>(CLSID_XMLWriter, IID_IXMLWriter);
  Ref<IXMLObjectElement> xml = Query<IXMLObjectElement>(element, IID_IXMLObjectElement);
  Check(xml->WriteXML(writer.get(), options, flags, nullptr, nullptr) == S_OK);
  BSTR text = nullptr;
  Check(Query<IXMLStream>(writer.get(), IID_IXMLStream)->SaveToString(&text) == S_OK);
  std::wstring out(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

// Each class reads from the reader's start (Reset first); `reload` makes a reader of written text.
template <class Reload>
void CheckGmlReads(IXMLReader* reader, Reload&& reload) {
  static Ref<IPropertySet> options = GmlOptions();
  Ref<IXMLFlags> flags = Create<IXMLFlags>(CLSID_XMLFlags, IID_IXMLFlags);
  for (const CLSID* clsid : c_gmlClasses) {
    Check(reader->Reset() == S_OK);
    Ref<IGMLGeometry> element = Create<IGMLGeometry>(*clsid, IID_IGMLGeometry);
    Ref<IXMLObjectElement> xml = Query<IXMLObjectElement>(element.get(), IID_IXMLObjectElement);
    const HRESULT hr = xml->ReadXML(reader, options.get(), flags.get());
    Ref<IGeometry> held;
    Check(element->get_Geometry(held.out()) == S_OK);
    if (FAILED(hr)) {
      Check(!held);
      continue;
    }
    Check(bool(held));
    const std::wstring first = WriteGml(element.get(), options.get(), flags.get());
    Ref<IXMLReader> again = reload(std::string(first.begin(), first.end()));
    Check(bool(again));
    Ref<IGMLGeometry> second = Create<IGMLGeometry>(*clsid, IID_IGMLGeometry);
    Check(Query<IXMLObjectElement>(second.get(), IID_IXMLObjectElement)->ReadXML(again.get(), options.get(),
                                                                                 flags.get()) == S_OK);
    Check(WriteGml(second.get(), options.get(), flags.get()) == first);
  }
  SetErrorInfo(0, nullptr);
}

}  // namespace vxfuzz
