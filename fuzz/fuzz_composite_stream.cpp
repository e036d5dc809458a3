// The stream form of the composite transformation over arbitrary bytes: the first byte
// chooses the document version, the rest is the stream. A load either fails and leaves the
// chain as it was, or appends steps that save and load back into a new chain to the same bytes.
#include "FuzzLibrary.h"
#include "vexa/geotransformation.h"

namespace {

using namespace vxfuzz;

// A chain with a name and one step, so that a refused load can be seen to keep them.
Ref<IPersistStream> Seeded() {
  Ref<ICompositeGeoTransformation> chain =
      Create<ICompositeGeoTransformation>(CLSID_CompositeGeoTransformation, IID_ICompositeGeoTransformation);
  Ref<IGeoTransformation> step = Create<IGeoTransformation>(CLSID_GeocentricTranslation, IID_IGeoTransformation);
  Check(chain->Add(static_cast<kovaTransformDirection>(1), step.get()) == S_OK);
  BSTR name = SysAllocString(L"Fuzz seed");
  Check(chain->put_Name(name) == S_OK);
  SysFreeString(name);
  return Query<IPersistStream>(chain.get(), IID_IPersistStream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  int version = data[0] & 3;
  Ref<IPersistStream> o = Seeded();
  if (FuzzLoad(CLSID_CompositeGeoTransformation, o.get(), data + 1, size - 1, version))
    CheckSizeBound(o.get(), Saved(o.get(), version).size());
  SetErrorInfo(0, nullptr);
  return 0;
}
