// The multipoint's shape-buffer readers on arbitrary bytes: a failure leaves the multipoint as
// it was, a success round-trips through the writer to the same bytes.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vxfuzz::FuzzShapeReaders(CLSID_Multipoint, data, size);
  return 0;
}
