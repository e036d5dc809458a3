// The point's stream load on arbitrary bytes: frame length, shape buffer and the persisted
// spatial reference are all outside data.
#include <cstdint>

#include "geometry/core/Point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  IStream* stream = nullptr;
  if (FAILED(VxCreateMemoryStream(data, static_cast<ULONG>(size), &stream))) return 0;
  KOVA::Point p(1.0, 2.0, nullptr);
  HRESULT hr = p.Load(stream);
  if (FAILED(hr)) {
    double x = 0;
    if (p.get_X(&x) != S_OK || x != 1.0) __builtin_trap();
  }
  stream->Release();
  return 0;
}
