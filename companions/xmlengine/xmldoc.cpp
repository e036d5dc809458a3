#include "xmlengine/xmldoc.h"

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>

#include "xmlengine/xmlsyntax.h"

namespace vxxml {

namespace {

const wchar_t c_xmlNamespace[] = L"http://www.w3.org/XML/1998/namespace";

// Details of the limits that both the markup count and the reader check.
const wchar_t c_tooManyElements[] = L"more than 1048576 elements";
const wchar_t c_tooManyAttributes[] = L"more than 1024 attributes";
const wchar_t c_tooManyDocumentAttributes[] = L"more than 1048576 attributes in the document";
const wchar_t c_tooDeep[] = L"elements nested deeper than 256";

struct ParseState {
  std::wstring firstError;
};

// The parser hands its own context to the handler; the state rides on it.
void CaptureError(void* user, xmlErrorPtr error) {
  auto* context = static_cast<xmlParserCtxtPtr>(user);
  auto* state = context ? static_cast<ParseState*>(context->_private) : nullptr;
  if (!state || !state->firstError.empty() || !error) return;
  std::string text = "line " + std::to_string(error->line) + ": ";
  if (error->message) text += error->message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!WideFromUtf8(text.data(), text.size(), state->firstError)) state->firstError = L"parser error";
}

bool Wide(const xmlChar* utf8, std::wstring& out) {
  if (!utf8) {
    out.clear();
    return true;
  }
  return WideFromUtf8(reinterpret_cast<const char*>(utf8), std::strlen(reinterpret_cast<const char*>(utf8)), out);
}

bool NameFits(const xmlChar* name) {
  return !name || std::strlen(reinterpret_cast<const char*>(name)) <= c_maxNameChars * 4;
}

// Heap bytes a wide string holds beyond its own object (none while it fits in place).
size_t HeapBytes(const std::wstring& text) {
  return text.capacity() > std::wstring().capacity() ? (text.capacity() + 1) * sizeof(wchar_t) : 0;
}

// Interns UTF-8 names into the document's pool, counting what each new entry costs.
class NameInterner {
 public:
  NameInterner(XmlNamePool& pool, size_t& used) : m_pool(pool), m_used(used) {}
  bool Intern(const xmlChar* utf8, XmlName& out) {
    // The parser keeps one copy of each name in its dictionary (namespace prefixes in copies of
    // their own), and frees none of them while an interner reads from it: a pointer seen before
    // names the same text, which is then neither decoded nor hashed again.
    // The dictionary packs short names a few bytes apart: the slot comes from all the bits.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(utf8)) * 0x9E3779B97F4A7C15ull;
    Seen& seen = m_seen[static_cast<size_t>(mixed >> 58)];
    if (utf8 && seen.utf8 == utf8) {
      out = seen.name;
      return true;
    }
    if (!Wide(utf8, m_scratch)) return false;
    if (m_scratch.empty()) {
      out = XmlName();
    } else {
      auto [it, added] = m_pool.insert(m_scratch);
      if (added) m_used += sizeof(std::wstring) + 2 * sizeof(void*) + HeapBytes(*it);
      out = XmlName(&*it);
    }
    seen = {utf8, out};
    return true;
  }

