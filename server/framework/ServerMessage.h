// The messages of the request entry: a request read from a document, a response written into
// one. A message is a name and a parameter list, the XML framework's serialize data over one
// element: a request's list reads the element's children, a response's collects them.
#pragma once

#include <memory>
#include <string>

#include "framework/Unknown.h"
#include "vexa/server.h"
#include "xml/xmlobjects.h"

namespace KOVA {

namespace server {

// One message's element and what its serialize data objects share; held by the message and by
// every parameter list handed out, so that a list kept past its message still reads valid data.
struct MessageTree : vxxml::DataContext {
  vxxml::DataElement root;
};

class ServerMessage final : public Unknown, public IMessage {
 public:
  ServerMessage(std::shared_ptr<MessageTree> tree, bool writing);
  const wchar_t* GetClassNameW() override { return L"ServerMessage"; }
  const wchar_t* GetProgID() override { return L"\"kova.ServerMessage\""; }
  const wchar_t* GetHelpFile() override { return L"\"vexa.hlp\""; }
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;

  HRESULT get_Name(BSTR* name) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Parameters(IXMLSerializeData** parameters) override;

  // A new empty response in the namespace of the request's document.
  static HRESULT NewResponse(const std::wstring& ns, ComPtr<ServerMessage>& out);
  // The request at the reader's current element: E_INVALIDARG with a record when the document
  // is over the reader's limits or its element is not in a library namespace. The reader is read
  // once: it may hand its document over.
  static HRESULT ReadRequest(IXMLReader* reader, UnknownErrorBase* reporter, REFIID iid, ComPtr<ServerMessage>& out);
  // Writes the message as the document element.
  HRESULT WriteTo(IXMLWriter* writer);

  const std::wstring& Name() const { return m_tree->root.name; }
  const std::wstring& Namespace() const { return m_tree->root.ns; }

 private:
  std::shared_ptr<MessageTree> m_tree;
  bool m_writing;
};

}  // namespace server

}  // namespace KOVA
