// Namespaces of the library's XML documents.
#pragma once

#include "vexa/platform/windows.h"

// Defined by the XML framework.
struct IXMLSerializeData;

extern const wchar_t* const c_xml_ns_kova_90;
extern const wchar_t* const c_xml_ns_kova_92;

namespace XmlNamespaceUtil {
// The namespace text of the document being written, as a new BSTR. E_POINTER for a null
// argument; E_NOTIMPL until the XML framework supplies the document data.
HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns);
}  // namespace XmlNamespaceUtil
