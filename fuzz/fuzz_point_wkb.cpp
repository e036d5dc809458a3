// The point's WKB reader on arbitrary bytes: it takes exactly one point's form, in any of the
// flavours peers write, or leaves the point as it was; what it takes it holds, Z and M included.
#include "FuzzWkb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const LONG n = vxfuzz::FuzzBufferForm(CLSID_Point, vxfuzz::c_wkb, data, size);
  if (n < 0) return 0;
  // Header, X, Y, a Z and an M when carried, an SRID when flagged.
  vxfuzz::Check(n >= 21 && n <= 41 && (n - 21) % 4 == 0);
  std::vector<BYTE> bytes(data, data + size);
  vxfuzz::Ref<IUnknown> point = vxfuzz::Create<IUnknown>(CLSID_Point, IID_IUnknown);
  LONG read = static_cast<LONG>(size);
  vxfuzz::Check(vxfuzz::c_wkb.read(point.get(), &read, bytes.data()) == S_OK && read == n);
  vxfuzz::CheckWkbContent(CLSID_Point, vxfuzz::WkbKind::Point, point.get(), data, static_cast<size_t>(n));
  return 0;
}
