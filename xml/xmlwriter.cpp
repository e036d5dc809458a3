// The document writer, into memory over the engine's text writer. Namespace scopes are kept
// here so that prefixes are chosen and declared once, where they are first needed.
#include <cstring>

#include "obcore/obstring.h"
#include "vexa/platform/utf8.h"
#include "xmlengine/xmldoc.h"
#include "xmlengine/xmlwrite.h"
#include "xml/xml.h"
#include "xml/xmlkeyed.h"
#include "xml/xmlobjects.h"
#include "xml/xmltext.h"

namespace KOVA {

namespace vxxml {

using ::vxxml::TextWriter;

// The writer keeps every limit the reader has, so that what it writes reads back: depth,
// element and attribute counts, name lengths, text per element (16 MiB of UTF-8, counted
// whole over its pieces) and the document (64 MiB). A write that would break one is refused
// before anything goes out; the document's size is known only once the engine has written a
// piece, so the write that takes it past 64 MiB fails and the document can be finished no more.
struct WriterState {
  struct Frame {
    std::wstring localName;
    NamespaceDeclarations declarations;
    size_t textBytes = 0;  // the UTF-8 bytes of the element's own text so far
  };

  TextWriter text;
  std::vector<Frame> frames;
  bool anything = false;  // something written: the declaration may no longer come
  bool declaration = false;
  bool rootClosed = false;
  bool finished = false;
  bool tooLarge = false;  // the document passed its size limit
  bool indent = false;
  size_t elements = 0;
  size_t attributes = 0;  // namespace declarations included, as the reader counts them
  std::string output;

  bool Open() { return text.Open(); }

  // After the engine wrote: false (and the document spoiled) when it has grown past its limit.
  bool WithinSize() {
    if (!tooLarge && text.Flush() && text.Length() > c_maxDocumentBytes) tooLarge = true;
    return !tooLarge;
  }

  // The URI a prefix has in scope, the pending declarations first; false when unbound.
  bool Resolve(const NamespaceDeclarations& pending, const std::wstring& prefix, std::wstring& uri) const {
    const std::wstring* found = DeclaredNamespace(pending, prefix);
    for (auto f = frames.rbegin(); !found && f != frames.rend(); ++f)
      found = DeclaredNamespace(f->declarations, prefix);
    if (!found) found = UndeclaredNamespace(prefix);
    if (!found) return false;
    uri = *found;
    return true;
  }

  // A prefix bound to the URI in scope (not shadowed); the default one only when allowed.
  bool PrefixFor(const NamespaceDeclarations& pending, const std::wstring& uri, bool allowDefault,
                 std::wstring& prefix) const {
    auto check = [&](const std::pair<std::wstring, std::wstring>& d) {
      if (d.second != uri || (d.first.empty() && !allowDefault)) return false;
      std::wstring bound;
      return Resolve(pending, d.first, bound) && bound == uri;
    };
    for (const auto& d : pending)
      if (check(d)) {
        prefix = d.first;
        return true;
      }
    for (auto f = frames.rbegin(); f != frames.rend(); ++f)
      for (const auto& d : f->declarations)
        if (check(d)) {
          prefix = d.first;
          return true;
        }
    return false;
  }

