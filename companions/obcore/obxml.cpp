/*
 * Derives a document version by matching its namespace without regard to ASCII case, and fetches
 * that namespace from the data object.
 */
#include "obcore/obxml.h"

#include "vexa/xml.h"

const wchar_t* const c_xml_ns_kova_90 = L"http://www.vexa-geometry.org/schemas/vexa/9.0";
const wchar_t* const c_xml_ns_kova_92 = L"http://www.vexa-geometry.org/schemas/vexa/9.2";

bool ObEqualNoCaseAscii(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    wchar_t x = *a, y = *b;
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
    // Both characters are equal here, so one terminator ends both texts; "ab" against "abc" has
    // already failed on 0 against 'c'.
    if (!x) return true;
  }
}

namespace XmlNamespaceUtil {

int MapNamespaceToVersion(const wchar_t* ns) {
  if (ObEqualNoCaseAscii(ns, c_xml_ns_kova_90)) return 1;
  if (ObEqualNoCaseAscii(ns, c_xml_ns_kova_92)) return 2;
  // A null namespace also lands here, as it equals nothing.
  return 3;
}

HRESULT GetDocumentNamespace(IXMLSerializeData* data, BSTR* ns) {
  if (!ns) return E_POINTER;
  *ns = nullptr;
  if (!data) return E_POINTER;
  return data->GetDocumentNamespace(ns);
}

}  // namespace XmlNamespaceUtil
