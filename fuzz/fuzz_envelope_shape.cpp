// The envelope's shape-buffer readers over arbitrary bytes, every import flag; what is
// accepted writes and reads back to the same bytes, what is refused leaves the box as it was.
// The envelope's first write is already the fixed point, empty or not: an envelope read from a
// box with NaN corners (any payload) writes the empty form that reads back to itself.
#include "FuzzForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  for (int which = 0; which < 6; ++which) {
    const vxfuzz::BufferForm form = vxfuzz::ShapeForm(which);
    if (vxfuzz::FuzzBufferForm(CLSID_Envelope, form, data, size) < 0) continue;
    std::vector<BYTE> bytes(data, data + size);
    vxfuzz::Ref<IUnknown> envelope = vxfuzz::Create<IUnknown>(CLSID_Envelope, IID_IUnknown);
    LONG n = static_cast<LONG>(size);
    vxfuzz::Check(form.read(envelope.get(), &n, bytes.data()) == S_OK);
    const std::vector<BYTE> first = vxfuzz::Written(envelope.get(), form);
    vxfuzz::Check(vxfuzz::WrittenBack(CLSID_Envelope, form, first) == first);
  }
  return 0;
}