  std::wstring NewPrefix(const NamespaceDeclarations& pending) const {
    for (unsigned n = 1;; ++n) {
      std::wstring candidate = L"ns" + std::to_wstring(n);
      std::wstring bound;
      if (!Resolve(pending, candidate, bound)) return candidate;
    }
  }
};

namespace {

bool Utf8(std::wstring_view text, std::string& out) {
  out.clear();
  return AppendUtf8(text.data(), text.size(), out);
}

}  // namespace

XMLWriter::XMLWriter(IUnknown* outer) : Unknown(outer) {}
XMLWriter::~XMLWriter() = default;

HRESULT XMLWriter::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IXMLWriter, IXMLStream>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT XMLWriter::Reset() {
  m_state.reset();
  return S_OK;
}

// The state is made on first use, so a writer that is never used costs no libxml2 objects.
#define VX_WRITER_STATE                                                   \
  if (!m_state) {                                                         \
    auto state = std::make_unique<WriterState>();                         \
    if (!state->Open()) return E_OUTOFMEMORY;                             \
    m_state = std::move(state);                                           \
  }                                                                       \
  WriterState& s = *m_state;                                              \
  if (s.tooLarge) return Fail(E_INVALIDARG, c_msgLimit);

HRESULT XMLWriter::WriteXMLDeclaration() {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    VX_WRITER_STATE
    if (s.anything || s.finished) return Fail(E_FAIL, c_msgWriterState);
    if (!s.text.StartDocument()) return E_FAIL;
    s.anything = s.declaration = true;
    return s.WithinSize() ? S_OK : Fail(E_INVALIDARG, c_msgLimit);
  });
}

HRESULT XMLWriter::StartElement(BSTR name, BSTR ns, IXMLAttributes* attributes, IXMLNamespaces* namespaces,
                                LONG flags) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    VX_WRITER_STATE
    if (flags != 0) return E_INVALIDARG;
    if (s.rootClosed || s.finished) return Fail(E_FAIL, c_msgWriterState);
    if (s.frames.size() >= static_cast<size_t>(c_maxDepth)) return Fail(E_FAIL, c_msgLimit);
    if (s.elements >= c_maxElements) return Fail(E_INVALIDARG, c_msgLimit);
    std::wstring local = BstrText(name), uri = BstrText(ns);
    // Lengths first: a name too long for the reader is refused as the reader refuses it.
    if (local.size() > c_maxNameChars) return Fail(E_INVALIDARG, c_msgLimit);
    if (!IsNCName(local)) return Fail(E_INVALIDARG, c_msgBadName);
    if (!IsXmlText(uri.data(), uri.size())) return Fail(E_INVALIDARG, c_msgBadText);

    // Everything is checked before the first byte goes out, so a refused element leaves the
    // document as it was.
    NamespaceDeclarations pending;
    std::vector<std::pair<std::string, std::string>> attributeOut;  // qualified name, value
    std::string qname;
    if (namespaces) {
      LONG count = 0;
      HRESULT hr = namespaces->GetCount(&count);
      if (FAILED(hr)) return hr;
      for (LONG i = 0; i < count; ++i) {
        BString p, u;  // freed also when a copy below throws
        hr = namespaces->GetNamespace(i, p.Address(), u.Address());
        if (FAILED(hr)) return hr;
        std::wstring prefix = BstrText(p.Get()), value = BstrText(u.Get());
        if (prefix.size() > c_maxNameChars || Utf8Length(value.data(), value.size()) > c_maxTextBytes)
          return Fail(E_INVALIDARG, c_msgLimit);
        if (!IsDeclarable(prefix, value)) return Fail(E_INVALIDARG, c_msgBadName);
        if (!IsXmlText(value.data(), value.size())) return Fail(E_INVALIDARG, c_msgBadText);
        SlotFor(pending, std::move(prefix)) = std::move(value);
      }
    }

    std::wstring prefix;
    if (uri.empty()) {
      std::wstring defaultNs;
      s.Resolve(pending, L"", defaultNs);
      if (!defaultNs.empty()) pending.emplace_back(L"", L"");
    } else if (!s.PrefixFor(pending, uri, true, prefix)) {
      prefix = s.NewPrefix(pending);
      pending.emplace_back(prefix, uri);
    }
    std::wstring qualified = prefix.empty() ? local : prefix + L":" + local;
    if (!Utf8(qualified, qname)) return Fail(E_INVALIDARG, c_msgBadText);

    std::vector<std::pair<std::wstring, std::wstring>> seen;  // (URI, local name)
    if (attributes) {
      LONG count = 0;
      HRESULT hr = attributes->GetCount(&count);
      if (FAILED(hr)) return hr;
      if (count > static_cast<LONG>(c_maxAttributes)) return Fail(E_INVALIDARG, c_msgLimit);
      for (LONG i = 0; i < count; ++i) {
        BString n, u, v;
        hr = attributes->GetAttribute(i, n.Address(), u.Address(), v.Address());
        if (FAILED(hr)) return hr;
        std::wstring aName = BstrText(n.Get()), aNs = BstrText(u.Get()), aValue = BstrText(v.Get());
        if (aName.size() > c_maxNameChars || Utf8Length(aValue.data(), aValue.size()) > c_maxTextBytes ||
            Utf8Length(aNs.data(), aNs.size()) > c_maxTextBytes)
          return Fail(E_INVALIDARG, c_msgLimit);
        if (!IsNCName(aName) || (aNs.empty() && aName == L"xmlns") || aNs == L"http://www.w3.org/2000/xmlns/")
          return Fail(E_INVALIDARG, c_msgBadName);
        if (!IsXmlText(aValue.data(), aValue.size()) || !IsXmlText(aNs.data(), aNs.size()))
          return Fail(E_INVALIDARG, c_msgBadText);
        for (const auto& p : seen)
          if (p.first == aNs && p.second == aName) return Fail(E_INVALIDARG, c_msgBadName);
        seen.emplace_back(aNs, aName);
        std::wstring aPrefix;
        if (!aNs.empty() && !s.PrefixFor(pending, aNs, false, aPrefix)) {
          aPrefix = s.NewPrefix(pending);
          pending.emplace_back(aPrefix, aNs);
        }
        std::string q, value;
        if (!Utf8(aPrefix.empty() ? aName : aPrefix + L":" + aName, q) || !Utf8(aValue, value))
          return Fail(E_INVALIDARG, c_msgBadText);
        attributeOut.emplace_back(std::move(q), std::move(value));
      }
    }

    // Declarations count as attributes, on the element and in the document.
    const size_t count = attributeOut.size() + pending.size();
    if (count > c_maxAttributes || count > c_maxDocumentAttributes - s.attributes) return Fail(E_INVALIDARG, c_msgLimit);
    std::vector<std::pair<std::string, std::string>> declarationOut;
    for (const auto& d : pending) {
      std::string q, value;
      if (!Utf8(d.first.empty() ? std::wstring(L"xmlns") : L"xmlns:" + d.first, q) || !Utf8(d.second, value))
        return Fail(E_INVALIDARG, c_msgBadText);
      declarationOut.emplace_back(std::move(q), std::move(value));
    }

    s.frames.reserve(s.frames.size() + 1);  // nothing may fail once the element is out
    if (!s.text.StartElement(qname)) return E_FAIL;
    for (const auto& a : declarationOut)
      if (!s.text.WriteAttribute(a.first, a.second)) return E_FAIL;
    for (const auto& a : attributeOut)
      if (!s.text.WriteAttribute(a.first, a.second)) return E_FAIL;
    s.frames.push_back({local, std::move(pending), 0});
    s.anything = true;
    ++s.elements;
    s.attributes += count;
    return s.WithinSize() ? S_OK : Fail(E_INVALIDARG, c_msgLimit);
  });
}