 private:
  struct Seen {
    const xmlChar* utf8 = nullptr;
    XmlName name;
  };
  XmlNamePool& m_pool;
  size_t& m_used;
  std::wstring m_scratch;
  std::array<Seen, 64> m_seen{};  // indexed by the top six bits of the mixed pointer
};

// Position just past `token` at or after `from`; `length` when the text has none.
size_t Past(std::string_view text, size_t from, std::string_view token) {
  size_t at = text.find(token, from);
  return at == std::string_view::npos ? text.size() : at + token.size();
}

struct ContextHolder {
  xmlParserCtxtPtr context;
  ~ContextHolder() {
    if (context) xmlFreeParserCtxt(context);
  }
};

struct DocHolder {
  xmlDocPtr doc = nullptr;
  ~DocHolder() {
    if (doc) xmlFreeDoc(doc);
  }
};

struct ReaderHolder {
  xmlTextReaderPtr reader;
  ~ReaderHolder() {
    if (reader) xmlFreeTextReader(reader);
  }
};

HRESULT ReadStartTag(xmlTextReaderPtr reader, XmlNode& node, NameInterner& intern, size_t& used, size_t& attributes,
                     unsigned short& message, std::wstring& detail) {
  auto limit = [&](const wchar_t* what) {
    message = c_msgLimit;
    detail = what;
    return E_INVALIDARG;
  };
  const xmlChar* localName = xmlTextReaderConstLocalName(reader);
  const xmlChar* prefix = xmlTextReaderConstPrefix(reader);
  const xmlChar* uri = xmlTextReaderConstNamespaceUri(reader);
  if (!NameFits(localName) || !NameFits(prefix)) return limit(L"name longer than 4096 characters");
  if (!intern.Intern(localName, node.localName) || !intern.Intern(prefix, node.prefix) ||
      !intern.Intern(uri, node.ns)) {
    detail = L"text that is not UTF-8";
    return E_INVALIDARG;
  }
  if (node.localName.size() > c_maxNameChars || node.prefix.size() > c_maxNameChars)
    return limit(L"name longer than 4096 characters");
  if (xmlTextReaderHasAttributes(reader) == 1) {
    size_t count = 0;
    int declared = xmlTextReaderAttributeCount(reader);
    if (declared > 0 && static_cast<size_t>(declared) <= c_maxAttributes)
      node.attributes.reserve(static_cast<size_t>(declared));
    while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
      if (++count > c_maxAttributes) return limit(c_tooManyAttributes);
      if (++attributes > c_maxDocumentAttributes) return limit(c_tooManyDocumentAttributes);
      const xmlChar* aLocal = xmlTextReaderConstLocalName(reader);
      const xmlChar* aPrefix = xmlTextReaderConstPrefix(reader);
      if (!NameFits(aLocal) || !NameFits(aPrefix)) return limit(L"name longer than 4096 characters");
      const xmlChar* aValue = xmlTextReaderConstValue(reader);
      if (aValue && std::strlen(reinterpret_cast<const char*>(aValue)) > c_maxTextBytes)
        return limit(L"attribute value longer than 16 MiB");
      XmlAttribute a;
      if (!intern.Intern(aLocal, a.localName) || !intern.Intern(aPrefix, a.prefix) ||
          !intern.Intern(xmlTextReaderConstNamespaceUri(reader), a.ns) || !Wide(aValue, a.value)) {
        detail = L"text that is not UTF-8";
        return E_INVALIDARG;
      }
      if (xmlTextReaderIsNamespaceDecl(reader) == 1) {
        // xmlns="..." has the local name "xmlns" and no prefix; xmlns:p has "p".
        size_t before = node.declarations.capacity();
        node.declarations.emplace_back(a.prefix.empty() ? std::wstring() : a.localName.str(), a.value);
        used += (node.declarations.capacity() - before) * sizeof(NamespaceDeclarations::value_type) +
                HeapBytes(node.declarations.back().first) + HeapBytes(node.declarations.back().second);
      } else {
        used += HeapBytes(a.value);
        node.attributes.push_back(std::move(a));
      }
    }
    xmlTextReaderMoveToElement(reader);
    used += node.attributes.capacity() * sizeof(XmlAttribute);
  }
  return S_OK;
}

}  // namespace

const std::wstring* DeclaredNamespace(const NamespaceDeclarations& declarations, std::wstring_view prefix) {
  for (const auto& d : declarations)
    if (d.first == prefix) return &d.second;
  return nullptr;
}

const std::wstring* UndeclaredNamespace(std::wstring_view prefix) {
  static const std::wstring s_none;
  return prefix.empty() ? &s_none : nullptr;
}

const std::wstring* XmlNode::FindNamespace(std::wstring_view prefix) const {
  static const std::wstring s_xml = c_xmlNamespace;
  if (prefix == L"xml") return &s_xml;
  for (const XmlNode* node = this; node; node = node->parent)
    if (const std::wstring* uri = DeclaredNamespace(node->declarations, prefix)) return uri;
  return UndeclaredNamespace(prefix);
}

bool XmlNode::LookupNamespace(const std::wstring& prefix, std::wstring& ns) const {
  const std::wstring* uri = FindNamespace(prefix);
  if (!uri) return false;
  ns = *uri;
  return true;
}

const XmlAttribute* XmlNode::FindAttribute(std::wstring_view name, std::wstring_view attributeNs) const {
  for (const auto& a : attributes)
    if (a.localName.str() == name && a.ns.str() == attributeNs) return &a;
  return nullptr;
}

