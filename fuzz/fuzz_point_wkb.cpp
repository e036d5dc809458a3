// The point's WKB reader on arbitrary bytes: it takes exactly one point's form or leaves the
// point as it was.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  LONG n = vxfuzz::FuzzBufferForm(CLSID_Point, vxfuzz::c_wkb, data, size);
  vxfuzz::Check(n == -1 || n == 21);
  return 0;
}
