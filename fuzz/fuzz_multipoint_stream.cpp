// The multipoint's stream reader on arbitrary bytes.
#include <cstdint>
#include <vector>

#include "geometry/core/Multipoint.h"
#include "vexa/platform/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return 0;
  ULONG written = 0;
  if (size) stream->Write(data, static_cast<ULONG>(size), &written);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  KOVA::Multipoint mp(static_cast<IUnknown*>(nullptr));
  WKSPoint seed{1.0, 2.0};
  mp.AddWKSPoints(1, &seed);
  HRESULT hr = mp.Load(stream);
  LONG count = -1;
  mp.get_PointCount(&count);
  if (FAILED(hr) && count != 1) __builtin_trap();
  stream->Release();
  return 0;
}
