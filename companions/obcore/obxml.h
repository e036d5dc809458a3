// Namespaces of the library's XML documents.
#pragma once

#include "vexa/platform/windows.h"

// Defined by the XML framework.
struct IXMLSerializeData;

extern const wchar_t* const c_xml_ns_kova_90;
extern const wchar_t* const c_xml_ns_kova_92;

// Whether two texts are equal ignoring the case of ASCII letters (namespaces are ASCII); false
// when either is null.
bool ObEqualNoCaseAscii(const wchar_t* a, const wchar_t* b);

namespace XmlNamespaceUtil {
// The document version a namespace stands for: 1 for 9.0, 2 for 9.2, 3 for every other
// namespace (the current one and those this library does not know).
int MapNamespaceToVersion(const wchar_t* ns);
// The namespace text of the document being written, as a new BSTR (the data object's
// GetDocumentNamespace). E_POINTER for a null argument.
HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns);
}  // namespace XmlNamespaceUtil
