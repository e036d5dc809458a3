// Envelope shape-buffer import over arbitrary bytes, every import flag, then a round trip of
// whatever was accepted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/core/Envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<BYTE> bytes(data, data + size);
  for (LONG flags : {0, 2, 4, 8}) {
    KOVA::Envelope e(static_cast<IUnknown*>(nullptr));
    LONG n = static_cast<LONG>(bytes.size());
    if (FAILED(e.ImportFromKOVAShapeEx(flags, &n, bytes.empty() ? nullptr : bytes.data()))) continue;
    if (n < 0 || static_cast<size_t>(n) > bytes.size()) __builtin_trap();
    LONG bound = 0;
    e.get_KOVAShapeSize(&bound);
    std::vector<BYTE> out(static_cast<size_t>(bound));
    LONG written = bound;
    if (FAILED(e.ExportToKOVAShape(&written, out.data())) || written > bound) __builtin_trap();
  }
  return 0;
}
