#include "geometry/formats/GeometryXml.h"

#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

HRESULT WriteSpatialReferenceElement(IXMLSerializeData* data, ISpatialReference* sr) {
  VARIANT_BOOL noSR = VARIANT_FALSE;
  data->GetSerializeFlag(c_bstr_xml_serialize_NoSpatialReference, &noSR);
  if (noSR || !sr) return S_OK;
  return data->WriteObjectElement(c_bstr_xml_element_SpatialReference, sr);
}

HRESULT ReadSpatialReferenceElement(IXMLSerializeData* data, ComPtr<ISpatialReference>& sr, bool* present) {
  *present = false;
  LONG index = -1;
  if (data->FindElement(c_bstr_xml_element_SpatialReference, &index) != S_OK) return S_OK;
  *present = true;
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_SpatialReference, object.Address());
  if (FAILED(hr) || !object) return hr;
  return sr.QueryFrom(object.Get());
}

HRESULT NewShapeBytes(IKOVAShape* shape, LONG* size, SAFEARRAY** bytes) {
  *bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(*size));
  if (!*bytes) return E_OUTOFMEMORY;
  void* p = nullptr;
  HRESULT hr = SafeArrayAccessData(*bytes, &p);
  if (SUCCEEDED(hr)) {
    hr = shape->ExportToKOVAShape(size, static_cast<BYTE*>(p));
    SafeArrayUnaccessData(*bytes);
  }
  if (FAILED(hr)) {
    SafeArrayDestroy(*bytes);
    *bytes = nullptr;
  }
  return hr;
}

}  // namespace KOVA
