#include "server/framework/ServerLogger.h"

#include <string>

#include "vexa/platform/winapi.h"

namespace KOVA {

namespace server {

void ServerLogger::LogMessage(LONG level, const wchar_t* method, LONG code, const wchar_t* text) const {
  // A log line must never fail its caller: an allocation failure loses the line only.
  try {
    std::wstring line = m_serverType ? m_serverType : L"";
    line += L" [" + std::to_wstring(level) + L"] ";
    line += method ? method : L"";
    line += L" " + std::to_wstring(code) + L": ";
    line += text ? text : L"";
    line += L"\n";
    OutputDebugStringW(line.c_str());
  } catch (...) {
  }
}

}  // namespace server

}  // namespace KOVA