bool XmlNode::TypeAttribute(std::wstring_view& typeName, const std::wstring*& typeNs) const {
  const XmlAttribute* type = FindAttribute(L"type", c_nsXmlSchemaInstance);
  if (!type) return false;
  // A QName; XML white space around it is allowed.
  std::wstring_view value = type->value;
  const size_t b = value.find_first_not_of(L" \t\r\n");
  if (b == std::wstring_view::npos) return false;
  value = value.substr(b, value.find_last_not_of(L" \t\r\n") - b + 1);
  const size_t colon = value.find(L':');
  const bool prefixed = colon != std::wstring_view::npos;
  const std::wstring_view prefix = prefixed ? value.substr(0, colon) : std::wstring_view();
  const std::wstring_view local = prefixed ? value.substr(colon + 1) : value;
  if ((prefixed && !IsNCName(prefix)) || !IsNCName(local)) return false;
  const std::wstring* ns = FindNamespace(prefix);
  if (!ns) return false;
  typeName = local;
  typeNs = ns;
  return true;
}

bool XmlNode::TypeAttribute(std::wstring& typeName, std::wstring& typeNs) const {
  std::wstring_view name;
  const std::wstring* ns = nullptr;
  if (!TypeAttribute(name, ns)) return false;
  typeName = name;
  typeNs = *ns;
  return true;
}

void EnsureXmlLibrary() {
  static std::once_flag s_init;
  std::call_once(s_init, [] {
    // libxml2 keeps process-wide state once initialised. Pin it so that unloading this
    // library does not unload libxml2 with that state unreachable; a host that uses libxml2
    // itself is unaffected, where freeing the state at unload would break it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&xmlInitParser), &info) && info.dli_fname)
      dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    xmlInitParser();
  });
}

HRESULT CountMarkup(const char* bytes, size_t length, std::wstring& detail) {
  std::string_view text(bytes, length);
  size_t elements = 0, attributes = 0, depth = 0;
  for (size_t i = 0; (i = text.find('<', i)) != std::string_view::npos;) {
    ++i;
    std::string_view rest = text.substr(i);
    if (rest.starts_with("!--")) {
      i = Past(text, i + 3, "-->");
    } else if (rest.starts_with("![CDATA[")) {
      i = Past(text, i + 8, "]]>");
    } else if (rest.starts_with("?")) {
      i = Past(text, i + 1, "?>");
    } else if (rest.starts_with("/")) {
      if (depth > 0) --depth;
      i = Past(text, i, ">");
    } else if (rest.starts_with("!")) {
      i = Past(text, i, ">");
    } else {
      if (++elements > c_maxElements) {
        detail = c_tooManyElements;
        return E_INVALIDARG;
      }
      // Every attribute has one '=' outside quotes; nothing else in a start tag does.
      size_t count = 0;
      char quote = 0;
      for (; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++count;
        } else if (c == '>') {
          break;
        }
      }
      if (count > c_maxAttributes) {
        detail = c_tooManyAttributes;
        return E_INVALIDARG;
      }
      if ((attributes += count) > c_maxDocumentAttributes) {
        detail = c_tooManyDocumentAttributes;
        return E_INVALIDARG;
      }
      // A start tag that does not close itself opens a level.
      if (i < text.size() && text[i - 1] != '/' && ++depth > static_cast<size_t>(c_maxDepth)) {
        detail = c_tooDeep;
        return E_INVALIDARG;
      }
    }
  }
  return S_OK;
}

namespace {

// Whether "<!DOCTYPE" or "<!ENTITY" occurs anywhere in the text. Markup is sparse in most
// documents (a list of many MiB holds none), so the walk goes from '<' to '<'.
bool DeclaresType(const char* bytes, size_t length) {
  static constexpr std::string_view c_doctype = "<!DOCTYPE", c_entity = "<!ENTITY";
  const char* const end = bytes + length;
  for (const char* p = bytes; p < end;) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!p) return false;
    const std::string_view rest(p, static_cast<size_t>(end - p));
    if (rest.starts_with(c_doctype) || rest.starts_with(c_entity)) return true;
    ++p;
  }
  return false;
}

}  // namespace

