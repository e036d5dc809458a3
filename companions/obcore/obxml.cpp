#include "obcore/obxml.h"

#include "vexa/xml.h"

const wchar_t* const c_xml_ns_kova_90 = L"http://www.vexa-geometry.org/schemas/vexa/9.0";
const wchar_t* const c_xml_ns_kova_92 = L"http://www.vexa-geometry.org/schemas/vexa/9.2";

namespace XmlNamespaceUtil {

HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = nullptr;
  if (!data) return E_POINTER;
  return data->GetDocumentNamespace(ns);
}

}  // namespace XmlNamespaceUtil
