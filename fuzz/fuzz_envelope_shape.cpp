// The envelope's shape-buffer readers over arbitrary bytes, every import flag; what is
// accepted writes and reads back to the same bytes, what is refused leaves the box as it was.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  vxfuzz::FuzzShapeReaders(CLSID_Envelope, data, size);
  return 0;
}
