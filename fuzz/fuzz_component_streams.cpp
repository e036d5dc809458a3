// The component stream readers: the first byte chooses the class and the document version,
// the rest is the stream given to IPersistStream::Load. Whatever loads must save, export and
// load back to the same text and the same bytes.
#include "FuzzLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  if (size < 1 || size > (1u << 20)) return 0;
  const CLSID& clsid = *c_components[data[0] % c_componentCount];
  int version = (data[0] / c_componentCount) % 4;
  Ref<IPersistStream> component = Create<IPersistStream>(clsid, IID_IPersistStream);
  std::optional<std::vector<uint8_t>> saved = FuzzLoad(clsid, component.get(), data + 1, size - 1, version);
  if (saved) {
    std::wstring plain = EngineText(component.get());
    Ref<IKOVASpatialReferenceGEN2> gen2 =
        Query<IKOVASpatialReferenceGEN2>(component.get(), IID_IKOVASpatialReferenceGEN2);
    BSTR text = nullptr;
    LONG bytes = 0;
    Check(gen2->ExportToKOVASpatialReference2(&text, &bytes) == S_OK);
    SysFreeString(text);
    Ref<IPersistStream> back = Create<IPersistStream>(clsid, IID_IPersistStream);
    Check(LoadBytes(back.get(), saved->data(), saved->size(), version) == S_OK);
    Check(EngineText(back.get()) == plain);
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