HRESULT ParseDocument(const char* bytes, size_t length, std::unique_ptr<XmlNode>& root, unsigned short& message,
                      std::wstring& detail, size_t* bytesUsed) {
  EnsureXmlLibrary();
  size_t used = 0;
  if (bytesUsed) *bytesUsed = 0;
  message = c_msgMalformed;
  detail.clear();
  if (length > c_maxDocumentBytes) {
    message = c_msgLimit;
    detail = L"document larger than 64 MiB";
    return E_INVALIDARG;
  }
  if (length == 0 || !bytes) {
    detail = L"empty document";
    return E_INVALIDARG;
  }
  // Declarations of a document type are refused before the parser sees them, so that no
  // entity they declare is ever expanded (also not inside attribute values).
  if (DeclaresType(bytes, length)) {
    message = c_msgDoctype;
    detail = L"document type declaration";
    return E_INVALIDARG;
  }
  if (FAILED(CountMarkup(bytes, length, detail))) {
    message = c_msgLimit;
    return E_INVALIDARG;
  }
  const size_t budget = length * c_memoryPerByte + c_memorySlack;

  ParseState state;
  // The parser's own size limits (10,000,000 bytes of text) lie below the library's; without
  // its huge-document option a text that the limits above allow would read as malformed. What
  // that option would also let through is bounded here already: the document's size, the
  // depth, names, texts and counts, and no document type or entity comes near the parser.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  // The whole text is parsed at once into a tree, which the reader then walks. A reader over
  // the text itself feeds the parser 512 bytes at a time, and the parser looks over all it
  // holds of an unfinished tag, comment or instruction at every piece: a long attribute value
  // or comment cost time in the square of its length (minutes for a few MiB).
  ContextHolder parser{xmlNewParserCtxt()};
  if (!parser.context || !parser.context->sax) return E_OUTOFMEMORY;
  parser.context->_private = &state;
  parser.context->sax->serror = CaptureError;
  DocHolder tree;
  tree.doc = xmlCtxtReadMemory(parser.context, bytes, static_cast<int>(length), nullptr, "UTF-8", options);
  if (!tree.doc) {
    detail = state.firstError.empty() ? std::wstring(L"malformed document") : state.firstError;
    return E_INVALIDARG;
  }
  ReaderHolder holder{xmlReaderWalker(tree.doc)};
  if (!holder.reader) return E_OUTOFMEMORY;
  xmlTextReaderPtr reader = holder.reader;

  auto names = std::make_unique<XmlNamePool>();
  NameInterner intern(*names, used);
  std::unique_ptr<XmlNode> document;
  std::vector<XmlNode*> open;  // open[d]: the element at depth d
  std::vector<size_t> textBytes;  // textBytes[d]: the UTF-8 bytes of its own text so far
  size_t elements = 0, attributes = 0;
  auto limit = [&](const wchar_t* what) {
    message = c_msgLimit;
    detail = what;
    return E_INVALIDARG;
  };
  // What the tree holds, counted as it grows; checked against the budget after each element
  // and text.
  struct Report {
    size_t& used;
    size_t* out;
    ~Report() {
      if (out) *out = used;
    }
  } report{used, bytesUsed};
  auto overBudget = [&] { return used > budget; };
  const wchar_t* const c_overBudget = L"document needs more memory than 64 bytes per byte of its text";

  int ret;
  while ((ret = xmlTextReaderRead(reader)) == 1) {
    int type = xmlTextReaderNodeType(reader);
    int depth = xmlTextReaderDepth(reader);
    if (depth < 0) break;
    switch (type) {
      case XML_READER_TYPE_ELEMENT: {
        if (depth >= c_maxDepth) return limit(c_tooDeep);
        if (++elements > c_maxElements) return limit(c_tooManyElements);
        if (static_cast<size_t>(depth) > open.size() || (depth == 0 && document)) {
          detail = L"element outside the document element";
          return E_INVALIDARG;
        }
        auto node = std::make_unique<XmlNode>();
        if (HRESULT hr = ReadStartTag(reader, *node, intern, used, attributes, message, detail); FAILED(hr)) return hr;
        bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
        used += sizeof(XmlNode);
        XmlNode* raw = node.get();
        if (depth == 0) {
          document = std::move(node);
        } else {
          XmlNode* parent = open[static_cast<size_t>(depth) - 1];
          raw->parent = parent;
          raw->indexInParent = parent->children.size();
          size_t before = parent->children.capacity();
          // A parent of one child is rare (a point holds two): the first growth makes room for two.
          if (before == 0) parent->children.reserve(2);
          parent->children.push_back(std::move(node));
          used += (parent->children.capacity() - before) * sizeof(parent->children[0]);
        }
        if (overBudget()) return limit(c_overBudget);
        open.resize(static_cast<size_t>(depth));
        textBytes.resize(static_cast<size_t>(depth));
        if (!empty) {
          open.push_back(raw);
          textBytes.push_back(0);
        }
        break;
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
        if (depth == 0) break;  // white space beside the document element
        if (static_cast<size_t>(depth) > open.size()) {
          detail = L"text outside an element";
          return E_INVALIDARG;
        }
        XmlNode* owner = open[static_cast<size_t>(depth) - 1];
        size_t& ownerBytes = textBytes[static_cast<size_t>(depth) - 1];
        const xmlChar* value = xmlTextReaderConstValue(reader);
        if (!value) break;
        size_t bytesLength = std::strlen(reinterpret_cast<const char*>(value));
        // An element's text is counted whole, in bytes, however many pieces it comes in.
        if (bytesLength > c_maxTextBytes - ownerBytes) return limit(L"text longer than 16 MiB");
        ownerBytes += bytesLength;
        size_t before = HeapBytes(owner->text);
        // Decoded straight into the owner's text: a text of 16 MiB is not copied again.
        if (!AppendWide(std::string_view(reinterpret_cast<const char*>(value), bytesLength), owner->text)) {
          detail = L"text that is not UTF-8";
          return E_INVALIDARG;
        }
        used += HeapBytes(owner->text) - before;
        if (overBudget()) return limit(c_overBudget);
        break;
      }
      case XML_READER_TYPE_DOCUMENT_TYPE:
      case XML_READER_TYPE_ENTITY_REFERENCE:
      case XML_READER_TYPE_ENTITY:
        message = c_msgDoctype;
        detail = L"document type declaration or entity reference";
        return E_INVALIDARG;
      default:
        break;  // comments, processing instructions, end tags
    }
  }
  if (ret != 0 || !state.firstError.empty()) {
    message = c_msgMalformed;
    detail = state.firstError.empty() ? std::wstring(L"malformed document") : state.firstError;
    return E_INVALIDARG;
  }
  if (!document) {
    detail = L"no document element";
    return E_INVALIDARG;
  }
  document->names = std::move(names);
  root = std::move(document);
  return S_OK;
}

}  // namespace vxxml

