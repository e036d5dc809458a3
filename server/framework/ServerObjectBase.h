// The request entry of a server object: decodes a request document (text or UTF-8 bytes) into
// a request message, prepares the response message, hands both to the class's HandleMessage
// and encodes the response. A failed request answers the handler's HRESULT and its error
// record, and no response.
#pragma once

#include "framework/Unknown.h"
#include "server/framework/ServerLogger.h"
#include "vexa/server.h"

namespace KOVA {

namespace server {

class ServerMessage;

class ServerObjectBase : public IRequestHandler2 {
 public:
  // serverType names the server in its log lines; configuration is kept for the host.
  ServerObjectBase(const wchar_t* serverType, const wchar_t* configuration)
      : m_logger(serverType), m_configuration(configuration) {}
  ServerObjectBase(const ServerObjectBase&) = delete;
  ServerObjectBase& operator=(const ServerObjectBase&) = delete;

  // IRequestHandler
  HRESULT HandleBinaryRequest(SAFEARRAY* request, SAFEARRAY** response) override;
  HRESULT HandleStringRequest(BSTR capabilities, BSTR request, BSTR* response) override;
  // IRequestHandler2
  HRESULT HandleBinaryRequest2(BSTR capabilities, SAFEARRAY* request, SAFEARRAY** response) override;

  // The host's logging hook: the server logs to the debug output and takes nothing from it.
  virtual HRESULT InitLogging(IUnknown*) { return S_OK; }

 protected:
  ~ServerObjectBase() = default;
  // Answers one request into the response; capabilities as the host gave them (may be null).
  virtual HRESULT HandleMessage(BSTR capabilities, IMessage* request, IMessage* response) = 0;
  // The object whose error records the entry makes (on IRequestHandler).
  virtual UnknownErrorBase* RequestReporter() = 0;
  const ServerLogger& Logger() const { return m_logger; }
  // What the host configured the server with (its configuration text; may be null).
  const wchar_t* Configuration() const { return m_configuration; }

 private:
  // Loads the document into a reader, runs the request, and saves the response writer.
  template <class Load, class Save>
  HRESULT Run(BSTR capabilities, Load&& load, Save&& save);

  ServerLogger m_logger;
  const wchar_t* m_configuration;
};

}  // namespace server

}  // namespace KOVA