HRESULT XMLWriter::WriteValueText(std::wstring_view text) {
  VX_WRITER_STATE
  if (s.frames.empty() || s.finished) return Fail(E_FAIL, c_msgWriterState);
  if (!IsXmlText(text.data(), text.size())) return Fail(E_INVALIDARG, c_msgBadText);
  // The element's whole text is what the reader measures.
  if (Utf8Length(text.data(), text.size()) > c_maxTextBytes - s.frames.back().textBytes)
    return Fail(E_INVALIDARG, c_msgLimit);
  std::string utf8;
  if (!Utf8(text, utf8)) return Fail(E_INVALIDARG, c_msgBadText);
  if (utf8.empty()) return S_OK;
  if (!s.text.WriteString(utf8)) return E_FAIL;
  s.frames.back().textBytes += utf8.size();
  return s.WithinSize() ? S_OK : Fail(E_INVALIDARG, c_msgLimit);
}

HRESULT XMLWriter::WriteText(BSTR text) {
  // Written from the caller's string: a list of many MiB is not copied first.
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    return WriteValueText(text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view());
  });
}

HRESULT XMLWriter::WriteComment(BSTR text) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    VX_WRITER_STATE
    if (s.finished) return Fail(E_FAIL, c_msgWriterState);
    std::wstring t = BstrText(text);
    if (t.find(L"--") != std::wstring::npos || (!t.empty() && t.back() == L'-') || !IsXmlText(t.data(), t.size()))
      return Fail(E_INVALIDARG, c_msgBadText);
    std::string utf8;
    if (!Utf8(t, utf8)) return Fail(E_INVALIDARG, c_msgBadText);
    if (!s.text.WriteComment(utf8)) return E_FAIL;
    s.anything = true;
    return s.WithinSize() ? S_OK : Fail(E_INVALIDARG, c_msgLimit);
  });
}

