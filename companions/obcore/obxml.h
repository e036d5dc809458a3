// Namespaces of the library's XML documents.
#pragma once

#include "vexa/platform/windows.h"

// Defined by the XML framework.
struct IXMLSerializeData;

extern const wchar_t* const c_xml_ns_kova_90;
extern const wchar_t* const c_xml_ns_kova_92;

namespace XmlNamespaceUtil {
// The namespace text of the document being written, as a new BSTR (the data object's
// GetDocumentNamespace). E_POINTER for a null argument.
HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns);
}  // namespace XmlNamespaceUtil
