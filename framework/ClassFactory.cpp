#include "framework/ClassFactory.h"

#include <cwchar>

HRESULT vxPendingClassError(const wchar_t* name) {
  wchar_t source[256];
  swprintf(source, 256, L"kovaGeometry.%ls", name);
  return s_Error(source, L"vexa.hlp", E_NOTIMPL, VX_MSG_CLASS_NOT_AVAILABLE, 0, IID_IClassFactory);
}