HRESULT XMLWriter::EndElement() {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    VX_WRITER_STATE
    if (s.frames.empty() || s.finished) return Fail(E_FAIL, c_msgWriterState);
    if (!s.text.EndElement()) return E_FAIL;
    s.frames.pop_back();
    if (s.frames.empty()) s.rootClosed = true;
    return s.WithinSize() ? S_OK : Fail(E_INVALIDARG, c_msgLimit);
  });
}

HRESULT XMLWriter::WriteBoolean(VARIANT_BOOL value) {
  return WriteValue([&] { return FormatBoolean(value); });
}
HRESULT XMLWriter::WriteByte(BYTE value) {
  return WriteValue([&] { return FormatInteger(value); });
}
HRESULT XMLWriter::WriteShort(SHORT value) {
  return WriteValue([&] { return FormatInteger(value); });
}
HRESULT XMLWriter::WriteInteger(LONG value) {
  return WriteValue([&] { return FormatInteger(value); });
}
HRESULT XMLWriter::WriteFloat(FLOAT value) {
  return WriteValue([&] { return FormatFloat(value); });
}
HRESULT XMLWriter::WriteDouble(double value) {
  return WriteValue([&] { return FormatDouble(value); });
}
HRESULT XMLWriter::WriteDate(DATE value) {
  return WriteValue([&] { return FormatDouble(value); });
}

HRESULT XMLWriter::WriteBinary(SAFEARRAY* value) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    std::vector<BYTE> bytes;
    HRESULT hr = BytesFromSafeArray(value, bytes);
    if (FAILED(hr)) return hr == E_POINTER ? hr : Fail(hr, c_msgBadValue);
    return WriteValueText(Base64Encode(bytes.data(), bytes.size()));
  });
}

HRESULT XMLWriter::WriteVariant(VARIANT* value) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    if (!value) return E_POINTER;
    std::wstring text, type;
    if (FAILED(VariantToText(*value, text, type))) return Fail(E_INVALIDARG, c_msgBadValue);
    return WriteValueText(text);
  });
}

HRESULT XMLWriter::GetDepth(LONG* depth) {
  if (!depth) return E_POINTER;
  *depth = m_state ? static_cast<LONG>(m_state->frames.size()) : 0;
  return S_OK;
}

HRESULT XMLWriter::GetLocalName(BSTR* name) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (!m_state || m_state->frames.empty()) return Fail(E_FAIL, c_msgWriterState);
    return MakeBstr(m_state->frames.back().localName, name);
  });
}

HRESULT XMLWriter::SetIndent(VARIANT_BOOL indent) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    VX_WRITER_STATE
    if (s.anything) return Fail(E_FAIL, c_msgWriterState);
    if (!s.text.SetIndent(indent != VARIANT_FALSE)) return E_FAIL;
    s.indent = indent != VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT XMLWriter::EndDocument() {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    std::string ignored;
    return Finish(ignored);
  });
}

