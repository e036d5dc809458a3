// How the spatial-reference classes answer a getter: no place to write is E_POINTER, else the
// value goes out with S_OK.
#pragma once

#include "vexa/platform/com.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

template <class T, class V>
HRESULT vxAnswer(T* out, V value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// A new BSTR of a fixed text; E_OUTOFMEMORY when it cannot be made.
inline HRESULT vxAnswerText(BSTR* out, const wchar_t* text) {
  if (!out) return E_POINTER;
  *out = SysAllocString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace KOVA
