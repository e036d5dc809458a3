// The multipoint's WKB reader on arbitrary bytes: it never writes into the caller's buffer, a
// failure leaves the multipoint as it was, a success reads back to the same bytes.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vxfuzz::FuzzBufferForm(CLSID_Multipoint, vxfuzz::c_wkb, data, size);
  return 0;
}
