// Stream readers of the core framework over arbitrary bytes: string records, typed
// elements and persisted objects.
#include <cstddef>
#include <cstdint>

#include "obcore/obcore.h"

namespace {

HRESULT NoClasses(REFCLSID, REFIID, void** ppv) {
  *ppv = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

void Rewind(IStream* stream) {
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
}

template <class T>
void ReadSome(IStream* stream) {
  T values[3] = {};
  ObStreamRead(stream, values, sizeof values, nullptr);
  T one{};
  ObStreamReadValue(stream, one);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ObSetLocalClassSource(&NoClasses);
  IStream* stream = nullptr;
  if (FAILED(VxCreateMemoryStream(data, static_cast<ULONG>(size), &stream)) || !stream) return 0;

  // Consecutive string records until one is refused; each success consumes at least 4 bytes.
  String text(L"before");
  while (SUCCEEDED(text.Read(stream))) {
    (void)text.ToUtf8();
  }

  Rewind(stream);
  ReadSome<short>(stream);
  ReadSome<int>(stream);
  ReadSome<unsigned int>(stream);
  ReadSome<double>(stream);
  ReadSome<char>(stream);
  ReadSome<unsigned char>(stream);
  ReadSome<bool>(stream);
  ReadSome<wchar_t>(stream);
  ReadSome<GUID>(stream);

  Rewind(stream);
  void* object = nullptr;
  HRESULT hr = LoadObject(&object, IID_IUnknown, stream, nullptr);
  // Nothing can be created from these bytes: only the null marker succeeds.
  if (object || (SUCCEEDED(hr) && size < 16)) __builtin_trap();

  stream->Release();
  return 0;
}
