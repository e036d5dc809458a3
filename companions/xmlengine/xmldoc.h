// The element tree of a document read by the XML reader.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vexa/platform/windows.h"

namespace vxxml {

enum XmlMessage : unsigned short {
  c_msgMalformed = 60700,
  c_msgDoctype = 60701,
  c_msgLimit = 60702,
  c_msgBadValue = 60703,
  c_msgBadIndex = 60704,
  c_msgUnknownType = 60705,
  c_msgNotSerializable = 60706,
  c_msgUnexpectedElement = 60707,
  c_msgWriterState = 60708,
  c_msgBadText = 60709,
  c_msgBadName = 60710,
  c_msgTooDeep = 60711,
  c_msgNoDocument = 60712,
  c_msgNotSeekable = 60713,
  c_msgStreamFailed = 60714,
  c_msgPassed = 60715,
};

// A name, prefix or URI of a document read, held once in the document's pool however often it
// occurs (a namespace URI on every element would otherwise be copied into each).
class XmlName {
 public:
  XmlName() = default;
  explicit XmlName(const std::wstring* text) : m_text(text) {}
  const std::wstring& str() const { return m_text ? *m_text : Empty(); }
  operator const std::wstring&() const { return str(); }  // NOLINT: reads as the text it names
  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  friend bool operator==(const XmlName& a, const std::wstring& b) { return a.str() == b; }
  friend bool operator==(const XmlName& a, const wchar_t* b) { return a.str() == b; }

 private:
  static const std::wstring& Empty() {
    static const std::wstring s_empty;
    return s_empty;
  }
  const std::wstring* m_text = nullptr;
};

using XmlNamePool = std::unordered_set<std::wstring>;

struct XmlAttribute {
  XmlName localName, ns, prefix;
  std::wstring value;
};

// The namespace declarations of one scope: (prefix, "" for the default; URI).
using NamespaceDeclarations = std::vector<std::pair<std::wstring, std::wstring>>;

// The URI one scope's declarations bind to a prefix; null when they do not declare it.
const std::wstring* DeclaredNamespace(const NamespaceDeclarations& declarations, std::wstring_view prefix);
// A prefix no scope declares: only the empty one resolves, to no namespace (an empty URI);
// null for any other.
const std::wstring* UndeclaredNamespace(std::wstring_view prefix);

struct XmlNode {
  std::unique_ptr<XmlNamePool> names;                 // the document element's: every name below
  XmlName localName, ns, prefix;
  std::vector<XmlAttribute> attributes;               // namespace declarations excluded
  NamespaceDeclarations declarations;
  std::wstring text;                                  // own character data
  XmlNode* parent = nullptr;
  size_t indexInParent = 0;
  std::vector<std::unique_ptr<XmlNode>> children;

  // The namespace a prefix has here ("xml" built in); false when none is in scope.
  bool LookupNamespace(const std::wstring& prefix, std::wstring& ns) const;
  const XmlAttribute* FindAttribute(std::wstring_view localName, std::wstring_view ns) const;
  // xsi:type with its prefix resolved; false when absent or its prefix is not declared.
  bool TypeAttribute(std::wstring& typeName, std::wstring& typeNs) const;
  // The same without copies: the local part within the attribute's value and the URI where the
  // tree (or the built-in "xml" binding) holds it; both valid while the tree lives.
  bool TypeAttribute(std::wstring_view& typeName, const std::wstring*& typeNs) const;
  // The URI a prefix has here; null when none is in scope.
  const std::wstring* FindNamespace(std::wstring_view prefix) const;
};

// Parses a UTF-8 document under the framework's limits. On failure: the HRESULT, the message
// number and a detail text (root untouched).
// Initialises libxml2 once per process; every user of it calls this first.
void EnsureXmlLibrary();

// `bytesUsed`, when given, answers what the tree holds in memory (also after a refusal: what it
// held when the reader stopped).
HRESULT ParseDocument(const char* bytes, size_t length, std::unique_ptr<XmlNode>& root, unsigned short& message,
                      std::wstring& detail, size_t* bytesUsed = nullptr);

// Counts start tags and their attributes, and the depth they nest to, in the raw text before the
// parser sees it: the parser compares every attribute of a start tag with the others, and builds
// the whole tree, before anything can be counted on it, so one tag of a million attributes would
// cost minutes. Exact for a well-formed document, an upper bound otherwise. Answers S_OK, or
// E_INVALIDARG with the limit's detail.
HRESULT CountMarkup(const char* bytes, size_t length, std::wstring& detail);

}  // namespace vxxml

namespace vxxml {

// Pulls up to `capacity` bytes into `buffer`: S_OK with *got = 0 at the end of the text, a
// failure code when the source fails.
using XmlPull = std::function<HRESULT(char* buffer, size_t capacity, size_t* got)>;

// A document walked forward as its bytes are pulled: libxml2's text reader over the source, and
// of the tree only the chain of elements from the document element down to the cursor (the
// frames), plus the content of the deepest one when asked to keep it. The caps of one element
// hold (depth, names, attributes, texts, one piece of markup); the document's size does not
// count. Any failure is kept: every later move answers it again.
class XmlForward {
 public:
  XmlForward();
  ~XmlForward();
  XmlForward(const XmlForward&) = delete;
  XmlForward& operator=(const XmlForward&) = delete;

  // Reads up to the document element, which becomes the top frame.
  HRESULT Start(XmlPull pull);
  // The deepest frame's element; its parent chain runs through the frames above it.
  XmlNode* Top() const;
  // Whether the top's content is held whole (its children built), after IsLast.
  bool TopKept() const;
  HRESULT HasChildren(bool& children);
  // Keeps the rest of the top's content, then looks whether a sibling follows.
  HRESULT IsLast(bool& last);
  // S_FALSE when there is nothing to move to; the top then stays. Open answers E_FAIL with
  // c_msgPassed when the top's children were passed unkept.
  HRESULT Open();
  HRESULT Next();
  HRESULT Close();
  // What the last failure was.
  unsigned short Message() const;
  const std::wstring& Detail() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace vxxml
