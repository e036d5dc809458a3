// The element tree of a document read by the XML reader.
#pragma once

#include <memory>
#include <string>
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
};

struct XmlAttribute {
  std::wstring localName, ns, prefix, value;
};

// The namespace declarations of one scope: (prefix, "" for the default; URI).
using NamespaceDeclarations = std::vector<std::pair<std::wstring, std::wstring>>;

// The URI one scope's declarations bind to a prefix; null when they do not declare it.
const std::wstring* DeclaredNamespace(const NamespaceDeclarations& declarations, const std::wstring& prefix);
// A prefix no scope declares: only the empty one resolves, to no namespace.
bool ResolveUndeclared(const std::wstring& prefix, std::wstring& ns);

struct XmlNode {
  std::wstring localName, ns, prefix;
  std::vector<XmlAttribute> attributes;               // namespace declarations excluded
  NamespaceDeclarations declarations;
  std::wstring text;                                  // own character data
  XmlNode* parent = nullptr;
  size_t indexInParent = 0;
  std::vector<std::unique_ptr<XmlNode>> children;

  // The namespace a prefix has here ("xml" built in); false when none is in scope.
  bool LookupNamespace(const std::wstring& prefix, std::wstring& ns) const;
  const XmlAttribute* FindAttribute(const std::wstring& localName, const std::wstring& ns) const;
  // xsi:type with its prefix resolved; false when absent or its prefix is not declared.
  bool TypeAttribute(std::wstring& typeName, std::wstring& typeNs) const;
};

// Parses a UTF-8 document under the framework's limits. On failure: the HRESULT, the message
// number and a detail text (root untouched).
// Initialises libxml2 once per process; every user of it calls this first.
void EnsureXmlLibrary();

HRESULT ParseDocument(const char* bytes, size_t length, std::unique_ptr<XmlNode>& root, unsigned short& message,
                      std::wstring& detail);

}  // namespace vxxml
