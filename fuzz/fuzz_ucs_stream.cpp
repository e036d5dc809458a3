// The precision model's stream reader over arbitrary bytes: a load either fails and leaves
// the object as it was, or gives an object that saves for every document version and loads
// back from what it saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "obcore/obcore.h"
#include "spatialref/UnknownCoordinateSystem.h"

namespace {

std::vector<uint8_t> Contents(IStream* stream) {
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  std::vector<uint8_t> all;
  uint8_t chunk[512];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
  return all;
}

// The object's stream form for a document version; aborts when saving fails.
std::vector<uint8_t> Saved(UnknownCoordinateSystem* o, int documentVersion) {
  IStream* stream = nullptr;
  if (FAILED(VxCreateMemoryStream(nullptr, 0, &stream)) || !stream) std::abort();
  ObStreamSetDocumentVersion(stream, static_cast<kovaVemoraVersion>(documentVersion));
  if (static_cast<IPersistStream*>(o)->Save(stream, TRUE) != S_OK) std::abort();
  std::vector<uint8_t> bytes = Contents(stream);
  stream->Release();
  return bytes;
}

HRESULT Load(UnknownCoordinateSystem* o, const uint8_t* data, size_t size) {
  IStream* stream = nullptr;
  if (FAILED(VxCreateMemoryStream(data, static_cast<ULONG>(size), &stream)) || !stream) return E_OUTOFMEMORY;
  HRESULT hr = static_cast<IPersistStream*>(o)->Load(stream);
  stream->Release();
  return hr;
}

void Release(UnknownCoordinateSystem* o) { static_cast<IClone*>(o)->Release(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // Into a new object and into one that already holds 32-bit grids.
  for (int start = 0; start < 2; ++start) {
    auto* o = new UnknownCoordinateSystem(nullptr);
    if (start == 1) {
      o->put_IsHighPrecision(VARIANT_FALSE);
      o->SetDomain(-10, 10, -10, 10);
      o->SetZDomain(0, 100);
    }
    std::vector<uint8_t> before = Saved(o, kovaVemoraVersionCurrent);
    if (FAILED(Load(o, data, size))) {
      if (Saved(o, kovaVemoraVersionCurrent) != before) std::abort();
      Release(o);
      continue;
    }
    for (int version = kovaVemoraVersion0; version <= kovaVemoraVersionCurrent; ++version) {
      std::vector<uint8_t> bytes = Saved(o, version);
      auto* back = new UnknownCoordinateSystem(nullptr);
      if (Load(back, bytes.data(), bytes.size()) != S_OK) std::abort();
      // The current form carries everything: saving the copy gives the same bytes.
      if (version >= kovaVemoraVersion2 && Saved(back, version) != bytes) std::abort();
      Release(back);
    }
    ULARGE_INTEGER max{};
    if (static_cast<IPersistStream*>(o)->GetSizeMax(&max) != S_OK ||
        max.QuadPart < Saved(o, kovaVemoraVersionCurrent).size())
      std::abort();
    Release(o);
  }
  return 0;
}
