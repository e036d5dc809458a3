// The envelope's WKB reader over arbitrary bytes; what is accepted exports again and reads
// back to the same bytes.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  LONG n = vxfuzz::FuzzBufferForm(CLSID_Envelope, vxfuzz::c_wkb, data, size);
  // Refused, no ring, an open ring of four points or a closed one of five.
  vxfuzz::Check(n == -1 || n == 9 || n == 77 || n == 93);
  return 0;
}
