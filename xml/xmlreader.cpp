// The document reader: a parsed tree of our own, walked element by element.
#include "framework/Messages.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"
#include "xml/xmltext.h"

namespace KOVA {

namespace vxxml {

HRESULT XMLReader::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLReader, IXMLStream>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT XMLReader::Load(const char* bytes, size_t length) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    std::unique_ptr<XmlNode> root;
    unsigned short message = c_msgMalformed;
    std::wstring detail;
    HRESULT hr = ParseDocument(bytes, length, root, message, detail);
    if (FAILED(hr)) {
      if (hr == E_OUTOFMEMORY) return hr;
      // The message's text with the parser's detail (line and cause).
      std::wstring text = vxMessageText(message);
      if (!detail.empty()) text += L" (" + detail + L")";
      return ErrorInternal(hr, message, text.c_str(), 0, IID_IXMLStream);
    }
    m_root = std::move(root);
    m_current = m_root.get();
    return S_OK;
  });
}

HRESULT XMLReader::LoadFromString(BSTR document) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    std::wstring text = BstrText(document);
    if (text.size() > c_maxDocumentBytes) return Fail(E_INVALIDARG, c_msgLimit, IID_IXMLStream);
    std::string utf8;
    if (!AppendUtf8(text.data(), text.size(), utf8)) return Fail(E_INVALIDARG, c_msgBadText, IID_IXMLStream);
    return Load(utf8.data(), utf8.size());
  });
}

HRESULT XMLReader::LoadFromBytes(SAFEARRAY* utf8) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    std::vector<BYTE> bytes;
    HRESULT hr = BytesFromSafeArray(utf8, bytes);
    if (hr == E_POINTER) return hr;
    if (FAILED(hr)) return Fail(hr, c_msgLimit, IID_IXMLStream);
    return Load(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  });
}

HRESULT XMLReader::SaveToString(BSTR*) { return E_NOTIMPL; }
HRESULT XMLReader::SaveToBytes(SAFEARRAY**) { return E_NOTIMPL; }

HRESULT XMLReader::Reset() {
  if (!m_root) return Fail(E_FAIL, c_msgNoDocument);
  m_current = m_root.get();
  return S_OK;
}

HRESULT XMLReader::Current(XmlNode** node) {
  if (!m_current) return Fail(E_FAIL, c_msgNoDocument);
  *node = m_current;
  return S_OK;
}

#define VX_READER_CURRENT(out)             \
  if (!(out)) return E_POINTER;            \
  XmlNode* node = nullptr;                 \
  if (HRESULT hr_ = Current(&node); FAILED(hr_)) return hr_;

HRESULT XMLReader::GetNamespaceURI(BSTR* ns) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(ns)
    return MakeBstr(node->ns, ns);
  });
}

HRESULT XMLReader::GetLocalName(BSTR* name) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(name)
    return MakeBstr(node->localName, name);
  });
}

HRESULT XMLReader::GetQualifiedName(BSTR* name) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(name)
    return MakeBstr(node->prefix.empty() ? node->localName.str() : node->prefix.str() + L":" + node->localName.str(),
                    name);
  });
}

HRESULT XMLReader::GetPrefix(BSTR* prefix) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(prefix)
    return MakeBstr(node->prefix, prefix);
  });
}

HRESULT XMLReader::HasChildren(VARIANT_BOOL* value) {
  VX_READER_CURRENT(value)
  *value = node->children.empty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT XMLReader::GetAttributes(IXMLAttributes** attributes) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(attributes)
    *attributes = nullptr;
    ComPtr<XMLAttributes> list;
    list.Attach(new (std::nothrow) XMLAttributes(nullptr));
    if (!list) return E_OUTOFMEMORY;
    for (const auto& a : node->attributes) list->entries.push_back({a.localName, a.ns, a.value});
    *attributes = list.Detach();  // the construction's reference
    return S_OK;
  });
}

HRESULT XMLReader::ReadText(BSTR* text) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(text)
    return MakeBstr(node->text, text);
  });
}

HRESULT XMLReader::GetDepth(LONG* depth) {
  VX_READER_CURRENT(depth)
  LONG d = 0;
  for (XmlNode* n = node->parent; n; n = n->parent) ++d;
  *depth = d;
  return S_OK;
}

