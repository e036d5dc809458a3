// The multipatch's stream load over arbitrary bytes, for a current and for the oldest document
// version: a refusal leaves the multipatch as it was, an acceptance saves within its size bound
// and loads back to the same bytes.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vxfuzz::FuzzStreamLoad(CLSID_MultiPatch, data, size, true);
  vxfuzz::Ref<IPersistStream> old = vxfuzz::Create<IPersistStream>(CLSID_MultiPatch, IID_IPersistStream);
  vxfuzz::FuzzLoad(CLSID_MultiPatch, old.get(), data, size, 0);
  return 0;
}
