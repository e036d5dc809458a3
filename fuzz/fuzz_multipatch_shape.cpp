// The multipatch's shape-buffer readers on arbitrary bytes (every import mode, packed forms
// through the deflate layer): a refusal leaves the multipatch as it was, an acceptance writes
// within its size and reads back to the same bytes; a current form it took writes back
// unpacked to what it reads again, attached or copied alike.
#include "FuzzForms.h"

namespace {

std::vector<BYTE> Unpacked(IKOVAShape2* shape) {
  constexpr LONG flags = kovaShapeExportMultiPatchOwn | kovaShapeExportNoNaNReplace;
  LONG bound = 0;
  vxfuzz::Check(shape->get_KOVAShapeSizeEx2(flags, &bound) == S_OK && bound >= 0);
  std::vector<BYTE> out(static_cast<size_t>(bound));
  LONG n = bound;
  vxfuzz::Check(shape->ExportToKOVAShapeEx2(flags, &n, out.data()) == S_OK && n >= 0 && n <= bound);
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  vxfuzz::FuzzShapeReaders(CLSID_MultiPatch, data, size);

  std::vector<BYTE> copy(data, data + size), attached(data, data + size);
  vxfuzz::Ref<IKOVAShape2> a = vxfuzz::Create<IKOVAShape2>(CLSID_MultiPatch, IID_IKOVAShape2);
  vxfuzz::Ref<IKOVAShape2> b = vxfuzz::Create<IKOVAShape2>(CLSID_MultiPatch, IID_IKOVAShape2);
  LONG n = static_cast<LONG>(size), m = static_cast<LONG>(size);
  const HRESULT copied = a->ImportFromKOVAShapeEx(0, &n, copy.empty() ? nullptr : copy.data());
  const HRESULT attach = b->ImportFromKOVAShapeEx(4, &m, attached.empty() ? nullptr : attached.data());
  vxfuzz::Check(copied == attach);
  if (FAILED(copied)) return 0;
  std::vector<BYTE> first = Unpacked(a.get());
  vxfuzz::Check(Unpacked(b.get()) == first);
  vxfuzz::Ref<IKOVAShape2> again = vxfuzz::Create<IKOVAShape2>(CLSID_MultiPatch, IID_IKOVAShape2);
  std::vector<BYTE> bytes = first;
  LONG k = static_cast<LONG>(bytes.size());
  vxfuzz::Check(SUCCEEDED(again->ImportFromKOVAShape(&k, bytes.data())) && k == static_cast<LONG>(bytes.size()));
  vxfuzz::Check(Unpacked(again.get()) == first);
  return 0;
}
