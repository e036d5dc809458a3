// The multipoint's WKB reader on arbitrary bytes: it never writes into the caller's buffer and
// a failure leaves the multipoint as it was.
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/core/Multipoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<BYTE> bytes(data, data + size);
  KOVA::Multipoint mp(static_cast<IUnknown*>(nullptr));
  WKSPoint seed{1.0, 2.0};
  mp.AddWKSPoints(1, &seed);
  LONG n = static_cast<LONG>(size);
  HRESULT hr = mp.ImportFromWkb(&n, bytes.empty() ? nullptr : bytes.data());
  if (size && std::memcmp(bytes.data(), data, size) != 0) __builtin_trap();
  LONG count = -1;
  mp.get_PointCount(&count);
  if (FAILED(hr) && count != 1) __builtin_trap();
  if (SUCCEEDED(hr) && (n < 0 || static_cast<size_t>(n) > size)) __builtin_trap();
  return 0;
}
