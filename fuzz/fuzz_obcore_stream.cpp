// Stream readers of the core framework over arbitrary bytes: string records, typed
// elements and persisted objects of any class of the library's table, which the arrays and
// geometries read nested in their own forms. An object that loads saves and loads back to
// the same bytes.
#include "FuzzLibrary.h"
#include "obcore/obcore.h"

namespace {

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
  using namespace vxfuzz;
  if (size > (1u << 20)) return 0;
  Ref<IStream> owner = StreamOf(data, size);
  IStream* stream = owner.get();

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
  Ref<IUnknown> object;
  if (SUCCEEDED(LoadObject(object.outVoid(), IID_IUnknown, stream, nullptr))) {
    // The null marker is a class identifier's worth of bytes.
    Check(size >= 16);
    Ref<IStream> saved = StreamOf(nullptr, 0);
    Check(SaveObject(object.get(), saved.get(), TRUE) == S_OK);
    std::vector<uint8_t> first = Contents(saved.get());
    Ref<IStream> again = StreamOf(first.data(), first.size());
    Ref<IUnknown> back;
    Check(LoadObject(back.outVoid(), IID_IUnknown, again.get(), nullptr) == S_OK && bool(back) == bool(object));
    Ref<IStream> resaved = StreamOf(nullptr, 0);
    Check(SaveObject(back.get(), resaved.get(), TRUE) == S_OK && Contents(resaved.get()) == first);
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
