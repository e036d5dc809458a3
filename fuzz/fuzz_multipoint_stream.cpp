// The multipoint's stream load over arbitrary bytes, with the library's classes available to the
// persisted objects it holds: a refusal leaves the multipoint as it was, an acceptance saves within
// its size bound and loads back to the same bytes.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vxfuzz::FuzzStreamLoad(CLSID_Multipoint, data, size, true);
  return 0;
}
