// The thread's error record as a test reads it, through the platform's error info only.
#pragma once

#include <string>

#include "vexa/platform/oleauto.h"
#include "vexa/platform/windows.h"

namespace vxtest {
inline namespace error_record_h {

// The description of the thread's error record; empty when there is none.
inline std::wstring ErrorDescription() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::wstring description = text ? text : L"";
  SysFreeString(text);
  info->Release();
  return description;
}

}  // namespace error_record_h
}  // namespace vxtest
