// The multipoint's WKB reader on arbitrary bytes, in any of the flavours peers write: it never
// writes into the caller's buffer, a failure leaves the multipoint as it was, a success reads
// back to the same bytes and holds what the form holds, Z and M included.
#include "FuzzWkb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const LONG n = vxfuzz::FuzzBufferForm(CLSID_Multipoint, vxfuzz::c_wkb, data, size);
  if (n < 0) return 0;
  std::vector<BYTE> bytes(data, data + size);
  vxfuzz::Ref<IUnknown> multipoint = vxfuzz::Create<IUnknown>(CLSID_Multipoint, IID_IUnknown);
  LONG read = static_cast<LONG>(size);
  vxfuzz::Check(vxfuzz::c_wkb.read(multipoint.get(), &read, bytes.data()) == S_OK && read == n);
  vxfuzz::CheckWkbContent(CLSID_Multipoint, vxfuzz::WkbKind::Multipoint, multipoint.get(), data,
                          static_cast<size_t>(n));
  return 0;
}