namespace vxxml {

namespace {

// One run of text, or one piece of markup (a tag, comment, instruction or character-data
// section), of a forward reading holds at most this much: the parser keeps each whole before
// handing it on, and its reader over pulled bytes stalls on one past 10,000,000 bytes.
constexpr size_t c_maxForwardRun = size_t{8} << 20;

// Looks over the bytes before the parser does, as they are pulled: refuses a document type
// declaration (so no entity is declared, let alone expanded), a start tag of more than 1024
// attributes (the parser compares each with all others before anything is counted), and a run
// of text or a piece of markup beyond the caps (the parser holds each whole before the reader
// sees it). One pass, whatever the pieces the bytes come in.
class MarkupScan {
 public:
  bool Feed(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (m_state == kText) {
        const void* lt = std::memchr(bytes + i, '<', length - i);
        size_t run = lt ? static_cast<size_t>(static_cast<const char*>(lt) - (bytes + i)) : length - i;
        if ((m_run += run) > c_maxForwardRun) return Refuse(c_msgLimit, L"text run longer than 8 MiB");
        if (!lt) return true;
        i += run;
        m_state = kOpen;
        m_run = 1;
        continue;
      }
      const char c = bytes[i];
      if (++m_run > c_maxForwardRun) return Refuse(c_msgLimit, L"markup longer than 8 MiB");
      switch (m_state) {
        case kOpen:
          if (c == '!') {
            m_state = kBang;
          } else if (c == '?') {
            m_state = kInstruction;
            m_mark = 0;
          } else if (c == '/') {
            m_state = kEndTag;
          } else {
            m_state = kTag;
            m_quote = 0;
            m_equals = 0;
          }
          break;
        case kBang:
          if (c == '-') {
            m_state = kCommentOpen;
          } else if (c == '[') {
            m_state = kCDataOpen;
            m_mark = 0;
          } else {
            return Refuse(c_msgDoctype, L"document type declaration");
          }
          break;
        case kCommentOpen:
          if (c != '-') return Refuse(c_msgMalformed, L"malformed comment");
          m_state = kComment;
          m_mark = 0;
          break;
        case kComment:
          if (c == '>' && m_mark >= 2) m_state = kText, m_run = 0;
          else m_mark = c == '-' ? m_mark + 1 : 0;
          break;
        case kCDataOpen: {
          static const char c_cdata[] = "CDATA[";
          if (c != c_cdata[m_mark]) return Refuse(c_msgDoctype, L"document type declaration");
          if (++m_mark == 6) m_state = kCData, m_mark = 0;
          break;
        }
        case kCData:
          if (c == '>' && m_mark >= 2) m_state = kText, m_run = 0;
          else m_mark = c == ']' ? m_mark + 1 : 0;
          break;
        case kInstruction:
          if (c == '>' && m_mark == 1) m_state = kText, m_run = 0;
          else m_mark = c == '?' ? 1 : 0;
          break;
        case kEndTag:
          if (c == '>') m_state = kText, m_run = 0;
          break;
        case kTag:
          if (m_quote) {
            if (c == m_quote) m_quote = 0;
          } else if (c == '"' || c == '\'') {
            m_quote = c;
          } else if (c == '=') {
            if (++m_equals > c_maxAttributes) return Refuse(c_msgLimit, c_tooManyAttributes);
          } else if (c == '>') {
            m_state = kText;
            m_run = 0;
          }
          break;
        case kText:
          break;
      }
    }
    return true;
  }
  unsigned short message = 0;
  std::wstring detail;

