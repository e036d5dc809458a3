// Envelope stream load over arbitrary bytes (no classes available to persisted objects); an
// accepted envelope must save again within its size bound.
#include <cstddef>
#include <cstdint>

#include "geometry/core/Envelope.h"
#include "obcore/obcore.h"

namespace {
HRESULT NoClasses(REFCLSID, REFIID, void** ppv) {
  *ppv = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ObSetLocalClassSource(&NoClasses);
  IStream* in = nullptr;
  if (FAILED(VxCreateMemoryStream(data, static_cast<ULONG>(size), &in)) || !in) return 0;
  KOVA::Envelope e(static_cast<IUnknown*>(nullptr));
  if (SUCCEEDED(e.Load(in))) {
    ULARGE_INTEGER bound{};
    IStream* out = nullptr;
    if (FAILED(e.GetSizeMax(&bound)) || FAILED(VxCreateMemoryStream(nullptr, 0, &out)) || !out) __builtin_trap();
    if (FAILED(e.Save(out, TRUE))) __builtin_trap();
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    out->Seek(zero, STREAM_SEEK_CUR, &end);
    if (end.QuadPart > bound.QuadPart) __builtin_trap();
    out->Release();
  }
  in->Release();
  return 0;
}