HRESULT XMLWriter::Finish(std::string& utf8) {
  VX_WRITER_STATE
  if (!s.finished) {
    if (s.frames.empty() && !s.rootClosed) return Fail(E_FAIL, c_msgWriterState);  // no element yet
    while (!s.frames.empty()) {
      if (!s.text.EndElement()) return E_FAIL;
      s.frames.pop_back();
    }
    s.rootClosed = true;
    if (s.declaration && !s.text.EndDocument()) return E_FAIL;
    if (!s.text.Flush()) return E_FAIL;
    if (!s.WithinSize()) return Fail(E_INVALIDARG, c_msgLimit);
    s.output = s.text.Content();  // the callers' guard reports a failure
    s.finished = true;
  }
  utf8 = s.output;
  return S_OK;
}

HRESULT XMLWriter::GetNamespacePrefix(BSTR ns, BSTR* prefix) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    if (!prefix) return E_POINTER;
    *prefix = nullptr;
    std::wstring uri = BstrText(ns), p;
    if (uri.empty() || !m_state || !m_state->PrefixFor({}, uri, true, p)) return E_FAIL;
    return MakeBstr(p, prefix);
  });
}

HRESULT XMLWriter::GetNamespaceURI(BSTR prefix, BSTR* ns) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    if (!ns) return E_POINTER;
    *ns = nullptr;
    std::wstring uri;
    if (!m_state || !m_state->Resolve({}, BstrText(prefix), uri) || uri.empty()) return E_FAIL;
    return MakeBstr(uri, ns);
  });
}

// ---- A whole tree at once ---------------------------------------------------------------

namespace {

// The engine's escapes: in text the predefined entities and carriage returns; in attribute
// values also quotes, line feeds and tabs. False for a character the engine would write as a
// reference in an attribute (any outside ASCII), which the parts' way then writes.
bool AppendEscaped(std::string& out, const std::string& utf8, bool attribute) {
  for (const char c : utf8) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      case '\n':
        if (attribute) out += "&#10;";
        else out += c;
        break;
      case '\t':
        if (attribute) out += "&#9;";
        else out += c;
        break;
      default:
        if (attribute && static_cast<unsigned char>(c) >= 0x80) return false;
        out += c;
    }
  }
  return true;
}

// Walks the tree as Emit and the writer's StartElement would, choosing the same prefixes and
// declarations from the same scopes, and appends the bytes the engine would write.
class TreeBytes {
 public:
  TreeBytes(WriterState& state, std::string& out) : m_state(state), m_out(out) {}

  // The start tag of an object element that declared nothing: its siblings of the same name and
  // type, in the same scopes, start alike.
  struct Memo {
    const DataElement* element = nullptr;
    std::string startTag, qname;
    size_t attributes = 0;
    bool Matches(const DataElement& e) const {
      return element && Plain(e) && e.name == element->name && e.typeName == element->typeName &&
             e.typeNs == element->typeNs;
    }
    static bool Plain(const DataElement& e) {
      return e.object && e.ns.empty() && !e.nil && e.xsdType.empty() && !e.typeName.empty();
    }
  };