 private:
  bool Refuse(unsigned short what, const wchar_t* text) {
    message = what;
    detail = text;
    return false;
  }
  enum State { kText, kOpen, kBang, kCommentOpen, kComment, kCDataOpen, kCData, kInstruction, kEndTag, kTag };
  State m_state = kText;
  size_t m_run = 0;
  size_t m_equals = 0;
  int m_mark = 0;
  char m_quote = 0;
};

}  // namespace

struct XmlForward::Impl {
  struct Frame {
    std::unique_ptr<XmlNode> node;
    bool ended = false;        // its end tag is read
    bool hasChildren = false;  // a child element was seen
    bool kept = false;         // its content is held whole
    bool entered = false;      // the cursor went into its children
  };
  enum Kind { kNone, kStart, kEnd, kEof };

  XmlPull pull;
  ReaderHolder holder{nullptr};
  MarkupScan scan;
  bool scanRefused = false;
  HRESULT streamFailure = S_OK;
  std::wstring firstError;
  HRESULT failure = S_OK;
  unsigned short message = 0;
  std::wstring detail;

  std::vector<Frame> frames;       // frames[d]: the element at depth d on the cursor's chain
  std::vector<XmlNode*> open;      // open[d]: the element at depth d open in the text, null when passed unkept
  std::vector<size_t> textBytes;   // textBytes[d]: UTF-8 bytes of that element's own text so far
  size_t textSeen = 0;             // text bytes held so far, for the budget of kept content
  // The token read ahead.
  Kind kind = kNone;
  int depth = 0;
  bool empty = false;
  std::unique_ptr<XmlNode> pending;
  size_t pendingBytes = 0;

