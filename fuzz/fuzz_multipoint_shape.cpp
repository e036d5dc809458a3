// The multipoint's shape-buffer reader on arbitrary bytes: a failure leaves the multipoint as
// it was, a success round-trips through the writer.
#include <cstdint>
#include <vector>

#include "geometry/core/Multipoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<BYTE> bytes(data, data + size);
  KOVA::Multipoint mp(static_cast<IUnknown*>(nullptr));
  WKSPoint seed{1.0, 2.0};
  mp.AddWKSPoints(1, &seed);
  LONG n = static_cast<LONG>(size);
  HRESULT hr = mp.ImportFromKOVAShape(&n, bytes.empty() ? nullptr : bytes.data());
  LONG count = -1;
  mp.get_PointCount(&count);
  if (FAILED(hr) && count != 1) __builtin_trap();
  if (SUCCEEDED(hr)) {
    if (n < 0 || static_cast<size_t>(n) > size) __builtin_trap();
    LONG need = 0;
    if (SUCCEEDED(mp.get_KOVAShapeSize(&need))) {
      std::vector<BYTE> out(static_cast<size_t>(need));
      LONG room = need;
      if (FAILED(mp.ExportToKOVAShape(&room, out.data())) || room != need) __builtin_trap();
    }
  }
  return 0;
}
