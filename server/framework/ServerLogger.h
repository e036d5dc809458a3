// The server's logger: one line per record to the debug output, which the host may capture.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA {

namespace server {

class ServerLogger {
 public:
  explicit ServerLogger(const wchar_t* serverType) : m_serverType(serverType) {}
  // Level 1 errors to 5 details; the method that logs, the message code and its text.
  void LogMessage(LONG level, const wchar_t* method, LONG code, const wchar_t* text) const;

 private:
  const wchar_t* m_serverType;
};

}  // namespace server

}  // namespace KOVA
