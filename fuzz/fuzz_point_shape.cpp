// The point's shape-buffer readers on arbitrary bytes: each reads only what it is given and
// either takes a whole form, which writes and reads back to the same bytes, or leaves the
// point as it was.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  vxfuzz::FuzzShapeReaders(CLSID_Point, data, size);
  return 0;
}
