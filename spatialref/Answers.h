// How the spatial-reference classes answer a getter: no place to write is E_POINTER, else the
// value goes out with S_OK.
#pragma once

#include "vexa/platform/com.h"

template <class T, class V>
HRESULT vxAnswer(T* out, V value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}
