/*
 * Reads element names and attributes through the framework's COM interfaces and returns them as
 * C++ strings, caches axis orders and splits text lists. The element tests build on
 * CurrentElement, and the reader form of GetAttribute fetches the attribute set and passes it to
 * the other form. Only GmlSwapAxis keeps state between calls, under its own mutex.
 */
#include "xml/XmlUtils.h"

#include <mutex>
#include <unordered_map>

#include "qv/qv.h"
#include "xml/xmltext.h"

namespace KOVA::XmlUtils {

namespace {

// Frees a BSTR at the end of its scope.
struct OwnedBstr {
  // Starts null, so a call that fails without filling it leaves nothing to free.
  BSTR text = nullptr;
  ~OwnedBstr() { SysFreeString(text); }
};

}  // namespace

bool CurrentElement(IXMLReader* reader, std::wstring& localName, std::wstring& ns) {
  if (!reader) return false;
  OwnedBstr name, uri;
  if (FAILED(reader->GetLocalName(&name.text)) || FAILED(reader->GetNamespaceURI(&uri.text))) return false;
  localName = vxxml::BstrText(name.text);
  ns = vxxml::BstrText(uri.text);
  return true;
}

bool ValidateElement(IXMLReader* reader, const wchar_t* localName, const wchar_t* ns) {
  std::wstring name, uri;
  // A null ns stands for no namespace and matches an empty URI.
  return CurrentElement(reader, name, uri) && name == localName && uri == (ns ? ns : L"");
}

bool GetAttribute(IXMLAttributes* attributes, const wchar_t* name, const wchar_t* ns, std::wstring& value) {
  if (!attributes || !name) return false;
  BSTR bName = SysAllocString(name);
  BSTR bNs = SysAllocString(ns ? ns : L"");
  BSTR bEmpty = SysAllocString(L"");
  LONG index = -1;
  bool found = false;
  if (bName && bNs && bEmpty) {
    // index, not the second call's result, tells whether either search succeeded.
    if (attributes->FindAttribute(bName, bNs, &index) != S_OK) attributes->FindAttribute(bName, bEmpty, &index);
    if (index >= 0) {
      OwnedBstr n, u, v;
      if (SUCCEEDED(attributes->GetAttribute(index, &n.text, &u.text, &v.text))) {
        value = vxxml::BstrText(v.text);
        found = true;
      }
    }
  }
  SysFreeString(bName);
  SysFreeString(bNs);
  SysFreeString(bEmpty);
  return found;
}

bool GetAttribute(IXMLReader* reader, const wchar_t* name, const wchar_t* ns, std::wstring& value) {
  if (!reader) return false;
  IXMLAttributes* attributes = nullptr;
  if (FAILED(reader->GetAttributes(&attributes)) || !attributes) return false;
  const bool found = GetAttribute(attributes, name, ns, value);
  attributes->Release();
  return found;
}

VARIANT_BOOL GmlSwapAxis(LONG factoryCode) {
  if (factoryCode <= 0 || factoryCode >= 100000) return VARIANT_FALSE;
  static std::mutex lock;
  static auto* known = new std::unordered_map<LONG, bool>();  // never freed: outlives unloading order
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = known->find(factoryCode);
    if (it != known->end()) return it->second ? VARIANT_TRUE : VARIANT_FALSE;
  }
  // Runs outside the lock so that a lookup does not hold up other threads. Two threads may both
  // look up one code; the second emplace then changes nothing. Past 4096 entries, new codes are
  // looked up each time.
  const bool swap = qv_factory_axis_north_first(static_cast<int>(factoryCode)) != 0;
  std::lock_guard<std::mutex> guard(lock);
  if (known->size() < 4096) known->emplace(factoryCode, swap);
  return swap ? VARIANT_TRUE : VARIANT_FALSE;
}

void DelimitedList(std::wstring_view text, wchar_t delimiter, bool dropEmpty, std::vector<std::wstring_view>& tokens) {
  tokens.clear();
  size_t start = 0;
  // Goes one step past the end to close the last token. "a,,b" gives "a", "" and "b", or "a" and
  // "b" with dropEmpty.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != delimiter) continue;
    if (!dropEmpty || i > start) tokens.push_back(text.substr(start, i - start));
    start = i + 1;
  }
}

}  // namespace KOVA::XmlUtils