HRESULT XMLReader::IsLastChild(VARIANT_BOOL* value) {
  VX_READER_CURRENT(value)
  *value = !node->parent || node->indexInParent + 1 >= node->parent->children.size() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT XMLReader::NextSibling() {
  XmlNode* node = nullptr;
  if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
  if (!node->parent || node->indexInParent + 1 >= node->parent->children.size()) return E_FAIL;
  m_current = node->parent->children[node->indexInParent + 1].get();
  return S_OK;
}

HRESULT XMLReader::OpenElement() {
  XmlNode* node = nullptr;
  if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
  if (node->children.empty()) return E_FAIL;
  m_current = node->children.front().get();
  return S_OK;
}

HRESULT XMLReader::CloseElement() {
  XmlNode* node = nullptr;
  if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
  if (!node->parent) return E_FAIL;
  m_current = node->parent;
  return S_OK;
}

template <class T, class Parse>
HRESULT XMLReader::ParseCurrent(T* value, Parse parse) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    return parse(node->text, value) ? S_OK : Fail(E_INVALIDARG, c_msgBadValue);
  });
}

HRESULT XMLReader::ReadBoolean(VARIANT_BOOL* value) { return ParseCurrent(value, ParseBoolean); }
HRESULT XMLReader::ReadByte(BYTE* value) { return ParseCurrent(value, ParseWhole<BYTE>); }
HRESULT XMLReader::ReadShort(SHORT* value) { return ParseCurrent(value, ParseWhole<SHORT>); }
HRESULT XMLReader::ReadInteger(LONG* value) { return ParseCurrent(value, ParseWhole<LONG>); }
HRESULT XMLReader::ReadFloat(FLOAT* value) { return ParseCurrent(value, ParseFloat); }
HRESULT XMLReader::ReadDate(DATE* value) { return ParseCurrent(value, ParseDouble); }
HRESULT XMLReader::ReadDouble(double* value) { return ParseCurrent(value, ParseDouble); }

HRESULT XMLReader::ReadBinary(SAFEARRAY** value) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    *value = nullptr;
    std::vector<BYTE> bytes;
    if (!Base64Decode(node->text, bytes)) return Fail(E_INVALIDARG, c_msgBadValue);
    return SafeArrayFromBytes(bytes, value);
  });
}

HRESULT XMLReader::ReadVariant(VARIANT* value) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    std::wstring typeName, typeNs;
    if (!node->TypeAttribute(typeName, typeNs) || typeNs != c_xml_ns_xsd) typeName = L"string";
    HRESULT hr = VariantFromText(node->text, typeName, value);
    return hr == E_INVALIDARG ? Fail(hr, c_msgBadValue) : hr;
  });
}

HRESULT XMLReader::LookupNamespace(BSTR prefix, BSTR* ns) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(ns)
    *ns = nullptr;
    std::wstring uri;
    if (!node->LookupNamespace(BstrText(prefix), uri) || uri.empty()) return E_FAIL;
    return MakeBstr(uri, ns);
  });
}

HRESULT XMLReader::GetAttribute(BSTR name, BSTR ns, BSTR* value) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    VX_READER_CURRENT(value)
    *value = nullptr;
    const XmlAttribute* a = node->FindAttribute(BstrText(name), BstrText(ns));
    if (!a) return S_FALSE;
    return MakeBstr(a->value, value);
  });
}

HRESULT XMLReader::GetTypeAttribute(BSTR* typeName, BSTR* typeNamespace) {
  return vxGuard(this, IID_IXMLReader, [&]() -> HRESULT {
    if (!typeName || !typeNamespace) return E_POINTER;
    *typeName = *typeNamespace = nullptr;
    XmlNode* node = nullptr;
    if (HRESULT hr = Current(&node); FAILED(hr)) return hr;
    std::wstring name, ns;
    node->TypeAttribute(name, ns);
    HRESULT hr = MakeBstr(name, typeName);
    if (SUCCEEDED(hr) && FAILED(hr = MakeBstr(ns, typeNamespace))) {
      SysFreeString(*typeName);
      *typeName = nullptr;
    }
    return hr;
  });
}

}  // namespace vxxml

}  // namespace KOVA
