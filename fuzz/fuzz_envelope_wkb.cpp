// Envelope WKB import over arbitrary bytes; what is accepted must export again and read back
// as the same box.
#include <cmath>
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
  // No ring, an open ring of four points or a closed one of five.
  if ((n != 9 && n != 77 && n != 93) || static_cast<size_t>(n) > size) __builtin_trap();
  BYTE out[93];
  LONG written = 93;
  if (FAILED(e.ExportToWkb(&written, out))) __builtin_trap();
  KOVA::Envelope back(static_cast<IUnknown*>(nullptr));
  LONG read = written;
  if (FAILED(back.ImportFromWkb(&read, out)) || read != written) __builtin_trap();
  WKSEnvelope a = e.Box(), b = back.Box();
  if (std::isnan(a.XMin) != std::isnan(b.XMin)) __builtin_trap();
  if (!std::isnan(a.XMin) && (a.XMin != b.XMin || a.YMin != b.YMin || a.XMax != b.XMax || a.YMax != b.YMax))
    __builtin_trap();
  return 0;
}
