// Envelope WKB import over arbitrary bytes; what is accepted must export again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/core/Envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<BYTE> bytes(data, data + size);
  KOVA::Envelope e(static_cast<IUnknown*>(nullptr));
  LONG n = static_cast<LONG>(bytes.size());
  if (FAILED(e.ImportFromWkb(&n, bytes.empty() ? nullptr : bytes.data()))) return 0;
  if (n != 93) __builtin_trap();
  BYTE out[93];
  LONG written = 93;
  if (FAILED(e.ExportToWkb(&written, out))) __builtin_trap();
  return 0;
}
