// The precision model's stream reader over arbitrary bytes: a load either fails and leaves
// the object as it was, or gives an object that saves for every document version and loads
// back from what it saved.
#include "FuzzLibrary.h"

namespace {

using namespace vxfuzz;

// A new coordinate system, or one that already holds 32-bit grids.
Ref<IPersistStream> NewSystem(bool low) {
  Ref<IPersistStream> o = Create<IPersistStream>(CLSID_UnknownCoordinateSystem, IID_IPersistStream);
  if (low) {
    Check(Query<IControlPrecision2>(o.get(), IID_IControlPrecision2)->put_IsHighPrecision(VARIANT_FALSE) == S_OK);
    Ref<ISpatialReference> sr = Query<ISpatialReference>(o.get(), IID_ISpatialReference);
    Check(sr->SetDomain(-10, 10, -10, 10) == S_OK && sr->SetZDomain(0, 100) == S_OK);
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (int start = 0; start < 2; ++start) {
    Ref<IPersistStream> o = NewSystem(start == 1);
    std::vector<uint8_t> before = Saved(o.get());
    if (FAILED(LoadBytes(o.get(), data, size))) {
      Check(Saved(o.get()) == before);
      continue;
    }
    for (int version = 0; version <= 3; ++version) {
      std::vector<uint8_t> bytes = Saved(o.get(), version);
      Ref<IPersistStream> back = NewSystem(false);
      Check(LoadBytes(back.get(), bytes.data(), bytes.size()) == S_OK);
      // From version 2 the form carries everything: saving the copy gives the same bytes.
      if (version >= 2) Check(Saved(back.get(), version) == bytes);
    }
    CheckSizeBound(o.get(), Saved(o.get()).size());
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
