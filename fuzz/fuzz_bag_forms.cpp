// The geometry bag's stream load and WKB reader on arbitrary bytes (the first byte chooses): a
// refusal leaves the bag as it was, an acceptance saves within its size bound and reads back
// to the same bytes, and the WKB reader reads no more than it is given.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t which = data[0];
  ++data;
  --size;
  if (which & 1) {
    vxfuzz::FuzzBufferForm(CLSID_GeometryBag, vxfuzz::c_wkb, data, size);
  } else {
    vxfuzz::FuzzStreamLoad(CLSID_GeometryBag, data, size, true);
  }
  return 0;
}