  static int ReadBytes(void* context, char* buffer, int length) {
    auto* self = static_cast<Impl*>(context);
    if (length <= 0) return 0;
    size_t got = 0;
    HRESULT hr = self->pull(buffer, static_cast<size_t>(length), &got);
    if (FAILED(hr)) {
      self->streamFailure = hr;
      return -1;
    }
    got = std::min(got, static_cast<size_t>(length));
    if (!self->scan.Feed(buffer, got)) {
      self->scanRefused = true;
      return -1;
    }
    return static_cast<int>(got);
  }
  static int CloseBytes(void*) { return 0; }
  static void CaptureReaderError(void* context, xmlErrorPtr error) {
    auto* self = static_cast<Impl*>(context);
    if (!self || !self->firstError.empty() || !error) return;
    std::string text = "line " + std::to_string(error->line) + ": ";
    if (error->message) text += error->message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!WideFromUtf8(text.data(), text.size(), self->firstError)) self->firstError = L"parser error";
  }

  HRESULT Fail(HRESULT hr, unsigned short what, std::wstring text) {
    failure = hr;
    message = what;
    detail = std::move(text);
    kind = kNone;
    return hr;
  }
  HRESULT Limit(const wchar_t* text) { return Fail(E_INVALIDARG, c_msgLimit, text); }

  // Reads ahead to the next start or end tag (or the end), adding text to the element that owns it.
  HRESULT Peek() {
    if (FAILED(failure)) return failure;
    if (kind != kNone) return S_OK;
    xmlTextReaderPtr reader = holder.reader;
    for (;;) {
      int ret = xmlTextReaderRead(reader);
      if (ret == 0) {
        kind = kEof;
        return S_OK;
      }
      if (ret != 1) {
        if (FAILED(streamFailure)) return Fail(streamFailure, c_msgStreamFailed, std::wstring());
        if (scanRefused) return Fail(E_INVALIDARG, scan.message, scan.detail);
        return Fail(E_INVALIDARG, c_msgMalformed, firstError.empty() ? std::wstring(L"malformed document") : firstError);
      }
      const int type = xmlTextReaderNodeType(reader);
      const int at = xmlTextReaderDepth(reader);
      if (at < 0) return Fail(E_INVALIDARG, c_msgMalformed, L"malformed document");
      switch (type) {
        case XML_READER_TYPE_ELEMENT: {
          if (at >= c_maxDepth) return Limit(c_tooDeep);
          if (at == 0 && !frames.empty()) return Fail(E_INVALIDARG, c_msgMalformed, L"element outside the document element");
          auto node = std::make_unique<XmlNode>();
          node->names = std::make_unique<XmlNamePool>();
          size_t used = 0, attributes = 0;
          NameInterner intern(*node->names, used);
          if (HRESULT hr = ReadStartTag(reader, *node, intern, used, attributes, message, detail); FAILED(hr)) {
            unsigned short what = message;
            return Fail(hr, what, detail);
          }
          pending = std::move(node);
          pendingBytes = used + sizeof(XmlNode);
          empty = xmlTextReaderIsEmptyElement(reader) == 1;
          kind = kStart;
          depth = at;
          return S_OK;
        }
        case XML_READER_TYPE_END_ELEMENT:
          kind = kEnd;
          depth = at;
          return S_OK;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
          if (at == 0) break;
          const size_t owner = static_cast<size_t>(at) - 1;
          const xmlChar* value = xmlTextReaderConstValue(reader);
          if (!value || owner >= textBytes.size()) break;
          const size_t length = std::strlen(reinterpret_cast<const char*>(value));
          if (length > c_maxTextBytes - textBytes[owner]) return Limit(L"text longer than 16 MiB");
          textBytes[owner] += length;
          if (owner < open.size() && open[owner]) {
            if (!AppendWide(std::string_view(reinterpret_cast<const char*>(value), length), open[owner]->text))
              return Fail(E_INVALIDARG, c_msgMalformed, L"text that is not UTF-8");
            textSeen += length;
          }
          break;
        }
        case XML_READER_TYPE_DOCUMENT_TYPE:
        case XML_READER_TYPE_ENTITY_REFERENCE:
        case XML_READER_TYPE_ENTITY:
          return Fail(E_INVALIDARG, c_msgDoctype, L"document type declaration or entity reference");
        default:
          break;
      }
    }
  }

  // Takes the start read ahead as an element opened at its depth (held as `node` or passed).
  std::unique_ptr<XmlNode> TakeStart(bool hold) {
    kind = kNone;
    const size_t at = static_cast<size_t>(depth);
    open.resize(at);
    textBytes.resize(at);
    std::unique_ptr<XmlNode> node = std::move(pending);
    if (!empty) {
      open.push_back(hold ? node.get() : nullptr);
      textBytes.push_back(0);
    }
    return node;
  }
  void TakeEnd() {
    kind = kNone;
    open.resize(static_cast<size_t>(depth));
    textBytes.resize(static_cast<size_t>(depth));
  }
  HRESULT Malformed() { return Fail(E_INVALIDARG, c_msgMalformed, L"document ends inside an element"); }

  // Reads the rest of the top's content up to its end tag, building it under the top when `keep`.
  HRESULT Finish(bool keep) {
    Frame& top = frames.back();
    if (top.ended) return S_OK;
    const int at = static_cast<int>(frames.size()) - 1;
    std::vector<XmlNode*> chain{top.node.get()};  // kept elements open below the top
    size_t elements = 0, bytes = 0;
    const size_t textBefore = textSeen;
    for (;;) {
      if (HRESULT hr = Peek(); FAILED(hr)) return hr;
      if (kind == kEof) return Malformed();
      if (kind == kEnd) {
        const bool done = depth == at;
        TakeEnd();
        if (done) break;
        if (keep && chain.size() > 1) chain.pop_back();
        continue;
      }
      if (depth == at + 1) top.hasChildren = true;
      if (!keep) {
        TakeStart(false);
        continue;
      }
      if (++elements > c_maxElements) return Limit(c_tooManyElements);
      if ((bytes += pendingBytes) + (textSeen - textBefore) > c_maxDocumentBytes * 4)
        return Limit(L"element needs more memory than a whole document may");
      const bool isEmpty = empty;
      std::unique_ptr<XmlNode> node = TakeStart(true);
      XmlNode* parent = chain.back();
      node->parent = parent;
      node->indexInParent = parent->children.size();
      XmlNode* raw = node.get();
      parent->children.push_back(std::move(node));
      if (!isEmpty) chain.push_back(raw);
    }
    if ((textSeen - textBefore) + bytes > c_maxDocumentBytes * 4)
      return Limit(L"element needs more memory than a whole document may");
    top.ended = true;
    top.kept = keep;
    return S_OK;
  }

  // Makes the start read ahead a frame at its depth, and reads on to its first child or its
  // end, so that the text it starts with is there.
  HRESULT PushFrame() {
    const bool isEmpty = empty;
    Frame frame;
    frame.node = TakeStart(true);
    frame.ended = isEmpty;
    if (!frames.empty()) frame.node->parent = frames.back().node.get();
    frames.push_back(std::move(frame));
    return isEmpty ? S_OK : Peek();
  }
};

