/*
 * Implements a message as a thin COM object over a shared element tree. ReadRequest fills the tree
 * from a reader and makes a reading message; NewResponse starts an empty tree and makes a writing
 * one, which WriteTo later puts out. The writing flag is fixed at construction and passed to each
 * parameter list that get_Parameters creates.
 */
#include "server/framework/ServerMessage.h"

#include "server/framework/ServerMessages.h"
#include "xml/xml.h"
#include "xml/xmltext.h"

namespace KOVA {

namespace server {

ServerMessage::ServerMessage(std::shared_ptr<MessageTree> tree, bool writing)
    : Unknown(nullptr), m_tree(std::move(tree)), m_writing(writing) {}

HRESULT ServerMessage::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IMessage>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT ServerMessage::get_Name(BSTR* name) {
  return vxGuard(this, IID_IMessage, [&]() -> HRESULT {
    if (!name) return E_POINTER;
    *name = nullptr;
    return vxxml::MakeBstr(m_tree->root.name, name);
  });
}

HRESULT ServerMessage::put_Name(BSTR name) {
  return vxGuard(this, IID_IMessage, [&]() -> HRESULT {
    // The message keeps its own copy: the caller may free or reuse the text.
    std::wstring copy = vxxml::BstrText(name);
    // The name becomes an XML element name, so it must be an NCName. The test comes before the
    // assignment, and a refused name leaves the old one in place.
    if (!vxxml::IsNCName(copy)) return Error(E_INVALIDARG, c_msgBadMessageName, 0, IID_IMessage);
    m_tree->root.name = std::move(copy);
    return S_OK;
  });
}

HRESULT ServerMessage::get_Parameters(IXMLSerializeData** parameters) {
  if (!parameters) return E_POINTER;
  *parameters = nullptr;
  // Each call makes a new list object over the same root element. It takes the shared tree as well
  // as the raw pointer to the root, which points into that tree.
  auto* data = new (std::nothrow) vxxml::XMLSerializeData(m_tree, &m_tree->root, m_writing, 0);
  if (!data) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IMessage);
  *parameters = data;  // the one reference a new object holds
  return S_OK;
}

HRESULT ServerMessage::NewResponse(const std::wstring& ns, ComPtr<ServerMessage>& out) {
  auto tree = std::make_shared<MessageTree>();
  tree->root.ns = ns.empty() ? std::wstring(c_xml_ns_kova) : ns;
  if (VxXmlIsLibraryNamespace(tree->root.ns.c_str())) tree->documentNamespace = tree->root.ns;
  auto* message = new (std::nothrow) ServerMessage(std::move(tree), true);
  if (!message) return E_OUTOFMEMORY;
  // Attach takes over the reference the new object starts with, without adding one.
  out.Attach(message);
  return S_OK;
}

HRESULT ServerMessage::ReadRequest(IXMLReader* reader, UnknownErrorBase* reporter, REFIID iid,
                                   ComPtr<ServerMessage>& out) {
  auto tree = std::make_shared<MessageTree>();
  HRESULT hr = vxxml::TakeDataElement(reader, tree->root);
  // E_INVALIDARG is taken to mean a document over the limits and gets its own record. Other
  // failures pass through unchanged. The record goes to the caller's object, as no message exists
  // yet.
  if (hr == E_INVALIDARG) return reporter->Error(E_INVALIDARG, c_msgRequestOverLimits, 0, iid);
  if (FAILED(hr)) return hr;
  if (!VxXmlIsLibraryNamespace(tree->root.ns.c_str()))
    return reporter->Error(E_INVALIDARG, c_msgRequestNamespace, 0, iid);
  tree->documentNamespace = tree->root.ns;
  auto* message = new (std::nothrow) ServerMessage(std::move(tree), false);
  if (!message) return E_OUTOFMEMORY;
  out.Attach(message);
  return S_OK;
}

HRESULT ServerMessage::WriteTo(IXMLWriter* writer) { return vxxml::WriteDataElement(writer, m_tree->root); }

}  // namespace server

}  // namespace KOVA
