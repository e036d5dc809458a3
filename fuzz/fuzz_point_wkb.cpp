// The point's WKB reader on arbitrary bytes.
#include <cstdint>
#include <vector>

#include "geometry/core/Point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  std::vector<BYTE> bytes(data, data + size);
  KOVA::Point p(1.0, 2.0, nullptr);
  LONG n = static_cast<LONG>(size);
  HRESULT hr = p.ImportFromWkb(&n, bytes.empty() ? nullptr : bytes.data());
  if (SUCCEEDED(hr) && n != KOVA::Point::c_WkbSize) __builtin_trap();
  if (FAILED(hr)) {
    double x = 0;
    if (p.get_X(&x) != S_OK || x != 1.0) __builtin_trap();
  }
  return 0;
}
