/*
 * Carries a request document through to a response document. The public entry points check their
 * pointers, clear the output and call Run with two callables, one that loads the input and one
 * that saves the output, so text and bytes share a single path. Run reads the request, prepares
 * the response, calls the derived class's HandleMessage and writes the result. A failing step
 * returns at once, and saving comes last, so an earlier failure leaves the output null.
 */
#include "server/framework/ServerObjectBase.h"

#include "server/framework/ServerMessage.h"
#include "xml/xml.h"

namespace KOVA {

namespace server {

template <class Load, class Save>
HRESULT ServerObjectBase::Run(BSTR capabilities, Load&& load, Save&& save) {
  UnknownErrorBase* reporter = RequestReporter();
  return vxGuard(reporter, IID_IRequestHandler, [&]() -> HRESULT {
    ComPtr<IXMLStream> input;
    HRESULT hr = VxXmlCreateObject(CLSID_XMLReader, IID_IXMLStream, input.VoidAddress());
    if (FAILED(hr)) return hr;
    // The reader checks the document's size, depth and counts before it builds anything.
    if (FAILED(hr = load(input.Get()))) return hr;
    ComPtr<IXMLReader> reader;
    // The reader interface is queried from the stream object that was just loaded, so loading has
    // to come first.
    if (FAILED(hr = reader.QueryFrom(input.Get()))) return hr;
    ComPtr<ServerMessage> request, response;
    if (FAILED(hr = ServerMessage::ReadRequest(reader.Get(), reporter, IID_IRequestHandler, request))) return hr;
    // Both pointers refer to the same object, so both must be reset to give up this function's
    // hold on it before the handler runs.
    input.Reset();
    reader.Reset();
    if (FAILED(hr = ServerMessage::NewResponse(request->Namespace(), response))) return hr;
    if (FAILED(hr = HandleMessage(capabilities, request.Get(), response.Get()))) return hr;
    request.Reset();
    ComPtr<IXMLWriter> writer;
    if (FAILED(hr = VxXmlCreateObject(CLSID_XMLWriter, IID_IXMLWriter, writer.VoidAddress()))) return hr;
    // An XML declaration may only stand at the very start of a document, so it is written before
    // the response element.
    if (FAILED(hr = writer->WriteXMLDeclaration()) || FAILED(hr = response->WriteTo(writer.Get()))) return hr;
    ComPtr<IXMLStream> output;
    if (FAILED(hr = output.QueryFrom(writer.Get()))) return hr;
    return save(output.Get());
  });
}

HRESULT ServerObjectBase::HandleBinaryRequest(SAFEARRAY* request, SAFEARRAY** response) {
  // This older entry has no capabilities argument, so the handler receives null for it.
  return HandleBinaryRequest2(nullptr, request, response);
}

HRESULT ServerObjectBase::HandleStringRequest(BSTR capabilities, BSTR request, BSTR* response) {
  if (!response) return E_POINTER;
  *response = nullptr;
  return Run(
      capabilities, [&](IXMLStream* in) { return in->LoadFromString(request); },
      [&](IXMLStream* out) { return out->SaveToString(response); });
}

HRESULT ServerObjectBase::HandleBinaryRequest2(BSTR capabilities, SAFEARRAY* request, SAFEARRAY** response) {
  if (!response) return E_POINTER;
  *response = nullptr;
  // Tested after the output is cleared, so a null request also leaves the caller with a null
  // response.
  if (!request) return E_POINTER;
  return Run(
      capabilities, [&](IXMLStream* in) { return in->LoadFromBytes(request); },
      [&](IXMLStream* out) { return out->SaveToBytes(response); });
}

}  // namespace server

}  // namespace KOVA
