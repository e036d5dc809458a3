#include "spatialref/SpatRefEquality.h"

#include <cstring>
#include <vector>

#include "framework/Unknown.h"
#include "spatialref/ComponentImpl.h"

namespace KOVA {

namespace {

// Texts of the components hold at most 1024 characters and a terminator; a larger size that
// a component announces is honoured up to a bound, so its export never writes past the buffer.
constexpr LONG c_textBytes = (1024 + 1) * 4;
constexpr LONG c_maxTextBytes = 64 * 1024;

// The plain text of a component with its byte count (characters + 1) x 4.
HRESULT ExportText(IClone* component, std::vector<wchar_t>& text, LONG& bytes) {
  // Only this library's components write into the buffer: a foreign one could write any length.
  ComPtr<IKOVAComponentImpl> impl;
  if (FAILED(impl.QueryFrom(component))) return E_INVALIDARG;
  ComPtr<IKOVASpatialReference> sr;
  HRESULT hr = sr.QueryFrom(component);
  if (FAILED(hr)) return hr;
  LONG size = 0;
  if (FAILED(sr->get_KOVASpatialReferenceSize(&size)) || size < c_textBytes || size > c_maxTextBytes)
    size = c_textBytes;
  text.assign(static_cast<size_t>(size) / 4 + 1, L'\0');
  bytes = 0;
  hr = sr->ExportToKOVASpatialReference(text.data(), &bytes);
  if (FAILED(hr)) return hr;
  if (bytes < 4 || bytes % 4 != 0 || bytes > size) return E_FAIL;
  return S_OK;
}

}  // namespace

HRESULT g_BasicIsEqual(IClone* a, IClone* b, VARIANT_BOOL* equal) {
  if (!a || !b || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  std::vector<wchar_t> textA, textB;
  LONG bytesA = 0, bytesB = 0;
  HRESULT hr = ExportText(a, textA, bytesA);
  if (SUCCEEDED(hr)) hr = ExportText(b, textB, bytesB);
  if (FAILED(hr)) return hr;
  if (bytesA != bytesB) return S_FALSE;
  if (std::memcmp(textA.data(), textB.data(), static_cast<size_t>(bytesA)) != 0) return S_FALSE;
  *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT g_BasicAssign(IClone* target, IClone* source) {
  if (!target || !source) return E_POINTER;
  ComPtr<IKOVAComponentImpl> impl;
  if (FAILED(impl.QueryFrom(target))) return E_INVALIDARG;
  ComPtr<IKOVASpatialReference> into;
  HRESULT hr = into.QueryFrom(target);
  if (FAILED(hr)) return hr;
  std::vector<wchar_t> text;
  LONG bytes = 0;
  hr = ExportText(source, text, bytes);
  if (FAILED(hr)) return hr;
  // The import takes a BSTR: hand it a real one of exactly the exported text.
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(bytes / 4 - 1));
  if (!b) return E_OUTOFMEMORY;
  LONG read = 0;
  hr = into->ImportFromKOVASpatialReference(b, &read);
  SysFreeString(b);
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace KOVA