XmlForward::XmlForward() : m(std::make_unique<Impl>()) {}
XmlForward::~XmlForward() = default;

HRESULT XmlForward::Start(XmlPull pull) {
  EnsureXmlLibrary();
  m->pull = std::move(pull);
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  m->holder.reader = xmlReaderForIO(&Impl::ReadBytes, &Impl::CloseBytes, m.get(), nullptr, "UTF-8", options);
  if (!m->holder.reader) {
    if (FAILED(m->streamFailure)) return m->Fail(m->streamFailure, c_msgStreamFailed, std::wstring());
    return m->Fail(E_OUTOFMEMORY, c_msgMalformed, std::wstring());
  }
  xmlTextReaderSetStructuredErrorHandler(m->holder.reader, &Impl::CaptureReaderError, m.get());
  if (HRESULT hr = m->Peek(); FAILED(hr)) return hr;
  if (m->kind != Impl::kStart) return m->Fail(E_INVALIDARG, c_msgMalformed, L"no document element");
  return m->PushFrame();
}

XmlNode* XmlForward::Top() const { return m->frames.empty() ? nullptr : m->frames.back().node.get(); }
bool XmlForward::TopKept() const { return !m->frames.empty() && m->frames.back().kept; }
unsigned short XmlForward::Message() const { return m->message; }
const std::wstring& XmlForward::Detail() const { return m->detail; }

HRESULT XmlForward::HasChildren(bool& children) {
  if (FAILED(m->failure)) return m->failure;
  Impl::Frame& top = m->frames.back();
  if (top.hasChildren || top.ended) {
    children = top.hasChildren;
    return S_OK;
  }
  if (HRESULT hr = m->Peek(); FAILED(hr)) return hr;
  top.hasChildren = m->kind == Impl::kStart;
  children = top.hasChildren;
  return S_OK;
}

HRESULT XmlForward::IsLast(bool& last) {
  if (FAILED(m->failure)) return m->failure;
  const int at = static_cast<int>(m->frames.size()) - 1;
  if (at == 0) {
    last = true;
    return S_OK;
  }
  if (HRESULT hr = m->Finish(true); FAILED(hr)) return hr;
  if (HRESULT hr = m->Peek(); FAILED(hr)) return hr;
  last = !(m->kind == Impl::kStart && m->depth == at);
  return S_OK;
}

HRESULT XmlForward::Open() {
  if (FAILED(m->failure)) return m->failure;
  Impl::Frame& top = m->frames.back();
  // Its first child is behind the cursor once one was entered or passed.
  if (top.entered || (top.ended && top.hasChildren)) {
    m->message = c_msgPassed;  // not kept as a failure: the walk itself goes on
    m->detail.clear();
    return E_FAIL;
  }
  if (top.ended) return S_FALSE;
  if (HRESULT hr = m->Peek(); FAILED(hr)) return hr;
  if (m->kind != Impl::kStart) return S_FALSE;
  top.hasChildren = true;
  top.entered = true;
  return m->PushFrame();
}

HRESULT XmlForward::Next() {
  if (FAILED(m->failure)) return m->failure;
  const int at = static_cast<int>(m->frames.size()) - 1;
  if (at == 0) return S_FALSE;
  if (HRESULT hr = m->Finish(false); FAILED(hr)) return hr;
  if (HRESULT hr = m->Peek(); FAILED(hr)) return hr;
  if (m->kind != Impl::kStart || m->depth != at) return S_FALSE;
  m->frames.pop_back();
  return m->PushFrame();
}

HRESULT XmlForward::Close() {
  if (FAILED(m->failure)) return m->failure;
  if (m->frames.size() == 1) return S_FALSE;
  if (HRESULT hr = m->Finish(false); FAILED(hr)) return hr;
  m->frames.pop_back();
  return S_OK;
}

}  // namespace vxxml
