// The polyline and polygon WKB readers on arbitrary bytes, in any of the flavours peers write,
// in shape and in edit mode: they never write into the caller's buffer, a refusal leaves the
// geometry as it was, what is accepted is held, Z and M included, and what it writes reads
// back in either mode to the same bytes. A polygon whose rings the writer cannot place (a hole
// in no exterior ring, rings with no exterior one) may refuse the export, and only so.
#include "FuzzWkb.h"

namespace {

// What the object writes; nothing when it refuses its polygon as not simple. The size does not
// wait for the rings to be placed, so the export may be the one to refuse.
std::vector<BYTE> WrittenOrEmpty(IUnknown* object, bool* refused) {
  LONG bound = 0;
  HRESULT hr = vxfuzz::c_wkb.size(object, &bound);
  *refused = hr == VX_E_NOT_KNOWN_SIMPLE;
  if (*refused) return {};
  vxfuzz::Check(hr == S_OK && bound >= 0);
  std::vector<BYTE> out(static_cast<size_t>(bound));
  LONG written = bound;
  hr = vxfuzz::c_wkb.write(object, &written, out.data());
  *refused = hr == VX_E_NOT_KNOWN_SIMPLE;
  if (*refused) return {};
  vxfuzz::Check(hr == S_OK && written >= 0 && written <= bound);
  out.resize(static_cast<size_t>(written));
  return out;
}

void Fuzz(REFCLSID clsid, bool edit, const uint8_t* data, size_t size) {
  std::vector<BYTE> bytes(data, data + size);  // exactly `size` bytes: ASan sees any overread
  vxfuzz::Ref<IUnknown> object = vxfuzz::SeededGeometry(clsid);
  if (edit) vxfuzz::Check(bool(vxfuzz::Query<IPolycurve>(object.get(), IID_IPolycurve)));
  const std::vector<uint8_t> before = vxfuzz::State(object.get());
  LONG n = static_cast<LONG>(size);
  HRESULT hr = vxfuzz::c_wkb.read(object.get(), &n, bytes.empty() ? nullptr : bytes.data());
  vxfuzz::Check(std::equal(bytes.begin(), bytes.end(), data));
  if (FAILED(hr)) {
    vxfuzz::Check(vxfuzz::State(object.get()) == before);
    return;
  }
  vxfuzz::Check(n >= 0 && static_cast<size_t>(n) <= size);
  vxfuzz::CheckWkbContent(clsid, vxfuzz::WkbKind::Poly, object.get(), data, static_cast<size_t>(n));
  bool refused = false;
  const std::vector<BYTE> out = WrittenOrEmpty(object.get(), &refused);
  if (refused) return;
  // Read back in either mode, the bytes come out again: both modes orient a ring by one area.
  for (bool backEdit : {false, true}) {
    vxfuzz::Ref<IUnknown> back = vxfuzz::Create<IUnknown>(clsid, IID_IUnknown);
    if (backEdit) vxfuzz::Check(bool(vxfuzz::Query<IPolycurve>(back.get(), IID_IPolycurve)));
    std::vector<BYTE> copy = out;
    LONG read = static_cast<LONG>(copy.size());
    vxfuzz::Check(vxfuzz::c_wkb.read(back.get(), &read, copy.data()) == S_OK &&
                  read == static_cast<LONG>(out.size()));
    vxfuzz::Check(vxfuzz::Written(back.get(), vxfuzz::c_wkb) == out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (bool edit : {false, true}) {
    Fuzz(CLSID_Polyline, edit, data, size);
    Fuzz(CLSID_Polygon, edit, data, size);
  }
  return 0;
}