  // False for anything the parts' way must judge; the state's scopes are as before either way.
  bool Element(const DataElement& e, Memo* memo = nullptr) {
    if (m_state.frames.size() >= static_cast<size_t>(c_maxDepth) || ++m_elements > c_maxElements) return false;
    if (memo && memo->Matches(e)) {
      if (memo->attributes > c_maxDocumentAttributes - m_attributes) return false;
      m_attributes += memo->attributes;
      m_out += memo->startTag;
      return Content(e, memo->qname, {});
    }
    if (e.name.size() > c_maxNameChars || !IsNCName(e.name) || !IsXmlText(e.ns.data(), e.ns.size())) return false;
    // What Emit declares on the element: the prefixes of its namespace, of xsi and of its type.
    NamespaceDeclarations declared;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // local name, value; all xsi
    std::wstring prefix;
    if (!e.ns.empty()) PrefixFor(declared, e.ns, L"vx", prefix);
    if (e.object || !e.xsdType.empty()) {
      std::wstring xsi;
      PrefixFor(declared, c_xml_ns_xsi, L"xsi", xsi);
      std::wstring type;
      if (!e.xsdType.empty()) {
        PrefixFor(declared, c_xml_ns_xsd, L"xs", prefix);
        type = prefix + L":" + e.xsdType;
      } else if (!e.typeName.empty()) {
        if (e.typeNs.empty()) {
          type = e.typeName;
        } else {
          PrefixFor(declared, e.typeNs, L"vx", prefix);
          type = prefix + L":" + e.typeName;
        }
      }
      if (!type.empty()) attributes.emplace_back(L"type", type);
      if (e.nil) attributes.emplace_back(L"nil", L"true");
    }
    // What the writer's StartElement makes of it.
    NamespaceDeclarations pending;
    for (auto& d : declared) {
      if (!IsDeclarable(d.first, d.second) || !IsXmlText(d.second.data(), d.second.size())) return false;
      SlotFor(pending, std::wstring(d.first)) = d.second;
    }
    std::wstring elementPrefix;
    if (e.ns.empty()) {
      std::wstring defaultNs;
      m_state.Resolve(pending, L"", defaultNs);
      if (!defaultNs.empty()) pending.emplace_back(L"", L"");
    } else if (!m_state.PrefixFor(pending, e.ns, true, elementPrefix)) {
      elementPrefix = m_state.NewPrefix(pending);
      pending.emplace_back(elementPrefix, e.ns);
    }
    std::vector<std::pair<std::string, std::string>> attributeOut;
    for (const auto& a : attributes) {
      std::wstring aPrefix;
      if (!m_state.PrefixFor(pending, c_xml_ns_xsi, false, aPrefix)) {
        aPrefix = m_state.NewPrefix(pending);
        pending.emplace_back(aPrefix, c_xml_ns_xsi);
      }
      std::string q, value;
      if (!IsXmlText(a.second.data(), a.second.size()) || !Utf8(aPrefix + L":" + a.first, q) || !Utf8(a.second, value))
        return false;
      attributeOut.emplace_back(std::move(q), std::move(value));
    }
    const size_t count = attributeOut.size() + pending.size();
    if (count > c_maxAttributes || count > c_maxDocumentAttributes - m_attributes) return false;
    m_attributes += count;
    std::string qname;
    if (!Utf8(elementPrefix.empty() ? e.name : elementPrefix + L":" + e.name, qname)) return false;
    const size_t start = m_out.size();
    m_out += '<';
    m_out += qname;
    for (const auto& d : pending) {
      std::string q, value;
      if (!Utf8(d.first.empty() ? std::wstring(L"xmlns") : L"xmlns:" + d.first, q) || !Utf8(d.second, value)) return false;
      if (!Attribute(q, value)) return false;
    }
    for (const auto& a : attributeOut)
      if (!Attribute(a.first, a.second)) return false;
    if (memo && pending.empty() && Memo::Plain(e)) {
      memo->element = &e;
      memo->startTag.assign(m_out, start, std::string::npos);
      memo->qname = qname;
      memo->attributes = count;
    }
    return Content(e, qname, std::move(pending));
  }

 private:
  // What follows the start tag: the text, the children in the element's scope, the end tag.
  bool Content(const DataElement& e, const std::string& qname, NamespaceDeclarations pending) {
    if (e.text.empty() && e.children.empty() && e.points.empty()) {
      m_out += "/>";
      return m_out.size() <= c_maxDocumentBytes;
    }
    m_out += '>';
    if (!e.text.empty()) {
      std::string& utf8 = m_text;  // one buffer for every text: most are longer than a string holds in place
      if (!IsXmlText(e.text.data(), e.text.size()) || !Utf8(e.text, utf8) || utf8.size() > c_maxTextBytes) return false;
      AppendEscaped(m_out, utf8, false);
    }
    if (m_out.size() > c_maxDocumentBytes) return false;
    // The scope's name is never asked for here: only its declarations.
    m_state.frames.push_back({std::wstring(), std::move(pending), 0});
    bool written = true;
    Memo siblings;
    for (const auto& child : e.children)
      if (!(written = Element(*child, &siblings))) break;
    DataElement point;
    for (size_t i = 0; written && i < e.points.size(); ++i) {
      PointElement(e.points[i], point);
      written = Element(point, &siblings);
    }
    m_state.frames.pop_back();
    if (!written) return false;
    m_out += "</";
    m_out += qname;
    m_out += '>';
    return m_out.size() <= c_maxDocumentBytes;
  }

