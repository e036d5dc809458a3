/*
 * Moves a geometry's shape buffer and spatial reference between COM objects and XML elements.
 * Shape bytes travel in a one-dimensional byte SAFEARRAY, which is created, locked, unlocked and
 * destroyed within a single call. Flags are queried without testing the result, so their preset
 * false value stands when a query sets nothing.
 */
#include "geometry/formats/GeometryXml.h"

#include <new>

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
  // Only S_OK counts as found; with any other result sr keeps its value and the call succeeds.
  if (data->FindElement(c_bstr_xml_element_SpatialReference, &index) != S_OK) return S_OK;
  *present = true;
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_SpatialReference, object.Address());
  // An element without an object returns the read's own success code, with *present already true.
  if (FAILED(hr) || !object) return hr;
  return sr.QueryFrom(object.Get());
}

HRESULT OpenGeometryElement(IXMLSerializeData* data, bool* binary) {
  HRESULT hr = data->SetTypeNamespace(c_bstr_xml_ns_kova);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL flag = VARIANT_FALSE;
  data->GetSerializeFlag(c_bstr_xml_serialize_XMLBinary, &flag);
  *binary = flag != VARIANT_FALSE;
  return S_OK;
}

HRESULT WriteShapeBytesElement(IXMLSerializeData* data, BSTR typeName, IKOVAShape* shape) {
  LONG n = 0;
  HRESULT hr = shape->get_KOVAShapeSize(&n);
  if (FAILED(hr)) return hr;
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(n));
  if (!bytes) return E_OUTOFMEMORY;
  void* p = nullptr;
  hr = SafeArrayAccessData(bytes, &p);
  if (SUCCEEDED(hr)) {
    // n goes in as the capacity from get_KOVAShapeSize and comes back as the number of bytes
    // written.
    hr = shape->ExportToKOVAShape(&n, static_cast<BYTE*>(p));
    SafeArrayUnaccessData(bytes);
  }
  // The type name waits for the export, so a failed export leaves data untouched.
  if (SUCCEEDED(hr)) hr = data->SetTypeName(typeName);
  // The element carries what was written, which a form may make shorter than its bound.
  SAFEARRAYBOUND bound{static_cast<ULONG>(n), 0};
  // A locked array can't be resized, so the access above has to be released first.
  if (SUCCEEDED(hr)) hr = SafeArrayRedim(bytes, &bound);
  if (SUCCEEDED(hr)) hr = data->WriteBinaryElement(c_bstr_xml_element_Bytes, &bytes);
  SafeArrayDestroy(bytes);
  return hr;
}

HRESULT ReadShapeBytesElement(IXMLSerializeData* data, LONG index, std::vector<BYTE>& bytes) {
  SAFEARRAY* array = nullptr;
  HRESULT hr = data->ReadBinaryElement(index, &array);
  if (FAILED(hr)) return hr;
  // These bounds describe an empty array. Bounds are inclusive: 0 to 4 gives 4 - 0 + 1 = 5 bytes,
  // and hi below lo gives none.
  LONG lo = 0, hi = -1;
  if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1 ||
      FAILED(SafeArrayGetLBound(array, 1, &lo)) || FAILED(SafeArrayGetUBound(array, 1, &hi))) {
    if (array) SafeArrayDestroy(array);
    return S_FALSE;
  }
  void* p = nullptr;
  hr = SafeArrayAccessData(array, &p);
  if (SUCCEEDED(hr)) {
    // Caught here so that the array is still unlocked and destroyed, and no exception leaves a
    // function that reports by HRESULT.
    try {
      const BYTE* first = static_cast<const BYTE*>(p);
      bytes.assign(first, first + (hi >= lo ? static_cast<size_t>(hi - lo) + 1 : 0));
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    SafeArrayUnaccessData(array);
  }
  SafeArrayDestroy(array);
  return hr;
}

}  // namespace KOVA
