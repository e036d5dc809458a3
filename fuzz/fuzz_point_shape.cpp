// The point's shape-buffer reader on arbitrary bytes: it must read only what it is given and
// either take a whole form or leave the point as it was.
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/core/Point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  std::vector<BYTE> bytes(data, data + size);  // exactly `size` bytes: ASan sees any overread
  KOVA::Point p(1.0, 2.0, nullptr);
  LONG n = static_cast<LONG>(size);
  if (SUCCEEDED(p.NonTrustedImportFromKOVAShape(&n, bytes.data()))) {
    if (n < 4 || static_cast<size_t>(n) > size) __builtin_trap();
    BYTE again[KOVA::Point::c_MaxShapeSize];
    LONG out = sizeof again;
    if (FAILED(p.ExportToKOVAShape(&out, again))) __builtin_trap();
  } else {
    double x = 0;
    if (p.get_X(&x) != S_OK || x != 1.0) __builtin_trap();
  }
  return 0;
}