  bool Attribute(const std::string& name, const std::string& value) {
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
    if (!AppendEscaped(m_out, value, true)) return false;
    m_out += '"';
    return true;
  }

  // Emit's choice of a prefix: the writer's in scope, one declared here already, or a new one
  // declared here (the preferred name, then numbered).
  void PrefixFor(NamespaceDeclarations& declared, const std::wstring& uri, const wchar_t* preferred,
                 std::wstring& prefix) {
    if (!uri.empty() && m_state.PrefixFor({}, uri, true, prefix) && !prefix.empty()) return;
    for (const auto& d : declared)
      if (d.second == uri && !d.first.empty()) {
        prefix = d.first;
        return;
      }
    std::wstring candidate = preferred;
    for (unsigned n = 1;; ++n) {
      bool taken = false;
      for (const auto& d : declared) taken = taken || d.first == candidate;
      std::wstring bound;
      if (!taken && !(m_state.Resolve({}, candidate, bound) && !bound.empty())) break;
      candidate = preferred + std::to_wstring(n);
    }
    declared.emplace_back(candidate, uri);
    prefix = candidate;
  }

  WriterState& m_state;
  std::string& m_out;
  std::string m_text;
  size_t m_elements = 0;
  size_t m_attributes = 0;
};

}  // namespace

HRESULT XMLWriter::WriteWholeTree(const DataElement& root) {
  return vxGuard(this, IID_IXMLWriter, [&]() -> HRESULT {
    if (!m_state) return S_FALSE;
    WriterState& s = *m_state;
    // An indented document is the engine's to lay out.
    if (!s.declaration || s.indent || s.tooLarge || s.finished || s.rootClosed || !s.frames.empty() ||
        s.elements != 0)
      return S_FALSE;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    TreeBytes bytes(s, out);
    if (!bytes.Element(root)) return S_FALSE;
    out += '\n';
    if (out.size() > c_maxDocumentBytes) return S_FALSE;
    s.output = std::move(out);
    s.anything = s.rootClosed = s.finished = true;
    return S_OK;
  });
}

HRESULT XMLWriter::LoadFromString(BSTR) { return E_NOTIMPL; }
HRESULT XMLWriter::LoadFromBytes(SAFEARRAY*) { return E_NOTIMPL; }

HRESULT XMLWriter::SaveToString(BSTR* document) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    if (!document) return E_POINTER;
    *document = nullptr;
    std::string utf8;
    HRESULT hr = Finish(utf8);
    if (FAILED(hr)) return hr;
    // Decoded straight into the string handed out, sized by the scalars the bytes begin: a
    // document of many MiB is not held a third time.
    size_t units = 0;
    for (const char c : utf8) units += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (units > 0x3FFFFFFF) return E_OUTOFMEMORY;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!text) return E_OUTOFMEMORY;
    // Bytes that are no UTF-8 stop at the first wrong one, never past a unit counted.
    if (vx::DecodeWide(utf8, text) != units) {
      SysFreeString(text);
      return E_FAIL;
    }
    *document = text;
    return S_OK;
  });
}

HRESULT XMLWriter::SaveToBytes(SAFEARRAY** utf8) {
  return vxGuard(this, IID_IXMLStream, [&]() -> HRESULT {
    if (!utf8) return E_POINTER;
    *utf8 = nullptr;
    std::string bytes;
    HRESULT hr = Finish(bytes);
    if (FAILED(hr)) return hr;
    return SafeArrayFromBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), utf8);
  });
}

}  // namespace vxxml

}  // namespace KOVA
